// Stage 04's shop-ticket scene: the scene object is the workshop character's craft. It sets
// off from behind the stage at (2048, 3122), flies left and climbs, turns back with a burst of
// sounds and shakes, blows up the white backdrop, comes to the front and drops to the ground
// at y 3120. Sixty steps later it plays its long animation, stands her object beside it and
// opens message "#s42", whose ticket line puts out the shop ticket. Thirty steps after the
// message ends she boards, the craft takes off shaking the screen and blowing smoke, turns,
// goes back behind the stage and hands the input, the camera and "bgm04" back. stage04_task
// makes it in area "d" and follows it with the camera while `camera_vs` is set. Its step
// waits while the game is paused or time is stopped.
#include "game/shapes/StepGate.h"
#include "game/shapes/WorkshopCharacter.h"
#include "game/shapes/PlayerPosition.h"

namespace
{
// The clock's cues.
constexpr int CUE_ARRIVE = 10;
constexpr int CUE_LEVEL = 100;
constexpr int CUE_TURN = 110;
constexpr int BURST_AFTER = 200; // the burst runs strictly between these two
constexpr int BURST_BEFORE = 250;
constexpr int CUE_BLAST = 250;
constexpr int CUE_CLEAR = 260;
constexpr int CUE_SINK = 230;
constexpr int CUE_DRIFT = 275;
constexpr int CUE_FALL = 440;
constexpr int CUE_DEPART = 1280;
constexpr int CUE_TURN_AWAY = 1300;
constexpr int CUE_END = 1500;
constexpr int CAMERA_UNTIL = 200; // before this the camera may follow it

// The burst: its counter restarts at -3 on reaching 5, so a sound and a shake every 8 steps.
constexpr int BURST_AT = 5;
constexpr int BURST_RESTART = -3;
constexpr int BURST_SOUND = 3;
constexpr int BURST_SHAKE = 2;
constexpr int BLAST_SHAKE = 6;

// Where it changes sides: to the front once past this x on its way back right (clock between
// 160 and 1000), behind again at or left of the other after its last turn (clock past 1320).
constexpr int FRONT_AFTER = 160;
constexpr int FRONT_BEFORE = 1000;
constexpr double FRONT_FROM_X = 1428;
constexpr int BACK_AFTER = 1320;
constexpr double BACK_FROM_X = 1518;
// Its depth in front of the stage; there it shakes only before the clock's step 230.
constexpr int FRONT_DEPTH = 120;
constexpr int SHAKES_UNTIL = 230;

constexpr double GROUND_Y = 3120;

// Its frame sounds, in the order they are tested.
constexpr WorkshopRowSound TICKET_SOUNDS[] = {
    {830, 4, 59},  {830, 7, 66},  {830, 9, 67},  {830, 14, 68}, {830, 19, 69}, {830, 22, 69}, {830, 25, 69},
    {830, 28, 69}, {830, 31, 69}, {830, 34, 69}, {830, 37, 69}, {830, 40, 70}, {831, 4, 14},  {838, 1, 69},
    {838, 4, 69},  {838, 7, 69},  {838, 10, 69}, {838, 13, 69}, {838, 16, 69}, {838, 19, 69}, {838, 22, 69},
    {838, 28, 59}, {838, 30, 68}, {838, 33, 60}, {838, 34, 67}, {826, 4, 9},   {840, 9, 49},
};

// Her object right of the craft, in front of it, facing left.
constexpr double PROP_RIGHT = 41;
constexpr const char* TICKET_MESSAGE = "#s42";
// The first words of the ticket line in each language of the dialogue files.
constexpr const char* TICKET_LINES[] = {"ほら、ショップチケットさ",
                                        "Look, it's a shop ticket.",
                                        "Tiens ! Prends ce coupon",
                                        "자, 상점 티켓이야",
                                        "看，商店券哦",
                                        "Hier, ein wunderschönes"};

// Between clock steps 200 and 250: a sound and a shake every eighth step.
void Burst(CInstance* self, CInstance* other)
{
    GameValue& burst = Game_Var(self, VAR_bulkan_sound);
    burst += 1;
    if (!(burst >= BURST_AT)) return;
    burst = BURST_RESTART;
    Game_Sound(self, other, BURST_SOUND);
    Game_Script(psl_Script_window_shake, self, other, BURST_SHAKE);
}

// The white backdrop blown up at clock step 250, with the explosion's sound and a shake.
void Blast(CInstance* self, CInstance* other)
{
    if (!Game_Exists(self, other, OBJ_stage04_back_w_ob)) return;
    const int32_t backdrop = Game_Object(OBJ_stage04_back_w_ob);
    const int32_t bomb = Game_Make(self, other, Game_BuiltinOf(backdrop, BV_x),
                                   Game_BuiltinOf(backdrop, BV_y), 0, OBJ_bomb_maker);
    Game_SetVarOn(bomb, VAR_is_big, 1);
    Game_SetVarOn(Game_Object(OBJ_audio_task), VAR_loop_audio_15, 1);
    Game_Script(psl_Script_window_shake, self, other, BLAST_SHAKE);
}

constexpr WorkshopFlightCues TICKET_CUES = {CUE_ARRIVE, CUE_LEVEL,  CUE_TURN,      CUE_SINK,    CUE_DRIFT,
                                            CUE_FALL,   CUE_DEPART, CUE_TURN_AWAY, VAR_move_up, true};

void Cues(CInstance* self, CInstance* other)
{
    const GameValue clock = Game_Var(self, VAR_move_count);
    Workshop_FlightCues(self, other, TICKET_CUES);
    if (clock > BURST_AFTER && clock < BURST_BEFORE) Burst(self, other);
    if (clock == CUE_BLAST) Blast(self, other);
    if (clock == CUE_CLEAR && Game_Exists(self, other, OBJ_stage04_back_w_ob))
        Game_Call(self, other, FN_instance_destroy, Game_Object(OBJ_stage04_back_w_ob));
    if (clock > FRONT_AFTER && clock < FRONT_BEFORE && Game_X(self) >= FRONT_FROM_X)
        Game_Var(self, VAR_back_mode) = 0;
    if (clock > BACK_AFTER && Game_X(self) <= BACK_FROM_X) Game_Var(self, VAR_back_mode) = 1;
    if (clock >= CUE_END) Workshop_EndScene(self, other, "bgm04");
}
} // namespace

