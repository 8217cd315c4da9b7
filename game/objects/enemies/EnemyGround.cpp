// The ground enemies' footing and pacing.
#include "game/objects/enemies/EnemyGround.h"
#include "game/shapes/PlayerPosition.h"

namespace
{
// A walk ends once its count passes this.
constexpr int GROUND_WALK_STEPS = 60;
// The ledge probes' depths below the feet, in the order they are tried.
constexpr int GROUND_LEDGE_DEPTHS[] = {32, 24, 16, 8, 0};
// The floor lifts the body half a pixel at a time, at most this many times a step.
constexpr int GROUND_FLOOR_PASSES = 16;
// 16 passes of half a pixel lift the body 8 pixels at most, as far as a fall at the gravity_MAX of
// 8 sinks it in one step at a slow_speed of 1.
constexpr double GROUND_FLOOR_LIFT = 0.5;

// These sizes put the side probes 8 pixels from the origin and the feet 32 below it (8 + 48 / 2).
// The looks stand and run, attack_on and gravity_P are not among the rows, so they must be set
// elsewhere before the walks, the pacing or the fall read them.
constexpr GameStartValue GROUND_BODY_VALUES[] = {
    {VAR_collision_Tiles, 0, GameStartKind::Computed, Game_StartCollisionMap},
    {VAR_xsize, 16},
    {VAR_ysize, 48},
    {VAR_hotspot, 8},
    {VAR_count, 0},
    {VAR_frame_on, 0},
    {VAR_move_speed, 2},
    {VAR_system_count, 0},
    {VAR_system_random, 0, GameStartKind::Computed, EnemyGround_CycleDelay},
    {VAR_player_distance, 64},
    {VAR_left_move, 0},
    {VAR_right_move, 0},
    {VAR_dir, 1},
    {VAR_move_count, 0},
    {VAR_gravity_C, 0},
    {VAR_gravity_MAX, 8},
};

constexpr GameStartValue GROUND_STANDING_UNREAD_VALUES[] = {
    {VAR_xsize, 16},
    {VAR_ysize, 48},
    {VAR_hotspot, 8},
    {VAR_move_speed, 2},
    {VAR_player_distance, 64},
    {VAR_left_move, 0},
    {VAR_right_move, 0},
    {VAR_move_count, 0},
    {VAR_gravity_C, 0},
    {VAR_gravity_MAX, 8},
    {VAR_gravity_P, 0.25},
    {VAR_left_dash, 0},
    {VAR_right_dash, 0},
};

// Sets one side's flag and the running look. The other side's flag and move_count stay as they
// are, and both walks share that one count.
void StartWalk(CInstance* self, GameVariable side)
{
    Game_Var(self, side) = 1;
    Game_SetBuiltin(self, BV_sprite_index, Game_Var(self, VAR_run));
}
} // namespace

void EnemyGround_SetRecord(CInstance* self, CInstance* other, const EnemyStats& stats)
{
    Enemy_SetRecord(self, other, stats, GROUND_BODY_VALUES);
}

void EnemyGround_SetBaseRecord(CInstance* self, CInstance* other, const EnemyBaseStats& stats)
{
    Enemy_SetBaseRecord(self, other, stats, GROUND_BODY_VALUES);
}

void EnemyGround_SetStandingUnread(CInstance* self, CInstance* other)
{
    Game_SetStartValues(self, other, GROUND_STANDING_UNREAD_VALUES);
}

bool EnemyGround_Solid(CInstance* self, CInstance* other, const GameValue& px, const GameValue& py)
{
    return Game_Script(psl_Script_TestCollision, self, other, px, py) > 0.5;
}
// A plain comparison for equality would not do, since a counter growing by a fraction can step
// over its mark, as from 59.8 to 60.1.
bool EnemyGround_Reached(CInstance* self, CInstance* other, const GameValue& counter, const GameValue& mark)
{
    return Game_Script(psl_Script_slow_round, self, other, counter, mark).Bool();
}
// Rounding a draw from 0 to 15 gives the two end values half as often as the others, because only
// half a unit of the range rounds to each of them.
GameValue EnemyGround_CycleDelay(CInstance* self, CInstance* other)
{
    return Game_Call(self, other, FN_round, Game_Call(self, other, FN_random_range, 0, 15));
}

