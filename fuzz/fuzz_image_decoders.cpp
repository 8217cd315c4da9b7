// Feeds arbitrary bytes to the three image decoders (PNG with and without reduction, GIF,
// JPEG), each on an exact copy of the input so that any read past the data is caught.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Files/Graphics_API/GIF_Main.h"
#include "Files/Graphics_API/JPEG_Main.h"
#include "Files/Graphics_API/PNG_Main.h"
#include "Platform/MemoryManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = [] {
        MemoryManager::Init();
        g_TextureGlobalScale = 2;
        return true;
    }();
    (void)ready;
    if (size > (1u << 20)) return 0;
    const std::vector<uint8_t> block(data, data + size);
    int32_t w = 0, h = 0;
    for (bool reduce : {false, true})
        delete[] PNG_Decode(block.data(), block.size(), &w, &h, reduce);
    PNG_ReadSize(block.data(), block.size(), &w, &h);
    delete[] GIF_Decode(block.data(), block.size(), &w, &h);
    delete[] JPEG_Decode(block.data(), block.size(), &w, &h);
    return 0;
}
