// The pacing ground enemy: it keeps 64 pixels from the player, walking for about 61 steps
// toward or away from her after a short random wait, then attacks when she is near (only its
// animation and sounds: it hurts by contact). It falls, stands on the collision tiles, stops
// at ledges deeper than 32 pixels and is pushed back from walls.
#include "game/shapes/EnemyFrame.h"
#include "game/shapes/EnemyRecord.h"

namespace
{
// Its three looks.
constexpr int PACER_STAND = 252;
constexpr int PACER_RUN = 253;
constexpr int PACER_ATTACK = 254;

GameValue PacerCycleDelay(CInstance* self, CInstance* other)
{
    return Game_Call(self, other, FN_round, Game_Call(self, other, FN_random_range, 0, 15));
}

constexpr EnemyStats PACER_STATS = {20, 1, 19, 2, "baketanuki", 5.5, 6.2, 0};
constexpr GameStartValue PACER_START_VALUES[] = {
    {VAR_collision_Tiles, 0, GameStartKind::Computed, Enemy_CollisionMap},
    {VAR_xsize, 16},
    {VAR_ysize, 48},
    {VAR_hotspot, 8},
    {VAR_count, 0},
    {VAR_frame_on, 0},
    {VAR_move_speed, 2},
    {VAR_system_count, 0},
    {VAR_system_random, 0, GameStartKind::Computed, PacerCycleDelay},
    {VAR_player_distance, 64},
    {VAR_left_move, 0},
    {VAR_right_move, 0},
    {VAR_dir, 1},
    {VAR_move_count, 0},
    {VAR_gravity_C, 0},
    {VAR_gravity_MAX, 8},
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
// A walk ends once its count passes this.
constexpr int PACER_WALK_STEPS = 60;
// The ledge probes' depths below the feet, in the order they are tried.
constexpr int PACER_LEDGE_DEPTHS[] = {32, 24, 16, 8, 0};
// The floor lifts it half a pixel at a time, at most this many times a step.
constexpr int PACER_FLOOR_PASSES = 16;
constexpr double PACER_FLOOR_LIFT = 0.5;

GameValue PlayerX()
{
    return Game_BuiltinOf(Game_Object(OBJ_player), BV_x);
}
GameValue PlayerY()
{
    return Game_BuiltinOf(Game_Object(OBJ_player), BV_y);
}
bool Solid(CInstance* self, CInstance* other, const GameValue& px, const GameValue& py)
{
    return Game_Script(psl_Script_TestCollision, self, other, px, py) > 0.5;
}
bool Reached(CInstance* self, CInstance* other, const GameValue& counter, const GameValue& mark)
{
    return Game_Script(psl_Script_slow_round, self, other, counter, mark).Bool();
}
void MoveX(CInstance* self, const GameValue& dx)
{
    Game_SetBuiltin(self, BV_x, Game_X(self) + dx);
}
GameValue Stride(CInstance* self)
{
    return Game_Var(self, VAR_move_speed) * Game_Global(VAR_slow_speed);
}
// The body's extents from its variables: half its width, and its feet below the origin.
GameValue HalfWidth(CInstance* self)
{
    return Game_Var(self, VAR_xsize) / 2;
}
GameValue FeetBelow(CInstance* self)
{
    return Game_Var(self, VAR_hotspot) + Game_Var(self, VAR_ysize) / 2;
}

// dir 1 while the player is on its left, -1 on its right (kept when level with her).
void FacePlayer(CInstance* self)
{
    const GameValue px = PlayerX();
    if (Game_X(self) > px) Game_Var(self, VAR_dir) = 1;
    if (Game_X(self) < px) Game_Var(self, VAR_dir) = -1;
}

void StartWalk(CInstance* self, GameVariable side)
{
    Game_Var(self, side) = 1;
    Game_SetBuiltin(self, BV_sprite_index, Game_Var(self, VAR_run));
}

// Toward the player beyond `player_distance`, away from her nearer; none at exactly that.
void ChooseWalk(CInstance* self)
{
    const GameValue x = Game_X(self);
    const GameValue px = PlayerX();
    const GameValue keep = Game_Var(self, VAR_player_distance);
    if (x > px)
    {
        if (x - keep < px) StartWalk(self, VAR_right_move);
        if (x - keep > px) StartWalk(self, VAR_left_move);
        Game_Var(self, VAR_dir) = 1;
    }
    else
    {
        if (x + keep < px) StartWalk(self, VAR_right_move);
        if (x + keep > px) StartWalk(self, VAR_left_move);
        Game_Var(self, VAR_dir) = -1;
    }
}

// At the cycle's end: an attack with the player in reach, else a new cycle.
void DecideAttack(CInstance* self, CInstance* other)
{
    if (!(Game_Var(self, VAR_system_count) >= Game_Var(self, VAR_system_random) + PACER_DECIDE_AT)) return;
    const GameValue x = Game_X(self);
    const GameValue y = Game_Y(self);
    const GameValue px = PlayerX();
    const GameValue py = PlayerY();
    if (x + PACER_REACH_X > px && x - PACER_REACH_X < px && y - PACER_REACH_Y < py && y + PACER_REACH_Y > py &&
        Game_Var(self, VAR_attack_on) == 0)
    {
        Game_Var(self, VAR_attack_on) = 1;
        Game_Var(self, VAR_attack_count) = 0;
    }
    if (Game_Var(self, VAR_attack_on) == 0)
    {
        Game_Var(self, VAR_system_count) = 0;
        Game_Var(self, VAR_system_random) = PacerCycleDelay(self, other);
    }
}

void Attack(CInstance* self, CInstance* other)
{
    if (Game_Var(self, VAR_attack_on) != 1) return;
    GameValue& count = Game_Var(self, VAR_attack_count);
    count += Game_Global(VAR_slow_speed);
    if (Reached(self, other, count, 1)) FacePlayer(self);
    Game_SetBuiltin(self, BV_sprite_index, Game_Var(self, VAR_attack));
    for (int mark : PACER_SWINGS)
        if (Reached(self, other, count, mark)) Game_Sound(self, other, PACER_SWING_SOUND);
    if (Reached(self, other, count, PACER_LAST_AT)) Game_Sound(self, other, PACER_LAST_SOUND);
    if (Game_Builtin(self, BV_image_index) >= Game_Builtin(self, BV_image_number) - 1)
    {
        Game_Var(self, VAR_attack_on) = 0;
        Game_SetBuiltin(self, BV_sprite_index, Game_Var(self, VAR_stand));
    }
}

// One step of a walk to one side (side +1 right, -1 left): it moves only while the ground
// ahead holds within 32 pixels below its feet, and the walk ends once its count passes 60.
void Walk(CInstance* self, CInstance* other, GameVariable flag, int side)
{
    if (Game_Var(self, flag) != 1) return;
    const GameValue probeX = Game_X(self) + Game_Var(self, VAR_xsize) * side;
    const GameValue feet = Game_Y(self) + FeetBelow(self);
    bool ground = false;
    for (int depth : PACER_LEDGE_DEPTHS)
        if (!ground) ground = Solid(self, other, probeX, feet + depth);
    if (ground) MoveX(self, Stride(self) * side);
    GameValue& count = Game_Var(self, VAR_move_count);
    count += Game_Global(VAR_slow_speed);
    if (count > PACER_WALK_STEPS)
    {
        count = 0;
        Game_Var(self, flag) = 0;
        Game_SetBuiltin(self, BV_sprite_index, Game_Var(self, VAR_stand));
    }
}

// A wall beside the body (at its knees or its head) undoes a stride toward it.
void WallPush(CInstance* self, CInstance* other, int side)
{
    const GameValue probeX = Game_X(self) + HalfWidth(self) * side;
    const GameValue knees = Game_Y(self) + FeetBelow(self) - (Game_Var(self, VAR_move_speed) + 2);
    const GameValue head = Game_Y(self) - FeetBelow(self);
    if (Solid(self, other, probeX, knees) || Solid(self, other, probeX, head)) MoveX(self, Stride(self) * -side);
}

void Fall(CInstance* self, CInstance* other)
{
    GameValue& fall = Game_Var(self, VAR_gravity_C);
    const GameValue& slow = Game_Global(VAR_slow_speed);
    if (fall < Game_Var(self, VAR_gravity_MAX)) fall += Game_Var(self, VAR_gravity_P) * slow;
    Game_SetBuiltin(self, BV_y, Game_Y(self) + fall * slow);

    auto footSolid = [&] {
        const GameValue feet = Game_Y(self) + FeetBelow(self);
        return Solid(self, other, Game_X(self) - HalfWidth(self), feet) ||
               Solid(self, other, Game_X(self) + HalfWidth(self), feet);
    };
    if (footSolid())
    {
        // The first pass knows the feet are in the floor.
        for (int pass = 0; pass < PACER_FLOOR_PASSES; ++pass)
        {
            if (pass > 0 && !footSolid()) break;
            Game_SetBuiltin(self, BV_y, Game_Y(self) - PACER_FLOOR_LIFT);
            fall = 0;
        }
    }
    Game_SetBuiltin(self, BV_y, Game_Call(self, other, FN_round, Game_Y(self)));
}
} // namespace

void psl_Object_QVenemy_0_01_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_SetRecord(self, other, PACER_STATS, PACER_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_01)

// Without a player it holds still: it neither paces, attacks, walks nor falls.
void psl_Object_QVenemy_0_01_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Enemy_StepFrame(self, other, PACER_FRAME)) return;
    if (!Game_Exists(self, other, OBJ_player)) return;

    GameValue& count = Game_Var(self, VAR_count);
    count += 1;
    if (count == 1) FacePlayer(self);
    if (Game_Var(self, VAR_frame_on) == 1)
    {
        if (Game_Var(self, VAR_attack_on) == 0) Game_Var(self, VAR_system_count) += Game_Global(VAR_slow_speed);
        if (Reached(self, other, Game_Var(self, VAR_system_count), Game_Var(self, VAR_system_random) + PACER_WALK_AT))
            ChooseWalk(self);
    }
    DecideAttack(self, other);
    Attack(self, other);
    Walk(self, other, VAR_right_move, 1);
    WallPush(self, other, 1);
    Walk(self, other, VAR_left_move, -1);
    WallPush(self, other, -1);
    Fall(self, other);
    Game_SetBuiltin(self, BV_image_xscale, Game_Var(self, VAR_dir));
}

void psl_Object_QVenemy_0_01_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_DrawFrame(self, other, PACER_FRAME);
}
