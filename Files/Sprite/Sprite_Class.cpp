// Sprite_Class: the sprite record (CSprite): reading a sprite record of the game data, its
// frames' page entries and textures, bit-packed masks, cull radius and bounding box.
#include "Files/Sprite/Sprite_Class.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Files/Animation/Animation_Skeleton.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Support/Support_Console.h"
#include "Platform/MemoryManager.h"

// Turns a sprite record of the game data into a live sprite, copies bitmap sprites, and answers
// frame, mask and bounds queries. Loading first empties the sprite, then reads a common header and
// branches on the kind: bitmap, vector or skeleton. Vector, skeleton and bitmap work goes through
// the shared SpriteHooks table, where most hooks are tested before use and a missing one skips its
// step. Page entries and raw masks taken from the game data are borrowed, so that data must
// outlive the sprite. Frame bitmaps, textures and page entries built from them are the sprite's
// own and are released by Clear.
SpriteServices SpriteHooks;

namespace
{
const char* const SPRITE_FILE = "Files\\Sprite\\Sprite_Class";

// The memory is raw and no constructors run, so T has to be a plain type, and the array goes back
// through MemoryManager::Free. A count of zero gives null just as a failed allocation does, so
// callers test the count as well.
template <typename T> T* NewArray(int64_t count)
{
    if (count <= 0) return nullptr;
    return static_cast<T*>(
        MemoryManager::Alloc(sizeof(T) * static_cast<size_t>(count), SPRITE_FILE, __LINE__, true));
}

// Rounds up; NaN and values outside int32 give INT32_MAX (a radius that never culls).
int32_t CeilToInt(float v)
{
    float c = std::ceil(v);
    // The test is written in the negative because every comparison with NaN is false, so NaN lands
    // here too. It has to come before the cast, since converting a float outside the int32 range
    // is undefined.
    if (!(c >= -2147483648.0f && c < 2147483648.0f)) return INT32_MAX;
    return static_cast<int32_t>(c);
}

// The line names the sprite and the reason the skeleton loader kept for it (the last
// error it recorded).
void PrintSkeletonError(const char* name)
{
    char rule[78];
    std::memset(rule, '!', 77);
    rule[77] = 0;
    ReleaseConsole->Printf("%s\n%s\n", rule, rule);
    ReleaseConsole->Printf("Spine Error Detected: %s - %s\n", name ? name : "",
                           SkeletonErrors.last.empty() ? "the skeleton data is not valid"
                                                       : SkeletonErrors.last.c_str());
    ReleaseConsole->Printf("%s\n%s\n", rule, rule);
}
} // namespace

void Sprite_ShutdownHook() {}

CSprite::CSprite()
{
    // Clear releases whatever the fields hold, so the pointers, counts and kind must already have
    // valid initial values when this body runs.
    Clear();
}

CSprite::~CSprite()
{
    Clear();
}

void CSprite::FreePageEntries()
{
    // An owned entry's handle number (held by scripts) names nothing once the entry is gone.
    if (pageEntriesOwned && pageEntries)
        for (int32_t i = 0; i < ownedPageEntryCount; ++i)
        {
            GR_PageEntry_ReleaseHandle(pageEntries[i]);
            delete pageEntries[i];
        }
    MemoryManager::Free(pageEntries);
    pageEntries = nullptr;
    pageEntriesOwned = false;
    ownedPageEntryCount = 0;
}

