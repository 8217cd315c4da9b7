// Feeds arbitrary bytes as an image file that a sprite is made from (as sprite_add reads one):
// the first byte picks the number of frames of the strip and the background removal,
// smoothing, kept alpha and precise masks; the rest is the file, decoded as JPEG, GIF or PNG
// and cut into frames whose textures, bounds and masks are made on the null device.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics_API/DeviceTextureM.h"
#include "Files/Graphics_API/StateManagerM.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Mask.h"
#include "Files/Sprite/Sprite_Runtime.h"
#include "Platform/MemoryManager.h"
#include "host/gfx/gfx_null.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static gfx::GfxDevice* device = []
    {
        MemoryManager::Init();
        gfx::GfxDevice* d = gfx::CreateNullDevice(gfx::NullDeviceOptions{});
        const int32_t levels[] = {gfx::kFeatureLevel_11_0};
        d->CreateDevice(gfx::GfxDriver::Hardware, levels, 1, nullptr);
        SpriteRuntime_InstallHooks();
        SpriteMask_InstallHooks();
        return d;
    }();
    if (size < 1 || size > (256u << 10)) return 0;
    GR_Render_SetDevice(device);
    GR_D3D_InstallTextureHooks();
    GR_Texture_InstallHooks();

    SpriteLoadOptions options;
    options.imageCount = 1 + (data[0] & 7);
    options.removeBackground = (data[0] & 8) != 0;
    options.smooth = (data[0] & 16) != 0;
    options.keepAlpha = (data[0] & 32) != 0;
    options.precise = (data[0] & 64) != 0;
    options.xOrigin = 3;
    options.yOrigin = -2;
    // A copy of exactly the file's bytes, so that any read past them is caught.
    std::vector<uint8_t> file(data + 1, data + size);
    {
        CSprite sprite;
        sprite.LoadFromFileData(file.data(), file.size(), options);
    }
    GR_Texture_FreeAll();
    GR_D3D_TexturesReset();
    return 0;
}
