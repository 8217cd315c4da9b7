// Feeds arbitrary bytes as the image file a background is made from, as background_add and
// background_add_alpha make one once the file is read: the first byte picks background removal,
// smoothing and preloading (background_add keeps the image's alpha when it removes no
// background) or the alpha form (removal on, smoothing off, alpha kept); the rest is the file,
// decoded as JPEG, GIF or PNG into the bitmap, texture and page entry on the null device.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Files/Background/Background_Class.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics_API/DeviceTextureM.h"
#include "Files/Graphics_API/StateManagerM.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Files/Support/Support_Console.h"
#include "Platform/MemoryManager.h"
#include "host/gfx/gfx_null.h"

namespace
{
struct QuietBackgroundConsole : tagIConsole
{
    bool Output(const char*) override { return true; }
    void Printf(const char*, ...) override {}
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static gfx::GfxDevice* device = []
    {
        MemoryManager::Init();
        static QuietBackgroundConsole quiet;
        DebugConsole = &quiet;
        gfx::GfxDevice* d = gfx::CreateNullDevice(gfx::NullDeviceOptions{});
        const int32_t levels[] = {gfx::kFeatureLevel_11_0};
        d->CreateDevice(gfx::GfxDriver::Hardware, levels, 1, nullptr);
        Background_InstallBitmapServices();
        return d;
    }();
    if (size < 1 || size > (256u << 10)) return 0;
    GR_Render_SetDevice(device);
    GR_D3D_InstallTextureHooks();
    GR_Texture_InstallHooks();

    const bool alphaForm = (data[0] & 8) != 0;
    const bool transparent = alphaForm || (data[0] & 1) != 0;
    const bool smooth = !alphaForm && (data[0] & 2) != 0;
    const bool preload = (data[0] & 4) != 0;
    const bool keepAlpha = alphaForm || !transparent;
    // A copy of exactly the file's bytes, so that any read past them is caught.
    std::vector<uint8_t> file(data + 1, data + size);
    {
        CBackground background;
        if (background.DecodeImage("fuzz.png", file.data(), file.size(), transparent, smooth, preload,
                                   keepAlpha))
        {
            // The page entry it is drawn through covers the whole image.
            TexturePageEntry entry{};
            if (!background.GetPageEntry(&entry) || entry.w != background.GetWidth() ||
                entry.h != background.GetHeight())
                std::abort();
        }
    }
    GR_Texture_FreeAll();
    GR_D3D_TexturesReset();
    return 0;
}