void CSprite::Clear()
{
    // This comes first because the hook is handed the whole sprite, with its kind and vector
    // fields still set. It also runs after a load that failed before or during loadVector, so the
    // hook must cope with a vector sprite that is partly filled.
    if (kind == SPRITE_KIND_VECTOR && SpriteHooks.freeVector) SpriteHooks.freeVector(this);
    vectorShapes = vectorFrames = nullptr;
    vectorShapeCount = 0;
    vectorLoaded = false;
    MemoryManager::Free(fillEntries);
    fillEntries = nullptr;
    fillEntryCount = 0;
    Skeleton_ReleaseData(skeletonData); // a pose running game code may still be using it
    skeletonData = nullptr;
    FreePageEntries();
    for (int32_t i = 0; i < bitmapCount; ++i)
        if (frameBitmaps[i] && SpriteHooks.freeBitmap) SpriteHooks.freeBitmap(frameBitmaps[i]);
    MemoryManager::Free(frameBitmaps);
    frameBitmaps = nullptr;
    bitmapCount = 0;
    // The texture numbers are read out of frameTextures, so they are freed before the array that
    // holds them.
    FreeTextures();
    MemoryManager::Free(frameTextures);
    frameTextures = nullptr;
    textureCount = 0;
    FreeMasks();
    // Raw masks point into the game data and are merely forgotten here, not freed.
    rawMasks = nullptr;
    rawMaskCount = 0;
    numb = 0;
    bboxLeft = bboxTop = bboxRight = bboxBottom = 0;
    width = height = 1;
    transparent = true;
    smooth = false;
    preload = true;
    bboxMode = 0;
    precise = true;
    rotatedRect = false;
    maskKind = 0;
    xOrigin = yOrigin = 0;
    name = nullptr;
    index = 0;
    kind = SPRITE_KIND_BITMAP;
}

