// The switch door: one object in two roles by `switch_mode`. A floor switch (0) sinks under
// the standing player and, while fully pressed, keeps its door open; the door (1) is a
// shutter that rises 64 pixels while a switch is held, drops back when none is, halts while
// the player stands in the doorway, loops its moving sound, and shakes loose a knife stuck in
// it. Both are solids. Pauses and time stops halt both and silence the moving sound.
#include "game/shapes/FloorSwitch.h"
#include "game/shapes/KnifeRelease.h"
#include "game/shapes/TimeStopTint.h"

namespace
{
constexpr int ROLE_SWITCH = 0;
constexpr int ROLE_DOOR = 1;
constexpr int ROOM_STAGE00 = 5;
constexpr int SPRITE_STAGE00 = 743;
constexpr int SWITCH_DEPTH = 500;
constexpr int DOOR_DEPTH = 200;
constexpr int FRAME_SWITCH = 1;
constexpr int FRAME_DOOR = 2;
constexpr int DRAW_FRAME_SWITCH = 0;
constexpr int SOUND_CLICK = 122;
constexpr int SOUND_MOVING = 48;
constexpr double PITCH_SLOW = 0.5;
// The door's travel, its pace (the player's slow motion, not the time scale), and the
// doorway's lower 50 pixels that halt it.
constexpr double DOOR_TRAVEL = 64;
constexpr double DOOR_PACE = 2;
constexpr double DOOR_PACE_SLOW = 0.2;
constexpr int DOORWAY_LEFT = 8;
constexpr int DOORWAY_RIGHT = 7;
constexpr int DOORWAY_HEIGHT = 50;
// A switch finds its door 64 pixels above the door's rest position.
constexpr int DOOR_SEARCH_ABOVE = 64;
constexpr int DOOR_SEARCH_RADIUS = 16;
// The box that finds a stuck knife, 8 pixels either side and 64 above.
constexpr int KNIFE_HALF_WIDTH = 8;
constexpr int KNIFE_HEIGHT = 64;

bool PlayerSlow()
{
    return Game_FirstVarOr(OBJ_player, VAR_slow, 0).Bool();
}

void Silence(CInstance* self, CInstance* other)
{
    Game_Var(self, VAR_door_sound) = 0;
    Game_Call(self, other, FN_audio_stop_sound, SOUND_MOVING);
}

void StepSwitch(CInstance* self, CInstance* other)
{
    Game_SetBuiltin(self, BV_depth, SWITCH_DEPTH);
    Game_SetBuiltin(self, BV_image_index, FRAME_SWITCH);
    Game_SetBuiltin(self, BV_image_speed, 0);
    Game_FloorSwitchPlate(self, other);
    GameValue& on = Game_Var(self, VAR_switch_on);
    if (Game_FloorSwitchPressed(self))
    {
        if (on == 0) Game_Sound(self, other, SOUND_CLICK);
        on = 1;
        Game_Var(self, VAR_y_move) = 0;
    }
    else
        on = 0;
    if (!on) return;
    const int32_t door =
        Game_Target(Game_Call(self, other, FN_collision_circle, Game_Var(self, VAR_door_posx),
                              Game_Var(self, VAR_door_posy) - DOOR_SEARCH_ABOVE, DOOR_SEARCH_RADIUS,
                              Game_Object(OBJ_switch_door), false, true));
    if (door != TARGET_NOONE) Game_SetVarOn(door, VAR_open_door, 1);
}

void StepDoor(CInstance* self, CInstance* other)
{
    Game_SetBuiltin(self, BV_depth, DOOR_DEPTH);
    Game_SetBuiltin(self, BV_image_index, FRAME_DOOR);
    Game_SetBuiltin(self, BV_image_speed, 0);
    const bool slow = PlayerSlow();
    const double pace = slow ? DOOR_PACE_SLOW : DOOR_PACE;
    GameValue& risen = Game_Var(self, VAR_door_y);
    const GameValue rest = Game_Var(self, VAR_kiteny);
    if (Game_Var(self, VAR_open_door))
    {
        if (risen < DOOR_TRAVEL) risen += pace;
        if (risen >= DOOR_TRAVEL) risen = DOOR_TRAVEL;
    }
    else
    {
        const GameValue x = Game_X(self);
        if (risen > 0 &&
            Game_Call(self, other, FN_collision_rectangle, x - DOORWAY_LEFT, rest - DOORWAY_HEIGHT,
                      x + DOORWAY_RIGHT, rest, Game_Object(OBJ_player), false, false) == TARGET_NOONE)
            risen -= pace;
        if (risen <= 0) risen = 0;
    }

    GameValue& sound = Game_Var(self, VAR_door_sound);
    if (risen > 0 && risen < DOOR_TRAVEL)
    {
        if (sound == 0) Game_Call(self, other, FN_audio_play_sound, SOUND_MOVING, GAME_SOUND_PRIORITY, true);
        sound += 1;
    }
    else if (sound > 0)
    {
        sound = 0;
        Game_Call(self, other, FN_audio_stop_sound, SOUND_MOVING);
    }
    Game_Call(self, other, FN_audio_sound_pitch, SOUND_MOVING, slow ? PITCH_SLOW : 1.0);

    // A knife stuck in the door falls off it (the box stands where the door stood last step).
    const GameValue x = Game_X(self);
    const GameValue y = Game_Y(self);
    Game_ReleaseKnifeIn(self, other, x - KNIFE_HALF_WIDTH, y - KNIFE_HEIGHT, x + KNIFE_HALF_WIDTH, y);
    Game_Var(self, VAR_open_door) = 0;
    Game_SetBuiltin(self, BV_y, rest - Game_Var(self, VAR_door_y));
}
} // namespace

