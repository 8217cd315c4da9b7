// Sprite_Mask: the byte collision masks of sprites (expanded from the game data's bit-packed
// masks, built from frame images or by sprite_collision_mask) and the per-pixel tests of a
// sprite against another sprite, an ellipse, a line, a point or a rectangle.
#include "Files/Sprite/Sprite_Mask.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Files/Object/Instance_Collision.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Debug/Profiler.h"
#include "Platform/MemoryManager.h"

namespace
{
// Makes byte masks, one byte per sprite pixel in rows from the top, and tests them pixel by pixel
// in room space. Masks come from packed data, expanded when a test first needs them, or from frame
// images through ComputeMasks and SetCollisionMask. The area tests cut the boxes down to their
// overlap, map its room pixels back into the frame and stop at the first solid one. FrameMap does
// this mapping for two sprites, ShapeMap for one sprite against a shape. A sprite without masks
// counts as solid. SpriteMask_InstallHooks connects the tests to the instance collision code.
const char* const MASK_FILE = "Files\\Sprite\\Sprite_Mask";
constexpr float PI_DEGREES = 3.14159274f / 180.0f;

// Masks larger than this many bytes are not made (the sprite then stays without masks).
constexpr int64_t MASK_MAX_BYTES = 0x7FFFFFFF;

int32_t Wrap(int32_t frame, int32_t count)
{
    // The remainder keeps the sign of frame, so negative frames need the correction: with 4
    // frames, -1 becomes 3 and 5 becomes 1. The count must not be 0.
    int32_t f = frame % count;
    return f < 0 ? f + count : f;
}

// A frame's image: 32-bit words with the alpha in the top byte, rows top to bottom.
struct FrameImage
{
    // Null means there is no image; callers test this before they read the size or the pixels.
    const uint32_t* pixels = nullptr;
    int32_t width = 0, height = 0;
};

// A frame out of range, a missing bitmap or an absent pixel service all end in the same empty
// image, so callers have one case to handle.
FrameImage ImageOf(const CSprite* sprite, int32_t frame)
{
    FrameImage image;
    if (frame < 0 || frame >= sprite->bitmapCount || !sprite->frameBitmaps || !sprite->frameBitmaps[frame] ||
        !SpriteHooks.bitmapPixels)
        return image;
    image.pixels = SpriteHooks.bitmapPixels(sprite->frameBitmaps[frame], &image.width, &image.height);
    // Clears a width and height that may have been written although no pixels came back.
    if (!image.pixels) image = FrameImage{};
    return image;
}

// The box {left, top, right, bottom} of the pixels whose alpha word is above the tolerance;
// false when there is none.
bool OpaqueBox(const FrameImage& image, int32_t width, int32_t height, uint32_t tolerance, int32_t box[4])
{
    // Looks just at the part that sprite and image share, so a smaller image is not read past its
    // edge.
    const int32_t w = std::min(width, image.width), h = std::min(height, image.height);
    // The box starts inside out, so the first pixel found sets all four sides. If right is still
    // -1 at the end, no pixel qualified.
    int32_t left = w, top = h, right = -1, bottom = -1;
    for (int32_t v = 0; v < h; ++v)
    {
        const uint32_t* row = image.pixels + static_cast<int64_t>(v) * image.width;
        // The alpha is compared in place in the top byte, so the tolerance is on that scale: 0
        // lets alpha 1 pass, and 0x7F000000 lets 0x80 pass but not 0x7F.
        for (int32_t u = 0; u < w; ++u)
            if ((row[u] & 0xFF000000u) > tolerance)
            {
                left = std::min(left, u);
                right = std::max(right, u);
                top = std::min(top, v);
                bottom = std::max(bottom, v);
            }
    }
    if (right < 0) return false;
    box[0] = left;
    box[1] = top;
    box[2] = right;
    box[3] = bottom;
    return true;
}

// Fills one mask of the sprite's size from the frame image by kind (0 precise, 1 rectangle,
// 2 ellipse, 3 diamond) inside the box; previous, when given, is united into it.
void BuildMaskFromImage(const SpriteMask* previous, SpriteMask* mask, const FrameImage& image, int32_t width,
                        int32_t height, const int32_t box[4], int32_t kind, uint32_t tolerance)
{
    // A sprite of zero width or height has masks without data.
    if (!mask->data) return;
    const int32_t left = box[0], top = box[1], right = box[2], bottom = box[3];
    // Centre and half-axes for the ellipse and the diamond. The extra 0.5 keeps the edge pixel in:
    // for a box from 0 to 8 the centre is 4 and rx is 4.5, so column 0 gives -4 / 4.5 = -0.89,
    // still inside.
    const int32_t cx = (left + right) / 2, cy = (top + bottom) / 2;
    const double rx = cx - left + 0.5, ry = cy - top + 0.5;
    for (int32_t v = 0; v < height; ++v)
        for (int32_t u = 0; u < width; ++u)
        {
            bool solid = false;
            const bool inBox = u >= left && u <= right && v >= top && v <= bottom;
            switch (kind)
            {
            case 0:
                // The precise kind ignores the box and reads the image alone. Pixels outside a
                // smaller image, or of a frame without one, are not solid.
                solid = image.pixels && u < image.width && v < image.height &&
                        (image.pixels[static_cast<int64_t>(v) * image.width + u] & 0xFF000000u) > tolerance;
                break;
            case 1:
                solid = inBox;
                break;
            case 2:
                if (inBox && rx > 0 && ry > 0)
                {
                    const double du = (u - cx) / rx, dv = (v - cy) / ry;
                    solid = du * du + dv * dv < 1.0;
                }
                break;
            case 3:
                if (inBox && rx > 0 && ry > 0) solid = std::fabs((v - cy) / ry) + std::fabs((u - cx) / rx) < 1.0;
                break;
            default:
                break;
            }
            // Widened before the multiplication, so the offset cannot overflow 32 bits on a large
            // mask.
            const int64_t at = static_cast<int64_t>(v) * width + u;
            // The || binds tighter than the ?:, so this reads as (solid or previously solid) ? 1 :
            // 0. ShapeMap compares with exactly 1, so no other nonzero value may be stored.
            mask->data[at] = solid || (previous && previous->data && previous->data[at]) ? 1 : 0;
        }
}

// Maps room pixels into a sprite's frame. The form is chosen once per test.
enum class MapForm
{
    Plain,   // unscaled and unrotated: integer offsets
    Scaled,  // unrotated: truncated division by the scales
    Rotated, // rotated: real coordinates tested against the frame, then truncated
};

// Goes backwards, from a room pixel to the sprite pixel that covers it, so an enlarged sprite
// leaves no holes. The scales must not be 0; PreciseCollision rejects those before it builds a
// map.
struct FrameMap
{
    const CSprite* sprite;
    const uint8_t* mask; // null: the whole frame is solid
    float x, y;          // the position, one less on a mirrored axis (scaled and rotated forms)
    int32_t ix, iy;      // the position (plain form)
    float xscale, yscale, c, s;

