// The pouncing walkers' family: they pace toward the player and keep their distance, attack at
// the end of every cycle that finds her within reach, keep a history of their last sixteen
// looks and places for three fading afterimages, and stir the water they enter. Each member
// runs these pieces in its Step in the family's order, with its own attack between them.
#pragma once

#include "game/objects/enemies/EnemyGround.h"

struct EnemyPouncerMotion
{
    // A dash moves this many times `move_speed` a step, and the dash's wall tests push back as
    // far.
    int dashStrides = 1;
    // Whether the dash flags move it this step.
    bool dashing = true;
    // Whether a walk turns it toward where it walks.
    bool walkTurns = true;
    // Whether a walk's end also shows frame 2 of its standing look.
    bool walkEndsOnFrame2 = false;
};

// The Create: the full enemy record with the member's own rows (after the ground body's rows
// of `EnemyGround_SetBaseRecord` when `groundBody` is set), then the five history arrays
// (`afterarray_index`, `_image`, `_x`, `_y`, `_xscale`), each a new one-element array holding
// 0, and `watar_in` 0.
void EnemyPouncer_Create(CInstance* self, CInstance* other, const EnemyBaseStats& stats,
                         std::span<const GameStartValue> own, bool groundBody = false);
// `count` grows by one; on its first step it faces the player.
void EnemyPouncer_FirstFacing(CInstance* self);
// While no attack runs `system_count` grows at the game's speed, and at `system_random` + 30 a
// walk toward or away from the player is chosen (its running look shown).
void EnemyPouncer_WalkTrigger(CInstance* self, CInstance* other);
// At `system_random` + 100: an attack when the player is within 192 pixels across and 64 up or
// down and none runs; in any case a new cycle with a new extra wait.
void EnemyPouncer_AttackTrigger(CInstance* self, CInstance* other);
// The dashes with their wall tests, then the walks with theirs.
void EnemyPouncer_Move(CInstance* self, CInstance* other, const EnemyPouncerMotion& motion);
// Rising into a ceiling, it is pushed down half a pixel at a time, at most 16 times.
void EnemyPouncer_Ceiling(CInstance* self, CInstance* other);
// With a foot in the floor: the member's landing (null: none), then the lift out of it.
void EnemyPouncer_Ground(CInstance* self, CInstance* other,
                         void (*landing)(CInstance* self, CInstance* other));
// `y` rounded, `image_xscale` from `dir`, this step recorded in the history and the water test.
void EnemyPouncer_Finish(CInstance* self, CInstance* other);
// The Draw: nothing far off; the afterimages 15, 10 and 5 steps old (of the attack look only
// when asked), then the body with its flash (the member's own body draw, or the standard one)
// and the graze.
void EnemyPouncer_Draw(CInstance* self, CInstance* other, bool attackTrailOnly,
                       void (*body)(CInstance* self, CInstance* other) = nullptr);
// Releases the five history arrays.
void EnemyPouncer_Destroy(CInstance* self);
