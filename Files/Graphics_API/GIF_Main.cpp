// GIF_Main: the first image of a GIF file, decoded from memory over giflib.
#include "Files/Graphics_API/GIF_Main.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Files/Graphics_API/DeviceTextureM.h"

namespace
{
struct GifSource
{
    const uint8_t* data;
    size_t size;
    size_t cursor;
};

// Copies the requested bytes from the cursor, never past the end of the data.
int GifRead(GifFileType* gif, GifByteType* out, int count)
{
    auto* source = static_cast<GifSource*>(gif->UserData);
    if (count <= 0) return 0;
    const size_t left = source->size - source->cursor;
    const size_t n = std::min(static_cast<size_t>(count), left);
    std::memcpy(out, source->data + source->cursor, n);
    source->cursor += n;
    return static_cast<int>(n);
}

// The transparent index a graphics-control block gives (its flag bit 0 set), or -1. The
// block's bytes start with their count.
int GifControlTransparent(const GifByteType* block)
{
    if (block && block[0] == 4 && (block[1] & 1) != 0) return block[4];
    return -1;
}

// Reads the first image's raster (width x height indices, deinterlaced) into raster.
bool GifReadRaster(GifFileType* gif, const GifImageDesc& desc, std::vector<GifPixelType>& raster)
{
    const int32_t w = desc.Width, h = desc.Height;
    raster.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    if (desc.Interlace)
    {
        static const int32_t start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int32_t y = start[pass]; y < h; y += step[pass])
                if (DGifGetLine(gif, raster.data() + static_cast<size_t>(y) * w, w) == GIF_ERROR) return false;
        return true;
    }
    for (int32_t y = 0; y < h; ++y)
        if (DGifGetLine(gif, raster.data() + static_cast<size_t>(y) * w, w) == GIF_ERROR) return false;
    return true;
}

struct GifCloser
{
    GifFileType* gif;
    ~GifCloser()
    {
        int error = 0;
        if (gif) DGifCloseFile(gif, &error);
    }
};
} // namespace

uint8_t* GIF_Decode(const void* data, size_t size, int32_t* width, int32_t* height)
{
    if (width) *width = -1;
    if (height) *height = -1;
    if (!data || size == 0) return nullptr;
    GifSource source{static_cast<const uint8_t*>(data), size, 0};
    int error = 0;
    GifCloser file{DGifOpen(&source, GifRead, &error)};
    GifFileType* gif = file.gif;
    if (!gif) return nullptr;
    const int32_t largest = GR_D3D_GetMaxTextureSize();
    const int32_t w = gif->SWidth, h = gif->SHeight;
    if (w < 1 || h < 1 || w > largest || h > largest) return nullptr;

    // Records up to the first image: the graphics-control blocks before it give the
    // transparent index (the first with its flag set wins). The image is read record by
    // record, so that its size is checked before its raster is allocated.
    int transparent = -1;
    std::vector<GifPixelType> raster;
    GifImageDesc desc{};
    const ColorMapObject* map = nullptr;
    for (;;)
    {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) return nullptr;
        if (type == TERMINATE_RECORD_TYPE) return nullptr; // no image at all
        if (type == EXTENSION_RECORD_TYPE)
        {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return nullptr;
            if (code == GRAPHICS_EXT_FUNC_CODE && transparent < 0) transparent = GifControlTransparent(block);
            while (block)
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return nullptr;
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) return nullptr;
        if (DGifGetImageDesc(gif) == GIF_ERROR) return nullptr;
        desc = gif->Image;
        if (desc.Width < 1 || desc.Height < 1 || desc.Width > largest || desc.Height > largest) return nullptr;
        if (!GifReadRaster(gif, desc, raster)) return nullptr;
        // The image's own colour map describes its raster; the global one serves images
        // without.
        map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
        break;
    }

    auto* pixels = new uint8_t[static_cast<size_t>(w) * static_cast<size_t>(h) * 4]();
    if (map && map->Colors)
    {
        // The image sits at its offset on the logical screen; what falls outside is clipped.
        for (int32_t y = 0; y < desc.Height; ++y)
        {
            const int64_t sy = static_cast<int64_t>(desc.Top) + y;
            if (sy < 0 || sy >= h) continue;
            const GifPixelType* row = raster.data() + static_cast<int64_t>(y) * desc.Width;
            for (int32_t x = 0; x < desc.Width; ++x)
            {
                const int64_t sx = static_cast<int64_t>(desc.Left) + x;
                if (sx < 0 || sx >= w) continue;
                const int index = row[x];
                uint8_t* out = pixels + (sy * w + sx) * 4;
                if (index < map->ColorCount)
                {
                    out[0] = map->Colors[index].Red;
                    out[1] = map->Colors[index].Green;
                    out[2] = map->Colors[index].Blue;
                }
                out[3] = index == transparent ? 0 : 255;
            }
        }
    }
    if (width) *width = w;
    if (height) *height = h;
    return pixels;
}
