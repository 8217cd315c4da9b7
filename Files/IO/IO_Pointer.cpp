// IO_Pointer: the view snapshots and the window, view and room coordinate conversions.
#include "Files/IO/IO_Pointer.h"

#include <cmath>

#include "Files/Code/Code_Main.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/Graphics_API/Graphics_DisplayM.h"
#include "Files/IO/IO_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Frame.h"
#include "Files/Runner/Runner_Form.h"

ViewSnapshot ViewSnapshots[VIEW_SNAPSHOT_SLOTS];
int32_t ViewSnapshotCount = 0;
PointerDisplayState PointerDisplay;
PointerCameraServices PointerCameras;

namespace
{

constexpr float PI_F = 3.1415927f;

bool SlotInRange(int32_t slot)
{
    return slot >= 0 && slot < VIEW_SNAPSHOT_SLOTS;
}

// Truncation toward zero as the processor converts (NaN and out-of-range values give
// INT32_MIN, never undefined behaviour).
int32_t Trunc(float v)
{
    return Real_TruncToInt32(static_cast<double>(v));
}

// The nearest integer, ties to even; a value outside the 32-bit range (or NaN) gives 0.
int32_t Nearest(float v)
{
    const double r = std::nearbyint(static_cast<double>(v));
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) return 0;
    return static_cast<int32_t>(r);
}

// The window size the game image is laid out in (the main window's requested size).
float RequestedWidth()
{
    return static_cast<float>(MainWindow.requestedWidth);
}
float RequestedHeight()
{
    return static_cast<float>(MainWindow.requestedHeight);
}

// The factors that take window pixels to application-surface pixels, divided by the room
// renderer's port scale factors as they are at the call: those of the views while the room is
// drawn (a draw event reads the mouse through the port scaled into the surface), 1.0 outside
// the frame's drawing.
float ScaleX(int32_t x1)
{
    return static_cast<float>(PointerDisplay.appSurfaceWidth) /
           (RequestedWidth() - 2.0f * static_cast<float>(x1)) / RoomFrame.portScaleX;
}
float ScaleY(int32_t y1)
{
    return static_cast<float>(PointerDisplay.appSurfaceHeight) /
           (RequestedHeight() - 2.0f * static_cast<float>(y1)) / RoomFrame.portScaleY;
}

// A slot that may take a pointer: active, and the room's view that it shows is visible and
// draws to the screen.
bool IsCandidate(int32_t slot)
{
    const ViewSnapshot& s = ViewSnapshots[slot];
    if (!s.active || slot >= ROOM_VIEW_SLOTS) return false;
    return CurrentRoom->views[slot].visible && s.surface == -1;
}

// Whether the window point (and its mapping through the slot) lies in the slot.
bool HitTest(int32_t slot, int32_t x, int32_t y, int32_t roomX, int32_t roomY, int32_t x1, int32_t y1)
{
    const ViewSnapshot& s = ViewSnapshots[slot];
    if (g_CameraMode)
    {
        const float px = static_cast<float>(Trunc(ScaleX(x1) * static_cast<float>(x)));
        const float py = static_cast<float>(Trunc(ScaleY(y1) * static_cast<float>(y)));
        return px >= s.portX && px < s.portX + s.portWidth && py >= s.portY && py < s.portY + s.portHeight;
    }
    const float rx = static_cast<float>(roomX), ry = static_cast<float>(roomY);
    return rx >= s.viewX && rx < s.viewX + s.viewWidth && ry >= s.viewY && ry < s.viewY + s.viewHeight;
}

} // namespace

void View_InitSnapshots()
{
    for (ViewSnapshot& s : ViewSnapshots)
        s = ViewSnapshot{};
    ViewSnapshotCount = 0;
    PointerDisplay.appSurfaceEnabled = true;
    PointerDisplay.appSurfaceInUse = true;
}

void View_RegisterSnapshot(int32_t slot, float portX, float portY, float portWidth, float portHeight,
                           float viewX, float viewY, float viewWidth, float viewHeight, float angle,
                           int32_t surface, int32_t camera)
{
    if (!SlotInRange(slot)) return;
    ViewSnapshot& s = ViewSnapshots[slot];
    if (!s.active) ++ViewSnapshotCount;
    s.active = true;
    s.portX = portX, s.portY = portY, s.portWidth = portWidth, s.portHeight = portHeight;
    s.viewX = viewX, s.viewY = viewY, s.viewWidth = viewWidth, s.viewHeight = viewHeight;
    s.angle = angle;
    s.surface = surface;
    s.camera = camera;
}

