// Graphics_Matrix tests: layout, product, builders, degenerate projections and the inverse.
#include "Files/Graphics_API/Graphics_Matrix.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// Checks the matrix module against hand-worked points and against small helpers written separately
// here. Points are row vectors, so the left factor of a product acts first and a translation sits
// in row 3. Many tests fill the output with other numbers before calling a builder, so an element
// it leaves unwritten shows up. Results that must be exact are compared by bits or equality,
// trigonometric ones mostly within a tolerance. Rotations and degenerate projections run as tables
// through parameterised fixtures.
struct Point4
{
    float x, y, z, w;
};

// The row vector (x, y, z, 1) times m, written out independently of the module.
Point4 Transform(const Matrix4& m, float x, float y, float z)
{
    // The flat index is row * 4 + column, so e[12] to e[14] hold the translation, added unscaled
    // because the input w is 1. The result is not divided by w; projection tests do that
    // themselves.
    const float* e = m.m;
    return {x * e[0] + y * e[4] + z * e[8] + e[12], x * e[1] + y * e[5] + z * e[9] + e[13],
            x * e[2] + y * e[6] + z * e[10] + e[14], x * e[3] + y * e[7] + z * e[11] + e[15]};
}

Matrix4 Identity()
{
    // The empty braces zero all sixteen elements; without them the twelve off the diagonal would
    // be indeterminate.
    Matrix4 m{};
    m.m[0] = m.m[5] = m.m[10] = m.m[15] = 1.0f;
    return m;
}

// Gives sixteen consecutive values. They are small whole numbers in these tests, so float holds
// them exactly.
Matrix4 Filled(float start)
{
    Matrix4 m;
    for (int i = 0; i < 16; i++)
        m.m[i] = start + static_cast<float>(i);
    return m;
}

bool SameBits(const Matrix4& a, const Matrix4& b)
{
    // Stricter than comparing floats: 0.0 and -0.0 count as different, and a NaN equals another
    // NaN with the same bits.
    return std::memcmp(a.m, b.m, sizeof a.m) == 0;
}

void ExpectNear(const Matrix4& actual, const Matrix4& expected, float tolerance)
{
    // The message turns the flat index back into row and column: 6 is reported as [1][2]. A NaN
    // element fails for any tolerance.
    for (int i = 0; i < 16; i++)
        EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << "element [" << i / 4 << "][" << i % 4 << "]";
}

