// The gun boss's homing missile: launched along its heading, it slows from 6 to a stop over 30
// steps while steering gently toward a point just above the player, hangs there turning
// quickly toward it, then speeds toward it, still steering, and blows up once it reaches the
// floor line. It leaves a puff of smoke behind it every counted step.
#include "game/shapes/EnemyRecord.h"
#include "game/shapes/EnemyShot.h"
#include "game/shapes/HeadingMove.h"
#include "game/shapes/ShotGate.h"
#include "game/shapes/Travel.h"

namespace
{
constexpr EnemyStats MISSILE_STATS = {1, ENEMY_SHOT_ID, 31, 0, "suiko", 3, 7.2, 0};

constexpr GameStartValue MISSILE_START_VALUES[] = {
    {VAR_y_set_bottom, 672}, {VAR_set_dir, 0},      {VAR_count, 0},
    {VAR_move_speed, 6},     {VAR_second_speed, 0}, {VAR_smoke_count, 0},
};
constexpr ShotGate MISSILE_GATE = {true, ShotDeath::Large, true};

constexpr int MISSILE_FAR_X = 320;
constexpr int MISSILE_FAR_Y = 160;
// The point it steers for lies this far above the player's origin.
constexpr int MISSILE_AIM_ABOVE = 24;
constexpr int MISSILE_HEADING = 90;
// Launch: the speed lost a step (whole steps, not slowed) and the turn; aiming: its length in
// counted steps and its turn; the final phase: the speed gained a step below its top.
constexpr double MISSILE_LAUNCH_DRAG = 0.2;
constexpr int MISSILE_GENTLE_TURN = 1;
constexpr int MISSILE_AIM_STEPS = 30;
constexpr int MISSILE_AIM_TURN = 5;
constexpr double MISSILE_THRUST = 0.5;
constexpr int MISSILE_TOP_SPEED = 10;
constexpr int MISSILE_FLOOR_SHAKE = 5;
// The smoke puff: 13 pixels behind it, half size.
constexpr int MISSILE_SMOKE_BEHIND = 13;
constexpr int MISSILE_SMOKE_SPRITE = 220;
constexpr double MISSILE_SMOKE_SCALE = 0.5;

// Turns `set_dir` toward the target heading by at most round(turn x slow_speed) degrees.
void MissileSteer(CInstance* self, CInstance* other, const GameValue& target, int turn)
{
    const GameValue rate = Game_Call(self, other, FN_round, Game_Global(VAR_slow_speed) * turn);
    Game_Var(self, VAR_set_dir) =
        Game_Script(psl_Script_homing360, self, other, Game_Var(self, VAR_set_dir), target, rate);
}

bool MissileFarOff(CInstance* self, CInstance* other)
{
    return Game_Script(psl_Script_frameout, self, other, MISSILE_FAR_X, MISSILE_FAR_Y).Bool();
}
} // namespace

void psl_Object_QVenemy_0_63_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_SetRecord(self, other, MISSILE_STATS, MISSILE_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_63)

void psl_Object_QVenemy_0_63_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Shot_StepGate(self, other, MISSILE_GATE)) return;
    if (MissileFarOff(self, other)) Game_Call(self, other, FN_instance_destroy);

    const int32_t player = Game_Object(OBJ_player);
    const GameValue target =
        Game_Call(self, other, FN_point_direction, Game_X(self), Game_Y(self), Game_BuiltinOf(player, BV_x),
                  Game_BuiltinOf(player, BV_y) - MISSILE_AIM_ABOVE) +
        MISSILE_HEADING;

    GameValue& speed = Game_Var(self, VAR_move_speed);
    if (speed > 0)
    {
        speed -= MISSILE_LAUNCH_DRAG;
        MissileSteer(self, other, target, MISSILE_GENTLE_TURN);
    }
    else
        Game_Var(self, VAR_second_speed) = 1;

    const GameValue slow = Game_Global(VAR_slow_speed);
    if (Game_Var(self, VAR_second_speed))
    {
        Game_Var(self, VAR_count) += slow;
        if (Game_Var(self, VAR_count) < MISSILE_AIM_STEPS)
            MissileSteer(self, other, target, MISSILE_AIM_TURN);
        else
        {
            MissileSteer(self, other, target, MISSILE_GENTLE_TURN);
            if (Game_Var(self, VAR_move_speed) < MISSILE_TOP_SPEED)
                Game_Var(self, VAR_move_speed) += MISSILE_THRUST;
            if (MissileFarOff(self, other)) Game_Call(self, other, FN_instance_destroy);
            if (Game_Y(self) >= Game_Var(self, VAR_y_set_bottom))
            {
                Game_Make(self, other, Game_X(self), Game_Y(self), 0, OBJ_bomb_maker);
                Game_Script(psl_Script_window_shake, self, other, MISSILE_FLOOR_SHAKE);
                Game_Call(self, other, FN_instance_destroy);
            }
        }
    }

    const GameValue dir = Game_Var(self, VAR_set_dir);
    const GameValue step = Game_Var(self, VAR_move_speed) * slow;
    Game_HeadingMove(self, other, dir, step);
    Game_SetBuiltin(self, BV_image_angle, dir + MISSILE_HEADING);

    GameValue& smoke = Game_Var(self, VAR_smoke_count);
    smoke += slow;
    if (smoke >= 1)
    {
        smoke = 0;
        const GameValue behind = dir - 180;
        Shot_Mist(self, other, Game_X(self) + Game_Sin360(self, other, behind) * MISSILE_SMOKE_BEHIND,
                  Game_Y(self) + Game_Cos360(self, other, behind) * MISSILE_SMOKE_BEHIND,
                  Game_Builtin(self, BV_depth), MISSILE_SMOKE_SPRITE, MISSILE_SMOKE_SCALE);
    }
}

void psl_Object_QVenemy_0_63_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_draw_self);
    EnemyShot_Graze(self, other);
}
