// The ice boss's turning shot: it leaves the boss along `first_dir`, braking from 5 to a halt,
// then flies its second leg along `second_dir` (a side, or toward the player within one lower
// quarter), speeding up to 15 and trailing stars. A homing shot leans a degree toward the
// player and bursts in a ring on the floor; any other shot is held on the floor and slides.
#include "game/runtime/Game_StartValues.h"
#include "game/shapes/BossAttack.h"
#include "game/shapes/EnemyContract.h"
#include "game/shapes/HeadingMove.h"
#include "game/shapes/SoundRequests.h"

namespace
{
constexpr BossAttackStats TURNING_SHOT_STATS = {1, 37, 1, 1, ENEMY_CONTACT_ONLY, false};

constexpr GameStartValue TURNING_SHOT_START_VALUES[] = {
    {VAR_y_set_bottom, 2464},
    {VAR_collision_Tiles, 0, GameStartKind::Computed, Game_StartCollisionMap},
    {VAR_set_dir, 0},
    {VAR_set_speed, 5},
    {VAR_effect_count, 0},
    {VAR_first_dir, 0},
    {VAR_second_dir, 0},
    {VAR_move, 0},
    {VAR_des, 0},
    {VAR_is_homing, 0},
};

// The braking and the speeding up, a fifth of a pixel a step; the top speed.
constexpr double TURNING_SHOT_SPEED_CHANGE = 0.2;
constexpr double TURNING_SHOT_TOP_SPEED = 15;
// Below this speed the braking shot comes to the front.
constexpr double TURNING_SHOT_FRONT_SPEED = 1;
// It aims at a point this far above the player's origin.
constexpr double TURNING_SHOT_AIM_ABOVE = 32;
// The second leg's modes: toward the player within the lower left or the lower right quarter.
constexpr double TURNING_SHOT_LOWER_LEFT = -45;
constexpr double TURNING_SHOT_LOWER_RIGHT = 45;
constexpr double TURNING_SHOT_DOWN = 0, TURNING_SHOT_RIGHT = 90, TURNING_SHOT_LEFT = 270;
constexpr double TURNING_SHOT_SIDEWAYS_BELOW = 135, TURNING_SHOT_DOWNWARD_FROM = 225;
// The sprite shows the second leg's heading; its first ten frames play once.
constexpr double TURNING_SHOT_ANGLE_FROM_HEADING = 90;
constexpr double TURNING_SHOT_LAST_FRAME = 9;
// A homing shot leans this much toward the player; the others slide this far above the floor.
constexpr double TURNING_SHOT_LEAN = 1;
constexpr double TURNING_SHOT_SLIDE_ABOVE = 16;
// The star trail's spread.
constexpr double TURNING_SHOT_STAR_SPREAD = 8;

// The second leg's heading from its mode, once the shot stands.
void TurningShotTakeSecondLeg(CInstance* self, CInstance* other)
{
    const GameValue aim = BossAttack_HeadingToPlayer(self, other, TURNING_SHOT_AIM_ABOVE);
    GameValue& second = Game_Var(self, VAR_second_dir);
    if (second == TURNING_SHOT_LOWER_LEFT)
    {
        second = Game_Script(psl_Script_dir360, self, other, aim);
        if (second >= TURNING_SHOT_SIDEWAYS_BELOW && second < TURNING_SHOT_LEFT) second = TURNING_SHOT_LEFT;
        if (second < TURNING_SHOT_SIDEWAYS_BELOW) second = TURNING_SHOT_DOWN;
    }
    if (second == TURNING_SHOT_LOWER_RIGHT)
    {
        second = Game_Script(psl_Script_dir360, self, other, aim);
        if (second > TURNING_SHOT_RIGHT && second < TURNING_SHOT_DOWNWARD_FROM) second = TURNING_SHOT_RIGHT;
        if (second >= TURNING_SHOT_DOWNWARD_FROM) second = TURNING_SHOT_DOWN;
    }
    Game_Var(self, VAR_move) = 1;
}

void TurningShotBurst(CInstance* self, CInstance* other)
{
    BossAttack_RingBurst(self, other);
    Game_Call(self, other, FN_instance_destroy);
    Game_Var(self, VAR_des) = 1;
    Game_RequestSound(VAR_loop_audio_08);
    Game_RequestSound(VAR_loop_audio_34);
}
} // namespace

void psl_Object_QVenemy_0_3b_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    BossAttack_SetFields(self, other, TURNING_SHOT_STATS);
    Game_SetStartValues(self, other, TURNING_SHOT_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_3b)

void psl_Object_QVenemy_0_3b_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!BossAttack_StepHead(self, other, {})) return;
    const GameValue slow = Game_Global(VAR_slow_speed);
    GameValue& speed = Game_Var(self, VAR_set_speed);
    if (Game_Var(self, VAR_des) == 0) Game_HeadingMove(self, other, Game_Var(self, VAR_set_dir), speed, slow);

    if (Game_Var(self, VAR_move) == 0)
    {
        Game_Var(self, VAR_set_dir) = Game_Var(self, VAR_first_dir);
        if (speed > 0)
            speed -= GameValue(TURNING_SHOT_SPEED_CHANGE) * slow;
        else
            TurningShotTakeSecondLeg(self, other);
        if (speed < TURNING_SHOT_FRONT_SPEED) Game_SetBuiltin(self, BV_depth, 0);
    }
    if (Game_Var(self, VAR_move) == 1)
    {
        Game_Var(self, VAR_set_dir) = Game_Var(self, VAR_second_dir);
        if (speed < TURNING_SHOT_TOP_SPEED) speed += GameValue(TURNING_SHOT_SPEED_CHANGE) * slow;
    }
    Game_SetBuiltin(self, BV_image_angle,
                    Game_Var(self, VAR_second_dir) + GameValue(TURNING_SHOT_ANGLE_FROM_HEADING));
    if (Game_Builtin(self, BV_image_index) >= TURNING_SHOT_LAST_FRAME)
    {
        Game_SetBuiltin(self, BV_image_speed, 0);
        Game_SetBuiltin(self, BV_image_index, TURNING_SHOT_LAST_FRAME);
    }

    const GameValue floor = Game_Var(self, VAR_y_set_bottom);
    if (Game_Var(self, VAR_is_homing))
    {
        if (Game_Y(self) >= floor) TurningShotBurst(self, other);
        const GameValue aim = BossAttack_HeadingToPlayer(self, other, TURNING_SHOT_AIM_ABOVE);
        Game_Var(self, VAR_set_dir) = Game_Script(psl_Script_homing360, self, other,
                                                  Game_Var(self, VAR_set_dir), aim, TURNING_SHOT_LEAN);
    }
    else if (Game_Y(self) >= floor - GameValue(TURNING_SHOT_SLIDE_ABOVE))
    {
        Game_SetBuiltin(self, BV_y, floor - GameValue(TURNING_SHOT_SLIDE_ABOVE));
    }

    if (Game_Var(self, VAR_move) == 1) BossAttack_StarTrail(self, other, TURNING_SHOT_STAR_SPREAD);
}

void psl_Object_QVenemy_0_3b_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    BossAttack_DrawBody(self, other);
    BossAttack_Graze(self, other);
}
