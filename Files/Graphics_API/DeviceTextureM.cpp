// DeviceTextureM: device textures, texture stages, render-target levels and the screen texture.
#include "Files/Graphics_API/DeviceTextureM.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "Files/Graphics_API/Graphics_DisplayM.h"
#include "Files/Graphics_API/PNG_Main.h"
#include "Files/Graphics_API/RenderStateM.h"
#include "Files/Graphics_API/StateManagerM.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Files/Graphics_API/VertexBuilderM.h"
#include "Files/IO/Win32/LoadSave.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Error.h"
#include "PondrelM.h"

using namespace gfx;

namespace
{

// Bounds the s_stages array: bind calls and queries check a stage number against it, so 0 to 7 are
// accepted and any other number is ignored or answered as empty.
constexpr int kStages = 8;
constexpr int kLevels = 9;
// Ceiling on a side in SetupD3DTexture, apart from s_maxTextureSize. Sizes taken from a "RAW " or
// PNG block skip the power-of-two rounding, so the device maximum does not clamp them and this
// check is the one that stops them.
constexpr int32_t kLargestDimension = 16384;

// What one level draws into. The pointers are plain references: the textures belong to s_list, so
// destroying or flushing one has to take it out of the levels as well. depth names a texture whose
// own depth resource is used, not a depth resource itself.
struct TargetLevel
{
    DeviceTexture* colour[4];
    DeviceTexture* depth;
};

// Head of the chain that owns every record made by GR_D3D_CreateTexture, linked through next.
DeviceTexture* s_list = nullptr;
int32_t s_maxTextureSize = 2048;
// What each stage was last given. Null means that the stage shows the blank texture or nothing, so
// this is the record of what was asked for, not of the handle the device holds.
DeviceTexture* s_stages[kStages] = {};
TargetLevel s_levels[kLevels] = {};
// Index of the level in use. Entries above it may hold old pointers; the searches stop at s_level,
// and a push overwrites the next entry before it becomes current.
int32_t s_level = 0;
DeviceTexture* s_blank = nullptr;
DeviceTexture* s_screen = nullptr;
int64_t s_binds = 0;
GR_PngDecoder s_png = nullptr;
// The pixels of the last PNG decoded for a texture: the next decode reuses the block, so that
// a game's pages (the same size, decoded one after another) do not each take fresh memory.
PNG_Block s_decoded;
GR_SourceRelease s_release = nullptr;
bool s_debugMessages = false;

// Gives the render device once it has a live device behind it, else null. Callers take null as
// "skip the device work", so records can be created and filled before the device exists and get
// their resources later.
GfxDevice* Device()
{
    GfxDevice* d = GR_Render_Device();
    return d && d->HasDevice() ? d : nullptr;
}

// Maps the record's format code to a device format. A code outside the table gives Unknown, which
// SetupD3DTexture reports and then leaves the texture without resources.
GfxFormat FormatOf(int32_t code)
{
    switch (code)
    {
    case 1:
    case 2: return GfxFormat::BC1;
    case 3:
    case 4: return GfxFormat::BC2;
    case 5: return GfxFormat::BC3;
    case 6: return GfxFormat::RGBA8;
    case 9: return GfxFormat::R16F;
    case 10: return GfxFormat::R32F;
    case 11: return GfxFormat::B5G6R5;
    default: return GfxFormat::Unknown;
    }
}

// Bytes per pixel for uploads. 16-bit pixels count their two bytes (rows of a 16-bit "RAW "
// block are width x 2 bytes long); the block formats are not uploaded row by row here.
int32_t UploadBytesPerPixel(GfxFormat f)
{
    switch (f)
    {
    case GfxFormat::RGBA8:
    case GfxFormat::R32F: return 4;
    case GfxFormat::R16F:
    case GfxFormat::B5G6R5: return 2;
    default: return 1;
    }
}

// A "RAW " block starts with a 16-byte header: the tag, then width, height and a pixel kind as
// little-endian words. The size test makes sure that the whole header can be read, and the pixels
// follow at offset 16.
bool IsRaw(const uint8_t* block, int32_t size) { return block && size >= 16 && std::memcmp(block, "RAW ", 4) == 0; }

bool IsPng(const uint8_t* block, int32_t size)
{
    static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    return block && size >= 8 && std::memcmp(block, sig, 8) == 0;
}

// The top byte is widened to unsigned before its shift: as a promoted int, a value of 0x80 or more
// would be shifted into the sign bit.
uint32_t ReadLE32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint32_t ReadBE32(const uint8_t* p) { return (static_cast<uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }

// The diagnostic lines belong to the runner (texture_debug_messages sets their level).
void LogTexture(const DeviceTexture* t, const char* what)
{
    // Either switch is enough to let the lines through: the module's own flag or the runner's
    // level. Any text but "unpacked" is logged as a flush.
    if (!s_debugMessages && TextureDebugMessages == 0)
        return;
    if (std::strcmp(what, "unpacked") == 0)
        Texture_LogUnpacked(t);
    else
        Texture_LogFlushed(t);
}

// Two adjacent pixels or a 2x2 block, averaged per channel and rounded down.
void BuildLevel(const uint8_t* src, int sw, int sh, uint8_t* dst, int dw, int dh)
{
    // Works on four bytes per pixel. With both source sides at least 2, an odd last column or row
    // is left out: a 5-wide source gives 2 pixels, from columns 0-1 and 2-3. Channel values 10,
    // 20, 30 and 41 sum to 101 and store 25.
    for (int y = 0; y < dh; ++y)
        for (int x = 0; x < dw; ++x)
            for (int c = 0; c < 4; ++c)
            {
                int sx = x * 2, sy = y * 2;
                unsigned sum, n;
                // A side of 1 has no second row or column, so the 2x2 read below would run past
                // the source. A 4x1 source becomes 2x1 by averaging pixels 0-1 and 2-3.
                if (sw == 1 || sh == 1)
                {
                    // One pixel wide or high: the two neighbours along the long side.
                    int ax = sw == 1 ? 0 : sx, ay = sh == 1 ? 0 : sy;
                    int bx = sw == 1 ? 0 : std::min(sx + 1, sw - 1), by = sh == 1 ? 0 : std::min(sy + 1, sh - 1);
                    if (sw == 1 && sh == 1)
                        bx = by = 0;
                    sum = src[(ay * sw + ax) * 4 + c] + src[(by * sw + bx) * 4 + c];
                    n = 2;
                }
                else
                {
                    sum = src[(sy * sw + sx) * 4 + c] + src[(sy * sw + sx + 1) * 4 + c] +
                          src[((sy + 1) * sw + sx) * 4 + c] + src[((sy + 1) * sw + sx + 1) * 4 + c];
                    n = 4;
                }
                dst[(y * dw + x) * 4 + c] = static_cast<uint8_t>(sum / n);
            }
}

// Walks the links themselves rather than the records, so the head needs no case of its own. A
// texture that is not in the list changes nothing.
void Unlink(DeviceTexture* t)
{
    for (DeviceTexture** p = &s_list; *p; p = &(*p)->next)
        if (*p == t)
        {
            *p = t->next;
            return;
        }
}


} // namespace

// ---------------------------------------------------------------------------------------------
// Sizes

int32_t GR_D3D_TextureSizePow2(int32_t n)
{
    // Smallest power of two that holds n, capped at the maximum. With a maximum of 2048, 300 gives
    // 512, 0 gives 1 and 5000 gives 2048, so a result can be smaller than what was asked for.
    for (int32_t p = 1; p <= s_maxTextureSize; p *= 2)
        if (p >= n)
            return p;
    return s_maxTextureSize;
}

int32_t GR_D3D_GetMaxTextureSize() { return s_maxTextureSize; }

void GR_D3D_SetMaxTextureSize()
{
    // Has to run once the device exists to have an effect: without one the level reads as 0 and
    // the maximum falls to 2048. Textures already created keep their stored size.
    GfxDevice* d = Device();
    int32_t level = d ? d->FeatureLevel() : 0;
    if (level == kFeatureLevel_9_3)
        s_maxTextureSize = 4096;
    else if (level == kFeatureLevel_10_0 || level == kFeatureLevel_10_1)
        s_maxTextureSize = 8192;
    else if (level == kFeatureLevel_11_0 || level == kFeatureLevel_11_1)
        s_maxTextureSize = 16384;
    else
        s_maxTextureSize = 2048;
}

// ---------------------------------------------------------------------------------------------
// Creation

DeviceTexture* GR_D3D_CreateTexture(int32_t width, int32_t height, int32_t mipLimit, int32_t creationFlags,
                                    int32_t format)
{
    // Makes the record and its CPU image but no device resources; those come from SetupD3DTexture
    // on first use. The braces zero the fields not set below, so flags, source and resources start
    // out empty.
    auto* t = new DeviceTexture{};
    t->format = format;
    t->textureId = -1;
    t->spare0 = 0;
    std::fill(std::begin(t->spare1), std::end(t->spare1), -1);
    std::fill(std::begin(t->spare2), std::end(t->spare2), -1.0f);
    t->spare3 = -1;
    t->spare4 = 1;
    t->spare5 = -1;
    t->mipLimit = mipLimit;
    if (creationFlags & DT_CREATE_MARK_MIPS)
        t->flags |= DT_MIPS_MARKED;
    if (creationFlags & DT_CREATE_KEEP)
        t->flags |= DT_KEEP_ON_FLUSH;
    // A zero side leaves the record without size or image. GR_D3D_CreateTextureFromImage relies on
    // this, as it fills in the size itself and keeps the pixels in the source block.
    if (width != 0 && height != 0)
    {
        // A render target keeps its exact size and gets no CPU image. The missing image is also
        // how SetupD3DTexture later recognises a target, since it finds neither pixels nor a
        // source.
        if (creationFlags & DT_CREATE_TARGET)
        {
            t->width = width;
            t->height = height;
            t->mipLimit = 0;
            if (creationFlags & DT_CREATE_DEPTH)
                t->flags |= DT_DEPTH | DT_DEPTH_EXTRA;
        }
        else
        {
            t->width = GR_D3D_TextureSizePow2(width);
            t->height = GR_D3D_TextureSizePow2(height);
            // The memory is not cleared, so its content is undefined until the caller writes it.
            // The stored size is the rounded one: 300 x 200 takes 512 x 256 x 4 + 16 bytes.
            t->image = new uint8_t[static_cast<size_t>(t->width) * t->height * 4 + 16];
            t->currentImage = t->image;
        }
    }
    t->next = s_list;
    s_list = t;
    return t;
}

// Copies the pixels into a texture of power-of-two sides. info receives the stored size, not the
// one passed in: 300 x 200 reports 512 x 256. An image larger than the maximum is cropped by the
// copy.
DeviceTexture* GR_D3D_CreateTextureFromRGBA(const void* pixels, int32_t width, int32_t height, GR_TextureInfo* info)
{
    int32_t w = GR_D3D_TextureSizePow2(width), h = GR_D3D_TextureSizePow2(height);
    if (info)
        *info = GR_TextureInfo{w, h, 32, 6};
    DeviceTexture* t = GR_D3D_CreateTexture(w, h, 0, 0, 6);
    GR_D3D_UpdateTexturePixels(t, width, height, pixels);
    return t;
}

// Replaces the top left part of the CPU image and, if resources exist, uploads the whole image to
// level 0. Input it can't use, such as null pixels, a size of zero or a texture without an image,
// is skipped and still returns true.
bool GR_D3D_UpdateTexturePixels(DeviceTexture* t, int32_t width, int32_t height, const void* pixels)
{
    if (!t || !t->image || t->width == 0 || t->height == 0 || t->format == 11 || !pixels || width <= 0 || height <= 0)
        return true;
    const uint8_t* src = static_cast<const uint8_t*>(pixels);
    // Crops to the stored size, while the source pitch keeps the full input width so that each row
    // starts at the right pixel.
    int32_t cw = std::min(width, t->width), ch = std::min(height, t->height);
    size_t dstPitch = static_cast<size_t>(t->width) * 4, srcPitch = static_cast<size_t>(width) * 4;
    for (int32_t y = 0; y < ch; ++y)
    {
        uint8_t* row = t->image + y * dstPitch;
        std::memcpy(row, src + y * srcPitch, static_cast<size_t>(cw) * 4);
        if (width < t->width) // repeat the last pixel once, so filtering at the edge has it
            std::memcpy(row + static_cast<size_t>(width) * 4, row + static_cast<size_t>(width - 1) * 4, 4);
    }
    // The row below the image repeats its last row, and its corner pixel is filled too. For 300 x
    // 200 in 512 x 256, row 200 copies row 199 and column 300 copies column 299; the rest of the
    // padding is left as it was.
    if (height < t->height)
    {
        uint8_t* row = t->image + static_cast<size_t>(height) * dstPitch;
        std::memcpy(row, t->image + static_cast<size_t>(height - 1) * dstPitch, static_cast<size_t>(cw) * 4);
        if (width < t->width)
            std::memcpy(row + static_cast<size_t>(width) * 4, row + static_cast<size_t>(width - 1) * 4, 4);
    }
    GfxDevice* d = Device();
    if (d && t->resources)
        d->UpdateTexture(t->resources->texture, 0, 0, 0, t->width, t->height, t->image,
                         static_cast<uint32_t>(t->width) * 4);
    return true;
}

// Sends part of the CPU image to the device, for a caller that has written to that image itself.
// Without resources there is nothing to send and it still returns true, because the later setup
// uploads the whole image.
bool GR_D3D_UploadTextureRect(DeviceTexture* t, int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (!t || !t->image)
        return false;
    // Clips the rectangle to the texture by its edges, so a negative start also shortens it: x =
    // -2 with width 10 uploads columns 0 to 7.
    int32_t x0 = std::max(x, 0), y0 = std::max(y, 0);
    int32_t x1 = std::min(x + width, t->width), y1 = std::min(y + height, t->height);
    GfxDevice* d = Device();
    if (d && t->resources && x1 > x0 && y1 > y0)
        d->UpdateTexture(t->resources->texture, 0, x0, y0, x1 - x0, y1 - y0,
                         t->image + (static_cast<size_t>(y0) * t->width + x0) * 4, static_cast<uint32_t>(t->width) * 4);
    return true;
}

// Takes the size from the PNG header without decoding. PNG puts the IHDR chunk first, which fixes
// the offsets: its tag at 12, width at 16, height at 20. On failure the record keeps the size it
// had.
void GR_D3D_ReadImageSize(DeviceTexture* t)
{
    // Signature (8), IHDR length and tag (8), width and height big-endian.
    if (!t || !IsPng(t->source, t->sourceSize) || t->sourceSize < 24 ||
        std::memcmp(t->source + 12, "IHDR", 4) != 0)
    {
        DebugConsole->Printf("an error occured");
        return;
    }
    t->width = static_cast<int32_t>(ReadBE32(t->source + 16));
    t->height = static_cast<int32_t>(ReadBE32(t->source + 20));
}

// Makes a record over an encoded block without decoding or copying it. The block is read again
// each time the resources are built, so it has to stay valid for as long as the texture does. A
// block of neither kind returns null and leaves info untouched.
DeviceTexture* GR_D3D_CreateTextureFromImage(const void* block, int32_t size, GR_TextureInfo* info, int32_t, bool scale)
{
    const uint8_t* b = static_cast<const uint8_t*>(block);
    DeviceTexture* t = nullptr;
    if (IsRaw(b, size))
    {
        int32_t w = static_cast<int32_t>(ReadLE32(b + 4)), h = static_cast<int32_t>(ReadLE32(b + 8));
        // A fourth word of 1 means two bytes per pixel, stored as format 11; any other value is
        // taken as 32-bit, format 6.
        bool sixteen = ReadLE32(b + 12) == 1;
        t = GR_D3D_CreateTexture(0, 0, 0, 0, sixteen ? 11 : 6);
        t->width = w;
        t->height = h;
        if (info)
            *info = GR_TextureInfo{w, h, sixteen ? 16 : 32, sixteen ? 11 : 6};
    }
    else if (IsPng(b, size))
    {
        t = GR_D3D_CreateTexture(0, 0, 0, 0, 6);
        // Set before the call below, which reads the header through the record.
        t->source = b;
        t->sourceSize = size;
        GR_D3D_ReadImageSize(t);
        if (!scale)
            t->flags |= DT_FULL_SIZE;
        if (info)
            *info = GR_TextureInfo{t->width, t->height, 32, 6};
    }
    else
        return nullptr;
    t->source = b;
    t->sourceSize = size;
    return t;
}

// ---------------------------------------------------------------------------------------------
// Device resources

void SetupD3DTexture(DeviceTexture* t, int32_t mipMode)
{
    // Builds the device resources from the source block, the CPU image or, with neither, as a
    // render target. The caller must have made sure that t->resources is null, because the new
    // record is stored over it at the end. The early returns leave it null, so callers have to
    // test it again afterwards.
    GfxDevice* d = Device();
    if (!t || !d)
        return;
    // 1. Source pixels and size.
    const uint8_t* pixels = nullptr;
    int32_t w = t->width, h = t->height;
    if (t->source)
    {
        if (IsRaw(t->source, t->sourceSize))
        {
            pixels = t->source + 16;
            w = static_cast<int32_t>(ReadLE32(t->source + 4));
            h = static_cast<int32_t>(ReadLE32(t->source + 8));
        }
        else if (IsPng(t->source, t->sourceSize) && s_png)
        {
            // The decoder sets w and h itself, so the device texture can differ in size from the
            // record, which holds the header's size. The pixels lie in s_decoded and last until
            // the next decode; they are uploaded before this function returns.
            pixels = s_png(t->source, t->sourceSize, (t->flags & DT_FULL_SIZE) != 0, &w, &h, &s_decoded);
        }
    }
    else
        pixels = t->image;

    // 2. Oversized.
    if (w > kLargestDimension || h > kLargestDimension)
    {
        char text[256];
        std::snprintf(text, sizeof text,
                      "Attempting to create a texture of size %d x %d in SetupD3DTexture, this is bigger than the "
                      "maximum allowable dimension (%d)\n",
                      t->width, t->height, kLargestDimension);
        ShowMessageBox(text);
        return;
    }
    if (w <= 0 || h <= 0)
    {
        return;
    }
    // A "RAW " block whose pixels do not all lie inside it is not read.
    if (t->source && IsRaw(t->source, t->sourceSize) &&
        static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * static_cast<uint64_t>(t->format == 11 ? 2 : 4) >
            static_cast<uint64_t>(t->sourceSize) - 16)
        return;

    // 3. Format and resources record.
    GfxFormat format = FormatOf(t->format);
    // Checked before the resources record is allocated, so this return has nothing to free.
    if (format == GfxFormat::Unknown)
    {
        GR_CheckHResult(kErrInvalidArg, "GR_D3D_Device->CreateTexture2D", __FILE__, __LINE__);
        return;
    }
    auto* res = new DeviceTextureResources{};
    int32_t bpp = UploadBytesPerPixel(format);
    // BuildLevel reads four-byte pixels, so 16-bit and block formats keep a single level, and so
    // does a texture without pixels. GR_D3D_EnsureTexture tests this flag to avoid rebuilding such
    // textures for levels they can't get.
    if (bpp == 4 && pixels)
        res->flags |= DTR_MIPPABLE;

    // 4. Mip levels.
    int32_t levels = 1;
    // Mode 1 asks for levels on every mippable texture, mode 2 on the marked ones. A 256 x 64
    // texture halves its longer side eight times, which gives 9 levels; a mipLimit of 3 cuts that
    // to 4, the first and three more.
    if ((res->flags & DTR_MIPPABLE) && (mipMode == 1 || (mipMode == 2 && (t->flags & DT_MIPS_MARKED))))
    {
        for (int32_t s = std::max(w, h); s > 1; s /= 2)
            ++levels;
        if (t->mipLimit > 0 && levels >= t->mipLimit + 1)
            levels = t->mipLimit + 1;
    }

    // 5. Description.
    GfxTextureDesc desc;
    desc.width = w;
    desc.height = h;
    desc.mipLevels = levels;
    desc.format = format;
    desc.bindFlags = kBindShaderResource;

    // 6. Render target: a multisampled companion when anti-aliasing asks for one.
    bool target = pixels == nullptr && !t->source;
    int32_t aa = GR_Display_GetAALevel();
    if (target)
    {
        if (aa >= 1)
        {
            // Zero quality levels means that the device can't do this sample count for the format.
            // The target is then made without anti-aliasing, as it also is when creating the
            // companion fails.
            uint32_t q = d->CheckMultisampleQualityLevels(format, aa);
            if (q > 0)
            {
                GfxTextureDesc ms = desc;
                ms.sampleCount = aa;
                ms.bindFlags = kBindRenderTarget;
                GfxResult r = d->CreateTexture(ms, nullptr, 0, &res->multisampled);
                if (Failed(r))
                    GR_CheckHResult(r, "GR_D3D_Device->CreateTexture2D", __FILE__, __LINE__);
                else
                    res->flags |= DTR_MULTISAMPLED;
            }
        }
        // Without a companion the texture is drawn into directly and needs the target binding.
        // With one, drawing goes to the companion and this texture receives the resolved result.
        if (!(res->flags & DTR_MULTISAMPLED))
            desc.bindFlags |= kBindRenderTarget;
    }
    res->desc = desc;

    // 7. The texture, with its levels built on the CPU.
    GfxResult r = d->CreateTexture(desc, nullptr, 0, &res->texture);
    if (Failed(r))
        GR_CheckHResult(r, "GR_D3D_Device->CreateTexture2D", __FILE__, __LINE__);
    else if (pixels)
    {
        // Block formats are uploaded as rows of 4 x 4 blocks.
        uint32_t pitch = FormatBlockBytes(format) > 0 ? BlockRowPitch(format, w) : static_cast<uint32_t>(w * bpp);
        d->UpdateTexture(res->texture, 0, 0, 0, w, h, pixels, pitch);
        if (levels > 1)
        {
            // Two buffers take turns, so each level is read from the one before while the other
            // buffer is written: level 1 goes from pixels to a, level 2 from a to b, level 3 from
            // b to a. Both are sized for the full image, which is more than any later level needs.
            size_t bytes = static_cast<size_t>(w) * h * 4;
            uint8_t* a = new uint8_t[bytes];
            uint8_t* b = new uint8_t[bytes];
            const uint8_t* src = pixels;
            int sw = w, sh = h;
            // The first level was uploaded above, so this starts at 1. The smaller side stops at 1
            // while the longer one goes on halving: 8 x 2 gives 4 x 1, 2 x 1 and 1 x 1.
            for (int32_t l = 1; l < levels && (sw > 1 || sh > 1); ++l)
            {
                int dw = std::max(1, sw / 2), dh = std::max(1, sh / 2);
                uint8_t* dst = (l % 2) ? a : b;
                BuildLevel(src, sw, sh, dst, dw, dh);
                d->UpdateTexture(res->texture, l, 0, 0, dw, dh, dst, static_cast<uint32_t>(dw) * 4);
                src = dst;
                sw = dw;
                sh = dh;
            }
            delete[] a;
            delete[] b;
            res->flags |= DTR_MIPS_BUILT;
        }
    }

    // 9. Depth for a render target that asks for it.
    if (target && (t->flags & (DT_DEPTH | DT_DEPTH_EXTRA)))
    {
        // Starts from the colour description to get the same size. The sample count has to match
        // as well, since Direct3D wants the colour and depth bound together to agree on it.
        GfxTextureDesc dd = desc;
        dd.format = GfxFormat::D24S8;
        dd.bindFlags = kBindDepthStencil;
        dd.mipLevels = 1;
        if (res->flags & DTR_MULTISAMPLED)
        {
            if (d->CheckMultisampleQualityLevels(GfxFormat::D24S8, aa) == 0)
                GR_CheckHResult(kErrInvalidArg, "GR_D3D_Device->CheckMultisampleQualityLevels", __FILE__, __LINE__);
            dd.sampleCount = aa;
        }
        r = d->CreateTexture(dd, nullptr, 0, &res->depth);
        if (Failed(r))
            GR_CheckHResult(r, "GR_D3D_Device->CreateDepthStencilView", __FILE__, __LINE__);
    }

    // 10. Attach.
    t->resources = res;
    // The flag pairs this line with the "flushed" one in GR_D3D_ReleaseTextureResources, so a
    // texture is logged once for each time its resources come and go.
    if (!(t->flags & DT_COUNTED))
    {
        t->flags |= DT_COUNTED;
        LogTexture(t, "unpacked");
    }
}

// Makes a texture ready for use: builds missing resources, rebuilds them when their mip levels
// don't fit the mode, then resolves if asked to. A mode of -1 accepts existing resources as they
// are. A rebuild can fail, so resources may be null on return.
void GR_D3D_EnsureTexture(DeviceTexture* t, bool resolve, int32_t mipMode)
{
    if (!t)
        return;
    if (!t->resources)
        SetupD3DTexture(t, mipMode);
    else if (mipMode != -1)
    {
        int32_t f = t->resources->flags;
        // Mode 1 wants levels, 0 wants none and 2 wants them on marked textures alone. An unmarked
        // texture with levels is therefore rebuilt without them under mode 2.
        bool rebuild = false;
        if (mipMode == 1)
            rebuild = (f & DTR_MIPPABLE) && !(f & DTR_MIPS_BUILT);
        else if (mipMode == 0)
            rebuild = (f & DTR_MIPS_BUILT) != 0;
        else if (mipMode == 2)
            rebuild = (t->flags & DT_MIPS_MARKED) ? ((f & DTR_MIPPABLE) && !(f & DTR_MIPS_BUILT)) : (f & DTR_MIPS_BUILT) != 0;
        if (rebuild)
        {
            GR_D3D_ReleaseTextureResources(t);
            SetupD3DTexture(t, mipMode);
        }
    }
    DeviceTextureResources* res = t->resources;
    GfxDevice* d = Device();
    // GR_D3D_ApplyRenderTargets sets the pending bit when the texture becomes a target. Clearing
    // it here spares further resolves until the texture is applied as a target again.
    if (resolve && res && d && (res->flags & DTR_MULTISAMPLED) && (res->flags & DTR_RESOLVE_PENDING))
    {
        d->ResolveTexture(res->texture, res->multisampled);
        res->flags &= ~DTR_RESOLVE_PENDING;
    }
}

// Uses the same sampler state as a bind to stage 0 would, so that a later bind there finds
// resources that already fit and need no rebuild.
void GR_D3D_PrefetchTexture(DeviceTexture* t)
{
    GR_D3D_EnsureTexture(t, true, GR_SamplerState_GetApplied(0, 9));
}

// Drops the device side and keeps the record with its image or source, from which the next use
// builds it again. A render target has neither, so its content is lost.
void GR_D3D_ReleaseTextureResources(DeviceTexture* t)
{
    if (!t)
        return;
    if (t->flags & DT_COUNTED)
    {
        t->flags &= ~DT_COUNTED;
        LogTexture(t, "flushed");
    }
    if (!t->resources)
        return;
    // The device lets go of a texture it releases wherever a stage had it: no stage names it
    // any more, so its next bind builds the resources again and binds them.
    for (auto& s : s_stages)
        if (s == t) s = nullptr;
    GfxDevice* d = GR_Render_Device();
    if (d)
    {
        d->ReleaseTexture(t->resources->texture);
        d->ReleaseTexture(t->resources->depth);
        d->ReleaseTexture(t->resources->multisampled);
    }
    delete t->resources;
    t->resources = nullptr;
}

// Takes the texture out of the batch and the target levels before its resources go, so that
// neither still names it. The record stays in the list and the texture can be used again.
// DT_KEEP_ON_FLUSH is not tested here; this flushes whichever texture it is given.
void GR_D3D_FlushTexture(DeviceTexture* t)
{
    if (!t)
        return;
    GR_Batch_ForgetTexture(t);
    GR_D3D_RemoveRenderTarget(t);
    GR_D3D_ReleaseTextureResources(t);
}

// Ends the texture for good. It refuses, and leaves the record alive, while any level up to the
// current one has it as a colour target; the screen texture is exempt. The pointer is invalid
// after a completed call.
void GR_D3D_DestroyTexture(DeviceTexture* t)
{
    if (!t)
        return;
    GR_Batch_ForgetTexture(t);
    if (t != s_screen)
        for (int l = 0; l <= s_level; ++l)
            for (DeviceTexture* c : s_levels[l].colour)
                if (c == t)
                {
                    Error_ReportAction("Cannot free this surface - call surface_reset_target before calling surface_free\n",
                                       false);
                    return;
                }
    GR_D3D_RemoveRenderTarget(t);
    // The release below clears the stages too, but it returns before that step for a texture
    // without resources.
    for (auto& s : s_stages)
        if (s == t)
            s = nullptr;
    GR_D3D_ReleaseTextureResources(t);
    if (t->source && s_release)
        s_release(t->source);
    delete[] t->image;
    Unlink(t);
    delete t;
}

DeviceTexture* GR_D3D_FirstTexture() { return s_list; }

// ---------------------------------------------------------------------------------------------
// Stages

void GR_D3D_SetTexture(int stage, DeviceTexture* t) { GR_D3D_BindTexture(stage, t, false); }

// Binds a texture, or the blank one for null, making or rebuilding its resources on the way.
// forced skips both the "already bound" shortcut and the target checks, so the caller answers for
// those.
void GR_D3D_BindTexture(int stage, DeviceTexture* t, bool forced)
{
    if (stage < 0 || stage >= kStages)
        return;
    if (!forced)
    {
        if (s_stages[stage] == t)
            return;
        // A texture can't be read while it is drawn into, so a bind of a current target is turned
        // down and the stage keeps what it had. Level 0 is not checked.
        if (s_level >= 1 && t)
        {
            if (s_levels[s_level].depth == t)
            {
                DebugConsole->Printf("Trying to set texture that is also bound as depth buffer - bailing...\n");
                return;
            }
            for (DeviceTexture* c : s_levels[s_level].colour)
                if (c == t)
                {
                    DebugConsole->Printf("Trying to set texture that is also bound as surface - bailing...\n");
                    return;
                }
        }
    }
    GfxDevice* d = Device();
    if (!d)
        return;
    // Marks the stage's bit when it goes from empty to textured; stage 2 sets 0x40. It has to come
    // before s_stages is written, as the old entry is what tells the change.
    if (!s_stages[stage] && t) g_StateManager.dirty |= 0x10u << stage;
    if (t)
    {
        // Stored after the resources are made: rebuilding them for another mip mode lets the
        // stages that held the old ones go.
        GR_D3D_EnsureTexture(t, true, GR_SamplerState_GetApplied(stage, 9));
        s_stages[stage] = t;
        if (t->resources)
            d->SetTexture(stage, t->resources->texture);
        else
        {
            // The resources could not be made, so the stage shows the blank texture and is
            // recorded as empty. The next bind of the same texture then gets past the shortcut and
            // tries again.
            d->SetTexture(stage, s_blank && s_blank->resources ? s_blank->resources->texture : GfxTexture{});
            s_stages[stage] = nullptr;
        }
    }
    else
    {
        // The stage counts as empty although the blank texture is put on the device. The blank's
        // own resources are made here on first need, with mode 0 for a single level.
        s_stages[stage] = nullptr;
        if (s_blank && !s_blank->resources)
            SetupD3DTexture(s_blank, 0);
        d->SetTexture(stage, s_blank && s_blank->resources ? s_blank->resources->texture : GfxTexture{});
    }
    ++s_binds;
}

// Empties the records along with the device stages, so the next bind of any texture is not skipped
// as already bound. The records are cleared even without a device.
void GR_D3D_ResetTextureStages()
{
    GfxDevice* d = Device();
    for (int stage = 0; stage < kStages; ++stage)
    {
        s_stages[stage] = nullptr;
        if (s_blank && !s_blank->resources)
            SetupD3DTexture(s_blank, 0);
        if (d)
            d->SetTexture(stage, s_blank && s_blank->resources ? s_blank->resources->texture : GfxTexture{});
        ++s_binds;
    }
}

DeviceTexture* GR_D3D_GetStageTexture(int stage) { return stage >= 0 && stage < kStages ? s_stages[stage] : nullptr; }
int64_t GR_D3D_GetBindCount() { return s_binds; }

// ---------------------------------------------------------------------------------------------
// Render-target levels

bool GR_D3D_PushRenderTargets()
{
    // Levels run from 0 to 8, so eight pushes fit and the ninth returns false. The new level
    // starts as a copy of the current one, which is why nothing has to be applied to the device
    // here.
    if (s_level >= kLevels - 1)
        return false;
    s_levels[s_level + 1] = s_levels[s_level];
    ++s_level;
    return true;
}

// Draws still in the batch belong to the level being left, so they are flushed before the targets
// change. At level 0 there is nothing to drop: the same targets are applied again and the result
// is still true.
bool GR_D3D_PopRenderTargets()
{
    GR_Batch_Flush();
    if (s_level > 0)
        --s_level;
    GR_D3D_ApplyRenderTargets();
    return true;
}

// Has to be paired with GR_D3D_RestoreRenderTargets in nested order, because a restore of a pushed
// record pops whatever level is on top at that time.
GR_KeptRenderTargets GR_D3D_KeepRenderTargets()
{
    GR_KeptRenderTargets kept;
    kept.pushed = GR_D3D_PushRenderTargets();
    if (!kept.pushed)
    {
        std::copy(std::begin(s_levels[s_level].colour), std::end(s_levels[s_level].colour), kept.colour);
        kept.depth = s_levels[s_level].depth;
    }
    return kept;
}

void GR_D3D_RestoreRenderTargets(const GR_KeptRenderTargets& kept)
{
    if (kept.pushed)
    {
        GR_D3D_PopRenderTargets();
        return;
    }
    // The push had failed at the deepest level, so its saved targets are written back in place,
    // with the same flush and apply as a pop.
    GR_Batch_Flush();
    std::copy(std::begin(kept.colour), std::end(kept.colour), s_levels[s_level].colour);
    s_levels[s_level].depth = kept.depth;
    GR_D3D_ApplyRenderTargets();
}

// Changes one slot of the current level. Slot 0 decides depth as well: its texture supplies the
// depth buffer, and setting it to null removes both.
bool GR_D3D_SetRenderTarget(int slot, DeviceTexture* t)
{
    if (slot < 0 || slot > 3)
        return false;
    GR_Batch_Flush();
    s_levels[s_level].colour[slot] = t;
    if (slot == 0)
        s_levels[s_level].depth = t;
    GR_D3D_ApplyRenderTargets();
    return true;
}

// Puts the current level's record on the device. Missing resources are made here, and a slot whose
// texture has none is passed as an empty view, so the others keep their slot numbers.
void GR_D3D_ApplyRenderTargets()
{
    GfxDevice* d = Device();
    if (!d)
        return;
    GfxTexture views[4] = {};
    bool any = false;
    TargetLevel& lv = s_levels[s_level];
    for (int i = 0; i < 4; ++i)
    {
        DeviceTexture* t = lv.colour[i];
        if (!t)
            continue;
        if (!t->resources)
            SetupD3DTexture(t, 0);
        if (!t->resources)
            continue;
        if (t->resources->flags & DTR_MULTISAMPLED)
        {
            // What is drawn from now on lands in the companion, so the sampled texture is out of
            // date until GR_D3D_EnsureTexture resolves it.
            t->resources->flags |= DTR_RESOLVE_PENDING;
            views[i] = t->resources->multisampled;
        }
        else
            views[i] = t->resources->texture;
        any = true;
        // A texture about to be drawn into is taken off the stages that sample it; they get the
        // blank texture instead.
        for (int s = 0; s < kStages; ++s)
            if (s_stages[s] == t)
                GR_D3D_BindTexture(s, nullptr, true);
    }
    GfxTexture depth;
    if (lv.depth)
    {
        if (!lv.depth->resources)
            SetupD3DTexture(lv.depth, 0);
        if (lv.depth->resources)
            depth = lv.depth->resources->depth;
    }
    // A level with neither colour nor depth draws to the window's back buffer, without a depth
    // buffer.
    if (!any && !depth)
    {
        GfxTexture back = d->BackBuffer();
        d->SetRenderTargets(&back, 1, GfxTexture{});
    }
    else
        d->SetRenderTargets(views, 4, depth);
}

// Clears the texture from the records of all levels in use. The device is not told, so its targets
// stay as they are until the next GR_D3D_ApplyRenderTargets.
void GR_D3D_RemoveRenderTarget(DeviceTexture* t)
{
    for (int l = 0; l <= s_level; ++l)
    {
        for (auto& c : s_levels[l].colour)
            if (c == t)
                c = nullptr;
        if (s_levels[l].depth == t)
            s_levels[l].depth = nullptr;
    }
}

int32_t GR_D3D_GetRenderTargetLevel() { return s_level; }
DeviceTexture* GR_D3D_GetRenderTarget(int slot) { return slot >= 0 && slot < 4 ? s_levels[s_level].colour[slot] : nullptr; }
DeviceTexture* GR_D3D_GetDepthTarget() { return s_levels[s_level].depth; }

// ---------------------------------------------------------------------------------------------
// The engine's own textures

void GR_D3D_CreateBlankStageTexture()
{
    // Opaque white, at most 16 pixels a side. Its resources are left to the first stage that needs
    // them. An earlier blank texture is not freed here; GR_D3D_CreateScreenTexture frees it before
    // this call.
    int32_t n = std::min(16, s_maxTextureSize);
    // Kept when the game's textures are flushed: the stages without a texture hold it, and the
    // device would let them go with it, so that they drew black until a texture came.
    DeviceTexture* t = GR_D3D_CreateTexture(n, n, 1, DT_CREATE_KEEP, 6);
    if (t->image)
        std::memset(t->image, 0xFF, static_cast<size_t>(t->width) * t->height * 4);
    s_blank = t;
}

void GR_D3D_RecreateScreenTexture()
{
    DeviceTexture* old = s_screen;
    // At least 1 x 1: a window size of zero would give a texture without a size, and so without
    // resources.
    int32_t w = std::max(1, GR_Display_GetWindowWidth()), h = std::max(1, GR_Display_GetWindowHeight());
    s_screen = GR_D3D_CreateTexture(w, h, 0, DT_CREATE_TARGET | DT_CREATE_KEEP, 6);
    GR_D3D_EnsureTexture(s_screen, true, 0);
    if (!old) return;
    // Frames draw into the screen texture, so it stays the target of the levels that had it
    // (a display reset comes between frames, when level 0 still names it): they take the new
    // one, and the old one is no target any more when it is destroyed.
    bool current = false;
    for (int l = 0; l <= s_level; ++l)
        for (DeviceTexture*& c : s_levels[l].colour)
            if (c == old)
            {
                c = s_screen;
                current = current || l == s_level;
            }
    for (int l = 0; l <= s_level; ++l)
        if (s_levels[l].depth == old) s_levels[l].depth = s_screen;
    // Moves the device to the new texture before the old one goes. If just lower levels were
    // changed, the pop that returns to them applies them.
    if (current) GR_D3D_ApplyRenderTargets();
    // s_screen already names the new texture, so the old one has lost its exemption: a level still
    // holding it would make this call refuse and leave it in the list.
    GR_D3D_DestroyTexture(old);
}

// The old pair goes first, which leaves s_screen null, so the last call takes its short path and
// simply makes a new texture.
void GR_D3D_CreateScreenTexture()
{
    GR_D3D_FreeScreenTextures();
    GR_D3D_CreateBlankStageTexture();
    GR_D3D_RecreateScreenTexture();
}

void GR_D3D_FreeScreenTextures()
{
    DeviceTexture* blank = s_blank;
    DeviceTexture* screen = s_screen;
    s_blank = nullptr;
    if (blank)
        GR_D3D_DestroyTexture(blank);
    if (screen)
        GR_D3D_DestroyTexture(screen); // allowed while it is a render target
    // Cleared after the destroy, not before, because GR_D3D_DestroyTexture finds the screen's
    // exemption by comparing with s_screen.
    s_screen = nullptr;
}

DeviceTexture* GR_D3D_GetScreenTexture() { return s_screen; }
DeviceTexture* GR_D3D_GetBlankStageTexture() { return s_blank; }

void GR_D3D_OnRenderStatesReset() {}
void GR_D3D_OnTextureUsed(DeviceTexture*) {}
void GR_D3D_PreloadTexture(DeviceTexture*) {}

void GR_D3D_SetPngDecoder(GR_PngDecoder decoder) { s_png = decoder; }
void GR_D3D_SetSourceRelease(GR_SourceRelease release) { s_release = release; }
void GR_D3D_SetTextureDebugMessages(bool on) { s_debugMessages = on; }

// ---------------------------------------------------------------------------------------------
// Wiring

namespace
{
DeviceTexture* HookFromRGBA(const void* pixels, int32_t w, int32_t h)
{
    return GR_D3D_CreateTextureFromRGBA(pixels, w, h, nullptr);
}
// Passes on the size found in the block's header. w and h are written on success alone, so a
// caller has to test the result before it reads them.
DeviceTexture* HookFromImage(const void* block, int32_t size, bool scale, int32_t* w, int32_t* h)
{
    GR_TextureInfo info{};
    DeviceTexture* t = GR_D3D_CreateTextureFromImage(block, size, &info, 0, scale);
    if (t)
    {
        *w = info.width;
        *h = info.height;
    }
    return t;
}
bool HookUpdate(DeviceTexture* t, int32_t w, int32_t h, const uint32_t* pixels)
{
    return GR_D3D_UpdateTexturePixels(t, w, h, pixels);
}
// Gives the record's size, which for textures made from pixels is the rounded one: 512 for an
// image 300 wide. A null texture leaves the outputs as they were.
void HookStoredSize(const DeviceTexture* t, int32_t* w, int32_t* h)
{
    if (t)
    {
        *w = t->width;
        *h = t->height;
    }
}
void HookSetId(DeviceTexture* t, int32_t id)
{
    if (t)
        t->textureId = id;
}
// Answers from the records, so a stage that shows the blank texture counts as not bound.
bool StageBound(int stage) { return stage >= 0 && stage < kStages && s_stages[stage] != nullptr; }
} // namespace

void GR_D3D_InstallTextureHooks()
{
    // Connects three users to this module: the texture table gets creation, update and
    // destruction, the batch binds through the unforced GR_D3D_SetTexture, and the state manager
    // can ask whether a stage has a texture.
    GR_TextureDeviceHooks hooks{};
    hooks.createFromRGBA = HookFromRGBA;
    hooks.createFromImage = HookFromImage;
    hooks.createTexture = GR_D3D_CreateTexture;
    hooks.updatePixels = HookUpdate;
    hooks.destroy = GR_D3D_DestroyTexture;
    hooks.storedSize = HookStoredSize;
    hooks.setTextureId = HookSetId;
    GR_Texture_SetDeviceHooks(hooks);
    GR_Batch_SetTextureBinder(GR_D3D_SetTexture);
    StateManager_SetStageBoundQuery(StageBound);
}

// Frees the records directly instead of through GR_D3D_DestroyTexture, so device handles are
// dropped without a release and source blocks are not passed to s_release. Texture pointers held
// elsewhere are invalid afterwards.
void GR_D3D_TexturesReset()
{
    while (s_list)
    {
        DeviceTexture* t = s_list;
        s_list = t->next;
        delete t->resources;
        delete[] t->image;
        delete t;
    }
    // Stages, levels and the two engine textures pointed into the list just freed, so they are
    // cleared with it.
    std::fill(std::begin(s_stages), std::end(s_stages), nullptr);
    std::memset(s_levels, 0, sizeof s_levels);
    s_level = 0;
    s_blank = s_screen = nullptr;
    s_binds = 0;
    s_maxTextureSize = 2048;
    // The decoder and the release callback go back to null, so they have to be set again before
    // PNG textures can be built or source blocks handed back.
    s_png = nullptr;
    PNG_FreeBlock(&s_decoded);
    s_release = nullptr;
    s_debugMessages = false;
}