    FrameMap(const CSprite* sp, int32_t frame, int32_t px, int32_t py, float xs, float ys, float angle)
        : sprite(sp), mask(nullptr), ix(px), iy(py), xscale(xs), yscale(ys)
    {
        // The pointer is taken once here, so the masks must be expanded before the map is built
        // and must not be freed while it is in use.
        if (sp->masksBuilt && sp->maskCount > 0) mask = sp->masks[Wrap(frame, sp->maskCount)].data;
        // Shifts a mirrored sprite so that it covers whole pixels beside its position. With xscale
        // -1, px 10, origin 0 and width 8, x is 9: room pixel 9 maps to column 0 and pixel 2 to
        // column 7.
        x = static_cast<float>(px) - (xs < 0.0f ? 1.0f : 0.0f);
        y = static_cast<float>(py) - (ys < 0.0f ? 1.0f : 0.0f);
        // Negated because the mapping undoes the sprite's rotation in a room whose y grows
        // downwards.
        const float a = -angle * PI_DEGREES;
        c = std::cos(a);
        s = std::sin(a);
    }
    bool Solid(int32_t u, int32_t v) const
    {
        return !mask || mask[static_cast<int64_t>(v) * sprite->width + u] != 0;
    }
    bool Plain(int64_t i, int64_t j) const
    {
        // Worked in 64 bits, so far-off positions cannot overflow. With the position at 100 and an
        // origin of 16, room pixel 90 maps to column 6.
        const int64_t u = i - ix + sprite->xOrigin;
        const int64_t v = j - iy + sprite->yOrigin;
        return u >= 0 && u < sprite->width && v >= 0 && v < sprite->height &&
               Solid(static_cast<int32_t>(u), static_cast<int32_t>(v));
    }
    bool Scaled(int64_t i, int64_t j) const
    {
        // Truncation comes before the range test, so -0.5 turns into -0 and lands in column 0.
        // Rotated tests first and rejects the same value, so the two forms differ at the left and
        // top edges.
        const float u = std::trunc((static_cast<float>(i) - x) / xscale + static_cast<float>(sprite->xOrigin));
        const float v = std::trunc((static_cast<float>(j) - y) / yscale + static_cast<float>(sprite->yOrigin));
        return u >= 0.0f && u < static_cast<float>(sprite->width) && v >= 0.0f &&
               v < static_cast<float>(sprite->height) && Solid(static_cast<int32_t>(u), static_cast<int32_t>(v));
    }
    bool Rotated(int64_t i, int64_t j) const
    {
        // At 90 degrees c is about 0 and s is -1, so a room pixel 3 above the position (dy = -3)
        // gives u = 3 from the origin: the sprite's right side points up.
        const float dx = static_cast<float>(i) - x, dy = static_cast<float>(j) - y;
        const float u = (dx * c + dy * s) / xscale + static_cast<float>(sprite->xOrigin);
        const float v = (dy * c - dx * s) / yscale + static_cast<float>(sprite->yOrigin);
        return u >= 0.0f && u < static_cast<float>(sprite->width) && v >= 0.0f &&
               v < static_cast<float>(sprite->height) && Solid(static_cast<int32_t>(u), static_cast<int32_t>(v));
    }
};

// The mapping is a template argument, so both sprites use the same form and the loop makes no
// choice per pixel. An area with left above right, or top above bottom, gives false.
template <bool (FrameMap::*Test)(int64_t, int64_t) const>
bool AnyBoth(const FrameMap& a, const FrameMap& b, int64_t left, int64_t top, int64_t right, int64_t bottom)
{
    for (int64_t j = top; j <= bottom; ++j)
        for (int64_t i = left; i <= right; ++i)
            if ((a.*Test)(i, j) && (b.*Test)(i, j)) return true;
    return false;
}

// A rectangle of room pixels, inclusive.
struct Area
{
    int64_t left, top, right, bottom;

