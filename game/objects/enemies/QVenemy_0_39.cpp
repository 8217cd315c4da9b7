// The shell-firing walker of stage 2: a slow walker that paces keeping 16 pixels from the player
// and, every 20 steps it spends well inside the screen, fires a shell toward her with a spread
// of 10 degrees either way; the shell bursts into poison near her.
#include "game/objects/enemies/EnemyGround.h"
#include "game/shapes/EnemyContract.h"
#include "game/shapes/EnemyFrame.h"
#include "game/shapes/EnemyRecord.h"
#include "game/shapes/GameConstants.h"
#include "game/shapes/PlayerPosition.h"

namespace
{
constexpr EnemyBaseStats GUNNER_STATS = {40, 25, 2, 5.5, 6.2, ENEMY_OPEN};
constexpr GameStartValue GUNNER_START_VALUES[] = {
    {VAR_collision_Tiles, 0, GameStartKind::Computed, Game_StartCollisionMap},
    {VAR_xsize, 16},
    {VAR_ysize, 48},
    {VAR_hotspot, 0},
    {VAR_count, 0},
    {VAR_frame_on, 0},
    {VAR_move_speed, 1},
    {VAR_system_count, 0},
    {VAR_system_random, 0, GameStartKind::Computed, EnemyGround_CycleDelay},
    {VAR_player_distance, 16},
    {VAR_left_move, 0},
    {VAR_right_move, 0},
    {VAR_dir, 1},
    {VAR_move_count, 0},
    {VAR_gravity_C, 0},
    {VAR_gravity_MAX, 8},
    {VAR_gravity_P, 0.37},
    {VAR_attack_on, 0},
    {VAR_attack_count, 0},
    {VAR_stand, 394},
    {VAR_run, 395},
    {VAR_sound, 0},
};

constexpr int GUNNER_WALK_AT = 30;
constexpr int GUNNER_CYCLE_END = 100;
// It fires only this far inside the screen's edges, every so many steps spent there.
constexpr int GUNNER_MARGIN_X = 16;
constexpr int GUNNER_MARGIN_Y = 32;
constexpr int GUNNER_FIRE_EVERY = 20;
constexpr int GUNNER_FIRE_SOUND = 133;
// The muzzle ahead of and below its origin, the aim above the player's and its spread.
constexpr int GUNNER_MUZZLE_X = 7;
constexpr int GUNNER_MUZZLE_Y = 11;
constexpr int GUNNER_AIM_ABOVE = 32;
constexpr int GUNNER_SPREAD = 10;

constexpr EnemyFrame GUNNER_FRAME = {EnemyDepthRule::BehindPlayer, 0};

// The timer runs while it is well inside the screen by the corner the HUD last drew, and fires
// at 20; outside the margin it keeps its value.
void GunnerFire(CInstance* self, CInstance* other)
{
    const GameValue left = Game_FirstVarOr(OBJ_gauge, VAR_xx, 0);
    const GameValue top = Game_FirstVarOr(OBJ_gauge, VAR_yy, 0);
    const GameValue x = Game_X(self), y = Game_Y(self);
    if (!(left + GUNNER_MARGIN_X <= x && x <= left + (GAME_VIEW_WIDTH - GUNNER_MARGIN_X) &&
          top + GUNNER_MARGIN_Y <= y && y <= top + (GAME_VIEW_HEIGHT - GUNNER_MARGIN_Y)))
        return;
    GameValue& timer = Game_Var(self, VAR_sound);
    timer += Game_Global(VAR_slow_speed);
    if (!(timer >= GUNNER_FIRE_EVERY)) return;
    timer = 0;
    Game_Sound(self, other, GUNNER_FIRE_SOUND);
    const int32_t shell =
        Game_Make(self, other, x - GameValue(GUNNER_MUZZLE_X) * Game_Builtin(self, BV_image_xscale),
                  y + GUNNER_MUZZLE_Y, Game_Builtin(self, BV_depth), OBJ_heitai_bullet_ob);
    const GameValue aim = Game_Call(self, other, FN_point_direction, x, y, Player_X(),
                                    Player_Y() - GUNNER_AIM_ABOVE) +
                          90 + Game_Call(self, other, FN_random_range, -GUNNER_SPREAD, GUNNER_SPREAD);
    Game_SetVarOn(shell, VAR_set_dir, aim);
}
} // namespace

void psl_Object_QVenemy_0_39_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_SetBaseRecord(self, other, GUNNER_STATS, GUNNER_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_39)

void psl_Object_QVenemy_0_39_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Enemy_StepFrame(self, other, GUNNER_FRAME)) return;
    EnemyGround_Pace(self, other, GUNNER_WALK_AT);
    if (Game_Var(self, VAR_system_count) >= Game_Var(self, VAR_system_random) + GUNNER_CYCLE_END)
    {
        Game_Var(self, VAR_system_count) = 0;
        Game_Var(self, VAR_system_random) = EnemyGround_CycleDelay(self, other);
    }
    EnemyGround_WalkBothWays(self, other);
    EnemyGround_Fall(self);
    if (EnemyGround_FeetInFloor(self, other)) EnemyGround_LiftOutOfFloor(self, other);
    Game_SetBuiltin(self, BV_y, Game_Call(self, other, FN_round, Game_Y(self)));
    Game_SetBuiltin(self, BV_image_xscale, Game_Var(self, VAR_dir));
    GunnerFire(self, other);
}

void psl_Object_QVenemy_0_39_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_DrawFrame(self, other, GUNNER_FRAME);
}
