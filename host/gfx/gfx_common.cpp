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

} // namespace gfx
