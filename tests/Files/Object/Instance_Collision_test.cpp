// Instance bounding boxes with their rounding options, rotated-box tests and the instance
// tests against instances, rectangles, ellipses, lines and points.
#include "Files/Object/Instance_Collision.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>

#include "Files/Object/Instance_Class.h"
#include "Files/Option/Option_Main.h"
#include "Files/Sprite/Sprite_Main.h"
#include "tests/support/TestWorld.h"

namespace
{
struct Boxes : ::testing::Test
{
    TestWorld world;
    int32_t sprite = -1;

    void SetUp() override
    {
        world.AddObject(0, "thing");
        sprite = AddSprite(0, 0, 15, 15, 0, 0);
    }
    void TearDown() override
    {
        Sprite_Release();
        GameOptions = GameOptionSwitches{};
        InstancePrecise = InstancePreciseTests{};
    }

    // A one-frame sprite with the mask box {l, t, r, b} and the origin.
    static int32_t AddSprite(int32_t l, int32_t t, int32_t r, int32_t b, int32_t xo, int32_t yo, int32_t maskKind = 0)
    {
        int32_t index = Sprite_CreateEmpty();
        CSprite* s = Sprite_Get(index);
        s->numb = 1;
        s->bboxLeft = l;
        s->bboxTop = t;
        s->bboxRight = r;
        s->bboxBottom = b;
        s->xOrigin = xo;
        s->yOrigin = yo;
        s->maskKind = maskKind;
        s->precise = maskKind == 1;
        return index;
    }
    CInstance* Make(float x, float y, int32_t spriteIndex)
    {
        CInstance* i = world.Spawn(0, x, y);
        i->SetSpriteIndex(spriteIndex);
        i->instFlags |= INSTANCE_FLAG_BBOX_DIRTY;
        return i;
    }
    static std::array<int32_t, 4> Box(CInstance* i)
    {
        i->RefreshBoundingBox();
        return {i->bbox_left, i->bbox_top, i->bbox_right, i->bbox_bottom};
    }
};
using Box4 = std::array<int32_t, 4>;
} // namespace

TEST_F(Boxes, AxisAlignedBoxesAndMirroring)
{
    CInstance* a = Make(10, 20, sprite);
    EXPECT_EQ(Box(a), (Box4{10, 20, 25, 35}));
    a->SetImageXScale(-1.0f);
    EXPECT_EQ(Box(a), (Box4{-6, 20, 9, 35})); // edges swapped before the right edge is decreased
    a->SetImageXScale(2.0f);
    EXPECT_EQ(Box(a), (Box4{10, 20, 41, 35}));

    // No collision sprite: a one-pixel box at the truncated position, never colliding.
    CInstance* none = Make(3.7f, -2.5f, -1);
    EXPECT_EQ(Box(none), (Box4{3, -2, 3, -2}));
    EXPECT_FALSE(none->CollisionPoint(3.0f, -2.0f, false));

    // The mask index wins over the sprite.
    int32_t small = AddSprite(0, 0, 3, 3, 0, 0);
    a->SetImageXScale(1.0f);
    a->SetMaskIndex(small);
    EXPECT_EQ(Box(a), (Box4{10, 20, 13, 23}));
}

TEST_F(Boxes, TruncationOrRoundingFollowTheTwoOptions)
{
    struct Case
    {
        bool tree, compatibility;
        Box4 expected;
    } cases[] = {
        {false, false, {11, 21, 26, 36}}, // rounded: 10.6 -> 11, 20.6 -> 21
        {true, false, {10, 20, 25, 35}},  // truncated
        {true, true, {11, 21, 26, 36}},
        {false, true, {11, 21, 26, 36}},
    };
    for (const Case& c : cases)
    {
        GameOptions.collisionTree = c.tree;
        GameOptions.collisionCompatibility = c.compatibility;
        CInstance* i = Make(10.6f, 20.6f, sprite);
        EXPECT_EQ(Box(i), c.expected) << c.tree << c.compatibility;
    }
}

TEST_F(Boxes, RotatedBoxCoversTheTurnedMask)
{
    CInstance* a = Make(100, 100, sprite);
    a->SetImageAngle(90.0f);
    // Turned a quarter counter-clockwise on screen the mask runs up from the origin.
    EXPECT_EQ(Box(a), (Box4{100, 84, 115, 99}));
}

