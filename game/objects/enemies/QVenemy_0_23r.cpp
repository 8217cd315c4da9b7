// The fixed cannon that turns to the right on its first step and never moves. Once it has
// waited long enough in the view it charges for 119 counted steps and fires one straight shot
// to the side it faces, with a muzzle blast, two sounds and a screen shake, rests 20 steps and
// waits again for a fresh random time. Over its body a wait gauge fills while it waits and a
// charge effect plays while it charges.
#include <cmath>

#include "game/objects/enemies/EnemyGround.h"
#include "game/shapes/EnemyContract.h"
#include "game/shapes/EnemyFrame.h"
#include "game/shapes/EnemyRecord.h"

namespace
{
constexpr int TURRET_STAND = 354;
constexpr int TURRET_CHARGE = 355;
constexpr int TURRET_FIRE = 356;

constexpr EnemyBaseStats TURRET_STATS = {85, 15, 3, 6, 7.2, ENEMY_OPEN};
constexpr GameStartValue TURRET_START_VALUES[] = {
    {VAR_collision_Tiles, 0, GameStartKind::Computed, Game_StartCollisionMap},
    {VAR_xsize, 16},
    {VAR_ysize, 48},
    {VAR_hotspot, 8},
    {VAR_count, 0},
    {VAR_frame_on, 0},
    {VAR_system_count, 0},
    {VAR_system_random, 0, GameStartKind::Computed, EnemyGround_CycleDelay},
    {VAR_dir, 1},
    {VAR_stand, TURRET_STAND},
    {VAR_chage, TURRET_CHARGE},
    {VAR_attack, TURRET_FIRE},
    {VAR_attack_on, 0},
    {VAR_attack_count, 0},
};

// The wait before a charge, beside the instance's own extra; after an attack the wait starts
// up to this much below 0.
constexpr int TURRET_WAIT_STEPS = 60;
constexpr int TURRET_REST_MAX = 60;
// The attack's marks: the charge pose, the shot, the end.
constexpr int TURRET_CHARGE_AT = 1;
constexpr int TURRET_FIRE_AT = 120;
constexpr int TURRET_END_AT = 140;
// The shot: its sounds, the shakes (the second never lowers the first), where the shot and its
// blast start from the origin and at what depths, and the shot's headings.
constexpr int TURRET_SOUNDS[] = {9, 130};
constexpr int TURRET_FIRE_SHAKE = 7;
constexpr int TURRET_AFTER_SHAKE = 3;
constexpr int TURRET_MUZZLE_X = 51;
constexpr int TURRET_MUZZLE_Y = 3;
constexpr int TURRET_SHOT_DEPTH = 400;
constexpr int TURRET_BLAST_DEPTH = 100;
constexpr int TURRET_HEADING_LEFT = 270;
constexpr int TURRET_HEADING_RIGHT = 90;
// The gauges over the body: the charge (a frame per three counts) and the wait (a frame per
// two counts, full from 20 on), both at this offset from the origin.
constexpr int TURRET_CHARGE_GAUGE = 358;
constexpr double TURRET_CHARGE_FRAME_RATE = 0.3333;
constexpr int TURRET_WAIT_GAUGE = 359;
constexpr double TURRET_WAIT_FRAME_RATE = 0.5;
constexpr int TURRET_WAIT_FULL_AT = 20;
constexpr int TURRET_WAIT_FULL_FRAME = 9;
constexpr int TURRET_GAUGE_X = 4;
constexpr int TURRET_GAUGE_Y = 15;
constexpr int TURRET_WHITE = 16777215;

// The shot and its blast on the side `dir` faces (1 left, any other value right).
void TurretFire(CInstance* self, CInstance* other)
{
    Game_SetBuiltin(self, BV_sprite_index, Game_Var(self, VAR_attack));
    for (int sound : TURRET_SOUNDS)
        Game_Sound(self, other, sound);
    Game_Script(psl_Script_window_shake, self, other, TURRET_FIRE_SHAKE);
    const bool left = Game_Var(self, VAR_dir) == 1;
    const GameValue x = Game_X(self) + (left ? -TURRET_MUZZLE_X : TURRET_MUZZLE_X);
    const GameValue y = Game_Y(self) - TURRET_MUZZLE_Y;
    const int32_t shot = Game_Make(self, other, x, y, TURRET_SHOT_DEPTH, OBJ_QVenemy_0_24);
    Game_SetVarOn(shot, VAR_set_dir, left ? TURRET_HEADING_LEFT : TURRET_HEADING_RIGHT);
    Game_Make(self, other, x, y, TURRET_BLAST_DEPTH, OBJ_big_bomb);
    Game_Script(psl_Script_window_shake, self, other, TURRET_AFTER_SHAKE);
}

constexpr EnemyGroundAttack TURRET_ATTACK = {TURRET_CHARGE_AT, VAR_chage,     TURRET_FIRE_AT,
                                             TurretFire,       TURRET_END_AT, TURRET_REST_MAX};

void TurretGauge(CInstance* self, CInstance* other, int sprite, const GameValue& frame)
{
    Game_Call(self, other, FN_draw_sprite_ext, sprite, frame, Game_X(self) - TURRET_GAUGE_X,
              Game_Y(self) - TURRET_GAUGE_Y, Game_Builtin(self, BV_image_xscale), 1, 0, TURRET_WHITE, 1);
}

// After the flash: the charge gauge while charging, else the wait gauge while the wait count
// is not below 0.
void TurretGauges(CInstance* self, CInstance* other)
{
    const GameValue charge = Game_Var(self, VAR_attack_count);
    if (charge >= TURRET_CHARGE_AT && charge < TURRET_FIRE_AT)
    {
        TurretGauge(self, other, TURRET_CHARGE_GAUGE, std::trunc((charge * TURRET_CHARGE_FRAME_RATE).Real()));
        return;
    }
    const GameValue wait = Game_Var(self, VAR_system_count);
    if (wait >= 0 && wait < TURRET_WAIT_FULL_AT)
        TurretGauge(self, other, TURRET_WAIT_GAUGE, std::trunc((wait * TURRET_WAIT_FRAME_RATE).Real()));
    else if (wait >= TURRET_WAIT_FULL_AT)
        TurretGauge(self, other, TURRET_WAIT_GAUGE, TURRET_WAIT_FULL_FRAME);
}

constexpr EnemyFrame TURRET_FRAME = {
    EnemyDepthRule::BehindPlayer, 0, EnemySpriteCall::Extended, 32, nullptr, true, TurretGauges};
} // namespace

