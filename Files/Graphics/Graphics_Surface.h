// Graphics_Surface: surfaces, the off-screen render targets game code draws into and with,
// named by integer ids: the surface table, their render-target textures, the four target
// slots with the stack of saved target states, drawing surfaces as textured quads, copying a
// region of one texture into a surface and reading surface pixels back.
#pragma once

#include <cstdint>

#include "Files/Graphics_API/RenderStateM.h"

class TBitmap;
class CCamera;

struct CSurface
{
    int32_t id;
    int32_t texture; // texture-table id; -1 after the texture was dropped
    int32_t width;
    int32_t height;
};

// The application surface's id when there is none (all surfaces were freed).
constexpr int32_t SURFACE_NO_APPLICATION_SURFACE = static_cast<int32_t>(0xFEEEDEADu);
constexpr int32_t SURFACE_TARGET_SLOTS = 4;
constexpr int32_t SURFACE_STACK_SIZE = 17;

// The application surface's size, kept whenever its id (ApplicationSurfaceId of Run_Main) is
// created, resized, dropped or fails to be created (then 1 x 1). -1 at start.
extern int32_t ApplicationSurfaceWidth;
extern int32_t ApplicationSurfaceHeight;

// ---- The table ---------------------------------------------------------------------------------

// id < 0: a new surface with the next id no surface holds (ids are never given out twice).
// id >= 0: a new texture for that existing surface (resize; a texture it still has is
// dropped first); -1 when it has no record. -1
// (and the entry deleted) when the render target cannot be made or the size is not above 0.
int32_t Surface_Create(int32_t width, int32_t height, int32_t id);
// The same with a special texture kind (1 and 2 are special formats, others 32-bit).
int32_t Surface_CreateSpecial(int32_t width, int32_t height, int32_t id, int32_t kind);
bool Surface_Exists(int32_t id);
CSurface* Surface_Get(int32_t id);
int32_t Surface_GetTexture(int32_t id); // -1 for an unknown id
// The application surface's stored size for its id, else the record's; -1 for an unknown id.
int32_t Surface_GetWidth(int32_t id);
int32_t Surface_GetHeight(int32_t id);
// Frees the surface with its texture; the application surface only when forced.
void Surface_Free(int32_t id, bool forced);
// Pops the target stack once when the surface is a current target, then frees its texture.
// Null for an unknown id. A surface still set on a deeper level of the stack keeps its
// texture (reported); then null too.
CSurface* Surface_FreeTexture(int32_t id);
// The texture is freed and the size becomes 0 x 0 (application surface: 1 x 1).
bool Surface_DropTexture(int32_t id);
// Refused (runtime error, false) while the surface is on the target stack.
bool Surface_Resize(int32_t id, int32_t width, int32_t height);
// Every surface's texture and entry (a display reset, shutdown): the target stack is popped
// to the bottom and every slot goes back to the screen first; the application surface id
// becomes SURFACE_NO_APPLICATION_SURFACE.
void Surface_FreeAllTextures();
int32_t Surface_Count();

// Whether surfaces made from now on get a depth buffer (true at start).
void Surface_SetDepthBuffers(bool on);
bool Surface_GetDepthBuffers();

// ---- Targets -------------------------------------------------------------------------------------

bool Surface_IsOnTargetStack(int32_t id);
// Slot 0 pushes the current target state (also when the surface already is the target);
// slots 1 to 3 push nothing.
bool Surface_SetTarget(int32_t slot, int32_t id);
bool Surface_ResetTarget();
int32_t Surface_GetTarget();
int32_t Surface_GetTargetExt(int32_t slot); // -1 outside 0..3
int32_t Surface_GetStackDepth();

// What the target stack needs of the room renderer. Null members (the start) do the least:
// a surface target in camera mode points the default camera at it directly, without the
// renderer's camera cache; there is no GUI pass.
struct SurfaceFrameHooks
{
    // Points the default camera at the rectangle and makes it the active camera.
    void (*setupDefaultCamera)(float x, float y, float width, float height, float angle) = nullptr;
    // Points the camera at the rectangle and applies it.
    void (*setupCamera)(float x, float y, float width, float height, float angle, CCamera* camera) = nullptr;
    // True while the GUI events run; the last reset then puts the GUI set-up back.
    bool (*guiPass)() = nullptr;
    void (*drawGuiBegin)() = nullptr;
};
void Surface_SetFrameHooks(const SurfaceFrameHooks& hooks);

// ---- Drawing -------------------------------------------------------------------------------------
// A missing surface or texture draws nothing and answers false (Surface_DrawPart also reports
// it). Angles are degrees; colours engine colours; alpha 0 to 1.

bool Surface_Draw(int32_t id, float x, float y);
bool Surface_DrawExt(int32_t id, float x, float y, float xscale, float yscale, float angle, int32_t colour,
                     float alpha);
bool Surface_DrawStretched(int32_t id, float x, float y, float width, float height, int32_t colour, float alpha);
bool Surface_DrawPart(int32_t id, float left, float top, float width, float height, float x, float y, float xscale,
                      float yscale, int32_t colour, float alpha);
bool Surface_DrawGeneral(int32_t id, float left, float top, float width, float height, float x, float y,
                         float xscale, float yscale, float angle, int32_t c1, int32_t c2, int32_t c3, int32_t c4,
                         float alpha);
bool Surface_DrawTiled(int32_t id, float x, float y, float xscale, float yscale, bool htiled, bool vtiled,
                       float regionX, float regionY, float regionWidth, float regionHeight, int32_t colour,
                       float alpha);

// Draws a w x h region of the source texture at (sx, sy) onto the target texture at (x, y)
// (texture-table ids; the caller has made the target the render target). The matrices,
// viewport and scissor are put back afterwards.
void Surface_CopyRegion(int32_t targetTexture, int32_t x, int32_t y, int32_t sourceTexture, int32_t sx, int32_t sy,
                        int32_t width, int32_t height);

// A new 32-bit image of the rectangle (the caller deletes it); parts outside the surface are 0
// (after the "Trying to grab data from outside surface bounds" line). Null without a device,
// for an unknown surface or texture, or a rectangle whose width or height is not above 0 or
// exceeds the largest texture size.
TBitmap* Surface_GetBitmap(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);

// Installs the surfaces into the buffers' surface copies (buffer_get_surface and
// buffer_set_surface). The display's reset and shutdown call Surface_FreeAllTextures through
// their services, installed by the runner.
void Surface_InstallHooks();
// Back to the start state without device calls: no surfaces, next id 0, no targets, an empty
// stack, application surface size -1 x -1, depth buffers on, no frame hooks.
void Surface_Reset();
