// Sprite_Draw: drawing sprite frames (frame choice, culling against the view, the quad
// writers) and the direct draw calls of compiled game code.
#include "Files/Sprite/Sprite_Draw.h"

#include <algorithm>
#include <cmath>

#include "Files/Code/Code_Main.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Graphics/Graphics_Primitive.h"
#include "Files/Graphics/Graphics_Support.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/RenderStateM.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Main.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Error.h"
#include "Files/Debug/Profiler.h"
#include "Pondrel.h"

namespace
{
// Degrees to the radians the quad writers take, in single precision.
inline float ToRadians(float degrees)
{
    return degrees * 3.14159274f / 180.0f;
}

// The frame of an integer index: the remainder, made non-negative.
inline int32_t WrapFrame(int32_t frame, int32_t count)
{
    // The remainder takes the sign of frame, so with a count of 4, -1 gives -1 here and 3 after
    // the correction, while 9 gives 1. count must not be 0: the callers return on a sprite without
    // frames before they wrap.
    int32_t f = frame % count;
    return f < 0 ? f + count : f;
}

// Frames outside the view are still drawn for version-2 data seen through a camera that is
// not two-dimensional: the cull rectangle does not describe what such a camera shows.
bool CameraShowsAll()
{
    // Older data relies on the rectangle alone. Without an active camera the answer is also false,
    // so the rectangle test decides.
    if (!Runner.version2Data) return false;
    const CCamera* camera = g_CameraManager.GetActiveCamera();
    return camera && !camera->Is2D();
}

// Whether a circle of radius e around (x, y) meets the cull rectangle (recomputed when stale).
bool TouchesCullRect(float x, float y, float e)
{
    // Must come before the bounds are read below, otherwise the test would use the rectangle of an
    // earlier view.
    if (GR_GetCullRect().stale) GR_UpdateCullRect();
    const GR_CullRect& r = GR_GetCullRect();
    // This widens the rectangle by e on each side instead of measuring the distance to a corner,
    // so a circle just off a corner still passes: the test errs towards drawing. With minX 0 and e
    // 16, x = -16 still counts and x = -17 does not.
    return static_cast<float>(r.minX) - e <= x && x <= static_cast<float>(r.maxX) + e &&
           static_cast<float>(r.minY) - e <= y && y <= static_cast<float>(r.maxY) + e;
}

inline bool Visible(float x, float y, float e)
{
    // The camera is asked only when the rectangle test has failed.
    return TouchesCullRect(x, y, e) || CameraShowsAll();
}

// The cull radius scaled by the larger absolute scale, in single precision.
inline float ScaledRadius(int32_t radius, float xscale, float yscale)
{
    const auto r = static_cast<float>(radius);
    // Absolute values keep a mirrored sprite's radius positive: radius 20 at scales -3 and 1 gives
    // 60, not 20 or a negative size that would shrink the cull rectangle.
    return std::max(std::fabs(r * xscale), std::fabs(r * yscale));
}

void ReportDrawFailure(const CSprite* sprite)
{
    // A sprite may have no name, and a null pointer must not reach %s, so an empty string stands
    // in.
    DebugConsole->Printf("Error attempting to draw sprite %s\n", sprite->name ? sprite->name : "");
}

// The frame's texture id when the sprite has no page entries (-1 when it has none).
inline int32_t FrameTextureId(const CSprite* sprite, int32_t frame)
{
    // Tests the upper end alone, so frame must already be wrapped to 0 or more. textureCount is
    // checked separately because it is kept apart from the frame count that the wrapping uses.
    return sprite->frameTextures && frame < sprite->textureCount ? sprite->frameTextures[frame] : -1;
}

// The drawing instance while a skeleton is drawn for it.
struct DrawingSelfScope
{
    // The destructor resets the pointer to null, not to its previous value, so scopes must not be
    // nested: the inner one would leave the outer without its instance. Copying is deleted because
    // a copy's end would clear the pointer early.
    explicit DrawingSelfScope(CInstance* instance) { Instance_DrawingSelf = instance; }
    ~DrawingSelfScope() { Instance_DrawingSelf = nullptr; }
    DrawingSelfScope(const DrawingSelfScope&) = delete;
    DrawingSelfScope& operator=(const DrawingSelfScope&) = delete;
};

// One bitmap frame around the sprite's origin, through its page entry when it has one.
void DrawBitmapFrame(CSprite* sprite, int32_t frame, float x, float y, float xscale, float yscale, float angle,
                     int32_t colour, float alpha)
{
    const auto xo = static_cast<float>(sprite->xOrigin), yo = static_cast<float>(sprite->yOrigin);
    // Page entries win over the sprite's own textures whenever the array exists, even if this
    // frame's entry is null. frame indexes the array unchecked, so callers pass a wrapped one.
    // Degrees become radians at this point.
    const bool drawn =
        sprite->pageEntries
            ? GR_PageEntry_DrawExt(sprite->pageEntries[frame], xo, yo, x, y, xscale, yscale, ToRadians(angle),
                                   colour, alpha)
            : GR_Texture_DrawExt(FrameTextureId(sprite, frame), xo, yo, x, y, xscale, yscale, ToRadians(angle),
                                 colour, alpha);
    if (!drawn) ReportDrawFailure(sprite);
}

void DrawSkeleton(CSprite* sprite, float position, float x, float y, float xscale, float yscale, float angle,
                  int32_t colour, float alpha)
{
    if (SpriteHooks.drawSkeleton) SpriteHooks.drawSkeleton(sprite, position, x, y, xscale, yscale, angle, colour, alpha);
}

void DrawVector(CSprite* sprite, int32_t frame, float xOrigin, float yOrigin, float x, float y, float xscale,
                float yscale, float angle, int32_t colour, float alpha)
{
    if (SpriteHooks.drawVector)
        SpriteHooks.drawVector(sprite, frame, xOrigin, yOrigin, x, y, xscale, yscale, angle, colour, alpha);
}

// Whether a bitmap or vector sprite at (x, y) drawn at these scales lies outside the cull
// area: in 2D only, with the cull bypass off (a skeleton is never culled here).
inline bool CulledAtScale(const CSprite* sprite, float x, float y, float xscale, float yscale)
{
    // The circle is centred on the draw position, so the angle does not matter and is not asked
    // for. The mode and kind tests come first, so the cull rectangle is not refreshed when culling
    // is off.
    return !GR_Get3DMode() && !GR_GetCullBypass() && sprite->kind != SPRITE_KIND_SKELETON &&
           !Visible(x, y, ScaledRadius(sprite->cullRadius, xscale, yscale));
}

// One frame of a bitmap or a vector sprite around its origin (a skeleton draws by its
// animation position instead).
void DrawFrameAtOrigin(CSprite* sprite, int32_t frame, float x, float y, float xscale, float yscale, float angle,
                       int32_t colour, float alpha)
{
    // The else branch takes every other kind as vector, so callers must sort out skeletons and
    // unknown kinds first, as the switches in Draw and DrawForInstance do.
    if (sprite->kind == SPRITE_KIND_BITMAP)
        DrawBitmapFrame(sprite, frame, x, y, xscale, yscale, angle, colour, alpha);
    else
        DrawVector(sprite, frame, static_cast<float>(sprite->xOrigin), static_cast<float>(sprite->yOrigin), x, y,
                   xscale, yscale, angle, colour, alpha);
}

// The frame of a negative subimg in the entry points: the integer part of image_index.
inline int32_t EntryFrame(const CInstance* self, int32_t subimg)
{
    // Any negative subimg means the instance's own frame, not just -1: image_index 2.7 gives 2.
    // Without an instance the negative number passes through and is wrapped later, so -1 then
    // shows the last frame of a bitmap sprite.
    if (subimg >= 0 || !self) return subimg;
    return Real_TruncToInt32(self->image_index);
}
} // namespace

