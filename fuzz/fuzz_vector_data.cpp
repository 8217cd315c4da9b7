// Feeds arbitrary bytes to the vector sprite reader as the data of a sprite record, then
// draws every frame, tests a point against every shape and frees the data.
#include <cstddef>
#include <cstdint>

#include "Files/Runner/Runner_Reader.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Vector.h"
#include "Platform/MemoryManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = false;
    if (!ready)
    {
        MemoryManager::Init();
        ready = true;
    }
    if (size > (1u << 20)) return 0;
    CSprite sprite;
    const GameDataReader reader(data, size);
    if (Vector_Load(&sprite, reader, 0, size % 2 == 0, 0, 0))
    {
        for (int32_t frame = -1; frame <= sprite.numb && frame < 8; ++frame)
            Vector_Draw(&sprite, frame, 0, 0, 10, 10, 1, 1, 30, 0xFFFFFF, 1);
        if (const VectorShapes* shapes = Vector_Shapes(&sprite))
            for (const VectorShape& shape : shapes->shapes)
                Vector_PointInCollisionShape(&sprite, shape.id, 0, 0, 0, 1, 1, 1, 1);
    }
    Vector_Free(&sprite);
    return 0;
}
