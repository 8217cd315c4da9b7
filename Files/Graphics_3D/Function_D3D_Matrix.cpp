// Function_D3D_Matrix: the matrix, frustum and legacy world-transform built-ins, and the script
// matrix stack of 51 levels.
#include "Files/Graphics_3D/Function_D3D_Family.h"

#include <cstdio>

#include "Files/Code/Code_Main.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Function/Function_Texture.h"
#include "Files/Graphics_API/Graphics_Matrix.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/RenderStateM.h"
#include "Files/Graphics_API/VertexBuilderM.h"
#include "Files/Support/Support_Error.h"

namespace
{
// Script matrices arrive as arrays whose first row holds 16 numbers, are turned into Matrix4 for
// the arithmetic, and go back as new arrays through SetMatrix. The script matrix stack lives here
// in s_stack and s_top, whereas the d3d_transform calls work on the world matrix and stack held by
// the graphics layer; the two stacks are independent. D3D_MatrixStack_Reset has to run before
// scripts use the stack, as it sets the bottom level. frustum_build derives planes from the
// current view and projection, and frustum_test_sphere only reads them, so build comes before
// test. Array arguments are checked before ReadMatrix, which does no checking itself.
constexpr int STACK_TOP = 50;
// Valid indices are 0 to 50, hence the + 1.
Matrix4 s_stack[STACK_TOP + 1];
// Index of the current matrix, not a count. Level 0 always exists, so "empty" means that only the
// bottom level is left.
int32_t s_top = 0;

// Differs from Report only in the flag passed on. Callers return right after either one, so no
// handler carries on with bad input.
void Fatal(const char* text) { Error_ReportAction(text, true); }
void Report(const char* text) { Error_ReportAction(text, false); }

void SetReal(ScriptValue* result, double d)
{
    ScriptValue_Release(result);
    ScriptValue_SetReal(result, d);
}

// Widens the 16 floats to doubles, since script arrays hold reals, and keeps the element order of
// Matrix4.
void SetMatrix(ScriptValue* result, const Matrix4& m)
{
    double values[16];
    for (int i = 0; i < 16; ++i)
        values[i] = m.m[i];
    ScriptValue_Release(result);
    Value_MakeRealArray(result, 16, values);
}

// Checks the pointer as well as the kind, so callers may follow arr without a further test.
bool IsArray(const ScriptValue* v) { return v->Is(ValueKind::Array) && v->arr; }

// The number of values in the array's first row (0 for anything else).
int32_t RowLength(const ScriptValue* v)
{
    // Returning 0 for non-arrays, empty arrays and rows without storage lets callers use a single
    // length comparison to reject them all.
    if (!IsArray(v) || v->arr->rowCount < 1 || !v->arr->rows[0].values) return 0;
    return v->arr->rows[0].length;
}

// The first 16 values of the first row as floats; the caller has checked there are 16.
Matrix4 ReadMatrix(const ScriptValue* v)
{
    Matrix4 m;
    const ScriptValue* values = v->arr->rows[0].values;
    // Reals are read directly; other kinds go through ToReal. Values after the sixteenth are
    // ignored.
    for (int i = 0; i < 16; ++i)
        m.m[i] = static_cast<float>(values[i].Is(ValueKind::Real) ? values[i].real : ScriptValue::ToReal(&values[i]));
    return m;
}

Matrix4 Identity()
{
    Matrix4 m;
    Matrix_SetIdentity(m);
    return m;
}

// Takes three consecutive arguments starting at n; the caller must have checked that n + 2 exists.
Vector3 Vec(const ScriptValue* args, int n)
{
    return Vector3{Arg_GetFloat(args, n), Arg_GetFloat(args, n + 1), Arg_GetFloat(args, n + 2)};
}

// ---- Building -------------------------------------------------------------------------------
D3D_FAMILY_BUILTIN(matrix_build)
{
    if (argc != 9)
    {
        Fatal("Illegal argument count or type");
        return;
    }
    // Script angles are in degrees. They are converted and negated here, so Matrix_BuildTransform
    // receives the opposite turning sense from the one the script wrote.
    const float ax = -(Arg_GetFloat(args, 3) * kMatrix_DegToRad);
    const float ay = -(Arg_GetFloat(args, 4) * kMatrix_DegToRad);
    const float az = -(Arg_GetFloat(args, 5) * kMatrix_DegToRad);
    // Argument order is position 0 to 2, angles 3 to 5, scale 6 to 8.
    const float x = Arg_GetFloat(args, 0), y = Arg_GetFloat(args, 1), z = Arg_GetFloat(args, 2);
    const float xscale = Arg_GetFloat(args, 6), yscale = Arg_GetFloat(args, 7), zscale = Arg_GetFloat(args, 8);
    Matrix4 m;
    Matrix_BuildTransform(m, x, y, z, ax, ay, az, xscale, yscale, zscale);
    SetMatrix(result, m);
}

D3D_FAMILY_BUILTIN(matrix_build_identity) { SetMatrix(result, Identity()); }

D3D_FAMILY_BUILTIN(matrix_build_lookat)
{
    if (!Function_ArgsPassed(argc, 9)) return;
    // Nine numbers form three vectors: the eye point, the point looked at and the up direction.
    const Vector3 eye = Vec(args, 0), at = Vec(args, 3), up = Vec(args, 6);
    Matrix4 m;
    Matrix_BuildLookAt(m, eye, at, up);
    SetMatrix(result, m);
}

D3D_FAMILY_BUILTIN(matrix_build_projection_ortho)
{
    if (!Function_ArgsPassed(argc, 4)) return;
    const float w = Arg_GetFloat(args, 0), h = Arg_GetFloat(args, 1);
    const float znear = Arg_GetFloat(args, 2), zfar = Arg_GetFloat(args, 3);
    Matrix4 m;
    Matrix_BuildOrtho(m, w, h, znear, zfar);
    SetMatrix(result, m);
}

// Builds a perspective projection from two sizes that may not be zero (the first scaled by
// `firstScale` once checked) and the near and far planes.
void BuildPerspective(const ScriptValue* args, ScriptValue* result,
                      void (*build)(Matrix4&, float, float, float, float), float firstScale, const char* zeroMessage)
{
    const float a = Arg_GetFloat(args, 0), b = Arg_GetFloat(args, 1);
    // Tested before scaling and before the builder runs, so no matrix is built from a zero size.
    // The comparison is exact, so tiny and negative values pass.
    if (a == 0.0f || b == 0.0f)
    {
        Fatal(zeroMessage);
        return;
    }
    const float znear = Arg_GetFloat(args, 2), zfar = Arg_GetFloat(args, 3);
    Matrix4 m;
    // Only the first size is scaled, which lets one routine serve both builders: a width stays as
    // it is and a field of view changes from degrees to radians.
    build(m, a * firstScale, b, znear, zfar);
    SetMatrix(result, m);
}

D3D_FAMILY_BUILTIN(matrix_build_projection_perspective)
{
    if (!Function_ArgsPassed(argc, 4)) return;
    // Factor 1 leaves the width unchanged.
    BuildPerspective(args, result, Matrix_BuildPerspective, 1.0f,
                     "matrix_build_projection_perspective() - can't have width or height of zero");
}

D3D_FAMILY_BUILTIN(matrix_build_projection_perspective_fov)
{
    if (!Function_ArgsPassed(argc, 4)) return;
    // Here the first argument is an angle in degrees and the second a plain aspect ratio.
    BuildPerspective(args, result, Matrix_BuildPerspectiveFov, kMatrix_DegToRad,
                     "matrix_build_projection_perspective_fov() - can't have fov or aspect of zero");
}

// ---- Access and arithmetic ------------------------------------------------------------------
bool MatrixType(const ScriptValue* args, int32_t* type)
{
    *type = Arg_GetInt32(args, 0);
    // Accepts 0, 1 and 2; the unsigned cast also turns negative types away.
    if (static_cast<uint32_t>(*type) <= 2) return true;
    Fatal("Illegal matrix type");
    return false;
}

D3D_FAMILY_BUILTIN(matrix_get)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    int32_t type;
    if (!MatrixType(args, &type)) return;
    Matrix4 m;
    // Fills a local copy, so the array the script receives is a snapshot that later matrix changes
    // do not alter.
    GR_GetMatrix(type, m.m);
    SetMatrix(result, m);
}