// On failure the sprite is left cleared, the result is false and *problem holds the reason. On
// success *problem is not written, so the caller should read it only after a false result.
bool CSprite::LoadFromGameData(const GameDataReader& image, uint32_t record, bool version2,
                               const char** problem, const char* recordName)
{
    Clear();
    auto fail = [&](const char* why)
    {
        *problem = why;
        Clear();
        return false;
    };
    // Offsets are kept in 64 bits so that adding to a record near the top of the 32-bit range
    // cannot wrap round and pass the bounds checks.
    const uint64_t base = record;
    uint32_t words[14];
    // The fourteen words lie at base + 4 to base + 56, the last being the frame count. What
    // follows them starts at base + 4 + 14 * 4 = base + 60.
    for (int i = 0; i < 14; ++i)
        if (!image.U32(base + 4 + 4ull * static_cast<uint64_t>(i), &words[i]))
            return fail("the record runs past the end of the game data");
    auto word = [&](int i) { return static_cast<int32_t>(words[i]); };
    width = word(0);
    height = word(1);
    bboxLeft = word(2);
    bboxRight = word(3);
    bboxBottom = word(4);
    bboxTop = word(5);
    transparent = words[6] != 0;
    smooth = words[7] != 0;
    preload = words[8] != 0;
    bboxMode = word(9);
    maskKind = word(10);
    precise = maskKind == 1;
    rotatedRect = maskKind == 2;
    xOrigin = word(11);
    yOrigin = word(12);
    int32_t frames = word(13);
    uint64_t at = base + 60;
    // A frame count of -1 marks the extended form. Without it, kind keeps the bitmap value that
    // Clear set. The version word at base + 60 is skipped unread, so kind is at 64, and the rest
    // starts at 68, or at 76 when speed and speed type come between.
    if (frames == -1)
    {
        // The extended form: a version word, the kind and, in version-2 data, the speed.
        if (!image.I32(base + 64, &kind) ||
            (version2 && (!image.F32(base + 68, &playbackSpeed) || !image.I32(base + 72, &speedType))))
            return fail("the record runs past the end of the game data");
        at = base + (version2 ? 76 : 68);
        frames = 0;
    }
    if (frames < 0) return fail("its frame count cannot be right");
    numb = frames;

    if (kind == SPRITE_KIND_BITMAP)
    {
        // In version-2 data a zero count so far, which the extended form always has, means the
        // real frame count stands in front of the frame table.
        if (version2 && numb == 0)
        {
            if (!image.I32(at, &numb)) return fail("the record runs past the end of the game data");
            if (numb < 0) return fail("its frame count cannot be right");
            at += 4;
        }
        if (!image.Table(at, static_cast<uint32_t>(numb)))
            return fail("its frame table runs past the end of the game data");
        // NewArray returns null for zero frames too, so the count is tested first to keep an empty
        // sprite from being reported as out of memory.
        if (numb > 0 && !(pageEntries = NewArray<TexturePageEntry*>(numb)))
            return fail("there is no memory for its frames");
        for (int32_t i = 0; i < numb; ++i)
        {
            uint32_t entry = 0;
            // The result is not tested because the Table check above has already covered the whole
            // frame table.
            image.U32(at + 4ull * static_cast<uint64_t>(i), &entry);
            if (entry != 0 && !(pageEntries[i] = TexturePage_GameDataEntry(image, entry)))
                return fail("a frame's page entry lies outside the game data");
        }
        at += 4ull * static_cast<uint64_t>(numb);
        uint32_t masksGiven;
        if (!image.U32(at, &masksGiven)) return fail("the record runs past the end of the game data");
        at += 4;
        if (masksGiven > 0)
        {
            if (width < 0 || height < 0 || masksGiven > 0x7FFFFFFFu) return fail("its masks cannot be right");
            // Masks hold one bit per pixel and each row is padded to a whole byte: 10 by 4 pixels
            // take 2 bytes a row and 8 bytes a mask.
            const uint64_t perMask = static_cast<uint64_t>(height) * ((static_cast<uint64_t>(width) + 7) / 8);
            // The count is compared by division first, so perMask * masksGiven is only computed
            // once it is known not to overflow.
            if (perMask > 0 && (masksGiven > image.size / perMask || !image.Has(at, perMask * masksGiven)))
                return fail("its masks run past the end of the game data");
            // Masks of no pixels take no bytes, so the data cannot bound their count; more of them
            // than the frames could use cannot be right.
            if (perMask == 0 && masksGiven > static_cast<uint32_t>(std::max(numb, 1)))
                return fail("its masks cannot be right");
            if (!image.Has(at, 0)) return fail("its masks run past the end of the game data");
            rawMasks = image.base + at;
            rawMaskCount = static_cast<int32_t>(masksGiven);
            // With 3 frames, 3 masks mean one for each frame, while a single mask does not.
            maskPerFrame = rawMaskCount == numb;
        }
        ComputeCullRadius();
    }
    else if (kind == SPRITE_KIND_VECTOR)
    {
        int32_t format;
        if (!image.I32(at, &format)) return fail("the record runs past the end of the game data");
        at += 4;
        // Formats below 8 have no page entry table, and their vector data starts right here.
        if (format >= 8)
        {
            uint32_t count;
            if (!image.U32(at, &count) || count > 0x7FFFFFFFu || !image.Table(at + 4, count))
                return fail("its page entries run past the end of the game data");
            if (count > 0 && !(fillEntries = NewArray<TexturePageEntry*>(count)))
                return fail("there is no memory for its page entries");
            fillEntryCount = static_cast<int32_t>(count);
            for (uint32_t i = 0; i < count; ++i)
            {
                uint32_t entry = 0;
                image.U32(at + 4 + 4ull * i, &entry);
                // These entries are borrowed from the game data; Clear frees the fillEntries array
                // but not what it points at.
                if (entry != 0 && !(fillEntries[i] = TexturePage_GameDataEntry(image, entry)))
                    return fail("a page entry lies outside the game data");
            }
            at += 4 + 4ull * count;
        }
        vectorLoaded = true;
        if (SpriteHooks.loadVector && !SpriteHooks.loadVector(this, image, at))
            return fail("its vector data is damaged");
    }
    else if (kind == SPRITE_KIND_SKELETON)
    {
        numb = SPRITE_SKELETON_FRAME_COUNT;
        if (SpriteHooks.loadSkeleton)
        {
            bool valid = false;
            skeletonData = SpriteHooks.loadSkeleton(image, at, &valid);
            // An invalid skeleton is reported on the console, yet the load still returns true, so
            // the record is not rejected for it.
            if (!valid) PrintSkeletonError(recordName);
        }
    }
    return true;
}

void CSprite::ClearKeepingName()
{
    // Clear drops the name pointer without freeing the text, so saving the pointer and putting it
    // back is enough.
    const char* keptName = name;
    const int32_t keptIndex = index;
    Clear();
    name = keptName;
    index = keptIndex;
}

