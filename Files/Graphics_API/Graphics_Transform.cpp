// Graphics_Transform: the world transforms and the stack of saved world matrices, view and projection set by
// game code, the depth 2D drawing gives its vertices, the 3D mode switch and the cull-bypass flag.
#include "Files/Graphics_API/Graphics_Transform.h"

#include "Files/Graphics/Graphics_Window.h"
#include "Files/Graphics_API/Graphics_Matrix.h"
#include "Files/Graphics_API/RenderStateM.h"
#include "Files/Graphics_API/VertexBuilderM.h"

namespace
{
// Builds world, view and projection matrices from game parameters and hands them to the render
// state, which holds the current world matrix; what this code keeps itself sits in s_state. World
// changes pass through SetWorld, and the "Add" calls and the stack read the matrix back from the
// render state, so nothing here caches it. Projection setters other than the plain look-at build a
// view, write the projection record, submit both matrices and set the cull bypass. Changes to any
// of the three matrices end by marking the cull area stale.
constexpr float kFarPlane = 32000.0f;
// Matches the orthographic camera: an eye at z -16000 with the far plane 32000 away sees as far as
// z 16000.
constexpr float kDepthLimit = 16000.0f;

// The member initialisers are the start values, so GR_Transform_Reset restores them all by
// assigning a fresh object.
struct TransformState
{
    Matrix4 stack[GR_WORLD_STACK_SIZE];
    // Index of the newest saved matrix, from -1 (empty) to GR_WORLD_STACK_SIZE - 1, which is 50.
    int32_t top = -1;
    GR_ProjectionRecord projection = {true, 1.0f, kFarPlane};
    bool cullBypass = false;
    bool threeD = false;
    float drawDepth = 0.0f;
};
TransformState s_state;

// The providers: the window's camera-mode flag and the render-state block's culling rectangle.
bool WindowCameraMode() { return g_CameraMode; }
GR_TransformFlagSource s_cameraMode = &WindowCameraMode;
GR_TransformNotifier s_invalidateCullRect = &GR_InvalidateCullRect;

bool CameraMode()
{
    return s_cameraMode != nullptr && s_cameraMode();
}

void InvalidateCullRect()
{
    if (s_invalidateCullRect != nullptr) s_invalidateCullRect();
}

Matrix4 GetWorld()
{
    Matrix4 world;
    GR_GetMatrix(GR_MATRIX_WORLD, world.m);
    return world;
}

// The one place here that writes the world matrix, so the cull area is marked stale however the
// matrix was made.
void SetWorld(const Matrix4& world)
{
    GR_SetMatrix(GR_MATRIX_WORLD, world.m);
    InvalidateCullRect();
}

void AddToWorld(const Matrix4& transform)
{
    Matrix4 combined;
    // The transform is the right operand, so it acts on points already moved by the old world.
    // Adding a scale of 2 after a translation by 10 in x takes the point x = 1 to 11 and then to
    // 22; the opposite order would give 12.
    Matrix_Multiply(combined, GetWorld(), transform);
    SetWorld(combined);
}

Matrix4 Translation(float x, float y, float z)
{
    Matrix4 m;
    Matrix_SetIdentity(m);
    m(3, 0) = x;
    m(3, 1) = y;
    m(3, 2) = z;
    return m;
}

Matrix4 Scaling(float x, float y, float z)
{
    Matrix4 m;
    Matrix_SetIdentity(m);
    m(0, 0) = x;
    m(1, 1) = y;
    m(2, 2) = z;
    return m;
}

Matrix4 RotationAxis(float x, float y, float z, float degrees)
{
    // A local copy, because the builder normalises the axis it is given in place.
    Vector3 axis{x, y, z};
    Matrix4 m;
    Matrix_BuildRotationAxis(m, axis, -degrees);
    return m;
}

template <void (*Build)(Matrix4&, float)> Matrix4 Rotation(float degrees)
{
    Matrix4 m;
    Build(m, degrees);
    return m;
}

// The view of a room area seen along +z from distance, turned by the angle a (radians) about
// the view direction.
Matrix4 AreaView(float x, float y, float w, float h, float distance, float a)
{
    // The centre of the area: (100, 50, 640, 480) gives (420, 290). The distance must not be 0, or
    // eye and target coincide and the view is not-a-number.
    const float cx = x + w / 2.0f;
    const float cy = y + h / 2.0f;
    Matrix4 view;
    // An angle of 0 gives the up vector (0, 1, 0); other angles tilt it within the xy plane, which
    // rolls the picture about its centre.
    Matrix_BuildLookAt(view, {cx, cy, distance}, {cx, cy, 0.0f}, {Matrix_Sin(a), Matrix_Cos(a), 0.0f});
    return view;
}

void SetViewAndProjection(const Matrix4& view, const Matrix4& projection)
{
    GR_SetMatrices(nullptr, view.m, projection.m);
}
} // namespace

