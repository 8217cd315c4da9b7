// Graphics device layer: helpers shared by the back ends.
#include "host/gfx/gfx_device.h"

namespace gfx
{

int32_t FormatBytesPerPixel(GfxFormat format)
{
    switch (format)
    {
    case GfxFormat::RGBA8:
    case GfxFormat::BGRA8:
    case GfxFormat::R32F:
    case GfxFormat::D24S8:
        return 4;
    case GfxFormat::R16F:
    case GfxFormat::B5G6R5:
        return 2;
    default:
        return 0;
    }
}

bool RectInsideTexture(const GfxTextureDesc& d, int32_t x, int32_t y, int32_t w, int32_t h)
{
    return x >= 0 && y >= 0 && w > 0 && h > 0 && x + w <= d.width && y + h <= d.height;
}

GfxTextureDesc BackBufferDesc(int32_t width, int32_t height, uint32_t bindFlags)
{
    GfxTextureDesc desc;
    desc.width = width > 1 ? width : 1;
    desc.height = height > 1 ? height : 1;
    desc.format = GfxFormat::BGRA8;
    desc.bindFlags = bindFlags;
    return desc;
}

} // namespace gfx
