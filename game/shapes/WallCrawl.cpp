// The wall crawl's escape, advance, sweep and turn.
#include "game/shapes/Travel.h"
#include "game/shapes/WallCrawl.h"

namespace
{
// The probe ring's radius and the sweep's reach, in pixels.
constexpr double CRAWL_PROBE_RADIUS = 5;
constexpr int CRAWL_SWEEP_REACH = 5;
// The sweep's last probe: 5 pixels away from the wall side.
constexpr int CRAWL_SWEEP_LAST = 10;
// Turning stops once the wall has been lost for more steps than this.
constexpr int CRAWL_TURN_STEPS = 4;
constexpr double CRAWL_TURN = 90;

void MoveTo(CInstance* self, const GameValue& x, const GameValue& y)
{
    Game_SetBuiltin(self, BV_x, x);
    Game_SetBuiltin(self, BV_y, y);
}

// The advance of one step along the heading.
GameValue Advance(CInstance* self, const GameWallCrawl& how, const GameValue& unit)
{
    GameValue d = unit * Game_Var(self, VAR_move_speed);
    if (how.slowMotion) d = d * Game_Global(VAR_slow_speed);
    return d;
}
// A sign of -1 takes back a step made with 1 only while `move_dir`, `move_speed` and the
// slow-motion rate are unchanged, so the undo has to come before any turn.
void StepAlong(CInstance* self, CInstance* other, const GameWallCrawl& how, double sign)
{
    const GameValue heading = Game_Var(self, VAR_move_dir);
    const GameValue dx = Advance(self, how, Game_Sin360(self, other, heading));
    const GameValue dy = Advance(self, how, Game_Cos360(self, other, heading));
    MoveTo(self, Game_X(self) + dx * sign, Game_Y(self) + dy * sign);
}
} // namespace

bool Game_WallCrawlProbe(CInstance* self, CInstance* other, const GameWallCrawl& how, const GameValue& px,
                         const GameValue& py)
{
    // The 360.0 keeps the division in floating point: 16 points lie 22.5 degrees apart, starting
    // straight down.
    const double step = 360.0 / how.probePoints;
    bool solid = false;
    // The ring is walked to its end even after a hit, so each call costs `probePoints` collision
    // tests.
    for (int i = 0; i < how.probePoints; ++i)
    {
        const GameValue a = i * step;
        if (Game_Script(psl_Script_TestCollision, self, other,
                        px + Game_Sin360(self, other, a) * CRAWL_PROBE_RADIUS,
                        py + Game_Cos360(self, other, a) * CRAWL_PROBE_RADIUS))
            solid = true;
    }
    return solid;
}

bool Game_WallCrawlEscape(CInstance* self, CInstance* other, const GameWallCrawl& how, int tries, double turn,
                          double widen)
{
    const GameValue x0 = Game_X(self), y0 = Game_Y(self);
    if (!Game_WallCrawlProbe(self, other, how, x0, y0)) return true;
    for (int n = 0; n < tries; ++n)
    {
        // Each try is measured from the start position, not from the try before. With turn 45 and
        // widen 1, try 0 lies 5 pixels straight down and try 2 lies 7 pixels to the right.
        const GameValue a = n * turn;
        const GameValue reach = CRAWL_PROBE_RADIUS + n * widen;
        MoveTo(self, x0 + Game_Sin360(self, other, a) * reach, y0 + Game_Cos360(self, other, a) * reach);
        if (!Game_WallCrawlProbe(self, other, how, Game_X(self), Game_Y(self))) return true;
    }
    return false;
}

void Game_WallCrawlStep(CInstance* self, CInstance* other, const GameWallCrawl& how)
{
    StepAlong(self, other, how, 1);

    // The sweep: from 5 pixels toward the wall side to 5 pixels away from it.
    const GameValue x1 = Game_X(self), y1 = Game_Y(self);
    const GameValue side = Game_Var(self, VAR_set_dir);
    int result = 0;
    // The offset toward the wall runs 5, 4, ... -5. The result at k = 0 decides nothing; k = 1
    // tells whether a wall is there, and from k = 2 on the first clear position is kept as the new
    // resting place, holding the crawler just off the wall.
    for (int k = 0; k <= CRAWL_SWEEP_LAST; ++k)
    {
        const GameValue heading = Game_Var(self, VAR_move_dir);
        if (side == 0 || side == 1)
        {
            // For side 0 and heading 90 (moving right) this gives 0, straight down: the crawler
            // walks on a floor.
            const GameValue w = side == 0 ? heading - CRAWL_TURN : heading + CRAWL_TURN;
            const GameValue reach = CRAWL_SWEEP_REACH - k;
            MoveTo(self, x1 + Game_Sin360(self, other, w) * reach, y1 + Game_Cos360(self, other, w) * reach);
        }
        const bool touching = Game_WallCrawlProbe(self, other, how, Game_X(self), Game_Y(self));
        if (k == 1 && !touching)
        {
            // No wall within reach: the sweep's shift is dropped and the lost step counted. Result
            // -1 marks an outer corner.
            Game_Var(self, VAR_not_collision) += 1;
            MoveTo(self, x1, y1);
            result = -1;
            break;
        }
        if (k >= 2)
        {
            // Reaching k = 2 means the ring touched at k = 1, so the wall is held and the count of
            // lost steps starts over.
            Game_Var(self, VAR_not_collision) = 0;
            if (!touching)
            {
                result = 0;
                break;
            }
        }
        if (k == CRAWL_SWEEP_LAST && touching)
        {
            // Still solid 5 pixels away from the wall side, so something blocks the way ahead. The
            // position goes back to x1, y1 so that the undo below starts from the end of the
            // advance.
            MoveTo(self, x1, y1);
            result = 1;
            break;
        }
    }

    // Lost steps 1 to 4 are undone and turned; from the fifth on the advance stands and the
    // crawler goes straight ahead, instead of turning on the spot for ever where there is no wall.
    // Result 0 also keeps its swept position.
    if (Game_Var(self, VAR_not_collision) > CRAWL_TURN_STEPS || result == 0) return;
    // Runs before `move_dir` changes, so it returns exactly to where the step began. A `set_dir`
    // other than 0 or 1 gets the undo but no turn.
    StepAlong(self, other, how, -1);
    GameValue& heading = Game_Var(self, VAR_move_dir);
    if (result == 1)
    {
        // A wall ahead: turn away from the wall side.
        if (side == 0)
            heading += CRAWL_TURN;
        else if (side == 1)
            heading -= CRAWL_TURN;
        return;
    }
    // An outer corner: turn toward the wall side.
    if (side == 1)
        heading += CRAWL_TURN;
    else if (side == 0 && !(how.keepDownward && Game_Script(psl_Script_dir360, self, other, heading) == 0))
        heading -= CRAWL_TURN;
}
