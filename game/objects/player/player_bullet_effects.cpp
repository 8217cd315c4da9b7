// The knives' short-lived effects: the throw flash at the hand (played once), the trail
// ghost that slides on and fades, and the drill ring that slides briefly and plays once.
#include "game/runtime/Game_StartValues.h"
#include "game/shapes/AnimateOnce.h"
#include "game/shapes/Travel.h"

namespace
{
// The trail slows by 5% a step and ends below 2.5 (above -0.1); its alpha follows its speed.
constexpr double TRAIL_DECAY = 0.95;
// Decay alone takes the starting speed of 5 to about 2.57 after 13 running steps and 2.44 after
// 14, so the ghost ends in the 14th.
constexpr double TRAIL_END_SPEED = 2.5;
constexpr double TRAIL_END_BACKWARDS = -0.1;
// Scales the 2.5 units between the starting and the ending speed to an alpha of about 0.33, so the
// ghost starts faint.
constexpr double TRAIL_ALPHA_PER_SPEED = 0.133333;
// The drill ring slows by 20% a step; its two looks.
constexpr double RING_DECAY = 0.8;
constexpr int SPRITE_RING_A = 15;
constexpr int SPRITE_RING_B = 16;

// Both effects share this table. Create runs before the creating call returns, so a direction or
// speed the creator sets afterwards replaces these.
constexpr GameStartValue EFFECT_START_VALUES[] = {
    {VAR_dir, 0},
    {VAR_move_speed, 5},
    {VAR_second_jump_mode, 0},
};
} // namespace

GAME_PRECREATE_INHERITED(player_bullet_run)

void psl_Object_player_bullet_run_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_AnimateOnce(self, other);
}

void psl_Object_player_bullet_effect_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetStartValues(self, other, EFFECT_START_VALUES);
}

GAME_PRECREATE_INHERITED(player_bullet_effect)

void psl_Object_player_bullet_effect_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Script(psl_Script_pause_code, self, other)) return;
    // The move comes before the decay, so the first step still travels at the full starting speed.
    Game_KnifeTravel(self, other);
    GameValue& speed = Game_Var(self, VAR_move_speed);
    speed = speed * TRAIL_DECAY;
    // Both bounds are strict. A backward speed is not caught by the first test alone; it must
    // shrink past -0.1 towards zero.
    if (speed < TRAIL_END_SPEED && speed > TRAIL_END_BACKWARDS) Game_Call(self, other, FN_instance_destroy);
}

void psl_Object_player_bullet_effect_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    // The alpha reaches 0 exactly at the ending speed, so the ghost does not pop out: at 2.57 it
    // is already below 0.01.
    const GameValue alpha = (Game_Var(self, VAR_move_speed) - TRAIL_END_SPEED) * TRAIL_ALPHA_PER_SPEED;
    Game_Call(self, other, FN_draw_sprite_ext, Game_Builtin(self, BV_sprite_index),
              Game_Builtin(self, BV_image_index), Game_Builtin(self, BV_x), Game_Builtin(self, BV_y),
              Game_Builtin(self, BV_image_xscale), Game_Builtin(self, BV_image_yscale),
              Game_Builtin(self, BV_image_angle), Game_Call(self, other, FN_make_colour_rgb, 128, 128, 255),
              alpha);
}

void psl_Object_player_bullet_effect2_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetStartValues(self, other, EFFECT_START_VALUES);
    GameValue& look = Game_Var(self, VAR_anim);
    // Rounding a random number from 0 to 1 gives 0 or 1 with about even odds; `look` is a
    // reference, so the choice stays in `anim`.
    look = Game_Call(self, other, FN_round, Game_Call(self, other, FN_random_range, 0, 1));
    Game_SetBuiltin(self, BV_sprite_index, look == 0 ? SPRITE_RING_A : SPRITE_RING_B);
}

GAME_PRECREATE_INHERITED(player_bullet_effect2)

void psl_Object_player_bullet_effect2_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Script(psl_Script_pause_code, self, other)) return;
    Game_Script(psl_Script_slow_motion, self, other);
    if (Game_Script(psl_Script_theworld, self, other)) return;
    Game_KnifeTravel(self, other);
    GameValue& speed = Game_Var(self, VAR_move_speed);
    speed = speed * RING_DECAY;
    // The animation ends the ring, not its speed: with 8 frames it goes once the index reaches 7.
    if (Game_Builtin(self, BV_image_index) >= Game_Builtin(self, BV_image_number) - 1)
        Game_Call(self, other, FN_instance_destroy);
}
