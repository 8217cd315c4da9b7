// The standard enemy's frame: the gates that open its Step (pause, room transition, depth,
// death, the hit's flash and shake, time stop, slow motion, far off, view activation) and its
// Draw (hidden far off, the sprite shaken sideways, the white hit flash, the graze). Each
// enemy gives the few things that differ as parameters.
#pragma once

#include "game/runtime/Game_Runtime.h"

enum class EnemyDepthRule
{
    BehindPlayer, // `player.depth` + 10 while a player exists (else kept)
    Zero,         // 0, without looking for the player
};

enum class EnemySpriteCall
{
    Plain,            // draw_sprite of `sprite_index` and `image_index`
    Extended,         // draw_sprite_ext with the instance's scale and angle, white and opaque
    ExtendedUnscaled, // draw_sprite_ext at scales 1 and 1 with the instance's angle, white and opaque
};

struct EnemyFrame
{
    EnemyDepthRule depth = EnemyDepthRule::BehindPlayer;
    // The grade of the gem drop on death.
    int gemGrade = 0;
    EnemySpriteCall sprite = EnemySpriteCall::Extended;
    // The graze radius passed to mp_sweeper at the end of the Draw (0: no graze).
    int grazeRadius = 32;
    // An enemy with a death of its own runs it in place of the death chain, in the same place
    // of the Step (null: the death chain).
    void (*death)(CInstance* self, CInstance* other) = nullptr;
    // An enemy without a behaviour of its own ends its Step's frame at the time-stop gate:
    // no slow motion (its animation speed stays its own), no far-off gate, no view activation.
    bool stepsPastTimeStop = true;
    // What an enemy draws over its body after the white flash pass and before the graze (so
    // it never takes the flash nor the sideways shake); null: nothing.
    void (*overBody)(CInstance* self, CInstance* other) = nullptr;
    // An enemy a stage controller may hold for a scene (`ivent_freez`): the room transition's
    // gate holds it only while it is not held, and while it is held its Step ends after the
    // far-off gate (it still flashes, shakes and can be defeated, but does not act).
    bool sceneHold = false;
};

// The Step's gates, in order. False when a gate ends the Step here; true when the enemy's
// own behaviour runs next (its `frame_on` says whether it has come into the view).
bool Enemy_StepFrame(CInstance* self, CInstance* other, const EnemyFrame& frame);
// The whole standard Draw.
void Enemy_DrawFrame(CInstance* self, CInstance* other, const EnemyFrame& frame);
// The Draw's body and flash alone (no far-off test, no graze): the sprite shaken sideways by
// `dmage_shockwave`, then, while `damage_flash` is set, the same sprite again in white fog.
void Enemy_DrawBodyAndFlash(CInstance* self, CInstance* other, EnemySpriteCall call);

// The Step's first gates one at a time, for an enemy whose Step takes only some of them in its
// own order. True when the gate ends the Step: the game is paused, or a room transition has
// taken the player's control (`input_task.ignore_A`; no input object leaves it open).
bool Enemy_PauseGate(CInstance* self, CInstance* other);
bool Enemy_TransitionGate(CInstance* self, CInstance* other);
// The depth taken from the player, `player.depth` + offset, while a player exists (else kept).
void Enemy_DepthFromPlayer(CInstance* self, CInstance* other, int offset);
// The view activation alone: `frame_on` turns 1 once the origin is inside the view and 0 once
// it is past the view enlarged by the wait margins (320, 180), for an enemy that takes the
// Step's gates in its own order.
void Enemy_ActivateByView(CInstance* self, CInstance* other);
// The Draw of an enemy without a flash or a graze: nothing while its box lies wholly beyond the
// view enlarged by 128 pixels, else draw_self.
void Enemy_DrawSelfNear(CInstance* self, CInstance* other);
