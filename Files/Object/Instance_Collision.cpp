// Instance_Collision: instance bounding boxes, rotated-box tests by separating axes, and the
// instance tests against instances, rectangles, ellipses, lines and points.
#include "Files/Object/Instance_Collision.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Files/Code/Code_Main.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Option/Option_Main.h"
#include "Files/Room/Room_CollisionTree.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Debug/Profiler.h"

// Decides whether an instance touches another instance or a shape, going from cheap tests to
// costly ones. A test first refreshes the bounding box, which is recomputed only when its dirty
// bit is set unless a skeleton supplies it, and rejects on that box. Next comes the rotated box,
// compared by separating axes, and last the pixel or skeleton test reached through the function
// pointers held here. A test pointer that is null counts as a hit, so the coarser answer stands.
// Box edges are inclusive whole pixels, which is why comparisons add 1 to the right and bottom.
InstancePreciseTests InstancePrecise{};

namespace
{
constexpr float PI_F = 3.1415927f;


// R and Collision_RoundPosition both ask this, so box edges and instance positions follow the same
// rounding. The compatibility option wins over the tree option: 2.7 becomes 2 only with the tree
// on and compatibility off, otherwise 3.
bool TruncatePositions()
{
    return GameOptions.collisionTree && !GameOptions.collisionCompatibility;
}

// Box edges: truncated toward zero with the collision-tree option alone, else rounded.
// Edges beyond the integer range stay at its ends, NaN gives 0 (positions, scales and
// angles come from game code and may be anything).
int32_t R(double v)
{
    return Real_SaturateToInt32(TruncatePositions() ? std::trunc(v) : std::nearbyint(v));
}

// One less, held at the bottom of the range.
int32_t OneLess(int32_t v)
{
    // A saturated edge can be INT32_MIN, where a plain v - 1 would be signed overflow.
    return v == INT32_MIN ? v : v - 1;
}

// The difference of two sprite words (which may lie anywhere in the range) as a float.
float Difference(int32_t a, int32_t b)
{
    // Subtracting in 64 bits keeps extreme words from overflowing before the conversion to float.
    return static_cast<float>(static_cast<int64_t>(a) - static_cast<int64_t>(b));
}

// Nearest, halves to even; like the box edges, beyond the integer range at its ends and NaN
// at 0 (a shape corner past the range still covers the pixels up to it).
int32_t Round(double v)
{
    // Unlike R, this ignores the collision options: 2.5 gives 2 and 3.5 gives 4 whatever they are.
    return Real_SaturateToInt32(std::nearbyint(v));
}

// Accepts null, so callers can pass a failed sprite lookup straight in. A sprite without frames
// can still size a bounding box, but the tests that ask here report no hit for it.
bool HasFrames(const CSprite* sprite)
{
    return sprite && sprite->numb > 0;
}

// Sprites of this kind get the rotated-box test even when the caller did not ask for precision.
// The sprite must not be null; callers check HasFrames first.
bool MaskIsRotated(const CSprite* sprite)
{
    return sprite->maskKind == 2;
}

void BoxOf(const CInstance* instance, int32_t box[4])
{
    box[0] = instance->bbox_left;
    box[1] = instance->bbox_top;
    box[2] = instance->bbox_right;
    box[3] = instance->bbox_bottom;
}

// Drops the fraction, so an image_index of 3.9 is frame 3. The result is not wrapped to the
// sprite's frame count here.
int32_t Frame(const CInstance* instance)
{
    return Real_TruncToInt32(std::trunc(static_cast<double>(instance->image_index)));
}

// The instance's box corners before rotation, relative to its position, in sprite order.
void LocalExtent(const CInstance* instance, const CSprite* s, float* x0, float* x1, float* y0, float* y1)
{
    // The 1 is added before scaling, so the far side of the last pixel scales too: columns 0 to 15
    // with origin 8 and scale 2 give -16 to 16. A negative scale makes x0 greater than x1, so
    // callers must not assume an order.
    const float xo = static_cast<float>(s->xOrigin), yo = static_cast<float>(s->yOrigin);
    *x0 = (static_cast<float>(std::min(s->bboxLeft, s->bboxRight)) - xo) * instance->image_xscale;
    *x1 = (static_cast<float>(std::max(s->bboxLeft, s->bboxRight)) - xo + 1.0f) * instance->image_xscale;
    *y0 = (static_cast<float>(std::min(s->bboxTop, s->bboxBottom)) - yo) * instance->image_yscale;
    *y1 = (static_cast<float>(std::max(s->bboxTop, s->bboxBottom)) - yo + 1.0f) * instance->image_yscale;
}

// Reduces the box to the interval it covers along the axis. Starting from corner 0 avoids any
// sentinel value.
void Project(const RotatedBox& box, const BoxNormal& n, double* lo, double* hi)
{
    *lo = *hi = n.x * box.x[0] + n.y * box.y[0];
    for (int i = 1; i < 4; ++i)
    {
        double p = n.x * box.x[i] + n.y * box.y[i];
        *lo = std::min(*lo, p);
        *hi = std::max(*hi, p);
    }
}

// Corners run round the outline, because RotatedBox_EdgeNormals takes sides 0-1 and 1-2 as
// neighbours. The two given corners may come in either order.
RotatedBox BoxFromRectangle(double x1, double y1, double x2, double y2)
{
    return RotatedBox{{x1, x2, x2, x1}, {y1, y1, y2, y2}};
}

// The boxes of both kinds brought up to date before a test.
void Refresh(CInstance* instance)
{
    instance->RefreshBoundingBox();
}

// Both boxes include their last pixel: a right edge of 10 overlaps a left edge of 10, but not one
// of 11.
bool BoxesOverlap(const CInstance* self, const CInstance* other)
{
    return other->bbox_left < self->bbox_right + 1 && other->bbox_right >= self->bbox_left &&
           other->bbox_top < self->bbox_bottom + 1 && other->bbox_bottom >= self->bbox_top;
}

// The shape's bounding rectangle misses the box (or the instance is being destroyed).
bool RejectRectangle(const CInstance* i, float x1, float y1, float x2, float y2)
{
    // The corners may come in any order. With bbox_right at 9, a shape starting at 9.9 still hits
    // and one starting at 10 misses. Adding 1 after the conversion to float cannot overflow an
    // integer edge.
    return std::min(x1, x2) >= static_cast<float>(i->bbox_right) + 1.0f || std::max(x1, x2) < static_cast<float>(i->bbox_left) ||
           std::min(y1, y2) >= static_cast<float>(i->bbox_bottom) + 1.0f || std::max(y1, y2) < static_cast<float>(i->bbox_top) ||
           (i->instFlags & INSTANCE_FLAG_MARKED);
}

// The shape codes are 0 for a rectangle, 1 for an ellipse and 2 for a line. For the first two,
// rect holds sorted corners; for a line it holds the two end points, whose y values may be in
// either order.
bool PreciseSpriteShape(CInstance* self, CSprite* sprite, int32_t shape, const int32_t rect[4])
{
    if (!InstancePrecise.spriteShape) return true;
    int32_t box[4];
    BoxOf(self, box);
    return InstancePrecise.spriteShape(sprite, shape, Frame(self), box, Round(self->x), Round(self->y), self->image_xscale,
                                       self->image_yscale, self->image_angle, rect);
}

// Uses the same shape codes as PreciseSpriteShape, but passes the coordinates on as unrounded
// floats.
bool PreciseSkeletonShape(CInstance* self, int32_t shape, float x1, float y1, float x2, float y2)
{
    return InstancePrecise.skeletonShape ? InstancePrecise.skeletonShape(self, shape, x1, y1, x2, y2) : true;
}
} // namespace

