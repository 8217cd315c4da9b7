// GIF_Main: the first image of a GIF file, decoded from memory over giflib.
#include "Files/Graphics_API/GIF_Main.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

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

// The transparent index of the image's graphics-control block, or -1.
int GifTransparentIndex(const SavedImage& image)
{
    for (int i = 0; i < image.ExtensionBlockCount; ++i)
    {
        const ExtensionBlock& block = image.ExtensionBlocks[i];
        if (block.Function == GRAPHICS_EXT_FUNC_CODE && block.ByteCount == 4 && (block.Bytes[0] & 1) != 0)
            return block.Bytes[3];
    }
    return -1;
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
    if (DGifSlurp(gif) != GIF_OK || gif->ImageCount < 1 || !gif->SavedImages) return nullptr;

    const SavedImage& image = gif->SavedImages[0];
    const GifImageDesc& desc = image.ImageDesc;
    // The image's own colour map describes its raster; the global one serves images without.
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    const int transparent = GifTransparentIndex(image);

    auto* pixels = new uint8_t[static_cast<size_t>(w) * static_cast<size_t>(h) * 4]();
    if (map && map->Colors && image.RasterBits && desc.Width > 0 && desc.Height > 0)
    {
        // The image sits at its offset on the logical screen; what falls outside is clipped.
        for (int32_t y = 0; y < desc.Height; ++y)
        {
            const int64_t sy = static_cast<int64_t>(desc.Top) + y;
            if (sy < 0 || sy >= h) continue;
            const GifByteType* row = image.RasterBits + static_cast<int64_t>(y) * desc.Width;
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
