// Graphics_Surface: the surface table, the target slots and stack, surface drawing, region
// copies and read-back.
#include "Files/Graphics/Graphics_Surface.h"

#include <cstring>
#include <vector>

#include "Files/Buffer/Buffer_Manager.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Graphics/Graphics_Support.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/Graphics_API/DeviceTextureM.h"
#include "Files/Graphics_API/Graphics_FunctionsM.h"
#include "Files/Graphics_API/Graphics_Matrix.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Files/Graphics_API/VertexBuilderM.h"
#include "Files/Platform/TBitmap.h"
#include "Files/Run/Run_Main.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Error.h"
#include "Platform/Hash.h"

// Keeps a table of surface records by id and tracks which of them the device draws into. Creation,
// resizing and freeing go through CreateWith and Surface_FreeTexture, which keep record, texture
// and the stored application surface size in step. Setting slot 0 saves viewport, view and the ids
// of all slots in s_stack, and Surface_ResetTarget puts them back, so sets and resets have to pair
// up. Freeing consults the same stack, because a texture still named there must outlive its level.
// The draw functions look up a surface's texture and pass it to the texture module; copying and
// read-back flush the batch first, so that queued drawing lands before pixels are used.
int32_t ApplicationSurfaceWidth = -1;
int32_t ApplicationSurfaceHeight = -1;

