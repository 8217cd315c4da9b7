// Stirring a pool's surface and the view test of the water bodies.
#include "game/shapes/WaterSurface.h"

#include <cmath>

#include "game/shapes/GameConstants.h"

namespace
{
// A water body's width and height are counted in units of this many pixels.
constexpr int WATER_UNIT = 64;
// The surface points a clamping writer allows per unit of `xscale`.
constexpr int WATER_CLAMP_POINTS = 32;
} // namespace

GameValue Game_WaterPointUnder(CInstance* self, CInstance* other, int32_t pool, const GameValue& x,
                               WaterPointRule rule)
{
    const GameValue k = (x - Game_BuiltinOf(pool, BV_x)) / Game_VarOf(pool, VAR_wave_scale);
    if (rule == WaterPointRule::Nearest) return Game_Call(self, other, FN_round, k);
    return std::trunc(k.Real());
}

GameValue Game_WaterPointClamped(int32_t pool, const GameValue& k)
{
    const GameValue last = Game_VarOf(pool, VAR_xscale) * WATER_CLAMP_POINTS;
    if (k < 0) return 0;
    if (k > last) return last;
    return k;
}

void Game_WaterStir(int32_t pool, const GameValue& k, const GameValue& v)
{
    const double index = std::trunc(k.Real());
    if (!(index >= 0 && index < ARRAY_ROW_STRIDE)) return;
    Game_SetVarOn(pool, VAR_suimen_power, v, static_cast<int32_t>(index));
}

bool Game_WaterRectInView(CInstance* self, CInstance* other, const GameValue& left, const GameValue& top,
                          const GameValue& width, const GameValue& height)
{
    const GameValue camera = Game_Builtin(self, BV_view_camera, 0);
    const GameValue vx = Game_Call(self, other, FN_camera_get_view_x, camera);
    const GameValue vy = Game_Call(self, other, FN_camera_get_view_y, camera);
    return left + width >= vx && top + height >= vy && left <= vx + GAME_VIEW_WIDTH &&
           top <= vy + GAME_VIEW_HEIGHT;
}

bool Game_WaterInView(CInstance* self, CInstance* other)
{
    return Game_WaterRectInView(self, other, Game_X(self), Game_Y(self), Game_Var(self, VAR_xscale) * WATER_UNIT,
                                Game_Var(self, VAR_yscale) * WATER_UNIT);
}

bool Game_WaterBoxMeetsPlayer(CInstance* self, CInstance* other, int32_t player)
{
    return Game_Call(self, other, FN_collision_rectangle, Game_Builtin(self, BV_bbox_left),
                     Game_Builtin(self, BV_bbox_top), Game_Builtin(self, BV_bbox_right),
                     Game_Builtin(self, BV_bbox_bottom), player, true, true) != TARGET_NOONE;
}
