// What the two flying bosses of the stage-4 arena move and leave alike. The glide: a base point (`temp_x`,
// `temp_y`) whose velocity (`move_x`, `move_y`) gathers speed toward the target (`move_dis_x` plus
// `dis_space_x`, kept between the arena's walls `x_set_left` and `x_set_right`; `move_dis_y`
// unlimited) until it reaches 2 % of the way still to go, and follows that 2 % from then on,
// so the point eases in and out and comes to rest on the target without overshooting.
#pragma once

#include "game/runtime/Game_Runtime.h"

// Sets `move_x` and `move_y` for this step; the target itself is not changed.
void Boss_GlideSteer(CInstance* self);

// The trail: `afterarray_x` and `afterarray_y` shifted up one entry (growing up to `last` + 1
// entries) and the boss's x and y stored at entry 0.
void Boss_RecordTrail(CInstance* self, CInstance* other, int last);
// A pair of smoke puffs along the floor (`y_set_bottom`), one each side of the boss running
// off outward, with a small shake of the window; `air_smoke` starts its count again.
void Boss_FloorPuffs(CInstance* self, CInstance* other);