GAME_PRECREATE_INHERITED(tesvi_stage04_ivent_2)

void psl_Object_tesvi_stage04_ivent_2_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Workshop_StartMeeting(self, other, WORKSHOP_MEETING_TABLES, std::size(TICKET_SOUNDS));
    Game_Var(self, VAR_camera_vs) = 0;
    Game_Var(self, VAR_back_mode) = 1;
    Game_Var(self, VAR_back_pan) = 1;
    Game_Var(self, VAR_bulkan_sound) = 0;
    Game_Var(self, VAR_item_on) = 0;
}

void psl_Object_tesvi_stage04_ivent_2_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Game_StepGate(self, other)) return;
    if (Game_Var(self, VAR_move))
    {
        Game_Var(self, VAR_move_count) += 1;
        Workshop_Blend(self, FRONT_DEPTH, SHAKES_UNTIL);
        if (Game_Var(self, VAR_move_count) < CAMERA_UNTIL &&
            Game_X(self) < Player_X())
            Game_Var(self, VAR_camera_vs) = 1;
        Cues(self, other);
    }
    Workshop_MeetingStep(self, other, {WORKSHOP_CRAFT_FLIGHT, GROUND_Y, TICKET_SOUNDS, TICKET_MESSAGE, TICKET_LINES, PROP_RIGHT});
}

// Greyer and smaller the further it is behind the stage.
void psl_Object_tesvi_stage04_ivent_2_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Workshop_DrawBlended(self, other);
}
