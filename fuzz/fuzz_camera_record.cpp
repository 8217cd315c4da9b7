// Feeds arbitrary bytes to the reader of the cameras' stored form of saved games.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Files/Buffer/IBuffer.h"
#include "Files/Graphics/Graphics_Support.h"
#include "Platform/MemoryManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = [] {
        MemoryManager::Init();
        return true;
    }();
    (void)ready;
    if (size == 0 || size > (1u << 20)) return 0;
    IBuffer buffer(static_cast<int32_t>(size), buffer_fixed, 1);
    std::memcpy(buffer.data, data, size);
    buffer.usedSize = static_cast<int32_t>(size);
    if (g_CameraManager.Read(&buffer))
    {
        // Whatever was read can be looked up and written again.
        for (int32_t i = 0; i < g_CameraManager.GetCapacity(); ++i)
            if (CCamera* camera = g_CameraManager.GetSlot(i)) g_CameraManager.GetCamera(camera->GetID());
        IBuffer out(64, buffer_grow, 1);
        g_CameraManager.Write(&out);
    }
    Cameras_Reset();
    return 0;
}
