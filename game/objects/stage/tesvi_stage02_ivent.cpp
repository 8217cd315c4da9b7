// Stage 02's scene with the workshop character's craft: it comes out of the background, flies
// in front of the player shaking the screen, fires at the leapers waiting there and takes the
// gems that fly to it, drops to the ground at y 1680, lets her out to talk (message "#s30"),
// takes her back 30 steps after the message ends and flies off into the background, handing
// the input, the camera and "bgm02" back. stage02_task makes it once the player passes x 5376.
// Its step waits while the game is paused, time is stopped or it is far outside the view.
#include "game/shapes/WorkshopCharacter.h"

namespace
{
constexpr int POSE_AIM = 837;      // before the fire loop
constexpr int POSE_FIRE = 839;     // the fire loop: two shots each pass
constexpr int POSE_FIRE_END = 842; // after the fire loop
constexpr WorkshopChain CRAFT_CHAINS[] = {
    {WORKSHOP_POSE_TAKE_OFF, WORKSHOP_POSE_FLYING}, {WORKSHOP_POSE_TURN, WORKSHOP_POSE_FLYING},
    {WORKSHOP_POSE_LANDING, WORKSHOP_POSE_LANDED},  {WORKSHOP_POSE_WORK, WORKSHOP_POSE_WORK_END},
    {WORKSHOP_POSE_WORK_END, WORKSHOP_POSE_FINAL},  {WORKSHOP_POSE_BOARD, WORKSHOP_POSE_CLIMB},
    {WORKSHOP_POSE_CLIMB, WORKSHOP_POSE_TAKE_OFF},  {POSE_AIM, POSE_FIRE},
    {POSE_FIRE_END, WORKSHOP_POSE_FLYING},
};
constexpr WorkshopTables CRAFT_TABLES = {WORKSHOP_CRAFT_LOOPS, CRAFT_CHAINS};
constexpr WorkshopFlight CRAFT_FLIGHT = {.brakes = true,
                                         .landingStops = true,
                                         .leftLimit = -4,
                                         .upLimit = -3,
                                         .downLimit = 3,
                                         .poseLifts = false,
                                         .drifts = true};

// The clock's cues.
constexpr int CUE_ARRIVE = 10;
constexpr int CUE_CLIMB = 23;
constexpr int CUE_TURN = 95;
constexpr int CUE_DRIFT = 100;
constexpr int CUE_LEVEL = 150;
constexpr int CUE_AIM = 220;
constexpr int CUE_SPEED_UP = 400;
constexpr int CUE_FIRE_END = 420;
constexpr int CUE_SINK = 440;
constexpr int CUE_TURN_BACK = 460;
constexpr int CUE_SINK_END = 480;
constexpr int CUE_STILL = 540;
constexpr int CUE_FALL = 620;
constexpr int CUE_DEPART = 1280;
constexpr int CUE_END = 1400;
constexpr int FOREGROUND_UNTIL = 200; // before this, left of FOREGROUND_X it comes forward
constexpr double FOREGROUND_X = 5348;
constexpr double BACKGROUND_X = 5532; // after the departure, right of this it goes back
constexpr int TURNS_PLAYER_UNTIL = 600;
constexpr double ARRIVAL_X_VELO = -3;
constexpr double ARRIVAL_Y_VELO = 1;
constexpr int HUM_SOUND = 41;
constexpr int TURN_SOUND = 47;
constexpr int QUIET_PRIORITY = 0;

// The depth it takes in front of the stage.
constexpr int FRONT_DEPTH = 0;

constexpr double GROUND_Y = 1680;
constexpr double GEM_REACH = 16;

// Her frame sounds, in the order they are tested; the fire loop's two rows also fire.
constexpr WorkshopRowSound CRAFT_SOUNDS[] = {
    {830, 4, 59},  {830, 7, 66},  {830, 9, 67},  {830, 14, 68}, {830, 19, 69}, {830, 22, 69}, {830, 25, 69},
    {830, 28, 69}, {830, 31, 69}, {830, 34, 69}, {830, 37, 69}, {830, 40, 70}, {831, 4, 14},  {838, 1, 69},
    {838, 4, 69},  {838, 7, 69},  {838, 10, 69}, {838, 13, 69}, {838, 16, 69}, {838, 19, 69}, {838, 22, 69},
    {838, 28, 59}, {838, 30, 68}, {838, 33, 60}, {838, 34, 67}, {826, 4, 9},   {840, 9, 49},  {840, 9, 66},
    {837, 1, 69},  {842, 7, 69},  {839, 0, 3},   {839, 3, 3},
};
constexpr double FIRE_BELOW = 21;
constexpr double FIRE_RIGHT_FIRST = 7;   // at frame 0
constexpr double FIRE_RIGHT_SECOND = 25; // at frame 3
constexpr int FIRE_SHAKE = 3;

constexpr double PROP_LEFT = -41;
constexpr const char* CRAFT_MESSAGE = "#s30";
// The recognition line's first words; the dialogue files open it with these words in every
// language they hold (the Japanese, Chinese and Korean lines as the English one).
constexpr const char* RECOGNITION_LINES[] = {"Tesvi again", "Encore toi", "Du schon wieder"};

void PlayQuiet(CInstance* self, CInstance* other, int sound)
{
    Game_Call(self, other, FN_audio_play_sound, sound, QUIET_PRIORITY, false);
}

// The player kept facing the craft by one virtual press for her next input update.
void TurnPlayer(CInstance* self)
{
    if (!(Game_Var(self, VAR_move_count) < TURNS_PLAYER_UNTIL)) return;
    const int32_t player = Game_Object(OBJ_player);
    const GameValue px = Game_BuiltinOf(player, BV_x);
    const GameValue facing = Game_VarOf(player, VAR_player_dir);
    const int32_t input = Game_Object(OBJ_input_task);
    if (Game_X(self) < px && facing == GameValue(1)) Game_SetVarOn(input, VAR_v_button_left, 1);
    if (Game_X(self) >= px && facing == GameValue(-1)) Game_SetVarOn(input, VAR_v_button_right, 1);
}

void Cues(CInstance* self, CInstance* other)
{
    const GameValue clock = Game_Var(self, VAR_move_count);
    if (clock == CUE_ARRIVE)
    {
        Game_Var(self, VAR_up_velo) = 1;
        Game_Var(self, VAR_move_left) = 1;
        Game_Var(self, VAR_x_velo) = ARRIVAL_X_VELO;
        Game_Var(self, VAR_y_velo) = ARRIVAL_Y_VELO;
        Game_Var(self, VAR_move_down) = 1;
        Game_Sound(self, other, HUM_SOUND);
    }
    if (clock == CUE_CLIMB)
    {
        Game_Var(self, VAR_move_down) = 0;
        Game_Var(self, VAR_move_up) = 1;
    }
    if (clock == CUE_TURN)
    {
        Game_Var(self, VAR_move_left) = 0;
        Game_Var(self, VAR_move_right) = 1;
        Game_SetBuiltin(self, BV_image_xscale, -1);
        Game_Var(self, VAR_sprite_anim) = WORKSHOP_POSE_TURN;
    }
    if (clock == CUE_DRIFT)
    {
        Game_Var(self, VAR_right_velo) = 1;
        Game_Var(self, VAR_move_right) = 0;
    }
    if (clock == CUE_LEVEL) Game_Var(self, VAR_move_up) = 0;
    if (clock < FOREGROUND_UNTIL && Game_X(self) < FOREGROUND_X) Game_Var(self, VAR_back_mode) = 0;
    if (clock == CUE_AIM) Game_Var(self, VAR_sprite_anim) = POSE_AIM;
    if (clock == CUE_SPEED_UP)
    {
        Game_Var(self, VAR_move_right) = 1;
        PlayQuiet(self, other, TURN_SOUND);
    }
    if (clock == CUE_FIRE_END) Game_Var(self, VAR_sprite_anim) = POSE_FIRE_END;
    if (clock == CUE_SINK)
    {
        Game_Var(self, VAR_move_down) = 1;
        Game_Var(self, VAR_move_right) = 0;
        Game_Var(self, VAR_move_left) = 1;
    }
    if (clock == CUE_TURN_BACK)
    {
        Game_SetBuiltin(self, BV_image_xscale, 1);
        Game_Var(self, VAR_sprite_anim) = WORKSHOP_POSE_TURN;
    }
    if (clock == CUE_SINK_END) Game_Var(self, VAR_move_down) = 0;
    if (clock == CUE_STILL)
    {
        Game_Var(self, VAR_move_left) = 0;
        Game_Var(self, VAR_right_velo) = 0;
    }
    if (clock == CUE_FALL)
    {
        Game_Var(self, VAR_up_velo) = 0;
        Game_Var(self, VAR_fall) = 1;
        Game_Var(self, VAR_tesvi_shake) = 0;
        Game_Var(self, VAR_move) = 0;
    }
    if (clock == CUE_DEPART)
    {
        Game_SetBuiltin(self, BV_image_xscale, -1);
        Game_Var(self, VAR_sprite_anim) = WORKSHOP_POSE_TURN;
        Game_Var(self, VAR_move_right) = 1;
        Game_Var(self, VAR_move_up) = 1;
        Game_Sound(self, other, HUM_SOUND);
    }
    if (clock > CUE_DEPART && Game_X(self) > BACKGROUND_X) Game_Var(self, VAR_back_mode) = 1;
    if (clock == CUE_END) Workshop_EndScene(self, other, "bgm02");
}

// A gem that the craft touches is taken, one a step.
void TakeGem(CInstance* self, CInstance* other)
{
    if (!Game_Exists(self, other, OBJ_juel)) return;
    const int32_t gem = Game_Target(Game_Call(self, other, FN_collision_circle, Game_X(self), Game_Y(self),
                                              GEM_REACH, Game_Object(OBJ_juel), false, true));
    if (gem == TARGET_NOONE) return;
    Game_Call(self, other, FN_instance_destroy, gem);
    Game_SetVarOn(Game_Object(OBJ_audio_task), VAR_loop_audio_804, 1);
}

// The fire loop's frames 0 and 3 each send out a shot, with a shake.
void Fire(CInstance* self, CInstance* other, const WorkshopRowSound& row)
{
    if (row.pose != POSE_FIRE) return;
    const double right = row.frame == 0 ? FIRE_RIGHT_FIRST : FIRE_RIGHT_SECOND;
    const int32_t shot = Game_Make(self, other, Game_X(self) + right, Game_Y(self) + FIRE_BELOW,
                                   Game_Builtin(self, BV_depth) - 1, OBJ_tesvi_fire_ob);
    Game_SetBuiltinOn(shot, BV_image_xscale, -1);
    Game_Script(psl_Script_window_shake, self, other, FIRE_SHAKE);
}

// While the recognition line shows, the player drops her fighting stance.
void Recognition(CInstance* self, CInstance* other)
{
    for (const char* line : RECOGNITION_LINES)
        if (Game_Script(psl_Script_dial_find, self, other, line, CRAFT_MESSAGE) > 0.5)
        {
            Game_SetVarOn(Game_Object(OBJ_player), VAR_fighting_pose, 0);
            return;
        }
}
} // namespace