    // Keeps the pixels an unscaled, unrotated frame at (x, y) covers.
    void ClipToFrame(const CSprite* sprite, int64_t x, int64_t y)
    {
        // With x 100, origin 16 and width 32 the columns kept are 84 to 115. No overlap leaves
        // left above right, and the loops then do not run.
        left = std::max(left, x - sprite->xOrigin);
        right = std::min(right, x - sprite->xOrigin + sprite->width - 1);
        top = std::max(top, y - sprite->yOrigin);
        bottom = std::min(bottom, y - sprite->yOrigin + sprite->height - 1);
    }
};

// The one-sprite tests: the room pixel (or real point) mapped into the frame with floor.
struct ShapeMap
{
    const CSprite* sprite;
    const uint8_t* mask;
    int32_t x, y;
    float xscale, yscale, c, s;
    bool plain; // unscaled and (almost) unrotated

    ShapeMap(const CSprite* sp, const uint8_t* m, int32_t px, int32_t py, float xs, float ys, float angle)
        : sprite(sp), mask(m), x(px), y(py), xscale(xs), yscale(ys)
    {
        const float a = -angle * PI_DEGREES;
        c = std::cos(a);
        s = std::sin(a);
        // The scales must be exactly 1, while the angle has a small allowance, so an angle left
        // slightly off 0 by arithmetic still takes the integer path.
        plain = xs == 1.0f && ys == 1.0f && std::fabs(angle) < 0.0001f;
    }
    bool Hit(int32_t u, int32_t v) const
    {
        return u >= 0 && u < sprite->width && v >= 0 && v < sprite->height &&
               mask[static_cast<int64_t>(v) * sprite->width + u] == 1;
    }
    bool HitReal(float u, float v) const
    {
        // Floor sends -0.2 to -1, which is rejected, where truncation would let it in as 0. The
        // range test is done on floats before the conversion to an index, so an infinity or NaN
        // from a zero scale fails here and never reaches the mask.
        u = std::floor(u);
        v = std::floor(v);
        return u >= 0.0f && u < static_cast<float>(sprite->width) && v >= 0.0f &&
               v < static_cast<float>(sprite->height) &&
               mask[static_cast<int64_t>(v) * sprite->width + static_cast<int64_t>(u)] == 1;
    }
    // The real point (px, py) through the rotation and the half-pixel offsets.
    bool RotatedPoint(float px, float py) const
    {
        // The half pixel makes the test sample pixel centres: at x 10, unscaled with origin 0,
        // room pixel 10 gives 0.5 and so column 0.
        const float dx = px - (static_cast<float>(x) - 0.5f), dy = py - (static_cast<float>(y) - 0.5f);
        return HitReal((dx * c + dy * s) / xscale + static_cast<float>(sprite->xOrigin),
                       (dy * c - dx * s) / yscale + static_cast<float>(sprite->yOrigin));
    }
    // A room pixel: plain offsets when unscaled and unrotated, else the rotated mapping.
    bool Pixel(int64_t i, int64_t j) const
    {
        if (plain)
        {
            const int64_t u = i - x + sprite->xOrigin;
            const int64_t v = j - y + sprite->yOrigin;
            return u >= 0 && u < sprite->width && v >= 0 && v < sprite->height &&
                   mask[v * sprite->width + u] == 1;
        }
        return RotatedPoint(static_cast<float>(i), static_cast<float>(j));
    }
};

bool HookSpriteSprite(CSprite* a, int32_t frameA, const int32_t boxA[4], int32_t xA, int32_t yA, float xscaleA,
                      float yscaleA, float angleA, CSprite* b, int32_t frameB, const int32_t boxB[4], int32_t xB,
                      int32_t yB, float xscaleB, float yscaleB, float angleB)
{
    return a && a->PreciseCollision(frameA, boxA, xA, yA, xscaleA, yscaleA, angleA, b, frameB, boxB, xB, yB, xscaleB,
                                    yscaleB, angleB);
}

// Turns the caller's shape number into a method. For a line, rect holds the two end points x1, y1,
// x2, y2 and not a box, so its values need not be in order. An unknown shape gives no hit.
bool HookSpriteShape(CSprite* sprite, int32_t shape, int32_t frame, const int32_t box[4], int32_t x, int32_t y,
                     float xscale, float yscale, float angle, const int32_t rect[4])
{
    if (!sprite) return false;
    switch (shape)
    {
    case 0:
        return sprite->PreciseCollisionRectangle(frame, box, x, y, xscale, yscale, angle, rect);
    case 1:
        return sprite->PreciseCollisionEllipse(frame, box, x, y, xscale, yscale, angle, rect);
    case 2:
        return sprite->PreciseCollisionLine(frame, box, x, y, xscale, yscale, angle, rect[0], rect[1], rect[2],
                                            rect[3]);
    default:
        return false;
    }
}

bool HookSpritePoint(CSprite* sprite, int32_t frame, const int32_t box[4], int32_t x, int32_t y, float xscale,
                     float yscale, float angle, int32_t px, int32_t py)
{
    return sprite && sprite->PreciseCollisionPoint(frame, box, x, y, xscale, yscale, angle, px, py);
}

void HookBuildMasks(CSprite* sprite)
{
    sprite->ComputeMasks();
}
} // namespace

