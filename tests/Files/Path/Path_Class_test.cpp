// Paths: the computed polyline (straight and smooth), lengths and times, positions by
// fraction, point edits, geometry edits and drawing into the vertex batch.
#include "Files/Path/Path_Class.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "tests/Files/Graphics_API/RendererFixture.h"

namespace
{
// Appends the corners in order, so the sides run along x, up y, back along x and, if the path is
// closed, home again. It sets nothing else: a test picks kind, precision and closing itself, and a
// path that already has points keeps them in front.
void Square(CPath& p, float side)
{
    p.AddPoint(0, 0, 100);
    p.AddPoint(side, 0, 100);
    p.AddPoint(side, side, 100);
    p.AddPoint(0, side, 100);
}

struct Position
{
    float x, y, speed;
};
// Reads all three outputs in one call so a test can compare them for the same fraction. The result
// starts at zero, so an output left unwritten would show as 0 and not as a random value.
Position At(const CPath& p, float fraction)
{
    Position r{};
    p.GetPosition(fraction, &r.x, &r.y, &r.speed);
    return r;
}

// Keeps only x, in stored order. The edit tests give their points different x values, so one list
// comparison shows both which points remain and in what order.
std::vector<float> Xs(const CPath& p)
{
    std::vector<float> xs;
    for (int32_t i = 0; i < p.GetCount(); ++i)
        xs.push_back(p.GetPoint(i).x);
    return xs;
}
} // namespace

TEST(PathClass, NewPathIsEmptyClosedStraightPrecisionFourAndSitsAtOrigin)
{
    CPath p;
    EXPECT_EQ(p.GetCount(), 0);
    EXPECT_EQ(p.GetKind(), PATH_KIND_STRAIGHT);
    EXPECT_TRUE(p.GetClosed());
    EXPECT_EQ(p.GetPrecision(), 4);
    EXPECT_EQ(p.GetLength(), 0.0f);
    EXPECT_EQ(p.GetTime(), 0.0f);
    // Fractions outside 0 to 1 are tried too, as an empty path has no point to clamp to. The
    // position falls back to (0, 0) with speed 100, not speed 0.
    for (float f : {-1.0f, 0.0f, 0.5f, 1.0f, 2.0f})
    {
        Position at = At(p, f);
        EXPECT_EQ(at.x, 0.0f);
        EXPECT_EQ(at.y, 0.0f);
        EXPECT_EQ(at.speed, 100.0f);
    }
}

TEST(PathClass, ClosedStraightSquareHasFiveComputedPointsAndLengthForty)
{
    CPath p;
    Square(p, 10);
    // The four corners plus a copy of the first, which makes the closing side an ordinary segment
    // for lengths and positions.
    ASSERT_EQ(p.GetComputedCount(), 5);
    EXPECT_FLOAT_EQ(p.GetLength(), 40);
    EXPECT_FLOAT_EQ(p.GetTime(), 40); // speed 100 everywhere: one step per pixel
    const PathComputedPoint* c = p.GetComputedPoints();
    EXPECT_EQ(c[4].x, 0.0f);
    EXPECT_EQ(c[4].y, 0.0f);
    // The distance is measured from the start of the path: the third point is (10, 10), reached
    // after two sides of 10.
    EXPECT_FLOAT_EQ(c[2].distance, 20);

    // Changing the flag must rebuild the polyline at once. The closing copy goes, and with it one
    // side: 40 - 10 = 30.
    p.SetClosed(false);
    EXPECT_EQ(p.GetComputedCount(), 4);
    EXPECT_FLOAT_EQ(p.GetLength(), 30);
}