float Sprite_WrapAnimationPosition(float position, float length)
{
    // Also keeps the division below from dividing by zero. Callers pass length 0 when the
    // animation length is unknown, and so get the position back unchanged.
    if (length <= 0.0f) return position;
    const float turns = position / length;
    // Subtracting the floor, not the truncated value, brings negative positions into range too:
    // with length 10, position 25 is 2.5 turns and gives 5, and -3 is -0.3 turns and gives 7.
    return (turns - std::floor(turns)) * length;
}

// ---- The general draw ------------------------------------------------------------------------

void CSprite::Draw(float subimg, float x, float y, float xscale, float yscale, float angle, int32_t colour,
                   float alpha)
{
    ProfileScope region(PROFILE_REGION, PROFILE_SPRITE_DRAW);
    // WrapFrame divides by numb, so this guard must stay ahead of it.
    if (numb <= 0) return;
    if (CulledAtScale(this, x, y, xscale, yscale)) return;
    // Floors before converting, unlike DrawForInstance, which truncates. They differ for negative
    // fractions: with 4 frames, -0.5 becomes -1 and shows frame 3 here, but becomes 0 and shows
    // frame 0 there.
    const int32_t frame = WrapFrame(Real_TruncToInt32(std::floor(subimg)), numb);
    switch (kind)
    {
    case SPRITE_KIND_BITMAP:
    case SPRITE_KIND_VECTOR:
        DrawFrameAtOrigin(this, frame, x, y, xscale, yscale, angle, colour, alpha);
        break;
    case SPRITE_KIND_SKELETON:
    {
        // Set by Draw_Self for the length of its call; Draw_SpriteExt does not set it. With an
        // instance that has a skeleton, the position wraps at that animation's length; otherwise
        // it wraps at the sprite's frame count.
        CInstance* self = Instance_DrawingSelf;
        float position;
        if (self && self->skeleton)
            position = Sprite_WrapAnimationPosition(
                subimg, SpriteHooks.skeletonAnimationFrames ? SpriteHooks.skeletonAnimationFrames(self) : 0.0f);
        else
        {
            const auto n = static_cast<float>(numb);
            // The same wrap as Sprite_WrapAnimationPosition with numb as the length, which is
            // above 0 here: with 4 frames, -1 becomes 3 and 5.5 becomes 1.5. The fraction is kept,
            // since a skeleton is posed by position and not by whole frame.
            position = (subimg / n - std::floor(subimg / n)) * n;
        }
        DrawSkeleton(this, position, x, y, xscale, yscale, angle, colour, alpha);
        break;
    }
    default: break;
    }
}