// All or nothing: the caller gets a full set of zeroed masks or null. The caller owns the result,
// and CSprite::FreeMasks releases it.
SpriteMask* Sprite_NewMasks(int32_t count, int32_t width, int32_t height)
{
    // Negative sizes count as 0, and a sprite without area then gets masks with null data instead
    // of a failure.
    const int64_t bytes = static_cast<int64_t>(std::max(width, 0)) * std::max(height, 0);
    // The limit is the largest value that fits the 32-bit size field.
    if (count <= 0 || bytes > MASK_MAX_BYTES) return nullptr;
    auto* masks = static_cast<SpriteMask*>(
        MemoryManager::Alloc(sizeof(SpriteMask) * static_cast<size_t>(count), MASK_FILE, __LINE__, true));
    if (!masks) return nullptr;
    for (int32_t i = 0; i < count; ++i)
    {
        masks[i].size = static_cast<int32_t>(bytes);
        masks[i].data = bytes > 0 ? static_cast<uint8_t*>(MemoryManager::Alloc(static_cast<size_t>(bytes),
                                                                               MASK_FILE, __LINE__, true))
                                  : nullptr;
        if (bytes > 0 && !masks[i].data)
        {
            // Undoes the masks made so far; entry i itself has nothing to free.
            for (int32_t j = 0; j < i; ++j)
                MemoryManager::Free(masks[j].data);
            MemoryManager::Free(masks);
            return nullptr;
        }
        if (masks[i].data) std::memset(masks[i].data, 0, static_cast<size_t>(bytes));
    }
    return masks;
}