// A mask index of 0 or more replaces the instance's own sprite for collisions, including its
// origin and box. The result can be null, which callers must handle.
CSprite* Instance_CollisionSprite(const CInstance* instance)
{
    return Sprite_Get(instance->mask_index >= 0 ? instance->mask_index : instance->sprite_index);
}

// Writes the four edges, the precise bit and the dirty bit from the collision sprite, position,
// scales and angle. With notify false the collision tree is not told, so the caller has to deal
// with that itself.
void Compute_BoundingBox(CInstance* instance, bool notify)
{
    ProfileScope region(PROFILE_REGION, PROFILE_COMPUTE_BOUNDING_BOX);
    // Kept before the edges are overwritten, since the tree is handed the old box along with the
    // instance.
    const CollisionBox previous{instance->bbox_left, instance->bbox_top, instance->bbox_right, instance->bbox_bottom};
    CSprite* s = Instance_CollisionSprite(instance);
    const float x = instance->x, y = instance->y;
    // Without a sprite the box is the single pixel at the truncated position, whatever the
    // rounding options say.
    if (!s)
    {
        instance->bbox_left = instance->bbox_right = Real_SaturateToInt32(std::trunc(static_cast<double>(x)));
        instance->bbox_top = instance->bbox_bottom = Real_SaturateToInt32(std::trunc(static_cast<double>(y)));
        instance->instFlags &= ~(INSTANCE_FLAG_PRECISE | INSTANCE_FLAG_BBOX_DIRTY);
        return;
    }
    int32_t& left = instance->bbox_left;
    int32_t& top = instance->bbox_top;
    int32_t& right = instance->bbox_right;
    int32_t& bottom = instance->bbox_bottom;
    if (instance->image_angle == 0.0f)
    {
        const float w = Difference(s->bboxRight, s->bboxLeft) + 1.0f;
        const float h = Difference(s->bboxBottom, s->bboxTop) + 1.0f;
        left = R(Difference(s->bboxLeft, s->xOrigin) * instance->image_xscale + x);
        // The right edge is measured from the rounded left edge, so the fraction of x does not
        // change the width. With columns 0 to 15, origin 8, scale 1 and x 100.4, left is 92 and
        // right is 108, then 107 once made inclusive.
        right = R(w * instance->image_xscale + static_cast<float>(left));
        // A negative scale builds the box backwards: scale -1 at x 100 in the same example gives
        // 108 and 92. The swap must come before OneLess, or the wrong edge would lose the pixel.
        if (right < left) std::swap(left, right);
        top = R(Difference(s->bboxTop, s->yOrigin) * instance->image_yscale + y);
        bottom = R(h * instance->image_yscale + static_cast<float>(top));
        if (bottom < top) std::swap(top, bottom);
        right = OneLess(right);
        bottom = OneLess(bottom);
    }
    else
    {
        float x0, x1, y0, y1;
        LocalExtent(instance, s, &x0, &x1, &y0, &y1);
        const double a = static_cast<double>(instance->image_angle * PI_F / 180.0f);
        const float c = static_cast<float>(std::cos(a)), sn = static_cast<float>(std::sin(a));
        // A corner turns to (c*x + sn*y, c*y - sn*x), with y pointing down. The x and y terms vary
        // independently, so their separate minima add up to the minimum over four corners. An
        // extent of -8..8 by -2..2 turned 90 degrees at (100, 50) gives left 98, right 101, top 42
        // and bottom 57.
        left = R(x + std::min(c * x0, c * x1) + std::min(sn * y0, sn * y1));
        right = OneLess(R(x + std::max(c * x0, c * x1) + std::max(sn * y0, sn * y1)));
        top = R(y + std::min(c * y0, c * y1) - std::max(sn * x0, sn * x1));
        bottom = OneLess(R(y + std::max(c * y0, c * y1) - std::min(sn * x0, sn * x1)));
    }
    // Copied into the instance flags so that the shape tests can read one bit, which
    // RefreshBoundingBox also sets for skeleton boxes.
    if (s->precise)
        instance->instFlags |= INSTANCE_FLAG_PRECISE;
    else
        instance->instFlags &= ~INSTANCE_FLAG_PRECISE;
    // Box and flags are final before the tree is called, so the instance no longer reads as out of
    // date there.
    instance->instFlags &= ~INSTANCE_FLAG_BBOX_DIRTY;
    if (notify) CollisionTree_Update(instance, &previous);
}