bool AnyNaN(const Matrix4& m)
{
    for (float v : m.m)
        if (std::isnan(v)) return true;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Layout and product

TEST(GraphicsMatrix, ElementIsStoredRowByRow)
{
    // Starting at 0 makes each element equal its own flat index, so (3, 2) must read 3 * 4 + 2 =
    // 14.
    Matrix4 m = Filled(0.0f);
    EXPECT_EQ(m(0, 0), 0.0f);
    EXPECT_EQ(m(1, 0), 4.0f);
    EXPECT_EQ(m(3, 2), 14.0f);
    // The call operator must return a reference into the storage: writing (2, 3) has to change
    // m[11].
    m(2, 3) = 99.0f;
    EXPECT_EQ(m.m[11], 99.0f);
}

TEST(GraphicsMatrix, SetIdentityOverwritesEverything)
{
    // The values run from 5 to 20, so none is already a 0 or a 1 and each element has to be
    // written.
    Matrix4 m = Filled(5.0f);
    Matrix_SetIdentity(m);
    EXPECT_TRUE(SameBits(m, Identity()));
}

TEST(GraphicsMatrix, ProductComposesFirstThenSecond)
{
    Matrix4 scale = Identity();
    scale(0, 0) = 2.0f;
    Matrix4 move = Identity();
    move(3, 0) = 10.0f;
    Matrix4 out;
    // Scale first, then move: 1 -> 2 -> 12.
    Matrix_Multiply(out, scale, move);
    EXPECT_FLOAT_EQ(Transform(out, 1, 0, 0).x, 12.0f);
    // Move first, then scale: 1 -> 11 -> 22.
    Matrix_Multiply(out, move, scale);
    EXPECT_FLOAT_EQ(Transform(out, 1, 0, 0).x, 22.0f);
}

TEST(GraphicsMatrix, ProductMatchesTheSumOfRowTimesColumn)
{
    // All products and sums are small whole numbers, so exact equality holds whatever the order of
    // summation. Element (0, 0) is 1 * -7 + 2 * -3 + 3 * 1 + 4 * 5 = 10.
    const Matrix4 a = Filled(1.0f);
    const Matrix4 b = Filled(-7.0f);
    Matrix4 out;
    Matrix_Multiply(out, a, b);
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
        {
            float expected = 0.0f;
            for (int k = 0; k < 4; k++)
                expected += a.m[i * 4 + k] * b.m[k * 4 + j];
            EXPECT_EQ(out(i, j), expected) << i << "," << j;
        }
}

TEST(GraphicsMatrix, ProductIntoOneOfItsInputsGivesTheSameResult)
{
    const Matrix4 a = Filled(1.0f);
    const Matrix4 b = Filled(-7.0f);
    Matrix4 separate;
    Matrix_Multiply(separate, a, b);

    // The output is also the left factor here. Writing an element straight into it would spoil the
    // rest of that row, which later columns still need.
    Matrix4 left = a;
    Matrix_Multiply(left, left, b);
    EXPECT_TRUE(SameBits(left, separate));

    Matrix4 right = b;
    Matrix_Multiply(right, a, right);
    EXPECT_TRUE(SameBits(right, separate));

    Matrix4 both = a;
    Matrix4 squared;
    Matrix_Multiply(squared, a, a);
    // Both inputs and the output are one object, so neither factor may be read again after it has
    // been overwritten.
    Matrix_Multiply(both, both, both);
    EXPECT_TRUE(SameBits(both, squared));
}

// ---------------------------------------------------------------------------------------------
// Rotations

struct RotationCase
{
    const char* name;
    // A plain function pointer lets the X, Y and Z builders share one table and one test body.
    void (*build)(Matrix4&, float);
    float degrees;
    float in[3];
    float out[3];
};

// Names the case in test listings (instead of its bytes).
void PrintTo(const RotationCase& c, std::ostream* os)
{
    *os << c.name;
}

class GraphicsMatrixRotation : public ::testing::TestWithParam<RotationCase>
{
};

TEST_P(GraphicsMatrixRotation, MapsThePoint)
{
    const RotationCase& c = GetParam();
    Matrix4 m = Filled(3.0f);
    c.build(m, c.degrees);
    const Point4 p = Transform(m, c.in[0], c.in[1], c.in[2]);
    // The cosine of 90 degrees does not come out as exactly 0 after rounding, hence the tolerance.
    // The w check can be exact because column 3 is 0, 0, 0, 1.
    EXPECT_NEAR(p.x, c.out[0], 1e-6f);
    EXPECT_NEAR(p.y, c.out[1], 1e-6f);
    EXPECT_NEAR(p.z, c.out[2], 1e-6f);
    EXPECT_EQ(p.w, 1.0f);
    // Row and column 3 come from the identity.
    EXPECT_EQ(m(0, 3), 0.0f);
    EXPECT_EQ(m(3, 0), 0.0f);
    EXPECT_EQ(m(3, 3), 1.0f);
}

// The signs fix the turning direction: a positive Z angle takes +x to -y. In Z90 the point (1, 0,
// 0) picks out row 0, which is (cos, -sin, 0) = (0, -1, 0).
const RotationCase kRotations[] = {
    {"Z90", Matrix_BuildRotationZ, 90.0f, {1, 0, 0}, {0, -1, 0}},
    {"Z90y", Matrix_BuildRotationZ, 90.0f, {0, 1, 0}, {1, 0, 0}},
    {"Zminus90", Matrix_BuildRotationZ, -90.0f, {1, 0, 0}, {0, 1, 0}},
    {"Z180", Matrix_BuildRotationZ, 180.0f, {1, 2, 3}, {-1, -2, 3}},
    {"Z0", Matrix_BuildRotationZ, 0.0f, {4, 5, 6}, {4, 5, 6}},
    {"X90", Matrix_BuildRotationX, 90.0f, {0, 1, 0}, {0, 0, -1}},
    {"X90z", Matrix_BuildRotationX, 90.0f, {0, 0, 1}, {0, 1, 0}},
    {"Y90", Matrix_BuildRotationY, 90.0f, {1, 0, 0}, {0, 0, 1}},
    {"Y90z", Matrix_BuildRotationY, 90.0f, {0, 0, 1}, {-1, 0, 0}},
    {"Y360", Matrix_BuildRotationY, 360.0f, {1, 2, 3}, {1, 2, 3}},
};
// The lambda's result becomes part of the test name. GoogleTest wants letters, digits and
// underscores there, each name unique, so a minus sign has to be spelled out as in Zminus90.
INSTANTIATE_TEST_SUITE_P(Cases, GraphicsMatrixRotation, ::testing::ValuesIn(kRotations),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GraphicsMatrix, RotationUsesTheFloatDegreeFactorAndDoubleSine)
{
    Matrix4 m;
    Matrix_BuildRotationZ(m, 30.0f);
    // The order of rounding matters for the exact comparisons below: the angle is multiplied in
    // float, widened to double for sine and cosine, and the result narrowed to float. Working in
    // double throughout could change the last bit.
    const float radians = 30.0f * 0.017453292f;
    EXPECT_EQ(m(0, 0), static_cast<float>(std::cos(static_cast<double>(radians))));
    EXPECT_EQ(m(1, 0), static_cast<float>(std::sin(static_cast<double>(radians))));
    EXPECT_EQ(m(0, 1), -m(1, 0));
}

TEST(GraphicsMatrix, RotationAxisNormalisesTheCallersAxis)
{
    // The axis is passed as a modifiable variable because the builder writes the unit vector back
    // into it: (0, 0, 2) becomes (0, 0, 1).
    Vector3 axis{0.0f, 0.0f, 2.0f};
    Matrix4 m;
    Matrix_BuildRotationAxis(m, axis, 90.0f);
    EXPECT_EQ(axis.x, 0.0f);
    EXPECT_EQ(axis.y, 0.0f);
    EXPECT_EQ(axis.z, 1.0f);

    // Length is sqrt(9 + 16) = 5, giving 0.6 and 0.8. Neither is exact in float, so the comparison
    // allows a few units in the last place.
    Vector3 slanted{3.0f, 0.0f, 4.0f};
    Matrix_BuildRotationAxis(m, slanted, 10.0f);
    EXPECT_FLOAT_EQ(slanted.x, 0.6f);
    EXPECT_FLOAT_EQ(slanted.z, 0.8f);
}

struct AxisCase
{
    Vector3 axis;
    void (*single)(Matrix4&, float);
};

TEST(GraphicsMatrix, RotationAxisTurnsOppositeToTheSingleAxisBuilders)
{
    const AxisCase cases[] = {{{1, 0, 0}, Matrix_BuildRotationX},
                              {{0, 1, 0}, Matrix_BuildRotationY},
                              {{0, 0, 1}, Matrix_BuildRotationZ}};
    for (const AxisCase& c : cases)
        for (float degrees : {30.0f, 90.0f, -135.0f})
        {
            // A fresh copy for each angle, since the builder modifies its axis argument and the
            // table is const.
            Vector3 axis = c.axis;
            Matrix4 general, single;
            Matrix_BuildRotationAxis(general, axis, degrees);
            // The angle is negated because the general builder turns the other way: +90 about x
            // gives +1 at (1, 2), where the X builder gives -1.
            c.single(single, -degrees);
            ExpectNear(general, single, 1e-6f);
        }
    Vector3 x{1, 0, 0};
    Matrix4 m;
    Matrix_BuildRotationAxis(m, x, 90.0f);
    EXPECT_NEAR(m(1, 2), 1.0f, 1e-6f); // +s
}

TEST(GraphicsMatrix, RotationAxisAboutADiagonalCyclesTheAxes)
{
    // A third of a turn about (1, 1, 1) permutes the axes.
    Vector3 axis{1.0f, 1.0f, 1.0f};
    Matrix4 m;
    Matrix_BuildRotationAxis(m, axis, 120.0f);
    const Point4 p = Transform(m, 1, 0, 0);
    EXPECT_NEAR(p.x, 0.0f, 1e-6f);
    EXPECT_NEAR(p.y, 1.0f, 1e-6f);
    EXPECT_NEAR(p.z, 0.0f, 1e-6f);
}

// ---------------------------------------------------------------------------------------------
// Projections

TEST(GraphicsMatrix, OrthoElements)
{
    Matrix4 m = Filled(1.0f);
    // The negative height turns y over. Depth runs from 0 to 1: z = 1 gives 1/31999 - 1/31999 = 0,
    // and z = 32000 gives 31999/31999 = 1.
    Matrix_BuildOrtho(m, 640.0f, -480.0f, 1.0f, 32000.0f);
    Matrix4 expected{};
    expected(0, 0) = 2.0f / 640.0f;
    expected(1, 1) = 2.0f / -480.0f;
    expected(2, 2) = 1.0f / 31999.0f;
    expected(3, 2) = 1.0f / -31999.0f;
    expected(3, 3) = 1.0f;
    EXPECT_TRUE(SameBits(m, expected));
}

TEST(GraphicsMatrix, PerspectiveElements)
{
    Matrix4 m = Filled(1.0f);
    Matrix_BuildPerspective(m, 1.0f, 0.75f, 1.0f, 32000.0f);
    // The scales are twice the near distance over width and height, here 2 / 1 and 2 / 0.75. The 1
    // at (2, 3) copies z into w for the later division.
    EXPECT_EQ(m(0, 0), 2.0f);
    EXPECT_EQ(m(1, 1), 2.0f / 0.75f);
    EXPECT_EQ(m(2, 2), 32000.0f / 31999.0f);
    EXPECT_EQ(m(3, 2), -32000.0f / 31999.0f);
    EXPECT_EQ(m(2, 3), 1.0f);
    EXPECT_EQ(m(3, 3), 0.0f);
    EXPECT_EQ(m(0, 1), 0.0f);
    EXPECT_EQ(m(3, 0), 0.0f);
}

TEST(GraphicsMatrix, PerspectiveFovElements)
{
    Matrix4 m = Filled(1.0f);
    // This builder takes radians, unlike the rotation builders. Half of 90 degrees has tangent 1,
    // so the y scale is about 1 and the aspect of 2 halves the x scale.
    const float fov = 90.0f * 0.017453292f;
    Matrix_BuildPerspectiveFov(m, fov, 2.0f, 1.0f, 101.0f);
    const float ys = static_cast<float>(1.0 / std::tan(static_cast<double>(fov) / 2.0));
    EXPECT_NEAR(ys, 1.0f, 1e-6f);
    EXPECT_EQ(m(1, 1), ys);
    EXPECT_EQ(m(0, 0), ys / 2.0f);
    EXPECT_EQ(m(2, 2), 101.0f / 100.0f);
    EXPECT_EQ(m(3, 2), -101.0f / 100.0f);
    EXPECT_EQ(m(2, 3), 1.0f);
    EXPECT_EQ(m(3, 3), 0.0f);
}

TEST(GraphicsMatrix, PerspectiveMapsNearToZeroAndFarToOne)
{
    Matrix4 m;
    Matrix_BuildPerspective(m, 2.0f, 2.0f, 1.0f, 100.0f);
    // With a 2 by 2 view at near distance 1, this is its corner: x / w = 1 and depth 100/99 -
    // 100/99 = 0. The far point gives (10000 - 100) / 99 = 100, divided by w = 100.
    Point4 nearPoint = Transform(m, 1, 1, 1);
    Point4 farPoint = Transform(m, 0, 0, 100);
    EXPECT_NEAR(nearPoint.z / nearPoint.w, 0.0f, 1e-6f);
    EXPECT_NEAR(nearPoint.x / nearPoint.w, 1.0f, 1e-6f);
    EXPECT_NEAR(farPoint.z / farPoint.w, 1.0f, 1e-6f);
}

struct DegenerateCase
{
    const char* name;
    void (*build)(Matrix4&, float, float, float, float);
    // Passed to build in this order. The first two are width and height for the Ortho and
    // Perspective rows, angle and aspect for the Fov rows.
    float a, b, n, f;
};

// Names the case in test listings (instead of its bytes).
void PrintTo(const DegenerateCase& c, std::ostream* os)
{
    *os << c.name;
}

class GraphicsMatrixDegenerate : public ::testing::TestWithParam<DegenerateCase>
{
};

TEST_P(GraphicsMatrixDegenerate, GivesTheIdentity)
{
    const DegenerateCase& c = GetParam();
    Matrix4 m = Filled(2.0f);
    c.build(m, c.a, c.b, c.n, c.f);
    EXPECT_TRUE(SameBits(m, Identity()));
}

// Each row makes one divisor zero: a size, an angle, an aspect or the depth range. Negative zero
// belongs here because it compares equal to zero.
const DegenerateCase kDegenerate[] = {
    {"OrthoZeroWidth", Matrix_BuildOrtho, 0.0f, 240.0f, 0.0f, 32000.0f},
    {"OrthoNegativeZeroWidth", Matrix_BuildOrtho, -0.0f, 240.0f, 0.0f, 32000.0f},
    {"OrthoZeroHeight", Matrix_BuildOrtho, 320.0f, 0.0f, 1.0f, 32000.0f},
    {"OrthoNearIsFar", Matrix_BuildOrtho, 320.0f, 240.0f, 5.0f, 5.0f},
    {"PerspectiveZeroWidth", Matrix_BuildPerspective, 0.0f, 0.75f, 1.0f, 32000.0f},
    {"PerspectiveZeroHeight", Matrix_BuildPerspective, 1.0f, 0.0f, 1.0f, 32000.0f},
    {"PerspectiveNearIsFar", Matrix_BuildPerspective, 1.0f, 0.75f, 7.0f, 7.0f},
    {"FovZeroAngle", Matrix_BuildPerspectiveFov, 0.0f, 1.0f, 1.0f, 32000.0f},
    {"FovZeroAspect", Matrix_BuildPerspectiveFov, 1.0f, 0.0f, 1.0f, 32000.0f},
    {"FovNearIsFar", Matrix_BuildPerspectiveFov, 1.0f, 1.0f, 3.0f, 3.0f},
};
INSTANTIATE_TEST_SUITE_P(Cases, GraphicsMatrixDegenerate, ::testing::ValuesIn(kDegenerate),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GraphicsMatrix, NotANumberSizePassesTheDegenerateTestAndPropagates)
{
    // NaN compares unequal to zero and to any other depth, so it does not count as degenerate. It
    // spreads just to elements computed from it: a NaN width leaves the y scale at 2 / 240.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Matrix4 m;
    Matrix_BuildOrtho(m, nan, 240.0f, 1.0f, 100.0f);
    EXPECT_TRUE(std::isnan(m(0, 0)));
    EXPECT_EQ(m(1, 1), 2.0f / 240.0f);
    Matrix_BuildPerspective(m, 1.0f, 1.0f, nan, 100.0f);
    EXPECT_TRUE(std::isnan(m(3, 2)));
}

// ---------------------------------------------------------------------------------------------
// Look-at

TEST(GraphicsMatrix, LookAtAlongZIsATranslation)
{
    Matrix4 m;
    // Eye and target differ in z alone, so the view axes match the world axes and what remains is
    // minus the eye position. The bit comparison also demands that no zero comes out negative.
    Matrix_BuildLookAt(m, {320, 240, -16000}, {320, 240, 0}, {0, 1, 0});
    Matrix4 expected = Identity();
    expected(3, 0) = -320.0f;
    expected(3, 1) = -240.0f;
    expected(3, 2) = 16000.0f;
    EXPECT_TRUE(SameBits(m, expected));
}

TEST(GraphicsMatrix, LookAtPutsTheTargetOnThePositiveZAxis)
{
    const Vector3 eye{1, 2, 3};
    // Target minus eye is (3, -4, 0), length 5, so the target must land 5 units down the view's z
    // axis.
    const Vector3 at{4, -2, 3};
    Matrix4 m;
    Matrix_BuildLookAt(m, eye, at, {0, 0, 1});
    const Point4 target = Transform(m, at.x, at.y, at.z);
    EXPECT_NEAR(target.x, 0.0f, 1e-5f);
    EXPECT_NEAR(target.y, 0.0f, 1e-5f);
    EXPECT_NEAR(target.z, 5.0f, 1e-5f);
    const Point4 origin = Transform(m, eye.x, eye.y, eye.z);
    EXPECT_NEAR(origin.x, 0.0f, 1e-5f);
    EXPECT_NEAR(origin.y, 0.0f, 1e-5f);
    EXPECT_NEAR(origin.z, 0.0f, 1e-5f);
    // Up stays up: a point above the eye has a positive y and no x.
    const Point4 above = Transform(m, 1, 2, 4);
    EXPECT_NEAR(above.x, 0.0f, 1e-5f);
    EXPECT_NEAR(above.y, 1.0f, 1e-5f);
    // Left-handed: with z forward and y up, x points to the right of the view.
    EXPECT_EQ(m(0, 3), 0.0f);
    EXPECT_EQ(m(3, 3), 1.0f);
}

TEST(GraphicsMatrix, LookAtWithoutADirectionHasNoGuard)
{
    Matrix4 m;
    // Eye and target coincide, so the direction has zero length and normalising it divides 0 by 0.
    // In the second call the direction is parallel to up, and their cross product vanishes
    // instead.
    Matrix_BuildLookAt(m, {1, 1, 1}, {1, 1, 1}, {0, 1, 0});
    EXPECT_TRUE(AnyNaN(m));
    Matrix_BuildLookAt(m, {0, 0, 0}, {0, 5, 0}, {0, 1, 0});
    EXPECT_TRUE(AnyNaN(m));
}

// ---------------------------------------------------------------------------------------------
// Inverse

TEST(GraphicsMatrix, InvertGivesTheInverseOfATransform)
{
    Matrix4 rotate, move = Identity(), combined;
    Matrix_BuildRotationZ(rotate, 30.0f);
    move(3, 0) = 5.0f;
    move(3, 1) = -7.0f;
    move(3, 2) = 2.0f;
    // Stretching x makes the matrix more than a rotation and a move, so transposing its 3x3 part
    // would not invert it.
    move(0, 0) = 2.0f;
    Matrix_Multiply(combined, rotate, move);
    // The inversion works in place, so the original is kept for the two products. Both orders are
    // checked.
    Matrix4 inverse = combined;
    ASSERT_TRUE(Matrix_Invert(inverse));
    Matrix4 product;
    Matrix_Multiply(product, combined, inverse);
    ExpectNear(product, Identity(), 1e-5f);
    Matrix_Multiply(product, inverse, combined);
    ExpectNear(product, Identity(), 1e-5f);
}

TEST(GraphicsMatrix, InvertAGeneralMatrix)
{
    Matrix4 m;
    // The last column is 3, 1, 1, 6 rather than 0, 0, 0, 1, so a shortcut for affine transforms
    // would give a wrong inverse.
    const float values[16] = {2, 0, 1, 3, 1, 4, 0, 1, 0, 2, 5, 1, 1, 1, 1, 6};
    std::memcpy(m.m, values, sizeof values);
    Matrix4 inverse = m;
    ASSERT_TRUE(Matrix_Invert(inverse));
    Matrix4 product;
    Matrix_Multiply(product, m, inverse);
    ExpectNear(product, Identity(), 1e-5f);
}

TEST(GraphicsMatrix, InvertOfTheIdentityIsTheIdentity)
{
    Matrix4 m = Identity();
    EXPECT_TRUE(Matrix_Invert(m));
    // Zero tolerance still accepts -0.0 where 0.0 is expected, which SameBits would reject.
    ExpectNear(m, Identity(), 0.0f);
}

TEST(GraphicsMatrix, SingularMatrixIsRefusedAndLeftAsItWas)
{
    for (int zeroRow = 0; zeroRow < 4; zeroRow++)
    {
        Matrix4 m = Filled(1.0f);
        for (int c = 0; c < 4; c++)
            m(zeroRow, c) = 0.0f;
        // On refusal the caller must get its matrix back unchanged, although the function works in
        // place; the copy proves that.
        const Matrix4 before = m;
        EXPECT_FALSE(Matrix_Invert(m)) << "row " << zeroRow;
        EXPECT_TRUE(SameBits(m, before));
    }
    // Two equal rows.
    Matrix4 m = Identity();
    // Row 1 becomes (1, 0, 0, 0), the same as row 0. There is no zero row here, yet the
    // determinant is still 0.
    m(1, 0) = 1.0f;
    m(1, 1) = 0.0f;
    const Matrix4 before = m;
    EXPECT_FALSE(Matrix_Invert(m));
    EXPECT_TRUE(SameBits(m, before));
}
} // namespace
