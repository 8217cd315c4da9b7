// Stirring a pool's surface and the view test of the water bodies.
#include "game/shapes/WaterSurface.h"

#include <cmath>

#include "game/shapes/GameConstants.h"
#include "game/shapes/SoundRequests.h"

namespace
{
// A water body's width and height are counted in units of this many pixels.
constexpr int WATER_UNIT = 64;
// The surface points a clamping writer allows per unit of `xscale`.
constexpr int WATER_CLAMP_POINTS = 32;
// A knife splashes only while it lies less than this far below a pool's line; the splash maker
// lands within 16 pixels either side and up to 16 below the line; the point under it is kicked
// this hard.
constexpr int KNIFE_WATER_DEPTH = 32;
constexpr int KNIFE_SPLASH_SIDE = 16;
constexpr int KNIFE_SPLASH_BELOW = 16;
constexpr int KNIFE_SURFACE_KICK = 2;
} // namespace

GameValue Game_WaterPointUnder(CInstance* self, CInstance* other, int32_t pool, const GameValue& x,
                               WaterPointRule rule)
{
    // With the pool at x 64 and a `wave_scale` of 2, room x 103 gives 19.5: Nearest makes it 20,
    // Truncate 19. Truncation also brings a place less than one point left of the pool to point 0.
    const GameValue k = (x - Game_BuiltinOf(pool, BV_x)) / Game_VarOf(pool, VAR_wave_scale);
    if (rule == WaterPointRule::Nearest) return Game_Call(self, other, FN_round, k);
    return std::trunc(k.Real());
}

GameValue Game_WaterPointClamped(int32_t pool, const GameValue& k)
{
    // Both ends are allowed: an `xscale` of 2 gives 0 to 64. The result need not be whole, since
    // neither k nor the limit is rounded here; Game_WaterStir truncates it.
    const GameValue last = Game_VarOf(pool, VAR_xscale) * WATER_CLAMP_POINTS;
    if (k < 0) return 0;
    if (k > last) return last;
    return k;
}

void Game_WaterStir(int32_t pool, const GameValue& k, const GameValue& v)
{
    const double index = std::trunc(k.Real());
    // Written as a negated range so that a NaN, which fails every comparison, is turned away too.
    // The test must precede the cast, because converting an out-of-range double to int32_t is
    // undefined. A k of -0.5 has already truncated to zero and writes point 0.
    if (!(index >= 0 && index < ARRAY_ROW_STRIDE)) return;
    Game_SetVarOn(pool, VAR_suimen_power, v, static_cast<int32_t>(index));
}

void Game_WaterEndsWave(CInstance* self, CInstance* other, const GameValue& lift, int droplets)
{
    constexpr int WAVE_INSET = 3;
    constexpr int WAVE_POINTS_PER_UNIT = 32;
    constexpr int WAVE_UNIT = 64;
    constexpr int WAVE_SPLASH_SOUND = 36;
    const int32_t water = Game_Object(OBJ_water_ob);
    Game_WaterStirInside(self, other, water, WAVE_INSET, lift);
    const GameValue xscale = Game_VarOf(water, VAR_xscale);
    // The far point comes from the first pool's width but is offered to every pool: an `xscale` of
    // 4 gives 4 x 32 - 3 = 125, and a pool without a point 125 is passed over.
    Game_WaterStirInside(self, other, water, xscale * WAVE_POINTS_PER_UNIT - WAVE_INSET, lift);
    const GameValue left = Game_BuiltinOf(water, BV_x);
    const GameValue surface = Game_BuiltinOf(water, BV_y);
    for (int i = 0; i < droplets; ++i)
        Game_SetVarOn(Game_Make(self, other, left, surface, 0, OBJ_mizushibuki_collision), VAR_velo_X, 1);
    // For the same `xscale` of 4 the right end lies 256 pixels from the left. The splashes there
    // get the opposite `velo_X`, so both groups drift inwards.
    const GameValue right = left + xscale * WAVE_UNIT;
    for (int i = 0; i < droplets; ++i)
        Game_SetVarOn(Game_Make(self, other, right, surface, 0, OBJ_mizushibuki_collision), VAR_velo_X, -1);
    Game_Sound(self, other, WAVE_SPLASH_SOUND);
}