TEST(PathClass, PositionAtFractionInterpolatesAlongTheLength)
{
    CPath p;
    Square(p, 10);
    p.ChangePoint(1, 10, 0, 50); // speed falls to 50 at the second corner
    struct Case
    {
        // The fraction is of the whole length, 40, not of the point count. So 0.125 is 5 pixels,
        // halfway along the first side, with speed (100 + 50) / 2 = 75. 0.875 is 35 pixels,
        // halfway down the closing side. Fractions below 0 or above 1 give the ends.
        float fraction, x, y, speed;
    } cases[] = {
        {-0.5f, 0, 0, 100}, {0, 0, 0, 100},     {0.125f, 5, 0, 75},  {0.25f, 10, 0, 50},
        {0.375f, 10, 5, 75}, {0.875f, 0, 5, 100}, {1, 0, 0, 100},     {3, 0, 0, 100},
    };
    for (const Case& c : cases)
    {
        Position at = At(p, c.fraction);
        EXPECT_FLOAT_EQ(at.x, c.x) << c.fraction;
        EXPECT_FLOAT_EQ(at.y, c.y) << c.fraction;
        EXPECT_FLOAT_EQ(at.speed, c.speed) << c.fraction;
        // Compared exactly, without tolerance: the single getters must agree with GetPosition to
        // the last bit for the same fraction.
        EXPECT_EQ(p.GetX(c.fraction), at.x);
        EXPECT_EQ(p.GetY(c.fraction), at.y);
        EXPECT_EQ(p.GetSpeed(c.fraction), at.speed);
    }
}

TEST(PathClass, PositionOnRepeatedPointsAndSinglePoints)
{
    CPath p;
    p.SetClosed(false);
    p.AddPoint(3, 4, 80);
    EXPECT_EQ(At(p, 0.5f).x, 3.0f); // one computed point
    EXPECT_EQ(At(p, 0.5f).speed, 80.0f);
    // With two points on one spot there is no length to divide by, so the answer has to come from
    // the first point, speed 80, and not from an interpolation.
    p.AddPoint(3, 4, 60); // length 0: the first point
    EXPECT_EQ(At(p, 0.7f).speed, 80.0f);
    // The length is now 10, all of it in the second segment. Fraction 0.5 is 5 pixels: x = 3 + 5 =
    // 8 and speed 60 + 0.5 * 40 = 80. Starting from the first point instead of the second would
    // give speed 90.
    p.AddPoint(13, 4, 100);
    EXPECT_FLOAT_EQ(At(p, 0.5f).x, 8);
    EXPECT_FLOAT_EQ(At(p, 0.5f).speed, 80); // between the second (60) and third (100)
}

TEST(PathClass, TimeWeighsSegmentsByTheirMeanSpeed)
{
    CPath p;
    p.SetClosed(false);
    p.AddPoint(0, 0, 100);
    p.AddPoint(100, 0, 50);
    // The mean speed is (100 + 50) / 2 = 75, where 100 means one pixel per step, so 100 pixels
    // take 100 / 0.75 = 133.33 steps.
    EXPECT_NEAR(p.GetTime(), 100 / 0.75, 1e-3);
    // Two consecutive points of speed 0: the time is infinite, the length unchanged.
    p.ChangePoint(0, 0, 0, 0);
    // Only this second change makes the time infinite. With one end still at 50 the mean was 25
    // and the time finite.
    p.ChangePoint(1, 100, 0, 0);
    EXPECT_TRUE(std::isinf(p.GetTime()));
    EXPECT_FLOAT_EQ(p.GetLength(), 100);
}