// The data blocks go before the array that leads to them. The packed masks are left alone, so with
// masksBuilt cleared the next test can expand them again.
void CSprite::FreeMasks()
{
    if (masks)
        for (int32_t i = 0; i < maskCount; ++i)
            MemoryManager::Free(masks[i].data);
    MemoryManager::Free(masks);
    masks = nullptr;
    maskCount = 0;
    masksBuilt = false;
}

void CSprite::ExpandMasks(int32_t)
{
    // Lets the tests call this each time at little cost: once the masks are built, or when there
    // is no packed data, it returns at once.
    if (masksBuilt || rawMaskCount <= 0 || !rawMasks) return;
    SpriteMask* expanded = Sprite_NewMasks(rawMaskCount, width, height);
    // masksBuilt stays false, so the next test tries the allocation again.
    if (!expanded) return;
    // A sprite may have one packed mask for all its frames. With 1 mask and 8 frames this is
    // false, and Wrap(frame, 1) leads any frame to mask 0.
    maskPerFrame = rawMaskCount == numb;
    masks = expanded;
    maskCount = rawMaskCount;
    for (int32_t m = 0; m < maskCount; ++m)
        for (int32_t v = 0; v < height; ++v)
            for (int32_t u = 0; u < width; ++u)
                masks[m].data[static_cast<int64_t>(v) * width + u] = RawMaskPixel(m, u, v) ? 1 : 0;
    // Set last, since readers of the masks go by this flag.
    masksBuilt = true;
}

void CSprite::ComputeMasks()
{
    // The old masks go before the conditions are checked, so a sprite that does not qualify ends
    // up without byte masks.
    FreeMasks();
    if (!precise || !transparent || numb <= 0 || kind != SPRITE_KIND_BITMAP || (pageEntries && !pageEntriesOwned))
        return;
    SpriteMask* built = Sprite_NewMasks(numb, width, height);
    if (!built) return;
    masks = built;
    maskCount = numb;
    maskPerFrame = true;
    const int32_t whole[4] = {0, 0, width - 1, height - 1};
    // Kind 0 with tolerance 0 makes any pixel with nonzero alpha solid. A frame without an image
    // gets an empty mask.
    for (int32_t f = 0; f < numb; ++f)
        BuildMaskFromImage(nullptr, &masks[f], ImageOf(this, f), width, height, whole, 0, 0);
    masksBuilt = true;
}

