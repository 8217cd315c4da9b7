// Boss 0_0a's shot: it leaves at 3 a step along the heading the boss gives it and speeds up by
// 0.1 a step to 10, turning towards a point 32 pixels above the player the faster the slower it
// is; in drop mode it falls straight down at 15 a step with a mask three times as wide. It
// leaves a small and a large mist puff every 6 steps, spins, glows white in a pulse of 12 steps,
// and bursts into a rising puff on the first solid point. The weapons pass through it; the
// player can graze it for magic. It freezes while the game is paused, time is stopped or the
// player is held.
#include "game/shapes/EnemyRecord.h"
#include "game/shapes/EnemyShot.h"
#include "game/shapes/ShotGate.h"
#include "game/shapes/Travel.h"

namespace
{
constexpr EnemyStats SHOT_STATS = {1, ENEMY_SHOT_ID, 38, 0, "suiko", 8, 9, ENEMY_SHOT_INVINCIBLE};
constexpr GameStartValue SHOT_START_VALUES[] = {
    {VAR_collision_Tiles, 0, GameStartKind::Computed, Game_StartCollisionMap},
    {VAR_set_dir, 0},
    {VAR_set_speed, 3},
    {VAR_interval, 0},
    {VAR_effect_count, 0},
    {VAR_angle, 0},
    {VAR_drop_mode, 0},
    {VAR_image_rot, 0},
};
constexpr int SHOT_FAR = 64;
constexpr int SHOT_WHITE = 16777215;
// The fall: straight down at 15, the mask widened three times.
constexpr int SHOT_DROP_SPEED = 15;
constexpr int SHOT_DROP_XSCALE = 3;
// The homing: up to speed 10, turning by a fifth of what speed is still missing.
constexpr int SHOT_TOP_SPEED = 10;
constexpr double SHOT_SPEED_GAIN = 0.1;
constexpr double SHOT_TURN_RATE = 0.2;
constexpr int SHOT_AIM_ABOVE = 32;
// The trail: a small puff at 2, a large one at 6, then again.
constexpr int SHOT_PUFF_SMALL_AT = 2;
constexpr int SHOT_PUFF_LARGE_AT = 6;
constexpr int SHOT_PUFF_SMALL = 556;
constexpr int SHOT_PUFF_LARGE = 815;
constexpr double SHOT_PUFF_SMALL_SCALE = 0.5;
constexpr int SHOT_PUFF_SPREAD = 16;
// The burst: a rising puff far behind.
constexpr int SHOT_BURST_LOOK = 466;
constexpr int SHOT_BURST_DEPTH = 101;
constexpr double SHOT_BURST_RISE = -1.5;
constexpr int SHOT_SPIN = 3;
constexpr int SHOT_GLOW_RATE = 30;

GameValue ShotSpread(CInstance* self, CInstance* other)
{
    return Game_Call(self, other, FN_random_range, -SHOT_PUFF_SPREAD, SHOT_PUFF_SPREAD);
}
int32_t ShotPuff(CInstance* self, CInstance* other, int sprite)
{
    const GameValue x = Game_X(self) + ShotSpread(self, other);
    const GameValue y = Game_Y(self) + ShotSpread(self, other);
    return Shot_Mist(self, other, x, y, Game_Builtin(self, BV_depth) - 3, sprite);
}
} // namespace

void psl_Object_QVenemy_0_0c_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_SetRecord(self, other, SHOT_STATS, SHOT_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_0c)

