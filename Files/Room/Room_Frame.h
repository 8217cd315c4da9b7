// Room_Frame: one drawn frame of the live room: the application surface, the pre-draw event,
// the room drawn once per visible view (or once over the whole room), the post-draw event, the
// copy of the application surface into the window, the GUI pass and the cursor; view
// following and port scaling, the camera set-up with its cache, and the screen size a room
// needs.
#pragma once

#include <cstdint>

#include "Files/Graphics/Graphics_Support.h"
#include "Files/Graphics_API/Graphics_Matrix.h"

// Frame-wide state of the room renderer.
struct RoomFrameState
{
    bool appSurfaceEnable = true;     // application_surface_enable
    bool appSurfaceUsed = true;       // the enable flag as the last frame began
    bool appSurfaceDrawEnable = true; // application_surface_draw_enable: false leaves the copy to game code
    bool creatingAppSurface = false;  // set around the creation of the application surface
    int32_t restoreWidth = -1, restoreHeight = -1;
    bool resizePending = false; // carried out at the start of the next frame
    int32_t resizeWidth = 0, resizeHeight = 0;
    float portScaleX = 1.0f, portScaleY = 1.0f; // ports to application-surface pixels
    int32_t viewTargetTexture = -1; // texture id of the surface a view draws into, -1 none
    bool guiPass = false;           // true while the GUI events run
    int64_t clearTargetTime = 0;    // microseconds spent clearing and switching targets
    // Where the last frame put the application surface in the window (left, right).
    int32_t appSurfaceLeft = 0, appSurfaceRight = 0;
    // Camera matrices built from scratch (a set-up not served by the camera cache).
    int64_t cameraBuilds = 0;
};
extern RoomFrameState RoomFrame;

// The GUI layer's size and scaling (display_set_gui_size, display_set_gui_maximise) and the
// matrices the GUI pass draws with.
struct GuiState
{
    float width = -1.0f, height = -1.0f; // negative: the application surface's size
    bool maximise = false;
    float maximiseScaleX = 1.0f, maximiseScaleY = 1.0f;
    double maximiseOffsetX = 2147483648.0, maximiseOffsetY = 2147483648.0; // 2147483648: unset
    float scaleX = 1.0f, scaleY = 1.0f, offsetX = 0.0f, offsetY = 0.0f;
    Matrix4 view;        // GUI units to window space
    Matrix4 inverseView; // window space to GUI units
    int32_t cullLeft = 0, cullTop = 0, cullRight = 0, cullBottom = 0;
};
extern GuiState Gui;

// Draws the whole frame: the main loop's draw service.
void DrawRoom();
// Camera updates or view following, the pointer's view mappings and the port scale factors.
void Views_Update();
// Points the camera at the rectangle and applies it (nothing without a camera). A flat camera
// reuses the matrices of a recent set-up of the same rectangle from the camera cache.
void View_SetupCamera(float x, float y, float w, float h, float angle, CCamera* camera);
// View_SetupCamera with the default camera, which becomes the active camera.
void View_SetupDefaultCamera(float x, float y, float w, float h, float angle);
// Draws the surface stretched into the window rectangle, keeping its aspect ratio when asked;
// with setStates the copy runs with culling, depth, lighting, fog, blending, alpha test and
// stencil off, records the picture's place and applies every render state again afterwards.
void Room_DrawApplicationSurface(int32_t surface, float x, float y, float w, float h, bool keepAspect,
                                 bool setStates);
// The GUI pass set-up: window viewport, GUI projection, then DrawGUI_SetTransform.
void DrawGUI_Begin();
// The GUI scale, offset and view matrices from the GUI size and the application surface's
// place in the window.
void DrawGUI_BuildMatrices();
// The GUI view matrix and the GUI cull rectangle.
void DrawGUI_SetTransform();
// Applies the screen size the current room needs (its visible ports, or the room size).
void Room_UpdateScreenSize();
// A room position as a pixel of the current target through the view being drawn (its matrices
// and viewport); false when that view is not drawn (views off or the view not visible).
bool View_RoomToPixel(int32_t view, float x, float y, int32_t* px, int32_t* py);
// application_surface_enable: remembers the current size as the restore size when enabled.
void Application_SurfaceEnable(bool enable);
// Game code resized the application surface: carried out at the next frame.
void Application_SurfaceRequestResize(int32_t width, int32_t height);

// The camera cache: 16 recent flat-camera set-ups with their frame stamps (-1 = free).
constexpr int32_t CAMERA_CACHE_SLOTS = 16;
struct CameraCacheEntry
{
    CCamera camera;
    int64_t stamp = -1;
};
// The entry in use whose rectangle and angle each lie within 0.00001 of the arguments; null
// when none.
CameraCacheEntry* CameraCache_Find(float x, float y, float w, float h, float angle);
// Stores a copy of the camera in the first free entry, else over the oldest one.
void CameraCache_Store(const CCamera& camera);
const CameraCacheEntry& CameraCache_Entry(int32_t slot);

// Installs DrawRoom as the main loop's draw service, the camera set-ups and the GUI pass into
// the surface target stack, and the screen-size update into room start.
void RoomFrame_InstallHooks();
// Back to the start state (the camera cache emptied).
void RoomFrame_Reset();