void CSprite::SetCollisionMask(bool separate, int32_t mode, const int32_t box[4], int32_t maskShape,
                               uint32_t tolerance)
{
    // Unlike in ComputeMasks this check comes first, so a sprite it turns away keeps its masks and
    // its box.
    if (kind != SPRITE_KIND_BITMAP || (pageEntries && !pageEntriesOwned)) return;
    FreeMasks();
    // Mode 0 takes the box from the pixels, 1 the whole frame, 2 the caller's box; another value
    // leaves the box as it is. The box argument is read in mode 2 alone.
    bboxMode = mode;
    if (mode == 0)
    {
        // Starts inside out and grows to the union of the frame boxes, so one box fits the whole
        // animation.
        int32_t all[4] = {width, height, -1, -1};
        for (int32_t f = 0; f < numb; ++f)
        {
            const FrameImage image = ImageOf(this, f);
            int32_t frameBox[4];
            const bool any = image.pixels && OpaqueBox(image, width, height, tolerance, frameBox);
            if (any)
            {
                all[0] = std::min(all[0], frameBox[0]);
                all[1] = std::min(all[1], frameBox[1]);
                all[2] = std::max(all[2], frameBox[2]);
                all[3] = std::max(all[3], frameBox[3]);
            }
            // Owned page entries are trimmed to the frame's visible pixels at the same time.
            if (pageEntriesOwned && pageEntries && f < ownedPageEntryCount && pageEntries[f])
            {
                TexturePageEntry* e = pageEntries[f];
                int32_t visible[4];
                // Trims with tolerance 0 whatever the collision tolerance is, since faint pixels
                // that do not collide must still be drawn.
                if (image.pixels && OpaqueBox(image, width, height, 0, visible))
                {
                    const auto w = static_cast<int16_t>(visible[2] - visible[0] + 1);
                    const auto h = static_cast<int16_t>(visible[3] - visible[1] + 1);
                    // From the untrimmed corner, so that trimming again moves nothing.
                    e->x = static_cast<int16_t>(e->x - e->xOffset + visible[0]);
                    e->y = static_cast<int16_t>(e->y - e->yOffset + visible[1]);
                    // Overwritten after x and y have used the old offsets. An x of 104 with offset
                    // 4 means an untrimmed corner at 100; with the first visible column at 6, x
                    // becomes 106 and the offset 6.
                    e->xOffset = static_cast<int16_t>(visible[0]);
                    e->yOffset = static_cast<int16_t>(visible[1]);
                    e->w = e->cropWidth = w;
                    e->h = e->cropHeight = h;
                }
                else
                {
                    e->xOffset = e->yOffset = 0;
                    e->cropWidth = e->cropHeight = 1;
                }
            }
        }
        // No frame had a pixel above the tolerance, so the inside-out start value must not reach
        // the sprite's box.
        if (all[2] < 0)
            bboxLeft = bboxTop = bboxRight = bboxBottom = 0;
        else
        {
            bboxLeft = all[0];
            bboxTop = all[1];
            bboxRight = all[2];
            bboxBottom = all[3];
        }
    }
    else if (mode == 1)
    {
        bboxLeft = bboxTop = 0;
        // The box is inclusive, so a width of 32 ends at column 31.
        bboxRight = width - 1;
        bboxBottom = height - 1;
    }
    else if (mode == 2)
    {
        // The inner max keeps the upper limit from going below 0, as std::clamp requires. At width
        // 32 a right side of 40 becomes 31.
        bboxLeft = std::clamp(box[0], 0, std::max(width - 1, 0));
        bboxTop = std::clamp(box[1], 0, std::max(height - 1, 0));
        bboxRight = std::clamp(box[2], 0, std::max(width - 1, 0));
        bboxBottom = std::clamp(box[3], 0, std::max(height - 1, 0));
    }
    if (numb <= 0) return;
    SpriteMask* built = Sprite_NewMasks(numb, width, height);
    if (!built) return;
    masks = built;
    maskCount = numb;
    maskPerFrame = true;
    // Read after the mode has settled the box, because the rectangle, ellipse and diamond shapes
    // are drawn inside it.
    const int32_t bbox[4] = {bboxLeft, bboxTop, bboxRight, bboxBottom};
    for (int32_t f = 0; f < numb; ++f)
        BuildMaskFromImage(separate || f == 0 ? nullptr : &masks[0], &masks[f], ImageOf(this, f), width, height, bbox,
                           maskShape, tolerance);
    masksBuilt = true;
}

bool CSprite::PreciseCollision(int32_t frame1, const int32_t bbox1[4], int32_t x1, int32_t y1, float xscale1,
                               float yscale1, float angle1, CSprite* other, int32_t frame2, const int32_t bbox2[4],
                               int32_t x2, int32_t y2, float xscale2, float yscale2, float angle2)
{
    ProfileScope region(PROFILE_REGION, PROFILE_PRECISE_COLLISION);
    // A zero scale would be divided by in the mappings, and a sprite scaled to nothing covers no
    // pixel.
    if (!other || numb <= 0 || other->numb <= 0 || xscale1 == 0.0f || yscale1 == 0.0f || xscale2 == 0.0f ||
        yscale2 == 0.0f)
        return false;
    // Both expansions come before the FrameMaps, whose constructor picks up the mask pointers.
    ExpandMasks(frame1);
    other->ExpandMasks(frame2);
    // The boxes are inclusive room pixels: 10 to 20 against 20 to 30 leaves the single column 20
    // to test.
    const int32_t left = std::max(bbox1[0], bbox2[0]), right = std::min(bbox1[2], bbox2[2]);
    const int32_t top = std::max(bbox1[1], bbox2[1]), bottom = std::min(bbox1[3], bbox2[3]);
    if (left > right || top > bottom) return false;
    const FrameMap a(this, frame1, x1, y1, xscale1, yscale1, angle1);
    const FrameMap b(other, frame2, x2, y2, xscale2, yscale2, angle2);
    // The cheapest mapping that is right for both sprites is used. If either is scaled, both go
    // through Scaled; if either is rotated, both go through Rotated, where an angle of 0 gives c =
    // 1 and s = 0.
    if (angle1 == 0.0f && angle2 == 0.0f)
    {
        if (xscale1 == 1.0f && yscale1 == 1.0f && xscale2 == 1.0f && yscale2 == 1.0f)
        {
            // Only pixels inside both frames can count.
            Area area{left, top, right, bottom};
            area.ClipToFrame(this, x1, y1);
            area.ClipToFrame(other, x2, y2);
            return AnyBoth<&FrameMap::Plain>(a, b, area.left, area.top, area.right, area.bottom);
        }
        return AnyBoth<&FrameMap::Scaled>(a, b, left, top, right, bottom);
    }
    return AnyBoth<&FrameMap::Rotated>(a, b, left, top, right, bottom);
}

