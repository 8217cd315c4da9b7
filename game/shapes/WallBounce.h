// The wall bounce of the small flying enemies that move along `set_dir`: the first of four
// probes 5 pixels out (below, right, above, left of the origin) that finds a solid point gives
// the wall, two probes 4 pixels to either side of that point measure its slope, and the
// heading is mirrored at the wall and tilted by the slope. The enemy is not moved out of the
// wall; the new heading takes effect from its next move.
#pragma once

#include "game/runtime/Game_Runtime.h"

// Turns self's `set_dir` off the first solid side, as above; false when no probe is solid
// (the heading is kept).
bool Game_WallBounce(CInstance* self, CInstance* other);