D3D_FAMILY_BUILTIN(matrix_set)
{
    // Without even a type there is nothing to read; one value is a type without its matrix.
    if (!Function_ArgsPassed(argc, 1)) return;
    int32_t type;
    if (!MatrixType(args, &type)) return;
    // The count is tested first, so args[1] is not touched when it was not passed. The row must
    // hold exactly 16 values.
    if (argc < 2 || RowLength(&args[1]) != 16)
    {
        Fatal("Illegal matrix");
        return;
    }
    const Matrix4 m = ReadMatrix(&args[1]);
    GR_SetMatrix(type, m.m);
    // Only the world matrix triggers this, and only after the new matrix is in place.
    if (type == GR_MATRIX_WORLD) GR_InvalidateCullRect();
}

D3D_FAMILY_BUILTIN(matrix_multiply)
{
    if (argc != 2)
    {
        VM_RuntimeError("Illegal argument count expected 2 got %d", argc);
        return;
    }
    // Kinds are tested before lengths because RowLength gives 0 for a non-array too, which would
    // otherwise produce the wrong message.
    if (!IsArray(&args[0]) || !IsArray(&args[1]))
    {
        VM_RuntimeError("Illegal argument type expected array");
        return;
    }
    if (RowLength(&args[0]) != 16 || RowLength(&args[1]) != 16)
    {
        VM_RuntimeError("Illegal matrix expected array with 16 elements");
        return;
    }
    Matrix4 out;
    // Operand order matters, as matrix products do not commute: the script's first argument stays
    // first.
    const Matrix4 first = ReadMatrix(&args[0]), second = ReadMatrix(&args[1]);
    Matrix_Multiply(out, first, second);
    SetMatrix(result, out);
}