GAME_PRECREATE_INHERITED(tesvi_stage02_ivent)

void psl_Object_tesvi_stage02_ivent_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Workshop_StartMeeting(self, other, CRAFT_TABLES, std::size(CRAFT_SOUNDS));
    Game_Var(self, VAR_back_mode) = 1;
    Game_Var(self, VAR_back_pan) = 1;
    Game_Var(self, VAR_right_velo) = 0;
}

void psl_Object_tesvi_stage02_ivent_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Workshop_Gate(self, other, true)) return;
    if (Game_Var(self, VAR_move))
    {
        Game_Var(self, VAR_move_count) += 1;
        Workshop_Blend(self, FRONT_DEPTH, TURNS_PLAYER_UNTIL);
        TurnPlayer(self);
        Cues(self, other);
    }
    TakeGem(self, other);
    Workshop_Fly(self, other, CRAFT_FLIGHT);
    Workshop_Fall(self, other, GROUND_Y, true);
    Workshop_Ground(self, GROUND_Y);
    Workshop_RowSounds(self, other, CRAFT_SOUNDS, Fire);
    Workshop_TakeOff(self, other);
    Workshop_BlowSmoke(self, other);
    Workshop_Boarding(self, other, CRAFT_MESSAGE);
    Recognition(self, other);
    Workshop_Animate(self, other);
    Workshop_MeetingStart(self, other, PROP_LEFT, 1, CRAFT_MESSAGE);
}

// Darker and smaller the further it is in the background.
void psl_Object_tesvi_stage02_ivent_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Workshop_DrawBlended(self, other);
}
