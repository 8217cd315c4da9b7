// Room_Frame: one drawn frame of the live room, the views and the camera cache.
#include "Files/Room/Room_Frame.h"

#include <algorithm>
#include <cmath>

#include "Files/Base/Common.h"
#include "Files/Code/Code_Main.h"
#include "Files/Debug/Profiler.h"
#include "Files/Function/Function_Graphics.h"
#include "Files/Graphics/Graphics_Primitive.h"
#include "Files/Graphics/Graphics_Surface.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/Graphics_API/DeviceTextureM.h"
#include "Files/Graphics_API/Graphics_DisplayM.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/RenderStateM.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Files/Graphics_API/VertexBuilderM.h"
#include "Files/IO/IO_Pointer.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Draw.h"
#include "Files/Room/Room_Mainloop.h"
#include "Files/Run/Run_Main.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Support/Support_Error.h"
#include "Files/Variable/Variable_BuiltIn.h"

// Runs one drawn frame for the current room and keeps the state that frame shares with the rest of
// the renderer. DrawRoom drives it in a fixed order: application surface upkeep, pre-draw, view
// following, the room through its visible views or as a whole, post-draw, the copy into the
// window, the GUI events and the cursor. RoomFrame carries flags, port scales and timings between
// those steps, Gui carries the GUI scale and cull rectangle, and the camera cache spares flat
// cameras a matrix rebuild. Enabling, disabling or resizing the application surface only records a
// wish, which the next frame carries out. RoomFrame_InstallHooks has to run before the main loop
// and the surface stack can reach any of this.
RoomFrameState RoomFrame;
GuiState Gui;

