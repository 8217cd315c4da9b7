// The sturdy cat's shot: it flies straight at 7 pixels a step along the heading it was given,
// turned to face it, behind the player, and bursts into a red ring where it meets something
// solid; far off the view it goes. Weapons pass through it; touching it hurts.
#include "game/shapes/EnemyContract.h"
#include "game/shapes/EnemyShot.h"
#include "game/shapes/HeadingMove.h"
#include "game/shapes/SpawnedEnemyFrame.h"
#include "game/shapes/StepGate.h"

namespace
{
constexpr EnemyStats FAN_SHOT_STATS = {20, ENEMY_SHOT_ID, 33, 2, nullptr, 1, 2, ENEMY_CONTACT_ONLY};
constexpr GameStartValue FAN_SHOT_START_VALUES[] = {
    {VAR_collision_Tiles, 0, GameStartKind::Computed, Game_StartCollisionMap},
    {VAR_set_dir, 0},
    {VAR_set_speed, 7},
};
constexpr EnemyShotFrame FAN_SHOT_FRAME = {};
constexpr int FAN_SHOT_DEPTH = 110;
} // namespace

void psl_Object_QVenemy_0_89_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    EnemyShot_SetRecord(self, other, FAN_SHOT_STATS, FAN_SHOT_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_89)

void psl_Object_QVenemy_0_89_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!EnemyShot_StepFrame(self, other, FAN_SHOT_FRAME)) return;
    Game_StepGateLeftView(self, other, ENEMY_SHOT_FAR_X, ENEMY_SHOT_FAR_Y);
    const GameValue heading = Game_Var(self, VAR_set_dir);
    const GameValue step = Game_Var(self, VAR_set_speed) * Game_Global(VAR_slow_speed);
    Game_HeadingMove(self, other, heading, step);
    Game_SetBuiltin(self, BV_image_angle, heading + GameValue(90));
    Game_SetBuiltin(self, BV_depth, FAN_SHOT_DEPTH);
    if (Game_Script(psl_Script_TestCollision, self, other, Game_X(self), Game_Y(self)))
        Enemy_DieRing(self, other);
}

void psl_Object_QVenemy_0_89_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_draw_self);
}
