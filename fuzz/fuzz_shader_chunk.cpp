// Feeds arbitrary bytes to the shaders chunk reader: the input is the whole game data, the chunk
// is the one after the first "SHDR" tag (or the whole input without one). Every shader read is
// made on the null device, applied, and given uniform writes through the first handles, so the
// compiled-shader containers, their tables and the uniform writes all meet damaged data.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Files/Graphics_API/ShaderM.h"
#include "Files/Graphics_API/StateManagerM.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Runner/Runner_CommandLine.h"
#include "Files/Runner/Runner_Reader.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Error.h"
#include "Platform/MemoryManager.h"
#include "host/gfx/gfx_null.h"

namespace
{
void Quiet(const char*, size_t) {}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static gfx::GfxDevice* device = [] {
        MemoryManager::Init();
        Console_SetStdoutWriter(Quiet);
        CommandLine.headless = true; // shader errors are printed, never shown in a dialog
        gfx::GfxDevice* d = gfx::CreateNullDevice(gfx::NullDeviceOptions{});
        const int32_t levels[] = {gfx::kFeatureLevel_11_0};
        d->CreateDevice(gfx::GfxDriver::Hardware, levels, 1, nullptr);
        return d;
    }();
    if (size > (1u << 20)) return 0;
    GR_Render_SetDevice(device);
    // A copy of exactly the input, so that any read past it is caught.
    std::vector<uint8_t> image(data, data + size);
    GameDataView = GameDataReader(image.data(), image.size());
    size_t chunk = 0, chunkSize = size;
    for (size_t i = 0; i + 8 <= size; ++i)
        if (std::memcmp(image.data() + i, "SHDR", 4) == 0)
        {
            uint32_t n = 0;
            GameDataView.U32(i + 4, &n);
            chunk = i + 8;
            chunkSize = std::min<size_t>(n, size - chunk);
            break;
        }
    if (Shader_LoadChunk(image.data() + chunk, static_cast<uint32_t>(chunkSize)))
    {
        float values[3 * 16 + 4] = {};
        for (int i = 0; i < static_cast<int>(sizeof values / sizeof values[0]); ++i) values[i] = static_cast<float>(i);
        const int32_t ints[4] = {1, 2, 3, 4};
        for (int32_t s = 0; s < Shader_Count(); ++s)
        {
            Shader_Set(s);
            for (int32_t h = 0; h < 4; ++h)
            {
                GR_Shader_SetUniformF(h, 4, values);
                GR_Shader_SetUniformI(h, 2, ints);
                GR_Shader_SetUniformFArray(h, 7, values);
                GR_Shader_SetUniformMatrixArray(h, 3, values);
            }
            if (CDeviceShader* d = GR_Shader_Device(Shader_Get(s)->deviceShader))
            {
                d->BindConstantBuffers();
                d->GetInputLayout(24);
            }
            Shader_Reset();
        }
    }
    Shader_Release();
    GR_Shader_DeleteAll();
    GameDataView = GameDataReader();
    Error_Reset();
    return 0;
}