namespace
{
constexpr int32_t EVENT_DRAW = 8;
constexpr int32_t DRAW_GUI = 64;
constexpr int32_t DRAW_GUI_BEGIN = 74;
constexpr int32_t DRAW_GUI_END = 75;
constexpr int32_t DRAW_PRE = 76;
constexpr int32_t DRAW_POST = 77;
// An absolute tolerance, so it matters only for small values: from 128 upward neighbouring floats
// lie about 0.000015 or more apart, and two coordinates there match only when they are equal.
constexpr float CAMERA_CACHE_TOLERANCE = 0.00001f;

// An entry's stamp is the frame counter of its last use, and a negative stamp marks it free. Find,
// Store and the reset all depend on that meaning.
CameraCacheEntry s_cameraCache[CAMERA_CACHE_SLOTS];

int32_t WindowWidth() { return g_Display.windowWidth; }
int32_t WindowHeight() { return g_Display.windowHeight; }

RoomCullRect WindowCull()
{
    return RoomCullRect{0, 0, WindowWidth(), WindowHeight()};
}

// The area the renderer has just been pointed at, as the cull rectangle of the room drawers.
RoomCullRect ViewAreaCull()
{
    const GR_ViewArea& area = GR_GetViewArea();
    return RoomCullRect{area.left, area.top, area.right, area.bottom};
}

void SetCull(const RoomCullRect& cull) { Room_SetCullRect(cull); }

bool KeepAspect() { return (GameInfo.flags & GAMEINFO_FLAG_KEEP_ASPECT) != 0; }

// The pointer reads the application surface's size and use from here.
void PublishPointerDisplay()
{
    PointerDisplay.appSurfaceWidth = ApplicationSurfaceWidth;
    PointerDisplay.appSurfaceHeight = ApplicationSurfaceHeight;
    PointerDisplay.appSurfaceEnabled = RoomFrame.appSurfaceEnable;
    PointerDisplay.appSurfaceInUse = RoomFrame.appSurfaceUsed;
}

// Step 1 of the frame: the application surface exists at its size while enabled, and is gone
// (its size the window's) while disabled.
void ApplicationSurfaceUpkeep()
{
    if (RoomFrame.appSurfaceEnable)
    {
        // appSurfaceUsed still holds the previous frame's value here, so this is true only in the
        // first frame after the surface was switched back on. The size globals then hold the
        // window's size and are replaced by the remembered one.
        if (!RoomFrame.appSurfaceUsed && RoomFrame.restoreWidth > 0 && RoomFrame.restoreHeight > 0)
        {
            ApplicationSurfaceWidth = RoomFrame.restoreWidth;
            ApplicationSurfaceHeight = RoomFrame.restoreHeight;
        }
        // Before the first frame the size is the window's (the game's window size).
        if (ApplicationSurfaceWidth <= 0 || ApplicationSurfaceHeight <= 0)
        {
            ApplicationSurfaceWidth = std::max(WindowWidth(), 1);
            ApplicationSurfaceHeight = std::max(WindowHeight(), 1);
        }
        if (ApplicationSurfaceId < 0 || !Surface_Exists(ApplicationSurfaceId))
        {
            // The size is held in locals and written back on success, so the globals agree with
            // the new surface whatever happens to them during the call. ApplicationSurfaceId keeps
            // its old value until creation returns; creatingAppSurface is what marks the call in
            // progress.
            const int32_t width = ApplicationSurfaceWidth, height = ApplicationSurfaceHeight;
            RoomFrame.creatingAppSurface = true;
            const int32_t id = Surface_Create(width, height, -1);
            RoomFrame.creatingAppSurface = false;
            ApplicationSurfaceId = id;
            if (id >= 0)
            {
                ApplicationSurfaceWidth = width;
                ApplicationSurfaceHeight = height;
            }
        }
        // This comes after creation, so a surface created a moment ago can still be resized in the
        // same frame. A request made while the surface is disabled stays pending until a frame
        // runs with it enabled.
        if (RoomFrame.resizePending)
        {
            // Cleared before the checks, so a refused or failed size is dropped instead of being
            // tried again every frame.
            RoomFrame.resizePending = false;
            // A size no texture can have is refused, and the surface stays as it is.
            const int32_t largest = GR_D3D_GetMaxTextureSize();
            const bool fits = RoomFrame.resizeWidth > 0 && RoomFrame.resizeHeight > 0 &&
                              RoomFrame.resizeWidth <= largest && RoomFrame.resizeHeight <= largest;
            // The size globals change only once the resize has succeeded, which keeps them equal
            // to the real surface for the port scales and the viewport.
            if (fits && ApplicationSurfaceId >= 0 &&
                Surface_Resize(ApplicationSurfaceId, RoomFrame.resizeWidth, RoomFrame.resizeHeight))
            {
                ApplicationSurfaceWidth = RoomFrame.resizeWidth;
                ApplicationSurfaceHeight = RoomFrame.resizeHeight;
            }
        }
    }
    else
    {
        // With no surface the room is drawn straight into the window, so code that reads these
        // globals gets the window's size and the same drawing path works for both cases.
        ApplicationSurfaceWidth = WindowWidth();
        ApplicationSurfaceHeight = WindowHeight();
        if (ApplicationSurfaceId >= 0 && Surface_Exists(ApplicationSurfaceId))
        {
            Surface_Free(ApplicationSurfaceId, true);
            ApplicationSurfaceId = SURFACE_NO_APPLICATION_SURFACE;
        }
    }
}

// A port scaled into application-surface pixels, truncated; a product beyond the int range
// stops at its nearest end rather than wrapping to the far one.
int32_t ScaledPort(int32_t value, float scale)
{
    return Real_SaturateToInt32(static_cast<double>(static_cast<float>(value) * scale));
}

// The far edge of a port, xport + wport, added in 64 bits so that ports near the int range
// cannot wrap around to a negative edge.
int64_t PortEnd(int32_t start, int32_t size)
{
    return static_cast<int64_t>(start) + static_cast<int64_t>(size);
}

// The scale of one axis of the ports into the application surface. An empty extent (ports of
// size 0) has nothing to scale: the ports are then taken as they are, so the scale stays finite
// and the viewport never collapses to the end of the int range.
float PortScale(int32_t surfaceSize, float low, float high)
{
    const float scale = static_cast<float>(surfaceSize) / (high - low);
    return std::isfinite(scale) ? scale : 1.0f;
}

// One visible view, step 11.2 of the frame.
void DrawView(CRoom* room, int32_t index)
{
    CView& view = room->views[index];
    // Put back at the end of the view, so a change made to the scales while this view draws does
    // not reach the next one.
    const float savedScaleX = RoomFrame.portScaleX, savedScaleY = RoomFrame.portScaleY;
    bool toSurface = false;
    if (view.surfaceId != -1 && Surface_Exists(view.surfaceId))
    {
        // Vertices batched so far belong to the current target and must be drawn before it
        // changes.
        GR_Batch_Flush();
        if (g_CameraMode) g_CameraManager.SetActive(view.cameraId);
        toSurface = Surface_SetTarget(0, view.surfaceId);
        if (toSurface)
        {
            RoomFrame.viewTargetTexture = Surface_GetTexture(view.surfaceId);
            // A view with its own surface fills all of it; the port position, port size and port
            // scales play no part.
            GR_SetViewport(0, 0, Surface_GetWidth(view.surfaceId), Surface_GetHeight(view.surfaceId));
        }
    }
    // Also taken when the view's surface exists but could not be made the target, so the view
    // still appears at its port. With a scale of 0.5, a port at 640 that is 321 wide gets a
    // viewport at 320 that is 160 wide.
    if (!toSurface)
        GR_SetViewport(ScaledPort(view.xport, RoomFrame.portScaleX), ScaledPort(view.yport, RoomFrame.portScaleY),
                       ScaledPort(view.wport, RoomFrame.portScaleX), ScaledPort(view.hport, RoomFrame.portScaleY));

    bool draw = true;
    if (g_CameraMode)
    {
        // A view whose camera is missing is not drawn: there is nothing to point the view at.
        if (CCamera* camera = g_CameraManager.SetActive(view.cameraId))
        {
            camera->RunBeginScript();
            // The begin script may have changed the active camera.
            if (CCamera* active = g_CameraManager.GetActiveCamera()) active->Apply();
        }
        // Asked again instead of trusting the SetActive result, because the begin script may have
        // left no camera active.
        draw = g_CameraManager.GetActiveCamera() != nullptr;
    }
    else
        GR_SetViewProjection(view.xview, view.yview, view.wview, view.hview, view.angle);

    if (draw)
    {
        // Read only after the camera or view projection has been applied, since the rectangle
        // comes from the renderer's view area. Taken earlier, it would cull against the previous
        // view.
        const RoomCullRect cull = ViewAreaCull();
        SetCull(cull);
        DrawTheRoom(cull);
    }
    // The texture id doubles as the sign that this view pushed a target. The reset pairs with the
    // Surface_SetTarget above; without it DrawRoom would find the surface stack unbalanced.
    if (RoomFrame.viewTargetTexture != -1)
    {
        RoomFrame.viewTargetTexture = -1;
        Surface_ResetTarget();
    }
    RoomFrame.portScaleX = savedScaleX;
    RoomFrame.portScaleY = savedScaleY;
    if (g_CameraMode)
    {
        // The end script runs after the view's own surface has been released, so anything it draws
        // goes to the target that was set before the view.
        if (CCamera* active = g_CameraManager.GetActiveCamera()) active->RunEndScript();
        g_CameraManager.SetActive(-1);
    }
}

// The cursor sprite at the mouse, in window pixels.
void DrawCursor()
{
    CSprite* sprite = Sprite_Get(BuiltinGlobals.cursorSprite);
    if (!sprite) return;
    Matrix4 view;
    Matrix_SetIdentity(view);
    // The projection left by the GUI set-up is centred on the window, so moving by half the window
    // puts the origin at the top left corner. In a window 800 wide, a mouse at 400 lands at 0, the
    // centre. The depth of 16000 lies between the near and far planes, 1 and 32000.
    view(3, 0) = -static_cast<float>(WindowWidth()) / 2.0f;
    view(3, 1) = -static_cast<float>(WindowHeight()) / 2.0f;
    view(3, 2) = 16000.0f;
    GR_SetMatrix(GR_MATRIX_VIEW, view.m);
    // The view area still describes the GUI rectangle in GUI units, while the cursor is placed in
    // window pixels. Culling against it could drop a visible cursor, so it is bypassed for this
    // one sprite.
    const bool bypass = GR_GetCullBypass();
    GR_SetCullBypass(true);
    sprite->Draw(static_cast<float>(StepCount), static_cast<float>(Window_GetMouseX()),
                 static_cast<float>(Window_GetMouseY()), 1.0f, 1.0f, 0.0f, 0xFFFFFF, 1.0f);
    GR_SetCullBypass(bypass);
}

bool Near(float a, float b) { return std::fabs(a - b) <= CAMERA_CACHE_TOLERANCE; }

// The surface stack's hooks.
bool GuiPassActive() { return RoomFrame.guiPass; }
} // namespace

