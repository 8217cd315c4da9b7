// Phases that take control away from the player: the button suppression while a skill or the
// get-up runs, and the holds of a time stop (the forced end when the time gauge is empty, the
// water hold that keeps a stopped world's water out of reach, and the start-up pose).
#include "game/objects/core/PauseCounters.h"
#include "game/objects/player/Player.h"
#include "game/objects/player/Player_TimeStop.h"
#include "game/shapes/InputActions.h"

namespace
{
// A stop's water test and the free movement begin once it has run this many steps.
constexpr int STOP_START_UP_STEPS = 40;
// Poses of a stop: the start-up, and the hold at the water's edge (ground, air).
constexpr int ANIM_STOP_START_GROUND = 36;
constexpr int ANIM_STOP_START_AIR = 41;
constexpr int ANIM_WATER_HOLD_GROUND = 51;
constexpr int ANIM_WATER_HOLD_AIR = 52;

// Whether the object has an instance in the rectangle (precise, not the player itself).
bool HoldsFound(CInstance* self, CInstance* other, GameObject object, const GameValue& left,
                const GameValue& top, const GameValue& right, const GameValue& bottom)
{
    return Game_Call(self, other, FN_collision_rectangle, left, top, right, bottom, Game_Object(object), true,
                     true) != TARGET_NOONE;
}

// The stopped-time water test: water at the body, a column of water above it reaching down
// to a water body at the feet, or a water dummy at the feet.
bool HoldsWaterFound(CInstance* self, CInstance* other)
{
    const GameValue x = Game_Builtin(self, BV_x);
    const GameValue y = Game_Builtin(self, BV_y);
    const GameValue left = x - 4;
    const GameValue right = x + 4;
    if (HoldsFound(self, other, OBJ_water_collision, left, y - 64, right, y - 4)) return true;
    if (HoldsFound(self, other, OBJ_water_collision, left, y - 256, right, y - 10) &&
        HoldsFound(self, other, OBJ_water_ob, left, y - 48, right, y - 1))
        return true;
    return HoldsFound(self, other, OBJ_water_dummy, left, y - 48, right, y - 1);
}

// The water hold of a stop: the launched knives go, a fresh press of button 2 ends the stop
// here (sound 23 alone), and the player is put back where it stood dry.
void HoldsWater(CInstance* self, CInstance* other)
{
    if (Game_Exists(self, other, OBJ_knife_ransya_ob))
        Game_Call(self, other, FN_instance_destroy, Game_Object(OBJ_knife_ransya_ob));
    if (Game_Var(self, VAR_p_button02_count) == 1 && Game_Var(self, VAR_personal) == 1 &&
        Game_Var(self, VAR_personal_on) == 0)
        Player_EndTimeStop(self, other, TimeStopEndSounds::WaterHold);
    Player_SetVisionAnim(Game_Var(self, VAR_ground_D) == 0 ? ANIM_WATER_HOLD_GROUND : ANIM_WATER_HOLD_AIR);
    Game_SetBuiltin(self, BV_x, Game_Var(self, VAR_water_freez_x));
    Game_SetBuiltin(self, BV_y, Game_Var(self, VAR_water_freez_y));
    Game_CountPauseSteps(self);
}
} // namespace

// Phase 14: a skill or the get-up blanks every button copy and hold counter.
void Player_ButtonSuppression(CInstance* self, CInstance*)
{
    for (GameVariable flag : {VAR_skill_ignore, VAR_down_ignore})
    {
        if (!Game_Var(self, flag)) continue;
        for (const GameInputAction& a : GAME_PLAYER_ACTIONS)
            Game_Var(self, a.playerHeld) = 0;
        for (const GameInputAction& a : GAME_PLAYER_ACTIONS)
            Game_Var(self, a.playerCount) = 0;
    }
}

// Phase 16: an empty time gauge asks for the stop's end (the time-stop phase sees a fresh
// press of button 2); once a stop is past its start-up, water holds the player at the last
// dry position and ends the step.
bool Player_TimeStopRunning(CInstance* self, CInstance* other)
{
    if (Game_Exists(self, other, OBJ_gauge) && Game_VarOf(Game_Object(OBJ_gauge), VAR_time_stop_count) <= 0 &&
        Game_Var(self, VAR_pause) == 1)
        Game_Var(self, VAR_p_button02_count) = 1;

    if (Game_Var(self, VAR_pause_ivent_count) >= STOP_START_UP_STEPS && Game_Var(self, VAR_pause) == 1)
    {
        Game_Var(self, VAR_water_in) = HoldsWaterFound(self, other) ? 1 : 0;
        if (Game_Var(self, VAR_water_in) == 1)
        {
            HoldsWater(self, other);
            return false;
        }
    }
    Game_Var(self, VAR_water_freez_x) = Game_Builtin(self, BV_x);
    Game_Var(self, VAR_water_freez_y) = Game_Builtin(self, BV_y);
    Game_Var(self, VAR_water_in) = 0;
    return true;
}

// Phase 17: a stop counts its steps and winds the ring down; for its first 39 steps the player
// holds the start pose and the step ends here.
bool Player_TimeStopStartUp(CInstance* self, CInstance*)
{
    if (Game_Var(self, VAR_pause) != 1) return true;
    Game_Var(self, VAR_pause_ivent_count) += 1;
    if (Game_Var(self, VAR_pause_back_ring) > 0) Game_Var(self, VAR_pause_back_ring) -= 1;
    if (Game_Var(self, VAR_pause_ivent_count) >= STOP_START_UP_STEPS) return true;
    Player_SetVisionAnim(Game_Var(self, VAR_ground_D) == 0 ? ANIM_STOP_START_GROUND : ANIM_STOP_START_AIR);
    return false;
}
