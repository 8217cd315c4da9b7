// The pool: a rectangle of water whose top edge is a row of points 4 pixels apart, each with
// its own displacement and velocity, driven by a forcing that fades, spreads to the
// neighbouring points and is written by whatever stirs the water. The player stirs it going in,
// coming out and wading; the pool marks the player as under water, lays a row of solid pieces
// along the frozen surface while time is stopped, and keeps the droplets where a waterfall
// lands.
#include <cmath>

#include "game/objects/water/Water.h"
#include "game/shapes/ScreenSurface.h"
#include "game/shapes/WaterSurface.h"

namespace
{
constexpr int POOL_DEPTH = 301;
constexpr int POOL_UNIT = 64;
constexpr double POOL_WAVE_SCALE = 4;
// The surface made at creation, replaced by one sized to the pool in the first running step.
constexpr int POOL_FIRST_SURFACE_WIDTH = 1024;
constexpr int POOL_FIRST_SURFACE_HEIGHT = 512;
constexpr int NO_WATERFALL = -1;
// The reduced step factor of every slowed speed.
constexpr double SLOW_FACTOR = 0.25;
// The player counts as under water this far below the surface.
constexpr int SUBMERGED_DEPTH = 32;
// The frozen surface's pieces: one per column of this many pixels.
constexpr int PIECE_WIDTH = 8;
// A time stop freezes the pool from this many counted steps on.
constexpr int UNFROZEN_STEPS = 2;
constexpr int SIDE_WAVE_STEP = 6;
// A waterfall's droplets: ages up to a cycle, offsets and speeds when built and when restarted.
constexpr double DROPLET_CYCLE = 40;
constexpr double DROPLET_BUILT_X = 12;
constexpr double DROPLET_BUILT_UP = -6;
constexpr double DROPLET_BUILT_DOWN = 12;
constexpr double DROPLET_RESTART = 6;
constexpr double DROPLET_XSPEED = 1;
constexpr double DROPLET_UP_SPEED = -1.5;
constexpr double DROPLET_DOWN_SPEED = 0.5;
constexpr double DROPLET_PULL = 0.1;
// The forcing: its fade per step, the share of the player's fall, the wading push.
constexpr double FADE = 0.02;
constexpr double ENTRY_SHARE = 0.5;
constexpr double WADE_SHARE = 0.4;
constexpr double WADE_WOBBLE = 1.5;
constexpr double WADE_SPEED = 0.5;
// Spreading: every running step at normal speed, one in this many slowed; 1 % lost per point.
constexpr int SLOW_INTERVAL_LAST = 3;
constexpr double SPREAD = 0.99;
// The points' springs.
constexpr double PULL = 0.1;
constexpr double STRONG_PULL = 0.3;
constexpr double STRONG_PULL_BEYOND = 3;
constexpr double DAMPING = 0.05;
constexpr double REST = 0.1;

GameValue Abs(const GameValue& value)
{
    return std::fabs(value.Real());
}
double SurfaceSide(const GameValue& size)
{
    if (size <= 128) return 128;
    if (size <= 512) return 512;
    return 1024;
}

void SetPoint(CInstance* self, GameVariable array, int32_t i, const GameValue& value)
{
    Game_SetElement(Game_Var(self, array), i, value);
}
GameValue Point(CInstance* self, GameVariable array, int32_t i)
{
    return Game_Element(Game_Var(self, array), i);
}

// While time is stopped: the row of pieces along the frozen surface, each at the smallest
// multiple of 8 not above the mean of its column's four points. A column whose four points
// the surface does not have (an `xscale` that is no multiple of 1/16) ends the row.
void LayFrozenRow(CInstance* self, CInstance* other)
{
    const int32_t last = Water_PoolLastPoint(self);
    const GameValue pieces = Game_Var(self, VAR_xscale) * PIECE_WIDTH - 1;
    const int32_t pointsPerPiece = static_cast<int32_t>(PIECE_WIDTH / Game_Var(self, VAR_wave_scale).Real());
    for (int32_t i = 0; GameValue(i) < pieces; ++i)
    {
        const int32_t k = pointsPerPiece * i;
        if (k + 3 > last) break;
        const GameValue mean = (Point(self, VAR_suimen_array, k) + Point(self, VAR_suimen_array, k + 1) +
                                Point(self, VAR_suimen_array, k + 2) + Point(self, VAR_suimen_array, k + 3)) /
                               4;
        const GameValue h = Game_Call(self, other, FN_ceil, mean / PIECE_WIDTH) * PIECE_WIDTH;
        Game_Make(self, other, Game_X(self) + PIECE_WIDTH * i, Game_Y(self) + h,
                  Game_Builtin(self, BV_depth) + 1, OBJ_water_collision);
    }
}

void BuildDroplets(CInstance* self, CInstance* other)
{
    GameValue& droplets = Game_Var(self, VAR_shibuki_array);
    for (int32_t i = 0; i < WATER_POOL_DROPLETS; ++i)
    {
        const GameValue age = Game_Call(self, other, FN_round, Game_Call(self, other, FN_random_range, 0, DROPLET_CYCLE));
        Game_SetElement(droplets, Game_Index(i, WATER_DROPLET_AGE), age);
        Game_SetElement(droplets, Game_Index(i, WATER_DROPLET_X),
                        Game_Call(self, other, FN_random_range, -DROPLET_BUILT_X, DROPLET_BUILT_X));
        Game_SetElement(droplets, Game_Index(i, WATER_DROPLET_Y),
                        Game_Call(self, other, FN_random_range, DROPLET_BUILT_UP, DROPLET_BUILT_DOWN));
        Game_SetElement(droplets, Game_Index(i, WATER_DROPLET_XSPEED),
                        Game_Call(self, other, FN_random_range, -DROPLET_XSPEED, DROPLET_XSPEED));
        Game_SetElement(droplets, Game_Index(i, WATER_DROPLET_YSPEED),
                        Game_Call(self, other, FN_random_range, DROPLET_UP_SPEED, DROPLET_DOWN_SPEED));
    }
}

void MoveDroplets(CInstance* self, CInstance* other, const GameValue& f)
{
    GameValue& droplets = Game_Var(self, VAR_shibuki_array);
    for (int32_t i = 0; i < WATER_POOL_DROPLETS; ++i)
    {
        const auto at = [i](int column) { return Game_Index(i, column); };
        if (Game_Element(droplets, at(WATER_DROPLET_AGE)) >= DROPLET_CYCLE)
        {
            Game_SetElement(droplets, at(WATER_DROPLET_AGE), 0);
            Game_SetElement(droplets, at(WATER_DROPLET_X),
                            Game_Call(self, other, FN_random_range, -DROPLET_RESTART, DROPLET_RESTART));
            Game_SetElement(droplets, at(WATER_DROPLET_Y),
                            Game_Call(self, other, FN_random_range, -DROPLET_RESTART, DROPLET_RESTART));
            Game_SetElement(droplets, at(WATER_DROPLET_XSPEED),
                            Game_Call(self, other, FN_random_range, -DROPLET_XSPEED, DROPLET_XSPEED));
            Game_SetElement(droplets, at(WATER_DROPLET_YSPEED),
                            Game_Call(self, other, FN_random_range, DROPLET_UP_SPEED, DROPLET_DOWN_SPEED));
        }
        const GameValue ySpeed = Game_Element(droplets, at(WATER_DROPLET_YSPEED));
        Game_SetElement(droplets, at(WATER_DROPLET_AGE), Game_Element(droplets, at(WATER_DROPLET_AGE)) + f);
        Game_SetElement(droplets, at(WATER_DROPLET_X),
                        Game_Element(droplets, at(WATER_DROPLET_X)) +
                            Game_Element(droplets, at(WATER_DROPLET_XSPEED)) * f);
        Game_SetElement(droplets, at(WATER_DROPLET_Y), Game_Element(droplets, at(WATER_DROPLET_Y)) + ySpeed * f);
        Game_SetElement(droplets, at(WATER_DROPLET_YSPEED), ySpeed + GameValue(DROPLET_PULL) * f);
    }
}

// The first running step: the three point arrays get their N + 1 entries, all 0, and the
// picture surface is made at the pool's size.
void FirstRunningStep(CInstance* self, CInstance* other)
{
    const int32_t last = Water_PoolLastPoint(self);
    for (GameVariable array : {VAR_suimen_array, VAR_suimen_power, VAR_suimen_velo})
        SetPoint(self, array, last, 0);
    for (int32_t i = 0; i < last; ++i)
        for (GameVariable array : {VAR_suimen_array, VAR_suimen_power, VAR_suimen_velo})
            SetPoint(self, array, i, 0);
    Game_Var(self, VAR_firston) = 1;
    const WaterPoolSurfaceSize size = Water_PoolSurfaceSize(self);
    GameValue& surface = Game_Var(self, VAR_water_surf);
    if (Game_Call(self, other, FN_surface_exists, surface)) Game_Call(self, other, FN_surface_free, surface);
    Game_Var(self, VAR_water_surf) = Game_Call(self, other, FN_surface_create, size.width, size.height);
}

// The player going in, coming out, wading and leaving sideways or upwards.
void PlayerStirs(CInstance* self, CInstance* other, bool hit)
{
    GameValue& onPlayer = Game_Var(self, VAR_on_player);
    if (!hit && onPlayer != 1) return;
    const int32_t player = Game_Object(OBJ_player);
    const GameValue px = Game_BuiltinOf(player, BV_x);
    const GameValue py = Game_BuiltinOf(player, BV_y);
    const GameValue left = Game_Builtin(self, BV_bbox_left);
    const GameValue right = Game_Builtin(self, BV_bbox_right);
    const bool across = left < px && px < right;
    const int32_t pool = Game_Builtin(self, BV_id).Int();
    const GameValue k = Game_WaterPointUnder(self, other, pool, px, WaterPointRule::Truncate);
    if (onPlayer == 1)
    {
        if (!hit && across)
        {
            Game_WaterStir(pool, k, Game_VarOf(player, VAR_gravity_C) * ENTRY_SHARE);
            onPlayer = 0;
        }
    }
    if (onPlayer == 0)
    {
        if (hit && across)
        {
            Game_WaterStir(pool, k, Game_VarOf(player, VAR_gravity_C) * ENTRY_SHARE);
            onPlayer = 1;
        }
    }
    const GameValue speed = Abs(Game_VarOf(player, VAR_velocity_A));
    if (hit && py < Game_Y(self) + POOL_UNIT && across && speed > WADE_SPEED)
    {
        const GameValue wobble = Game_Script(psl_Script_sin360, self, other, Game_Var(self, VAR_side_wave));
        Game_WaterStir(pool, k, (wobble * WADE_WOBBLE - speed) * WADE_SHARE);
    }
    if (onPlayer == 1 && (px <= left || px >= right || py < Game_Y(self))) onPlayer = 0;
}

// Two passes over the forcing, leftward then rightward: each moves a forcing one point on at
// 0.99 of its value, unless the neighbour is already as strong.
void Spread(CInstance* self, int32_t last)
{
    GameValue& p = Game_Var(self, VAR_suimen_power);
    for (int32_t i = 0; i < last; ++i)
    {
        const GameValue passed = Game_Element(p, i) * SPREAD;
        if (Game_Element(p, i) != 0 && i > 0 && Abs(Game_Element(p, i - 1)) < Abs(passed))
            Game_SetElement(p, i - 1, passed);
    }
    for (int32_t i = last; i > 0; --i)
    {
        const GameValue passed = Game_Element(p, i) * SPREAD;
        if (Game_Element(p, i) != 0 && i < last && Abs(Game_Element(p, i + 1)) < Abs(passed))
            Game_SetElement(p, i + 1, passed);
    }
}

// Each point but the last: the fixed pulls towards rest, its forcing, its velocity, damping,
// rest when both are small, and no sinking below the pool's bottom.
void MovePoints(CInstance* self, int32_t last, const GameValue& f)
{
    const GameValue slow = Game_Global(VAR_slow_speed);
    const GameValue bottom = Game_Var(self, VAR_yscale) * POOL_UNIT;
    for (int32_t i = 0; i < last; ++i)
    {
        GameValue d = Point(self, VAR_suimen_array, i);
        GameValue v = Point(self, VAR_suimen_velo, i);
        const GameValue p = Point(self, VAR_suimen_power, i);
        if (d > 0) v -= GameValue(PULL) * f;
        if (d < 0) v += GameValue(PULL) * f;
        if (d > GameValue(STRONG_PULL_BEYOND) * f) v -= GameValue(STRONG_PULL) * f;
        if (d < GameValue(-STRONG_PULL_BEYOND) * f) v += GameValue(STRONG_PULL) * f;
        d += p * slow;
        d += v * f;
        v = v * (GameValue(1) - GameValue(DAMPING) * f);
        if (GameValue(-REST) < d && d < REST && GameValue(-REST) < v && v < REST)
        {
            d = 0;
            v = 0;
        }
        if (d > bottom && v > 0) v = 0;
        SetPoint(self, VAR_suimen_array, i, d);
        SetPoint(self, VAR_suimen_velo, i, v);
    }
}
} // namespace