// ---- Camera cache -------------------------------------------------------------------------------

CameraCacheEntry* CameraCache_Find(float x, float y, float w, float h, float angle)
{
    for (CameraCacheEntry& entry : s_cameraCache)
    {
        // A free entry holds a default camera whose fields could happen to match, so the stamp is
        // checked first.
        if (entry.stamp < 0) continue;
        const CCamera& c = entry.camera;
        if (Near(c.viewHeight, h) && Near(c.viewWidth, w) && Near(c.viewX, x) && Near(c.viewY, y) &&
            Near(c.angle, angle))
            return &entry;
    }
    return nullptr;
}

// Does not look for an existing entry of the same rectangle; View_SetupCamera calls it only after
// CameraCache_Find has missed, which keeps duplicates out.
void CameraCache_Store(const CCamera& camera)
{
    CameraCacheEntry* slot = nullptr;
    for (CameraCacheEntry& entry : s_cameraCache)
        if (entry.stamp < 0)
        {
            slot = &entry;
            break;
        }
    if (!slot)
    {
        slot = &s_cameraCache[0];
        // With stamps 40, 38 and 41 the entry stamped 38 is replaced. The comparison is strict, so
        // among equal stamps the lowest slot goes, for example when all entries were used in the
        // same frame.
        for (CameraCacheEntry& entry : s_cameraCache)
            if (entry.stamp < slot->stamp) slot = &entry;
    }
    slot->camera.CopyFrom(camera);
    slot->stamp = FrameTiming.frameCounter;
}

const CameraCacheEntry& CameraCache_Entry(int32_t slot)
{
    // A slot number outside the range gives the first or last entry. The result may be a free
    // entry, so callers need to look at its stamp.
    return s_cameraCache[std::clamp(slot, 0, CAMERA_CACHE_SLOTS - 1)];
}

// ---- Cameras of the frame ----------------------------------------------------------------------