// ---------------------------------------------------------------------------------------------
// World transforms

void GR_WorldSetIdentity()
{
    Matrix4 m;
    Matrix_SetIdentity(m);
    SetWorld(m);
}

void GR_WorldSetTranslation(float x, float y, float z)
{
    SetWorld(Translation(x, y, z));
}
void GR_WorldAddTranslation(float x, float y, float z)
{
    AddToWorld(Translation(x, y, z));
}
void GR_WorldSetScaling(float x, float y, float z)
{
    SetWorld(Scaling(x, y, z));
}
void GR_WorldAddScaling(float x, float y, float z)
{
    AddToWorld(Scaling(x, y, z));
}
void GR_WorldSetRotationX(float degrees)
{
    SetWorld(Rotation<Matrix_BuildRotationX>(degrees));
}
void GR_WorldAddRotationX(float degrees)
{
    AddToWorld(Rotation<Matrix_BuildRotationX>(degrees));
}
void GR_WorldSetRotationY(float degrees)
{
    SetWorld(Rotation<Matrix_BuildRotationY>(degrees));
}
void GR_WorldAddRotationY(float degrees)
{
    AddToWorld(Rotation<Matrix_BuildRotationY>(degrees));
}
void GR_WorldSetRotationZ(float degrees)
{
    SetWorld(Rotation<Matrix_BuildRotationZ>(degrees));
}
void GR_WorldAddRotationZ(float degrees)
{
    AddToWorld(Rotation<Matrix_BuildRotationZ>(degrees));
}

void GR_WorldSetRotationAxis(float x, float y, float z, float degrees)
{
    SetWorld(RotationAxis(x, y, z, degrees));
}

void GR_WorldAddRotationAxis(float x, float y, float z, float degrees)
{
    AddToWorld(RotationAxis(x, y, z, degrees));
}

void GR_TransformVertex(float& x, float& y, float& z)
{
    const Matrix4 w = GetWorld();
    // The inputs are copied first because x is overwritten before y and z are worked out from it.
    const float px = x, py = y, pz = z;
    x = px * w(0, 0) + py * w(1, 0) + pz * w(2, 0) + w(3, 0);
    y = px * w(0, 1) + py * w(1, 1) + pz * w(2, 1) + w(3, 1);
    z = px * w(0, 2) + py * w(1, 2) + pz * w(2, 2) + w(3, 2);
}

// ---------------------------------------------------------------------------------------------
// World stack

bool GR_WorldStackClear()
{
    s_state.top = -1;
    return true;
}

bool GR_WorldStackIsEmpty()
{
    return s_state.top < 0;
}

bool GR_WorldStackPush()
{
    // Refuses once top is 50, when all 51 slots are in use.
    if (s_state.top >= GR_WORLD_STACK_SIZE - 1) return false;
    s_state.top += 1;
    GR_GetMatrix(GR_MATRIX_WORLD, s_state.stack[s_state.top].m);
    return true;
}

bool GR_WorldStackPop()
{
    if (GR_WorldStackIsEmpty()) return false;
    // Restored before top moves down, since top still indexes the matrix wanted.
    SetWorld(s_state.stack[s_state.top]);
    s_state.top -= 1;
    return true;
}

bool GR_WorldStackTop()
{
    if (GR_WorldStackIsEmpty()) return false;
    SetWorld(s_state.stack[s_state.top]);
    return true;
}

bool GR_WorldStackDiscard()
{
    if (GR_WorldStackIsEmpty()) return false;
    s_state.top -= 1;
    return true;
}

int32_t GR_WorldStackTopIndex()
{
    return s_state.top;
}

// ---------------------------------------------------------------------------------------------
// Projections

void GR_SetProjectionLookAt(float fromX, float fromY, float fromZ, float toX, float toY, float toZ, float upX,
                            float upY, float upZ)
{
    Matrix4 view;
    Matrix_BuildLookAt(view, {fromX, fromY, fromZ}, {toX, toY, toZ}, {upX, upY, upZ});
    // The projection record and the cull bypass keep their values too.
    GR_SetMatrix(GR_MATRIX_VIEW, view.m);
    InvalidateCullRect();
}

void GR_SetProjectionExt(float fromX, float fromY, float fromZ, float toX, float toY, float toZ, float upX,
                         float upY, float upZ, float angle, float aspect, float zNear, float zFar)
{
    Matrix4 view, projection;
    Matrix_BuildLookAt(view, {fromX, fromY, fromZ}, {toX, toY, toZ}, {upX, upY, upZ});
    // Stores the planes as given, even when they are equal and the projection builder falls back
    // to the identity.
    GR_SetProjectionRecord(false, zNear, zFar);
    Matrix_BuildPerspectiveFov(projection, angle * kMatrix_DegToRad, aspect, zNear, zFar);
    SetViewAndProjection(view, projection);
    s_state.cullBypass = false;
    InvalidateCullRect();
}

