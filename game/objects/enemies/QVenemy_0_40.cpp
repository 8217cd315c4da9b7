// The heavy leaper: a large, slow member of the pouncing walkers. At the end of a cycle that
// finds the player within reach it crouches for 30 steps, leaps at her with a raised contact
// damage and lands in a slam that shakes the screen, throws up dust and holds it in a recovery
// pose for 30 steps. Its afterimages show only behind its attack look. A stage controller may
// hold it for a scene; held, it is still defeated, without paying its experience.
#include "game/objects/enemies/EnemyPouncer.h"
#include "game/shapes/EnemyContract.h"
#include "game/shapes/EnemyFrame.h"
#include "game/shapes/EnemyRecord.h"
#include "game/shapes/SoundRequests.h"

namespace
{
constexpr EnemyBaseStats HEAVY_STATS = {300, 28, 5, 10, 13, ENEMY_OPEN};
constexpr GameStartValue HEAVY_START_VALUES[] = {
    {VAR_collision_Tiles, 0, GameStartKind::Computed, Game_StartCollisionMap},
    {VAR_xsize, 16},
    {VAR_ysize, 96},
    {VAR_hotspot, 0},
    {VAR_count, 0},
    {VAR_frame_on, 0},
    {VAR_move_speed, 2},
    {VAR_system_count, 0},
    {VAR_system_random, 0, GameStartKind::Computed, EnemyGround_CycleDelay},
    {VAR_player_distance, 64},
    {VAR_left_move, 0},
    {VAR_right_move, 0},
    {VAR_dir, 1},
    {VAR_move_count, 0},
    {VAR_gravity_C, 0},
    {VAR_gravity_MAX, 8},
    {VAR_gravity_P, 0.37},
    {VAR_stand, 397},
    {VAR_run, 398},
    {VAR_attack, 399},
    {VAR_attack_on, 0},
    {VAR_attack_count, 0},
    {VAR_left_dash, 0},
    {VAR_right_dash, 0},
    {VAR_absorber, 0},
    {VAR_absorber_count, 0},
    {VAR_ivent_freez, 0},
};

constexpr int HEAVY_ATTACK = 28;
constexpr int HEAVY_LEAP_ATTACK = 40;
// The leap's marks: facing the player, then the leap itself.
constexpr int HEAVY_FACE_AT = 1;
constexpr int HEAVY_LEAP_AT = 30;
constexpr int HEAVY_LEAP = -4;
// The attack look's frames: crouching (and recovering), rising, falling.
constexpr int HEAVY_CROUCH_FRAME = 0;
constexpr int HEAVY_RISE_FRAME = 1;
constexpr int HEAVY_FALL_FRAME = 2;
constexpr int HEAVY_LEAP_SHAKE = 3;
constexpr int HEAVY_LEAP_SOUND = 9;
constexpr int HEAVY_SLAM_SHAKE = 5;
constexpr int HEAVY_SLAM_SOUND = 16;
constexpr int HEAVY_RECOVERY_STEPS = 30;
// The dust: beside its feet, just in front of it.
constexpr int HEAVY_DUST_X = 8;
constexpr int HEAVY_DUST_Y = 48;
constexpr int HEAVY_DUST_DEPTH = 10;
constexpr int HEAVY_GEM_GRADE = 2;
constexpr int HEAVY_DEFEAT_SHAKE = 3;
constexpr int HEAVY_POPUP_DEPTH = -500;

constexpr EnemyPouncerMotion HEAVY_MOTION = {4, true, false, false};

void HeavyDust(CInstance* self, CInstance* other, const GameValue& x, const GameValue& xscale)
{
    const int32_t dust = Game_Make(self, other, x, Game_Y(self) + HEAVY_DUST_Y,
                                   Game_Builtin(self, BV_depth) - HEAVY_DUST_DEPTH, OBJ_sunabokori_ob);
    Game_SetBuiltinOn(dust, BV_image_xscale, xscale);
}

// The defeat with the large explosion; while held for a scene no experience is paid.
void HeavyDefeat(CInstance* self, CInstance* other)
{
    const GameValue x = Game_X(self), y = Game_Y(self);
    const int32_t blast = Game_Make(self, other, x, y, 0, OBJ_bomb_maker);
    Game_SetVarOn(blast, VAR_is_big, 1);
    Game_Call(self, other, FN_instance_destroy, Game_Builtin(self, BV_id), true);
    Game_RequestSound(VAR_loop_audio_15);
    Game_Script(psl_Script_window_shake, self, other, HEAVY_DEFEAT_SHAKE);
    if (!Game_Var(self, VAR_ivent_freez)) Game_Global(VAR_experience) += Game_Var(self, VAR_experience);
    Game_Script(psl_Script_juel_create, self, other, HEAVY_GEM_GRADE, x, y);
    Game_Make(self, other, x, y, HEAVY_POPUP_DEPTH, OBJ_mini_status);
}

// The recovery pose after a slam holds off the cycle.
void HeavyRecover(CInstance* self)
{
    Game_Var(self, VAR_system_count) = 0;
    Game_Var(self, VAR_absorber_count) += Game_Global(VAR_slow_speed);
    Game_SetBuiltin(self, BV_sprite_index, Game_Var(self, VAR_attack));
    Game_SetBuiltin(self, BV_image_index, 0);
    if (Game_Var(self, VAR_absorber_count) >= HEAVY_RECOVERY_STEPS)
    {
        Game_Var(self, VAR_absorber) = 0;
        Game_Var(self, VAR_absorber_count) = 0;
        Game_SetBuiltin(self, BV_sprite_index, Game_Var(self, VAR_stand));
        Game_SetBuiltin(self, BV_image_index, 0);
    }
}

void HeavyLeap(CInstance* self, CInstance* other)
{
    Game_Var(self, VAR_attack_count) += Game_Global(VAR_slow_speed);
    const auto at = [&](int mark)
    { return EnemyGround_Reached(self, other, Game_Var(self, VAR_attack_count), mark); };
    if (at(HEAVY_FACE_AT)) EnemyGround_FacePlayer(self);
    Game_SetBuiltin(self, BV_sprite_index, Game_Var(self, VAR_attack));
    if (Game_Var(self, VAR_attack_count) < HEAVY_LEAP_AT)
        Game_SetBuiltin(self, BV_image_index, HEAVY_CROUCH_FRAME);
    if (at(HEAVY_LEAP_AT))
    {
        Game_Var(self, VAR_gravity_C) = HEAVY_LEAP;
        Game_Var(self, VAR_enemy_atk) = HEAVY_LEAP_ATTACK;
        Game_Var(self, Game_Var(self, VAR_dir) == 1 ? VAR_left_dash : VAR_right_dash) = 1;
    }
    if (Game_Var(self, VAR_attack_count) >= HEAVY_LEAP_AT)
        Game_SetBuiltin(self, BV_image_index,
                        Game_Var(self, VAR_gravity_C) < 0 ? HEAVY_RISE_FRAME : HEAVY_FALL_FRAME);
    if (at(HEAVY_LEAP_AT))
    {
        const GameValue xscale = Game_Builtin(self, BV_image_xscale);
        HeavyDust(self, other, Game_X(self) + GameValue(HEAVY_DUST_X) * xscale, xscale);
        Game_Script(psl_Script_window_shake, self, other, HEAVY_LEAP_SHAKE);
        Game_Sound(self, other, HEAVY_LEAP_SOUND);
    }
}

// The slam on the first grounded step after the leap.
void HeavySlam(CInstance* self, CInstance* other)
{
    if (!Game_Var(self, VAR_attack_on) || !(Game_Var(self, VAR_attack_count) > HEAVY_LEAP_AT)) return;
    Game_Var(self, VAR_enemy_atk) = HEAVY_ATTACK;
    Game_Var(self, VAR_attack_on) = 0;
    Game_Var(self, VAR_attack_count) = 0;
    Game_Var(self, VAR_left_dash) = 0;
    Game_Var(self, VAR_right_dash) = 0;
    Game_SetBuiltin(self, BV_sprite_index, Game_Var(self, VAR_stand));
    Game_Sound(self, other, HEAVY_SLAM_SOUND);
    Game_Var(self, VAR_absorber) = 1;
    Game_Script(psl_Script_window_shake, self, other, HEAVY_SLAM_SHAKE);
    HeavyDust(self, other, Game_X(self) + HEAVY_DUST_X, 1);
    HeavyDust(self, other, Game_X(self) - HEAVY_DUST_X, -1);
}

constexpr EnemyFrame HEAVY_FRAME = {EnemyDepthRule::BehindPlayer,
                                    HEAVY_GEM_GRADE,
                                    EnemySpriteCall::Extended,
                                    32,
                                    HeavyDefeat,
                                    true,
                                    nullptr,
                                    true};
} // namespace

void psl_Object_QVenemy_0_40_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    EnemyPouncer_Create(self, other, HEAVY_STATS, HEAVY_START_VALUES);
}

void psl_Object_QVenemy_0_40_Destroy_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    EnemyPouncer_Destroy(self);
}

GAME_PRECREATE_INHERITED(QVenemy_0_40)

void psl_Object_QVenemy_0_40_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Enemy_StepFrame(self, other, HEAVY_FRAME)) return;
    EnemyPouncer_FirstFacing(self);
    if (Game_Var(self, VAR_frame_on)) EnemyPouncer_WalkTrigger(self, other);
    EnemyPouncer_AttackTrigger(self, other);
    if (Game_Var(self, VAR_absorber)) HeavyRecover(self);
    if (Game_Var(self, VAR_attack_on)) HeavyLeap(self, other);
    EnemyPouncer_Move(self, other, HEAVY_MOTION);
    EnemyGround_Fall(self);
    EnemyPouncer_Ceiling(self, other);
    EnemyPouncer_Ground(self, other, HeavySlam);
    EnemyPouncer_Finish(self, other);
}

void psl_Object_QVenemy_0_40_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    EnemyPouncer_Draw(self, other, true);
}