int32_t Water_PoolLastPoint(CInstance* self)
{
    const double points = std::trunc((GameValue(POOL_UNIT) / Game_Var(self, VAR_wave_scale) * Game_Var(self, VAR_xscale)).Real());
    if (!(points >= 0 && points < ARRAY_ROW_STRIDE)) return 0;
    return static_cast<int32_t>(points);
}

WaterPoolSurfaceSize Water_PoolSurfaceSize(CInstance* self)
{
    return {SurfaceSide(Game_Var(self, VAR_xscale) * POOL_UNIT),
            SurfaceSide(Game_Var(self, VAR_yscale) * POOL_UNIT + WATER_POOL_HEADROOM)};
}

bool Water_PoolDropletsBuilt(CInstance* self, CInstance* other)
{
    return Game_Call(self, other, FN_array_height_2d, Game_Var(self, VAR_shibuki_array)) >=
           WATER_POOL_DROPLET_ROWS_BUILT;
}

GAME_PRECREATE_INHERITED(water_ob)

void psl_Object_water_ob_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Var(self, VAR_xscale) = 1;
    Game_Var(self, VAR_yscale) = 1;
    Game_Var(self, VAR_wave_scale) = POOL_WAVE_SCALE;
    Game_Var(self, VAR_firston) = 0;
    for (GameVariable array : {VAR_suimen_array, VAR_suimen_power, VAR_suimen_velo})
        Game_Var(self, array) = Game_Array(self, other);
    Game_Var(self, VAR_water_surf) =
        Game_Call(self, other, FN_surface_create, POOL_FIRST_SURFACE_WIDTH, POOL_FIRST_SURFACE_HEIGHT);
    Game_Var(self, VAR_interval) = 0;
    Game_Var(self, VAR_shibuki_array) = Game_Array(self, other, 0, 0);
    Game_Var(self, VAR_shibuki_on) = NO_WATERFALL;
    Game_Var(self, VAR_notstop_count) = 0;
    Game_Var(self, VAR_on_player) = 0;
    Game_Var(self, VAR_collision_on) = 0;
    Game_Var(self, VAR_side_wave) = 0;
    Game_SetBuiltin(self, BV_depth, POOL_DEPTH);
}