namespace
{
constexpr int32_t TABLE_BUCKETS = 128;

// The state saved when slot 0 is set, put back by the matching reset.
struct SurfaceStackEntry
{
    int32_t viewport[4];
    // The active camera's rectangle in camera mode, otherwise the device's current view area;
    // RestoreView feeds it back through the matching path.
    float viewX, viewY, viewWidth, viewHeight, viewAngle;
    bool cameraSaved; // the matrices below hold the active camera's (camera mode only)
    Matrix4 viewMatrix;
    Matrix4 projMatrix;
    bool cullBypass;
    // All slots are saved although only slot 0 pushes, so one reset also undoes what was set on
    // slots 1 to 3 since the push.
    int32_t targets[SURFACE_TARGET_SLOTS];
};

// The next id to try. It only rises until Surface_Reset, even across Surface_FreeAllTextures, so
// an old id held by game code does not come to mean a newer surface.
int32_t s_nextId = 0;
// The surface id bound to each slot, with -1 for the screen. Pushing, popping and comparing treat
// the array as one block of bytes.
int32_t s_targets[SURFACE_TARGET_SLOTS] = {-1, -1, -1, -1};
// The number of saved entries, and also the index the next push writes; the top entry is s_depth -
// 1.
int32_t s_depth = 0;
SurfaceStackEntry s_stack[SURFACE_STACK_SIZE];
bool s_depthBuffers = true;
SurfaceFrameHooks s_frame;

Hash<CSurface>& Table()
{
    // Built on first use, so the table exists whatever order other static objects are constructed
    // in.
    static Hash<CSurface> table(TABLE_BUCKETS);
    return table;
}

bool IsApplicationSurface(int32_t id) { return id == ApplicationSurfaceId; }

void SetApplicationSize(int32_t width, int32_t height)
{
    ApplicationSurfaceWidth = width;
    ApplicationSurfaceHeight = height;
}

// Empty slots hold -1, so asking for -1 answers true while a slot is on the screen.
// Surface_FreeTexture therefore looks up the record before it asks.
bool IsCurrentTarget(int32_t id)
{
    for (int32_t target : s_targets)
        if (target == id) return true;
    return false;
}

// Puts a slot other than 0 back to the screen (nothing was pushed when it was set).
void ClearOtherSlot(int32_t slot)
{
    GR_D3D_SetRenderTarget(slot, nullptr);
    s_targets[slot] = -1;
}

// A null record gives null, which lets callers pass the result of a table lookup without checking
// it first.
DeviceTexture* DeviceTextureOf(const CSurface* s) { return s ? GR_Texture_Get(s->texture) : nullptr; }

// A negative id makes a record first and then its texture; any other id must already have a
// record, which gets a new texture. Both cases share the same failure path, so a record never
// survives here without a texture unless its old one could not be dropped.
int32_t CreateWith(int32_t width, int32_t height, int32_t id, bool extra, int32_t kind)
{
    Hash<CSurface>& table = Table();
    CSurface* s = nullptr;
    if (id < 0)
    {
        while (table.Find(s_nextId)) ++s_nextId;
        // The loop before this has stepped past ids that are still in the table, and the increment
        // moves on for the next call.
        id = s_nextId++;
        s = new CSurface{id, -1, 0, 0};
        table.Insert(id, s);
    }
    else
    {
        s = table.Find(id);
        if (!s) return -1;
        // A texture it still has goes first (Surface_Resize has dropped it already); one still
        // set further down the target stack cannot go, and the surface stays as it is.
        if (s->texture >= 0 && !Surface_DropTexture(id)) return -1;
    }
    int32_t texture = -1;
    if (width > 0 && height > 0)
    {
        // The depth setting is handed over right before each creation, so a change through
        // Surface_SetDepthBuffers affects later surfaces and leaves existing ones alone.
        GR_Texture_SetSurfaceDepth(s_depthBuffers);
        texture = GR_Texture_CreateRenderTarget(width, height, true, extra, kind);
    }
    // Covers a size not above 0 as well as a failed creation. An existing surface loses its record
    // too: resizing surface 3 to 0 x 50 drops its texture, arrives here with -1 and deletes
    // surface 3.
    if (texture < 0)
    {
        table.Remove(id);
        delete s;
        if (IsApplicationSurface(id)) SetApplicationSize(1, 1);
        return -1;
    }
    s->texture = texture;
    s->width = width;
    s->height = height;
    // Done last, when the texture exists, so the stored size matches what can be drawn into.
    if (IsApplicationSurface(id)) SetApplicationSize(width, height);
    return id;
}

// Points a camera at a rectangle and applies it: the room renderer's set-up when installed,
// else the camera's own rebuild.
void PointCamera(CCamera* camera, float x, float y, float w, float h, float angle)
{
    if (s_frame.setupCamera)
    {
        s_frame.setupCamera(x, y, w, h, angle, camera);
        return;
    }
    camera->SetX(x);
    camera->SetY(y);
    camera->SetWidth(w);
    camera->SetHeight(h);
    camera->SetAngle(angle);
    // The setters leave the rebuild flag alone, so the matrices have to be rebuilt explicitly
    // before Apply hands them to the device.
    camera->Rebuild();
    camera->Apply();
}

void SetupDefaultCamera(float x, float y, float w, float h, float angle)
{
    if (s_frame.setupDefaultCamera)
    {
        s_frame.setupDefaultCamera(x, y, w, h, angle);
        return;
    }
    CCamera* camera = g_CameraManager.GetCamera(g_DefaultCameraID);
    // Before the default camera is made there is nothing to point, and the device keeps its
    // current view.
    if (!camera) return;
    g_CameraManager.SetActive(g_DefaultCameraID);
    PointCamera(camera, x, y, w, h, angle);
}

// Saves the state as it is before a new target is set, so it must run before s_targets or the
// viewport change. It does not check for room; Surface_SetTarget has made sure that s_depth is
// below SURFACE_STACK_SIZE.
void PushEntry()
{
    SurfaceStackEntry& e = s_stack[s_depth++];
    GR_GetViewport(&e.viewport[0], &e.viewport[1], &e.viewport[2], &e.viewport[3]);
    CCamera* camera = g_CameraMode ? g_CameraManager.GetActiveCamera() : nullptr;
    // Entries are reused, so without an active camera the matrix fields may still hold values from
    // an earlier push. This flag keeps RestoreView from applying them.
    e.cameraSaved = camera != nullptr;
    if (camera)
    {
        e.viewX = camera->GetX();
        e.viewY = camera->GetY();
        e.viewWidth = camera->GetWidth();
        e.viewHeight = camera->GetHeight();
        e.viewAngle = camera->GetAngle();
        e.viewMatrix = camera->GetViewMat();
        e.projMatrix = camera->GetProjMat();
    }
    else
    {
        const GR_ViewArea& area = GR_GetViewArea();
        e.viewX = area.x;
        e.viewY = area.y;
        e.viewWidth = area.width;
        e.viewHeight = area.height;
        e.viewAngle = area.angle;
    }
    e.cullBypass = GR_GetCullBypass();
    std::memcpy(e.targets, s_targets, sizeof s_targets);
}

// Puts back the viewport and view of a popped entry.
void RestoreView(const SurfaceStackEntry& e)
{
    GR_SetViewport(e.viewport[0], e.viewport[1], e.viewport[2], e.viewport[3]);
    // The entry names no camera, so the saved rectangle and matrices go to whichever camera is
    // active at the time of the reset.
    CCamera* camera = g_CameraMode ? g_CameraManager.GetActiveCamera() : nullptr;
    if (!camera)
    {
        GR_SetViewProjection(e.viewX, e.viewY, e.viewWidth, e.viewHeight, e.viewAngle);
        return;
    }
    PointCamera(camera, e.viewX, e.viewY, e.viewWidth, e.viewHeight, e.viewAngle);
    // Matrices are put back only when they were saved: an entry pushed without an active
    // camera holds none, and the camera keeps what it was just pointed at.
    if (e.cameraSaved)
    {
        // Pointing the camera has just rebuilt its matrices from the rectangle. The saved ones
        // replace them, since matrices set directly need not follow from the rectangle, and the
        // second Apply sends them to the device.
        camera->SetViewMat(e.viewMatrix);
        camera->SetProjMat(e.projMatrix);
        camera->Apply();
    }
}

// ---- The buffers' surface copies ---------------------------------------------------------------

bool BufferSurfaceSize(int32_t id, int32_t* width, int32_t* height)
{
    // For the application surface the size comes from the stored values, which are 1 x 1 after its
    // texture was dropped; BufferSurfaceRead then still answers false because there is no texture.
    if (!Surface_Exists(id)) return false;
    *width = Surface_GetWidth(id);
    *height = Surface_GetHeight(id);
    return true;
}

bool BufferSurfaceRead(int32_t id, uint8_t* rgba)
{
    CSurface* s = Surface_Get(id);
    DeviceTexture* texture = DeviceTextureOf(s);
    if (!texture || s->width <= 0 || s->height <= 0) return false;
    uint8_t* block = GR_D3D_ReadTextureRect(texture, 0, 0, s->width, s->height);
    if (!block) return false;
    // The destination must hold width x height x 4 bytes of the surface's own size: a 10 x 5
    // surface writes 200 bytes. The block belongs to this function and is deleted after the copy.
    std::memcpy(rgba, block, static_cast<size_t>(s->width) * static_cast<size_t>(s->height) * 4);
    delete[] block;
    return true;
}

bool BufferSurfaceWrite(int32_t id, const uint8_t* rgba, int32_t width, int32_t height)
{
    DeviceTexture* texture = DeviceTextureOf(Surface_Get(id));
    if (!texture) return false;
    GR_D3D_WriteTextureRect(rgba, texture, 0, 0, width, height);
    return true;
}
} // namespace