// The skeleton is asked on every call, not only when the dirty bit is set. A box from it clears
// that bit, which skips the sprite calculation; if it supplies none, the sprite box is recomputed
// only when dirty.
void CInstance::RefreshBoundingBox()
{
    if (GetSkeleton() && InstancePrecise.skeletonBox)
    {
        int32_t box[4];
        if (InstancePrecise.skeletonBox(this, box))
        {
            bbox_left = box[0];
            bbox_top = box[1];
            bbox_right = box[2];
            bbox_bottom = box[3];
            instFlags = (instFlags & ~INSTANCE_FLAG_BBOX_DIRTY) | INSTANCE_FLAG_PRECISE;
        }
    }
    if (instFlags & INSTANCE_FLAG_BBOX_DIRTY) Compute_BoundingBox(this, true);
}

// Gives the box in unrounded room coordinates, or all zeros without a sprite; the collision tests
// check HasFrames before they get here.
RotatedBox Instance_GetRotatedBox(const CInstance* instance)
{
    RotatedBox box{};
    const CSprite* s = Instance_CollisionSprite(instance);
    if (!s) return box;
    float x0, x1, y0, y1;
    LocalExtent(instance, s, &x0, &x1, &y0, &y1);
    // The angle is negated so that the usual rotation formula below turns the same way as
    // Compute_BoundingBox does with y pointing down.
    const double a = static_cast<double>(instance->image_angle * -PI_F / 180.0f);
    const double c = std::cos(a), sn = std::sin(a);
    // The half-pixel shift puts whole coordinates at pixel centres: an unrotated extent of -8..8
    // at x 100 spans 91.5 to 107.5, which is pixels 92 to 107.
    const double X = static_cast<double>(instance->x) - 0.5, Y = static_cast<double>(instance->y) - 0.5;
    const double xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
    for (int i = 0; i < 4; ++i)
    {
        box.x[i] = c * xs[i] - sn * ys[i] + X;
        box.y[i] = c * ys[i] + sn * xs[i] + Y;
    }
    return box;
}