TEST_F(Boxes, BoxesOfExtremePositionsScalesAnglesAndSpriteWordsStayInTheIntegerRange)
{
    constexpr int32_t MIN = INT32_MIN, MAX = INT32_MAX;
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const int32_t extremeMask = AddSprite(MIN, MIN, MAX, MAX, 0, 0);
    const int32_t extremeOrigin = AddSprite(0, 0, 15, 15, MAX, MIN);
    struct Case
    {
        const char* what;
        float x, y, xscale, angle;
        int32_t sprite; // -1: the 16 x 16 sprite with its origin at 0, 0
        Box4 expected;
    } cases[] = {
        {"far right", 3e9f, 0, 1, 0, -1, {MAX, 0, MAX - 1, 15}},
        {"far left, mirrored", -3e9f, 0, -1, 0, -1, {MIN, 0, MIN, 15}},
        {"scale NaN", 10, 20, nan, 0, -1, {0, 20, -1, 35}},
        {"scale infinite", 10, 20, inf, 0, -1, {0, 20, MAX - 1, 35}},
        {"scale 1e30", 10, 20, 1e30f, 0, -1, {10, 20, MAX - 1, 35}},
        {"scale -1e30", 10, 20, -1e30f, 0, -1, {MIN, 20, 9, 35}},
        {"angle NaN", 10, 20, 1, nan, -1, {0, 0, -1, -1}},
        {"angle infinite", 10, 20, 1, inf, -1, {0, 0, -1, -1}},
        {"mask words at the range ends", 10, 20, 1, 0, extremeMask, {MIN, MIN, MAX - 1, MAX - 1}},
        {"origin words at the range ends", 10, 20, 1, 0, extremeOrigin, {MIN, MAX, MIN, MAX - 1}},
        {"mask words at the range ends, turned", 10, 20, 1, 45, extremeMask, {MIN, MIN, MAX - 1, MAX - 1}},
    };
    for (const Case& c : cases)
    {
        CInstance* i = Make(c.x, c.y, c.sprite < 0 ? sprite : c.sprite);
        i->SetImageXScale(c.xscale);
        i->SetImageAngle(c.angle);
        EXPECT_EQ(Box(i), c.expected) << c.what;
        // The box takes part in the instance tests like any other.
        CInstance* other = Make(c.x, c.y, c.sprite < 0 ? sprite : c.sprite);
        Collision_Instance(i, other, false);
    }

    // A huge angle turns the box somewhere around the position.
    CInstance* turned = Make(10, 20, sprite);
    turned->SetImageAngle(1e30f);
    Box4 box = Box(turned);
    EXPECT_GE(box[0], 10 - 23);
    EXPECT_LE(box[2], 10 + 23);
    EXPECT_GE(box[1], 20 - 23);
    EXPECT_LE(box[3], 20 + 23);
}

TEST_F(Boxes, InstancesOverlapByTheirBoxEdgeRules)
{
    CInstance* a = Make(0, 0, sprite);   // 0..15
    CInstance* b = Make(15, 0, sprite);  // shares column 15
    CInstance* c = Make(16, 0, sprite);  // starts just past it
    EXPECT_TRUE(Collision_Instance(a, b, false));
    EXPECT_FALSE(Collision_Instance(a, c, false));
    EXPECT_FALSE(Collision_Instance(a, a, false));
    b->instFlags |= INSTANCE_FLAG_MARKED;
    EXPECT_FALSE(Collision_Instance(a, b, false));
    EXPECT_FALSE(b->CollisionRectangle(0, 0, 40, 40, false)); // a marked instance meets no shape either
}

TEST_F(Boxes, RotatedMasksUseTheSeparatingAxes)
{
    int32_t rotated = AddSprite(0, 0, 15, 15, 8, 8, 2);
    CInstance* a = Make(100, 100, rotated);
    a->SetImageAngle(45.0f);
    // The axis-aligned box holds the corner point, the turned square does not.
    float corner = static_cast<float>(Box(a)[0]) + 1.0f;
    EXPECT_TRUE(a->CollisionPoint(100.0f, 100.0f, false));
    EXPECT_FALSE(a->CollisionPoint(corner, corner, false));
    EXPECT_FALSE(a->CollisionRectangle(corner - 1, corner - 1, corner + 1, corner + 1, false));
    EXPECT_TRUE(a->CollisionLine(90.0f, 100.0f, 110.0f, 100.0f, false));
    // Unturned, the rotated box lies half a pixel up and left of the position: its right edge
    // is at 107.5 while the axis-aligned box takes in the whole column 107.
    CInstance* unturned = Make(100, 100, rotated);
    EXPECT_EQ(Box(unturned)[2], 107);
    EXPECT_TRUE(unturned->CollisionPoint(107.4f, 100.0f, false));
    EXPECT_FALSE(unturned->CollisionPoint(107.6f, 100.0f, false));

    // A point exactly on an edge of a rotated box is outside it.
    RotatedBox square{{0, 10, 10, 0}, {0, 0, 10, 10}};
    EXPECT_FALSE(RotatedBox_ContainsPoint(square, 10.0, 5.0));
    EXPECT_TRUE(RotatedBox_ContainsPoint(square, 9.5, 5.0));
    RotatedBox touching{{10, 20, 20, 10}, {0, 0, 10, 10}};
    EXPECT_FALSE(RotatedBox_Overlap(square, touching)); // touching is apart
    EXPECT_TRUE(RotatedBox_OverlapEllipse(square, 12.0, 5.0, 3.0, 3.0));
    EXPECT_FALSE(RotatedBox_OverlapEllipse(square, 13.0, 5.0, 3.0, 3.0));
    EXPECT_TRUE(RotatedBox_OverlapEllipse(square, 14.0, 5.0, 6.0, 3.0)); // wide: spans x 8..20
    EXPECT_TRUE(RotatedBox_OverlapSegment(square, -5.0, 5.0, 5.0, 5.0));
    EXPECT_FALSE(RotatedBox_OverlapSegment(square, -5.0, -1.0, 15.0, -1.0));
    // Passing the corner (10, 0) diagonally: only the segment's own normal separates them.
    EXPECT_FALSE(RotatedBox_OverlapSegment(square, 6.0, -5.0, 16.0, 5.0));
}

