// Background_Class: one background: an image with its options, drawn through a texture-page
// entry or a texture of its own, and, in version-2 game data, the tile set that tile maps use.
#include "Files/Background/Background_Class.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "Files/Graphics/Graphics_Bitmap32.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics_API/DeviceTextureM.h"
#include "Files/Graphics_API/GIF_Main.h"
#include "Files/Graphics_API/Graphics_FunctionsM.h"
#include "Files/Graphics_API/JPEG_Main.h"
#include "Files/Graphics_API/PNG_Main.h"
#include "Files/IO/Win32/LoadSave.h"
#include "Files/Platform/TBitmap.h"
#include "Files/Room/Room_Tilemap.h"
#include "Files/Support/Support_Console.h"
#include "Platform/MemoryManager.h"
#include "Files/Graphics_API/Graphics_Matrix.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Files/Runner/Runner_Reader.h"

BackgroundBitmapHooks BackgroundBitmapServices;

CBackground::CBackground()
{
    Clear();
}

CBackground::~CBackground()
{
    Clear();
}

void CBackground::Clear()
{
    // Every change to the tile-set fields starts here (a load and an assignment clear
    // first): tilemap look-ups by pixel that keep what they derived from them see it.
    Tilemap_TouchPlacement();
    if (bitmap && BackgroundBitmapServices.destroy) BackgroundBitmapServices.destroy(bitmap);
    bitmap = nullptr;
    width = height = 0;
    transparent = smooth = preload = 0;
    pageEntry = nullptr;
    // A handle number a script holds must not outlive the entry it names.
    GR_PageEntry_ReleaseHandle(&ownEntry);
    ownEntry = TexturePageEntry{};
    pageEntryOwned = false;
    FreeTexture();
    tileWidth = tileHeight = 0;
    tileBorderX = tileBorderY = 0;
    tileColumns = 0;
    framesPerTile = 0;
    tileCount = 0;
    frameTimeLow = frameTimeHigh = 0;
    tileIds = nullptr;
}

bool CBackground::LoadFromGameData(const GameDataReader& image, uint64_t record, bool version2)
{
    Clear();
    uint32_t flagTransparent = 0, flagSmooth = 0, flagPreload = 0, entryOffset = 0, format = 0;
    if (!image.U32(record + 4, &flagTransparent) || !image.U32(record + 8, &flagSmooth) ||
        !image.U32(record + 12, &flagPreload) || !image.U32(record + 16, &entryOffset) ||
        !image.U32(record + 20, &format))
        return false;
    transparent = flagTransparent != 0;
    smooth = flagSmooth != 0;
    preload = flagPreload != 0;
    if (entryOffset != 0)
    {
        pageEntry = TexturePage_GameDataEntry(image, entryOffset);
        if (!pageEntry)
        {
            Clear();
            return false;
        }
        width = pageEntry->ow;
        height = pageEntry->oh;
    }
    if (format >= 2 && version2)
    {
        int32_t fields[7];
        for (int i = 0; i < 7; ++i)
            if (!image.I32(record + 24 + 4ull * i, &fields[i]))
            {
                Clear();
                return false;
            }
        uint32_t low = 0, high = 0;
        if (!image.U32(record + 56, &low) || !image.U32(record + 60, &high))
        {
            Clear();
            return false;
        }
        // The tile-id table must lie inside the image whole: a negative count or one that
        // overruns the file fails the load.
        int64_t entries = static_cast<int64_t>(fields[6]) * fields[5];
        if (fields[5] < 0 || fields[6] < 0 || static_cast<uint64_t>(entries) > image.size / 4 ||
            !image.Has(record + 64, static_cast<uint64_t>(entries) * 4))
        {
            Clear();
            return false;
        }
        tileWidth = fields[0];
        tileHeight = fields[1];
        tileBorderX = fields[2];
        tileBorderY = fields[3];
        tileColumns = fields[4];
        framesPerTile = fields[5];
        tileCount = fields[6];
        frameTimeLow = low;
        frameTimeHigh = high;
        tileIds = entries > 0 ? image.base + record + 64 : nullptr;
    }
    return true;
}