// Two neighbouring sides are enough because opposite sides are parallel. A side from (0, 0) to (4,
// 0) gives the normal (0, 1). A side of zero length divides zero by zero and gives a NaN normal.
void RotatedBox_EdgeNormals(const RotatedBox& box, BoxNormal normals[2])
{
    for (int e = 0; e < 2; ++e)
    {
        const double dx = box.x[e + 1] - box.x[e], dy = box.y[e + 1] - box.y[e];
        const double length = static_cast<float>(std::sqrt(dx * dx + dy * dy));
        normals[e] = BoxNormal{-dy / length, dx / length};
    }
}

// Two convex shapes are apart when their projections on some side's normal do not overlap, so one
// such axis settles it. A NaN axis makes both comparisons false and therefore separates nothing.
bool RotatedBox_Overlap(const RotatedBox& a, const RotatedBox& b)
{
    BoxNormal axes[4];
    RotatedBox_EdgeNormals(a, axes);
    RotatedBox_EdgeNormals(b, axes + 2);
    for (const BoxNormal& n : axes)
    {
        double aLo, aHi, bLo, bHi;
        Project(a, n, &aLo, &aHi);
        Project(b, n, &bLo, &bHi);
        // Intervals that merely touch count as apart, so boxes sharing only an edge do not
        // overlap.
        if (aHi <= bLo || aLo >= bHi) return false;
    }
    return true;
}

// Squeezes x until the ellipse is a circle: half sizes 20 and 10 give k = 0.5, and a box side at x
// 30 moves to 15. halfWidth must not be zero; CollisionEllipse sends flat shapes to the rectangle
// test instead.
bool RotatedBox_OverlapEllipse(const RotatedBox& box, double cx, double cy, double halfWidth, double halfHeight)
{
    const double k = std::fabs(halfHeight / halfWidth);
    const double radius = std::fabs(halfHeight);
    RotatedBox scaled = box;
    for (double& x : scaled.x)
        x *= k;
    cx *= k;
    BoxNormal normals[2];
    // Taken after the scaling, which changes the directions of a rotated box's sides. Opposite
    // sides stay parallel, so two normals still do.
    RotatedBox_EdgeNormals(scaled, normals);
    for (const BoxNormal& n : normals)
    {
        double lo, hi;
        Project(scaled, n, &lo, &hi);
        const double p = n.x * cx + n.y * cy;
        // The normals have unit length, so the circle covers exactly p - radius to p + radius on
        // the axis.
        if (p - radius >= hi || p + radius <= lo) return false;
    }
    return true;
}

bool RotatedBox_OverlapSegment(const RotatedBox& box, double x1, double y1, double x2, double y2)
{
    BoxNormal axes[3];
    RotatedBox_EdgeNormals(box, axes);
    const double length = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
    // The segment's own normal catches a slanted line that passes a corner, which the box axes
    // alone would miss. Both ends project to the same value on it. A segment of zero length gives
    // NaN here and leaves the decision to the box axes.
    axes[2] = BoxNormal{-(y2 - y1) / length, (x2 - x1) / length};
    for (const BoxNormal& n : axes)
    {
        double lo, hi;
        Project(box, n, &lo, &hi);
        const double p1 = n.x * x1 + n.y * y1, p2 = n.x * x2 + n.y * y2;
        if (hi <= std::min(p1, p2) || std::max(p1, p2) <= lo) return false;
    }
    return true;
}

