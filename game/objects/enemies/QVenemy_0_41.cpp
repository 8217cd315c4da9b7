// The ambushing dasher: a member of the pouncing walkers that waits hidden, darkened behind the
// scenery and closed to hits, until the player comes within 64 pixels; then it emerges,
// brightening over 10 steps, and paces like its family. Its attack is a low dash along the
// ground: a crouch of 25 steps, then 10 steps of fast dashing with a raised contact damage,
// started with dust, a small shake and a sound. Its afterimages show only behind its attack look.
#include <cmath>

#include "game/objects/enemies/EnemyPouncer.h"
#include "game/shapes/EnemyContract.h"
#include "game/shapes/EnemyFrame.h"
#include "game/shapes/EnemyRecord.h"

namespace
{
constexpr EnemyBaseStats DASHER_STATS = {100, 21, 3, 7, 8, ENEMY_CLOSED};
// The rows after the ground body's.
constexpr GameStartValue DASHER_OWN_VALUES[] = {
    {VAR_gravity_P, 0.37},
    {VAR_stand, 400},
    {VAR_run, 401},
    {VAR_tame, 403},
    {VAR_attack, 404},
    {VAR_attack_on, 0},
    {VAR_attack_count, 0},
    {VAR_left_dash, 0},
    {VAR_right_dash, 0},
    {VAR_move_on, 0},
    {VAR_move_on_count, 0},
};

// Hidden: it notices the player within this, and waits this deep behind the scenery.
constexpr int DASHER_NOTICE = 64;
constexpr int DASHER_HIDDEN_DEPTH = 600;
constexpr int DASHER_BEHIND_PLAYER = 10;
// Emerging: its standing look's frames (hidden, emerging, standing), and when each ends.
constexpr int DASHER_EMERGING_FRAME = 1;
constexpr int DASHER_STANDING_FRAME = 2;
constexpr int DASHER_EMERGING_STEPS = 5;
constexpr int DASHER_BRIGHTENING_STEPS = 10;
constexpr int DASHER_DIM = 128;
constexpr double DASHER_BRIGHTEN = 12.8;
constexpr int DASHER_FULL = 255;
// The dash's marks, its frames and contact damage.
constexpr int DASHER_FACE_AT = 1;
constexpr int DASHER_DASH_AT = 25;
constexpr int DASHER_DASH_END = 35;
constexpr int DASHER_STOP_AFTER = 60;
constexpr double DASHER_FRAME_RATE = 0.4;
constexpr int DASHER_LAST_FRAME = 4;
constexpr int DASHER_ATTACK = 21;
constexpr int DASHER_DASH_ATTACK = 30;
constexpr int DASHER_DASH_SHAKE = 1;
constexpr int DASHER_DASH_SOUND = 9;
constexpr int DASHER_STOP_SOUND = 2;
constexpr int DASHER_DUST_X = 8;
constexpr int DASHER_DUST_Y = 48;
constexpr int DASHER_DUST_DEPTH = 10;
constexpr int DASHER_GEM_GRADE = 1;
constexpr int TARGET_NOONE = -4;

// Hidden until the player is near (it notices her in this step but still ends it hidden), then
// emerging behind her.
void DasherHideOrEmerge(CInstance* self, CInstance* other)
{
    if (!Game_Var(self, VAR_move_on))
    {
        if (Game_Call(self, other, FN_collision_circle, Game_X(self), Game_Y(self), DASHER_NOTICE,
                      Game_Object(OBJ_player), 0, 0) != TARGET_NOONE)
        {
            Game_Var(self, VAR_invincible) = ENEMY_OPEN;
            Game_Var(self, VAR_move_on) = 1;
        }
        Game_SetBuiltin(self, BV_sprite_index, Game_Var(self, VAR_stand));
        Game_SetBuiltin(self, BV_image_index, 0);
        Game_SetBuiltin(self, BV_depth, DASHER_HIDDEN_DEPTH);
        return;
    }
    Game_SetBuiltin(self, BV_depth, Game_BuiltinOf(Game_Object(OBJ_player), BV_depth) + DASHER_BEHIND_PLAYER);
    Game_Var(self, VAR_move_on_count) += Game_Global(VAR_slow_speed);
    if (Game_Var(self, VAR_move_on_count) < DASHER_EMERGING_STEPS)
    {
        Game_SetBuiltin(self, BV_sprite_index, Game_Var(self, VAR_stand));
        Game_SetBuiltin(self, BV_image_index, DASHER_EMERGING_FRAME);
    }
    else if (Game_Builtin(self, BV_sprite_index) == Game_Var(self, VAR_stand))
        Game_SetBuiltin(self, BV_image_index, DASHER_STANDING_FRAME);
}

void DasherDash(CInstance* self, CInstance* other)
{
    Game_Var(self, VAR_attack_count) += Game_Global(VAR_slow_speed);
    const auto at = [&](int mark)
    { return EnemyGround_Reached(self, other, Game_Var(self, VAR_attack_count), mark); };
    if (at(DASHER_FACE_AT)) EnemyGround_FacePlayer(self);
    if (Game_Var(self, VAR_attack_count) < DASHER_DASH_AT)
        Game_SetBuiltin(self, BV_sprite_index, Game_Var(self, VAR_tame));
    if (at(DASHER_DASH_AT))
    {
        const GameValue xscale = Game_Builtin(self, BV_image_xscale);
        const int32_t dust = Game_Make(self, other, Game_X(self) + GameValue(DASHER_DUST_X) * xscale,
                                       Game_Y(self) + DASHER_DUST_Y,
                                       Game_Builtin(self, BV_depth) - DASHER_DUST_DEPTH, OBJ_sunabokori_ob);
        Game_SetBuiltinOn(dust, BV_image_xscale, xscale);
        Game_Script(psl_Script_window_shake, self, other, DASHER_DASH_SHAKE);
        Game_Sound(self, other, DASHER_DASH_SOUND);
        Game_Var(self, Game_Var(self, VAR_dir) == 1 ? VAR_left_dash : VAR_right_dash) = 1;
    }
    const GameValue count = Game_Var(self, VAR_attack_count);
    if (count >= DASHER_DASH_AT)
    {
        Game_SetBuiltin(self, BV_sprite_index, Game_Var(self, VAR_attack));
        if (count < DASHER_DASH_END)
        {
            Game_SetBuiltin(self, BV_image_index, (count - DASHER_DASH_AT) * DASHER_FRAME_RATE);
            Game_Var(self, VAR_enemy_atk) = DASHER_DASH_ATTACK;
        }
        else
        {
            Game_SetBuiltin(self, BV_image_index, DASHER_LAST_FRAME);
            Game_Var(self, VAR_enemy_atk) = DASHER_ATTACK;
        }
    }
}

void DasherStop(CInstance* self, CInstance* other)
{
    if (!Game_Var(self, VAR_attack_on) || !(Game_Var(self, VAR_attack_count) > DASHER_STOP_AFTER)) return;
    Game_Var(self, VAR_attack_on) = 0;
    Game_Var(self, VAR_attack_count) = 0;
    Game_Var(self, VAR_left_dash) = 0;
    Game_Var(self, VAR_right_dash) = 0;
    Game_SetBuiltin(self, BV_sprite_index, Game_Var(self, VAR_stand));
    Game_Sound(self, other, DASHER_STOP_SOUND);
}

// The body in its brightness (half while hidden, full 10 steps after emerging), in the flash too.
void DasherBody(CInstance* self, CInstance* other)
{
    GameValue colour = Game_Call(self, other, FN_make_colour_rgb, DASHER_FULL, DASHER_FULL, DASHER_FULL);
    const GameValue emerged = Game_Var(self, VAR_move_on_count);
    if (emerged < DASHER_BRIGHTENING_STEPS)
    {
        const GameValue v = std::trunc((GameValue(DASHER_DIM) + emerged * DASHER_BRIGHTEN).Real());
        colour = Game_Call(self, other, FN_make_colour_rgb, v, v, v);
    }
    const auto draw = [&]
    {
        Game_Call(self, other, FN_draw_sprite_ext, Game_Builtin(self, BV_sprite_index),
                  Game_Builtin(self, BV_image_index), Game_X(self) + Game_Var(self, VAR_dmage_shockwave),
                  Game_Y(self), Game_Builtin(self, BV_image_xscale), Game_Builtin(self, BV_image_yscale),
                  Game_Builtin(self, BV_image_angle), colour, 1);
    };
    draw();
    if (Game_Var(self, VAR_damage_flash))
    {
        Game_Call(self, other, FN_gpu_set_fog, 1, 16777215, 0, 1);
        draw();
        Game_Call(self, other, FN_gpu_set_fog, 0, 16777215, 0, 0);
    }
}

constexpr EnemyFrame DASHER_FRAME = {EnemyDepthRule::BehindPlayer, DASHER_GEM_GRADE};
} // namespace

