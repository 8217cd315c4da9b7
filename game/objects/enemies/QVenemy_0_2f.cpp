// The second stage's leaping swimmer: in the view it swims in bursts that friction slows,
// turning back at walls and at the view's side edges, and each time a burst has died away with
// room above it, it rises through the water, leaps out in an arc 96 pixels high tilting along
// it, drops back in and sinks to the depth it left from, splashing as it leaves and re-enters.
#include "game/objects/enemies/EnemyGround.h"
#include "game/shapes/GameConstants.h"
#include "game/shapes/SoundRequests.h"
#include "game/shapes/Stage2Frame.h"
#include "game/shapes/Travel.h"

namespace
{
constexpr Stage2Stats SWIMMER_STATS = {200, 27, 6, 3, 4.2, 0};
constexpr Stage2Ground SWIMMER_GROUND = {.moveSpeed = 0};
constexpr Stage2Head SWIMMER_HEAD = {};
constexpr int SWIMMER_STAND = 635, SWIMMER_CHANGE = 636, SWIMMER_LEAP = 637;
constexpr int SWIMMER_GRAZE = 32;
// A burst: 4 and a draw from -1 to 2, slowed by friction every step.
constexpr double SWIMMER_BURST = 4;
constexpr double SWIMMER_BURST_LOW = -1, SWIMMER_BURST_HIGH = 2;
constexpr double SWIMMER_FRICTION = 0.95;
constexpr double SWIMMER_SPENT = 0.1;
// Room to leap: nothing solid 16 to either side at its height and 32, 64, 96 and 128 above.
constexpr int SWIMMER_SIDE = 16;
constexpr int SWIMMER_ROOM_ROWS = 5;
constexpr int SWIMMER_ROOM_ROW = 32;
// A turn holds the next burst back (until the speed check sets it going again).
constexpr int SWIMMER_TURN_HOLD = -60;
// The leap: rising 7 a step to the surface, an arc 96 high at 3 degrees a step, then sinking
// back over a quarter turn at 2 degrees a step.
constexpr int SWIMMER_RISE = 7;
constexpr int SWIMMER_ARC_HEIGHT = 96;
constexpr int SWIMMER_ARC_STEP = 3;
constexpr int SWIMMER_ARC_TOP = 90;
constexpr int SWIMMER_SINK_STEP = 2;
constexpr int SWIMMER_SINK_END = 90;
constexpr int SWIMMER_UPSIDE_DOWN = 180;

bool InWater(CInstance* self, CInstance* other)
{
    const GameValue x = Game_X(self), y = Game_Y(self);
    for (GameObject water : {OBJ_water_ob, OBJ_water_dummy})
        if (Game_Call(self, other, FN_collision_point, x, y, Game_Object(water), true, false) != TARGET_NOONE)
            return true;
    return false;
}

void Splash(CInstance* self, CInstance* other)
{
    Game_Make(self, other, Game_X(self), Game_Y(self), 0, OBJ_mizusibuki_maker);
    Game_RequestSound(VAR_loop_audio_40);
}

bool FacesLeft(CInstance* self)
{
    return Game_Builtin(self, BV_image_xscale) == 1;
}

// Along the arc from where it left the water, tilted along it.
void Arc(CInstance* self, CInstance* other)
{
    const GameValue turn = Game_Var(self, VAR_jump_rot);
    Game_SetBuiltin(self, BV_y,
                    Game_Var(self, VAR_start_y) - Game_Sin360(self, other, turn) * SWIMMER_ARC_HEIGHT);
    Game_SetBuiltin(self, BV_image_angle, FacesLeft(self) ? -turn : turn);
}

void EndLeap(CInstance* self)
{
    Game_Var(self, VAR_jump) = 0;
    Game_Var(self, VAR_jump_rot) = 0;
    Game_Var(self, VAR_fall) = 0;
    Game_Var(self, VAR_start_y) = Game_Y(self);
    Game_Var(self, VAR_end_y) = Game_Y(self);
    Game_Var(self, VAR_fall_rot) = 0;
    Game_SetBuiltin(self, BV_image_angle, 0);
    Game_SetBuiltin(self, BV_sprite_index, Game_Var(self, VAR_stand));
    Game_Var(self, VAR_water_in) = 1;
}

void Leap(CInstance* self, CInstance* other)
{
    const GameValue& slow = Game_Global(VAR_slow_speed);
    const bool falling = Game_Var(self, VAR_fall).Bool();
    const bool wet = Game_Var(self, VAR_water_in).Bool();
    if (!falling && wet)
    {
        Game_SetBuiltin(self, BV_y, Game_Y(self) - GameValue(SWIMMER_RISE) * slow);
        if (!InWater(self, other)) Game_Var(self, VAR_water_in) = 0;
    }
    else if (!falling)
    {
        if (Game_Var(self, VAR_jump_rot) == 0)
        {
            Game_Var(self, VAR_start_y) = Game_Y(self);
            Splash(self, other);
        }
        Game_Var(self, VAR_jump_rot) += GameValue(SWIMMER_ARC_STEP) * slow;
        if (Game_Var(self, VAR_jump_rot) >= SWIMMER_ARC_TOP) Game_Var(self, VAR_fall) = 1;
        Arc(self, other);
    }
    else if (!wet)
    {
        Game_Var(self, VAR_jump_rot) += GameValue(SWIMMER_ARC_STEP) * slow;
        Arc(self, other);
        if (InWater(self, other)) Game_Var(self, VAR_water_in) = 1;
    }
    else
    {
        GameValue& sink = Game_Var(self, VAR_fall_rot);
        Game_SetBuiltin(self, BV_image_angle,
                        FacesLeft(self) ? GameValue(SWIMMER_UPSIDE_DOWN) - sink
                                        : GameValue(SWIMMER_UPSIDE_DOWN) + sink);
        if (sink == 0) Splash(self, other);
        if (sink < SWIMMER_SINK_END)
            sink += GameValue(SWIMMER_SINK_STEP) * slow;
        else
            EndLeap(self);
        const GameValue start = Game_Var(self, VAR_start_y);
        Game_SetBuiltin(self, BV_y,
                        start + Game_Sin360(self, other, Game_Var(self, VAR_fall_rot)) *
                                    (Game_Var(self, VAR_end_y) - start));
    }
}

// Room above for a leap: any solid point of the column beside it calls it off.
bool RoomToLeap(CInstance* self, CInstance* other)
{
    const GameValue x = Game_X(self), y = Game_Y(self);
    for (int row = 0; row < SWIMMER_ROOM_ROWS; ++row)
    {
        const GameValue py = y - SWIMMER_ROOM_ROW * row;
        if (EnemyGround_Solid(self, other, x - SWIMMER_SIDE, py) ||
            EnemyGround_Solid(self, other, x + SWIMMER_SIDE, py))
            return false;
    }
    return true;
}

void Turn(CInstance* self)
{
    Game_Var(self, VAR_move_speed) = 0;
    Game_Var(self, VAR_system_count) = SWIMMER_TURN_HOLD;
    Game_SetBuiltin(self, BV_sprite_index, Game_Var(self, VAR_change));
    Game_SetBuiltin(self, BV_image_index, 0);
    Game_Var(self, VAR_dir) = -Game_Var(self, VAR_dir);
}

// Backed out of what it met by its stride, rounded and a pixel further, then turned.
void TurnBack(CInstance* self, CInstance* other, int away)
{
    EnemyGround_MoveX(self, EnemyGround_Stride(self) * away);
    Game_SetBuiltin(self, BV_x, Game_Call(self, other, FN_round, Game_X(self)) + away);
    Turn(self);
}

void Swim(CInstance* self, CInstance* other)
{
    GameValue& count = Game_Var(self, VAR_count);
    count += 1;
    if (count == 1) Game_Var(self, VAR_dir) = Game_Var(self, VAR_random_dir) == 0 ? 1 : -1;
    const GameValue stand = Game_Var(self, VAR_stand);
    if (Game_Var(self, VAR_frame_on))
    {
        Game_Var(self, VAR_system_count) += Game_Global(VAR_slow_speed);
        if (EnemyGround_Reached(self, other, Game_Var(self, VAR_system_count), 1) &&
            Game_Builtin(self, BV_sprite_index) == stand)
            Game_Var(self, VAR_move_speed) =
                GameValue(SWIMMER_BURST) +
                Game_Call(self, other, FN_random_range, SWIMMER_BURST_LOW, SWIMMER_BURST_HIGH);
    }
    GameValue& speed = Game_Var(self, VAR_move_speed);
    speed = speed * SWIMMER_FRICTION;
    const GameValue clock = Game_Var(self, VAR_system_count);
    if (speed <= SWIMMER_SPENT && (clock < 0 || clock > 1))
    {
        Game_Var(self, VAR_system_count) = 0;
        if (Game_Builtin(self, BV_sprite_index) == stand)
        {
            Game_Var(self, VAR_jump) = 1;
            Game_Var(self, VAR_end_y) = Game_Y(self);
            if (!RoomToLeap(self, other)) Game_Var(self, VAR_jump) = 0;
        }
        if (Game_Var(self, VAR_jump))
        {
            Game_SetBuiltin(self, BV_sprite_index, SWIMMER_LEAP);
            return;
        }
    }
    const GameValue stride = EnemyGround_Stride(self);
    EnemyGround_MoveX(self, Game_Var(self, VAR_dir) == 1 ? GameValue(0) - stride : stride);

    if (EnemyGround_Solid(self, other, Game_X(self) - SWIMMER_SIDE, Game_Y(self)) &&
        Game_Var(self, VAR_dir) == 1)
        TurnBack(self, other, 1);
    const GameValue left = Game_FirstVarOr(OBJ_gauge, VAR_xx, 0);
    if (Game_X(self) <= left) TurnBack(self, other, 1);
    if (EnemyGround_Solid(self, other, Game_X(self) + SWIMMER_SIDE, Game_Y(self)) &&
        Game_Var(self, VAR_dir) == -1)
        TurnBack(self, other, -1);
    if (Game_X(self) >= left + GAME_VIEW_WIDTH) TurnBack(self, other, -1);

    if (Game_Builtin(self, BV_sprite_index) == Game_Var(self, VAR_change) &&
        Game_Builtin(self, BV_image_index) >= Game_Builtin(self, BV_image_number) - 1)
        Game_SetBuiltin(self, BV_sprite_index, stand);
    Game_SetBuiltin(self, BV_y, Game_Call(self, other, FN_round, Game_Y(self)));
    Game_SetBuiltin(self, BV_image_xscale, Game_Var(self, VAR_dir));
}
} // namespace