D3D_FAMILY_BUILTIN(matrix_transform_vertex)
{
    // The count comes first so that args[0] is read only when it exists.
    if (argc < 1 || !IsArray(&args[0]))
    {
        Fatal("Illegal argument type");
        return;
    }
    // Looser than matrix_multiply: a row longer than 16 is accepted and its extra values are
    // ignored.
    if (RowLength(&args[0]) < 16 || argc < 4)
    {
        Report("matrix_transform_vertex() - the matrix must hold 16 values");
        return;
    }
    const Matrix4 m = ReadMatrix(&args[0]);
    const float x = Arg_GetFloat(args, 1), y = Arg_GetFloat(args, 2), z = Arg_GetFloat(args, 3);
    const float* e = m.m;
    ScriptValue_Release(result);
    // Treats the point as a row vector with w = 1, so elements 12 to 14 are the translation. With
    // an identity matrix whose e[12] is 10, the point (1, 2, 3) becomes (11, 2, 3). No w is
    // computed and nothing is divided by it.
    Value_MakeRealArray(result, {x * e[0] + y * e[4] + z * e[8] + e[12], x * e[1] + y * e[5] + z * e[9] + e[13],
                                 x * e[2] + y * e[6] + z * e[10] + e[14]});
}

// ---- The script matrix stack ----------------------------------------------------------------
D3D_FAMILY_BUILTIN(matrix_stack_clear)
{
    // Levels above 0 keep their old contents, which is harmless because a push overwrites a level
    // before it becomes the top.
    s_top = 0;
    s_stack[0] = Identity();
}

D3D_FAMILY_BUILTIN(matrix_stack_push)
{
    // Checked before anything is written: at top 50 there is no index 51 to push into.
    if (s_top >= STACK_TOP)
    {
        Fatal("matrix_stack_push() - stack is full");
        return;
    }
    // Without an argument the current matrix is duplicated, so a script can change the copy and
    // pop back to the original.
    if (argc == 0)
    {
        s_stack[s_top + 1] = s_stack[s_top];
        ++s_top;
        return;
    }
    if (!IsArray(&args[0]))
    {
        Report("matrix_stack_push() - argument must be matrix");
        return;
    }
    const int32_t length = RowLength(&args[0]);
    // A single argument must be exactly 16 long; with further arguments a longer row is let
    // through and only the minimum below applies.
    if (argc == 1 && length != 16)
    {
        Fatal("matrix_stack_multiply() - matrix not valid");
        return;
    }
    // ReadMatrix reads 16 values unconditionally, so a shorter row has to stop here.
    if (length < 16)
    {
        Report("matrix_stack_push() - the matrix must hold 16 values");
        return;
    }
    Matrix4 next;
    // The pushed matrix is combined with the current top, so each level already includes those
    // beneath it. The product is finished in a local before s_top moves, because the old top is
    // one of its operands.
    Matrix_Multiply(next, ReadMatrix(&args[0]), s_stack[s_top]);
    s_stack[++s_top] = next;
}