void View_SetupCamera(float x, float y, float w, float h, float angle, CCamera* camera)
{
    if (!camera) return;
    if (camera->Is2D())
    {
        if (CameraCacheEntry* entry = CameraCache_Find(x, y, w, h, angle))
        {
            // Refreshing the stamp makes the cache drop the entry unused for longest, not the one
            // built first; a view that stays still keeps its entry.
            entry->stamp = FrameTiming.frameCounter;
            camera->CopyFrom(entry->camera);
            camera->rebuild = false; // the matrices are those of this rectangle already
            camera->Apply();
            return;
        }
        // The rectangle goes into the camera before the build because BuildOrtho is given only the
        // centre, and because CameraCache_Find later compares these same fields.
        camera->viewX = x;
        camera->viewY = y;
        camera->viewWidth = w;
        camera->viewHeight = h;
        camera->angle = angle;
        camera->BuildOrtho(x + w / 2.0f, y + h / 2.0f);
        ++RoomFrame.cameraBuilds;
        camera->Apply();
        CameraCache_Store(*camera);
        return;
    }
    // A camera that is not flat is built on every call and never enters the cache. The eye stands
    // w in front of the centre of the plane z = 0, and the projection is 1 wide and h / w high at
    // distance 1, so that plane shows exactly the rectangle: for 640 by 480, 640 units away, 640
    // by 480 units are seen. The negative height makes y run downward.
    const float cx = x + w / 2.0f, cy = y + h / 2.0f;
    const float a = -angle * kMatrix_DegToRad;
    Matrix4 view, projection;
    Matrix_BuildLookAt(view, Vector3{cx, cy, -w}, Vector3{cx, cy, 0.0f}, Vector3{Matrix_Sin(a), Matrix_Cos(a), 0.0f});
    Matrix_BuildPerspective(projection, 1.0f, -(h / w), 1.0f, 32000.0f);
    camera->SetViewMat(view);
    camera->SetProjMat(projection);
    ++RoomFrame.cameraBuilds;
    camera->Apply();
    // The matrices alone do not give a flat rectangle, so the view area is set explicitly for
    // ViewAreaCull and sprite culling to use.
    GR_SetViewArea(x, y, w, h, angle);
}

void View_SetupDefaultCamera(float x, float y, float w, float h, float angle)
{
    View_SetupCamera(x, y, w, h, angle, g_CameraManager.SetActive(g_DefaultCameraID));
}

// ---- Views ------------------------------------------------------------------------------------

void Views_Update()
{
    CRoom* room = CurrentRoom;
    if (!room) return;
    if (!room->viewsEnabled)
    {
        // Clearing the snapshots keeps mappings from an earlier frame or room from being used once
        // views are off.
        for (int32_t i = 0; i < ROOM_VIEW_SLOTS; ++i)
            View_ClearSnapshot(i);
        return;
    }
    for (int32_t i = 0; i < ROOM_VIEW_SLOTS; ++i)
    {
        CView& view = room->views[i];
        if (!view.visible) continue;
        if (g_CameraMode)
        {
            // ViewCurrent names the view being updated while Update runs and goes back to 0
            // afterwards, outside any view.
            ViewCurrent = i;
            if (view.cameraId != -1)
                if (CCamera* camera = g_CameraManager.GetCamera(view.cameraId)) camera->Update();
            ViewCurrent = 0;
            continue;
        }
        if (view.object < 0) continue;
        CInstance* instance = Camera_FollowedInstance(view.object);
        if (!instance) continue;
        // Following works from whole positions, rounded down: 100.7 counts as 100 and -0.5 as -1.
        // Fractions of a pixel in the instance's movement therefore do not shift the view.
        const float ix = std::floor(instance->x), iy = std::floor(instance->y);
        view.xview = Camera_FollowAxis(view.xview, view.wview, static_cast<float>(view.hborder), ix, true,
                                       static_cast<float>(room->width), static_cast<float>(view.hspeed));
        view.yview = Camera_FollowAxis(view.yview, view.hview, static_cast<float>(view.vborder), iy, true,
                                       static_cast<float>(room->height), static_cast<float>(view.vspeed));
    }
    // A second pass, so the snapshots hold the positions just followed. The start values lie far
    // outside ordinary ports and give way to the first visible view's edges.
    float left = 999999.0f, top = 999999.0f, right = -999999.0f, bottom = -999999.0f;
    for (int32_t i = 0; i < ROOM_VIEW_SLOTS; ++i)
    {
        View_ClearSnapshot(i);
        const CView& view = room->views[i];
        if (!view.visible) continue;
        View_RegisterSnapshot(i, static_cast<float>(view.xport), static_cast<float>(view.yport),
                              static_cast<float>(view.wport), static_cast<float>(view.hport), view.xview, view.yview,
                              view.wview, view.hview, view.angle, view.surfaceId, view.cameraId);
        left = std::min(left, static_cast<float>(view.xport));
        top = std::min(top, static_cast<float>(view.yport));
        right = std::max(right, static_cast<float>(PortEnd(view.xport, view.wport)));
        bottom = std::max(bottom, static_cast<float>(PortEnd(view.yport, view.hport)));
    }
    // One scale per axis fits the joint extent of all visible ports to the surface. Ports covering
    // 0 to 640 and 640 to 1280 on a surface 640 wide give 640 / 1280 = 0.5, and the second view
    // starts at pixel 320.
    RoomFrame.portScaleX = PortScale(ApplicationSurfaceWidth, left, right);
    RoomFrame.portScaleY = PortScale(ApplicationSurfaceHeight, top, bottom);
}

// ---- The frame ----------------------------------------------------------------------------------

