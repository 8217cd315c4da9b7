// The flame boss's leaping shot: fired in pairs from the boss's launch points, it leaves at 7
// pixels a step against its heading, slows, turns and speeds up along the heading to 5, so that
// a downward heading gives a leap up and a fall back. It bursts into mist as soon as it touches
// something solid; one hit brings it down; far off it leaves silently.
#include "game/shapes/EnemyContract.h"
#include "game/shapes/EnemyDeath.h"
#include "game/shapes/EnemyFrame.h"
#include "game/shapes/EnemyRecord.h"
#include "game/shapes/HeadingMove.h"
#include "game/shapes/ShotBurst.h"
#include "game/shapes/ShotGate.h"

namespace
{
constexpr EnemyStats LEAPING_STATS = {1, 3, 23, 0, "suiko", 3, 7.2, ENEMY_OPEN};
constexpr double LEAPING_TOP_SPEED = 5;
constexpr double LEAPING_GAIN = 0.2;
constexpr int LEAPING_FAR_X = 320;
constexpr int LEAPING_FAR_Y = 160;
constexpr int LEAPING_MIST = 453;
constexpr double LEAPING_MIST_SCALE = 0.5;

constexpr GameStartValue LEAPING_START_VALUES[] = {
    {VAR_collision_Tiles, 0, GameStartKind::Computed, Game_StartCollisionMap},
    {VAR_set_dir, 0},
    {VAR_des_anim, 0},
    {VAR_smoke_anim_count, 0},
    // Signed: it starts against its heading.
    {VAR_move_speed, -7},
    {VAR_second_speed, 0},
    {VAR_effect_count, 0},
};
} // namespace

void psl_Object_QVenemy_0_55_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_SetRecord(self, other, LEAPING_STATS, LEAPING_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_55)

void psl_Object_QVenemy_0_55_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Shot_StepGate(self, other, ShotGate{})) return;

    if (Game_Script(psl_Script_frameout, self, other, LEAPING_FAR_X, LEAPING_FAR_Y).Bool())
        Game_Call(self, other, FN_instance_destroy);
    const GameValue slow = Game_Global(VAR_slow_speed);
    if (!Game_Var(self, VAR_des_anim).Bool())
        Game_HeadingMove(self, other, Game_Var(self, VAR_set_dir), Game_Var(self, VAR_move_speed), slow);
    if (Game_Var(self, VAR_move_speed) < LEAPING_TOP_SPEED)
        Game_Var(self, VAR_move_speed) += GameValue(LEAPING_GAIN) * slow;
    Shot_MistOnSolid(self, other, LEAPING_MIST, LEAPING_MIST_SCALE);
}

void psl_Object_QVenemy_0_55_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_draw_self);
}