// ---- The table -------------------------------------------------------------------------------------

int32_t Surface_Create(int32_t width, int32_t height, int32_t id) { return CreateWith(width, height, id, false, 4); }

int32_t Surface_CreateSpecial(int32_t width, int32_t height, int32_t id, int32_t kind)
{
    // Differs from Surface_Create in the extra flag and the caller's kind; the id rules and the
    // failure path are the same.
    return CreateWith(width, height, id, true, kind);
}

bool Surface_Exists(int32_t id) { return Table().Find(id) != nullptr; }
CSurface* Surface_Get(int32_t id) { return Table().Find(id); }

int32_t Surface_GetTexture(int32_t id)
{
    CSurface* s = Table().Find(id);
    return s ? s->texture : -1;
}

int32_t Surface_GetWidth(int32_t id)
{
    // The application surface answers the size kept for it, also while it has no record (a
    // failed creation leaves it 1 x 1 until the frame loop makes it again).
    if (IsApplicationSurface(id)) return ApplicationSurfaceWidth;
    CSurface* s = Table().Find(id);
    return s ? s->width : -1;
}

int32_t Surface_GetHeight(int32_t id)
{
    // The application surface answers the size kept for it, also while it has no record (a
    // failed creation leaves it 1 x 1 until the frame loop makes it again).
    if (IsApplicationSurface(id)) return ApplicationSurfaceHeight;
    CSurface* s = Table().Find(id);
    return s ? s->height : -1;
}