void CSprite::DrawForInstance(CInstance* instance)
{
    ProfileScope region(PROFILE_REGION, PROFILE_SPRITE_DRAW);
    if (!instance || numb <= 0) return;
    const float x = instance->x, y = instance->y;
    const float xscale = instance->image_xscale, yscale = instance->image_yscale;
    if (CulledAtScale(this, x, y, xscale, yscale)) return;
    const float angle = instance->image_angle;
    const auto colour = static_cast<int32_t>(instance->image_blend);
    const float alpha = instance->image_alpha;
    // Used by the bitmap and vector cases; the skeleton case goes back to image_index to keep its
    // fraction.
    const int32_t frame = WrapFrame(Real_TruncToInt32(instance->image_index), numb);
    switch (kind)
    {
    case SPRITE_KIND_BITMAP:
    case SPRITE_KIND_VECTOR:
        DrawFrameAtOrigin(this, frame, x, y, xscale, yscale, angle, colour, alpha);
        break;
    case SPRITE_KIND_SKELETON:
    {
        // The skeleton service takes no instance argument, so the instance is published through
        // Instance_DrawingSelf and must stay set until DrawSkeleton returns.
        DrawingSelfScope drawing(instance);
        const float length = instance->skeleton && SpriteHooks.skeletonAnimationFrames
                                 ? SpriteHooks.skeletonAnimationFrames(instance)
                                 : 0.0f;
        DrawSkeleton(this, Sprite_WrapAnimationPosition(instance->image_index, length), x, y, xscale, yscale, angle,
                     colour, alpha);
        break;
    }
    default: break;
    }
}