D3D_FAMILY_BUILTIN(matrix_stack_pop)
{
    // Popping the bottom level does not fail: top 0 goes to -1, is put back to 0, and the bottom
    // matrix becomes the identity. From any higher level the one below simply becomes current
    // again.
    if (--s_top < 0)
    {
        s_top = 0;
        s_stack[0] = Identity();
    }
}

D3D_FAMILY_BUILTIN(matrix_stack_set)
{
    if (argc != 1 || !IsArray(&args[0]))
    {
        Report("matrix_stack_set() - expects matrix");
        return;
    }
    if (RowLength(&args[0]) != 16)
    {
        Fatal("matrix_stack_set() - Illegal matrix");
        return;
    }
    // Replaces the current level outright, without multiplying by the level below and without
    // changing the depth.
    s_stack[s_top] = ReadMatrix(&args[0]);
}

// Returns a copy and leaves the stack as it is.
D3D_FAMILY_BUILTIN(matrix_stack_top) { SetMatrix(result, s_stack[s_top]); }
// Also 1 when the bottom matrix has been replaced by matrix_stack_set, since only the depth is
// looked at.
D3D_FAMILY_BUILTIN(matrix_stack_is_empty) { SetReal(result, s_top == 0 ? 1.0 : 0.0); }

// ---- The frustum ----------------------------------------------------------------------------
D3D_FAMILY_BUILTIN(frustum_build)
{
    Matrix4 view, projection, m;
    GR_GetMatrix(GR_MATRIX_VIEW, view.m);
    GR_GetMatrix(GR_MATRIX_PROJECTION, projection.m);
    // View comes first and projection second, so the planes describe the view volume in world
    // space. They reflect the matrices at this moment; after changing either one, a script has to
    // build again.
    Matrix_Multiply(m, view, projection);
    Frustum_BuildPlanes(m);
    SetReal(result, 0.0);
}

D3D_FAMILY_BUILTIN(frustum_test_sphere)
{
    if (!Function_ArgsPassed(argc, 4)) return;
    const float x = Arg_GetFloat(args, 0), y = Arg_GetFloat(args, 1), z = Arg_GetFloat(args, 2);
    const float r = Arg_GetFloat(args, 3);
    // A sphere is rejected as soon as it lies wholly behind one plane. At signed distance -5,
    // radius 3 gives -2 and the answer 0, while radius 5 gives 0 and passes, so touching counts as
    // inside. Adding r directly relies on unit-length plane normals. With the planes zeroed by the
    // reset, any non-negative radius yields 1.
    for (const auto& p : g_FrustumPlanes)
        if (p[0] * x + p[1] * y + p[2] * z + p[3] + r < 0.0f)
        {
            SetReal(result, 0.0);
            return;
        }
    SetReal(result, 1.0);
}

// ---- Legacy world transforms and projections ------------------------------------------------
float A(const ScriptValue* args, int n) { return Arg_GetFloat(args, n); }