bool RotatedBox_ContainsPoint(const RotatedBox& box, double x, double y)
{
    BoxNormal normals[2];
    RotatedBox_EdgeNormals(box, normals);
    for (const BoxNormal& n : normals)
    {
        double lo, hi;
        Project(box, n, &lo, &hi);
        const double p = n.x * x + n.y * y;
        // A point on an edge is outside. Written as a negation, the test also fails for NaN, so a
        // box with a zero-length side contains no point.
        if (!(p > lo && p < hi)) return false;
    }
    return true;
}

bool Instance_RotatedOverlapInstance(const CInstance* a, const CInstance* b)
{
    return RotatedBox_Overlap(Instance_GetRotatedBox(a), Instance_GetRotatedBox(b));
}

bool Instance_RotatedOverlapRectangle(const CInstance* instance, float x1, float y1, float x2, float y2)
{
    return RotatedBox_Overlap(Instance_GetRotatedBox(instance), BoxFromRectangle(x1, y1, x2, y2));
}

// Turns the corner pair into a centre and half sizes: (10, 20) and (50, 40) become centre (30, 30)
// with halves 20 and 10. The corners may come in any order.
bool Instance_RotatedOverlapEllipse(const CInstance* instance, float x1, float y1, float x2, float y2)
{
    return RotatedBox_OverlapEllipse(Instance_GetRotatedBox(instance), (static_cast<double>(x1) + x2) / 2,
                                     (static_cast<double>(y1) + y2) / 2, std::fabs(static_cast<double>(x1) - x2) / 2,
                                     std::fabs(static_cast<double>(y2) - y1) / 2);
}

bool Instance_RotatedOverlapLine(const CInstance* instance, float x1, float y1, float x2, float y2)
{
    return RotatedBox_OverlapSegment(Instance_GetRotatedBox(instance), x1, y1, x2, y2);
}

bool Instance_RotatedOverlapPoint(const CInstance* instance, float x, float y)
{
    return RotatedBox_ContainsPoint(Instance_GetRotatedBox(instance), x, y);
}

bool Rect_ContainsPointInEllipse(const int32_t rect[4], double x, double y)
{
    // Sums and spans in 64 bits: the rounded corners may lie anywhere in the 32-bit range.
    const int64_t left = rect[0], top = rect[1], right = rect[2], bottom = rect[3];
    const double cx = static_cast<double>((left + right) / 2), cy = static_cast<double>((top + bottom) / 2);
    // Whole-number halves: a span of 11 gives a radius of 5. A span of 0 or 1 gives radius 0, and
    // the division then yields infinity or NaN, so no point counts as inside.
    const double rx = static_cast<double>((right - left) / 2), ry = static_cast<double>((bottom - top) / 2);
    const double dx = (x - cx) / rx, dy = (y - cy) / ry;
    return dx * dx + dy * dy <= 1.0;
}

// Used for the positions handed to the sprite-against-sprite test, so that they follow the
// rounding of the box edges; the shape tests use Round instead.
int32_t Collision_RoundPosition(float v)
{
    return TruncatePositions() ? Real_TruncToInt32(std::trunc(static_cast<double>(v))) : Round(v);
}