void psl_Object_QVenemy_0_2f_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Stage2_SetRecord(self, other, SWIMMER_STATS);
    Stage2_SetCollisionMap(self, other);
    Stage2_SetGround(self, other, SWIMMER_GROUND);
    Game_Var(self, VAR_gravity_P) = 0.25;
    Game_Var(self, VAR_stand) = SWIMMER_STAND;
    Game_Var(self, VAR_change) = SWIMMER_CHANGE;
    Game_Var(self, VAR_attack_on) = 0;
    Game_Var(self, VAR_attack_count) = 0;
    Game_Var(self, VAR_left_dash) = 0;
    Game_Var(self, VAR_right_dash) = 0;
    Game_Var(self, VAR_jump) = 0;
    Game_Var(self, VAR_jump_rot) = 0;
    Game_Var(self, VAR_fall) = 0;
    Game_Var(self, VAR_start_y) = Game_Y(self);
    Game_Var(self, VAR_end_y) = Game_Y(self);
    Game_Var(self, VAR_fall_rot) = 0;
    Game_Var(self, VAR_water_in) = 1;
    Game_Var(self, VAR_random_dir) =
        Game_Call(self, other, FN_round, Game_Call(self, other, FN_random_range, 0, 1));
}

GAME_PRECREATE_INHERITED(QVenemy_0_2f)

void psl_Object_QVenemy_0_2f_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Stage2_StepHead(self, other, SWIMMER_HEAD)) return;
    Game_Var(self, VAR_random_dir) =
        Game_Call(self, other, FN_round, Game_Call(self, other, FN_random_range, 0, 1));
    if (Game_Var(self, VAR_jump))
        Leap(self, other);
    else
        Swim(self, other);
}

void psl_Object_QVenemy_0_2f_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Stage2_Draw(self, other, SWIMMER_GRAZE);
}