TEST_F(Boxes, ShapeTestsAgainstTheBox)
{
    CInstance* a = Make(10, 10, sprite); // 10..25
    struct Case
    {
        const char* what;
        bool hit;
        bool (*test)(CInstance*);
    } cases[] = {
        {"point inside", true, [](CInstance* i) { return i->CollisionPoint(25.5f, 25.5f, false); }},
        {"point past right", false, [](CInstance* i) { return i->CollisionPoint(26.0f, 20.0f, false); }},
        {"point before left", false, [](CInstance* i) { return i->CollisionPoint(9.9f, 20.0f, false); }},
        {"rectangle overlapping", true, [](CInstance* i) { return i->CollisionRectangle(0, 0, 10, 10, false); }},
        {"rectangle just left", false, [](CInstance* i) { return i->CollisionRectangle(0, 0, 9.9f, 30, false); }},
        {"line crossing", true, [](CInstance* i) { return i->CollisionLine(0, 0, 40, 40, false); }},
        {"line left of box", false, [](CInstance* i) { return i->CollisionLine(0, 0, 5, 40, false); }},
        {"line above box", false, [](CInstance* i) { return i->CollisionLine(0, 0, 40, 5, false); }},
        {"vertical line inside", true, [](CInstance* i) { return i->CollisionLine(15, 0, 15, 40, false); }},
        {"ellipse around", true, [](CInstance* i) { return i->CollisionEllipse(0, 0, 40, 40, false); }},
        {"ellipse corner miss", false, [](CInstance* i) { return i->CollisionEllipse(0, 0, 11, 11, false); }},
        {"ellipse over the top edge's middle", true,
         [](CInstance* i) { return i->CollisionEllipse(10, 0, 25, 12, false); }},
        {"flat ellipse as rectangle", true, [](CInstance* i) { return i->CollisionEllipse(0, 12, 40, 12, false); }},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.test(a), c.hit) << c.what;
}

TEST_F(Boxes, PreciseTestsReachThePixelTestsOnlyForPreciseMasks)
{
    static int calls;
    calls = 0;
    InstancePrecise.spritePoint = [](CSprite*, int32_t, const int32_t*, int32_t, int32_t, float, float, float, int32_t,
                                     int32_t) {
        ++calls;
        return false;
    };
    CInstance* plain = Make(0, 0, sprite);
    EXPECT_TRUE(plain->CollisionPoint(5, 5, true));
    EXPECT_EQ(calls, 0);
    CInstance* exact = Make(0, 0, AddSprite(0, 0, 15, 15, 0, 0, 1));
    EXPECT_FALSE(exact->CollisionPoint(5, 5, true));
    EXPECT_TRUE(exact->CollisionPoint(5, 5, false));
    EXPECT_EQ(calls, 1);

    // Instance against instance: the pixel test only when one of the masks is precise.
    InstancePrecise.spriteSprite = [](CSprite*, int32_t, const int32_t*, int32_t, int32_t, float, float, float,
                                      CSprite*, int32_t, const int32_t*, int32_t, int32_t, float, float, float) {
        ++calls;
        return false;
    };
    EXPECT_TRUE(Collision_Instance(plain, Make(8, 8, sprite), true));
    EXPECT_EQ(calls, 1);

    // The shapes reach the sprite's test with their corners ordered; a flat ellipse is a rectangle.
    static int32_t shape;
    static std::array<int32_t, 4> rect;
    InstancePrecise.spriteShape = [](CSprite*, int32_t s, int32_t, const int32_t*, int32_t, int32_t, float, float,
                                     float, const int32_t r[4]) {
        shape = s;
        rect = {r[0], r[1], r[2], r[3]};
        return true;
    };
    EXPECT_TRUE(exact->CollisionRectangle(8, 9, 2, 3, true));
    EXPECT_EQ(shape, 0);
    EXPECT_EQ(rect, (Box4{2, 3, 8, 9}));
    EXPECT_TRUE(exact->CollisionEllipse(0, 5, 15, 5, true));
    EXPECT_EQ(shape, 0);
    EXPECT_EQ(rect, (Box4{0, 5, 15, 5}));
}

TEST(EllipseInRectangle, UsesTruncatedCentreAndRadii)
{
    const int32_t rect[4] = {0, 0, 10, 4};
    EXPECT_TRUE(Rect_ContainsPointInEllipse(rect, 5, 2));
    EXPECT_TRUE(Rect_ContainsPointInEllipse(rect, 10, 2));
    EXPECT_FALSE(Rect_ContainsPointInEllipse(rect, 10, 0));
}