bool Collision_Instance(CInstance* self, CInstance* other, bool precise)
{
    ProfileScope region(PROFILE_REGION, PROFILE_COLLISION_INSTANCE);
    if (self == other || (self->instFlags & INSTANCE_FLAG_MARKED) || (other->instFlags & INSTANCE_FLAG_MARKED))
        return false;
    // An explicit mask takes precedence over the skeleton. When only other has a usable skeleton
    // the arguments are swapped, because CollisionSkeleton expects the skeleton's owner first.
    if (self->mask_index < 0 && self->GetSkeleton()) return CInstance::CollisionSkeleton(self, other, precise);
    if (other->mask_index < 0 && other->GetSkeleton()) return CInstance::CollisionSkeleton(other, self, precise);
    Refresh(self);
    Refresh(other);
    if (!BoxesOverlap(self, other)) return false;
    CSprite* a = Instance_CollisionSprite(self);
    CSprite* b = Instance_CollisionSprite(other);
    if (!HasFrames(a) || !HasFrames(b)) return false;
    const bool anyPrecise = a->precise || b->precise;
    // The rotated boxes matter for masks of the rotated kind even in a coarse test, and otherwise
    // serve as a cheaper rejection before the pixel test. One precise sprite of the two is enough
    // to ask for that test.
    if ((MaskIsRotated(a) || MaskIsRotated(b) || (precise && anyPrecise)) &&
        !Instance_RotatedOverlapInstance(self, other))
        return false;
    if (!precise || !anyPrecise) return true;
    if (!InstancePrecise.spriteSprite) return true;
    int32_t boxA[4], boxB[4];
    BoxOf(self, boxA);
    BoxOf(other, boxB);
    return InstancePrecise.spriteSprite(a, Frame(self), boxA, Collision_RoundPosition(self->x),
                                        Collision_RoundPosition(self->y), self->image_xscale, self->image_yscale,
                                        self->image_angle, b, Frame(other), boxB, Collision_RoundPosition(other->x),
                                        Collision_RoundPosition(other->y), other->image_xscale, other->image_yscale,
                                        other->image_angle);
}

// Leaves out the checks for identical and marked instances, which Collision_Instance makes before
// calling. Other needs a collision sprite with frames, even if it has a skeleton too.
bool CInstance::CollisionSkeleton(CInstance* self, CInstance* other, bool precise)
{
    Refresh(self);
    Refresh(other);
    if (!BoxesOverlap(self, other)) return false;
    CSprite* otherSprite = Instance_CollisionSprite(other);
    if (!HasFrames(otherSprite)) return false;
    // Reads sprite_index directly: Collision_Instance comes here only when self has no mask.
    CSprite* selfSprite = Sprite_Get(self->sprite_index);
    if (!precise || !((selfSprite && selfSprite->precise) || otherSprite->precise)) return true;
    // The skeleton tests other's skeleton when it has one, else other's sprite.
    return InstancePrecise.skeletonInstance ? InstancePrecise.skeletonInstance(self, other) : true;
}

bool CInstance::CollisionRectangle(float x1, float y1, float x2, float y2, bool precise)
{
    Refresh(this);
    if (RejectRectangle(this, x1, y1, x2, y2)) return false;
    CSprite* s = Instance_CollisionSprite(this);
    if (!HasFrames(s)) return false;
    if (MaskIsRotated(s) && !Instance_RotatedOverlapRectangle(this, x1, y1, x2, y2)) return false;
    // Tests the instance's bit rather than the sprite's field, so a box supplied by a skeleton
    // counts as precise whatever its sprite says.
    if (!precise || !(instFlags & INSTANCE_FLAG_PRECISE)) return true;
    if (skeleton) return PreciseSkeletonShape(this, 0, x1, y1, x2, y2);
    const int32_t rect[4] = {Round(std::min(x1, x2)), Round(std::min(y1, y2)), Round(std::max(x1, x2)),
                             Round(std::max(y1, y2))};
    return PreciseSpriteShape(this, s, 0, rect);
}

bool CInstance::CollisionEllipse(float x1, float y1, float x2, float y2, bool precise)
{
    Refresh(this);
    if (RejectRectangle(this, x1, y1, x2, y2)) return false;
    // Corners such as 10.2 and 10.4 round to the same column. Such a flat ellipse is tested as a
    // rectangle, which keeps zero radii out of the divisions further on.
    if (Round(x1) == Round(x2) || Round(y1) == Round(y2)) return CollisionRectangle(x1, y1, x2, y2, precise);
    const int32_t rect[4] = {Round(std::min(x1, x2)), Round(std::min(y1, y2)), Round(std::max(x1, x2)),
                             Round(std::max(y1, y2))};
    const float cx = (x1 + x2) * 0.5f, cy = (y1 + y2) * 0.5f;
    // The bounding rectangles already overlap here. If the centre lies within the box's columns or
    // rows, the ellipse reaches the box straight along that direction; otherwise the nearest point
    // of the box is a corner, so testing the four corners is enough.
    const bool touches =
        (cx >= static_cast<float>(bbox_left) && cx <= static_cast<float>(bbox_right)) ||
        (cy >= static_cast<float>(bbox_top) && cy <= static_cast<float>(bbox_bottom)) ||
        Rect_ContainsPointInEllipse(rect, bbox_left, bbox_top) || Rect_ContainsPointInEllipse(rect, bbox_left, bbox_bottom) ||
        Rect_ContainsPointInEllipse(rect, bbox_right, bbox_top) || Rect_ContainsPointInEllipse(rect, bbox_right, bbox_bottom);
    if (!touches) return false;
    CSprite* s = Instance_CollisionSprite(this);
    if (!HasFrames(s)) return false;
    if (MaskIsRotated(s) && !Instance_RotatedOverlapEllipse(this, x1, y1, x2, y2)) return false;
    if (!precise || !(instFlags & INSTANCE_FLAG_PRECISE)) return true;
    if (skeleton) return PreciseSkeletonShape(this, 1, x1, y1, x2, y2);
    return PreciseSpriteShape(this, s, 1, rect);
}

