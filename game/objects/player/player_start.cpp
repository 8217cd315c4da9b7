// Step start of the player: health clamps, the held state, the slow-motion release, the pause
// gate, attack and defence power, the time-stop counters and the button copy; and the
// end-of-step position fix-up.
#include "game/objects/core/PauseCounters.h"
#include "game/objects/player/Player.h"
#include "game/objects/player/Player_Afterimage.h"
#include "game/objects/player/Player_Damage.h"
#include "game/shapes/EnemyContract.h"
#include "game/shapes/InputActions.h"
#include "game/shapes/SoundRequests.h"
#include "game/shapes/WeaponHit.h"

namespace
{
// The start-up of slow motion blocks the pause menu for this many steps.
constexpr int SLOW_START_STEPS = 20;
// The push-out walks at most this many probes of its spiral.
constexpr int FIXUP_PROBES = 100;

// Slow motion switched off: normal speed again.
void SlowOff(CInstance* self)
{
    Game_Var(self, VAR_slow) = 0;
    Game_Global(VAR_slow_speed) = 1;
}

// Whether any of the body's four corner probes is solid (the top ones lowered during a slide);
// the tests stop at the first solid one.
bool BodyStuck(CInstance* self, CInstance* other)
{
    const GameValue top = Game_Builtin(self, BV_bbox_top) + 4 + Game_Var(self, VAR_sliding_box2);
    const GameValue bottom = Game_Builtin(self, BV_bbox_bottom);
    const GameValue left = Game_Builtin(self, BV_bbox_left);
    const GameValue right = Game_Builtin(self, BV_bbox_right);
    const GameValue half = 0.5;
    return Game_Script(psl_Script_TestCollision, self, other, right, bottom) > half ||
           Game_Script(psl_Script_TestCollision, self, other, left, bottom) > half ||
           Game_Script(psl_Script_TestCollision, self, other, right, top) > half ||
           Game_Script(psl_Script_TestCollision, self, other, left, top) > half;
}
} // namespace

// Shifts each afterimage array by one (at most 16 entries) and puts what the overlay shows
// now in entry 0.
void Player_RecordAfterimage(CInstance* self, CInstance* other)
{
    const int32_t vision = Game_Object(OBJ_player_vision);
    const struct
    {
        GameVariable array;
        GameBuiltinVariable shown;
    } records[] = {
        {VAR_afterarray_index, BV_sprite_index},
        {VAR_afterarray_image, BV_image_index},
        {VAR_afterarray_x, BV_x},
        {VAR_afterarray_y, BV_y},
        {VAR_afterarray_xscale, BV_image_xscale},
    };
    for (const auto& record : records)
    {
        GameValue& array = Game_Var(self, record.array);
        array = Game_Script(psl_Script_array_shift, self, other, array, 0, 15);
        Game_SetElement(array, 0, Game_BuiltinOf(vision, record.shown));
    }
}

// Phase 1: invincibility holds health and magic at 200; the extra mode holds health at 1.
void Player_HealthClamps(CInstance*, CInstance*)
{
    if (Game_Global(VAR_muteki))
    {
        Game_Global(VAR_hp) = 200;
        Game_Global(VAR_mp) = 200;
    }
    if (Game_Global(VAR_ex_mode) == 2 && Game_Global(VAR_hp) >= 1) Game_Global(VAR_hp) = 1;
}

// Phase 2: a player held by another object takes contact damage, counts the hold and keeps
// recording afterimages; the rest of the step does not run.
bool Player_HeldState(CInstance* self, CInstance* other)
{
    if (!Game_Var(self, VAR_stop) || Game_Var(self, VAR_destroy)) return true;
    Player_ContactTest(self, other, PlayerContact::Held);
    Game_Var(self, VAR_stop_count) += 1;
    Game_SetVarOn(Game_Object(OBJ_player_vision), VAR_stop, 1);
    if (Game_Var(self, VAR_count) >= 20) Player_RecordAfterimage(self, other);
    return false;
}

// Phase 3: the start-up of slow motion (start pose, pause menu blocked for 19 steps, lifted at
// step 20), and its end when input is ignored or, after the start-up, when the pause block is
// found raised.
void Player_SlowMotionRelease(CInstance* self, CInstance* other)
{
    if (!Game_Var(self, VAR_slow))
    {
        Game_Var(self, VAR_slow_interval) = 0;
        return;
    }
    const int32_t input = Game_Object(OBJ_input_task);
    if (Game_VarOf(input, VAR_ignore_A))
    {
        SlowOff(self);
        Game_Script(psl_Script_map_sprite_change, self, other, 3);
        if (Game_VarOf(input, VAR_outpause))
        {
            Game_SetVarOn(input, VAR_outpause, 0);
            Game_SetVarOn(input, VAR_outpause_count, 0);
            Game_SetVarOn(input, VAR_pause, 0);
            Game_Call(self, other, FN_show_debug_message, "ignore");
        }
        return;
    }

    GameValue& interval = Game_Var(self, VAR_slow_interval);
    interval += 1;
    if (interval < SLOW_START_STEPS)
    {
        const int anim =
            Game_Var(self, VAR_ground_D) == 0 ? ANIM_SLOW_START_STANDING : ANIM_SLOW_START_AIRBORNE;
        Player_SetVisionAnim(anim);
        Game_SetVarOn(input, VAR_outpause, 1);
    }
    if (interval == SLOW_START_STEPS) Game_SetVarOn(input, VAR_outpause, 0);
    if (interval > SLOW_START_STEPS && Game_VarOf(input, VAR_outpause))
    {
        SlowOff(self);
        if (!Game_Var(self, VAR_pause)) Game_Script(psl_Script_map_sprite_change, self, other, 3);
    }
}

