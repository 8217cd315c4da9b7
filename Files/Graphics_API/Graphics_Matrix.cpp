// Graphics_Matrix: the 4x4 float matrix every transform of the renderer uses, its builders, product and
// inverse.
#include "Files/Graphics_API/Graphics_Matrix.h"

#include <cmath>
#include <cstring>

namespace
{
// The projection builders call this first because they then write only their non-zero elements;
// without it the rest would keep whatever out held before.
void SetZero(Matrix4& m)
{
    for (float& v : m.m)
        v = 0.0f;
}

Vector3 Subtract(const Vector3& a, const Vector3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

// The order of the arguments sets the sign: (1, 0, 0) with (0, 1, 0) gives (0, 0, 1), and swapped
// gives (0, 0, -1).
Vector3 Cross(const Vector3& a, const Vector3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Dot(const Vector3& a, const Vector3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Divides by the length; a zero vector becomes not-a-number values, as nothing guards it.
Vector3 Normalise(const Vector3& v)
{
    const float length = std::sqrt(Dot(v, v));
    return {v.x / length, v.y / length, v.z / length};
}

// The projections' degenerate input: a size of exactly 0 or near equal to far.
bool IsDegenerateProjection(float first, float second, float zNear, float zFar)
{
    // The comparisons are exact, so tiny sizes pass. Negative sizes pass too and mirror their
    // axis.
    return first == 0.0f || second == 0.0f || zNear == zFar;
}

// Determinant of the 3x3 minor of m left when row skipRow and column skipColumn are removed.
float Minor(const Matrix4& m, int skipRow, int skipColumn)
{
    int rows[3];
    int columns[3];
    // Gathers the three kept indices in rising order, so skipRow 1 gives rows 0, 2, 3. Both skips
    // must lie in 0 to 3, or a fourth index would be written past the array.
    for (int i = 0, r = 0, c = 0; i < 4; i++)
    {
        if (i != skipRow) rows[r++] = i;
        if (i != skipColumn) columns[c++] = i;
    }
    const float a = m(rows[0], columns[0]), b = m(rows[0], columns[1]), c = m(rows[0], columns[2]);
    const float d = m(rows[1], columns[0]), e = m(rows[1], columns[1]), f = m(rows[1], columns[2]);
    const float g = m(rows[2], columns[0]), h = m(rows[2], columns[1]), i = m(rows[2], columns[2]);
    return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
}
} // namespace

float Matrix_Sin(float radians)
{
    // Worked out in double and rounded to float once at the end; the float overload of std::sin
    // could differ in the last bits.
    return static_cast<float>(std::sin(static_cast<double>(radians)));
}

float Matrix_Cos(float radians)
{
    return static_cast<float>(std::cos(static_cast<double>(radians)));
}

void Matrix_SetIdentity(Matrix4& m)
{
    SetZero(m);
    m(0, 0) = m(1, 1) = m(2, 2) = m(3, 3) = 1.0f;
}

// Points are row vectors multiplied from the left, with the translation in row 3, so the product
// applies a first and then b.
void Matrix_Multiply(Matrix4& out, const Matrix4& a, const Matrix4& b)
{
    // Row i of the product is a(i, 0) b's row 0 + ... + a(i, 3) b's row 3, the four columns
    // at once; each element is added in the same order as written out one by one, so the
    // results are the same to the bit. b's rows are read before anything is written, and row
    // i of the product needs only row i of a, so out may also be a or b.
    using Row = float __attribute__((vector_size(16)));
    Row b0, b1, b2, b3;
    // memcpy lets the float arrays have less than the 16-byte alignment that a direct Row access
    // would need.
    std::memcpy(&b0, &b.m[0], sizeof b0);
    std::memcpy(&b1, &b.m[4], sizeof b1);
    std::memcpy(&b2, &b.m[8], sizeof b2);
    std::memcpy(&b3, &b.m[12], sizeof b3);
    for (int i = 0; i < 4; i++)
    {
        const Row row = a(i, 0) * b0 + a(i, 1) * b1 + a(i, 2) * b2 + a(i, 3) * b3;
        std::memcpy(&out.m[i * 4], &row, sizeof row);
    }
}

// Left-handed view matrix: z points from eye to at. They must differ, and up must not be parallel
// to the line between them, or a zero vector gets normalised. With eye (0, 0, -5), at the origin
// and up (0, 1, 0), the axes stay unturned and out(3, 2) is 5, so the origin lands at depth 5.
void Matrix_BuildLookAt(Matrix4& out, const Vector3& eye, const Vector3& at, const Vector3& up)
{
    const Vector3 z = Normalise(Subtract(at, eye));
    const Vector3 x = Normalise(Cross(up, z));
    const Vector3 y = Normalise(Cross(z, x));
    out(0, 0) = x.x;
    out(1, 0) = x.y;
    out(2, 0) = x.z;
    out(0, 1) = y.x;
    out(1, 1) = y.y;
    out(2, 1) = y.z;
    out(0, 2) = z.x;
    out(1, 2) = z.y;
    out(2, 2) = z.z;
    out(0, 3) = out(1, 3) = out(2, 3) = 0.0f;
    out(3, 0) = -Dot(x, eye);
    out(3, 1) = -Dot(y, eye);
    out(3, 2) = -Dot(z, eye);
    out(3, 3) = 1.0f;
}

// Maps x from -width/2..width/2 to -1..1, y likewise, and z from zNear..zFar to 0..1. With zNear 1
// and zFar 101, z = 1 gives 0.01 - 0.01 = 0 and z = 101 gives 1.01 - 0.01 = 1.
void Matrix_BuildOrtho(Matrix4& out, float width, float height, float zNear, float zFar)
{
    if (IsDegenerateProjection(width, height, zNear, zFar))
    {
        Matrix_SetIdentity(out);
        return;
    }
    SetZero(out);
    out(0, 0) = 2.0f / width;
    out(1, 1) = 2.0f / height;
    out(2, 2) = 1.0f / (zFar - zNear);
    out(3, 2) = zNear / (zNear - zFar);
    out(3, 3) = 1.0f;
}

// Here width and height are the size of the view at the near plane. Degenerate input gives the
// identity instead of a division by zero.
void Matrix_BuildPerspective(Matrix4& out, float width, float height, float zNear, float zFar)
{
    if (IsDegenerateProjection(width, height, zNear, zFar))
    {
        Matrix_SetIdentity(out);
        return;
    }
    SetZero(out);
    out(0, 0) = 2.0f * zNear / width;
    out(1, 1) = 2.0f * zNear / height;
    out(2, 2) = zFar / (zFar - zNear);
    // Copies the view depth into w, so the later divide by w shrinks distant points and brings
    // depth to 0 at zNear and 1 at zFar.
    out(2, 3) = 1.0f;
    out(3, 2) = -zNear * zFar / (zFar - zNear);
}

void Matrix_BuildPerspectiveFov(Matrix4& out, float fovRadians, float aspect, float zNear, float zFar)
{
    if (IsDegenerateProjection(fovRadians, aspect, zNear, zFar))
    {
        Matrix_SetIdentity(out);
        return;
    }
    // The angle is the vertical one, since aspect only divides the x scale: 90 degrees gives ys =
    // 1, and an aspect of 16/9 then makes out(0, 0) 0.5625.
    const float ys = static_cast<float>(1.0 / std::tan(static_cast<double>(fovRadians) / 2.0));
    SetZero(out);
    out(0, 0) = ys / aspect;
    out(1, 1) = ys;
    out(2, 2) = zFar / (zFar - zNear);
    out(2, 3) = 1.0f;
    out(3, 2) = -zNear * zFar / (zFar - zNear);
}

// Takes degrees, unlike Matrix_BuildTransform. At 90 the row vector (0, 1, 0) becomes (0, 0, -1).
void Matrix_BuildRotationX(Matrix4& out, float degrees)
{
    const float a = degrees * kMatrix_DegToRad;
    const float c = Matrix_Cos(a), s = Matrix_Sin(a);
    Matrix_SetIdentity(out);
    out(1, 1) = c;
    out(1, 2) = -s;
    out(2, 1) = s;
    out(2, 2) = c;
}

void Matrix_BuildRotationY(Matrix4& out, float degrees)
{
    const float a = degrees * kMatrix_DegToRad;
    const float c = Matrix_Cos(a), s = Matrix_Sin(a);
    Matrix_SetIdentity(out);
    out(0, 0) = c;
    out(0, 2) = s;
    out(2, 0) = -s;
    out(2, 2) = c;
}

// At 90 degrees (1, 0, 0) becomes (0, -1, 0).
void Matrix_BuildRotationZ(Matrix4& out, float degrees)
{
    const float a = degrees * kMatrix_DegToRad;
    const float c = Matrix_Cos(a), s = Matrix_Sin(a);
    Matrix_SetIdentity(out);
    out(0, 0) = c;
    out(0, 1) = -s;
    out(1, 0) = s;
    out(1, 1) = c;
}

// The sine signs are the reverse of the three single-axis builders: about (0, 0, 1) row 0 is (c,
// s, 0), where Matrix_BuildRotationZ gives (c, -s, 0). The two are therefore not interchangeable
// for the same angle.
void Matrix_BuildRotationAxis(Matrix4& out, Vector3& axis, float degrees)
{
    // Normalises the caller's own vector, which stays changed after the call. The formulas below
    // hold only for unit length, so the axis must not be zero.
    axis = Normalise(axis);
    const float x = axis.x, y = axis.y, z = axis.z;
    const float a = degrees * kMatrix_DegToRad;
    const float c = Matrix_Cos(a), s = Matrix_Sin(a);
    const float t = 1.0f - c;
    Matrix_SetIdentity(out);
    out(0, 0) = t * x * x + c;
    out(0, 1) = t * x * y + s * z;
    out(0, 2) = t * x * z - s * y;
    out(1, 0) = t * x * y - s * z;
    out(1, 1) = t * y * y + c;
    out(1, 2) = t * y * z + s * x;
    out(2, 0) = t * x * z + s * y;
    out(2, 1) = t * y * z - s * x;
    out(2, 2) = t * z * z + c;
}

// Inverts in place. All cofactors are stored before m is written, since each minor reads the
// original elements. For diagonal 2, 2, 2, 1 the determinant is 8 and cofactor (0, 0) is 4, giving
// 0.5.
bool Matrix_Invert(Matrix4& m)
{
    // Cofactor [r][c] = (-1)^(r + c) x the minor without row r and column c.
    Matrix4 cofactor;
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
        {
            const float minor = Minor(m, r, c);
            cofactor(r, c) = ((r + c) & 1) ? -minor : minor;
        }
    const float determinant = m(0, 0) * cofactor(0, 0) + m(0, 1) * cofactor(0, 1) + m(0, 2) * cofactor(0, 2) +
                              m(0, 3) * cofactor(0, 3);
    // Only an exact zero is refused, and m is then left untouched.
    if (determinant == 0.0f) return false;
    const float scale = 1.0f / determinant;
    // The inverse is the adjugate (the transposed cofactors) over the determinant.
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            m(r, c) = cofactor(c, r) * scale;
    return true;
}

// ---- Transforms and the frustum -------------------------------------------------------------

float g_FrustumPlanes[6][4] = {};

// Angles are in radians. A row vector is turned about y, then x, then z, then scaled, then moved.
// Each scale multiplies a whole column, so it acts along the axes after the turn, not the object's
// own.
void Matrix_BuildTransform(Matrix4& out, float x, float y, float z, float angleX, float angleY, float angleZ,
                           float scaleX, float scaleY, float scaleZ)
{
    const float sx = Matrix_Sin(angleX), cx = Matrix_Cos(angleX);
    const float sy = Matrix_Sin(angleY), cy = Matrix_Cos(angleY);
    const float sz = Matrix_Sin(angleZ), cz = Matrix_Cos(angleZ);
    float* m = out.m;
    m[0] = (cz * cy - sz * sx * sy) * scaleX;
    m[1] = (sz * cy + cz * sx * sy) * scaleY;
    m[2] = -(sy * cx) * scaleZ;
    m[3] = 0.0f;
    m[4] = -(sz * cx) * scaleX;
    m[5] = cz * cx * scaleY;
    m[6] = sx * scaleZ;
    m[7] = 0.0f;
    m[8] = (sz * sx * cy + cz * sy) * scaleX;
    m[9] = (sz * sy - cz * sx * cy) * scaleY;
    m[10] = cy * cx * scaleZ;
    m[11] = 0.0f;
    m[12] = x;
    m[13] = y;
    m[14] = z;
    m[15] = 1.0f;
}

// For a row vector p, clip x, y, z and w are p times columns 0 to 3. The planes are w + x, w - x,
// w - y, w + y, z and w - z: left, right, top, bottom, near, far, each zero or more inside. The
// near plane is z alone because depth starts at 0.
void Frustum_BuildPlanes(const Matrix4& matrix)
{
    const float* m = matrix.m;
    const float planes[6][4] = {
        {m[0] + m[3], m[4] + m[7], m[8] + m[11], m[12] + m[15]},
        {m[3] - m[0], m[7] - m[4], m[11] - m[8], m[15] - m[12]},
        {m[3] - m[1], m[7] - m[5], m[11] - m[9], m[15] - m[13]},
        {m[1] + m[3], m[5] + m[7], m[9] + m[11], m[13] + m[15]},
        {m[2], m[6], m[10], m[14]},
        {m[3] - m[2], m[7] - m[6], m[11] - m[10], m[15] - m[14]},
    };
    for (int p = 0; p < 6; ++p)
    {
        const float* q = planes[p];
        // Dividing all four values by the normal's length turns the plane equation into a signed
        // distance: (0, 0, 0.01, -0.01) becomes (0, 0, 1, -1), or z - 1.
        const float length = static_cast<float>(std::sqrt(static_cast<double>(q[0] * q[0] + q[1] * q[1] + q[2] * q[2])));
        for (int c = 0; c < 4; ++c)
            g_FrustumPlanes[p][c] = q[c] / length;
    }
}

// With zeroed planes every finite point has distance 0 until Frustum_BuildPlanes runs again.
void Frustum_Reset()
{
    for (auto& plane : g_FrustumPlanes)
        for (float& v : plane)
            v = 0.0f;
}