void Game_WaterStirInside(CInstance* self, CInstance* other, int32_t pools, const GameValue& k, const GameValue& v)
{
    // The index is the same for every pool and is checked once, while the length is checked per
    // pool inside the visit, since pools differ in size.
    const double index = std::trunc(k.Real());
    if (!(index >= 0)) return;
    CInstance* visited = self;
    CInstance* caller = other;
    Game_With(visited, caller, pools, [&] {
        // Taken by reference so that the element is written into the pool's own array. A value
        // that is not an array is skipped before its length is asked for.
        GameValue& surface = Game_Var(visited, VAR_suimen_power);
        if (surface.Kind() != ValueKind::Array) return;
        if (!(index < Game_Call(visited, caller, FN_array_length_1d, surface).Real())) return;
        Game_SetElement(surface, static_cast<int32_t>(index), v);
    });
}

bool Game_WaterRectInView(CInstance* self, CInstance* other, const GameValue& left, const GameValue& top,
                          const GameValue& width, const GameValue& height)
{
    const GameValue camera = Game_Builtin(self, BV_view_camera, 0);
    const GameValue vx = Game_Call(self, other, FN_camera_get_view_x, camera);
    const GameValue vy = Game_Call(self, other, FN_camera_get_view_y, camera);
    // Each comparison rules out one side on which the rectangle could lie wholly outside. With the
    // view at x 0, a left edge at 640 still counts and one at 641 does not.
    return left + width >= vx && top + height >= vy && left <= vx + GAME_VIEW_WIDTH &&
           top <= vy + GAME_VIEW_HEIGHT;
}

bool Game_WaterInView(CInstance* self, CInstance* other)
{
    return Game_WaterRectInView(self, other, Game_X(self), Game_Y(self), Game_Var(self, VAR_xscale) * WATER_UNIT,
                                Game_Var(self, VAR_yscale) * WATER_UNIT);
}

void Game_KnifeWaterEntry(CInstance* self, CInstance* other)
{
    // The last two arguments ask for a test without precise masks and leave out the caller itself.
    const int32_t water =
        Game_Target(Game_Call(self, other, FN_collision_rectangle, Game_Builtin(self, BV_bbox_left),
                              Game_Builtin(self, BV_bbox_top), Game_Builtin(self, BV_bbox_right),
                              Game_Builtin(self, BV_bbox_bottom), Game_Object(OBJ_water_ob), 0, 1));
    if (water == TARGET_NOONE)
    {
        // `watar_in` is a latch: it is cleared only here, once the box has left the water, so a
        // knife splashes once per entry however long it stays in.
        Game_Var(self, VAR_watar_in) = 0;
        return;
    }
    const GameValue surface = Game_BuiltinOf(water, BV_y);
    // With the line at 200, a knife at y 231 splashes and one at 232 does not. A knife too deep
    // leaves without setting the latch, so it can still splash if it rises while in the water.
    if (!(surface + KNIFE_WATER_DEPTH > Game_Y(self)) || Game_Var(self, VAR_watar_in) != 0) return;
    // A knife whose box meets the water past its right end kicks the last point: the surface
    // never lengthens under a knife.
    GameValue point = (Game_X(self) - Game_BuiltinOf(water, BV_x)) / Game_VarOf(water, VAR_wave_scale);
    const GameValue last =
        Game_Call(self, other, FN_array_length_1d, Game_VarOf(water, VAR_suimen_power)) - 1;
    if (point < 0) point = 0;
    // The upper limit is applied last: for an empty surface `last` is -1, the point becomes -1,
    // and Game_WaterStir writes nothing.
    if (point > last) point = last;
    Game_WaterStir(water, point, KNIFE_SURFACE_KICK);
    // The two random draws are made x first, then y; swapping them would give each axis the
    // other's number from the sequence.
    const GameValue sx =
        Game_X(self) + Game_Call(self, other, FN_random_range, -KNIFE_SPLASH_SIDE, KNIFE_SPLASH_SIDE);
    const GameValue sy = surface + Game_Call(self, other, FN_random_range, 0, KNIFE_SPLASH_BELOW);
    Game_Make(self, other, sx, sy, 0, OBJ_mizusibuki_maker);
    Game_Var(self, VAR_watar_in) = 1;
    Game_RequestSound(VAR_loop_audio_40);
}

bool Game_WaterBoxMeetsPlayer(CInstance* self, CInstance* other, int32_t player)
{
    // Unlike the knife's pool test, this one asks for precise collision, so overlapping bounding
    // boxes alone are not enough where the player's mask is precise.
    return Game_Call(self, other, FN_collision_rectangle, Game_Builtin(self, BV_bbox_left),
                     Game_Builtin(self, BV_bbox_top), Game_Builtin(self, BV_bbox_right),
                     Game_Builtin(self, BV_bbox_bottom), player, true, true) != TARGET_NOONE;
}
