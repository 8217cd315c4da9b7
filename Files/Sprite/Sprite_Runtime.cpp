// Sprite_Runtime: sprites made while the game runs: loaded from image files and downloaded
// data, cut from strips, taken from the screen or surfaces, merged, and given alpha from
// another sprite; and the bitmap services the sprite record calls.
#include "Files/Sprite/Sprite_Runtime.h"
#include "Files/Animation/Animation_Skeleton.h"
#include "Files/Sprite/Sprite_Vector.h"
#include "Files/Function/Function_Http.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "Files/Graphics/Graphics_Bitmap32.h"
#include "Files/Graphics_API/GIF_Main.h"
#include "Files/Graphics_API/Graphics_FunctionsM.h"
#include "Files/Graphics_API/JPEG_Main.h"
#include "Files/Graphics_API/PNG_Main.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Files/IO/Win32/LoadSave.h"
#include "Files/Platform/TBitmap.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Error.h"
#include "Platform/MemoryManager.h"

namespace
{
const char* const RUNTIME_FILE = "Files\\Sprite\\Sprite_Runtime";

// Returns an array of count null pointers, or null when count is zero or negative or the
// allocation fails. The array belongs to MemoryManager and goes back through MemoryManager::Free,
// while the bitmaps put in it are deleted one by one.
CBitmap32** NewBitmapArray(int32_t count)
{
    if (count <= 0) return nullptr;
    auto* array = static_cast<CBitmap32**>(
        MemoryManager::Alloc(sizeof(CBitmap32*) * static_cast<size_t>(count), RUNTIME_FILE, __LINE__, true));
    // Cleared slots let cleanup code delete every entry of a half-filled array, since deleting a
    // null pointer does nothing.
    if (array) std::memset(array, 0, sizeof(CBitmap32*) * static_cast<size_t>(count));
    return array;
}

// The frame bitmap array grown (or made) to count entries, keeping the first ones.
bool GrowBitmaps(CSprite* s, int32_t count)
{
    // The array never shrinks: a request for 2 entries when 5 exist succeeds and changes nothing.
    if (count <= s->bitmapCount) return true;
    CBitmap32** grown = NewBitmapArray(count);
    if (!grown) return false;
    for (int32_t i = 0; i < s->bitmapCount; ++i)
        grown[i] = s->frameBitmaps[i];
    // Only the old array of pointers goes; the bitmaps it pointed to now belong to the new one. If
    // the allocation above fails, the sprite still has its old array and count.
    MemoryManager::Free(s->frameBitmaps);
    s->frameBitmaps = grown;
    s->bitmapCount = count;
    return true;
}

// True when the sprite has texture page entries it does not own, as a sprite still drawing from
// the game data does. A sprite with no entries at all gives false.
bool UsesSharedEntries(const CSprite* s)
{
    return s->pageEntries && !s->pageEntriesOwned;
}

bool HasBitmaps(const CSprite* s)
{
    return s->bitmapCount > 0 && s->frameBitmaps;
}

// A sprite without frames takes the size of the frames it is given. The game data's packed
// masks were made for the old size and would be read at a new one past their end: when the
// size changes they go, and the rebuild makes the masks from the frames as for any changed
// sprite.
void TakeFrameSize(CSprite* s, int32_t width, int32_t height)
{
    // The comparison has to come before the new size is stored below, or a change could not be
    // seen.
    if (width != s->width || height != s->height)
    {
        // The pointer is dropped, not freed, because the packed masks are part of the game data.
        s->rawMasks = nullptr;
        s->rawMaskCount = 0;
    }
    s->width = width;
    s->height = height;
}

// Decoded RGBA pixels freed with delete[].
struct DecodedImage
{
    std::unique_ptr<uint8_t[]> pixels;
    int32_t width = 0, height = 0;
};

// The length is tested before the compare, so data shorter than the signature is refused without
// being read: 2 bytes against a 3-byte signature gives false.
bool Starts(const uint8_t* data, size_t size, const char* magic, size_t n)
{
    return data && size >= n && std::memcmp(data, magic, n) == 0;
}

// ---- The sprite record's bitmap services -----------------------------------------------------

void FreeBitmap(CBitmap32* bitmap)
{
    // Bitmaps are made with new throughout, so they end with delete, unlike the array that holds
    // them.
    delete bitmap;
}

// Gives the opaque area as left, top, right, bottom. On false the box is left unwritten, so the
// result must be checked before the box is used.
bool BitmapBounds(const CBitmap32* bitmap, int32_t box[4])
{
    if (!bitmap || !bitmap->IsValid() || bitmap->GetWidth() <= 0 || bitmap->GetHeight() <= 0) return false;
    const CBitmap32Rect r = bitmap->GetOpaqueRect();
    // Crossed edges mean that nothing opaque was found. Equal edges pass, so an area with left 4
    // and right 4 is still reported.
    if (r.left > r.right || r.top > r.bottom) return false;
    box[0] = r.left;
    box[1] = r.top;
    box[2] = r.right;
    box[3] = r.bottom;
    return true;
}

// Unlike BitmapBounds and BitmapPixels, this asks only for a non-null bitmap and does not test
// IsValid.
bool BitmapSize(const CBitmap32* bitmap, int32_t* width, int32_t* height)
{
    if (!bitmap) return false;
    *width = bitmap->GetWidth();
    *height = bitmap->GetHeight();
    return true;
}

// The copy is a new object that the caller owns; it can be given back through FreeBitmap.
CBitmap32* CopyBitmap(const CBitmap32* bitmap)
{
    return new CBitmap32(bitmap);
}

int32_t TextureFromBitmap(const CBitmap32* bitmap)
{
    return GR_Texture_CreateFromBitmap(bitmap);
}

// On null the width and height are not written, so a caller must test the pointer before using
// them.
const uint32_t* BitmapPixels(const CBitmap32* bitmap, int32_t* width, int32_t* height)
{
    if (!bitmap || !bitmap->IsValid()) return nullptr;
    *width = bitmap->GetWidth();
    *height = bitmap->GetHeight();
    return bitmap->GetData().pixels;
}

// Reads each frame back from its texture page into a bitmap of the entry's untrimmed size
// (at the page's scale): the page rectangle at the entry's target offset, the rest clear.
bool FetchFrameBitmaps(CSprite* s)
{
    // The bitmaps are built in a separate array and swapped in at the end, so a failure at any
    // frame leaves the sprite's present bitmaps as they were.
    if (s->numb <= 0 || !s->pageEntries) return false;
    CBitmap32** bitmaps = NewBitmapArray(s->numb);
    if (!bitmaps) return false;
    bool ok = true;
    for (int32_t f = 0; f < s->numb && ok; ++f)
    {
        const TexturePageEntry* e = s->pageEntries[f];
        DeviceTexture* page = e ? GR_Texture_Get(e->tp) : nullptr;
        if (!e || !page || e->w <= 0 || e->h <= 0)
        {
            ok = false;
            break;
        }
        // A page may hold the frame smaller than its source: cropWidth 128 stored in w 64 gives
        // ratio 2, so an ow of 200 becomes a bitmap 100 wide and an xOffset of 10 becomes 5. The
        // width's ratio serves both axes. The lower limit of 1 avoids a division by zero when
        // cropWidth is less than w.
        const int32_t ratio = std::max(1, e->cropWidth / e->w);
        const int32_t w = std::max(1, e->ow / ratio), h = std::max(1, e->oh / ratio);
        const int32_t ox = e->xOffset / ratio, oy = e->yOffset / ratio;
        std::unique_ptr<uint8_t[]> read(GR_Texture_GetPixels(page, e->x, e->y, e->w, e->h));
        if (!read)
        {
            ok = false;
            break;
        }
        // Starting from zero bytes makes everything outside the page rectangle fully transparent,
        // at 4 bytes per pixel.
        std::vector<uint8_t> image(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
        for (int32_t v = 0; v < e->h; ++v)
            for (int32_t u = 0; u < e->w; ++u)
            {
                const int32_t x = ox + u, y = oy + v;
                // Rounding in the divisions above, or the entry's own offsets, can put a pixel
                // outside the image; such pixels are skipped, which keeps the copy inside the
                // buffer.
                if (x < 0 || y < 0 || x >= w || y >= h) continue;
                std::memcpy(&image[(static_cast<size_t>(y) * w + x) * 4],
                            &read[(static_cast<size_t>(v) * e->w + u) * 4], 4);
            }
        bitmaps[f] = Bitmap32_FromRGBA(image.data(), w, h, false, false, true);
    }
    if (!ok)
    {
        // Slots not reached are still null, so the loop can run over all numb entries wherever the
        // reading stopped.
        for (int32_t f = 0; f < s->numb; ++f)
            delete bitmaps[f];
        MemoryManager::Free(bitmaps);
        return false;
    }
    // From here on every frame has been read, and the old bitmaps can be replaced. The old array
    // is walked by bitmapCount, which may differ from numb.
    for (int32_t i = 0; i < s->bitmapCount; ++i)
        delete s->frameBitmaps[i];
    MemoryManager::Free(s->frameBitmaps);
    s->frameBitmaps = bitmaps;
    s->bitmapCount = s->numb;
    return true;
}

// ---- File and download services -------------------------------------------------------------

SpriteLoadOptions OptionsFor(int32_t frames, int32_t flags, int32_t xOrigin, int32_t yOrigin, bool alpha)
{
    SpriteLoadOptions o;
    o.imageCount = frames;
    o.removeBackground = (flags & SPRITE_LOAD_REMOVE_BACKGROUND) != 0;
    o.smooth = (flags & SPRITE_LOAD_SMOOTH) != 0;
    o.precise = (flags & SPRITE_LOAD_FLAG1) != 0;
    o.preload = (flags & SPRITE_LOAD_FLAG2) != 0;
    o.xOrigin = xOrigin;
    o.yOrigin = yOrigin;
    // Alpha is given up only when background removal is asked for and the caller did not ask for
    // alpha. With the removal flag set and alpha false this gives false; every other combination
    // gives true.
    o.keepAlpha = alpha || !o.removeBackground;
    return o;
}

bool LoadImageFile(CSprite* sprite, const char* path, int32_t frames, int32_t flags, int32_t xOrigin,
                   int32_t yOrigin, bool alpha)
{
    int size = 0;
    char* data = LoadSave_ReadWholeFile(path, &size);
    if (!data) return false;
    SpriteLoadOptions o = OptionsFor(frames, flags, xOrigin, yOrigin, alpha);
    o.fileName = path;
    const bool loaded =
        sprite->LoadFromFileData(reinterpret_cast<const uint8_t*>(data), static_cast<size_t>(size), o);
    // The decoders return pixels in a block of their own, so the file buffer can go whether or not
    // loading worked.
    MemoryManager::Free(data);
    return loaded;
}

bool LoadImageData(CSprite* sprite, const uint8_t* data, size_t size, SpriteImageKind kind,
                   const SpriteDownloadRequest& request)
{
    // Downloads pass alpha as false, so keepAlpha depends on the background flag alone. The kind
    // is taken from the caller here, not found from the first bytes as LoadFromFileData does.
    const SpriteLoadOptions o = OptionsFor(request.frames, request.flags, request.xOrigin, request.yOrigin, false);
    switch (kind)
    {
    case SPRITE_IMAGE_JPEG:
        return sprite->LoadFromJPEGData(data, size, o.imageCount, o.precise, o.removeBackground, o.smooth, o.xOrigin,
                                        o.yOrigin, o.keepAlpha);
    case SPRITE_IMAGE_GIF:
        return sprite->LoadFromGIFData(data, size, o.imageCount, o.precise, o.removeBackground, o.smooth, o.xOrigin,
                                       o.yOrigin, o.keepAlpha);
    case SPRITE_IMAGE_PNG:
        return sprite->LoadFromPNGData(data, size, o.imageCount, o.precise, o.removeBackground, o.smooth, o.xOrigin,
                                       o.yOrigin, o.keepAlpha);
    }
    // Reached only for a kind other than the three above; the sprite is then untouched.
    return false;
}
} // namespace

// ---- Loading -------------------------------------------------------------------------------------

bool CSprite::LoadFromFile(const SpriteLoadOptions& options)
{
    if (!options.fileName) return false;
    int size = 0;
    // A save file of this name takes precedence over one in the bundle.
    char* data = LoadSave_SaveFileExists(options.fileName) ? LoadSave_ReadSaveFile(options.fileName, &size)
                                                           : LoadSave_ReadBundleFile(options.fileName, &size);
    if (!data) return false;
    const bool loaded = LoadFromFileData(reinterpret_cast<const uint8_t*>(data), static_cast<size_t>(size), options);
    MemoryManager::Free(data);
    return loaded;
}

// Chooses the decoder by the leading bytes. A JPEG or GIF signature whose load fails does not end
// the search: control falls through to the PNG path. That path checks no signature here and leaves
// it to PNG_Decode to accept or refuse the data.
bool CSprite::LoadFromFileData(const uint8_t* data, size_t size, const SpriteLoadOptions& o)
{
    if (Starts(data, size, "\xFF\xD8\xFF", 3) &&
        LoadFromJPEGData(data, size, o.imageCount, o.precise, o.removeBackground, o.smooth, o.xOrigin, o.yOrigin,
                         o.keepAlpha))
        return true;
    if (Starts(data, size, "GIF8", 4) &&
        LoadFromGIFData(data, size, o.imageCount, o.precise, o.removeBackground, o.smooth, o.xOrigin, o.yOrigin,
                        o.keepAlpha))
        return true;
    return LoadFromPNGData(data, size, o.imageCount, o.precise, o.removeBackground, o.smooth, o.xOrigin, o.yOrigin,
                           o.keepAlpha);
}

bool CSprite::LoadFromJPEGData(const uint8_t* data, size_t size, int32_t imageCount, bool precise_,
                               bool removeBackground, bool smooth_, int32_t xOrigin_, int32_t yOrigin_, bool keepAlpha)
{
    int32_t w = 0, h = 0;
    std::unique_ptr<uint8_t[]> pixels(JPEG_Decode(data, size, &w, &h));
    // A failed decode returns before the sprite is changed, so its old frames survive. The GIF and
    // PNG loaders behave the same way.
    if (!pixels) return false;
    return CreateFromPixels(std::move(pixels), w, h, imageCount, precise_, removeBackground, smooth_, xOrigin_, yOrigin_,
                            keepAlpha);
}

bool CSprite::LoadFromGIFData(const uint8_t* data, size_t size, int32_t imageCount, bool precise_,
                              bool removeBackground, bool smooth_, int32_t xOrigin_, int32_t yOrigin_, bool keepAlpha)
{
    int32_t w = 0, h = 0;
    std::unique_ptr<uint8_t[]> pixels(GIF_Decode(data, size, &w, &h));
    if (!pixels) return false;
    return CreateFromPixels(std::move(pixels), w, h, imageCount, precise_, removeBackground, smooth_, xOrigin_, yOrigin_,
                            keepAlpha);
}

bool CSprite::LoadFromPNGData(const uint8_t* data, size_t size, int32_t imageCount, bool precise_,
                              bool removeBackground, bool smooth_, int32_t xOrigin_, int32_t yOrigin_, bool keepAlpha)
{
    int32_t w = 0, h = 0;
    std::unique_ptr<uint8_t[]> pixels(PNG_Decode(data, size, &w, &h, false));
    // Called before the result is tested, so it runs after failed decodes as well as good ones.
    PNG_Release();
    if (!pixels) return false;
    return CreateFromPixels(std::move(pixels), w, h, imageCount, precise_, removeBackground, smooth_, xOrigin_, yOrigin_,
                            keepAlpha);
}

bool CSprite::CreateFromPixels(std::unique_ptr<uint8_t[]> rgba, int32_t w, int32_t h, int32_t imageCount,
                               bool precise_, bool removeBackground, bool smooth_, int32_t xOrigin_, int32_t yOrigin_,
                               bool keepAlpha)
{
    // The decoder's block becomes the strip image itself: with alpha kept it is not
    // processed, otherwise it is made opaque with the background options applied.
    auto whole = std::make_unique<CBitmap32>(std::move(rgba), w, h, keepAlpha ? false : removeBackground,
                                             keepAlpha ? false : smooth_, keepAlpha);
    // LoadStrip clears the sprite, so the origin, precise setting and the rest are assigned after
    // it. When it refuses the strip, nothing has been changed and no rebuild is needed.
    if (!LoadStrip(std::move(whole), removeBackground, smooth_, imageCount)) return false;
    precise = precise_;
    xOrigin = xOrigin_;
    yOrigin = yOrigin_;
    bboxMode = 0;
    preload = true;
    RebuildDerivedState();
    return true;
}

// Takes ownership of the image and cuts it into imageCount frames side by side; a count below 1 is
// treated as 1. False means only that the strip was refused and the sprite kept. An unusable image
// or a failed array allocation returns true after the sprite has been cleared, so true does not
// promise frames.
bool CSprite::LoadStrip(std::unique_ptr<CBitmap32> image, bool removeBackground, bool smooth_, int32_t imageCount)
{
    const int32_t count = std::max(imageCount, 1);
    // More images than the strip has columns would give frames of no width; the sprite is
    // left as it was.
    if (image && image->IsValid() && count > image->GetWidth())
    {
        DebugConsole->Printf("CSprite::LoadStrip :: %d images do not fit in a strip %d pixels wide\n", count,
                             image->GetWidth());
        return false;
    }
    ClearKeepingName();
    transparent = removeBackground;
    smooth = smooth_;
    if (!image || !image->IsValid())
    {
        DebugConsole->Printf("CSprite::LoadStrip :: Unable to load sprite data\n");
        return true;
    }
    // Integer division drops spare columns on the right: a strip 100 wide with 3 images gives
    // frames 33 wide starting at 0, 33 and 66, and column 99 is in none of them. The width check
    // above ensures at least one column per frame.
    const int32_t frameWidth = image->GetWidth() / count, frameHeight = image->GetHeight();
    if (!GrowBitmaps(this, count)) return true;
    numb = count;
    width = frameWidth;
    height = frameHeight;
    if (count == 1)
    {
        // One frame is the whole image: it is kept, not copied.
        frameBitmaps[0] = image.release();
        return true;
    }
    // Each frame is a new bitmap made from its part of the strip; the strip itself is destroyed on
    // return.
    for (int32_t i = 0; i < count; ++i)
        frameBitmaps[i] = new CBitmap32(image.get(), i * frameWidth, 0, frameWidth, frameHeight);
    return true;
}

// Makes one frame per loader image, with a null loader counting as no images. Unlike
// CreateFromBitmap it does not call RebuildDerivedState, so no textures, bounding box or masks are
// made here.
void CSprite::LoadFromLoader(const IBitmapLoader* loader, bool removeBackground, bool smooth_)
{
    ClearKeepingName();
    transparent = removeBackground;
    smooth = smooth_;
    const int32_t count = loader ? loader->GetCount() : 0;
    if (count <= 0 || !GrowBitmaps(this, count)) return;
    numb = count;
    for (int32_t i = 0; i < count; ++i)
    {
        // The loader hands over each image, which is deleted at the end of its pass, once the
        // frame bitmap has been built from it.
        std::unique_ptr<TBitmap> image(loader->GetBitmap(i));
        frameBitmaps[i] = new CBitmap32(image.get(), removeBackground, smooth_, false);
        // The first image sets the sprite's size; later ones are stored without being resized to
        // it.
        if (i == 0)
        {
            width = frameBitmaps[i]->GetWidth();
            height = frameBitmaps[i]->GetHeight();
        }
    }
}

// ---- From the screen and surfaces -----------------------------------------------------------------

void CSprite::CreateFromBitmap(const TBitmap* bitmap, bool precise_, bool removeBackground, bool smooth_,
                               bool preload_, int32_t xOrigin_, int32_t yOrigin_, bool keepAlpha)
{
    ClearKeepingName();
    // The sprite has already been cleared at this point, so a null bitmap leaves it without a new
    // frame.
    if (!bitmap || !GrowBitmaps(this, 1)) return;
    numb = 1;
    width = bitmap->GetWidth();
    height = bitmap->GetHeight();
    transparent = removeBackground;
    smooth = smooth_;
    preload = preload_;
    precise = precise_;
    xOrigin = xOrigin_;
    yOrigin = yOrigin_;
    bboxMode = 0;
    frameBitmaps[0] = new CBitmap32(bitmap, removeBackground, smooth_, keepAlpha);
    RebuildDerivedState();
}

void CSprite::AddFrameFromBitmap(const TBitmap* bitmap, bool removeBackground, bool smooth_, bool keepAlpha)
{
    if (!bitmap) return;
    // The first frame decides the sprite's size, and it must do so before the Resize below. Later
    // frames are scaled to that size: a 64 by 64 image added to a 32 by 32 sprite is stored as 32
    // by 32.
    if (numb <= 0) TakeFrameSize(this, bitmap->GetWidth(), bitmap->GetHeight());
    if (!GrowBitmaps(this, numb + 1)) return;
    auto* frame = new CBitmap32(bitmap, removeBackground, smooth_, keepAlpha);
    frame->Resize(width, height);
    frameBitmaps[numb] = frame;
    ++numb;
    // Game-data entries no longer describe the frames: the rebuild makes the sprite its own.
    FreePageEntries();
    RebuildDerivedState();
}

// ---- From other sprites ----------------------------------------------------------------------------

void CSprite::Merge(const CSprite* source)
{
    if (!source) return;
    if (numb <= 0) TakeFrameSize(this, source->width, source->height);
    // A destination without frame bitmaps (an empty sprite among them) takes no frames.
    if (!HasBitmaps(this))
    {
        Error_ReportAction("sprite_merge() requires the destination sprite to have been duplicated", false);
        return;
    }
    if (!HasBitmaps(source))
    {
        Error_ReportAction("sprite_merge() requires the source sprite to have been duplicated", false);
        return;
    }
    // Both counts are read before anything grows, so merging a sprite with itself appends its
    // original frames once: 3 frames become 6. The loop then reads only slots below added, which
    // still hold those originals.
    const int32_t first = numb, added = source->numb;
    if (added <= 0 || !GrowBitmaps(this, first + added)) return;
    for (int32_t i = 0; i < added; ++i)
    {
        // A source frame without a bitmap still takes a slot, filled by a new bitmap of this
        // sprite's size, so the frame numbers after it do not shift.
        const CBitmap32* from = i < source->bitmapCount ? source->frameBitmaps[i] : nullptr;
        auto* copy = from ? new CBitmap32(from) : new CBitmap32(width, height, 0);
        copy->Resize(width, height);
        frameBitmaps[first + i] = copy;
    }
    numb = first + added;
    // A game-data sprite whose frames were read back still draws from the data's entries,
    // one per old frame: the rebuild makes it its own, one entry per frame.
    if (UsesSharedEntries(this)) FreePageEntries();
    RebuildDerivedState();
}

void CSprite::SetAlphaFromSprite(const CSprite* source)
{
    if (!source || source->numb <= 0) return;
    // Both sprites must be off the game data's shared entries, since the work below is done on
    // frame bitmaps and then made into new textures and entries.
    if (UsesSharedEntries(this))
    {
        Error_ReportAction("sprite_set_alpha_from_sprite() requires the destination sprite to have been duplicated",
                           false);
        return;
    }
    if (UsesSharedEntries(source))
    {
        Error_ReportAction("sprite_set_alpha_from_sprite() requires the source sprite to have been duplicated", false);
        return;
    }
    for (int32_t i = 0; i < numb && i < bitmapCount; ++i)
    {
        // Source frames repeat when there are fewer of them: with 2 source frames, destination
        // frames 0 to 4 take alpha from 0, 1, 0, 1, 0.
        const int32_t from = i % source->numb;
        if (frameBitmaps[i] && from < source->bitmapCount && source->frameBitmaps[from])
            frameBitmaps[i]->SetAlphaFrom(source->frameBitmaps[from]);
    }
    // Only the drawing side is renewed. The bounding box and masks keep their earlier values,
    // unlike after RebuildDerivedState.
    CreateTextures();
    BuildTexturePageEntries();
}

// Remakes what is derived from the frames. The callers here set the frame bitmaps, numb, size and
// precise setting first and call this last; a later change to them would not show until it is
// called again.
void CSprite::RebuildDerivedState()
{
    CreateTextures();
    BuildTexturePageEntries();
    ComputeBoundingBox();
    ComputeMasks();
}

// Fills the function tables through which the sprite record and file code reach the services
// above, then installs the download, vector and skeleton hooks. It has to run before those tables
// are used.
void SpriteRuntime_InstallHooks()
{
    SpriteHooks.freeBitmap = FreeBitmap;
    SpriteHooks.fetchFrameBitmaps = FetchFrameBitmaps;
    SpriteHooks.bitmapBounds = BitmapBounds;
    SpriteHooks.bitmapSize = BitmapSize;
    SpriteHooks.copyBitmap = CopyBitmap;
    SpriteHooks.textureFromBitmap = TextureFromBitmap;
    SpriteHooks.bitmapPixels = BitmapPixels;
    SpriteFileHooks.loadImageFile = LoadImageFile;
    SpriteFileHooks.loadImageData = LoadImageData;
    SpriteFileHooks.loadVectorFile = Vector_LoadFile;
    HttpDownloads_InstallHooks();
    SpriteVector_InstallHooks();
    SpriteSkeleton_InstallHooks();
}