// Phase 4: while the pause menu holds the game the step ends here.
bool Player_PauseGate(CInstance* self, CInstance* other)
{
    return !Game_Script(psl_Script_pause_code, self, other).Bool();
}

// Phase 8: attack and defence power from the HUD's level and the gems, while the HUD exists.
void Player_Powers(CInstance* self, CInstance* other)
{
    if (!Game_Exists(self, other, OBJ_gauge)) return;
    const GameValue base = Game_Global(VAR_exaction) < 4 ? 5 : 8;
    // A HUD whose set-up has not run yet gives level 0.
    const GameValue level = Game_FirstVarOr(OBJ_gauge, VAR_player_level, 0);
    Game_Var(self, VAR_atk_power) =
        base + level * 0.25 + Game_Global(VAR_juel04) * 0.001 + Game_Global(VAR_juel06) * 0.002;
    Game_Var(self, VAR_def_power) =
        GameValue(0) + level * 0.3 + Game_Global(VAR_juel03) * 0.001 + Game_Global(VAR_juel06) * 0.001;
}

// Phase 9: the switch flag of the time stop clears, and the steps since time stopped or ran
// again advance.
void Player_TimeStopCounters(CInstance* self, CInstance*)
{
    Game_Var(self, VAR_personal_on) = 0;
    Game_CountPauseSteps(self);
}

// Phase 10: the input object's held flags and hold counters become the player's copies (kept
// from the last step without one); of both horizontal buttons only the right one counts.
void Player_ButtonCopy(CInstance* self, CInstance* other)
{
    // The input object may stand in the room before its set-up has run: a flag or counter it
    // has not set yet reads as 0.
    if (Game_Exists(self, other, OBJ_input_task))
    {
        for (const GameInputAction& a : GAME_PLAYER_ACTIONS)
            Game_Var(self, a.playerHeld) = Game_FirstVarOr(OBJ_input_task, a.held, 0);
        for (const GameInputAction& a : GAME_PLAYER_ACTIONS)
            Game_Var(self, a.playerCount) = Game_FirstVarOr(OBJ_input_task, a.count, 0);
    }
    if (Game_Var(self, VAR_p_button_right)) Game_Var(self, VAR_p_button_left) = 0;
    if (Game_Var(self, VAR_p_button_left)) Game_Var(self, VAR_p_button_right) = 0;
}

// Phase 42: a body left inside solid ground walks out on a widening spiral (at most 100
// probes, where it stays when none is free); a player standing still on the ground with the
// idle or crouch pose snaps to whole pixels; the position is kept for the next step.
void Player_FixUp(CInstance* self, CInstance* other)
{
    if (BodyStuck(self, other))
    {
        const GameValue push_x0 = Game_Builtin(self, BV_x);
        const GameValue push_y0 = Game_Builtin(self, BV_y);
        for (int i = 0; i < FIXUP_PROBES; ++i)
        {
            const GameValue angle = GameValue(i) * 45;
            Game_SetBuiltin(self, BV_x, push_x0 + Game_Script(psl_Script_sin360, self, other, angle) * i);
            Game_SetBuiltin(self, BV_y, push_y0 + Game_Script(psl_Script_cos360, self, other, angle) * i);
            if (!BodyStuck(self, other)) break;
        }
    }

    if (Game_Var(self, VAR_ground_D) == 0)
    {
        const GameValue anim = Player_VisionAnim();
        if ((anim == ANIM_STAND || anim == ANIM_CROUCH) &&
            Game_Builtin(self, BV_x) == Game_Var(self, VAR_x_temp) &&
            Game_Builtin(self, BV_y) == Game_Var(self, VAR_y_temp))
        {
            Game_SetBuiltin(self, BV_x, Game_Call(self, other, FN_round, Game_Builtin(self, BV_x)));
            Game_SetBuiltin(self, BV_y, Game_Call(self, other, FN_round, Game_Builtin(self, BV_y)));
        }
    }
    Game_Var(self, VAR_x_temp) = Game_Builtin(self, BV_x);
    Game_Var(self, VAR_y_temp) = Game_Builtin(self, BV_y);
}