// ---- The simple draw (plain state) -----------------------------------------------------------

void CSprite::DrawSimple(int32_t frame, float x, float y)
{
    ProfileScope region(PROFILE_REGION, PROFILE_SPRITE_DRAW_SIMPLE);
    if (numb <= 0) return;
    // Only a perspective projection switches culling off here; 3D mode does not.
    if (!GR_GetCullBypass() && kind != SPRITE_KIND_SKELETON &&
        !Visible(x, y, static_cast<float>(cullRadius)))
        return;
    const int32_t f = WrapFrame(frame, numb);
    switch (kind)
    {
    case SPRITE_KIND_BITMAP:
    {
        // The plain writers take the top left corner and no origin, so the origin is subtracted
        // here: x 100 with xOrigin 16 gives 84. Plain subtraction is enough because nothing is
        // scaled or turned.
        const float left = x - static_cast<float>(xOrigin), top = y - static_cast<float>(yOrigin);
        const bool drawn = pageEntries ? GR_PageEntry_Draw(pageEntries[f], left, top)
                                       : GR_Texture_Draw(FrameTextureId(this, f), left, top);
        if (!drawn) ReportDrawFailure(this);
        break;
    }
    case SPRITE_KIND_VECTOR:
        // Colour -1 has all bits set, so red, green and blue are each 255: white.
        DrawVector(this, f, static_cast<float>(xOrigin), static_cast<float>(yOrigin), x, y, 1.0f, 1.0f, 0.0f, -1,
                   1.0f);
        break;
    // Passes the frame as given, not the wrapped f: with 4 frames, 9 arrives as position 9.
    case SPRITE_KIND_SKELETON: DrawSkeleton(this, static_cast<float>(frame), x, y, 1.0f, 1.0f, 0.0f, -1, 1.0f); break;
    default: break;
    }
}

void CSprite::DrawForInstanceSimple(CInstance* instance)
{
    if (!instance || numb <= 0) return;
    if (kind == SPRITE_KIND_SKELETON)
    {
        // The skeleton draws the instance's pose, so it goes the general way.
        DrawForInstance(instance);
        return;
    }
    // Of the instance only the frame and position are used; its scale, angle, blend and alpha are
    // ignored. DrawSimple wraps the frame again, which leaves a number already in range unchanged.
    DrawSimple(WrapFrame(Real_TruncToInt32(instance->image_index), numb), instance->x, instance->y);
}

// ---- Parts, stretched, tiled and free corners ------------------------------------------------

void CSprite::DrawGeneral(int32_t frame, float left, float top, float width, float height, float x, float y,
                          float xscale, float yscale, float angle, int32_t c1, int32_t c2, int32_t c3, int32_t c4,
                          float alpha)
{
    // Vector and skeleton sprites return without a message: a part is cut from a bitmap frame.
    if (numb < 1 || kind != SPRITE_KIND_BITMAP) return;
    if (!GR_GetCullBypass())
    {
        // The part's own circle: its centre turned with the part about (x, y).
        const double a = static_cast<double>(angle) * M_PI / 180.0;
        const double c = std::cos(a), s = std::sin(a);
        const double m = std::max(xscale, yscale);
        const double w = width, h = height;
        // Half the width and half the height are turned by the angle, with y pointing down. For a
        // 40 x 30 part at scale 1, angle 0 puts the centre at (x + 20, y + 15) and angle 90 at (x
        // + 15, y - 20). The radius is half the diagonal, here 25, so it covers the part at any
        // angle.
        const auto cx = static_cast<float>(x + (c * w / 2 + s * h / 2) * m);
        const auto cy = static_cast<float>(y - (s * w / 2 - c * h / 2) * m);
        // A part mirrored in both directions still has a circle of positive size.
        const auto radius = static_cast<float>(std::fabs(std::sqrt(w * w + h * h) * m / 2));
        // A culled part returns before the writers run, so it is not reported as a failure.
        if (!Visible(cx, cy, radius)) return;
    }
    const int32_t f = WrapFrame(frame, numb);
    const bool drawn = pageEntries ? GR_PageEntry_DrawGeneral(pageEntries[f], left, top, width, height, x, y, xscale,
                                                              yscale, ToRadians(angle), c1, c2, c3, c4, alpha)
                                   : GR_Texture_DrawGeneral(FrameTextureId(this, f), left, top, width, height, x, y,
                                                            xscale, yscale, ToRadians(angle), c1, c2, c3, c4, alpha);
    if (!drawn) ReportDrawFailure(this);
}