void View_ClearSnapshot(int32_t slot)
{
    if (!SlotInRange(slot)) return;
    if (ViewSnapshots[slot].active) --ViewSnapshotCount;
    ViewSnapshots[slot].active = false;
}

void Window_GetAppSurfaceRect(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2)
{
    const int32_t w = g_Display.backWidth, h = g_Display.backHeight;
    *x1 = *y1 = 0;
    *x2 = w;
    *y2 = h;
    const int32_t sw = PointerDisplay.appSurfaceWidth, sh = PointerDisplay.appSurfaceHeight;
    // Letterboxing needs a surface with a size; without one the image fills the back buffer.
    if (!(GameInfo.flags & GAMEINFO_FLAG_KEEP_ASPECT) || !PointerDisplay.appSurfaceInUse || sw <= 0 ||
        sh <= 0)
        return;
    const float W = static_cast<float>(w), H = static_cast<float>(h);
    const float aspect = static_cast<float>(sw) / static_cast<float>(sh);
    if (H > W / aspect)
    {
        const float imageHeight = static_cast<float>(sh) / static_cast<float>(sw) * W;
        *y1 = Trunc((H - imageHeight) * 0.5f);
        *x2 = w;
        *y2 = Trunc(static_cast<float>(*y1) + imageHeight);
    }
    else
    {
        *x1 = Trunc((W - H * aspect) * 0.5f);
        *x2 = Trunc(static_cast<float>(*x1) + H * aspect);
        *y2 = h;
    }
}

void View_WindowToRoom(int32_t slot, int32_t x, int32_t y, int32_t* roomX, int32_t* roomY)
{
    if (!SlotInRange(slot)) return;
    const ViewSnapshot& s = ViewSnapshots[slot];
    if (!s.active || s.portWidth == 0.0f || s.portHeight == 0.0f) return;
    int32_t x1, y1, x2, y2;
    Window_GetAppSurfaceRect(&x1, &y1, &x2, &y2);
    // Differences are taken in floats: the truncated values may lie anywhere in the 32-bit range.
    const float px =
        static_cast<float>(Trunc(ScaleX(x1) * (static_cast<float>(x) - static_cast<float>(x1)))) -
        static_cast<float>(Trunc(s.portX));
    const float py =
        static_cast<float>(Trunc(ScaleY(y1) * (static_cast<float>(y) - static_cast<float>(y1)))) -
        static_cast<float>(Trunc(s.portY));

    if (g_CameraMode)
    {
        float m[16];
        if (!PointerCameras.inverseViewProjection || !PointerCameras.inverseViewProjection(s.camera, m))
            return;
        const float nx = px / s.portWidth * 2.0f - 1.0f;
        const float ny = py / s.portHeight * 2.0f - 1.0f;
        *roomX = Trunc(nx * m[0] + ny * m[4] + m[12] + 0.5f);
        *roomY = Trunc(nx * m[1] + ny * m[5] + m[13] + 0.5f);
        return;
    }
    const float ex = px * s.viewWidth / s.portWidth;
    const float ey = py * s.viewHeight / s.portHeight;
    if (std::fabs(s.angle) < 0.0001f)
    {
        *roomX = Nearest(s.viewX + ex);
        *roomY = Nearest(s.viewY + ey);
        return;
    }
    const float a = -s.angle * PI_F / 180.0f;
    const float dx = ex - s.viewWidth / 2.0f, dy = ey - s.viewHeight / 2.0f;
    const float c = std::cos(a), sn = std::sin(a);
    *roomX = Nearest(s.viewX + s.viewWidth / 2.0f + c * dx + sn * dy);
    *roomY = Nearest(s.viewY + s.viewHeight / 2.0f - sn * dx + c * dy);
}