void psl_Object_QVenemy_0_41_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    EnemyPouncer_Create(self, other, DASHER_STATS, DASHER_OWN_VALUES, true);
}

void psl_Object_QVenemy_0_41_Destroy_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    EnemyPouncer_Destroy(self);
}

GAME_PRECREATE_INHERITED(QVenemy_0_41)

void psl_Object_QVenemy_0_41_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Enemy_StepFrame(self, other, DASHER_FRAME)) return;
    EnemyPouncer_FirstFacing(self);
    DasherHideOrEmerge(self, other);
    if (Game_Var(self, VAR_frame_on) && Game_Var(self, VAR_move_on)) EnemyPouncer_WalkTrigger(self, other);
    EnemyPouncer_AttackTrigger(self, other);
    if (Game_Var(self, VAR_attack_on)) DasherDash(self, other);
    const EnemyPouncerMotion motion = {6, Game_Var(self, VAR_attack_count) < DASHER_DASH_END, false, true};
    EnemyPouncer_Move(self, other, motion);
    EnemyGround_Fall(self);
    EnemyPouncer_Ground(self, other, DasherStop);
    EnemyPouncer_Finish(self, other);
}

void psl_Object_QVenemy_0_41_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    EnemyPouncer_Draw(self, other, true, DasherBody);
}
