// Body collision: screen lock, slopes and walls after the horizontal move; ceiling and floor
// after the vertical move. Every probe is a point on the edges of the player's collision box,
// tested with TestCollision; each correction loop has a fixed bound, so a body stuck in solid
// ground (or at a position that is not a number) never holds the step.
#include "game/objects/player/Player.h"
#include "game/shapes/GameConstants.h"

namespace
{
// A locked screen keeps `x` this far inside both edges of the view.
constexpr int SCREEN_LOCK_MARGIN = 8;
// Pixels the slope following sinks the feet before lifting them back: 4, or 6 while
// sliding or dashing.
constexpr int SNAP_DEPTH = 4;
constexpr int SNAP_DEPTH_FAST = 6;
// Most pixels one wall push-out, one ceiling push and one floor lift move the body.
constexpr int WALL_PUSH_OUT = 10;
constexpr int CEILING_PUSH = 33;
constexpr int FLOOR_LIFT = 17;

// The four wall probes on one side (`bbox_right` or `bbox_left`), in their order: low, top,
// upper middle, lower middle; the two upper ones drop with the slide's low profile. The first
// solid one answers.
bool BodyWallHit(CInstance* self, CInstance* other, GameBuiltinVariable side)
{
    const GameValue px = Game_Builtin(self, side);
    const GameValue lowered = Game_Var(self, VAR_sliding_box2);
    return Player_Solid(self, other, px, Game_Builtin(self, BV_bbox_bottom) - 8) ||
           Player_Solid(self, other, px, Game_Builtin(self, BV_bbox_top) + 4 + lowered) ||
           Player_Solid(self, other, px, Game_Builtin(self, BV_bbox_top) + 16 + GameValue(0.6) * lowered) ||
           Player_Solid(self, other, px, Game_Builtin(self, BV_bbox_bottom) - 20);
}

// A side hit takes the step's horizontal move back and stops the run; then the body is pushed
// away from the wall a whole pixel at a time, at most WALL_PUSH_OUT pixels.
void BodyWall(CInstance* self, CInstance* other, const PlayerStep& step, GameBuiltinVariable side, int away)
{
    if (!BodyWallHit(self, other, side)) return;
    Game_SetBuiltin(self, BV_x, Game_Builtin(self, BV_x) - step.horizontalMove);
    Game_Var(self, VAR_velocity_A) = 0;
    for (int i = 0; i < WALL_PUSH_OUT; ++i)
    {
        if (!BodyWallHit(self, other, side)) break;
        Game_SetBuiltin(self, BV_x, Game_Builtin(self, BV_x) + away);
        Game_SetBuiltin(self, BV_x, Game_Call(self, other, FN_round, Game_Builtin(self, BV_x)));
    }
}

// Whether either top corner, or either bottom corner, is solid.
bool BodyTopHit(CInstance* self, CInstance* other)
{
    const GameValue top = Game_Builtin(self, BV_bbox_top);
    return Player_Solid(self, other, Game_Builtin(self, BV_bbox_right), top) ||
           Player_Solid(self, other, Game_Builtin(self, BV_bbox_left), top);
}
bool BodyBottomHit(CInstance* self, CInstance* other)
{
    const GameValue bottom = Game_Builtin(self, BV_bbox_bottom);
    return Player_Solid(self, other, Game_Builtin(self, BV_bbox_right), bottom) ||
           Player_Solid(self, other, Game_Builtin(self, BV_bbox_left), bottom);
}

// The screen lock: while `scroll` locks the screen, `x` stays inside the view that `gauge`
// last saw.
void BodyScreenLock(CInstance* self, CInstance* other)
{
    const int32_t scroll = Game_Object(OBJ_scroll);
    if (!Game_Exists(self, other, OBJ_scroll) || !Game_VarOf(scroll, VAR_wall_mode)) return;
    const GameValue view = Game_VarOf(Game_Object(OBJ_gauge), VAR_xx);
    if (view + SCREEN_LOCK_MARGIN > Game_Builtin(self, BV_x))
        Game_SetBuiltin(self, BV_x, view + SCREEN_LOCK_MARGIN);
    if (view + (GAME_VIEW_WIDTH - SCREEN_LOCK_MARGIN) < Game_Builtin(self, BV_x))
        Game_SetBuiltin(self, BV_x, view + (GAME_VIEW_WIDTH - SCREEN_LOCK_MARGIN));
}

// Slope following: a moving body on the ground sinks by the snap depth and rises back pixel
// by pixel until its feet are free; `sloop` keeps how far above the start the feet ended up.
// A rise of the snap depth - 1 or more keeps the old `y`.
void BodySlope(CInstance* self, CInstance* other)
{
    GameValue& sloop = Game_Var(self, VAR_sloop);
    sloop = 0;
    int lift = 0;
    int snap = SNAP_DEPTH;
    const bool follows = (Game_Var(self, VAR_ground_D) == 0 && Game_Var(self, VAR_velocity_A) != 0) ||
                         Game_Var(self, VAR_sliding) == 1 || Game_Var(self, VAR_platform_move) == 1;
    if (follows)
    {
        const GameValue y0 = Game_Builtin(self, BV_y);
        if (Game_Var(self, VAR_sliding) == 1) snap = SNAP_DEPTH_FAST;
        if (Game_Var(self, VAR_dash_mode) == 1) snap = SNAP_DEPTH_FAST;
        Game_SetBuiltin(self, BV_y, y0 + snap);
        for (int i = 0; i <= 2 * snap; ++i)
        {
            const GameValue bottom = Game_Builtin(self, BV_bbox_bottom);
            if (!Player_Solid(self, other, Game_Builtin(self, BV_bbox_right), bottom) &&
                !Player_Solid(self, other, Game_Builtin(self, BV_bbox_left), bottom) &&
                !Player_Solid(self, other, Game_Builtin(self, BV_x), bottom))
                break;
            Game_SetBuiltin(self, BV_y, Game_Builtin(self, BV_y) - 1);
            lift += 1;
            sloop += 1;
            if (lift >= 2 * snap - 1) Game_SetBuiltin(self, BV_y, y0);
        }
    }
    sloop -= snap;
    if (sloop < 0) sloop = 0;
}
} // namespace

void Player_Walls(CInstance* self, CInstance* other, PlayerStep& step)
{
    BodyScreenLock(self, other);
    BodySlope(self, other);
    BodyWall(self, other, step, BV_bbox_right, -1);
    BodyWall(self, other, step, BV_bbox_left, 1);
}

void Player_CeilingAndFloor(CInstance* self, CInstance* other)
{
    // The ceiling pushes the body down and leaves its upward speed: the push repeats each
    // step until gravity turns the speed.
    if (BodyTopHit(self, other))
        for (int i = 0; i < CEILING_PUSH; ++i)
        {
            if (!BodyTopHit(self, other)) break;
            Game_SetBuiltin(self, BV_y, Game_Builtin(self, BV_y) + 1);
        }
    // The floor lifts a body moving down or standing, and stops its fall.
    if (Game_Var(self, VAR_gravity_C) >= 0 && BodyBottomHit(self, other))
    {
        for (int i = 0; i < FLOOR_LIFT; ++i)
        {
            if (!BodyBottomHit(self, other)) break;
            Game_SetBuiltin(self, BV_y, Game_Builtin(self, BV_y) - 1);
        }
        Game_Var(self, VAR_gravity_C) = 0;
    }
}