void psl_Object_QVenemy_0_0c_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Shot_StepGate(self, other, ShotGate{})) return;
    const GameValue slow = Game_Global(VAR_slow_speed);
    if (Game_Script(psl_Script_frameout, self, other, SHOT_FAR, SHOT_FAR)) Game_Call(self, other, FN_instance_destroy);
    if (Game_Var(self, VAR_drop_mode))
    {
        Game_Var(self, VAR_set_speed) = SHOT_DROP_SPEED;
        Game_Var(self, VAR_set_dir) = 0;
        Game_SetBuiltin(self, BV_image_xscale, SHOT_DROP_XSCALE);
        Game_SetBuiltin(self, BV_image_yscale, 1);
    }
    const GameValue dir = Game_Var(self, VAR_set_dir);
    const GameValue speed = Game_Var(self, VAR_set_speed);
    Game_SetBuiltin(self, BV_x, Game_X(self) + Game_Sin360(self, other, dir) * speed * slow);
    Game_SetBuiltin(self, BV_y, Game_Y(self) + Game_Cos360(self, other, dir) * speed * slow);
    if (Game_Var(self, VAR_set_speed) < SHOT_TOP_SPEED)
    {
        Game_Var(self, VAR_set_speed) += GameValue(SHOT_SPEED_GAIN) * slow;
        const int32_t player = Game_Object(OBJ_player);
        const GameValue aim = Game_Call(self, other, FN_point_direction, Game_X(self), Game_Y(self),
                                        Game_BuiltinOf(player, BV_x),
                                        Game_BuiltinOf(player, BV_y) - SHOT_AIM_ABOVE) +
                              90;
        Game_Var(self, VAR_set_dir) =
            Game_Script(psl_Script_homing360, self, other, Game_Var(self, VAR_set_dir), aim,
                        (GameValue(SHOT_TOP_SPEED) - Game_Var(self, VAR_set_speed)) * SHOT_TURN_RATE);
    }
    Game_Var(self, VAR_effect_count) += slow;
    if (Game_Script(psl_Script_slow_round, self, other, Game_Var(self, VAR_effect_count), SHOT_PUFF_SMALL_AT))
    {
        const int32_t puff = ShotPuff(self, other, SHOT_PUFF_SMALL);
        Game_SetBuiltinOn(puff, BV_image_xscale, SHOT_PUFF_SMALL_SCALE);
        Game_SetBuiltinOn(puff, BV_image_yscale, SHOT_PUFF_SMALL_SCALE);
    }
    if (Game_Var(self, VAR_effect_count) >= SHOT_PUFF_LARGE_AT)
    {
        ShotPuff(self, other, SHOT_PUFF_LARGE);
        Game_Var(self, VAR_effect_count) = 0;
    }
    Game_Var(self, VAR_angle) += slow;
    Game_Var(self, VAR_image_rot) = Game_Var(self, VAR_angle) * SHOT_SPIN;
    if (Game_Script(psl_Script_TestCollision, self, other, Game_X(self), Game_Y(self)))
    {
        const int32_t puff =
            Shot_Mist(self, other, Game_X(self), Game_Y(self), SHOT_BURST_DEPTH, SHOT_BURST_LOOK);
        Game_SetVarOn(puff, VAR_depth_mode, 1);
        Game_SetVarOn(puff, VAR_y_ran, SHOT_BURST_RISE);
        Game_Call(self, other, FN_instance_destroy);
    }
}

void psl_Object_QVenemy_0_0c_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const GameValue sprite = Game_Builtin(self, BV_sprite_index);
    const GameValue rot = Game_Var(self, VAR_image_rot);
    Game_Call(self, other, FN_draw_sprite_ext, sprite, 0, Game_X(self), Game_Y(self), 1, 1, rot, SHOT_WHITE, 1);
    Game_Call(self, other, FN_gpu_set_fog, true, SHOT_WHITE, 0, 1);
    const GameValue glow =
        GameValue(0.5) + GameValue(0.5) * Game_Sin360(self, other, Game_Var(self, VAR_angle) * SHOT_GLOW_RATE);
    Game_Call(self, other, FN_draw_sprite_ext, sprite, 0, Game_X(self), Game_Y(self), 1, 1, rot, SHOT_WHITE, glow);
    Game_Call(self, other, FN_gpu_set_fog, false, SHOT_WHITE, 0, 0);
    EnemyShot_Graze(self, other);
}