void View_RoomToWindow(int32_t slot, float x, float y, int32_t* windowX, int32_t* windowY)
{
    *windowX = Nearest(x);
    *windowY = Nearest(y);
    if (!SlotInRange(slot)) return;
    const ViewSnapshot& s = ViewSnapshots[slot];
    if (!s.active || s.viewWidth == 0.0f || s.viewHeight == 0.0f) return;

    if (g_CameraMode)
    {
        float m[16];
        if (!PointerCameras.viewProjection || !PointerCameras.viewProjection(s.camera, m)) return;
        const float cx = x * m[0] + y * m[4] + m[12];
        const float cy = x * m[1] + y * m[5] + m[13];
        const float cw = x * m[3] + y * m[7] + m[15];
        *windowX = Trunc((cx / cw * 0.5f + 0.5f) * s.portWidth + s.portX);
        *windowY = Trunc((cy / cw * 0.5f + 0.5f) * s.portHeight + s.portY);
        return;
    }
    const float a = (x - s.viewX) * s.portWidth / s.viewWidth;
    const float b = (y - s.viewY) * s.portHeight / s.viewHeight;
    if (std::fabs(s.angle) < 0.01f)
    {
        *windowX = Nearest(s.portX + a);
        *windowY = Nearest(s.portY + b);
        return;
    }
    const float r = s.angle * PI_F / 180.0f;
    const float g = s.portWidth / 2.0f;
    const float w = b - s.portHeight / 2.0f;
    const float c = std::cos(r), sn = std::sin(r);
    *windowX = Nearest(c * (a - g) + s.portX + g + sn * w);
    *windowY = Nearest(s.portY + s.portHeight / 2.0f - sn * (a - g) + c * w);
}

void Window_ToRoom(int32_t x, int32_t y, int32_t* roomX, int32_t* roomY)
{
    int32_t x1, y1, x2, y2;
    Window_GetAppSurfaceRect(&x1, &y1, &x2, &y2);
    *roomX = *roomY = 0;
    bool anyCandidate = false;
    if (CurrentRoom)
    {
        for (int32_t slot = VIEW_SNAPSHOT_SLOTS - 1; slot >= 0; --slot)
        {
            if (!IsCandidate(slot)) continue;
            anyCandidate = true;
            View_WindowToRoom(slot, x, y, roomX, roomY);
            if (HitTest(slot, x, y, *roomX, *roomY, x1, y1)) return;
        }
    }
    if (anyCandidate) return; // the mapping of the last candidate visited
    const float dx = static_cast<float>(x) - static_cast<float>(x1);
    const float dy = static_cast<float>(y) - static_cast<float>(y1);
    if (!CurrentRoom)
    {
        *roomX = Trunc(dx);
        *roomY = Trunc(dy);
        return;
    }
    // The offset is multiplied by the room size before the division by the image size, so
    // that a point that lands on a whole room unit is not truncated one below it.
    *roomX = Trunc(dx * static_cast<float>(CurrentRoom->width) /
                   (RequestedWidth() - 2.0f * static_cast<float>(x1)));
    *roomY = Trunc(dy * static_cast<float>(CurrentRoom->height) /
                   (RequestedHeight() - 2.0f * static_cast<float>(y1)));
}

int32_t Window_FindViewAt(int32_t x, int32_t y)
{
    if (!CurrentRoom) return -1;
    int32_t x1, y1, x2, y2;
    Window_GetAppSurfaceRect(&x1, &y1, &x2, &y2);
    for (int32_t slot = VIEW_SNAPSHOT_SLOTS - 1; slot >= 0; --slot)
    {
        if (!IsCandidate(slot)) continue;
        int32_t rx = 0, ry = 0;
        View_WindowToRoom(slot, x, y, &rx, &ry);
        if (HitTest(slot, x, y, rx, ry, x1, y1)) return slot;
    }
    return -1;
}

void Device_GetRoomPosition(int32_t* roomX, int32_t* roomY, int32_t device)
{
    if (device < 0 || device >= IO_DEVICE_COUNT)
    {
        *roomX = *roomY = 0;
        return;
    }
    const int32_t wx = InputState.deviceX[device], wy = InputState.deviceY[device];
    if (CurrentRoom)
    {
        Window_ToRoom(wx, wy, roomX, roomY);
        return;
    }
    *roomX = wx;
    *roomY = wy;
}

int32_t Window_MouseRoomX(int32_t device)
{
    int32_t x, y;
    Device_GetRoomPosition(&x, &y, device);
    return x;
}

int32_t Window_MouseRoomY(int32_t device)
{
    int32_t x, y;
    Device_GetRoomPosition(&x, &y, device);
    return y;
}

int32_t Window_GetViewMouseX(int32_t view)
{
    int32_t x = InputState.deviceX[0], y = InputState.deviceY[0];
    View_WindowToRoom(view, x, y, &x, &y);
    return x;
}

int32_t Window_GetViewMouseY(int32_t view)
{
    int32_t x = InputState.deviceX[0], y = InputState.deviceY[0];
    View_WindowToRoom(view, x, y, &x, &y);
    return y;
}

void IO_PointerReset()
{
    View_InitSnapshots();
    PointerDisplay = PointerDisplayState{};
    PointerCameras = PointerCameraServices{};
}