TEST(PathClass, OpenSmoothCollinearPathPassesThroughMidpointsAndEndsAtLastPoint)
{
    CPath p;
    p.SetKind(PATH_KIND_SMOOTH);
    p.SetClosed(false);
    p.AddPoint(0, 0, 100);
    p.AddPoint(100, 0, 100);
    p.AddPoint(200, 0, 100);
    int32_t n = p.GetComputedCount();
    ASSERT_GT(n, 3);
    const PathComputedPoint* c = p.GetComputedPoints();
    EXPECT_EQ(c[0].x, 0.0f);
    // The end point is compared exactly: an open curve finishes on the last point itself, not on
    // the last midpoint at 150.
    EXPECT_EQ(c[n - 1].x, 200.0f);
    bool sawFirstMid = false, sawSecondMid = false;
    for (int32_t i = 0; i < n; ++i)
    {
        EXPECT_EQ(c[i].y, 0.0f);
        // Strictly rising x also rules out the same point being emitted twice where two pieces of
        // the curve meet.
        if (i > 0)
        {
            EXPECT_GT(c[i].x, c[i - 1].x);
        }
        // Looks for two neighbours that enclose the midpoint, so the test does not need the
        // midpoint itself to be a computed point.
        sawFirstMid |= c[i].x <= 50 && (i + 1 < n && c[i + 1].x >= 50);
        sawSecondMid |= c[i].x <= 150 && (i + 1 < n && c[i + 1].x >= 150);
    }
    EXPECT_TRUE(sawFirstMid && sawSecondMid);
    // A curve whose control points lie on one line stays on that line, so smoothing does not
    // shorten this path, and fraction 0.25 is exactly 50 pixels.
    EXPECT_FLOAT_EQ(p.GetLength(), 200);
    EXPECT_FLOAT_EQ(At(p, 0.25f).x, 50);
    EXPECT_FLOAT_EQ(At(p, 0.75f).x, 150);
}

TEST(PathClass, SmoothComputedPointCountsFollowPrecisionAndLegLength)
{
    struct Case
    {
        float side;
        bool closed;
        int32_t precision;
        // Precision n gives at most 2^n - 1 points per corner, as each level splits every piece in
        // two. Precision 2 on four corners gives 4 * 3 + 1 = 13.
        int32_t computed;
    } cases[] = {
        {100, true, 1, 5},  // one curve midpoint per corner, then the closing copy
        {100, true, 2, 13}, // legs of 50 are split once more: three per corner
        {4, true, 8, 5},    // legs of 2 pixels are never split
        {8, true, 8, 5},    // nor are legs of 4 pixels (16 squared, not above it)
        {100, false, 0, 2}, // open, precision 0: the end points only
        {100, true, 0, 2},  // closed, precision 0: the first point, closed on itself
    };
    for (const Case& c : cases)
    {
        CPath p;
        p.SetKind(PATH_KIND_SMOOTH);
        p.SetClosed(c.closed);
        p.SetPrecision(c.precision);
        Square(p, c.side);
        EXPECT_EQ(p.GetComputedCount(), c.computed) << c.side << " " << c.closed << " " << c.precision;
        const PathComputedPoint* first = p.GetComputedPoints();
        // The count is at least 2 in every case here, so this index is valid and the last point is
        // a separate entry from the first.
        const PathComputedPoint& last = first[p.GetComputedCount() - 1];
        if (c.closed)
        {
            EXPECT_EQ(last.x, first[0].x);
            EXPECT_EQ(last.y, first[0].y);
        }
    }
    // Open with two points: the straight line between them.
    CPath two;
    two.SetKind(PATH_KIND_SMOOTH);
    two.SetClosed(false);
    two.AddPoint(0, 0, 100);
    two.AddPoint(30, 40, 100);
    EXPECT_EQ(two.GetComputedCount(), 2);
    // Two points have no corner to round, and the length is that of a 3-4-5 triangle: the root of
    // 900 + 1600 is 50.
    EXPECT_FLOAT_EQ(two.GetLength(), 50);
}