void CSprite::Assign(const CSprite& other)
{
    // Only bitmap sprites are copied; assigning a vector or skeleton sprite changes nothing.
    if (&other == this || other.kind != SPRITE_KIND_BITMAP) return;
    ClearKeepingName();
    bboxMode = other.bboxMode;
    bboxLeft = other.bboxLeft;
    bboxTop = other.bboxTop;
    bboxRight = other.bboxRight;
    bboxBottom = other.bboxBottom;
    width = other.width;
    height = other.height;
    xOrigin = other.xOrigin;
    yOrigin = other.yOrigin;
    cullRadius = other.cullRadius;
    playbackSpeed = other.playbackSpeed;
    speedType = other.speedType;
    maskKind = other.maskKind;
    precise = other.precise;
    rotatedRect = other.rotatedRect;
    transparent = other.transparent;
    smooth = other.smooth;
    preload = other.preload;
    maskPerFrame = other.maskPerFrame;
    // Both sprites now point at the same mask bytes in the game data; neither owns them.
    rawMasks = other.rawMasks;
    rawMaskCount = other.rawMaskCount;
    kind = SPRITE_KIND_BITMAP;
    numb = other.numb;
    if (other.pageEntries && numb > 0 &&
        (pageEntries = NewArray<TexturePageEntry*>(numb)))
    {
        pageEntriesOwned = other.pageEntriesOwned;
        for (int32_t i = 0; i < numb; ++i)
        {
            const TexturePageEntry* e = other.pageEntries[i];
            // Owned entries are duplicated so that each sprite can delete its own set. Borrowed
            // ones are shared by pointer, and pageEntriesOwned stays false for the copy.
            pageEntries[i] = pageEntriesOwned && e ? new TexturePageEntry(*e) : other.pageEntries[i];
        }
        ownedPageEntryCount = pageEntriesOwned ? numb : 0;
    }
    if (other.bitmapCount > 0 && SpriteHooks.copyBitmap &&
        (frameBitmaps = NewArray<CBitmap32*>(other.bitmapCount)))
    {
        bitmapCount = other.bitmapCount;
        for (int32_t i = 0; i < bitmapCount; ++i)
            frameBitmaps[i] = other.frameBitmaps[i] ? SpriteHooks.copyBitmap(other.frameBitmaps[i]) : nullptr;
    }
    if (bitmapCount > 0)
    {
        // A copy with frame bitmaps makes its own textures and entries (unless it shares the
        // game data's) and builds its masks from its images.
        CreateTextures();
        if (!pageEntries || pageEntriesOwned) BuildTexturePageEntries();
        ComputeMasks();
    }
    else if (other.masksBuilt && other.maskCount > 0 && (masks = NewArray<SpriteMask>(other.maskCount)))
    {
        maskCount = other.maskCount;
        masksBuilt = true;
        for (int32_t i = 0; i < maskCount; ++i)
        {
            masks[i].size = other.masks[i].size;
            masks[i].data = NewArray<uint8_t>(other.masks[i].size);
            if (masks[i].data)
                std::memcpy(masks[i].data, other.masks[i].data, static_cast<size_t>(masks[i].size));
            else
                masks[i].size = 0;
        }
    }
}

void CSprite::CreateTextures()
{
    FreeTextures();
    // A sprite drawing from game data page entries needs no textures of its own. Old ones have
    // been freed by this point in either case.
    if (pageEntries && !pageEntriesOwned) return;
    if (bitmapCount <= 0 || !SpriteHooks.textureFromBitmap) return;
    // The array only grows. With room for 4 and numb at 2 it is kept, and slots without a bitmap
    // get -1. If the allocation fails, textureCount becomes 0 and the loop below does nothing.
    if (textureCount < numb)
    {
        MemoryManager::Free(frameTextures);
        frameTextures = NewArray<int32_t>(numb);
        textureCount = frameTextures ? numb : 0;
    }
    for (int32_t i = 0; i < textureCount; ++i)
    {
        frameTextures[i] =
            i < bitmapCount && frameBitmaps[i] ? SpriteHooks.textureFromBitmap(frameBitmaps[i]) : -1;
        if (preload && frameTextures[i] >= 0) GR_Texture_Preload(frameTextures[i]);
    }
}