void psl_Object_switch_door_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    Game_Var(self, VAR_switch_mode) = 0;
    Game_Var(self, VAR_door_posx) = 0;
    Game_Var(self, VAR_door_posy) = 0;
    Game_Var(self, VAR_switch_y) = 0;
    Game_Var(self, VAR_kiteny) = Game_Y(self);
    Game_Var(self, VAR_switch_on) = 0;
    Game_Var(self, VAR_open_door) = 0;
    Game_Var(self, VAR_door_y) = 0;
    Game_Var(self, VAR_door_sound) = 0;
    Game_Var(self, VAR_y_move) = 0;
    Game_Var(self, VAR_x_move) = 0;
    Game_Var(self, VAR_collision_on) = 1;
    Game_Var(self, VAR_platform_move) = 10;
    if (Game_Builtin(self, BV_room) == ROOM_STAGE00) Game_SetBuiltin(self, BV_sprite_index, SPRITE_STAGE00);
}

GAME_PRECREATE_INHERITED(switch_door)

void psl_Object_switch_door_Step_1(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Script(psl_Script_pause_code, self, other) == 1 || Game_Script(psl_Script_theworld, self, other))
    {
        Silence(self, other);
        return;
    }
    if (Game_Var(self, VAR_switch_mode) == ROLE_SWITCH) StepSwitch(self, other);
    if (Game_Var(self, VAR_switch_mode) == ROLE_DOOR) StepDoor(self, other);
}

void psl_Object_switch_door_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_TimeStopTinted(self, other,
                        [&]
                        {
                            const bool door = Game_Var(self, VAR_switch_mode) == ROLE_DOOR;
                            if (Game_Var(self, VAR_switch_mode) == ROLE_SWITCH || door)
                                Game_Call(self, other, FN_draw_sprite, SPRITE_STAGE00,
                                          door ? FRAME_DOOR : DRAW_FRAME_SWITCH, Game_X(self), Game_Y(self));
                        });
}

void psl_Object_switch_door_Destroy_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_audio_stop_sound, SOUND_MOVING);
    Game_Call(self, other, FN_audio_sound_pitch, SOUND_MOVING, 1);
}

// The door goes with its room without its destroy event: a door still moving stops its loop
// then, which would otherwise play on in the rooms that follow.
void psl_Object_switch_door_CleanUp_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Var(self, VAR_door_sound) > 0) Game_Call(self, other, FN_audio_stop_sound, SOUND_MOVING);
}
