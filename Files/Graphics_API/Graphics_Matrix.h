// Graphics_Matrix: the 4x4 float matrix every transform of the renderer uses, its builders, product and
// inverse.
#pragma once

#include <type_traits>

// 16 floats stored row by row: element [r][c] at position 4r + c. Points are row vectors
// (x, y, z, 1) multiplied on the left, so the translation sits in row 3; composing A first and
// then B is the product A x B. Matrices handed to game code as arrays use the same order.
struct Matrix4
{
    float m[16];

    float& operator()(int row, int column) { return m[row * 4 + column]; }
    float operator()(int row, int column) const { return m[row * 4 + column]; }
};
static_assert(sizeof(Matrix4) == 64 && std::is_trivially_copyable_v<Matrix4> &&
              std::is_standard_layout_v<Matrix4>);

struct Vector3
{
    float x, y, z;
};

// The float that turns degrees into radians.
inline constexpr float kMatrix_DegToRad = 0.017453292f;

// Identity: 1 on the diagonal, 0 elsewhere.
void Matrix_SetIdentity(Matrix4& m);

// out = a x b. The product is formed in a temporary first, so out may also be a or b.
void Matrix_Multiply(Matrix4& out, const Matrix4& a, const Matrix4& b);

// Left-handed view matrix looking from eye towards at. Eye equal to at, or up parallel to the
// view direction, gives not-a-number values (there is no guard).
void Matrix_BuildLookAt(Matrix4& out, const Vector3& eye, const Vector3& at, const Vector3& up);

// Projections. Each gives the identity when its first or second size argument is exactly 0 or
// near equals far; a not-a-number passes these tests and propagates.
void Matrix_BuildOrtho(Matrix4& out, float width, float height, float zNear, float zFar);
void Matrix_BuildPerspective(Matrix4& out, float width, float height, float zNear, float zFar);
void Matrix_BuildPerspectiveFov(Matrix4& out, float fovRadians, float aspect, float zNear, float zFar);

// Rotations about one axis, angle in degrees; about (0, 0, 1) by 90 the point (1, 0, 0) goes to
// about (0, -1, 0).
void Matrix_BuildRotationX(Matrix4& out, float degrees);
void Matrix_BuildRotationY(Matrix4& out, float degrees);
void Matrix_BuildRotationZ(Matrix4& out, float degrees);

// Rotation about an arbitrary axis, which is normalised in place (the caller's vector changes).
// For the same angle it turns the other way from the single-axis builders.
void Matrix_BuildRotationAxis(Matrix4& out, Vector3& axis, float degrees);

// Inverts in place. A determinant of exactly 0 returns false and leaves the matrix unchanged.
bool Matrix_Invert(Matrix4& m);

// The sine and cosine the builders use: the float angle in radians, computed in double precision
// and rounded to float.
float Matrix_Sin(float radians);
float Matrix_Cos(float radians);

// The transform of a translation, three rotations (radians) and a scale: the rotation about y,
// then x, then z (row-vector order), the scale along the final axes, then the translation.
void Matrix_BuildTransform(Matrix4& out, float x, float y, float z, float angleX, float angleY, float angleZ,
                           float scaleX, float scaleY, float scaleZ);

// The six clipping planes (a, b, c, d) of a combined matrix, in the order left, right, top,
// bottom, near, far; a point lies inside a plane when a x + b y + c z + d >= 0, and each plane
// is normalised so that this is the point's signed distance. All zero until the first build.
extern float g_FrustumPlanes[6][4];
void Frustum_BuildPlanes(const Matrix4& m);
// Back to six zero planes.
void Frustum_Reset();
