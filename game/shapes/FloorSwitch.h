// The floor-switch plate that the stage's doors share: a plate that sinks under the standing
// player's feet by half the time scale a step, down to 8 pixels, carrying her down with it
// through `y_move`, and rises again at the same pace when her feet leave it or she is in the
// air. The plate keeps how far it is pressed in `switch_y` and its rest position in `kiteny`.
#pragma once

#include "game/runtime/Game_Runtime.h"

// How far a plate can be pressed, in pixels.
constexpr double FLOOR_SWITCH_DEPTH = 8;

// Moves the plate one step (the strip of 8 pixels above its origin finds the player's feet)
// and puts its `y` to `kiteny` + `switch_y`. `switch_y` stays within 0 to 8 whatever it held.
void Game_FloorSwitchPlate(CInstance* self, CInstance* other);
// Whether the plate is pressed all the way down.
inline bool Game_FloorSwitchPressed(CInstance* self)
{
    return Game_Var(self, VAR_switch_y) >= FLOOR_SWITCH_DEPTH;
}