void DrawRoom()
{
    // The whole frame is one profiler region, for the main loop's draw and for a redraw asked
    // for in the middle of a step alike.
    ProfileScope region(PROFILE_REGION, PROFILE_DRAW_ROOM);
    CRoom* room = CurrentRoom;
    if (!room) return;
    const int32_t ww = WindowWidth(), wh = WindowHeight();
    const float fw = static_cast<float>(ww), fh = static_cast<float>(wh);

    ApplicationSurfaceUpkeep();
    // Must follow the upkeep, which compares the enable flag with the previous frame's value. From
    // here on the frame works with the copy, so a handler that toggles the surface affects the
    // next frame only.
    RoomFrame.appSurfaceUsed = RoomFrame.appSurfaceEnable;
    PublishPointerDisplay();
    const bool used = RoomFrame.appSurfaceUsed;
    const bool threeD = GR_Get3DMode();
    if (g_CameraMode) GR_Set3DModeFlag(false);

    RoomCullRect cull = WindowCull();
    SetCull(cull);
    GR_SetViewport(0, 0, ww, wh);
    if (g_CameraMode)
        View_SetupDefaultCamera(0.0f, 0.0f, fw, fh, 0.0f);
    else
        GR_SetViewProjection(0.0f, 0.0f, fw, fh, 0.0f);
    RoomFrame.portScaleX = RoomFrame.portScaleY = 1.0f;

    // Pre-draw clears the window before its first handler; without one the clear is owed.
    const bool clearFlag = room->clearWindow && used;
    const bool cleared = Room_RunPreDrawEvent(cull, EVENT_DRAW, DRAW_PRE, clearFlag);
    const bool clearOwed = clearFlag && !cleared;
    if (g_CameraMode) GR_Set3DModeFlag(threeD);

    // Pre-draw handlers run game code that may change the current room, so the pointer is read
    // again before use.
    room = CurrentRoom;
    if (!room) return;
    // Remembers whether a target was really pushed, so the matching reset below runs only then. If
    // the push fails, drawing goes on into the current target.
    const bool appTarget = used && ApplicationSurfaceId >= 0 && Surface_SetTarget(0, ApplicationSurfaceId);
    Views_Update();
    if (!Room_HasLayers(room)) room->SortTiles();
    RoomFrame.viewTargetTexture = -1;

    if (room->viewsEnabled)
    {
        // The or with 0xFF000000 forces full alpha, so the clear is opaque whatever the top byte
        // of the window colour holds.
        if (room->clearDisplay) GR_Clear(Window_GetColour() | 0xFF000000u);
        // A view's events may switch rooms. The loop then stops, since room no longer points at
        // the room being shown.
        for (int32_t i = 0; i < ROOM_VIEW_SLOTS && CurrentRoom == room; ++i)
        {
            ViewCurrent = i;
            if (room->views[i].visible) DrawView(room, i);
        }
        GR_Batch_Flush();
    }
    else
    {
        ViewCurrent = 0;
        GR_Batch_Flush();
        // Without views the whole room is stretched over the whole surface: a room 1000 wide on a
        // surface 500 wide is drawn at half size.
        GR_SetViewport(0, 0, ApplicationSurfaceWidth, ApplicationSurfaceHeight);
        const float rw = static_cast<float>(room->width), rh = static_cast<float>(room->height);
        if (g_CameraMode)
            View_SetupDefaultCamera(0.0f, 0.0f, rw, rh, 0.0f);
        else
            GR_SetViewProjection(0.0f, 0.0f, rw, rh, 0.0f);
        cull = ViewAreaCull();
        SetCull(cull);
        DrawTheRoom(cull);
    }

    if (appTarget)
    {
        const int64_t start = Timing_Time();
        Surface_ResetTarget();
        RoomFrame.clearTargetTime += Timing_Time() - start;
    }

    // Read after the room's events, so a 3D mode the game switched on or off while drawing is what
    // gets restored at the end of the frame, not the mode the frame began with.
    const bool threeDAfter = GR_Get3DMode();
    GR_Set3DModeFlag(false);
    cull = WindowCull();
    SetCull(cull);
    GR_SetViewport(0, 0, ww, wh);
    // Post-draw works in window pixels, so viewport, projection, cull rectangle and port scales
    // all have to leave the last view behind.
    GR_SetViewProjection(0.0f, 0.0f, fw, fh, 0.0f);
    const float savedScaleX = RoomFrame.portScaleX, savedScaleY = RoomFrame.portScaleY;
    RoomFrame.portScaleX = RoomFrame.portScaleY = 1.0f;
    if (clearOwed) GR_Clear(Window_GetColour() | 0xFF000000u);
    Room_RunDrawEvent(cull, EVENT_DRAW, DRAW_POST);

    // By now every target pushed by the frame itself has been popped, so a remaining depth comes
    // from game code. The frame ends here because the surface copy, GUI and cursor would land in
    // that leftover target instead of the window.
    if (Surface_GetStackDepth() != 0)
    {
        Error_Report("Unbalanced surface stack. You MUST use surface_reset_target() for each set.", false);
        ViewCurrent = 0;
        return;
    }
    RoomFrame.portScaleX = savedScaleX;
    RoomFrame.portScaleY = savedScaleY;
    if (g_CameraMode) GR_SetDrawDepth(0.0f);
    // Runs before the GUI pass so that the GUI lies on top of the picture. It is skipped when the
    // room went straight to the window or when game code has taken over the copy.
    if (RoomFrame.appSurfaceDrawEnable && used)
        Room_DrawApplicationSurface(ApplicationSurfaceId, 0.0f, 0.0f, fw, fh, KeepAspect(), true);

    // Saved before the switch to 2D and restored after the switch back, so the perspective setting
    // survives the GUI pass.
    const bool perspective = GR_GetPerspective();
    GR_Set3DModeFlag(threeDAfter);
    GR_Set3DMode(false);
    if (!g_CameraMode) GR_SetDrawDepth(0.0f);

    // Raised before DrawGUI_Begin, so the surface stack, which asks through its guiPass hook, sees
    // the GUI pass from its set-up to its last event.
    RoomFrame.guiPass = true;
    DrawGUI_Begin();
    // DrawGUI_Begin has just computed these edges; reading them earlier would use the previous
    // frame's rectangle.
    cull = RoomCullRect{Gui.cullLeft, Gui.cullTop, Gui.cullRight, Gui.cullBottom};
    SetCull(cull);
    Room_RunDrawEvent(cull, EVENT_DRAW, DRAW_GUI_BEGIN);
    Room_RunDrawEvent(cull, EVENT_DRAW, DRAW_GUI);
    Room_RunDrawEvent(cull, EVENT_DRAW, DRAW_GUI_END);
    RoomFrame.guiPass = false;

    DrawCursor();

    GR_Set3DMode(threeDAfter);
    ViewCurrent = 0;
    GR_SetPerspective(perspective);
    RoomFrame.portScaleX = RoomFrame.portScaleY = 1.0f;
}