bool CInstance::CollisionLine(float x1, float y1, float x2, float y2, bool precise)
{
    Refresh(this);
    if (RejectRectangle(this, x1, y1, x2, y2)) return false;
    // Ordering the ends by x lets the clipping treat x1 as the left end. The y values are swapped
    // too, so the line stays the same.
    if (x1 > x2)
    {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const float left = static_cast<float>(bbox_left), right = static_cast<float>(bbox_right);
    if (left > x1)
    {
        // Moves the end along the line to the box edge. Adding 1 to both spans keeps the divisor
        // at 1 or more, even for a vertical line. For (0, 0) to (9, 9) and a box from 5 to 7, the
        // start becomes (5, 5) and the end (8, 8).
        y1 += (y2 - y1 + 1.0f) / (x2 - x1 + 1.0f) * (left - x1);
        x1 = left;
    }
    if (right + 1.0f < x2)
    {
        y2 += (y2 - y1 + 1.0f) / (x2 - x1 + 1.0f) * (right + 1.0f - x2);
        x2 = right + 1.0f;
    }
    const float top = static_cast<float>(bbox_top), bottom = static_cast<float>(bbox_bottom);
    // Only meaningful after the clipping: a long line may overlap the box's rows elsewhere, yet
    // pass wholly above or below it within its columns.
    if ((y1 < top && y2 < top) || (y1 >= bottom + 1.0f && y2 >= bottom + 1.0f)) return false;
    CSprite* s = Instance_CollisionSprite(this);
    if (!HasFrames(s)) return false;
    if (MaskIsRotated(s) && !Instance_RotatedOverlapLine(this, x1, y1, x2, y2)) return false;
    if (!precise || !(instFlags & INSTANCE_FLAG_PRECISE)) return true;
    if (skeleton) return PreciseSkeletonShape(this, 2, x1, y1, x2, y2);
    const int32_t rect[4] = {Round(x1), Round(y1), Round(x2), Round(y2)};
    return PreciseSpriteShape(this, s, 2, rect);
}

bool CInstance::CollisionPoint(float px, float py, bool precise)
{
    Refresh(this);
    // Half open like the other tests: with bbox_right at 9, a point at 9.9 is inside and one at 10
    // is not.
    if (px >= static_cast<float>(bbox_right) + 1.0f || px < static_cast<float>(bbox_left) ||
        py >= static_cast<float>(bbox_bottom) + 1.0f || py < static_cast<float>(bbox_top) ||
        (instFlags & INSTANCE_FLAG_MARKED))
        return false;
    CSprite* s = Instance_CollisionSprite(this);
    if (!HasFrames(s)) return false;
    if (MaskIsRotated(s) && !Instance_RotatedOverlapPoint(this, px, py)) return false;
    if (!precise || !s->precise) return true;
    // The skeleton test gets the point unrounded, while the sprite test below gets whole pixels
    // for both the point and the instance position.
    if (skeleton) return InstancePrecise.skeletonPoint ? InstancePrecise.skeletonPoint(this, px, py) : true;
    if (!InstancePrecise.spritePoint) return true;
    int32_t box[4];
    BoxOf(this, box);
    return InstancePrecise.spritePoint(s, Frame(this), box, Round(x), Round(y), image_xscale, image_yscale, image_angle,
                                       Round(px), Round(py));
}
