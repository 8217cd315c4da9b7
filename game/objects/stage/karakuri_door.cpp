// The trick door: a wall panel that turns over once the player has pressed a floor switch
// fully and stepped off it again. One object plays four roles by `category`: the door (0),
// which turns a quarter turn, waits, turns on and closes, stopping knives only while closed;
// its two arms (1, 2), carried 32 pixels off the door's centre and flipping over by half a
// turn each at its own moment while the door waits; and the floor switches (3). Every role is
// a solid. Slow motion runs the mechanism at a quarter pace; pauses and time stops halt it.
#include "game/shapes/DoorKnifeStop.h"
#include "game/shapes/FloorSwitch.h"
#include "game/shapes/StepGate.h"
#include "game/shapes/TimeStopTint.h"

namespace
{
enum TrickRole
{
    ROLE_DOOR = 0,
    ROLE_ARM_LOW = 1,
    ROLE_ARM_HIGH = 2,
    ROLE_SWITCH = 3,
};
constexpr double PACE_SLOW = 0.25;
// The door: 6 degrees a step, the first quarter before `open_count` 20, the second from 60.
constexpr double TURN_RATE = 6;
constexpr double QUARTER = 90;
constexpr double HALF = 180;
constexpr double FIRST_TURN_END = 20;
constexpr double SECOND_TURN_START = 60;
// While the door waits the high arm flips from `open_count` 20 to 40, the low one from 40 to 60.
constexpr double ARM_LOW_FLIP_START = 40;
constexpr double SOUND_SPACING = 1;
constexpr double SOUND_RESTART = -5;
constexpr int SOUND_TURN = 117;
constexpr int SOUND_ARM = 52;
constexpr int SOUND_CLICK = 122;
constexpr int DOOR_DEPTH = 210;
constexpr int ARM_DEPTH = 200;
constexpr int SWITCH_DEPTH = 500;
// Closed it stands twice its open height; its knife box is 8 pixels either side of x and
// 64 above and below y.
constexpr int CLOSED_SCALE = 2;
constexpr int KNIFE_HALF_WIDTH = 8;
constexpr int KNIFE_HALF_HEIGHT = 64;
// The band above the door that puts the player back onto it.
constexpr int BAND_HALF_WIDTH = 32;
constexpr int BAND_TOP = 128;
constexpr int BAND_BOTTOM = 64;
constexpr int BAND_PLACE = 48;
// The arms: 32 pixels off the door's centre, 12 degrees a step while flipping.
constexpr double ARM_REACH = 32;
constexpr double ARM_FLIP_RATE = 12;
constexpr int DOOR_SEARCH_RADIUS = 16;
constexpr int FRAME_DOOR = 0;
constexpr int FRAME_ARM = 1;
constexpr int FRAME_SWITCH = 2;
constexpr int SPRITE_CLOSED = 745;

// The door the arm or switch belongs to: a trick door near its stored centre.
int32_t FindDoor(CInstance* self, CInstance* other)
{
    return Game_Target(Game_Call(self, other, FN_collision_circle, Game_Var(self, VAR_center_x),
                                 Game_Var(self, VAR_center_y), DOOR_SEARCH_RADIUS,
                                 Game_Object(OBJ_karakuri_door), false, true));
}

void StepDoor(CInstance* self, CInstance* other)
{
    GameValue& open = Game_Var(self, VAR_open_door);
    const GameValue pace = Game_Var(self, VAR_move_speed);
    if (open)
    {
        GameValue& count = Game_Var(self, VAR_open_count);
        GameValue& angle = Game_Var(self, VAR_center_rot);
        GameValue& sound = Game_Var(self, VAR_sound_count);
        Game_SetBuiltin(self, BV_image_yscale, 1);
        count += pace;
        if (count < FIRST_TURN_END)
        {
            if (angle < QUARTER)
            {
                angle += pace * TURN_RATE;
                sound += pace;
            }
            if (angle >= QUARTER) angle = QUARTER;
        }
        if (count >= SECOND_TURN_START)
        {
            if (angle < HALF)
            {
                angle += pace * TURN_RATE;
                sound += pace;
            }
            if (angle >= HALF)
            {
                open = 0;
                angle = 0;
                count = 0;
            }
        }
        if (sound > SOUND_SPACING)
        {
            sound = SOUND_RESTART;
            Game_Sound(self, other, SOUND_TURN);
        }
    }
    Game_SetBuiltin(self, BV_image_angle, Game_Var(self, VAR_center_rot));
    Game_SetBuiltin(self, BV_image_index, FRAME_DOOR);
    Game_SetBuiltin(self, BV_image_speed, 0);
    Game_SetBuiltin(self, BV_depth, DOOR_DEPTH);
    const GameValue x = Game_X(self);
    const GameValue y = Game_Y(self);
    if (!Game_Var(self, VAR_open_door))
    {
        Game_SetBuiltin(self, BV_image_yscale, CLOSED_SCALE);
        Game_DoorStopsKnife(self, other, x - KNIFE_HALF_WIDTH, y - KNIFE_HALF_HEIGHT, x + KNIFE_HALF_WIDTH,
                            y + KNIFE_HALF_HEIGHT);
    }
    const int32_t player = Game_Object(OBJ_player);
    if (Game_Call(self, other, FN_collision_rectangle, x - BAND_HALF_WIDTH, y - BAND_TOP, x + BAND_HALF_WIDTH,
                  y - BAND_BOTTOM, player, false, false) != TARGET_NOONE)
        Game_SetBuiltinOn(player, BV_y, y - BAND_BOTTOM + BAND_PLACE);
}

void StepArm(CInstance* self, CInstance* other, bool high)
{
    const int32_t door = FindDoor(self, other);
    if (door != TARGET_NOONE)
    {
        const double start = high ? FIRST_TURN_END : ARM_LOW_FLIP_START;
        const double end = high ? ARM_LOW_FLIP_START : SECOND_TURN_START;
        const GameValue count = Game_VarOf(door, VAR_open_count);
        if (count == start) Game_Sound(self, other, SOUND_ARM);
        GameValue& flip = Game_Var(self, VAR_arm_rot);
        if (count >= start && count < end)
        {
            if (flip < HALF) flip += Game_Var(self, VAR_move_speed) * ARM_FLIP_RATE;
            if (flip >= HALF) flip = HALF;
        }
        if (Game_VarOf(door, VAR_open_door))
            Game_Var(self, VAR_collision_on) = 1;
        else
        {
            flip = 0;
            Game_Var(self, VAR_collision_on) = 0;
        }
        Game_SetBuiltin(self, BV_image_angle, high ? flip : flip + HALF);
        const GameValue turn = Game_VarOf(door, VAR_center_rot) + (high ? HALF : 0);
        Game_SetBuiltin(self, BV_x,
                        Game_BuiltinOf(door, BV_x) +
                            Game_Script(psl_Script_sin360, self, other, turn) * ARM_REACH);
        Game_SetBuiltin(self, BV_y,
                        Game_BuiltinOf(door, BV_y) +
                            Game_Script(psl_Script_cos360, self, other, turn) * ARM_REACH);
    }
    Game_SetBuiltin(self, BV_image_index, FRAME_ARM);
    Game_SetBuiltin(self, BV_image_speed, 0);
    Game_SetBuiltin(self, BV_depth, ARM_DEPTH);
}

void StepSwitch(CInstance* self, CInstance* other)
{
    Game_SetBuiltin(self, BV_depth, SWITCH_DEPTH);
    Game_SetBuiltin(self, BV_image_index, FRAME_SWITCH);
    Game_SetBuiltin(self, BV_image_speed, 0);
    Game_FloorSwitchPlate(self, other);
    const int32_t door = FindDoor(self, other);
    if (door == TARGET_NOONE || Game_VarOf(door, VAR_open_door)) return;
    GameValue& on = Game_Var(self, VAR_switch_on);
    if (Game_FloorSwitchPressed(self))
    {
        if (!on) Game_Sound(self, other, SOUND_CLICK);
        on = 1;
        Game_Var(self, VAR_y_move) = 0;
        return;
    }
    // Released after a full press: the door opens.
    if (on) Game_SetVarOn(door, VAR_open_door, 1);
    on = 0;
}
} // namespace