TEST(PathClass, SmoothCurveInterpolatesSpeedLikeThePosition)
{
    CPath p;
    p.SetKind(PATH_KIND_SMOOTH);
    p.SetClosed(false);
    p.SetPrecision(1);
    p.AddPoint(0, 0, 0);
    p.AddPoint(100, 0, 100);
    p.AddPoint(100, 100, 200);
    // The one curve point: (A + 2B + C) / 4 with A = (50, 0, 50), B = (100, 0, 100), C = (100, 50, 150).
    ASSERT_EQ(p.GetComputedCount(), 3);
    // Index 1 is the curve point, between the two end points. A and C are the midpoints of the
    // legs and B is the corner, so x = (50 + 200 + 100) / 4 = 87.5 and speed = (50 + 200 + 150) /
    // 4 = 100.
    const PathComputedPoint& m = p.GetComputedPoints()[1];
    EXPECT_FLOAT_EQ(m.x, 87.5f);
    EXPECT_FLOAT_EQ(m.y, 12.5f);
    EXPECT_FLOAT_EQ(m.speed, 100);
}

TEST(PathClass, SettersClampOrReplaceOutOfRangeValues)
{
    CPath p;
    struct
    {
        // Precision is clamped to 0 to 8, so 12 is stored as 8 and -3 as 0. Kind is not clamped to
        // the nearest value: 2 reads back as 0, not 1.
        int32_t given, stored;
    } precision[] = {{12, 8}, {8, 8}, {0, 0}, {-3, 0}, {5, 5}}, kind[] = {{2, 0}, {-1, 0}, {1, 1}, {0, 0}};
    for (auto c : precision)
    {
        p.SetPrecision(c.given);
        EXPECT_EQ(p.GetPrecision(), c.stored) << c.given;
    }
    for (auto c : kind)
    {
        p.SetKind(c.given);
        EXPECT_EQ(p.GetKind(), c.stored) << c.given;
    }
}

TEST(PathClass, PointEditsIgnoreIndicesOutsideTheirRange)
{
    CPath p;
    p.SetClosed(false);
    EXPECT_EQ(p.AddPoint(1, 0, 100), 0);
    EXPECT_EQ(p.AddPoint(2, 0, 100), 1);
    // Inserting accepts 0 to count, while changing and deleting accept 0 to count - 1. With two
    // points, 3 is the first bad index for an insert and 2 for the others.
    p.InsertPoint(-1, 9, 9, 9);
    p.InsertPoint(3, 9, 9, 9);
    p.ChangePoint(2, 9, 9, 9);
    p.ChangePoint(-1, 9, 9, 9);
    p.DeletePoint(2);
    p.DeletePoint(-1);
    EXPECT_EQ(Xs(p), (std::vector<float>{1, 2}));
    p.InsertPoint(0, 0, 0, 100);
    p.InsertPoint(3, 3, 0, 100); // index == count appends
    EXPECT_EQ(Xs(p), (std::vector<float>{0, 1, 2, 3}));
    p.DeletePoint(1);
    EXPECT_EQ(Xs(p), (std::vector<float>{0, 2, 3}));
    // The polyline follows the delete: 0 to 2 and 2 to 3 add up to 3.
    EXPECT_FLOAT_EQ(p.GetLength(), 3);
    // A bad index yields a stand-alone point at the origin with speed 1, which is not the 100 an
    // empty path reports.
    PathPoint none = p.GetPoint(3);
    EXPECT_EQ(none.x, 0.0f);
    EXPECT_EQ(none.y, 0.0f);
    EXPECT_EQ(none.speed, 1.0f);
    EXPECT_EQ(p.GetPoint(-1).speed, 1.0f);

    // Many inserts at the front grow the array as needed.
    for (int i = 0; i < 100; ++i)
        p.InsertPoint(0, static_cast<float>(-i - 1), 0, 100);
    EXPECT_EQ(p.GetCount(), 103);
    // Each insert pushes the earlier ones back, so the last value, -100, comes first, and the old
    // final point ends at 3 + 100 - 1 = 102.
    EXPECT_EQ(p.GetPoint(0).x, -100.0f);
    EXPECT_EQ(p.GetPoint(102).x, 3.0f);
}

