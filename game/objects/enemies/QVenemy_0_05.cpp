// The surface crawler the launcher releases: it runs along the collision tiles' floors, walls
// and ceilings with the surface kept on one side of its heading (`set_dir`), turning a
// quarter at inner and outer corners, and flies straight on once no surface has been near for
// five steps. Released inside a wall it first works itself free. The weapons pass through it;
// it removes itself once it has left the view or hurt the player. Its drawing angle follows
// its recent path.
#include "game/shapes/EnemyShot.h"
#include "game/shapes/HeadingMove.h"
#include "game/shapes/Travel.h"
#include "game/shapes/WallCrawl.h"

namespace
{
constexpr int CRAWLER_SPRITE = 265;
constexpr int CRAWLER_WHITE = 16777215;

constexpr EnemyStats CRAWLER_STATS = {20, ENEMY_SHOT_ID, 16, 2, nullptr, 1, 2, ENEMY_SHOT_INVINCIBLE};
constexpr GameStartValue CRAWLER_START_VALUES[] = {
    {VAR_collision_Tiles, 0, GameStartKind::Computed, Game_StartCollisionMap},
    {VAR_set_dir, 1},
    {VAR_move_dir, 0},
    {VAR_move_speed, 2},
    {VAR_not_collision, 0},
    {VAR_afterarray_x, 0, GameStartKind::Array},
    {VAR_afterarray_y, 0, GameStartKind::Array},
    {VAR_angle, 0},
    {VAR_angle2, 0},
    {VAR_kabe_out, 0},
};
// It waits far off, and a room transition holds it too.
constexpr EnemyShotFrame CRAWLER_FRAME = {true, true};

// The probe tests the four points 5 pixels below, right of, above and left of a point.
constexpr GameWallCrawl CRAWLER_PROBE = {.probePoints = 4};
// Stuck in a wall it tries this many places, the first 5 pixels away and each further one
// this much further, turning a quarter each time (down, right, up, left).
constexpr int CRAWLER_FREEING_TRIES = 25;
constexpr double CRAWLER_FREEING_GROWTH = 4;
// The surface search's offsets run from this far toward the surface side (k = 0) to as far
// away from it (k = 10).
constexpr int CRAWLER_SEARCH_REACH = 5;
constexpr int CRAWLER_SEARCH_LAST = 10;
// After this many steps in a row with no surface close it stops turning and flies on.
constexpr int CRAWLER_TURNS_IN_AIR = 4;
constexpr int CRAWLER_QUARTER = 90;
// Its drawing angle: radians to degrees as the game writes the factor (180 / 3.14), and the
// most it turns in a step.
constexpr double CRAWLER_DEGREES = 57.324840764;
constexpr int CRAWLER_ANGLE_RATE = 9;
// The path it remembers, newest first, and the sprite's offset along the drawing angle.
constexpr int CRAWLER_HISTORY_LAST = 4;
constexpr int CRAWLER_SPRITE_OFFSET = 5;

// The surface search's answer.
enum class CrawlerSurface
{
    Outer, // nothing solid close on the surface side
    Along, // hugging the surface
    Inner, // solid even away from the surface side
};

void CrawlerPlace(CInstance* self, const GameValue& x, const GameValue& y)
{
    Game_SetBuiltin(self, BV_x, x);
    Game_SetBuiltin(self, BV_y, y);
}

// Whether any of the four points around self is solid; all four are always tested.
bool CrawlerProbe(CInstance* self, CInstance* other)
{
    return Game_WallCrawlProbe(self, other, CRAWLER_PROBE, Game_X(self), Game_Y(self));
}

// Stands clear (`kabe_out` 1) where it is, or at the first clear place of its tries; with
// none clear it is left at the last (101 pixels below) and tries again next step.
void CrawlerFree(CInstance* self, CInstance* other)
{
    if (Game_WallCrawlEscape(self, other, CRAWLER_PROBE, CRAWLER_FREEING_TRIES, CRAWLER_QUARTER,
                             CRAWLER_FREEING_GROWTH))
        Game_Var(self, VAR_kabe_out) = 1;
}

// One stride along its heading at the game's speed (back again with sign -1).
void CrawlerStride(CInstance* self, CInstance* other, int sign)
{
    const GameValue& dir = Game_Var(self, VAR_move_dir);
    const GameValue step = Game_Var(self, VAR_move_speed) * Game_Global(VAR_slow_speed) * sign;
    Game_HeadingMove(self, other, dir, step);
}

// The heading of the surface side: a quarter clockwise of the heading with `set_dir` 0,
// counter-clockwise with 1.
GameValue CrawlerSide(CInstance* self)
{
    const GameValue& dir = Game_Var(self, VAR_move_dir);
    return Game_Var(self, VAR_set_dir) == 0 ? dir - CRAWLER_QUARTER : dir + CRAWLER_QUARTER;
}

// From the anchor (its place after the move) it tries the offsets from 5 pixels toward the
// surface side to 5 away from it. Clear already 4 pixels toward it is an outer corner (back
// on the anchor, one more step in the air); clear at 3 toward or further away it stays there,
// hugging the surface; solid even 5 away is an inner corner (back on the anchor).
CrawlerSurface CrawlerSearch(CInstance* self, CInstance* other)
{
    const GameValue anchorX = Game_X(self);
    const GameValue anchorY = Game_Y(self);
    const GameValue side = CrawlerSide(self);
    const GameValue sx = Game_Sin360(self, other, side);
    const GameValue sy = Game_Cos360(self, other, side);
    for (int k = 0; k <= CRAWLER_SEARCH_LAST; ++k)
    {
        const GameValue reach = CRAWLER_SEARCH_REACH - k;
        CrawlerPlace(self, anchorX + sx * reach, anchorY + sy * reach);
        const bool hit = CrawlerProbe(self, other);
        if (k == 1 && !hit)
        {
            Game_Var(self, VAR_not_collision) += 1;
            CrawlerPlace(self, anchorX, anchorY);
            return CrawlerSurface::Outer;
        }
        if (k >= 2)
        {
            Game_Var(self, VAR_not_collision) = 0;
            if (!hit) return CrawlerSurface::Along;
        }
        if (k == CRAWLER_SEARCH_LAST && hit)
        {
            CrawlerPlace(self, anchorX, anchorY);
            return CrawlerSurface::Inner;
        }
    }
    return CrawlerSurface::Along;
}

// At a corner, while a surface was near lately, the move is undone and it turns a quarter:
// away from the surface side at an inner corner, toward it at an outer one.
void CrawlerTurn(CInstance* self, CInstance* other, CrawlerSurface surface)
{
    if (surface == CrawlerSurface::Along || Game_Var(self, VAR_not_collision) > CRAWLER_TURNS_IN_AIR) return;
    CrawlerStride(self, other, -1);
    const bool sideAtMinusQuarter = Game_Var(self, VAR_set_dir) == 0;
    const bool away = surface == CrawlerSurface::Inner;
    Game_Var(self, VAR_move_dir) += (sideAtMinusQuarter == away) ? CRAWLER_QUARTER : -CRAWLER_QUARTER;
}

// The drawing angle points from here back along the remembered path, a quarter turned, and
// the drawn angle follows it by at most 9 degrees a step.
void CrawlerAim(CInstance* self, CInstance* other)
{
    const GameValue& pastX = Game_Var(self, VAR_afterarray_x);
    if (Game_Call(self, other, FN_array_length_1d, pastX) < 2) return;
    const GameValue& pastY = Game_Var(self, VAR_afterarray_y);
    const GameValue heading = Game_Call(self, other, FN_arctan2, Game_Element(pastX, 1) - Game_X(self),
                                        Game_Element(pastY, 1) - Game_Y(self)) *
                              CRAWLER_DEGREES;
    Game_Var(self, VAR_angle) =
        Game_Var(self, VAR_set_dir) == 0 ? heading + CRAWLER_QUARTER : heading - CRAWLER_QUARTER;
    Game_Var(self, VAR_angle2) = Game_Script(psl_Script_homing360, self, other, Game_Var(self, VAR_angle2),
                                             Game_Var(self, VAR_angle), CRAWLER_ANGLE_RATE);
}

void CrawlerRemember(CInstance* self, CInstance* other, GameVariable history, const GameValue& value)
{
    GameValue& past = Game_Var(self, history);
    past = Game_Script(psl_Script_array_shift, self, other, past, 0, CRAWLER_HISTORY_LAST);
    Game_SetElement(past, 0, value);
}
} // namespace

