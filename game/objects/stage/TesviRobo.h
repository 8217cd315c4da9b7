// The engineer's robot in the story scenes of stages 00 and 05: its arrival through a warp
// hole (and its hover, drawing and the step tail every step) and its return.
#pragma once

#include "game/runtime/Game_Runtime.h"

// The robot's sounds and poses the halves of its step share.
constexpr int ROBO_HUM = 173;
constexpr int ROBO_HOLE_OPENS = 175;
constexpr int ROBO_WHOOSH = 53;
constexpr int ROBO_POSE_CLOSING = 850;
constexpr int ROBO_POSE_TURNING = 851;
constexpr int ROBO_POSE_REST = 853;
constexpr int ROBO_POSE_OPEN = 856;

// The ripple of 49 warp blocks around the robot's place, nearer ones first.
void TesviRobo_BlockGrid(CInstance* self, CInstance* other);
// Plays the flight hum, looped.
void TesviRobo_Hum(CInstance* self, CInstance* other);
// The return half of the step, run instead of the arrival while `back_on` is set.
void TesviRobo_Return(CInstance* self, CInstance* other);
