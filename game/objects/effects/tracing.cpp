// The wall crawlers: the tracing object, which hugs the ground's outline with a fine probe,
// and the tracing smoke, a puff made in pairs that creeps along the ground at the game's time
// scale with a coarse probe and ends with its animation.
#include "game/runtime/Game_Runtime.h"
#include "game/runtime/Game_StartValues.h"
#include "game/shapes/AnimateOnce.h"
#include "game/shapes/WallCrawl.h"

namespace
{
constexpr GameStartKind COMPUTED = GameStartKind::Computed;

// The tracing object: a 16-point probe, escape along a spiral of 100 tries turning 22.5° and
// widening one pixel a try.
constexpr GameWallCrawl TRACING_CRAWL{};
constexpr int TRACING_ESCAPE_TRIES = 100;
constexpr double TRACING_ESCAPE_TURN = 22.5;
constexpr double TRACING_ESCAPE_WIDEN = 1;
constexpr GameStartValue TRACING_START_VALUES[] = {
    {VAR_collision_Tiles, 0, COMPUTED, Game_StartCollisionMap},
    {VAR_set_dir, 1},
    {VAR_move_dir, 0},
    {VAR_move_speed, 3},
    {VAR_not_collision, 0},
};

// The smoke: a 4-point probe, 25 escape tries on a square spiral widening 4 pixels a try,
// motion at the slow-motion rate, and no turn toward the wall while falling straight down
// with the wall on the `set_dir` 0 side.
constexpr GameWallCrawl SMOKE_CRAWL{.probePoints = 4, .slowMotion = true, .keepDownward = true};
constexpr int SMOKE_ESCAPE_TRIES = 25;
constexpr double SMOKE_ESCAPE_TURN = 90;
constexpr double SMOKE_ESCAPE_WIDEN = 4;
constexpr double SMOKE_SCALE = 0.5;
constexpr GameStartValue SMOKE_START_VALUES[] = {
    {VAR_collision_Tiles, 0, COMPUTED, Game_StartCollisionMap},
    {VAR_set_dir, 0},
    {VAR_move_dir, 0},
    {VAR_move_speed, 3},
    {VAR_not_collision, 0},
    {VAR_kabe_out, 0},
};
} // namespace

GAME_PRECREATE_INHERITED(tracing_ob)

void psl_Object_tracing_ob_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetStartValues(self, other, TRACING_START_VALUES);
}

// No pause, time stop or slow motion holds it.
void psl_Object_tracing_ob_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_WallCrawlEscape(self, other, TRACING_CRAWL, TRACING_ESCAPE_TRIES, TRACING_ESCAPE_TURN,
                         TRACING_ESCAPE_WIDEN);
    Game_WallCrawlStep(self, other, TRACING_CRAWL);
}

GAME_PRECREATE_INHERITED(tracing_smoke)

void psl_Object_tracing_smoke_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetStartValues(self, other, SMOKE_START_VALUES);
}

// Moves and animates through the pause too.
void psl_Object_tracing_smoke_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    // The escape runs until the smoke has once been found clear of the ground.
    if (Game_Var(self, VAR_kabe_out) == 0 &&
        Game_WallCrawlEscape(self, other, SMOKE_CRAWL, SMOKE_ESCAPE_TRIES, SMOKE_ESCAPE_TURN,
                             SMOKE_ESCAPE_WIDEN))
        Game_Var(self, VAR_kabe_out) = 1;
    Game_Script(psl_Script_slow_motion, self, other);
    Game_WallCrawlStep(self, other, SMOKE_CRAWL);
    Game_SetBuiltin(self, BV_image_xscale, SMOKE_SCALE);
    Game_SetBuiltin(self, BV_image_yscale, SMOKE_SCALE);
    Game_AnimateOnceEnd(self, other);
}