TEST(PathClass, ClearFreesPointsAndKeepsTheSettings)
{
    CPath p;
    p.SetKind(PATH_KIND_SMOOTH);
    p.SetPrecision(2);
    Square(p, 10);
    p.Clear();
    EXPECT_EQ(p.GetCount(), 0);
    EXPECT_EQ(p.GetComputedCount(), 0);
    EXPECT_EQ(p.GetLength(), 0.0f);
    EXPECT_EQ(p.GetTime(), 0.0f);
    EXPECT_EQ(p.GetKind(), PATH_KIND_SMOOTH);
    EXPECT_EQ(p.GetPrecision(), 2);
    // Index 0 shows that adding starts afresh and that the path stays usable after Clear.
    EXPECT_EQ(p.AddPoint(1, 1, 100), 0);
}

TEST(PathClass, AssignAndAppendCopyPoints)
{
    CPath a, b;
    a.SetKind(PATH_KIND_SMOOTH);
    a.SetClosed(false);
    a.SetPrecision(3);
    a.AddPoint(0, 0, 100);
    a.AddPoint(10, 0, 100);
    // This point must vanish, as Assign replaces the points and takes over kind, closing and
    // precision, while Append only adds points.
    b.AddPoint(99, 99, 1);
    b.Assign(&a);
    EXPECT_EQ(b.GetKind(), PATH_KIND_SMOOTH);
    EXPECT_FALSE(b.GetClosed());
    EXPECT_EQ(b.GetPrecision(), 3);
    EXPECT_EQ(Xs(b), (std::vector<float>{0, 10}));
    EXPECT_EQ(b.GetLength(), a.GetLength());

    CPath empty;
    b.Append(nullptr);
    b.Append(&empty);
    EXPECT_EQ(b.GetCount(), 2);
    // The number of points to copy has to be fixed before the first is added. A loop that reread
    // the growing count would never end.
    b.Append(&b); // its own points, once
    EXPECT_EQ(Xs(b), (std::vector<float>{0, 10, 0, 10}));
    b.Append(&a);
    EXPECT_EQ(b.GetCount(), 6);
}

TEST(PathClass, GeometryEditsWorkAboutTheBoundingBoxCentre)
{
    auto make = [](CPath& p) {
        p.SetClosed(false);
        p.AddPoint(0, 0, 100);
        p.AddPoint(10, 0, 100);
        // The mean of the points would be about (6.7, 6.7), so these points tell the box centre
        // from the average.
        p.AddPoint(10, 20, 100); // centre (5, 10)
    };
    struct Expect
    {
        float x0, y0, x2, y2;
    };
    auto check = [](const CPath& p, Expect e, const char* what) {
        // A small tolerance is allowed because the rotation may leave rounding errors.
        EXPECT_NEAR(p.GetPoint(0).x, e.x0, 1e-4) << what;
        EXPECT_NEAR(p.GetPoint(0).y, e.y0, 1e-4) << what;
        EXPECT_NEAR(p.GetPoint(2).x, e.x2, 1e-4) << what;
        EXPECT_NEAR(p.GetPoint(2).y, e.y2, 1e-4) << what;
    };
    CPath shift, flip, mirror, rotate, scale;
    for (CPath* p : {&shift, &flip, &mirror, &rotate, &scale})
        make(*p);
    shift.Shift(1, -2);
    check(shift, {1, -2, 11, 18}, "shift");
    flip.Flip();
    check(flip, {0, 20, 10, 0}, "flip");
    mirror.Mirror();
    check(mirror, {10, 0, 0, 20}, "mirror");
    // The first point is (-5, -10) from the centre, which turns into (-10, 5) and lands on (-5,
    // 15).
    rotate.Rotate(90); // (dx, dy) -> (dy, -dx) about the centre
    check(rotate, {-5, 15, 15, 5}, "rotate");
    // Each axis has its own factor: (-5, -10) becomes (-10, -30), so the first point lands on (-5,
    // -20).
    scale.Scale(2, 3);
    check(scale, {-5, -20, 15, 40}, "scale");
    EXPECT_FLOAT_EQ(scale.GetLength(), 20 + 60);
}