// Makes one owned entry per frame bitmap, each covering its whole texture with no offset. Entries
// borrowed from the game data are left alone.
void CSprite::BuildTexturePageEntries()
{
    if (pageEntries && !pageEntriesOwned) return;
    FreePageEntries();
    if (bitmapCount <= 0 || !SpriteHooks.bitmapSize ||
        !(pageEntries = NewArray<TexturePageEntry*>(bitmapCount)))
        return;
    for (int32_t i = 0; i < bitmapCount; ++i)
    {
        int32_t w = 0, h = 0;
        if (frameBitmaps[i]) SpriteHooks.bitmapSize(frameBitmaps[i], &w, &h);
        // Entry sizes are 16-bit, so a bitmap 40000 pixels wide is recorded as 32767 instead of
        // wrapping to a negative width.
        auto s16 = [](int32_t v)
        { return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); };
        int16_t page = static_cast<int16_t>(frameTextures && i < textureCount ? frameTextures[i] : -1);
        pageEntries[i] =
            new TexturePageEntry{0, 0, s16(w), s16(h), 0, 0, s16(w), s16(h), s16(w), s16(h), page};
    }
    pageEntriesOwned = true;
    ownedPageEntryCount = bitmapCount;
}

void CSprite::FreeTextures()
{
    for (int32_t i = 0; i < textureCount; ++i)
    {
        if (frameTextures[i] >= 0) GR_Texture_Free(frameTextures[i]);
        // The -1 marks the slot as empty, so calling this again does not free a texture twice. The
        // array itself stays for reuse.
        frameTextures[i] = -1;
    }
}

bool CSprite::FetchFrameBitmaps()
{
    if (kind != SPRITE_KIND_BITMAP || !pageEntries || !SpriteHooks.fetchFrameBitmaps) return false;
    return SpriteHooks.fetchFrameBitmaps(this);
}

TextureHandle CSprite::GetFrameTexture(int32_t frame) const
{
    if (kind == SPRITE_KIND_VECTOR || numb <= 0) return TextureHandle{nullptr, -1};
    // Frame numbers wrap in both directions. With 4 frames, 5 gives 1; -1 % 4 is -1 in C++, and
    // adding 4 gives 3.
    int32_t f = frame % numb;
    if (f < 0) f += numb;
    if (pageEntries) return TextureHandle{pageEntries[f], -1};
    if (frameTextures && f < textureCount) return TextureHandle{nullptr, frameTextures[f]};
    return TextureHandle{nullptr, -1};
}

void CSprite::GetFrameBounds(int32_t frame, int32_t box[4]) const
{
    box[0] = box[1] = box[2] = box[3] = 0;
    // Unlike GetFrameTexture this does not wrap: a frame out of range gets the all-zero box.
    if (frame < 0 || frame >= numb) return;
    if (kind == SPRITE_KIND_VECTOR)
    {
        if (SpriteHooks.vectorBounds) SpriteHooks.vectorBounds(this, frame, box);
        return;
    }
    if (pageEntries)
    {
        if (const TexturePageEntry* e = pageEntries[frame])
        {
            box[0] = e->xOffset;
            box[1] = e->yOffset;
            // Right and bottom are offset plus size, one past the last pixel: offset 3 and width
            // 10 give 3 to 13.
            box[2] = e->xOffset + e->w;
            box[3] = e->yOffset + e->h;
        }
        return;
    }
    if (frame < bitmapCount && frameBitmaps[frame] && SpriteHooks.bitmapBounds)
        SpriteHooks.bitmapBounds(frameBitmaps[frame], box);
}

bool CSprite::RawMaskPixel(int32_t mask, int32_t x, int32_t y) const
{
    if (!rawMasks || mask < 0 || mask >= rawMaskCount || x < 0 || y < 0 || x >= width || y >= height)
        return false;
    const uint64_t rowBytes = (static_cast<uint64_t>(width) + 7) / 8;
    const uint64_t at = static_cast<uint64_t>(mask) * rowBytes * static_cast<uint64_t>(height) +
                        static_cast<uint64_t>(y) * rowBytes + static_cast<uint64_t>(x) / 8;
    // The leftmost pixel is the highest bit of its byte. In mask 0 of a sprite 10 wide, x = 9 and
    // y = 1 lie in byte 1 * 2 + 9 / 8 = 3, at bit 7 - 1 = 6.
    return (rawMasks[at] >> (7 - (x & 7))) & 1;
}

