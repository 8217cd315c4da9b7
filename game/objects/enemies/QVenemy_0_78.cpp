// The water spirit the winged boss drops in columns in its seventh pattern: aimed at the
// player when made, it waits 40 steps, then speeds up along that heading to 2 pixels a step and
// never turns. It freezes in the player's time stop and is never removed for leaving the view.
// One hit breaks it in a small explosion.
#include <cmath>

#include "game/shapes/EnemyDeath.h"
#include "game/shapes/EnemyRecord.h"
#include "game/shapes/HeadingMove.h"
#include "game/shapes/SpawnedEnemyFrame.h"

namespace
{
constexpr EnemyStats DROPPED_STATS = {1, 3, 25, 0, "suiko", 3, 7.2, 0};
constexpr GameStartValue DROPPED_START_VALUES[] = {
    {VAR_collision_Tiles, 0, GameStartKind::Computed, Game_StartCollisionMap},
    {VAR_set_dir, 0},
    {VAR_set_speed, 0},
    {VAR_interval, 0},
};

void DroppedBreak(CInstance* self, CInstance* other)
{
    Enemy_DieSmall(self, other, false);
}
constexpr SpawnedEnemyFrame DROPPED_FRAME = {NAN, DroppedBreak, 0, 0};

constexpr int DROPPED_WAIT = 40;
constexpr double DROPPED_GAIN = 0.01;
constexpr int DROPPED_TOP = 2;
} // namespace

void psl_Object_QVenemy_0_78_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_SetRecord(self, other, DROPPED_STATS, DROPPED_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_78)

void psl_Object_QVenemy_0_78_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!SpawnedEnemy_StepFrame(self, other, DROPPED_FRAME)) return;
    const GameValue slow = Game_Global(VAR_slow_speed);
    const GameValue heading = Game_Var(self, VAR_set_dir);
    const GameValue step = Game_Var(self, VAR_set_speed) * slow;
    Game_HeadingMove(self, other, heading, step);
    GameValue& wait = Game_Var(self, VAR_interval);
    if (wait < DROPPED_WAIT)
        wait += slow;
    else if (Game_Var(self, VAR_set_speed) < DROPPED_TOP)
        Game_Var(self, VAR_set_speed) += GameValue(DROPPED_GAIN) * slow;
}

void psl_Object_QVenemy_0_78_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_draw_self);
}
