// The walkers' pacing and gravity over the ground enemies' probes.
#include "game/objects/enemies/EnemyWalker.h"
#include "game/shapes/PlayerPosition.h"

namespace
{
// Compared with a count that grows by `slow_speed`, so at a factor of 0.5 a walk lasts about twice
// as many steps.
constexpr int WALKER_WALK_STEPS = 60;
// The ledge probes' depths below the feet, in the order they are tried.
constexpr int WALKER_LEDGE_DEPTHS[] = {32, 24, 16, 8, 0};

void StartWalkerWalk(CInstance* self, GameVariable side)
{
    Game_Var(self, side) = 1;
    Game_Var(self, VAR_sprite_anim) = Game_Var(self, VAR_run);
}
} // namespace

// With x 300 and the player at 200, a distance of 150 gives 150 < 200 and a walk right, away from
// her; a distance of 60 gives 240 > 200 and a walk left, toward her. `dir` is set even when no
// walk starts.
void EnemyWalker_ChooseWalk(CInstance* self)
{
    const GameValue x = Game_X(self);
    const GameValue px = Player_X();
    const GameValue keep = Game_Var(self, VAR_player_distance);
    if (x > px)
    {
        if (x - keep < px) StartWalkerWalk(self, VAR_right_move);
        if (x - keep > px) StartWalkerWalk(self, VAR_left_move);
        Game_Var(self, VAR_dir) = 1;
    }
    else
    {
        if (x + keep < px) StartWalkerWalk(self, VAR_right_move);
        if (x + keep > px) StartWalkerWalk(self, VAR_left_move);
        Game_Var(self, VAR_dir) = -1;
    }
}

void EnemyWalker_Walk(CInstance* self, CInstance* other, GameVariable flag, int side)
{
    if (!Game_Var(self, flag)) return;
    const GameValue probeX = Game_X(self) + Game_Var(self, VAR_xsize) * side;
    const GameValue feet = Game_Y(self) + EnemyGround_FeetBelow(self);
    bool ground = false;
    // One solid probe is enough, so it can walk off a low step but stops at a deeper drop.
    for (int depth : WALKER_LEDGE_DEPTHS)
        if (!ground) ground = EnemyGround_Solid(self, other, probeX, feet + depth);
    // At a ledge only the movement stops: the count below still runs, so the walk ends on time.
    if (ground) EnemyGround_MoveX(self, EnemyGround_Stride(self) * side);
    GameValue& count = Game_Var(self, VAR_move_count);
    count += Game_Global(VAR_slow_speed);
    if (count > WALKER_WALK_STEPS)
    {
        count = 0;
        Game_Var(self, flag) = 0;
        Game_Var(self, VAR_sprite_anim) = Game_Var(self, VAR_stand);
    }
}

void EnemyWalker_WalkBothWays(CInstance* self, CInstance* other)
{
    const GameValue reach = Game_Var(self, VAR_move_speed) + 2;
    EnemyWalker_Walk(self, other, VAR_right_move, 1);
    // Runs whether or not the walk's flag is set, and before the left walk reads x.
    EnemyGround_WallPush(self, other, 1, reach, EnemyGround_Stride(self));
    EnemyWalker_Walk(self, other, VAR_left_move, -1);
    EnemyGround_WallPush(self, other, -1, reach, EnemyGround_Stride(self));
}

void EnemyWalker_Gravity(CInstance* self, CInstance* other)
{
    EnemyGround_Fall(self);
    // Tested after the fall, so a floor entered in this step is left before `y` is rounded.
    if (EnemyGround_FeetInFloor(self, other)) EnemyGround_LiftOutOfFloor(self, other);
    Game_SetBuiltin(self, BV_y, Game_Call(self, other, FN_round, Game_Y(self)));
}