void psl_Object_QVenemy_0_05_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    EnemyShot_SetRecord(self, other, CRAWLER_STATS, CRAWLER_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_05)

void psl_Object_QVenemy_0_05_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    // Working free of a wall comes before every gate.
    if (Game_Var(self, VAR_kabe_out) == 0) CrawlerFree(self, other);
    if (!EnemyShot_StepFrame(self, other, CRAWLER_FRAME)) return;
    CrawlerStride(self, other, 1);
    CrawlerTurn(self, other, CrawlerSearch(self, other));
    CrawlerAim(self, other);
    Game_StepGateLeftView(self, other, 0, 0);
    CrawlerRemember(self, other, VAR_afterarray_x, Game_X(self));
    CrawlerRemember(self, other, VAR_afterarray_y, Game_Y(self));
    EnemyShot_EndOnContact(self, other);
}

// Its path is let go.
void psl_Object_QVenemy_0_05_Destroy_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    Game_Var(self, VAR_afterarray_x) = 0;
    Game_Var(self, VAR_afterarray_y) = 0;
}

void psl_Object_QVenemy_0_05_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const GameValue angle = Game_Var(self, VAR_angle2);
    Game_Call(self, other, FN_draw_sprite_ext, CRAWLER_SPRITE, Game_Builtin(self, BV_image_index),
              Game_X(self) + Game_Sin360(self, other, angle) * CRAWLER_SPRITE_OFFSET,
              Game_Y(self) + Game_Cos360(self, other, angle) * CRAWLER_SPRITE_OFFSET, 1, 1, angle, CRAWLER_WHITE, 1);
    EnemyShot_Graze(self, other);
}
