// Instance_Collision: instance bounding boxes, rotated-box tests and instance overlap.
#pragma once

#include <cstdint>

class CInstance;
class CSprite;

// Four corners along the outline of a (possibly rotated) box.
struct RotatedBox
{
    double x[4], y[4];
};

struct BoxNormal
{
    double x, y;
};

// The sprite whose mask the instance collides with: mask_index when set, else sprite_index.
CSprite* Instance_CollisionSprite(const CInstance* instance);

// Recomputes the instance's box; with notify, the collision tree moves the instance's entry
// from its old box to the new one.
void Compute_BoundingBox(CInstance* instance, bool notify);

RotatedBox Instance_GetRotatedBox(const CInstance* instance);
void RotatedBox_EdgeNormals(const RotatedBox& box, BoxNormal normals[2]);
bool RotatedBox_Overlap(const RotatedBox& a, const RotatedBox& b);
bool RotatedBox_OverlapEllipse(const RotatedBox& box, double cx, double cy, double halfWidth, double halfHeight);
bool RotatedBox_OverlapSegment(const RotatedBox& box, double x1, double y1, double x2, double y2);
bool RotatedBox_ContainsPoint(const RotatedBox& box, double x, double y);

bool Instance_RotatedOverlapInstance(const CInstance* a, const CInstance* b);
bool Instance_RotatedOverlapRectangle(const CInstance* instance, float x1, float y1, float x2, float y2);
bool Instance_RotatedOverlapEllipse(const CInstance* instance, float x1, float y1, float x2, float y2);
bool Instance_RotatedOverlapLine(const CInstance* instance, float x1, float y1, float x2, float y2);
bool Instance_RotatedOverlapPoint(const CInstance* instance, float x, float y);

// Do the two instances overlap? Precise tests the masks pixel by pixel where they are precise.
bool Collision_Instance(CInstance* self, CInstance* other, bool precise);

// The ellipse inscribed in the integer rectangle {left, top, right, bottom} contains the point.
bool Rect_ContainsPointInEllipse(const int32_t rect[4], double x, double y);

// Integer positions for the pixel tests: truncated when the collision-tree option is on and
// the compatibility option off, else rounded to nearest (halves to even).
int32_t Collision_RoundPosition(float v);

// The pixel tests of sprite masks and skeletons. They come with the mask and skeleton
// modules; while a hook is null the precise test passes (the box and rotated-box tests
// still apply).
struct InstancePreciseTests
{
    bool (*spriteSprite)(CSprite* a, int32_t frameA, const int32_t boxA[4], int32_t xA, int32_t yA, float xscaleA,
                         float yscaleA, float angleA, CSprite* b, int32_t frameB, const int32_t boxB[4], int32_t xB,
                         int32_t yB, float xscaleB, float yscaleB, float angleB);
    // shape: 0 rectangle, 1 ellipse, 2 line; rect is {x1, y1, x2, y2} (a point: x1, y1).
    bool (*spriteShape)(CSprite* sprite, int32_t shape, int32_t frame, const int32_t box[4], int32_t x, int32_t y,
                        float xscale, float yscale, float angle, const int32_t rect[4]);
    bool (*spritePoint)(CSprite* sprite, int32_t frame, const int32_t box[4], int32_t x, int32_t y, float xscale,
                        float yscale, float angle, int32_t px, int32_t py);
    // Skeleton tests: the instance's own skeleton against a shape, a point, another skeleton
    // or a sprite; and the skeleton's box ({left, top, right, bottom}), false when it has none.
    bool (*skeletonShape)(CInstance* self, int32_t shape, float x1, float y1, float x2, float y2);
    bool (*skeletonPoint)(CInstance* self, float x, float y);
    bool (*skeletonInstance)(CInstance* self, CInstance* other);
    bool (*skeletonBox)(CInstance* self, int32_t box[4]);
};
extern InstancePreciseTests InstancePrecise;