void psl_Object_water_ob_Destroy_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    for (GameVariable array : {VAR_suimen_array, VAR_suimen_power, VAR_suimen_velo})
        Game_Var(self, array) = 0;
    const GameValue surface = Game_Var(self, VAR_water_surf);
    if (Game_Call(self, other, FN_surface_exists, surface)) Game_Call(self, other, FN_surface_free, surface);
}

// The pool goes with its room (a death, a stage left) without its destroy event: its surface
// goes then as well, so that rooms entered again and again do not pile surfaces up. After the
// destroy event there is nothing left to free.
void psl_Object_water_ob_CleanUp_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_FreeOwnSurface(self, other, VAR_water_surf);
}

void psl_Object_water_ob_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetBuiltin(self, BV_image_xscale, Game_Var(self, VAR_xscale));
    Game_SetBuiltin(self, BV_image_yscale, Game_Var(self, VAR_yscale));
    const GameValue f = Game_Global(VAR_slow_speed) == 1 ? GameValue(1) : GameValue(SLOW_FACTOR);
    if (!Game_WaterInView(self, other)) return;
    if (Game_Script(psl_Script_pause_code, self, other)) return;
    const int32_t player = Game_Object(OBJ_player);
    const bool hit = Game_WaterBoxMeetsPlayer(self, other, player);

    if (Game_FirstVarOr(OBJ_player, VAR_pause, 0))
    {
        if (Game_Var(self, VAR_firston) == 1)
        {
            if (Game_Var(self, VAR_collision_on) == 0) LayFrozenRow(self, other);
            Game_Var(self, VAR_collision_on) = 1;
            Game_SetVarOn(player, VAR_in_water, 0);
        }
    }
    else
    {
        Game_Var(self, VAR_collision_on) = 0;
        if (hit && Game_BuiltinOf(player, BV_y) > Game_Y(self) + SUBMERGED_DEPTH) Game_SetVarOn(player, VAR_in_water, 1);
    }

    Game_Var(self, VAR_notstop_count) += 1;
    if (Game_Var(self, VAR_notstop_count) > UNFROZEN_STEPS && Game_Script(psl_Script_theworld, self, other)) return;
    Game_Var(self, VAR_side_wave) += SIDE_WAVE_STEP;

    if (Game_Var(self, VAR_shibuki_on) != NO_WATERFALL)
    {
        if (!Water_PoolDropletsBuilt(self, other))
            BuildDroplets(self, other);
        else
            MoveDroplets(self, other, f);
    }
    if (Game_Var(self, VAR_firston) == 0) FirstRunningStep(self, other);

    const int32_t last = Water_PoolLastPoint(self);
    for (int32_t i = 0; i < last; ++i)
        SetPoint(self, VAR_suimen_power, i,
                 Point(self, VAR_suimen_power, i) * (GameValue(1) - GameValue(FADE) * f));
    PlayerStirs(self, other, hit);

    GameValue& interval = Game_Var(self, VAR_interval);
    interval += 1;
    if (interval > SLOW_INTERVAL_LAST) interval = 0;
    if (Game_Global(VAR_slow_speed) == 1) interval = 0;
    if (interval == 0) Spread(self, last);
    MovePoints(self, last, f);
}
