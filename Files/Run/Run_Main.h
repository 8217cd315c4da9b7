// Run_Main: the frame loop's state that other modules read: the frame timing, the view
// being drawn, the application surface and the maps of the asynchronous events.
#pragma once

#include <cstdint>

// Set by the main loop once per frame.
struct FrameTimingRecord
{
    int64_t deltaTime = 0; // microseconds since the previous frame
    int32_t fps = 0;       // frames counted in the last second
    float fpsReal = 0.0f;  // the rate the last frame's work alone would allow
    int64_t frameCounter = 0; // frames turned since the game started (camera-cache stamps)
};
extern FrameTimingRecord FrameTiming;

// The index of the view the room renderer is drawing (0 outside the view loop).
extern int32_t ViewCurrent;

// The application surface's id; SURFACE_NO_APPLICATION_SURFACE (Graphics_Surface) while it
// does not exist, from the start until the first frame makes it.
extern int32_t ApplicationSurfaceId;

// The ds_map ids that the asynchronous events fill (-1 outside those events).
struct AsyncEventMapRecord
{
    int32_t asyncLoad = -1;
    int32_t eventData = -1;
    int32_t iapData = -1;
};
extern AsyncEventMapRecord AsyncEventMaps;

// Back to the start values (a new game turn).
void Run_ResetState();