void EnemyGround_MoveX(CInstance* self, const GameValue& dx)
{
    Game_SetBuiltin(self, BV_x, Game_X(self) + dx);
}
GameValue EnemyGround_Stride(CInstance* self)
{
    return Game_Var(self, VAR_move_speed) * Game_Global(VAR_slow_speed);
}
GameValue EnemyGround_HalfWidth(CInstance* self)
{
    return Game_Var(self, VAR_xsize) / 2;
}
GameValue EnemyGround_FeetBelow(CInstance* self)
{
    return Game_Var(self, VAR_hotspot) + Game_Var(self, VAR_ysize) / 2;
}

// The sign of dir runs opposite to the side used by the walks: dir 1 looks towards smaller x,
// while side 1 moves towards greater x.
void EnemyGround_FacePlayer(CInstance* self)
{
    const GameValue px = Player_X();
    if (Game_X(self) > px) Game_Var(self, VAR_dir) = 1;
    if (Game_X(self) < px) Game_Var(self, VAR_dir) = -1;
}

// With a distance of 64 and the enemy at 300, a player at 200 is too far (236 is above 200) and it
// walks left towards her; a player at 250 is too near and it walks right, away from her.
void EnemyGround_ChooseWalk(CInstance* self)
{
    const GameValue x = Game_X(self);
    const GameValue px = Player_X();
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

void EnemyGround_Walk(CInstance* self, CInstance* other, GameVariable flag, int side)
{
    if (Game_Var(self, flag) != 1) return;
    // The probe lies a whole body width from the origin, 8 pixels beyond the edge of a body 16
    // wide, so a ledge is noticed before the body is over it.
    const GameValue probeX = Game_X(self) + Game_Var(self, VAR_xsize) * side;
    const GameValue feet = Game_Y(self) + EnemyGround_FeetBelow(self);
    bool ground = false;
    // Any solid depth is enough, so a drop of up to 32 pixels can still be walked down. Once one
    // is found no further probe is made.
    for (int depth : GROUND_LEDGE_DEPTHS)
        if (!ground) ground = EnemyGround_Solid(self, other, probeX, feet + depth);
    if (ground) EnemyGround_MoveX(self, EnemyGround_Stride(self) * side);
    GameValue& count = Game_Var(self, VAR_move_count);
    // The count grows even when the ledge holds the body still, so a blocked walk ends as well. At
    // a slow_speed of 1 a walk lasts 61 steps, up to 122 pixels at a speed of 2.
    count += Game_Global(VAR_slow_speed);
    if (count > GROUND_WALK_STEPS)
    {
        count = 0;
        Game_Var(self, flag) = 0;
        Game_SetBuiltin(self, BV_sprite_index, Game_Var(self, VAR_stand));
    }
}

// Makes two probes at the body's edge and at most one push a call, so a deep overlap takes several
// steps to leave. The low probe is raised by reach because one right at the feet would take the
// floor for a wall: with feet at 32 and a reach of 4 it lies 28 below the origin, and the upper
// one 32 above.
void EnemyGround_WallPush(CInstance* self, CInstance* other, int side, const GameValue& reach,
                          const GameValue& push)
{
    const GameValue probeX = Game_X(self) + EnemyGround_HalfWidth(self) * side;
    const GameValue low = Game_Y(self) + EnemyGround_FeetBelow(self) - reach;
    const GameValue head = Game_Y(self) - EnemyGround_FeetBelow(self);
    if (EnemyGround_Solid(self, other, probeX, low) || EnemyGround_Solid(self, other, probeX, head))
        EnemyGround_MoveX(self, push * -side);
}

void EnemyGround_Pace(CInstance* self, CInstance* other, int walkAt)
{
    GameValue& count = Game_Var(self, VAR_count);
    // Grows by a whole 1 whatever slow_speed is, and ahead of the view test, so the first facing
    // happens even out of view.
    count += 1;
    if (count == 1) EnemyGround_FacePlayer(self);
    if (Game_Var(self, VAR_frame_on) != 1) return;
    if (Game_Var(self, VAR_attack_on) == 0) Game_Var(self, VAR_system_count) += Game_Global(VAR_slow_speed);
    // system_count is not set back here; EnemyGround_StandingAttack does that when an attack ends,
    // which lets the mark be reached again.
    if (EnemyGround_Reached(self, other, Game_Var(self, VAR_system_count), Game_Var(self, VAR_system_random) + walkAt))
        EnemyGround_ChooseWalk(self);
}

// The wall tests run whether or not a walk is under way. Pushing back one stride undoes exactly
// the step just taken into a wall, and the right side is settled before the left walk probes from
// the new x.
void EnemyGround_WalkBothWays(CInstance* self, CInstance* other)
{
    const GameValue reach = Game_Var(self, VAR_move_speed) + 2;
    EnemyGround_Walk(self, other, VAR_right_move, 1);
    EnemyGround_WallPush(self, other, 1, reach, EnemyGround_Stride(self));
    EnemyGround_Walk(self, other, VAR_left_move, -1);
    EnemyGround_WallPush(self, other, -1, reach, EnemyGround_Stride(self));
}

// The pose comes before the firing and the end is tested last, so the shot still happens when
// fireAt and endAt fall on the same step.
bool EnemyGround_StandingAttack(CInstance* self, CInstance* other, const EnemyGroundAttack& attack)
{
    GameValue& count = Game_Var(self, VAR_attack_count);
    count += Game_Global(VAR_slow_speed);
    if (EnemyGround_Reached(self, other, count, attack.poseAt))
    {
        Game_SetBuiltin(self, BV_sprite_index, Game_Var(self, attack.pose));
        Game_SetBuiltin(self, BV_image_index, 0);
    }
    if (EnemyGround_Reached(self, other, Game_Var(self, VAR_attack_count), attack.fireAt))
        attack.fire(self, other);
    if (!(Game_Var(self, VAR_attack_count) >= attack.endAt)) return false;
    Game_Var(self, VAR_attack_count) = 0;
    Game_Var(self, VAR_attack_on) = 0;
    Game_SetBuiltin(self, BV_sprite_index, Game_Var(self, VAR_stand));
    // A negative count acts as the rest: a draw of 50 leaves -50, which has to be counted off
    // before the normal wait begins.
    Game_Var(self, VAR_system_count) =
        GameValue(0) - Game_Call(self, other, FN_round,
                                 Game_Call(self, other, FN_random_range, attack.restLeast, attack.restMost));
    return true;
}

// Both the growth of the fall and the movement are scaled by slow_speed. The limit is tested
// before the addition, so the speed can pass it by less than one increment; at 0.25 a step it
// reaches 8 exactly after 32 steps.
void EnemyGround_Fall(CInstance* self)
{
    GameValue& fall = Game_Var(self, VAR_gravity_C);
    const GameValue& slow = Game_Global(VAR_slow_speed);
    if (fall < Game_Var(self, VAR_gravity_MAX)) fall += Game_Var(self, VAR_gravity_P) * slow;
    Game_SetBuiltin(self, BV_y, Game_Y(self) + fall * slow);
}

// Probes only the two bottom corners, not the middle, so one foot on a ledge is enough to hold the
// body up.
bool EnemyGround_FeetInFloor(CInstance* self, CInstance* other)
{
    const GameValue feet = Game_Y(self) + EnemyGround_FeetBelow(self);
    return EnemyGround_Solid(self, other, Game_X(self) - EnemyGround_HalfWidth(self), feet) ||
           EnemyGround_Solid(self, other, Game_X(self) + EnemyGround_HalfWidth(self), feet);
}

void EnemyGround_LiftOutOfFloor(CInstance* self, CInstance* other)
{
    // The first pass knows the feet are in the floor.
    for (int pass = 0; pass < GROUND_FLOOR_PASSES; ++pass)
    {
        // The first pass lifts without asking, so the caller must have found the feet in the floor
        // already; called in the air it would still raise the body by half a pixel and stop its
        // fall.
        if (pass > 0 && !EnemyGround_FeetInFloor(self, other)) break;
        Game_SetBuiltin(self, BV_y, Game_Y(self) - GROUND_FLOOR_LIFT);
        Game_Var(self, VAR_gravity_C) = 0;
    }
}

// Does not advance the wait itself, so system_count has to be grown by the caller. An attack set
// here takes its first step at once, and the attack_on test keeps a running one from being started
// again.
void EnemyGround_StandingCycle(CInstance* self, CInstance* other, int idleSteps,
                               const EnemyGroundAttack& attack)
{
    if (EnemyGround_Reached(self, other, Game_Var(self, VAR_system_count),
                            Game_Var(self, VAR_system_random) + idleSteps) &&
        Game_Var(self, VAR_attack_on) == 0)
        Game_Var(self, VAR_attack_on) = 1;
    if (Game_Var(self, VAR_attack_on) == 1) EnemyGround_StandingAttack(self, other, attack);
    Game_SetBuiltin(self, BV_y, Game_Call(self, other, FN_round, Game_Y(self)));
    Game_SetBuiltin(self, BV_image_xscale, Game_Var(self, VAR_dir));
}