void GR_SetProjectionOrtho(float x, float y, float w, float h, float angle)
{
    const float a = angle * -3.1415927f / 180.0f;
    const Matrix4 view = AreaView(x, y, w, h, -16000.0f, a);
    GR_SetProjectionRecord(true, 1.0f, kFarPlane);
    Matrix4 projection;
    // The negated height turns the y axis over, so larger room y values appear lower on screen.
    Matrix_BuildOrtho(projection, w, -h, 1.0f, kFarPlane);
    SetViewAndProjection(view, projection);
    s_state.cullBypass = true;
    InvalidateCullRect();
}

void GR_SetProjectionPerspective(float x, float y, float w, float h, float angle)
{
    const float a = angle * -kMatrix_DegToRad;
    // The eye stands w away, so w must not be 0. With a near plane at 1 that is 1 wide and h / w
    // high, the view at z = 0 is w by h: for 640 by 480, 1 by 0.75 grows 640 times.
    const Matrix4 view = AreaView(x, y, w, h, -w, a);
    GR_SetProjectionRecord(false, 1.0f, kFarPlane);
    Matrix4 projection;
    Matrix_BuildPerspective(projection, 1.0f, h / w, 1.0f, kFarPlane);
    SetViewAndProjection(view, projection);
    s_state.cullBypass = false;
    InvalidateCullRect();
}

const GR_ProjectionRecord& GR_GetProjectionRecord()
{
    // Refers to the live record, so a later projection call or reset changes what the caller sees;
    // copy it to keep the values.
    return s_state.projection;
}

void GR_SetProjectionRecord(bool orthographic, float zNear, float zFar)
{
    s_state.projection = {orthographic, zNear, zFar};
}

// ---------------------------------------------------------------------------------------------
// Draw depth, 3D mode, cull bypass

void GR_SetDrawDepth(float depth)
{
    // With both modes off the requested depth is lost, and switching a mode on later does not
    // bring it back.
    if (!(CameraMode() || s_state.threeD))
    {
        s_state.drawDepth = 0.0f;
        return;
    }
    // 20000 is stored as 16000 and -20000 as -16000; a not-a-number fails both tests and is stored
    // as it is.
    if (depth < -kDepthLimit)
        depth = -kDepthLimit;
    else if (depth > kDepthLimit)
        depth = kDepthLimit;
    s_state.drawDepth = depth;
}

float GR_GetDrawDepth()
{
    return s_state.drawDepth;
}

void GR_SetCurrentDrawDepth(float depth)
{
    s_state.drawDepth = depth;
}

bool GR_Set3DMode(bool on)
{
    if (on != s_state.threeD)
    {
        // Flushed before anything changes, so that vertices already batched are drawn under the
        // old mode.
        GR_Batch_Flush();
        // Must precede GR_SetHidden, because the render state reads this flag through GR_Get3DMode
        // when it decides on depth testing.
        s_state.threeD = on;
        GR_SetPerspective(on);
        GR_SetHidden(on);
    }
    return true;
}

bool GR_Get3DMode()
{
    return s_state.threeD;
}

void GR_Set3DModeFlag(bool on)
{
    // GR_Set3DMode compares against this flag, so a later call with the same value does nothing,
    // not even the flush.
    s_state.threeD = on;
}

void GR_SetCullBypass(bool on)
{
    // Lasts until the next projection setter that chooses its own value: orthographic turns it on,
    // the two perspective ones turn it off.
    s_state.cullBypass = on;
}

bool GR_GetCullBypass()
{
    return s_state.cullBypass;
}

// ---------------------------------------------------------------------------------------------
// Services and reset

void GR_Transform_SetCameraModeSource(GR_TransformFlagSource source)
{
    s_cameraMode = source != nullptr ? source : &WindowCameraMode;
}

void GR_Transform_SetCullRectInvalidator(GR_TransformNotifier invalidate)
{
    s_invalidateCullRect = invalidate != nullptr ? invalidate : &GR_InvalidateCullRect;
}

void GR_Transform_Reset()
{
    // Touches only s_state: the render state's matrices, perspective flag and hidden-surface
    // setting stay as they are, and the cull area is not marked stale.
    s_state = TransformState{};
}

namespace
{
// The render-state block reads the 3D-drawing flag (depth testing follows it) from here.
struct ThreeDSourceWiring
{
    // Runs while static objects are constructed, so the source needs no explicit set-up call.
    ThreeDSourceWiring() { GR_RenderState_SetThreeDSource(&GR_Get3DMode); }
} s_threeDSourceWiring;
} // namespace