void psl_Object_karakuri_door_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    Game_Var(self, VAR_category) = 0;
    Game_Var(self, VAR_center_x) = 0;
    Game_Var(self, VAR_center_y) = 0;
    Game_Var(self, VAR_move_speed) = 1;
    Game_Var(self, VAR_switch_y) = 0;
    Game_Var(self, VAR_kiteny) = Game_Y(self);
    Game_Var(self, VAR_switch_on) = 0;
    Game_Var(self, VAR_open_door) = 0;
    Game_Var(self, VAR_open_count) = 0;
    Game_Var(self, VAR_center_rot) = 0;
    Game_Var(self, VAR_arm_rot) = 0;
    Game_Var(self, VAR_collision_on) = 1;
    Game_Var(self, VAR_platform_move) = 10;
    Game_Var(self, VAR_y_move) = 0;
    Game_Var(self, VAR_x_move) = 0;
    Game_Var(self, VAR_sound_count) = 0;
}

GAME_PRECREATE_INHERITED(karakuri_door)

void psl_Object_karakuri_door_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_StepHeld(self, other)) return;
    Game_Var(self, VAR_move_speed) = Game_FirstVarOr(OBJ_player, VAR_slow, 0) ? PACE_SLOW : 1;
    const GameValue role = Game_Var(self, VAR_category);
    if (role == ROLE_DOOR) StepDoor(self, other);
    if (role == ROLE_ARM_LOW) StepArm(self, other, false);
    if (role == ROLE_ARM_HIGH) StepArm(self, other, true);
    if (role == ROLE_SWITCH) StepSwitch(self, other);
}

void psl_Object_karakuri_door_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_TimeStopTinted(self, other,
                        [&]
                        {
                            if (Game_Var(self, VAR_category) == ROLE_SWITCH)
                                Game_Call(self, other, FN_draw_sprite, SPRITE_CLOSED, FRAME_SWITCH,
                                          Game_X(self), Game_Y(self));
                            else if (Game_Builtin(self, BV_image_yscale) == 1)
                                Game_Call(self, other, FN_draw_self);
                            else
                                Game_Call(self, other, FN_draw_sprite, SPRITE_CLOSED, FRAME_DOOR,
                                          Game_X(self), Game_Y(self));
                        });
}