void Surface_Free(int32_t id, bool forced)
{
    if (IsApplicationSurface(id) && !forced) return;
    if (!Table().Find(id)) return;
    // Queued quads may still use this texture, so they are drawn before it goes.
    GR_Batch_Flush();
    CSurface* s = Surface_FreeTexture(id);
    if (!s) return; // still a target further down the stack: the surface stays
    Table().Remove(id);
    delete s;
}

// Pops at most one level. Example: after setting A, B and A again, freeing A pops back to B, but
// the entry saved when B was set still names A, so the call reports it and returns null with B
// left as the target.
CSurface* Surface_FreeTexture(int32_t id)
{
    CSurface* s = Table().Find(id);
    if (!s) return nullptr;
    if (IsCurrentTarget(id))
    {
        if (s_depth > 0)
            Surface_ResetTarget();
        else
            // Set on another slot with nothing pushed: there is no entry to pop, so the slot
            // goes back to the screen instead of raising an unbalanced-stack error.
            for (int32_t slot = 1; slot < SURFACE_TARGET_SLOTS; ++slot)
                if (s_targets[slot] == id) ClearOtherSlot(slot);
    }
    // Its texture is still bound on a level further down the stack: the device would keep
    // drawing into it, so it stays until the game resets that level.
    if (s->texture >= 0 && Surface_IsOnTargetStack(id))
    {
        Error_ReportAction("Cannot free this surface - call surface_reset_target before calling surface_free\n", false);
        return nullptr;
    }
    // The record keeps the old texture id. Each caller has to deal with it at once: Surface_Free
    // deletes the record, Surface_DropTexture sets the field to -1.
    GR_Texture_Free(s->texture);
    return s;
}

// Leaves an empty record under the same id, ready for CreateWith to give it a new texture. False
// means an unknown id or a texture still needed by the target stack; the record's texture and size
// then stay as they were.
bool Surface_DropTexture(int32_t id)
{
    if (!Table().Find(id)) return false;
    GR_Batch_Flush();
    CSurface* s = Surface_FreeTexture(id);
    if (!s) return false;
    s->texture = -1;
    s->width = 0;
    s->height = 0;
    if (IsApplicationSurface(id)) SetApplicationSize(1, 1);
    return true;
}

bool Surface_Resize(int32_t id, int32_t width, int32_t height)
{
    // Checked before anything is dropped, because Surface_DropTexture would otherwise pop a target
    // level as a side effect.
    if (Surface_IsOnTargetStack(id))
    {
        VM_RuntimeError("Surface in use via surface_set_target(). It can not be resized until it has been removed "
                        "from the surface stack.");
        return false;
    }
    Surface_DropTexture(id);
    // The record now has no texture, so creation goes straight to making one. If that fails the
    // record is deleted, so false here can mean that the surface no longer exists.
    return Surface_Create(width, height, id) == id;
}

void Surface_FreeAllTextures()
{
    Hash<CSurface>& table = Table();
    std::vector<CSurface*> all;
    all.reserve(static_cast<size_t>(table.Count()));
    // The pointers are gathered first, so the frees below do not run inside a walk over the table.
    table.ForEach([&](int32_t, CSurface* s) { all.push_back(s); });
    // Every target set is undone first, whatever order the table gives: a texture still
    // bound on a level of the stack cannot be freed, and no saved entry may name a surface
    // that is gone.
    while (s_depth > 0 && Surface_ResetTarget())
    {
    }
    // A reset that fails for want of a device leaves s_depth above 0; the slots are then left
    // alone, since saved entries still describe them.
    for (int32_t slot = 1; slot < SURFACE_TARGET_SLOTS; ++slot)
        if (s_targets[slot] != -1 && s_depth == 0) ClearOtherSlot(slot);
    for (CSurface* s : all) GR_Texture_Free(s->texture);
    table.Clear(1);
    // Later ids no longer match the application surface. Its stored size and s_nextId are not
    // touched here.
    ApplicationSurfaceId = SURFACE_NO_APPLICATION_SURFACE;
}

int32_t Surface_Count() { return Table().Count(); }