// The mask a one-sprite test reads, after the lazy expansion; null when the sprite has none.
static const uint8_t* ShapeMask(CSprite* sprite, int32_t frame)
{
    // Null has two meanings here, no masks or a mask without area, so callers look at masksBuilt
    // and maskCount to tell them apart.
    sprite->ExpandMasks(frame);
    if (!sprite->masksBuilt || sprite->maskCount <= 0) return nullptr;
    return sprite->masks[Wrap(frame, sprite->maskCount)].data;
}

bool CSprite::PreciseCollisionRectangle(int32_t frame, const int32_t bbox[4], int32_t x, int32_t y, float xscale,
                                        float yscale, float angle, const int32_t rect[4])
{
    const uint8_t* mask = ShapeMask(this, frame);
    // Without masks the sprite counts as solid and the answer is yes, with no look at the
    // rectangle. The caller must already have found that the boxes meet.
    if (!masksBuilt || maskCount <= 0) return true;
    if (numb <= 0 || !mask) return false;
    const ShapeMap map(this, mask, x, y, xscale, yscale, angle);
    Area area{std::max(bbox[0], rect[0]), std::max(bbox[1], rect[1]), std::min(bbox[2], rect[2]),
              std::min(bbox[3], rect[3])};
    // Done in the plain form alone, since a scaled or rotated frame covers other room pixels than
    // this clip assumes.
    if (map.plain) area.ClipToFrame(this, x, y);
    for (int64_t j = area.top; j <= area.bottom; ++j)
        for (int64_t i = area.left; i <= area.right; ++i)
            if (map.Pixel(i, j)) return true;
    return false;
}

bool CSprite::PreciseCollisionEllipse(int32_t frame, const int32_t bbox[4], int32_t x, int32_t y, float xscale,
                                      float yscale, float angle, const int32_t rect[4])
{
    const uint8_t* mask = ShapeMask(this, frame);
    if (!masksBuilt || maskCount <= 0) return true;
    if (numb <= 0 || !mask) return false;
    const ShapeMap map(this, mask, x, y, xscale, yscale, angle);
    // Widened before adding, so large coordinates cannot overflow. A rectangle from 10 to 20 has
    // centre 15 and half-axis 5; on the centre row column 10 gives exactly 1.0 and still counts.
    const int64_t cx = (int64_t{rect[0]} + rect[2]) / 2, cy = (int64_t{rect[1]} + rect[3]) / 2;
    const int64_t a = (int64_t{rect[2]} - rect[0]) / 2, b = (int64_t{rect[3]} - rect[1]) / 2;
    // A half-axis of 0 (a rectangle one or two pixels across) keeps only its centre line.
    auto term = [](int64_t d, int64_t half)
    {
        // The 2.0 is above the limit of 1.0 on its own, so the other axis cannot bring the pixel
        // back in.
        if (half == 0) return d == 0 ? 0.0 : 2.0;
        const double q = static_cast<double>(d) / static_cast<double>(half);
        return q * q;
    };
    Area area{std::max(bbox[0], rect[0]), std::max(bbox[1], rect[1]), std::min(bbox[2], rect[2]),
              std::min(bbox[3], rect[3])};
    if (map.plain) area.ClipToFrame(this, x, y);
    // The ellipse is tested first, so the mapping into the frame is worked out just for pixels
    // inside it.
    for (int64_t j = area.top; j <= area.bottom; ++j)
        for (int64_t i = area.left; i <= area.right; ++i)
            if (term(i - cx, a) + term(j - cy, b) <= 1.0 && map.Pixel(i, j)) return true;
    return false;
}