// ---- The application surface in the window -----------------------------------------------------

void Room_DrawApplicationSurface(int32_t surface, float x, float y, float w, float h, bool keepAspect, bool setStates)
{
    // Anything still batched has to be drawn under the states it was queued with, before the
    // states below change.
    GR_Batch_Flush();
    const int32_t texture = Surface_GetTexture(surface);
    // These early exits come before GR_StatePush, so push and pop stay paired. The recorded left
    // and right edges keep their earlier values then.
    if (texture < 0 || !GR_Texture_Get(texture)) return;
    const int32_t sw = Surface_GetWidth(surface), sh = Surface_GetHeight(surface);
    if (sw <= 0 || sh <= 0) return;
    if (setStates)
    {
        // The copy draws with these states off; the block itself keeps the game's values.
        GR_StatePush();
        for (int id : {GR_RS_CULLMODE, GR_RS_ZENABLE, GR_RS_LIGHTING, GR_RS_FOGENABLE, GR_RS_BLENDENABLE,
                       GR_RS_ALPHATESTENABLE, GR_RS_STENCILENABLE})
            GR_RenderState_Set(id, 0);
    }
    // A surface of 640 by 480 in a 1920 by 1080 window has aspect 1.333; 1920 / 1.333 = 1440 is
    // more than 1080, so the width becomes 1440 and x 240, with bars at the sides. In an 800 by
    // 800 window the height becomes 600 and y 100. When the shapes agree, neither branch applies.
    if (keepAspect)
    {
        const float aspect = static_cast<float>(sw) / static_cast<float>(sh);
        if (h > w / aspect)
        {
            const float height = static_cast<float>(sh) / static_cast<float>(sw) * w;
            y += (h - height) * 0.5f;
            h = height;
        }
        else if (w / aspect > h)
        {
            const float width = h * aspect;
            x += (w - width) * 0.5f;
            w = width;
        }
    }
    Surface_DrawStretched(surface, x, y, w, h, 0xFFFFFF, 1.0f);
    // The stretched picture must leave the batch before GR_StatePop, or it would be drawn with the
    // game's states.
    GR_Batch_Flush();
    if (setStates)
    {
        RoomFrame.appSurfaceLeft = Real_TruncToInt32(static_cast<double>(x));
        RoomFrame.appSurfaceRight = Real_TruncToInt32(static_cast<double>(x + w));
        GR_StatePop();
        GR_RenderState_ApplyAll();
    }
}

// ---- The GUI pass -------------------------------------------------------------------------------

void DrawGUI_Begin()
{
    const int32_t ww = WindowWidth(), wh = WindowHeight();
    GR_SetViewport(0, 0, ww, wh);
    Matrix4 projection;
    // The negative height turns y downward. The projection is centred on the window, which is why
    // the view matrix set next moves the GUI origin by half a width and half a height.
    Matrix_BuildOrtho(projection, static_cast<float>(ww), -static_cast<float>(wh), 1.0f, 32000.0f);
    GR_SetMatrix(GR_MATRIX_PROJECTION, projection.m);
    DrawGUI_SetTransform();
}

