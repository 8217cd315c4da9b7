// What the clock tower's rideable machinery shares (the gears, the conveyor belts and the
// collapsing bridge): the player's place read plainly (0 without a player), the time-stop gate
// of a rider's displacement, the additive glow that pulses with the stage's step counter, and
// the record of a falling bridge part's motion that its time reversal plays back.
#pragma once

#include "game/runtime/Game_Runtime.h"

// The gate of a gear or a belt by its time-stop kind: true (and `x_move`, `y_move` set to 0)
// when it stands still this step: a plain one while `theworld` holds, a green one unless the
// player's stop is past its opening, a nonstop or reverse one during the stop's opening.
bool Machinery_HeldStill(CInstance* self, CInstance* other);

// The glow's alpha: 0.75 + 0.25 x sin360(5 x `stage_task`.`count`), a missing controller
// counting 0.
GameValue Machinery_GlowAlpha(CInstance* self, CInstance* other);
// One glow sprite frame at (x, y), drawn additively at the glow's alpha, then back to normal
// blending.
void Machinery_Glow(CInstance* self, CInstance* other, int sprite, const GameValue& frame, const GameValue& x,
                    const GameValue& y, const GameValue& xscale, const GameValue& angle);

// One entry of the fall record, at element `drop_count` of the four arrays: the place
// (`x_array`, `y_array`), the angle (`rot_array`) and the fall speed (`grav_array`); then
// `drop_count` counts on.
void Machinery_RecordFall(CInstance* self);
// The record let go with its part: the four arrays set to 0.
void Machinery_ReleaseFallRecord(CInstance* self);
