// Graphics_Transform: the world transforms and the stack of saved world matrices, view and projection set by
// game code, the depth 2D drawing gives its vertices, the 3D mode switch and the cull-bypass flag.
#pragma once

#include <cstdint>

// ---------------------------------------------------------------------------------------------
// World transforms. "Set" replaces the world matrix with the transform; "Add" replaces it with
// world x transform (the new transform applies after the existing ones). Each marks the sprite
// cull area stale. Angles are degrees.

void GR_WorldSetIdentity();
void GR_WorldSetTranslation(float x, float y, float z);
void GR_WorldAddTranslation(float x, float y, float z);
void GR_WorldSetScaling(float x, float y, float z);
void GR_WorldAddScaling(float x, float y, float z);
void GR_WorldSetRotationX(float degrees);
void GR_WorldAddRotationX(float degrees);
void GR_WorldSetRotationY(float degrees);
void GR_WorldAddRotationY(float degrees);
void GR_WorldSetRotationZ(float degrees);
void GR_WorldAddRotationZ(float degrees);
// About an arbitrary axis, built with the negated angle so that it turns as the single-axis ones.
void GR_WorldSetRotationAxis(float x, float y, float z, float degrees);
void GR_WorldAddRotationAxis(float x, float y, float z, float degrees);

// The point becomes (x, y, z, 1) x world, without division by w.
void GR_TransformVertex(float& x, float& y, float& z);

// ---------------------------------------------------------------------------------------------
// World stack: 51 saved world matrices. Nothing is reported: a push on a full stack and a pop,
// top or discard on an empty one return false and change nothing.

constexpr int32_t GR_WORLD_STACK_SIZE = 51;

bool GR_WorldStackClear();       // top := -1 (true); the world matrix is not changed
bool GR_WorldStackIsEmpty();     // top < 0
bool GR_WorldStackPush();        // saves the world matrix
bool GR_WorldStackPop();         // world := the saved matrix, which is dropped
bool GR_WorldStackTop();         // world := the saved matrix, which stays
bool GR_WorldStackDiscard();     // drops the saved matrix; the world matrix is unchanged
int32_t GR_WorldStackTopIndex(); // -1 when empty

// ---------------------------------------------------------------------------------------------
// Projections set by game code. Each view or projection change marks the cull area stale.

// View := look-at; the projection is left as it is.
void GR_SetProjectionLookAt(float fromX, float fromY, float fromZ, float toX, float toY, float toZ, float upX,
                            float upY, float upZ);
// View := look-at; projection := perspective by field of view (angle in degrees); record :=
// (perspective, near, far); cull bypass off.
void GR_SetProjectionExt(float fromX, float fromY, float fromZ, float toX, float toY, float toZ, float upX,
                         float upY, float upZ, float angle, float aspect, float zNear, float zFar);
// Room area (x, y, w, h) seen straight on, rotated by angle degrees; y grows downwards.
// Record := (orthographic, 1, 32000); cull bypass on.
void GR_SetProjectionOrtho(float x, float y, float w, float h, float angle);
// The same area in perspective from distance w. Record := (perspective, 1, 32000); cull bypass off.
void GR_SetProjectionPerspective(float x, float y, float w, float h, float angle);

// The kind and clip planes of the last projection set here or by the legacy view set-up, which
// records its own with GR_SetProjectionRecord.
struct GR_ProjectionRecord
{
    bool orthographic; // true at start
    float zNear;       // 1 at start
    float zFar;        // 32000 at start
};
const GR_ProjectionRecord& GR_GetProjectionRecord();
void GR_SetProjectionRecord(bool orthographic, float zNear, float zFar);

// ---------------------------------------------------------------------------------------------
// Draw depth, 3D mode and the cull-bypass flag.

// In camera mode or 3D mode the draw depth := depth clamped to -16000..16000; otherwise 0.
void GR_SetDrawDepth(float depth);
// The z every 2D vertex receives.
float GR_GetDrawDepth();
// Stores the draw depth as given, without the clamp or the mode test (a forced layer depth).
void GR_SetCurrentDrawDepth(float depth);

// When on differs from the 3D mode flag: flush the batch, store the flag, set the perspective
// flag to on and apply the hidden-surface setting again with on. Returns true.
bool GR_Set3DMode(bool on);
// The render-state block reads this flag as its 3D-drawing flag (installed at process start).
bool GR_Get3DMode();
// Stores the flag alone (room rendering saves, clears and puts back the flag around its passes).
void GR_Set3DModeFlag(bool on);

// While set, sprite drawing skips its view-rectangle test.
void GR_SetCullBypass(bool on);
bool GR_GetCullBypass();

// ---------------------------------------------------------------------------------------------
// Services of other modules, with their start values.

// Camera mode (game data of the camera-and-layer format): the window's camera-mode flag unless
// another source is set; null puts that default back.
using GR_TransformFlagSource = bool (*)();
void GR_Transform_SetCameraModeSource(GR_TransformFlagSource source);
// Marks the sprite cull area stale: GR_InvalidateCullRect unless another notifier is set;
// null puts that default back.
using GR_TransformNotifier = void (*)();
void GR_Transform_SetCullRectInvalidator(GR_TransformNotifier invalidate);

// Back to the start state: empty stack, orthographic record (1, 32000), 3D mode off, depth 0,
// cull bypass off. The services stay.
void GR_Transform_Reset();