void DrawGUI_BuildMatrices()
{
    const float ww = static_cast<float>(WindowWidth()), wh = static_cast<float>(WindowHeight());
    float guiW = Gui.width, guiH = Gui.height;
    const bool haveSurface = RoomFrame.appSurfaceUsed && ApplicationSurfaceWidth > 0 && ApplicationSurfaceHeight > 0;
    // A negative width or height means no GUI size was set; each axis falls back by itself. These
    // sizes count only in the branch without maximise, where the scale is derived from them.
    if (guiW < 0.0f) guiW = haveSurface ? static_cast<float>(ApplicationSurfaceWidth) : ww;
    if (guiH < 0.0f) guiH = haveSurface ? static_cast<float>(ApplicationSurfaceHeight) : wh;
    float sx, sy, ox, oy;
    if (Gui.maximise)
    {
        sx = Gui.maximiseScaleX;
        sy = Gui.maximiseScaleY;
        // Minus half the window puts the GUI origin at the window's top left corner, and a set
        // offset moves it from there: 1280 wide with an offset of 100 gives -640 + 100 = -540.
        ox = -std::floor(ww * 0.5f);
        oy = -std::floor(wh * 0.5f);
        if (Gui.maximiseOffsetX != 2147483648.0) ox += static_cast<float>(Gui.maximiseOffsetX);
        if (Gui.maximiseOffsetY != 2147483648.0) oy += static_cast<float>(Gui.maximiseOffsetY);
    }
    else
    {
        int32_t x1, y1, x2, y2;
        Window_GetAppSurfaceRect(&x1, &y1, &x2, &y2);
        const float pw = static_cast<float>(x2 - x1), ph = static_cast<float>(y2 - y1);
        // The GUI covers the picture, not the whole window. For a picture from 240 to 1680 in a
        // window 1920 wide and a GUI 640 wide, the scale is 1440 / 640 = 2.25 and the offset -720.
        // GUI x 0 then falls on pixel 960 - 720 = 240 and GUI x 640 on 1680. Only the picture's
        // size is used, which places it around the window's centre.
        sx = pw / guiW;
        sy = ph / guiH;
        ox = -std::floor(pw * 0.5f);
        oy = -std::floor(ph * 0.5f);
    }
    // A GUI size of 0 would give infinite scales; the GUI then draws unscaled.
    if (!std::isfinite(sx) || sx == 0.0f) sx = 1.0f;
    if (!std::isfinite(sy) || sy == 0.0f) sy = 1.0f;
    Gui.scaleX = sx;
    Gui.scaleY = sy;
    Gui.offsetX = ox;
    Gui.offsetY = oy;
    Matrix_SetIdentity(Gui.view);
    Gui.view(0, 0) = sx;
    Gui.view(1, 1) = sy;
    Gui.view(3, 0) += ox;
    Gui.view(3, 1) += oy;
    Gui.view(3, 2) += 16000.0f;
    // Undoes scale and offset for window pixels counted from the top left, hence the added half
    // window. With scale 2.25 and offset -720 in a 1920 window, the shift is 240 / 2.25 = 106.67,
    // so pixel 240 gives GUI x 0. The checks above rule out a division by zero.
    Matrix_SetIdentity(Gui.inverseView);
    Gui.inverseView(0, 0) = 1.0f / sx;
    Gui.inverseView(1, 1) = 1.0f / sy;
    Gui.inverseView(3, 0) -= (ww * 0.5f + ox) / sx;
    Gui.inverseView(3, 1) -= (wh * 0.5f + oy) / sy;
    Gui.inverseView(3, 2) -= 1.0f;
}

void DrawGUI_SetTransform()
{
    DrawGUI_BuildMatrices();
    GR_SetMatrix(GR_MATRIX_VIEW, Gui.view.m);
    const float ww = static_cast<float>(WindowWidth()), wh = static_cast<float>(WindowHeight());
    auto toInt = [](float f) { return Real_TruncToInt32(static_cast<double>(f)); };
    // The window's edges in GUI units, rounded outward so partly visible things are kept. With a
    // 1920 window, offset -720 and scale 2.25, the range is -106.67 to 746.67, stored as -107 to
    // 747; it includes the bars beside the picture.
    Gui.cullLeft = toInt(std::floor((-ww / 2.0f - Gui.offsetX) / Gui.scaleX));
    Gui.cullRight = toInt(std::ceil((ww / 2.0f - Gui.offsetX) / Gui.scaleX));
    Gui.cullTop = toInt(std::floor((-wh / 2.0f - Gui.offsetY) / Gui.scaleY));
    Gui.cullBottom = toInt(std::ceil((wh / 2.0f - Gui.offsetY) / Gui.scaleY));
    // Sprites cull against the renderer's view area: it becomes the GUI's visible rectangle.
    // Its size is taken in 64 bits: with a very small GUI scale the edges lie further apart
    // than a 32-bit difference holds.
    GR_SetViewArea(static_cast<float>(Gui.cullLeft), static_cast<float>(Gui.cullTop),
                   static_cast<float>(int64_t{Gui.cullRight} - Gui.cullLeft),
                   static_cast<float>(int64_t{Gui.cullBottom} - Gui.cullTop), 0.0f);
    // The room drawers (tilemaps) cull against the same rectangle, also when the GUI size
    // changes in the middle of the GUI pass.
    SetCull(RoomCullRect{Gui.cullLeft, Gui.cullTop, Gui.cullRight, Gui.cullBottom});
}

// ---- Screen size and the application-surface switches -------------------------------------------