// This and the following transform calls change the graphics layer's world matrix and do not touch
// s_stack.
D3D_FAMILY_BUILTIN(d3d_transform_set_identity) { GR_WorldSetIdentity(); }
D3D_FAMILY_BUILTIN(d3d_transform_set_translation)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    const float x = A(args, 0), y = A(args, 1), z = A(args, 2);
    GR_WorldSetTranslation(x, y, z);
}
D3D_FAMILY_BUILTIN(d3d_transform_add_translation)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    const float x = A(args, 0), y = A(args, 1), z = A(args, 2);
    GR_WorldAddTranslation(x, y, z);
}
D3D_FAMILY_BUILTIN(d3d_transform_set_scaling)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    const float x = A(args, 0), y = A(args, 1), z = A(args, 2);
    GR_WorldSetScaling(x, y, z);
}
D3D_FAMILY_BUILTIN(d3d_transform_add_scaling)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    const float x = A(args, 0), y = A(args, 1), z = A(args, 2);
    GR_WorldAddScaling(x, y, z);
}
D3D_FAMILY_BUILTIN(d3d_transform_set_rotation_x)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    // The angle is handed on exactly as the script gave it, with no conversion or sign change
    // here, unlike matrix_build.
    GR_WorldSetRotationX(A(args, 0));
}
D3D_FAMILY_BUILTIN(d3d_transform_set_rotation_y)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    GR_WorldSetRotationY(A(args, 0));
}
D3D_FAMILY_BUILTIN(d3d_transform_set_rotation_z)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    GR_WorldSetRotationZ(A(args, 0));
}
D3D_FAMILY_BUILTIN(d3d_transform_add_rotation_x)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    GR_WorldAddRotationX(A(args, 0));
}
D3D_FAMILY_BUILTIN(d3d_transform_add_rotation_y)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    GR_WorldAddRotationY(A(args, 0));
}
D3D_FAMILY_BUILTIN(d3d_transform_add_rotation_z)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    GR_WorldAddRotationZ(A(args, 0));
}
D3D_FAMILY_BUILTIN(d3d_transform_set_rotation_axis)
{
    if (!Function_ArgsPassed(argc, 4)) return;
    // The axis comes first and the angle last.
    const float x = A(args, 0), y = A(args, 1), z = A(args, 2), degrees = A(args, 3);
    GR_WorldSetRotationAxis(x, y, z, degrees);
}
D3D_FAMILY_BUILTIN(d3d_transform_add_rotation_axis)
{
    if (!Function_ArgsPassed(argc, 4)) return;
    const float x = A(args, 0), y = A(args, 1), z = A(args, 2), degrees = A(args, 3);
    GR_WorldAddRotationAxis(x, y, z, degrees);
}
// Clears the graphics layer's stack; matrix_stack_clear is the counterpart for the script stack.
D3D_FAMILY_BUILTIN(d3d_transform_stack_clear) { GR_WorldStackClear(); }
D3D_FAMILY_BUILTIN(d3d_transform_stack_empty) { SetReal(result, GR_WorldStackIsEmpty() ? 1.0 : 0.0); }
// The boolean outcome becomes 1 or 0 for the script, as in the pop, top and discard calls below.
D3D_FAMILY_BUILTIN(d3d_transform_stack_push) { SetReal(result, GR_WorldStackPush() ? 1.0 : 0.0); }
D3D_FAMILY_BUILTIN(d3d_transform_stack_pop) { SetReal(result, GR_WorldStackPop() ? 1.0 : 0.0); }
D3D_FAMILY_BUILTIN(d3d_transform_stack_top) { SetReal(result, GR_WorldStackTop() ? 1.0 : 0.0); }
D3D_FAMILY_BUILTIN(d3d_transform_stack_discard) { SetReal(result, GR_WorldStackDiscard() ? 1.0 : 0.0); }
D3D_FAMILY_BUILTIN(d3d_transform_vertex)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    // Not const, unlike in the neighbouring handlers, because GR_TransformVertex writes the
    // transformed point back into these variables and the returned array is built from them.
    float x = A(args, 0), y = A(args, 1), z = A(args, 2);
    GR_TransformVertex(x, y, z);
    ScriptValue_Release(result);
    Value_MakeRealArray(result, {x, y, z});
}
D3D_FAMILY_BUILTIN(d3d_set_projection)
{
    if (!Function_ArgsPassed(argc, 9)) return;
    // Three triples: where the camera stands, what it looks at, and which way is up.
    const float fromX = A(args, 0), fromY = A(args, 1), fromZ = A(args, 2), toX = A(args, 3),
                toY = A(args, 4), toZ = A(args, 5), upX = A(args, 6), upY = A(args, 7), upZ = A(args, 8);
    GR_SetProjectionLookAt(fromX, fromY, fromZ, toX, toY, toZ, upX, upY, upZ);
}
D3D_FAMILY_BUILTIN(d3d_set_projection_ext)
{
    if (!Function_ArgsPassed(argc, 13)) return;
    // The same nine camera values, followed by angle, aspect and the near and far distances in
    // arguments 9 to 12.
    const float fromX = A(args, 0), fromY = A(args, 1), fromZ = A(args, 2), toX = A(args, 3),
                toY = A(args, 4), toZ = A(args, 5), upX = A(args, 6), upY = A(args, 7), upZ = A(args, 8),
                angle = A(args, 9), aspect = A(args, 10), zNear = A(args, 11), zFar = A(args, 12);
    GR_SetProjectionExt(fromX, fromY, fromZ, toX, toY, toZ, upX, upY, upZ, angle, aspect, zNear, zFar);
}
D3D_FAMILY_BUILTIN(d3d_set_projection_ortho)
{
    if (!Function_ArgsPassed(argc, 5)) return;
    // A rectangle given by corner and size, then an angle; the perspective variant below reads the
    // same layout.
    const float x = A(args, 0), y = A(args, 1), w = A(args, 2), h = A(args, 3), angle = A(args, 4);
    GR_SetProjectionOrtho(x, y, w, h, angle);
}
D3D_FAMILY_BUILTIN(d3d_set_projection_perspective)
{
    if (!Function_ArgsPassed(argc, 5)) return;
    const float x = A(args, 0), y = A(args, 1), w = A(args, 2), h = A(args, 3), angle = A(args, 4);
    GR_SetProjectionPerspective(x, y, w, h, angle);
}
} // namespace

