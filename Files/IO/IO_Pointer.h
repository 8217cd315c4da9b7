// IO_Pointer: pointer devices and window coordinates. A snapshot of the views the last step
// drew, and the conversions between window pixels and room coordinates through them, with
// the letterboxed application surface and the room renderer's display scale.
#pragma once

#include <cstdint>

constexpr int32_t VIEW_SNAPSHOT_SLOTS = 32;

// One view as the last step drew it: view values in room units, port values in pixels, the
// angle in degrees; target surface -1 is the screen.
struct ViewSnapshot
{
    bool active = false;
    float viewX = 0, viewY = 0, viewWidth = 0, viewHeight = 0;
    float portX = 0, portY = 0, portWidth = 0, portHeight = 0;
    float angle = 0;
    int32_t surface = -1;
    int32_t camera = -1;
};
extern ViewSnapshot ViewSnapshots[VIEW_SNAPSHOT_SLOTS];
extern int32_t ViewSnapshotCount; // active slots

// Values of the display that the conversions read, set by the application surface's upkeep
// (the room renderer's port scale factors are read from the frame's own state).
struct PointerDisplayState
{
    int32_t appSurfaceWidth = 0, appSurfaceHeight = 0;
    bool appSurfaceEnabled = true;
    bool appSurfaceInUse = true;
};
extern PointerDisplayState PointerDisplay;

// Cameras of the camera-and-layer format: the view-projection matrix of a camera and its
// inverse (16 floats, row vectors, translation in elements 12 and 13), rebuilt first when
// stale. Null, or false from them, means the camera does not exist.
struct PointerCameraServices
{
    bool (*viewProjection)(int32_t camera, float matrix[16]) = nullptr;
    bool (*inverseViewProjection)(int32_t camera, float matrix[16]) = nullptr;
};
extern PointerCameraServices PointerCameras;

// Every slot inactive, the count 0, the application surface enabled and in use.
void View_InitSnapshots();
// Slots 0..31 only.
void View_RegisterSnapshot(int32_t slot, float portX, float portY, float portWidth, float portHeight,
                           float viewX, float viewY, float viewWidth, float viewHeight, float angle,
                           int32_t surface, int32_t camera);
void View_ClearSnapshot(int32_t slot);

// The window rectangle in which the game image is shown (application_get_position).
void Window_GetAppSurfaceRect(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2);
// Window pixels to room coordinates through one view slot; nothing is written when the slot
// is not mapped (out of range, inactive, empty port, missing camera).
void View_WindowToRoom(int32_t slot, int32_t x, int32_t y, int32_t* roomX, int32_t* roomY);
// Room coordinates to window pixels through one view slot; the outputs first get the room
// point rounded.
void View_RoomToWindow(int32_t slot, float x, float y, int32_t* windowX, int32_t* windowY);
// Window pixels to room coordinates through the view under the point (the highest slot
// that contains it), or by the room's scale without views.
void Window_ToRoom(int32_t x, int32_t y, int32_t* roomX, int32_t* roomY);
// The view slot under the window point, -1 when none.
int32_t Window_FindViewAt(int32_t x, int32_t y);
// A pointer device's position in room coordinates; (0, 0) for a device outside 0..9.
void Device_GetRoomPosition(int32_t* roomX, int32_t* roomY, int32_t device);
// The x or y of Device_GetRoomPosition (installed as Window_GetMouseRoomX / Y).
int32_t Window_MouseRoomX(int32_t device);
int32_t Window_MouseRoomY(int32_t device);
// Mouse device 0 through one view; the window position when that slot is not mapped.
int32_t Window_GetViewMouseX(int32_t view);
int32_t Window_GetViewMouseY(int32_t view);

// Snapshots, display values and camera services back to their start values.
void IO_PointerReset();
