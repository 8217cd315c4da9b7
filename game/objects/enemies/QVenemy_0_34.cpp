// The boss's bursting drop: in its first step it picks a heading toward the point 32 pixels
// above the player, held within a quarter-turn launch cone on the side its `two_dir` names;
// it flies along it at 10 pixels a step, slowing by 0.25 a step to a stop, then falls with
// growing gravity. On the floor line it shakes the screen, sounds, bursts into seven
// fragments and goes.
#include <cmath>

#include "game/shapes/EnemyContract.h"
#include "game/shapes/EnemyRecord.h"
#include "game/shapes/HeadingMove.h"
#include "game/shapes/StepGate.h"

namespace
{
constexpr EnemyBaseStats BURST_STATS = {20, 26, 2, 1, 2, ENEMY_CONTACT_ONLY};
// The floor line it bursts on.
constexpr int BURST_FLOOR_LINE = 1056;
constexpr GameStartValue BURST_START_VALUES[] = {
    {VAR_collision_Tiles, 0, GameStartKind::Computed, Game_StartCollisionMap},
    {VAR_set_dir, 0},
    {VAR_des_anim, 0},
    {VAR_y_set_bottom, BURST_FLOOR_LINE},
    {VAR_gravity_C, 0},
    {VAR_dir_on, 0},
    {VAR_two_dir, 0},
    {VAR_move_speed, 10},
};
constexpr int BURST_FAR_X = 320;
constexpr int BURST_FAR_Y = 180;
// It aims at the point this far above the player; `point_direction` counts from the right,
// counter-clockwise: a quarter turn makes it a heading.
constexpr int BURST_AIM_ABOVE = 32;
constexpr float BURST_HEADING_FROM_DIRECTION = 90;
constexpr float BURST_FULL_TURN = 360;
// Facing right (`two_dir` -1) it launches between 45 and 135, else between 225 and 315; an aim
// outside goes to the nearer edge.
constexpr int BURST_FACING_RIGHT = -1;
struct ConeRow
{
    int from, upTo, becomes;
};
constexpr ConeRow BURST_RIGHT_CONE[] = {{270, 360, 45}, {0, 45, 45}, {135, 270, 135}};
constexpr ConeRow BURST_LEFT_CONE[] = {{90, 225, 225}, {315, 360, 315}, {0, 90, 315}};
// The flight slows by 0.25 a step; stopped, the fall gathers by 0.1 a step while below 8.
constexpr double BURST_BRAKING = 0.25;
constexpr double BURST_GRAVITY = 0.1;
constexpr int BURST_FALL_LIMIT = 8;
constexpr int BURST_SHAKE = 6;
constexpr int BURST_FRAGMENTS = 7;
constexpr int BURST_SOUND = 16;
constexpr int BURST_GRAZE = 48;

// The launch heading: the aim toward the point above the player, brought into [0, 360) and
// held within the cone.
GameValue BurstLaunch(CInstance* self, CInstance* other)
{
    const int32_t player = Game_Object(OBJ_player);
    const GameValue toward =
        Game_Call(self, other, FN_point_direction, Game_X(self), Game_Y(self), Game_BuiltinOf(player, BV_x),
                  Game_BuiltinOf(player, BV_y) - BURST_AIM_ABOVE);
    const GameValue aim = static_cast<double>(
        std::fmod(static_cast<float>(toward.Real()) + BURST_HEADING_FROM_DIRECTION, BURST_FULL_TURN));
    const bool right = Game_Var(self, VAR_two_dir) == BURST_FACING_RIGHT;
    for (const ConeRow& row : right ? BURST_RIGHT_CONE : BURST_LEFT_CONE)
        if (aim >= row.from && aim < row.upTo) return row.becomes;
    return aim;
}
} // namespace

void psl_Object_QVenemy_0_34_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_SetBaseShotRecord(self, other, BURST_STATS, BURST_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_34)

void psl_Object_QVenemy_0_34_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Game_StepGate(self, other)) return;
    // Far off it is removed, and still finishes this step.
    Game_StepGateLeftView(self, other, BURST_FAR_X, BURST_FAR_Y);
    if (!Game_Var(self, VAR_dir_on))
    {
        Game_Var(self, VAR_set_dir) = BurstLaunch(self, other);
        Game_Var(self, VAR_dir_on) = 1;
    }
    const GameValue slow = Game_Global(VAR_slow_speed);
    Game_HeadingMove(self, other, Game_Var(self, VAR_set_dir), Game_Var(self, VAR_move_speed), slow);
    GameValue& speed = Game_Var(self, VAR_move_speed);
    GameValue& fall = Game_Var(self, VAR_gravity_C);
    if (speed > 0)
        speed -= GameValue(BURST_BRAKING) * slow;
    else if (fall < BURST_FALL_LIMIT)
        fall += GameValue(BURST_GRAVITY) * slow;
    Game_SetBuiltin(self, BV_y, Game_Y(self) + Game_Var(self, VAR_gravity_C));
    if (!(Game_Y(self) >= Game_Var(self, VAR_y_set_bottom))) return;
    Game_Script(psl_Script_window_shake, self, other, BURST_SHAKE);
    for (int i = 0; i < BURST_FRAGMENTS; ++i)
        Game_Make(self, other, Game_X(self), Game_Y(self), Game_Builtin(self, BV_depth), OBJ_QVenemy_0_35);
    Game_Sound(self, other, BURST_SOUND);
    Game_Call(self, other, FN_instance_destroy);
}

void psl_Object_QVenemy_0_34_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_draw_self);
    Game_Script(psl_Script_mp_sweeper, self, other, BURST_GRAZE);
}