void Surface_SetDepthBuffers(bool on) { s_depthBuffers = on; }
bool Surface_GetDepthBuffers() { return s_depthBuffers; }

// ---- Targets ----------------------------------------------------------------------------------------

bool Surface_IsOnTargetStack(int32_t id)
{
    // Looks at the bound slots and then at every saved entry, since a surface covered by a later
    // target becomes the target again when that level is popped.
    if (IsCurrentTarget(id)) return true;
    for (int32_t i = 0; i < s_depth; ++i)
        for (int32_t target : s_stack[i].targets)
            if (target == id) return true;
    return false;
}

bool Surface_SetTarget(int32_t slot, int32_t id)
{
    if (slot < 0 || slot >= SURFACE_TARGET_SLOTS) return false;
    // Setting the surface a slot already holds needs no device work, but for slot 0 it still
    // pushes an entry below.
    const bool differs = id != s_targets[slot];
    if (differs)
    {
        if (!GR_RenderState_HasDevice()) return false;
        // Batched drawing was meant for the old target and has to reach it before the switch.
        GR_Batch_Flush();
    }
    CSurface* s = Surface_Get(id);
    if (!s)
    {
        VM_RuntimeError("Trying to set a surface target that does not exist.");
        return false;
    }
    DeviceTexture* texture = DeviceTextureOf(s);
    if (!texture) return false;
    if (s_depth >= SURFACE_STACK_SIZE)
    {
        VM_RuntimeError("Surface stack is full - ensure surface_reset_target() is called for each surface_set_target().");
        return false;
    }
    if (slot != 0)
    {
        if (!differs) return true;
        s_targets[slot] = id;
        return GR_D3D_SetRenderTarget(slot, texture);
    }

    // Pushed even when the surface is already the target, so that each successful set has one
    // reset to match. The entry then holds the same ids as s_targets, which tells the reset that
    // the device has nothing to pop.
    PushEntry();
    if (!differs) return true;
    if (!GR_D3D_PushRenderTargets())
    {
        VM_RuntimeError("surface stack is full - ensure surface_reset_target() is called for each surface_set_target().");
        return false;
    }
    if (!GR_D3D_SetRenderTarget(0, texture)) return false;
    // The new target starts with a view covering it exactly at scale 1: a 320 x 240 surface gets
    // the viewport and view rectangle 0, 0, 320, 240.
    GR_SetViewport(0, 0, s->width, s->height);
    const float w = static_cast<float>(s->width), h = static_cast<float>(s->height);
    if (g_CameraMode)
        SetupDefaultCamera(0.0f, 0.0f, w, h, 0.0f);
    else
        GR_SetViewProjection(0.0f, 0.0f, w, h, 0.0f);
    // Recorded after the camera set-up, so a frame hook that asks for the target during that call
    // still gets the previous one.
    s_targets[0] = id;
    GR_InvalidateCullRect();
    return true;
}

bool Surface_ResetTarget()
{
    if (s_depth == 0)
    {
        VM_RuntimeError("Unbalanced surface stack. you are trying to pop a surface that has not been set.");
        return false;
    }
    // A reference into the static array. It stays valid after s_depth is lowered, because nothing
    // overwrites the entry until the next push.
    const SurfaceStackEntry& e = s_stack[s_depth - 1];
    // Equal ids mean that the set was a repeat of the current target; the entry is then dropped
    // without touching the device's targets or view.
    const bool changed = std::memcmp(e.targets, s_targets, sizeof s_targets) != 0;
    if (changed)
    {
        // Returns with the entry still on the stack, which is what ends the popping loop of
        // Surface_FreeAllTextures when there is no device.
        if (!GR_RenderState_HasDevice()) return false;
        GR_Batch_Flush();
        GR_D3D_PopRenderTargets();
    }
    --s_depth;
    std::memcpy(s_targets, e.targets, sizeof s_targets);
    GR_SetCullBypass(e.cullBypass);
    // During the GUI pass the last reset runs the GUI set-up in place of the saved view, even when
    // the targets did not change. Deeper levels restore their saved view as usual.
    if (s_frame.guiPass && s_frame.guiPass() && s_depth == 0)
    {
        if (s_frame.drawGuiBegin) s_frame.drawGuiBegin();
    }
    else if (changed)
    {
        RestoreView(e);
    }
    if (changed) GR_InvalidateCullRect();
    return true;
}