#define ROW(name) D3DFamilyBody{#name, F_##name}
// Each row pairs the script-visible name with its handler, so a new handler needs a row here to be
// found by name. The row text is also the name, so renaming a handler renames the built-in.
const D3DFamilyBody D3D_MATRIX_BODIES[] = {
    ROW(matrix_build), ROW(matrix_build_identity), ROW(matrix_build_lookat), ROW(matrix_build_projection_ortho),
    ROW(matrix_build_projection_perspective), ROW(matrix_build_projection_perspective_fov), ROW(matrix_get),
    ROW(matrix_set), ROW(matrix_multiply), ROW(matrix_transform_vertex), ROW(matrix_stack_clear),
    ROW(matrix_stack_push), ROW(matrix_stack_pop), ROW(matrix_stack_set), ROW(matrix_stack_top),
    ROW(matrix_stack_is_empty), ROW(frustum_build), ROW(frustum_test_sphere), ROW(d3d_transform_set_identity),
    ROW(d3d_transform_set_translation), ROW(d3d_transform_add_translation), ROW(d3d_transform_set_scaling),
    ROW(d3d_transform_add_scaling), ROW(d3d_transform_set_rotation_x), ROW(d3d_transform_set_rotation_y),
    ROW(d3d_transform_set_rotation_z), ROW(d3d_transform_add_rotation_x), ROW(d3d_transform_add_rotation_y),
    ROW(d3d_transform_add_rotation_z), ROW(d3d_transform_set_rotation_axis), ROW(d3d_transform_add_rotation_axis),
    ROW(d3d_transform_stack_clear), ROW(d3d_transform_stack_empty), ROW(d3d_transform_stack_push),
    ROW(d3d_transform_stack_pop), ROW(d3d_transform_stack_top), ROW(d3d_transform_stack_discard),
    ROW(d3d_transform_vertex), ROW(d3d_set_projection), ROW(d3d_set_projection_ext), ROW(d3d_set_projection_ortho),
    ROW(d3d_set_projection_perspective),
};
#undef ROW
// Taken from the array itself, so adding or removing rows keeps the count right.
const size_t D3D_MATRIX_BODY_COUNT = std::size(D3D_MATRIX_BODIES);

// Only level 0 needs a value, since each higher level is written by a push before it is read. The
// planes are reset too, so sphere tests do not use a frustum from before the reset.
void D3D_MatrixStack_Reset()
{
    s_top = 0;
    Matrix_SetIdentity(s_stack[0]);
    Frustum_Reset();
}
