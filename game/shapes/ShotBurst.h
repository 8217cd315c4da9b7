// A shot that bursts where it meets the ground: once its origin lies in a solid tile of the
// room's collision map (TestCollision), a mist shows there and the shot is gone.
#pragma once

#include "game/runtime/Game_Runtime.h"

// With self's origin in something solid: a `koveth_after_mist` there at self's depth showing
// `sprite` at the scale, and self destroyed (it finishes the step).
void Shot_MistOnSolid(CInstance* self, CInstance* other, int sprite, double scale);