int32_t Surface_GetTarget() { return s_targets[0]; }

int32_t Surface_GetTargetExt(int32_t slot)
{
    return slot >= 0 && slot < SURFACE_TARGET_SLOTS ? s_targets[slot] : -1;
}

int32_t Surface_GetStackDepth() { return s_depth; }

void Surface_SetFrameHooks(const SurfaceFrameHooks& hooks) { s_frame = hooks; }

// ---- Drawing ----------------------------------------------------------------------------------------

namespace
{
// The surface's texture id when it has a usable texture, else -1.
int32_t DrawableTexture(int32_t id)
{
    CSurface* s = Surface_Get(id);
    return DeviceTextureOf(s) ? s->texture : -1;
}
} // namespace

bool Surface_Draw(int32_t id, float x, float y)
{
    int32_t texture = DrawableTexture(id);
    return texture >= 0 && GR_Texture_Draw(texture, x, y);
}

bool Surface_DrawExt(int32_t id, float x, float y, float xscale, float yscale, float angle, int32_t colour,
                     float alpha)
{
    int32_t texture = DrawableTexture(id);
    // Surface angles are in degrees and the texture module is given radians, so 180 becomes about
    // 3.14159. The test before it keeps -1 from being passed on as a texture id.
    return texture >= 0 &&
           GR_Texture_DrawExt(texture, 0.0f, 0.0f, x, y, xscale, yscale, angle * kMatrix_DegToRad, colour, alpha);
}

bool Surface_DrawStretched(int32_t id, float x, float y, float width, float height, int32_t colour, float alpha)
{
    CSurface* s = Surface_Get(id);
    if (!DeviceTextureOf(s)) return false;
    // An empty rectangle counts as drawn, so the answer is true. The size tests also keep the
    // divisions below from dividing by 0.
    if (width <= 0.0f || height <= 0.0f || s->width <= 0 || s->height <= 0) return true;
    // The stretch becomes a scale: a 100 x 50 surface drawn at 200 x 25 gets the scales 2 and 0.5.
    return Surface_DrawExt(id, x, y, width / static_cast<float>(s->width), height / static_cast<float>(s->height),
                           0.0f, colour, alpha);
}

bool Surface_DrawPart(int32_t id, float left, float top, float width, float height, float x, float y, float xscale,
                      float yscale, int32_t colour, float alpha)
{
    int32_t texture = DrawableTexture(id);
    if (texture < 0)
    {
        Error_ReportAction("Trying to use non-existing surface.", false);
        return false;
    }
    return GR_Texture_DrawPart(texture, left, top, width, height, x, y, xscale, yscale, 0.0f, colour, alpha);
}

bool Surface_DrawGeneral(int32_t id, float left, float top, float width, float height, float x, float y,
                         float xscale, float yscale, float angle, int32_t c1, int32_t c2, int32_t c3, int32_t c4,
                         float alpha)
{
    int32_t texture = DrawableTexture(id);
    return texture >= 0 && GR_Texture_DrawGeneral(texture, left, top, width, height, x, y, xscale, yscale,
                                                   angle * kMatrix_DegToRad, c1, c2, c3, c4, alpha);
}

bool Surface_DrawTiled(int32_t id, float x, float y, float xscale, float yscale, bool htiled, bool vtiled,
                       float regionX, float regionY, float regionWidth, float regionHeight, int32_t colour,
                       float alpha)
{
    int32_t texture = DrawableTexture(id);
    return texture >= 0 && GR_Texture_DrawTiled(texture, 0.0f, 0.0f, x, y, xscale, yscale, htiled, vtiled, regionX,
                                                 regionY, regionWidth, regionHeight, colour, alpha);
}