// The box is not consulted: a point off the frame fails the range test in HitReal.
bool CSprite::PreciseCollisionPoint(int32_t frame, const int32_t[4], int32_t x, int32_t y, float xscale, float yscale,
                                    float angle, int32_t px, int32_t py)
{
    const uint8_t* mask = ShapeMask(this, frame);
    if (!masksBuilt || maskCount <= 0) return true;
    if (numb <= 0 || !mask) return false;
    const ShapeMap map(this, mask, x, y, xscale, yscale, angle);
    // Leaves out the rotation but keeps the half-pixel offsets. With x 10, xscale 2 and origin 0,
    // px 13 gives 3.5 / 2 = 1.75 and so column 1.
    if (std::fabs(angle) < 0.0001f)
    {
        const float dx = static_cast<float>(px) - (static_cast<float>(x) - 0.5f);
        const float dy = static_cast<float>(py) - (static_cast<float>(y) - 0.5f);
        return map.HitReal(dx / xscale + static_cast<float>(xOrigin), dy / yscale + static_cast<float>(yOrigin));
    }
    return map.RotatedPoint(static_cast<float>(px), static_cast<float>(py));
}

bool CSprite::PreciseCollisionLine(int32_t frame, const int32_t bbox[4], int32_t x, int32_t y, float xscale,
                                   float yscale, float angle, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    // A level or upright line, or a single point, is a rectangle one pixel thick. Sending these
    // away also means that both spans below are nonzero, so the slope divisions are sound.
    if (x1 == x2 || y1 == y2)
    {
        const int32_t rect[4] = {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
        return PreciseCollisionRectangle(frame, bbox, x, y, xscale, yscale, angle, rect);
    }
    const uint8_t* mask = ShapeMask(this, frame);
    if (!masksBuilt || maskCount <= 0) return true;
    if (numb <= 0 || !mask) return false;
    const ShapeMap map(this, mask, x, y, xscale, yscale, angle);
    // Widened before subtracting, because the distance between two 32-bit coordinates may not fit
    // in 32 bits.
    const int64_t spanX = std::llabs(static_cast<int64_t>(x2) - x1), spanY = std::llabs(static_cast<int64_t>(y2) - y1);
    // Walks along the longer axis, so the other coordinate moves by at most one pixel a step and
    // the line has no gaps. From (0, 0) to (3, 9) it goes by rows with slope 1/3, and row 6 is
    // tested at x = 2.
    if (spanX < spanY)
    {
        // Row by row from the end with the lower y.
        if (y1 > y2)
        {
            // Both coordinates are swapped, so it stays the same line walked from its other end.
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        const float slope = static_cast<float>(static_cast<int64_t>(x2) - x1) / static_cast<float>(spanY);
        // Limits the rows alone; a point left or right of the sprite fails inside the frame
        // lookup.
        const int64_t top = std::max(y1, bbox[1]), bottom = std::min(y2, bbox[3]);
        for (int64_t j = top; j <= bottom; ++j)
        {
            // Measured from the line's own end and not from the clipped top, so clipping does not
            // shift the line.
            const float at = static_cast<float>(x1) + static_cast<float>(j - y1) * slope;
            if (map.RotatedPoint(at, static_cast<float>(j))) return true;
        }
        return false;
    }
    // Column by column from the end with the lower x.
    if (x1 > x2)
    {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    // Lines with equal spans come here as well: from (0, 5) to (5, 0) the slope is -1, and column
    // 2 is tested at y = 3.
    const float slope = static_cast<float>(static_cast<int64_t>(y2) - y1) / static_cast<float>(spanX);
    const int64_t left = std::max(x1, bbox[0]), right = std::min(x2, bbox[2]);
    for (int64_t i = left; i <= right; ++i)
    {
        const float at = static_cast<float>(y1) + static_cast<float>(i - x1) * slope;
        if (map.RotatedPoint(static_cast<float>(i), at)) return true;
    }
    return false;
}

// Must run before the first precise test or mask build made through these hooks, since none of the
// four leads here until it has.
void SpriteMask_InstallHooks()
{
    InstancePrecise.spriteSprite = HookSpriteSprite;
    InstancePrecise.spriteShape = HookSpriteShape;
    InstancePrecise.spritePoint = HookSpritePoint;
    SpriteHooks.buildMasks = HookBuildMasks;
}
