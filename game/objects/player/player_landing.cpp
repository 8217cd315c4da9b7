// Landing: the knife flags, the landing check and hold, hard landings and the dust of landing
// and running.
#include "game/objects/player/Player_Air.h"
#include "game/shapes/GameConstants.h"
#include "game/shapes/InputActions.h"

namespace
{
constexpr int SOUND_LANDING = 2;
constexpr int SOUND_HARD_LANDING = 14;
constexpr int HARD_LANDING_HOLD = 7; // the hold ends once its count passes this

// Every button copy reads as the down button held and nothing else.
void LandingHoldButtons(CInstance* self)
{
    for (const GameInputAction& a : GAME_PLAYER_ACTIONS)
        Game_Var(self, a.playerHeld) = a.playerHeld == VAR_p_button_down ? 1 : 0;
    for (const GameInputAction& a : GAME_PLAYER_ACTIONS)
        Game_Var(self, a.playerCount) = 0;
}
} // namespace

void Player_KnifeFlags(CInstance* self, CInstance*)
{
    Game_Var(self, VAR_knife_00) = 0;
    Game_Var(self, VAR_knife_01) = 0;
    Game_Var(self, VAR_knife_02) = 0;
}

// A player that is not rising is tested for a floor 2 pixels under either bottom corner: a
// floor lands it (hard after a long fall at full speed), none starts a fall from the ground.
void Player_LandingCheck(CInstance* self, CInstance* other)
{
    if (Game_Var(self, VAR_gravity_C) >= 0)
    {
        Game_SetBuiltin(self, BV_y, Game_Builtin(self, BV_y) + 2);
        const GameValue bottom = Game_Builtin(self, BV_bbox_bottom);
        const bool floor = Player_Solid(self, other, Game_Builtin(self, BV_bbox_right), bottom) ||
                           Player_Solid(self, other, Game_Builtin(self, BV_bbox_left), bottom);
        if (floor)
        {
            if (Game_Var(self, VAR_ground_D) == 2 &&
                Game_Var(self, VAR_landing_C) >=
                    Game_Var(self, VAR_gravity_MAX) * Game_Var(self, VAR_water_resistance) &&
                Game_Var(self, VAR_landing_velocity) > 10)
                Game_Var(self, VAR_landing_stop) = 1;
            Game_Var(self, VAR_ground_D) = 0;
        }
        else if (Game_Var(self, VAR_ground_D) == 0)
        {
            Game_Var(self, VAR_ground_D) = 2;
            Game_Var(self, VAR_jumprelease2) = 0;
            Game_Var(self, VAR_secondjump) = 0;
            Game_Var(self, VAR_jumprelease) = 0;
        }
        Game_SetBuiltin(self, BV_y, Game_Builtin(self, BV_y) - 2);
    }
    if (Game_Var(self, VAR_landing_C) < Game_Var(self, VAR_gravity_MAX))
        Game_Var(self, VAR_landing_velocity) = 0;
    else
        Game_Var(self, VAR_landing_velocity) += 1;
}

// The hard landing holds the player in its crouch for 8 steps: sound 14 (and a pad rumble
// where pads rumble) in the first, the buttons forced to down in every one.
void Player_LandingHold(CInstance* self, CInstance* other)
{
    if (Game_Var(self, VAR_landing_stop) != 1) return;
    GameValue& count = Game_Var(self, VAR_landing_stop_count);
    count += 1;
    if (count == 1)
    {
        Game_Sound(self, other, SOUND_HARD_LANDING);
        if (Game_Global(VAR_OS) == GAME_OS_CONSOLE)
            Game_Script(psl_Script_swc_pad_shake, self, other, -5, 1, 640, 1280);
    }
    if (count > HARD_LANDING_HOLD)
    {
        count = 0;
        Game_Var(self, VAR_landing_stop) = 0;
    }
    LandingHoldButtons(self);
}

// A full dust cloud and sound 2 on landing; half-size clouds from running fast and sliding.
void Player_Dust(CInstance* self, CInstance* other)
{
    const GameValue x = Game_Builtin(self, BV_x);
    const GameValue y = Game_Builtin(self, BV_y);
    if (Game_Var(self, VAR_ground_D2) != 0 && Game_Var(self, VAR_ground_D) == 0)
    {
        Game_Make(self, other, x, y, 0, OBJ_smoke);
        Game_Sound(self, other, SOUND_LANDING);
    }
    Game_Var(self, VAR_ground_D2) = Game_Var(self, VAR_ground_D);

    const GameValue& speed = Game_Var(self, VAR_velocity_A);
    const GameValue half = Game_Var(self, VAR_velocity_B) / 2;
    GameValue& dust = Game_Var(self, VAR_smokecount);
    if (speed >= half) dust += 1;
    if (speed <= -half) dust += 1;
    if (Game_Var(self, VAR_sliding) == 1 && Game_Var(self, VAR_sliding_mid) == 0) dust += 3;
    if (dust >= 5 && Game_Var(self, VAR_ground_D) == 0 && Player_VisionAnim() != ANIM_RUN)
    {
        const int32_t cloud = Game_Make(self, other, x, y, 0, OBJ_smoke);
        Game_SetBuiltinOn(cloud, BV_image_xscale, 0.5);
        Game_SetBuiltinOn(cloud, BV_image_yscale, 0.5);
        dust = 0;
    }
}
