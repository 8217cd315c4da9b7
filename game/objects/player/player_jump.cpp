// Jump and second jump, the air poses with the glide, and gravity with the vertical move.
#include <initializer_list>

#include "game/objects/player/Player_Air.h"

namespace
{
constexpr int SOUND_SECOND_JUMP = 76;

// The jump from the ground: needs the button re-armed since the last jump, and no slide's
// low profile in force.
void JumpStart(CInstance* self)
{
    if (!(Game_Var(self, VAR_jumprelease) == 1 && Game_Var(self, VAR_p_button01) &&
          Game_Var(self, VAR_ground_D) == 0 && Game_Var(self, VAR_sliding_box2) == 0))
        return;
    Game_Var(self, VAR_up_velo_limit) = 0;
    Game_Var(self, VAR_time_decrease) += 5;
    Game_Var(self, VAR_ground_D) = 1;
    Game_Var(self, VAR_gravity_C) = -Game_Var(self, VAR_jump_speed_);
    Game_Var(self, VAR_jumprelease) = 0;
    if (Game_Var(self, VAR_attack) == 0 && Player_VisionAnim() != ANIM_SLOW_START_AIRBORNE)
        Player_SetVisionAnim(ANIM_RISE);
    Game_Var(self, VAR_jumprelease2) = 0;
    Game_Var(self, VAR_secondjump) = 0;
}

// Releasing the button on the ground (or in a slide held under a low ceiling) re-arms the jump.
void JumpRearm(CInstance* self)
{
    if (!Game_Var(self, VAR_p_button01) && Game_Var(self, VAR_ground_D) == 0 &&
        Game_Var(self, VAR_sliding) == 0)
        Game_Var(self, VAR_jumprelease) = 1;
    if (!Game_Var(self, VAR_p_button01) && Game_Var(self, VAR_sliding) == 1 &&
        Game_Var(self, VAR_sliding_mid) == 1)
        Game_Var(self, VAR_jumprelease) = 1;
}

// The second jump: armed by a release in the air, fired once per flight by the next press.
// It throws a knife to each side while the stock lasts (the stock is spent either way).
void SecondJump(CInstance* self, CInstance* other)
{
    if (Game_Global(VAR_exaction) < 2) return;
    if (Game_Var(self, VAR_ground_D) != 0 && !Game_Var(self, VAR_p_button01) &&
        Game_Var(self, VAR_jumprelease2) == 0 && Game_Var(self, VAR_sliding) == 0 &&
        Game_Var(self, VAR_jumprelease) == 0)
        Game_Var(self, VAR_jumprelease2) = 1;

    if (!(Game_Var(self, VAR_secondjump) == 0 && Game_Var(self, VAR_p_button01) &&
          Game_Var(self, VAR_jumprelease2) == 1 && Game_Var(self, VAR_sliding) == 0 &&
          Game_Var(self, VAR_in_water) == 0 && Game_Var(self, VAR_jumprelease) == 0))
        return;
    Game_Var(self, VAR_secondjump) = 1;
    Game_Var(self, VAR_ground_D) = 1;
    Game_Var(self, VAR_gravity_C) = -Game_Var(self, VAR_jump_speed_);
    Game_Var(self, VAR_time_decrease) += 5;
    Game_Sound(self, other, SOUND_SECOND_JUMP);

    const GameValue x = Game_Builtin(self, BV_x);
    const GameValue y = Game_Builtin(self, BV_y);
    int32_t knifeA = TARGET_NOONE;
    int32_t knifeB = TARGET_NOONE;
    if (Game_Var(self, VAR_knife_total) > 0)
    {
        knifeA = Game_Make(self, other, x + 15, y - 10, 0, OBJ_player_bullet);
        Game_Var(self, VAR_knife_00) = 1;
    }
    Game_Var(self, VAR_knife_total) -= 1;
    if (Game_Var(self, VAR_knife_total) > 0)
    {
        knifeB = Game_Make(self, other, x - 15, y - 10, 0, OBJ_player_bullet);
        Game_Var(self, VAR_knife_01) = 1;
    }
    Game_Var(self, VAR_knife_total) -= 1;
    if (Game_Var(self, VAR_knife_00) == 1)
    {
        Game_SetVarOn(knifeA, VAR_dir, 90);
        Game_SetVarOn(knifeA, VAR_second_jump_mode, 1);
    }
    if (Game_Var(self, VAR_knife_01) == 1)
    {
        Game_SetVarOn(knifeB, VAR_dir, 180);
        Game_SetVarOn(knifeB, VAR_second_jump_mode, 1);
    }
    const int32_t run = Game_Make(self, other, x, y - 10, 0, OBJ_player_bullet_run);
    Game_SetBuiltinOn(run, BV_image_angle, 90);
    if (Game_Var(self, VAR_attack) == 0 && Player_VisionAnim() != ANIM_SLOW_START_AIRBORNE)
        Player_SetVisionAnim(ANIM_SECOND_RISE);
}

// Swirl puffs under the feet while the first four frames of the second-jump rise show: one
// every third step.
void SwirlPuffs(CInstance* self, CInstance* other)
{
    if (!(Player_VisionAnim() == ANIM_SECOND_RISE &&
          Game_BuiltinOf(Game_Object(OBJ_player_vision), BV_image_index) < 4))
        return;
    GameValue& effect = Game_Var(self, VAR_secondjump_effect);
    effect += 1;
    if (effect >= 1)
    {
        effect = -2;
        const GameValue r = Game_Call(self, other, FN_random_range, -8, 8);
        Game_Make(self, other, Game_Builtin(self, BV_x), Game_Builtin(self, BV_y) - 24 + r,
                  Game_Builtin(self, BV_depth) - 1, OBJ_second_jump_cyclone);
    }
}
} // namespace

