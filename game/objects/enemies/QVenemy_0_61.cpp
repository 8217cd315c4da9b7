// The gun boss's diagonal shot: it flies down and to the side the boss faces, 9 pixels a step
// on each axis, until it meets a solid and bursts into a small mist. The knives can shoot it
// down; nothing removes it for leaving the view but the boss's own defeat.
#include "game/shapes/EnemyRecord.h"
#include "game/shapes/EnemyShot.h"
#include "game/shapes/ShotBurst.h"
#include "game/shapes/ShotGate.h"

namespace
{
constexpr EnemyStats DIAGONAL_STATS = {1, ENEMY_SHOT_ID, 27, 0, "suiko", 3, 7.2, 0};

// Its own variables, none of which its step or draw reads: the flight's speed is its own
// constant.
constexpr GameStartValue DIAGONAL_START_VALUES[] = {
    {VAR_collision_Tiles, 0, GameStartKind::Computed, Game_StartCollisionMap},
    {VAR_set_dir, 0},
    {VAR_des_anim, 0},
    {VAR_smoke_anim_count, 0},
    {VAR_move_speed, 8},
    {VAR_second_speed, 0},
    {VAR_effect_count, 0},
};
constexpr ShotGate DIAGONAL_GATE = {};

constexpr int DIAGONAL_SPEED = 9;
// The mist it bursts into on a solid, at half size.
constexpr int DIAGONAL_MIST_SPRITE = 366;
constexpr double DIAGONAL_MIST_SCALE = 0.5;
} // namespace

void psl_Object_QVenemy_0_61_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_SetRecord(self, other, DIAGONAL_STATS, DIAGONAL_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_61)

void psl_Object_QVenemy_0_61_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Shot_StepGate(self, other, DIAGONAL_GATE)) return;
    const GameValue step = GameValue(DIAGONAL_SPEED) * Game_Global(VAR_slow_speed);
    // An xscale of exactly 1 flies toward negative x, any other toward positive x.
    if (Game_Builtin(self, BV_image_xscale) != 1)
        Game_SetBuiltin(self, BV_x, Game_X(self) + step);
    else
        Game_SetBuiltin(self, BV_x, Game_X(self) - step);
    Game_SetBuiltin(self, BV_y, Game_Y(self) + step);
    Shot_MistOnSolid(self, other, DIAGONAL_MIST_SPRITE, DIAGONAL_MIST_SCALE);
}

void psl_Object_QVenemy_0_61_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_draw_self);
    EnemyShot_Graze(self, other);
}