void Surface_CopyRegion(int32_t targetTexture, int32_t x, int32_t y, int32_t sourceTexture, int32_t sx, int32_t sy,
                        int32_t width, int32_t height)
{
    const CTexture* target = GR_Texture_GetEntry(targetTexture);
    const CTexture* source = GR_Texture_GetEntry(sourceTexture);
    if (!target || !source || !source->texture) return;
    // Quads already queued must be drawn with the current matrices before the projection is
    // replaced.
    GR_Batch_Flush();
    float saved[5][16];
    for (int slot = 0; slot < 5; ++slot) GR_GetMatrix(slot, saved[slot]);
    // The projection spans the target texture's size, so the corner positions below can be given
    // in its pixels.
    GR_SetProjectionOrtho(0.0f, 0.0f, static_cast<float>(target->width), static_cast<float>(target->height), 0.0f);
    const float x1 = static_cast<float>(x), y1 = static_cast<float>(y);
    // The sums are made in 64 bits, since x + width could overflow 32 bits.
    const float x2 = static_cast<float>(int64_t{x} + width), y2 = static_cast<float>(int64_t{y} + height);
    const float u1 = static_cast<float>(sx) * source->reciprocalWidth;
    const float v1 = static_cast<float>(sy) * source->reciprocalHeight;
    // Texture coordinates are pixels times the reciprocal size: with a reciprocal of 1/256, sx 64
    // and width 64 give u from 0.25 to 0.5.
    const float u2 = static_cast<float>(int64_t{sx} + width) * source->reciprocalWidth;
    const float v2 = static_cast<float>(int64_t{sy} + height) * source->reciprocalHeight;
    GR_Quad_WriteCorners(source->texture, x1, y1, x2, y1, x2, y2, x1, y2, u1, v1, u2, v2, 0xFFFFFFFFu, 0xFFFFFFFFu,
                         0xFFFFFFFFu, 0xFFFFFFFFu);
    // The quad has to be drawn while the temporary projection is still set; otherwise it would
    // come out under the restored matrices.
    GR_Batch_Flush();
    GR_SetMatrices(saved[GR_MATRIX_WORLD], saved[GR_MATRIX_VIEW], saved[GR_MATRIX_PROJECTION]);
    int32_t vx, vy, vw, vh;
    GR_D3D_GetViewportScissor(&vx, &vy, &vw, &vh);
    GR_D3D_SetViewportScissor(vx, vy, vw, vh);
}

TBitmap* Surface_GetBitmap(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (!GR_RenderState_HasDevice()) return nullptr;
    DeviceTexture* texture = DeviceTextureOf(Surface_Get(id));
    if (!texture) return nullptr;
    // A rectangle from a script is never larger than a texture can be: the block is made at
    // its full size before anything is read.
    const int32_t largest = GR_D3D_GetMaxTextureSize();
    // This also bounds the byte count below before any memory is asked for.
    if (width <= 0 || height <= 0 || width > largest || height > largest) return nullptr;
    GR_Batch_Flush();
    // Reaching outside is logged and does not stop the read: x 100 with width 64 on a 128 wide
    // texture gives 164, prints the line and carries on.
    if (x < 0 || y < 0 || int64_t{x} + width > texture->width || int64_t{y} + height > texture->height)
        DebugConsole->Printf("Trying to grab data from outside surface bounds: x = %d, y = %d, w = %d, h = %d\n", x, y,
                             width, height);
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    uint8_t* block = GR_D3D_ReadTextureRect(texture, x, y, width, height);
    // A failed read gives an image of zeros instead of null; the empty parentheses are what clear
    // the block.
    if (!block) block = new uint8_t[bytes]();
    TBitmap* bitmap = Bitmap_FromRGBA(block, width, height);
    delete[] block;
    return bitmap;
}

void Surface_InstallHooks()
{
    // The buffer code reaches surfaces through these three pointers; size is the call that tells
    // how many bytes read will fill.
    BufferSurfaces.size = BufferSurfaceSize;
    BufferSurfaces.read = BufferSurfaceRead;
    BufferSurfaces.write = BufferSurfaceWrite;
}

// Resets the bookkeeping alone. Unlike Surface_FreeAllTextures it frees no textures, puts no
// device slot back to the screen and leaves ApplicationSurfaceId as it is.
void Surface_Reset()
{
    Table().Clear(1);
    s_nextId = 0;
    for (int32_t& target : s_targets) target = -1;
    // The old entries need no clearing, because with a depth of 0 none of them is read before a
    // push fills it again.
    s_depth = 0;
    s_depthBuffers = true;
    s_frame = SurfaceFrameHooks{};
    SetApplicationSize(-1, -1);
}
