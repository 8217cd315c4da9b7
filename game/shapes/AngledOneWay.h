// The one-way rule of a turned solid: from the player's position and the instance's
// `image_angle`, the instance becomes solid once the player is more than `near` pixels above
// its surface line (measured along the surface's upward normal) and passable once the player
// is past the line `far` pixels the other way; between the two lines it keeps its state.
#pragma once

#include "game/runtime/Game_Runtime.h"

// Sets the caller's `collision_on` to 0 or 1 or leaves it; an angle below 0 or from 360 up
// (NaN included) decides nothing. The player's position is read plainly.
void Game_AngledOneWay(CInstance* self, CInstance* other, const GameValue& nearDistance,
                       const GameValue& farDistance);
