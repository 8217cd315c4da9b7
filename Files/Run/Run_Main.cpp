// Run_Main: the frame loop's state that other modules read.
#include "Files/Run/Run_Main.h"

FrameTimingRecord FrameTiming;
int32_t ViewCurrent = 0;
int32_t ApplicationSurfaceId = -1;
AsyncEventMapRecord AsyncEventMaps;

void Run_ResetState()
{
    FrameTiming = FrameTimingRecord{};
    ViewCurrent = 0;
    ApplicationSurfaceId = -1;
    AsyncEventMaps = AsyncEventMapRecord{};
}