void Room_UpdateScreenSize()
{
    const CRoom* room = CurrentRoom;
    if (!room) return;
    int32_t width, height;
    if (room->viewsEnabled)
    {
        // Starts at 8, so a room whose ports are empty, negative or all invisible still asks for a
        // usable size.
        int64_t needWidth = 8, needHeight = 8;
        for (const CView& view : room->views)
        {
            if (!view.visible) continue;
            needWidth = std::max(needWidth, PortEnd(view.xport, view.wport));
            needHeight = std::max(needHeight, PortEnd(view.yport, view.hport));
        }
        // Limited before narrowing: a port edge beyond the 32-bit range would otherwise turn into
        // an unrelated number.
        width = static_cast<int32_t>(std::min<int64_t>(needWidth, INT32_MAX));
        height = static_cast<int32_t>(std::min<int64_t>(needHeight, INT32_MAX));
    }
    else
    {
        width = room->width;
        height = room->height;
    }
    // The window caps the request; a window size of 0 or less sets no cap. Ports reaching 1280 in
    // a window 1024 wide ask for 1024.
    if (WindowWidth() > 0) width = std::min(width, WindowWidth());
    if (WindowHeight() > 0) height = std::min(height, WindowHeight());
    if (width != ApplicationSurfaceWidth || height != ApplicationSurfaceHeight) GR_SetScreenArea(width, height);
}

void Application_SurfaceEnable(bool enable)
{
    // Saved only while enabled, because a disabled frame overwrites the size globals with the
    // window's. A 640 by 360 surface switched off in a 1280 by 720 window is remembered as 640 by
    // 360, and a second call to disable it does not replace that.
    if (RoomFrame.appSurfaceEnable)
    {
        RoomFrame.restoreWidth = ApplicationSurfaceWidth;
        RoomFrame.restoreHeight = ApplicationSurfaceHeight;
    }
    RoomFrame.appSurfaceEnable = enable;
}

void Application_SurfaceRequestResize(int32_t width, int32_t height)
{
    // Nothing is checked here; ApplicationSurfaceUpkeep judges the size. Several requests before
    // the next frame leave only the last one in force.
    RoomFrame.resizePending = true;
    RoomFrame.resizeWidth = width;
    RoomFrame.resizeHeight = height;
}

// ---- Installation -------------------------------------------------------------------------------

void RoomFrame_InstallHooks()
{
    Mainloop.drawRoom = DrawRoom;
    RoomHooks.updateScreenSize = Room_UpdateScreenSize;
    Draw_RoomToPixel = View_RoomToPixel;
    SurfaceFrameHooks hooks;
    hooks.setupDefaultCamera = View_SetupDefaultCamera;
    hooks.setupCamera = View_SetupCamera;
    hooks.guiPass = GuiPassActive;
    hooks.drawGuiBegin = DrawGUI_Begin;
    Surface_SetFrameHooks(hooks);
}

void RoomFrame_Reset()
{
    // Drops pending resizes, restore sizes and counters along with the GUI settings. The
    // application surface itself is not freed here, and the installed hooks stay in place.
    RoomFrame = RoomFrameState{};
    Gui = GuiState{};
    for (CameraCacheEntry& entry : s_cameraCache)
        entry = CameraCacheEntry{};
}

// ---- Room positions as pixels of the target ------------------------------------------------------

bool View_RoomToPixel(int32_t view, float x, float y, int32_t* px, int32_t* py)
{
    const CRoom* room = CurrentRoom;
    if (!room || !room->viewsEnabled || view < 0 || view >= ROOM_VIEW_SLOTS || !room->views[view].visible)
        return false;
    // The view being drawn has set the view and projection matrices and the viewport: the
    // point goes through them as the drawing does (the world transform is not a room position).
    Matrix4 viewMatrix, projection, both;
    // The matrices come from the renderer's current state, not from the view number, which only
    // decides whether an answer is given. The result is right only while that view is the one
    // being drawn.
    GR_GetMatrix(GR_MATRIX_VIEW, viewMatrix.m);
    GR_GetMatrix(GR_MATRIX_PROJECTION, projection.m);
    Matrix_Multiply(both, viewMatrix, projection);
    // Row-vector multiplication with z taken as 0, so the third row drops out and row 3 adds the
    // translation.
    const float cx = x * both(0, 0) + y * both(1, 0) + both(3, 0);
    const float cy = x * both(0, 1) + y * both(1, 1) + both(3, 1);
    const float cw = x * both(0, 3) + y * both(1, 3) + both(3, 3);
    // A w of 0 has no projected point. A NaN gets past the first test and is caught by the finite
    // checks. The output pixels are left untouched whenever the result is false.
    if (!(cw != 0.0f) || !std::isfinite(cx / cw) || !std::isfinite(cy / cw)) return false;
    int32_t vx, vy, vw, vh;
    GR_GetViewport(&vx, &vy, &vw, &vh);
    // Maps -1 to 1 onto the viewport: a centre point of 0 in a viewport at 100 that is 640 wide
    // gives 100 + 320 = 420. For y the sign is reversed, because projected y grows upward and
    // pixel rows grow downward.
    const float fx = static_cast<float>(vx) + (cx / cw + 1.0f) * 0.5f * static_cast<float>(vw);
    const float fy = static_cast<float>(vy) + (1.0f - cy / cw) * 0.5f * static_cast<float>(vh);
    // Rounded, as positions are when no view applies.
    *px = Real_TruncToInt32(std::nearbyint(static_cast<double>(fx)));
    *py = Real_TruncToInt32(std::nearbyint(static_cast<double>(fy)));
    return true;
}