void CSprite::DrawPart(int32_t frame, float left, float top, float width, float height, float x, float y,
                       float xscale, float yscale, int32_t colour, float alpha)
{
    if (numb < 1 || kind != SPRITE_KIND_BITMAP) return;
    const int32_t f = WrapFrame(frame, numb);
    // The sprite's origin is not handed over: (x, y) places the part itself, whatever xOrigin and
    // yOrigin are. The 0.0f is the angle.
    const bool drawn = pageEntries ? GR_PageEntry_DrawPart(pageEntries[f], left, top, width, height, x, y, xscale,
                                                           yscale, 0.0f, colour, alpha)
                                   : GR_Texture_DrawPart(FrameTextureId(this, f), left, top, width, height, x, y,
                                                         xscale, yscale, 0.0f, colour, alpha);
    if (!drawn) ReportDrawFailure(this);
}

void CSprite::DrawStretched(int32_t frame, float x, float y, float w, float h, int32_t colour, float alpha)
{
    // Written as !(w > 0) so that a NaN size is refused along with zero and negative ones. The
    // sprite's own width and height are checked because they are the divisors below.
    if (numb < 1 || !(w > 0.0f) || !(h > 0.0f) || width <= 0 || height <= 0) return;
    const int32_t f = WrapFrame(frame, numb);
    // The target size becomes a scale: a sprite 32 wide drawn at w 80 gets xscale 2.5.
    const float xscale = w / static_cast<float>(width), yscale = h / static_cast<float>(height);
    if (kind == SPRITE_KIND_VECTOR)
    {
        // Origin 0, 0 makes (x, y) the top left corner of the stretched area, as in the bitmap
        // calls below; the sprite's own origin would shift it.
        DrawVector(this, f, 0.0f, 0.0f, x, y, xscale, yscale, 0.0f, colour, alpha);
        return;
    }
    if (kind != SPRITE_KIND_BITMAP) return;
    const bool drawn =
        pageEntries
            ? GR_PageEntry_DrawExt(pageEntries[f], 0.0f, 0.0f, x, y, xscale, yscale, 0.0f, colour, alpha)
            : GR_Texture_DrawExt(FrameTextureId(this, f), 0.0f, 0.0f, x, y, xscale, yscale, 0.0f, colour, alpha);
    if (!drawn) ReportDrawFailure(this);
}

void CSprite::DrawTiled(int32_t frame, float x, float y, float xscale, float yscale, bool htiled, bool vtiled,
                        float areaLeft, float areaTop, float areaWidth, float areaHeight, int32_t colour, float alpha)
{
    if (numb < 1) return;
    const int32_t f = WrapFrame(frame, numb);
    if (kind == SPRITE_KIND_VECTOR)
    {
        // Without the service a vector sprite draws nothing and no failure is reported.
        if (SpriteHooks.drawVectorTiled)
            SpriteHooks.drawVectorTiled(this, f, x, y, xscale, yscale, htiled, vtiled, areaLeft, areaTop, areaWidth,
                                        areaHeight, colour, alpha);
        return;
    }
    // Every other kind goes to the bitmap writers: a skeleton sprite has no texture to tile,
    // so it is reported like any frame without one.
    const auto xo = static_cast<float>(xOrigin), yo = static_cast<float>(yOrigin);
    const bool drawn = pageEntries ? GR_PageEntry_DrawTiled(pageEntries[f], xo, yo, x, y, xscale, yscale, htiled,
                                                            vtiled, areaLeft, areaTop, areaWidth, areaHeight, colour,
                                                            alpha)
                                   : GR_Texture_DrawTiled(FrameTextureId(this, f), xo, yo, x, y, xscale, yscale,
                                                          htiled, vtiled, areaLeft, areaTop, areaWidth, areaHeight,
                                                          colour, alpha);
    if (!drawn) ReportDrawFailure(this);
}