TEST(PathClass, ReverseSwapsPointsEndToEnd)
{
    CPath one;
    one.AddPoint(5, 6, 70);
    one.Reverse();
    EXPECT_EQ(one.GetPoint(0).x, 5.0f);
    EXPECT_EQ(one.GetPoint(0).speed, 70.0f);
    // Both even and odd counts are needed: with 5 points the middle one must stay where it is.
    for (int n : {2, 4, 5})
    {
        CPath p;
        std::vector<float> expected;
        for (int i = 0; i < n; ++i)
        {
            p.AddPoint(static_cast<float>(i), 0, 100);
            expected.insert(expected.begin(), static_cast<float>(i));
        }
        p.Reverse();
        EXPECT_EQ(Xs(p), expected) << n;
    }
}

using PathDraw = RendererTest;

TEST_F(PathDraw, ClosedSquareDrawsALineStripOfOneVertexPerFourPixelsPlusOne)
{
    CPath p;
    Square(p, 10); // length 40: 10 segments, closed: 11 vertices
    // Moving the path off the origin makes the relative and the absolute drawing give different
    // vertices.
    p.Shift(100, 100);
    p.Draw(5, 7, false); // starts at (5, 7)
    GR_Batch_Flush();
    ASSERT_EQ(device.draws.size(), 1u);
    const RecordedDraw& d = device.draws[0];
    EXPECT_EQ(d.primitive, gfx::GfxPrimitive::LineStrip);
    // Must hold before the copy below, which reads as many bytes as were recorded into room for 11
    // vertices.
    ASSERT_EQ(d.vertices.size(), 11u * sizeof(GR_VertexColour));
    std::vector<GR_VertexColour> v(11);
    std::memcpy(v.data(), d.vertices.data(), d.vertices.size());
    EXPECT_FLOAT_EQ(v[0].x, 5);
    EXPECT_FLOAT_EQ(v[0].y, 7);
    EXPECT_EQ(v[0].colour, 0xFF000000u);
    // Vertex k lies at fraction k / 11 of the length.
    float x, y;
    p.GetPosition(3.0f / 11.0f, &x, &y, nullptr);
    // The path starts at (100, 100) and is drawn from (5, 7), so every vertex moves by 5 - 100 =
    // -95 and 7 - 100 = -93.
    EXPECT_FLOAT_EQ(v[3].x, x - 95);
    EXPECT_FLOAT_EQ(v[3].y, y - 93);

    device.draws.clear();
    p.Draw(5, 7, true); // offset by (5, 7)
    GR_Batch_Flush();
    ASSERT_EQ(device.draws.size(), 1u);
    std::memcpy(v.data(), device.draws[0].vertices.data(), sizeof(GR_VertexColour));
    EXPECT_FLOAT_EQ(v[0].x, 105);
    EXPECT_FLOAT_EQ(v[0].y, 107);
}

TEST_F(PathDraw, ShortOrEmptyPathsDrawNothing)
{
    CPath empty, tiny;
    tiny.SetClosed(false);
    tiny.AddPoint(0, 0, 100);
    // 1.9 pixels at four per segment is 0.475.
    tiny.AddPoint(1.9f, 0, 100); // rounds to 0 segments
    CPath huge;
    huge.AddPoint(0, 0, 100);
    // An infinite length has no usable segment count, and converting it to an integer would be
    // undefined in C++, so nothing may be drawn.
    huge.AddPoint(std::numeric_limits<float>::infinity(), 0, 100);
    for (const CPath* p : {&empty, &tiny, &huge})
        p->Draw(0, 0, false);
    GR_Batch_Flush();
    EXPECT_TRUE(device.draws.empty());
}