bool CBackground::GetPageEntry(TexturePageEntry* out) const
{
    if (!pageEntry) return false;
    *out = *pageEntry;
    return true;
}

int64_t CBackground::GetFrameTime() const
{
    return static_cast<int64_t>((static_cast<uint64_t>(frameTimeHigh) << 32) | frameTimeLow);
}

uint32_t CBackground::GetTileId(int32_t tile, int32_t frame) const
{
    if (!tileIds || tile < 0 || tile >= tileCount || framesPerTile <= 0) return 0;
    int32_t f = frame % framesPerTile;
    if (f < 0) f += framesPerTile;
    const uint8_t* p = tileIds + 4 * (static_cast<size_t>(tile) * static_cast<size_t>(framesPerTile) + static_cast<size_t>(f));
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

double CBackground::AdvanceTileFrame(double frameTime, double stepsPerSecond) const
{
    int64_t length = GetFrameTime();
    if (length <= 0 || framesPerTile <= 0 || !(stepsPerSecond > 0) || !std::isfinite(frameTime)) return 0;
    double next = std::fmod(frameTime + 1000000.0 / static_cast<double>(length) / stepsPerSecond,
                            static_cast<double>(framesPerTile));
    return std::isfinite(next) ? next : 0;
}

void CBackground::Assign(const CBackground* source)
{
    if (!source || source == this) return;
    Clear();
    width = source->width;
    height = source->height;
    transparent = source->transparent;
    smooth = source->smooth;
    preload = source->preload;
    bool shared = false;
    if (source->pageEntry && !source->pageEntryOwned)
    {
        // The game data's decoded entry is shared.
        pageEntry = source->pageEntry;
        shared = true;
    }
    if (source->bitmap && BackgroundBitmapServices.copy) bitmap = BackgroundBitmapServices.copy(source->bitmap);
    RecreateTexture();
    if (!shared) MakePageEntry();
    // A source whose own entry draws its pixels larger than they are stored (a copy of a
    // scaled game-data background) hands that size on: the copy draws as the source does.
    if (!shared && source->pageEntryOwned && source->bitmap)
    {
        const TexturePageEntry& from = source->ownEntry;
        ownEntry.w = from.w;
        ownEntry.h = from.h;
        ownEntry.cropWidth = from.cropWidth;
        ownEntry.cropHeight = from.cropHeight;
        ownEntry.ow = from.ow;
        ownEntry.oh = from.oh;
    }
}

bool CBackground::MakeOwnPixels()
{
    if (bitmap) return false;
    if (!pageEntry || !BackgroundBitmapServices.readPageEntry) return false;
    // scale = target width / source width, truncated. An entry whose target is narrower than
    // its source (or whose source width is 0) would give 0 and divide by it: scale 1 then.
    int32_t scale = pageEntry->w > 0 ? pageEntry->cropWidth / pageEntry->w : 1;
    if (scale < 1) scale = 1;
    int32_t w = 0, h = 0;
    CBitmap32* pixels = BackgroundBitmapServices.readPageEntry(pageEntry, scale, &w, &h);
    if (!pixels) return false;
    bitmap = pixels;
    // The own entry is built over the pixels read back (the page's resolution); the
    // background keeps the size it was copied with, which is the size it is drawn at.
    const int32_t keptWidth = width, keptHeight = height;
    width = w;
    height = h;
    if (!pageEntryOwned) pageEntry = nullptr; // the shared entry gives way to an own one
    RecreateTexture();
    MakePageEntry();
    width = keptWidth;
    height = keptHeight;
    // The page entry existed before (a copy always has one here): the rebuilt entry covers
    // the scaled size.
    ownEntry.cropWidth = static_cast<int16_t>(ownEntry.cropWidth * scale);
    ownEntry.cropHeight = static_cast<int16_t>(ownEntry.cropHeight * scale);
    ownEntry.ow = ownEntry.cropWidth;
    ownEntry.oh = ownEntry.cropHeight;
    return true;
}

bool CBackground::CreateFromBitmap(const TBitmap* image, bool isTransparent, bool isSmooth, bool isPreload,
                                   bool keepAlpha)
{
    Clear();
    if (!image) return false;
    transparent = isTransparent;
    smooth = isSmooth;
    preload = isPreload;
    width = image->GetWidth();
    height = image->GetHeight();
    const int32_t largest = GR_D3D_GetMaxTextureSize();
    if (width > largest || height > largest)
    {
        DebugConsole->Printf(
            "Error creating background: image width or height exceeds maximum texture size of %d\n", largest);
        width = std::min(width, largest);
        height = std::min(height, largest);
        bitmap = new CBitmap32(width, height, 0x0000FF); // opaque red in its place
        // The red image stands in for the image: the options are applied to it as they
        // would have been to the image.
        if (isTransparent)
        {
            bitmap->RemoveBackground();
            if (isSmooth) bitmap->SmoothEdges();
        }
    }
    else
        bitmap = new CBitmap32(image, isTransparent, isSmooth, keepAlpha);
    RecreateTexture();
    MakePageEntry();
    return true;
}

void CBackground::CreateColour(int32_t w, int32_t h, int32_t colour, bool isPreload)
{
    Clear();
    bitmap = new CBitmap32(w, h, colour);
    width = bitmap->GetWidth();
    height = bitmap->GetHeight();
    preload = isPreload;
    RecreateTexture();
    MakePageEntry();
}

void CBackground::CreateGradient(int32_t w, int32_t h, int32_t colour1, int32_t colour2, int32_t kind,
                                 bool isPreload)
{
    Clear();
    bitmap = new CBitmap32(w, h, colour1, colour2, kind);
    width = bitmap->GetWidth();
    height = bitmap->GetHeight();
    preload = isPreload;
    RecreateTexture();
    MakePageEntry();
}

void CBackground::SetAlphaFromBackground(const CBackground* other)
{
    if (!bitmap || !other || !other->bitmap)
    {
        DebugConsole->Printf("%s", "Both bitmaps need to be duplicated first\n");
        return;
    }
    bitmap->SetAlphaFrom(other->bitmap);
    RecreateTexture();
    // The own entry is rebuilt over the bitmap's pixels, which the texture holds; the
    // background keeps its size (a copy of a scaled game-data background is larger).
    const int32_t keptWidth = width, keptHeight = height;
    width = bitmap->GetWidth();
    height = bitmap->GetHeight();
    MakePageEntry();
    width = keptWidth;
    height = keptHeight;
}

namespace
{
// RGBA pixels from a decoder as the 32-bit bitmap the background is made from.
using BackgroundDecoder = uint8_t* (*)(const uint8_t* data, size_t size, int32_t* w, int32_t* h);

// A decoder's RGBA pixels as the 32-bit bitmap the background is made from; null when the
// decoder fails.
std::unique_ptr<TBitmap> BackgroundImageOf(BackgroundDecoder decode, const uint8_t* data, size_t size)
{
    int32_t w = 0, h = 0;
    std::unique_ptr<uint8_t[]> rgba(decode(data, size, &w, &h));
    if (!rgba || w < 1 || h < 1) return nullptr;
    BitmapLoader loader(rgba.get(), w, h);
    return std::unique_ptr<TBitmap>(loader.GetBitmap(0));
}
uint8_t* BackgroundJpeg(const uint8_t* d, size_t n, int32_t* w, int32_t* h) { return JPEG_Decode(d, n, w, h); }
uint8_t* BackgroundGif(const uint8_t* d, size_t n, int32_t* w, int32_t* h) { return GIF_Decode(d, n, w, h); }
uint8_t* BackgroundPng(const uint8_t* d, size_t n, int32_t* w, int32_t* h) { return PNG_Decode(d, n, w, h, false); }
} // namespace

bool CBackground::DecodeImage(const char* name, const uint8_t* data, size_t size, bool isTransparent, bool isSmooth,
                              bool isPreload, bool keepAlpha)
{
    std::unique_ptr<TBitmap> image;
    if (data && size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
        image = BackgroundImageOf(BackgroundJpeg, data, size);
    if (!image && data && size >= 4 && std::memcmp(data, "GIF8", 4) == 0)
        image = BackgroundImageOf(BackgroundGif, data, size);
    if (!image && data && size >= 4 && data[0] == 0x89 && std::memcmp(data + 1, "PNG", 3) == 0)
        image = BackgroundImageOf(BackgroundPng, data, size);
    if (!image)
    {
        DebugConsole->Printf("Failed to decode background data in %s\n", name ? name : "");
        return false;
    }
    return CreateFromBitmap(image.get(), isTransparent, isSmooth, isPreload, keepAlpha);
}

bool CBackground::LoadFromFile(const char* name, bool isTransparent, bool isSmooth, bool isPreload, bool keepAlpha)
{
    int size = 0;
    char* data = LoadSave_SaveFileExists(name) ? LoadSave_ReadSaveFile(name, &size) : LoadSave_ReadBundleFile(name, &size);
    FreeTexture();
    if (data)
        DecodeImage(name, reinterpret_cast<const uint8_t*>(data), static_cast<size_t>(std::max(size, 0)),
                    isTransparent, isSmooth, isPreload, keepAlpha);
    MemoryManager::Free(data);
    return true;
}

void CBackground::FreeTexture()
{
    if (texture >= 0) GR_Texture_Free(texture);
    texture = -1;
    // The own entry names no page until one is made again: a freed texture's slot is given
    // to the next texture made, whose image this background must not draw.
    if (pageEntryOwned) ownEntry.tp = -1;
}

void CBackground::RecreateTexture()
{
    FreeTexture();
    if (bitmap && BackgroundBitmapServices.createTexture) texture = BackgroundBitmapServices.createTexture(bitmap);
    if (texture >= 0 && preload) GR_Texture_Preload(texture);
}

void CBackground::MakePageEntry()
{
    if (pageEntry && !pageEntryOwned) return; // the game data's entry stays
    const int16_t w = static_cast<int16_t>(width), h = static_cast<int16_t>(height);
    ownEntry = TexturePageEntry{0, 0, w, h, 0, 0, w, h, w, h, static_cast<int16_t>(texture)};
    pageEntry = &ownEntry;
    pageEntryOwned = true;
}

// ---- Drawing ---------------------------------------------------------------------------------------
// The quad writers take entries as they are kept in the entry tables; they only read them.

namespace
{
inline TexturePageEntry* Writable(const TexturePageEntry* entry) { return const_cast<TexturePageEntry*>(entry); }
} // namespace

bool CBackground::Draw(float x, float y) const
{
    return pageEntry ? GR_PageEntry_Draw(Writable(pageEntry), x, y) : GR_Texture_Draw(texture, x, y);
}

bool CBackground::DrawExt(float x, float y, float xscale, float yscale, float angle, int32_t colour, float alpha) const
{
    const float radians = angle * kMatrix_DegToRad;
    return pageEntry
               ? GR_PageEntry_DrawExt(Writable(pageEntry), 0.0f, 0.0f, x, y, xscale, yscale, radians, colour, alpha)
               : GR_Texture_DrawExt(texture, 0.0f, 0.0f, x, y, xscale, yscale, radians, colour, alpha);
}

bool CBackground::DrawStretched(float x, float y, float w, float h, int32_t colour, float alpha) const
{
    if (w <= 0.0f || h <= 0.0f || width <= 0 || height <= 0) return true;
    return DrawExt(x, y, w / static_cast<float>(width), h / static_cast<float>(height), 0.0f, colour, alpha);
}

bool CBackground::DrawPart(float left, float top, float w, float h, float x, float y, float xscale, float yscale,
                           int32_t colour, float alpha) const
{
    return pageEntry ? GR_PageEntry_DrawPart(Writable(pageEntry), left, top, w, h, x, y, xscale, yscale, 0.0f, colour,
                                             alpha)
                     : GR_Texture_DrawPart(texture, left, top, w, h, x, y, xscale, yscale, 0.0f, colour, alpha);
}

bool CBackground::DrawGeneral(float left, float top, float w, float h, float x, float y, float xscale, float yscale,
                              float angle, int32_t c1, int32_t c2, int32_t c3, int32_t c4, float alpha) const
{
    const float radians = angle * kMatrix_DegToRad;
    return pageEntry ? GR_PageEntry_DrawGeneral(Writable(pageEntry), left, top, w, h, x, y, xscale, yscale, radians,
                                                c1, c2, c3, c4, alpha)
                     : GR_Texture_DrawGeneral(texture, left, top, w, h, x, y, xscale, yscale, radians, c1, c2, c3, c4,
                                              alpha);
}

bool CBackground::DrawTiled(float x, float y, float xscale, float yscale, bool htiled, bool vtiled, float regionX,
                            float regionY, float regionWidth, float regionHeight, int32_t colour, float alpha) const
{
    return pageEntry ? GR_PageEntry_DrawTiled(Writable(pageEntry), 0.0f, 0.0f, x, y, xscale, yscale, htiled, vtiled,
                                              regionX, regionY, regionWidth, regionHeight, colour, alpha)
                     : GR_Texture_DrawTiled(texture, 0.0f, 0.0f, x, y, xscale, yscale, htiled, vtiled, regionX, regionY,
                                            regionWidth, regionHeight, colour, alpha);
}

// ---- Bitmap services -------------------------------------------------------------------------------

namespace
{
void BackgroundBitmapDestroy(CBitmap32* bitmap) { delete bitmap; }
CBitmap32* BackgroundBitmapCopy(const CBitmap32* bitmap) { return bitmap ? new CBitmap32(bitmap) : nullptr; }
int32_t BackgroundBitmapTexture(const CBitmap32* bitmap) { return GR_Texture_CreateFromBitmap(bitmap); }

// The entry's source pixels read back from its page, placed at the target offset in an image
// of the untrimmed size (both divided by scale); what falls outside that image is dropped.
CBitmap32* BackgroundBitmapReadEntry(const TexturePageEntry* entry, int32_t scale, int32_t* width, int32_t* height)
{
    if (!entry || scale < 1 || entry->w <= 0 || entry->h <= 0) return nullptr;
    DeviceTexture* page = GR_Texture_Get(entry->tp);
    if (!page) return nullptr;
    GR_D3D_EnsureTexture(page, false, 0);
    std::unique_ptr<uint8_t[]> source(GR_Texture_GetPixels(page, entry->x, entry->y, entry->w, entry->h));
    if (!source) return nullptr;
    const int32_t w = entry->ow / scale, h = entry->oh / scale;
    if (w < 1 || h < 1) return nullptr;
    std::unique_ptr<uint8_t[]> rgba(new uint8_t[static_cast<size_t>(w) * static_cast<size_t>(h) * 4]());
    const int32_t ox = entry->xOffset / scale, oy = entry->yOffset / scale;
    for (int32_t y = 0; y < entry->h; ++y)
    {
        const int32_t ty = oy + y;
        if (ty < 0 || ty >= h) continue;
        for (int32_t x = 0; x < entry->w; ++x)
        {
            const int32_t tx = ox + x;
            if (tx < 0 || tx >= w) continue;
            std::memcpy(&rgba[(static_cast<size_t>(ty) * w + tx) * 4],
                        &source[(static_cast<size_t>(y) * entry->w + x) * 4], 4);
        }
    }
    *width = w;
    *height = h;
    return Bitmap32_FromRGBA(rgba.get(), w, h, false, false, true);
}
} // namespace

void Background_InstallBitmapServices()
{
    BackgroundBitmapServices.destroy = BackgroundBitmapDestroy;
    BackgroundBitmapServices.copy = BackgroundBitmapCopy;
    BackgroundBitmapServices.createTexture = BackgroundBitmapTexture;
    BackgroundBitmapServices.readPageEntry = BackgroundBitmapReadEntry;
}