void CSprite::DrawPos(int32_t frame, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                      int32_t colour, float alpha)
{
    // A sprite drawing from its own textures has no page entries and returns silently. The kind is
    // not tested: having entries is what counts.
    if (numb < 1 || !pageEntries) return;
    if (!GR_PageEntry_DrawPos(pageEntries[WrapFrame(frame, numb)], x1, y1, x2, y2, x3, y3, x4, y4, colour, alpha))
        ReportDrawFailure(this);
}

// ---- Entry points of compiled code -------------------------------------------------------------

void Sprite_DrawInstance(CSprite* sprite, CInstance* instance)
{
    if (!sprite || !instance) return;
    // The flag picks the path that ignores the instance's scale, angle, blend and alpha; for a
    // skeleton both paths end in DrawForInstance.
    if (instance->instFlags & INSTANCE_FLAG_SIMPLE_DRAW)
        sprite->DrawForInstanceSimple(instance);
    else
        sprite->DrawForInstance(instance);
}

void Draw_Self(CInstance* self)
{
    if (!Instance_IsInstance(self)) return;
    CSprite* sprite = Sprite_Get(self->sprite_index);
    if (!sprite)
    {
        Error_ReportAction("Trying to draw non-existing sprite.", false);
        return;
    }
    // Draw reads this instance to find a skeleton's animation length, so the scope has to open
    // before the call and last until it returns.
    DrawingSelfScope drawing(self);
    // image_index goes in as a float, so Draw does the flooring and a skeleton keeps the fraction
    // between frames.
    sprite->Draw(self->image_index, self->x, self->y, self->image_xscale, self->image_yscale, self->image_angle,
                 static_cast<int32_t>(self->image_blend), self->image_alpha);
}

void Draw_Sprite(CInstance* self, int32_t sprite, int32_t subimg, float x, float y)
{
    CSprite* s = Sprite_Get(sprite);
    // The index comes from game code and may name no sprite; the return keeps the null pointer
    // from being used after the error is raised.
    if (!s)
    {
        VM_RuntimeError("Unable to render sprite %d\n", sprite);
        return;
    }
    s->DrawSimple(EntryFrame(self, subimg), x, y);
}

void Draw_SpriteExt(CInstance* self, int32_t sprite, int32_t subimg, float x, float y, float xscale, float yscale,
                    float angle, int32_t colour, float alpha)
{
    CSprite* s = Sprite_Get(sprite);
    if (!s)
    {
        VM_RuntimeError("Unable to render sprite %d\n", sprite);
        return;
    }
    // The mask keeps the three colour bytes and drops the top one, so -1 becomes 0xFFFFFF, white.
    // Draw_Self passes image_blend without this mask.
    s->Draw(static_cast<float>(EntryFrame(self, subimg)), x, y, xscale, yscale, angle, colour & 0xFFFFFF, alpha);
}

void Draw_SpritePart(CInstance* self, int32_t sprite, int32_t subimg, float left, float top, float width,
                     float height, float x, float y)
{
    CSprite* s = Sprite_Get(sprite);
    if (!s)
    {
        VM_RuntimeError("Unable to render sprite %d\n", sprite);
        return;
    }
    // Scale 1 and white leave the part's size and colours as they are; transparency comes from the
    // current draw alpha because this call has no alpha argument.
    s->DrawPart(EntryFrame(self, subimg), left, top, width, height, x, y, 1.0f, 1.0f, 0xFFFFFF,
                static_cast<float>(GR_GetDrawAlpha()));
}
