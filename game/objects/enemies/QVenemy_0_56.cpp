// The flame boss's curving shot: fired in pairs from the boss's launch points, it leaves at 8
// pixels a step along its heading and slows to a stop; then it aims once at the point halfway
// between its launch point and the player, speeds up to 5 and bends its path by `rot` degrees
// a step. It bursts into mist as soon as its position is inside something solid; one hit
// brings it down; far off it leaves silently.
#include "game/shapes/EnemyContract.h"
#include "game/shapes/EnemyDeath.h"
#include "game/shapes/EnemyFrame.h"
#include "game/shapes/EnemyRecord.h"
#include "game/shapes/HeadingMove.h"
#include "game/shapes/ShotBurst.h"
#include "game/shapes/ShotGate.h"

namespace
{
constexpr EnemyStats CURVING_STATS = {1, 3, 21, 0, "suiko", 3, 7.2, ENEMY_OPEN};
constexpr double CURVING_BRAKE = 0.5;
constexpr double CURVING_TOP_SPEED = 5;
constexpr double CURVING_GAIN = 0.2;
constexpr int CURVING_FAR_X = 320;
constexpr int CURVING_FAR_Y = 160;
constexpr int CURVING_MIST = 453;
constexpr double CURVING_MIST_SCALE = 0.5;
// The engine's directions (0 to the right, counter-clockwise) turned into headings (0 down).
constexpr int CURVING_HEADING_TURN = 90;

constexpr GameStartValue CURVING_START_VALUES[] = {
    {VAR_collision_Tiles, 0, GameStartKind::Computed, Game_StartCollisionMap},
    {VAR_set_dir, 0},
    {VAR_des_anim, 0},
    {VAR_smoke_anim_count, 0},
    {VAR_move_speed, 8},
    {VAR_second_speed, 0},
    {VAR_effect_count, 0},
    {VAR_start_x, 0, GameStartKind::Computed, Game_StartX},
    {VAR_start_y, 0, GameStartKind::Computed, Game_StartY},
    {VAR_rot, 0},
};

// The aim, taken once: the heading from the shot to the point halfway from its launch point to
// the player. Without a player it keeps the heading it has.
void CurvingAim(CInstance* self, CInstance* other)
{
    Game_Var(self, VAR_second_speed) = 1;
    if (!Game_Exists(self, other, OBJ_player)) return;
    const int32_t player = Game_Object(OBJ_player);
    const GameValue startX = Game_Var(self, VAR_start_x);
    const GameValue startY = Game_Var(self, VAR_start_y);
    const GameValue playerX = Game_BuiltinOf(player, BV_x);
    const GameValue playerY = Game_BuiltinOf(player, BV_y);
    const GameValue toPlayer =
        Game_Call(self, other, FN_point_direction, startX, startY, playerX, playerY) + CURVING_HEADING_TURN;
    const GameValue half = Game_Call(self, other, FN_point_distance, startX, startY, playerX, playerY) * 0.5;
    const GameValue aimX = startX + Game_Sin360(self, other, toPlayer) * half;
    const GameValue aimY = startY + Game_Cos360(self, other, toPlayer) * half;
    Game_Var(self, VAR_set_dir) =
        Game_Call(self, other, FN_point_direction, Game_X(self), Game_Y(self), aimX, aimY) +
        CURVING_HEADING_TURN;
}
} // namespace

void psl_Object_QVenemy_0_56_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_SetRecord(self, other, CURVING_STATS, CURVING_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_56)

void psl_Object_QVenemy_0_56_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Shot_StepGate(self, other, ShotGate{})) return;

    if (Game_Script(psl_Script_frameout, self, other, CURVING_FAR_X, CURVING_FAR_Y).Bool())
        Game_Call(self, other, FN_instance_destroy);
    const GameValue slow = Game_Global(VAR_slow_speed);
    if (!Game_Var(self, VAR_des_anim).Bool())
        Game_HeadingMove(self, other, Game_Var(self, VAR_set_dir), Game_Var(self, VAR_move_speed), slow);
    if (!Game_Var(self, VAR_second_speed).Bool())
    {
        if (Game_Var(self, VAR_move_speed) > 0)
            Game_Var(self, VAR_move_speed) -= GameValue(CURVING_BRAKE) * slow;
        else
            CurvingAim(self, other);
    }
    else // from the step after the aim
    {
        Game_Var(self, VAR_set_dir) += Game_Var(self, VAR_rot);
        if (Game_Var(self, VAR_move_speed) < CURVING_TOP_SPEED)
            Game_Var(self, VAR_move_speed) += GameValue(CURVING_GAIN) * slow;
    }
    Shot_MistOnSolid(self, other, CURVING_MIST, CURVING_MIST_SCALE);
}

void psl_Object_QVenemy_0_56_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_draw_self);
}