void psl_Object_QVenemy_0_23r_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_SetBaseRecord(self, other, TURRET_STATS, TURRET_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_23r)

void psl_Object_QVenemy_0_23r_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Enemy_StepFrame(self, other, TURRET_FRAME)) return;

    // It turns to the right on its first step past the gates.
    Game_Var(self, VAR_count) += 1;
    if (Game_Var(self, VAR_count) == 1) Game_Var(self, VAR_dir) = -1;
    if (Game_Var(self, VAR_frame_on) && !Game_Var(self, VAR_attack_on))
        Game_Var(self, VAR_system_count) += GameValue(1) * Game_Global(VAR_slow_speed);
    if (EnemyGround_Reached(self, other, Game_Var(self, VAR_system_count),
                            GameValue(TURRET_WAIT_STEPS) + Game_Var(self, VAR_system_random)) &&
        !Game_Var(self, VAR_attack_on))
        Game_Var(self, VAR_attack_on) = 1;
    if (Game_Var(self, VAR_attack_on)) EnemyGround_StandingAttack(self, other, TURRET_ATTACK);
    Game_SetBuiltin(self, BV_y, Game_Call(self, other, FN_round, Game_Y(self)));
    Game_SetBuiltin(self, BV_image_xscale, Game_Var(self, VAR_dir));
}

void psl_Object_QVenemy_0_23r_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_DrawFrame(self, other, TURRET_FRAME);
}
