// The workshop character's arrival in her workshop: a scripted scene on her own clock, once the
// creator sets `move`. She waits, lifts off and drifts right, turns and drifts left, turns
// again and drifts right and down, hovers while her velocities decay, drops to the floor at
// y 1008 with a heavy landing, plays her long animation with its frame sounds and its closing
// animation, and in her final pose places her object beside her. With `ivent_skip` set she
// takes the final pose at once. Her step waits while the game is paused, while time is
// stopped and while she is far outside the view; the clock then simply resumes.
#include "game/shapes/WorkshopCharacter.h"

namespace
{
constexpr WorkshopLoop ARRIVAL_LOOPS[] = {{WORKSHOP_POSE_WORK_END, 7, 10}};
constexpr WorkshopChain ARRIVAL_CHAINS[] = {
    {WORKSHOP_POSE_TAKE_OFF, WORKSHOP_POSE_FLYING}, {WORKSHOP_POSE_TURN, WORKSHOP_POSE_FLYING},
    {WORKSHOP_POSE_LANDING, WORKSHOP_POSE_LANDED},  {WORKSHOP_POSE_WORK, WORKSHOP_POSE_WORK_END},
    {WORKSHOP_POSE_WORK_END, WORKSHOP_POSE_FINAL},
};
constexpr WorkshopTables ARRIVAL_TABLES = {ARRIVAL_LOOPS, ARRIVAL_CHAINS};
constexpr WorkshopFlight ARRIVAL_FLIGHT = {.brakes = true, .landingStops = true};

// The scene clock's cues.
constexpr int CUE_HUM = 15;
constexpr int CUE_LIFT_OFF = 60;
constexpr int CUE_TURN_LEFT = 110;
constexpr int CUE_TURN_RIGHT = 240;
constexpr int CUE_HOVER = 310;
constexpr int CUE_FALL = 400;
constexpr int CUE_WORK = 490;
constexpr int HUM_SOUND = 41;
constexpr int TURN_SOUND = 47;
constexpr int QUIET_PRIORITY = 0;
constexpr double LIFT_OFF_SPEED = 3;

// The workshop floor's standing line, where her drop ends.
constexpr double FLOOR_Y = 1008;

constexpr WorkshopFrameSound WORK_SOUNDS[] = {
    {4, 59, 5},   {7, 66, 8},   {9, 67, 10},  {14, 68, 15}, {19, 69, 20}, {22, 69, 23},
    {25, 69, 26}, {28, 69, 29}, {31, 69, 32}, {34, 69, 35}, {37, 69, 38}, {40, 70, 41},
};
constexpr WorkshopFrameSound WORK_END_SOUNDS[] = {{4, 14, 5}};

// Her object: beside her, in front of her, mirrored.
constexpr double PROP_RIGHT = 41;
constexpr double PROP_BELOW = 16;
constexpr int PROP_DEPTH = 540;

void PlayQuiet(CInstance* self, CInstance* other, int sound)
{
    Game_Call(self, other, FN_audio_play_sound, sound, QUIET_PRIORITY, false);
}

// What the scene clock's value asks for on this step.
void Cues(CInstance* self, CInstance* other)
{
    const GameValue clock = Game_Var(self, VAR_move_count);
    if (clock == CUE_HUM) Game_Sound(self, other, HUM_SOUND);
    if (clock == CUE_LIFT_OFF)
    {
        Game_SetBuiltin(self, BV_image_xscale, -1);
        Game_Var(self, VAR_tesvi_shake) = 1;
        Game_Var(self, VAR_move_right) = 1;
        Game_Var(self, VAR_x_velo) = LIFT_OFF_SPEED;
        Game_Var(self, VAR_move_up) = 1;
        Game_Var(self, VAR_sprite_anim) = WORKSHOP_POSE_FLYING;
    }
    if (clock == CUE_TURN_LEFT)
    {
        Game_SetBuiltin(self, BV_image_xscale, 1);
        Game_Var(self, VAR_sprite_anim) = WORKSHOP_POSE_TURN;
        Game_Var(self, VAR_move_right) = 0;
        Game_Var(self, VAR_move_left) = 1;
        Game_Var(self, VAR_move_up) = 0;
        PlayQuiet(self, other, TURN_SOUND);
    }
    if (clock == CUE_TURN_RIGHT)
    {
        Game_SetBuiltin(self, BV_image_xscale, -1);
        Game_Var(self, VAR_sprite_anim) = WORKSHOP_POSE_TURN;
        Game_Var(self, VAR_move_left) = 0;
        Game_Var(self, VAR_move_right) = 1;
        Game_Var(self, VAR_move_down) = 1;
    }
    if (clock == CUE_HOVER)
    {
        Game_SetBuiltin(self, BV_image_xscale, -1);
        Game_Var(self, VAR_move_left) = 0;
        Game_Var(self, VAR_move_right) = 0;
        Game_Var(self, VAR_move_down) = 0;
    }
    if (clock == CUE_FALL)
    {
        Game_Var(self, VAR_fall) = 1;
        Game_Var(self, VAR_tesvi_shake) = 0;
        Game_Var(self, VAR_x_velo) = 0;
        Game_Var(self, VAR_y_velo) = 0;
    }
    if (clock == CUE_WORK) Game_Var(self, VAR_sprite_anim) = WORKSHOP_POSE_WORK;
}

// In her final pose, her object beside her unless one is already in the room.
void PlaceProp(CInstance* self, CInstance* other)
{
    if (Game_Var(self, VAR_sprite_anim) != WORKSHOP_POSE_FINAL || Game_Exists(self, other, OBJ_tesvi_ob))
        return;
    const int32_t prop = Game_Make(self, other, Game_X(self) + PROP_RIGHT, Game_Y(self) + PROP_BELOW,
                                   PROP_DEPTH, OBJ_tesvi_ob);
    Game_SetBuiltinOn(prop, BV_image_xscale, -1);
}
} // namespace

GAME_PRECREATE_INHERITED(tesvi_room)

void psl_Object_tesvi_room_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Workshop_Start(self, other, ARRIVAL_TABLES);
    Game_Var(self, VAR_move_down) = 0;
    Game_Var(self, VAR_fall) = 0;
    Game_Var(self, VAR_landing) = 0;
    Game_Var(self, VAR_sound_on) = 0;
    Game_Var(self, VAR_ivent_skip) = 0;
}

void psl_Object_tesvi_room_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Workshop_Gate(self, other, true)) return;
    if (Game_Var(self, VAR_move)) Game_Var(self, VAR_move_count) += 1;
    Cues(self, other);
    Workshop_Fly(self, other, ARRIVAL_FLIGHT);
    Workshop_Fall(self, other, FLOOR_Y, false);
    Workshop_FrameSounds(self, other, WORKSHOP_POSE_WORK, WORK_SOUNDS);
    Workshop_FrameSounds(self, other, WORKSHOP_POSE_WORK_END, WORK_END_SOUNDS);
    Workshop_BlowSmoke(self, other);
    Workshop_Animate(self, other);
    if (Game_Var(self, VAR_ivent_skip)) Game_Var(self, VAR_sprite_anim) = WORKSHOP_POSE_FINAL;
    PlaceProp(self, other);
}

void psl_Object_tesvi_room_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Workshop_Draw(self, other);
}
