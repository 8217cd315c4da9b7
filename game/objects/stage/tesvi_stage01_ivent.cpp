// Stage 01's meeting with the workshop character: the scene object is her flying figure. On
// her own clock she flies in from the right, turns, drifts and drops to the ground at y 1008,
// plays her long animation and closing pose with their frame sounds, then stands her object
// beside her and opens message "#s29", whose ticket line puts out the shop ticket. Thirty
// steps after the message ends she boards, takes off, flies away and hands the input, the
// camera and the stage track back. stage01_task makes her and follows her with the camera
// while `camera_vs` is set. Her step waits while the game is paused or time is stopped.
#include <array>

#include "game/shapes/StepGate.h"
#include "game/shapes/WorkshopCharacter.h"
#include "game/shapes/PlayerPosition.h"

namespace
{
// The clock's cues.
constexpr int CUE_ARRIVE = 10;
constexpr int CUE_LEVEL = 50;
constexpr int CUE_TURN = 110;
constexpr int CUE_SINK = 230;
constexpr int CUE_DRIFT = 275;
constexpr int CUE_FALL = 440;
constexpr int CUE_DEPART = 1280;
constexpr int CUE_TURN_AWAY = 1320;
constexpr int CUE_END = 1500;
constexpr int CAMERA_UNTIL = 200; // before this the camera may follow her

// The ground line, where her drop ends.
constexpr double GROUND_Y = 1008;

// Her frame sounds, in the order they are tested.
constexpr WorkshopRowSound MEETING_SOUNDS[] = {
    {830, 4, 59},  {830, 7, 66},  {830, 9, 67},  {830, 14, 68}, {830, 19, 69}, {830, 22, 69}, {830, 25, 69},
    {830, 28, 69}, {830, 31, 69}, {830, 34, 69}, {830, 37, 69}, {830, 40, 70}, {831, 4, 14},  {838, 1, 69},
    {838, 4, 69},  {838, 7, 69},  {838, 10, 69}, {838, 13, 69}, {838, 16, 69}, {838, 19, 69}, {838, 22, 69},
    {838, 28, 59}, {838, 30, 68}, {838, 33, 60}, {838, 34, 67}, {826, 4, 9},   {840, 9, 49},  {840, 9, 66},
};

// Her object beside her, in front of her, mirrored.
constexpr double PROP_RIGHT = 41;
constexpr const char* MEETING_MESSAGE = "#s29";
// The first words of the ticket line in each language of the dialogue files.
constexpr const char* TICKET_LINES[] = {"ショップチケットさ", "It's a shop ticket.",
                                        "是店铺召唤券",       "샵 티켓",
                                        "Un coupon Kappa",    "Ein Shop-Ticket."};

constexpr WorkshopFlightCues MEETING_CUES = {CUE_ARRIVE, CUE_LEVEL,  CUE_TURN,      CUE_SINK,      CUE_DRIFT,
                                             CUE_FALL,   CUE_DEPART, CUE_TURN_AWAY, VAR_move_down, true};

void Cues(CInstance* self, CInstance* other)
{
    const GameValue clock = Game_Var(self, VAR_move_count);
    Workshop_FlightCues(self, other, MEETING_CUES);
    if (clock == CUE_END) Workshop_EndScene(self, other, "bgm01");
}

} // namespace

GAME_PRECREATE_INHERITED(tesvi_stage01_ivent)

void psl_Object_tesvi_stage01_ivent_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Workshop_StartMeeting(self, other, WORKSHOP_MEETING_TABLES, std::size(MEETING_SOUNDS));
    Game_Var(self, VAR_camera_vs) = 0;
    Game_Var(self, VAR_item_on) = 0;
}

void psl_Object_tesvi_stage01_ivent_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Game_StepGate(self, other)) return;
    if (Game_Var(self, VAR_move))
    {
        Game_Var(self, VAR_move_count) += 1;
        if (Game_Var(self, VAR_move_count) < CAMERA_UNTIL)
        {
            if (Game_X(self) < Player_X())
                Game_Var(self, VAR_camera_vs) = 1;
            Game_Var(self, VAR_tesvi_shake) = 1;
        }
        Cues(self, other);
    }
    Workshop_MeetingStep(self, other, {WORKSHOP_CRAFT_FLIGHT, GROUND_Y, MEETING_SOUNDS, MEETING_MESSAGE, TICKET_LINES, PROP_RIGHT});
}

void psl_Object_tesvi_stage01_ivent_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Workshop_Draw(self, other);
}
