// The flying craft of stage 05's closing scene: it flies in from (6150, 316) shaking the screen
// and blowing smoke, turns back, drifts and rises, drops to the ground line at y 624, plays its
// long animation after which ostel stands beside it, and waits. Sent off by the stage
// controller (the departure pose, its clock run on from 1000), it climbs in, lifts off, flies
// right, turns and leaves up and left, and is gone at clock step 1500. Its step waits while the
// game is paused or time is stopped.
#include "game/shapes/StepGate.h"
#include "game/shapes/WorkshopCharacter.h"

namespace
{
constexpr int FLIGHT5_POSE_DEPART = 858;
constexpr int FLIGHT5_POSE_CLIMB = 859;
constexpr WorkshopChain FLIGHT5_CHAINS[] = {
    {WORKSHOP_POSE_TAKE_OFF, WORKSHOP_POSE_FLYING}, {WORKSHOP_POSE_TURN, WORKSHOP_POSE_FLYING},
    {WORKSHOP_POSE_LANDING, WORKSHOP_POSE_LANDED},  {WORKSHOP_POSE_WORK, WORKSHOP_POSE_WORK_END},
    {WORKSHOP_POSE_WORK_END, WORKSHOP_POSE_FINAL},  {FLIGHT5_POSE_DEPART, FLIGHT5_POSE_CLIMB},
    {FLIGHT5_POSE_CLIMB, WORKSHOP_POSE_TAKE_OFF},
};
constexpr WorkshopTables FLIGHT5_TABLES = {WORKSHOP_CRAFT_LOOPS, FLIGHT5_CHAINS};

constexpr int FLIGHT5_SHAKES_UNTIL = 200;
constexpr int FLIGHT5_END = 1500;
constexpr double FLIGHT5_GROUND_Y = 624;
// Ostel right of the craft, in front of it, facing left.
constexpr double FLIGHT5_OSTEL_DX = 41;
constexpr double FLIGHT5_OSTEL_DY = 16;
constexpr double FLIGHT5_OSTEL_IN_FRONT = 10;

constexpr WorkshopRowSound FLIGHT5_SOUNDS[] = {
    {830, 4, 59},  {830, 7, 66},  {830, 9, 67},  {830, 14, 68}, {830, 19, 69}, {830, 22, 69}, {830, 25, 69},
    {830, 28, 69}, {830, 31, 69}, {830, 34, 69}, {830, 37, 69}, {830, 40, 70}, {831, 4, 14},  {859, 1, 69},
    {859, 4, 69},  {859, 7, 69},  {859, 10, 69}, {859, 13, 69}, {859, 16, 69}, {859, 19, 69}, {859, 22, 69},
    {859, 28, 59}, {859, 30, 68}, {859, 33, 60}, {859, 34, 67}, {826, 4, 9},
};

constexpr WorkshopFlightCues FLIGHT5_CUES = {10, 50, 110, 230, 275, 440, 1280, 1320, VAR_move_down, false};

void Flight5Cues(CInstance* self, CInstance* other)
{
    const GameValue clock = Game_Var(self, VAR_move_count);
    if (clock >= 1 && clock < FLIGHT5_SHAKES_UNTIL) Game_Var(self, VAR_tesvi_shake) = 1;
    Workshop_FlightCues(self, other, FLIGHT5_CUES);
    if (clock == FLIGHT5_END) Game_Call(self, other, FN_instance_destroy);
}
} // namespace

GAME_PRECREATE_INHERITED(tesvi_stage05_ivent_ostel)

void psl_Object_tesvi_stage05_ivent_ostel_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Workshop_Start(self, other, FLIGHT5_TABLES);
    Game_Var(self, VAR_move) = 1;
    Game_Var(self, VAR_move_down) = 0;
    Game_Var(self, VAR_fall) = 0;
    Game_Var(self, VAR_landing) = 0;
    Game_Var(self, VAR_landing_count) = 0;
    Workshop_StartRowLatches(self, other, std::size(FLIGHT5_SOUNDS));
}

void psl_Object_tesvi_stage05_ivent_ostel_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Game_StepGate(self, other)) return;
    if (Game_Var(self, VAR_move))
    {
        Game_Var(self, VAR_move_count) += 1;
        Flight5Cues(self, other);
    }
    Workshop_Fly(self, other, WORKSHOP_CRAFT_FLIGHT);
    Workshop_Fall(self, other, FLIGHT5_GROUND_Y, true);
    Workshop_Ground(self, FLIGHT5_GROUND_Y);
    Workshop_RowSounds(self, other, FLIGHT5_SOUNDS);
    Workshop_TakeOff(self, other);
    Workshop_BlowSmoke(self, other);
    Workshop_Animate(self, other);
    if (Game_Var(self, VAR_sprite_anim) == WORKSHOP_POSE_FINAL && !Game_Exists(self, other, OBJ_ostel_stage05_ivent))
    {
        const int32_t ostel =
            Game_Make(self, other, Game_X(self) + FLIGHT5_OSTEL_DX, Game_Y(self) + FLIGHT5_OSTEL_DY,
                      Game_Builtin(self, BV_depth) - FLIGHT5_OSTEL_IN_FRONT, OBJ_ostel_stage05_ivent);
        Game_SetBuiltinOn(ostel, BV_image_xscale, -1);
    }
}

void psl_Object_tesvi_stage05_ivent_ostel_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Workshop_Draw(self, other);
}