void Player_Jump(CInstance* self, CInstance* other)
{
    JumpStart(self);
    JumpRearm(self);
    SecondJump(self, other);
    SwirlPuffs(self, other);
}

void Player_AirPoses(CInstance* self, CInstance* other)
{
    const GameValue& ground = Game_Var(self, VAR_ground_D);
    if (ground != 0 && Game_Var(self, VAR_knock_back) == 0 &&
        !Player_AnimIsOneOf(Player_VisionAnim(),
                            {ANIM_SLOW_START_AIRBORNE, 21, 39, 41, 52, 22, ANIM_KNOCKED}))
    {
        if (ground != 1)
            Player_SetVisionAnim(ANIM_FALL);
        else
            Player_SetVisionAnim(Game_Var(self, VAR_secondjump) == 1 ? ANIM_SECOND_RISE : ANIM_RISE);
    }

    // Short hop: a rise without the button held is braked.
    GameValue& speed = Game_Var(self, VAR_gravity_C);
    if (speed < -1 && !Game_Var(self, VAR_p_button01)) speed += 0.75;

    // Apex.
    if (speed >= 0 && Game_Var(self, VAR_ground_D) == 1) Game_Var(self, VAR_ground_D) = 2;

    // Fall pose.
    if (Game_Var(self, VAR_ground_D) == 2 && Game_Var(self, VAR_sliding) == 0 &&
        Game_Var(self, VAR_secondjump) == 0 && Game_Var(self, VAR_attack) == 0 &&
        Game_Var(self, VAR_knock_back) == 0 &&
        !Player_AnimIsOneOf(Player_VisionAnim(), {ANIM_SLOW_START_AIRBORNE, ANIM_KNOCKED}))
        Player_SetVisionAnim(ANIM_FALL);

    Player_Glide(self, other);
}

void Player_Gravity(CInstance* self, CInstance*, PlayerStep& step)
{
    GameValue& speed = Game_Var(self, VAR_gravity_C);
    if (Game_Var(self, VAR_ground_D) != 0) speed += Game_Var(self, VAR_gravity_P);
    const GameValue limit =
        Game_Var(self, VAR_gravity_MAX) * Game_Var(self, VAR_water_resistance) * step.water_slow_y;
    if (speed >= limit) speed = limit;
    Game_SetBuiltin(self, BV_y, Game_Builtin(self, BV_y) + speed);
    Game_Var(self, VAR_landing_C) = speed;
}
