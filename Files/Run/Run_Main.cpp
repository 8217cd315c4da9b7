// Run_Main: the frame loop's state that other modules read.
#include "Files/Run/Run_Main.h"

#include "Files/Graphics/Graphics_Surface.h"

FrameTimingRecord FrameTiming;
int32_t ViewCurrent = 0;
// No application surface until the first frame draws one.
int32_t ApplicationSurfaceId = SURFACE_NO_APPLICATION_SURFACE;
AsyncEventMapRecord AsyncEventMaps;

void Run_ResetState()
{
    FrameTiming = FrameTimingRecord{};
    ViewCurrent = 0;
    ApplicationSurfaceId = SURFACE_NO_APPLICATION_SURFACE;
    AsyncEventMaps = AsyncEventMapRecord{};
}