// Takes the distance from the origin to the farthest of the four corners, rounded up so the circle
// never falls short. A 10 by 10 sprite with origin 5, 5 has corners about 7.07 away and gets 8.
void CSprite::ComputeCullRadius()
{
    const int64_t xs[2] = {0, width}, ys[2] = {0, height};
    int32_t radius = 0;
    for (int64_t cx : xs)
        for (int64_t cy : ys)
        {
            auto dx = static_cast<float>(cx - xOrigin), dy = static_cast<float>(cy - yOrigin);
            radius = std::max(radius, CeilToInt(std::sqrt(dx * dx + dy * dy)));
        }
    cullRadius = radius;
}

void CSprite::ComputeBoundingBox()
{
    // Done before the early returns, so the radius follows the size and origin even in mode 2,
    // where the box itself is left as set.
    ComputeCullRadius();
    if (bboxMode == 2) return;
    if (!transparent || bboxMode == 1)
    {
        bboxLeft = bboxTop = 0;
        // The edges are inclusive here: a sprite 32 wide gets right = 31.
        bboxRight = width - 1;
        bboxBottom = height - 1;
        return;
    }
    if (numb <= 0)
    {
        bboxLeft = bboxTop = bboxRight = bboxBottom = 0;
        return;
    }
    if (kind == SPRITE_KIND_VECTOR)
    {
        int32_t box[4];
        if (vectorLoaded && SpriteHooks.vectorBounds && SpriteHooks.vectorBounds(this, -1, box))
        {
            bboxLeft = box[0];
            bboxTop = box[1];
            bboxRight = box[2];
            bboxBottom = box[3];
        }
        return;
    }
    if (bboxMode != 0 || kind != SPRITE_KIND_BITMAP) return;
    // Frame bitmaps may not be there yet for a sprite that only has page entries. Success is
    // judged by bitmapCount afterwards, and if it is still 0 the old box stays.
    if (bitmapCount == 0) FetchFrameBitmaps();
    if (bitmapCount == 0 || !SpriteHooks.bitmapBounds) return;
    // Starts from the opposite edges so that the first frame's box can pull each side outwards.
    // Frames spanning 4 to 20 and 6 to 25 across give 4 to 25.
    int32_t left = width - 1, top = height - 1, right = 0, bottom = 0;
    for (int32_t i = 0; i < bitmapCount; ++i)
    {
        int32_t box[4];
        if (!frameBitmaps[i] || !SpriteHooks.bitmapBounds(frameBitmaps[i], box)) continue;
        left = std::min(left, box[0]);
        top = std::min(top, box[1]);
        right = std::max(right, box[2]);
        bottom = std::max(bottom, box[3]);
    }
    bboxLeft = left;
    bboxTop = top;
    bboxRight = right;
    bboxBottom = bottom;
}

void CSprite::SetBoundingBox(const int32_t box[4])
{
    // Only mode 2 takes a box from outside, so the mode has to be set before the box. In other
    // modes the call changes nothing.
    if (bboxMode != 2) return;
    bboxLeft = box[0];
    bboxTop = box[1];
    bboxRight = box[2];
    bboxBottom = box[3];
}

void CSprite::SetBoundingBoxMode(int32_t mode)
{
    if (mode > 2 || mode == bboxMode) return;
    bboxMode = mode;
    // On a switch to mode 2 this refreshes only the cull radius, so the previous box remains until
    // SetBoundingBox replaces it.
    ComputeBoundingBox();
}

void CSprite::SetPrecise(bool on)
{
    if (on == precise) return;
    precise = on;
    // Masks depend on the precise flag, so a bitmap sprite rebuilds them when it changes. Other
    // kinds just keep the flag.
    if (kind == SPRITE_KIND_BITMAP && SpriteHooks.buildMasks) SpriteHooks.buildMasks(this);
}
