// Feeds arbitrary bytes to the texture-page path of the game data: the page's texture is made
// from the block ("RAW " or PNG) and its device resources are set up on the null device, which
// reads the raw pixels or decodes the PNG within the block's bounds.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics_API/DeviceTextureM.h"
#include "Files/Graphics_API/StateManagerM.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Platform/MemoryManager.h"
#include "host/gfx/gfx_null.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static gfx::GfxDevice* device = [] {
        MemoryManager::Init();
        gfx::GfxDevice* d = gfx::CreateNullDevice(gfx::NullDeviceOptions{});
        const int32_t levels[] = {gfx::kFeatureLevel_11_0};
        d->CreateDevice(gfx::GfxDriver::Hardware, levels, 1, nullptr);
        return d;
    }();
    if (size > (1u << 20)) return 0;
    GR_Render_SetDevice(device);
    GR_D3D_InstallTextureHooks();
    GR_Texture_InstallHooks();
    // A copy of exactly the input, so that any read past the block is caught.
    std::vector<uint8_t> block(data, data + size);
    for (bool scaled : {false, true})
    {
        int32_t id = GR_Texture_CreatePage(block.data(), static_cast<uint32_t>(block.size()), scaled);
        if (id >= 0) GR_D3D_EnsureTexture(GR_Texture_Get(id), false, 0);
    }
    GR_Texture_FreeAll();
    GR_D3D_TexturesReset();
    return 0;
}
