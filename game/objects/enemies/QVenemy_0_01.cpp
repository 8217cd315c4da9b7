// The pacing ground enemy: it keeps 64 pixels from the player, walking for about 61 steps
// toward or away from her after a short random wait, then attacks when she is near (only its
// animation and sounds: it hurts by contact). It falls, stands on the collision tiles, stops
// at ledges deeper than 32 pixels and is pushed back from walls.
#include "game/objects/enemies/EnemyGround.h"
#include "game/shapes/EnemyFrame.h"
#include "game/shapes/EnemyRecord.h"
#include "game/shapes/PlayerPosition.h"

namespace
{
// Its three looks.
constexpr int PACER_STAND = 252;
constexpr int PACER_RUN = 253;
constexpr int PACER_ATTACK = 254;

constexpr EnemyStats PACER_STATS = {20, 1, 19, 2, "baketanuki", 5.5, 6.2, 0};
// After the ground enemies' rows.
constexpr GameStartValue PACER_OWN_VALUES[] = {
    {VAR_gravity_P, 0.37},
    {VAR_stand, PACER_STAND},
    {VAR_run, PACER_RUN},
    {VAR_attack, PACER_ATTACK},
    {VAR_attack_on, 0},
    {VAR_attack_count, 0},
};
constexpr EnemyFrame PACER_FRAME = {};

// The walk is chosen this far into the cycle, the attack decided this far.
constexpr int PACER_WALK_AT = 30;
constexpr int PACER_DECIDE_AT = 100;
// The player is in reach within these distances across and up or down.
constexpr int PACER_REACH_X = 96;
constexpr int PACER_REACH_Y = 48;
// The attack's sounds and the counts they come at.
constexpr int PACER_SWING_SOUND = 77;
constexpr int PACER_SWINGS[] = {7, 17, 27};
constexpr int PACER_LAST_SOUND = 19;
constexpr int PACER_LAST_AT = 37;

// At the cycle's end: an attack with the player in reach, else a new cycle.
void DecideAttack(CInstance* self, CInstance* other)
{
    if (!(Game_Var(self, VAR_system_count) >= Game_Var(self, VAR_system_random) + PACER_DECIDE_AT)) return;
    const GameValue x = Game_X(self);
    const GameValue y = Game_Y(self);
    const GameValue px = Player_X();
    const GameValue py = Player_Y();
    if (x + PACER_REACH_X > px && x - PACER_REACH_X < px && y - PACER_REACH_Y < py && y + PACER_REACH_Y > py &&
        Game_Var(self, VAR_attack_on) == 0)
    {
        Game_Var(self, VAR_attack_on) = 1;
        Game_Var(self, VAR_attack_count) = 0;
    }
    if (Game_Var(self, VAR_attack_on) == 0)
    {
        Game_Var(self, VAR_system_count) = 0;
        Game_Var(self, VAR_system_random) = EnemyGround_CycleDelay(self, other);
    }
}

void Attack(CInstance* self, CInstance* other)
{
    if (Game_Var(self, VAR_attack_on) != 1) return;
    GameValue& count = Game_Var(self, VAR_attack_count);
    count += Game_Global(VAR_slow_speed);
    if (EnemyGround_Reached(self, other, count, 1)) EnemyGround_FacePlayer(self);
    Game_SetBuiltin(self, BV_sprite_index, Game_Var(self, VAR_attack));
    for (int mark : PACER_SWINGS)
        if (EnemyGround_Reached(self, other, count, mark)) Game_Sound(self, other, PACER_SWING_SOUND);
    if (EnemyGround_Reached(self, other, count, PACER_LAST_AT)) Game_Sound(self, other, PACER_LAST_SOUND);
    if (Game_Builtin(self, BV_image_index) >= Game_Builtin(self, BV_image_number) - 1)
    {
        Game_Var(self, VAR_attack_on) = 0;
        Game_SetBuiltin(self, BV_sprite_index, Game_Var(self, VAR_stand));
    }
}

// Gravity, the lift out of the floor, and a whole pixel row.
void Fall(CInstance* self, CInstance* other)
{
    EnemyGround_Fall(self);
    if (EnemyGround_FeetInFloor(self, other)) EnemyGround_LiftOutOfFloor(self, other);
    Game_SetBuiltin(self, BV_y, Game_Call(self, other, FN_round, Game_Y(self)));
}
} // namespace

void psl_Object_QVenemy_0_01_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    EnemyGround_SetRecord(self, other, PACER_STATS);
    Game_SetStartValues(self, other, PACER_OWN_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_01)

// Without a player it holds still: it neither paces, attacks, walks nor falls.
void psl_Object_QVenemy_0_01_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Enemy_StepFrame(self, other, PACER_FRAME)) return;
    if (!Game_Exists(self, other, OBJ_player)) return;

    EnemyGround_Pace(self, other, PACER_WALK_AT);
    DecideAttack(self, other);
    Attack(self, other);
    EnemyGround_WalkBothWays(self, other);
    Fall(self, other);
    Game_SetBuiltin(self, BV_image_xscale, Game_Var(self, VAR_dir));
}

void psl_Object_QVenemy_0_01_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_DrawFrame(self, other, PACER_FRAME);
}
