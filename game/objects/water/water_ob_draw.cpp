// The pool's picture: a waterfall's droplets, a faint column under every stretch of the surface
// and a white surface line that widens with the water's motion, painted on black into the
// pool's own surface and added onto the scene; grey instead of aqua while time is stopped.
#include <algorithm>
#include <cmath>

#include "game/objects/water/Water.h"
#include "game/shapes/WaterSurface.h"

namespace
{
constexpr int DROPLET_SPRITE = 868;
constexpr double BLACK = 0;
constexpr double GREY = 8421504;
constexpr double AQUA = 16776960;
constexpr double WHITE = 16777215;
constexpr int POOL_UNIT = 64;
// The clear covers at least this much of the surface (what the pool was made with).
constexpr double CLEAR_WIDTH = 1024;
constexpr double CLEAR_HEIGHT = 512;
constexpr double COLUMN_ALPHA = 0.1;
constexpr double LINE_ALPHA = 0.75;
constexpr double LINE_GROWTH = 0.5;
constexpr int BLEND_NORMAL = 0;
constexpr int BLEND_ADD = 1;

void DrawDroplets(CInstance* self, CInstance* other)
{
    const GameValue droplets = Game_Var(self, VAR_shibuki_array);
    const GameValue landing = Game_Var(self, VAR_shibuki_on) * WATER_POOL_LANDING_UNIT;
    for (int32_t i = 0; i < WATER_POOL_DROPLETS; ++i)
        Game_Call(self, other, FN_draw_sprite, DROPLET_SPRITE, Game_Element(droplets, Game_Index(i, WATER_DROPLET_AGE)),
                  landing + Game_Element(droplets, Game_Index(i, WATER_DROPLET_X)),
                  GameValue(WATER_POOL_HEADROOM) + Game_Element(droplets, Game_Index(i, WATER_DROPLET_Y)));
}

// The column under each stretch of the surface (blacked out first where droplets fly) and
// the stretch's line, 1 to 2 pixels wide.
void DrawColumns(CInstance* self, CInstance* other, bool droplets)
{
    const int32_t last = Water_PoolLastPoint(self);
    const GameValue spacing = Game_Var(self, VAR_wave_scale);
    const GameValue bottom = GameValue(WATER_POOL_HEADROOM) + Game_Var(self, VAR_yscale) * POOL_UNIT;
    const bool stopped = Game_FirstVarOr(OBJ_player, VAR_pause, 0).Bool();
    const GameValue heights = Game_Var(self, VAR_suimen_array);
    const GameValue speeds = Game_Var(self, VAR_suimen_velo);
    for (int32_t i = 0; i < last; ++i)
    {
        const GameValue left = spacing * i;
        const GameValue right = left + spacing - 1;
        const GameValue d = Game_Element(heights, i);
        const GameValue surface = GameValue(WATER_POOL_HEADROOM) + d;
        if (droplets)
        {
            Game_Call(self, other, FN_draw_set_colour, BLACK);
            Game_Call(self, other, FN_draw_rectangle, left, surface + 2, right, bottom, false);
        }
        Game_Call(self, other, FN_draw_set_alpha, COLUMN_ALPHA);
        Game_Call(self, other, FN_draw_set_colour, stopped ? GREY : AQUA);
        Game_Call(self, other, FN_draw_rectangle, left, surface + 1, right, bottom, false);
        Game_Call(self, other, FN_draw_set_colour, WHITE);
        GameValue w = GameValue(std::fabs(d.Real()) + std::fabs(Game_Element(speeds, i).Real())) * LINE_GROWTH;
        if (w >= 1) w = 1;
        Game_Call(self, other, FN_draw_set_alpha, LINE_ALPHA);
        Game_Call(self, other, FN_draw_line_width, left, surface, left + spacing,
                  GameValue(WATER_POOL_HEADROOM) + Game_Element(heights, i + 1), GameValue(1) + w);
        Game_Call(self, other, FN_draw_set_alpha, 1);
    }
}
} // namespace

void psl_Object_water_ob_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Game_WaterInView(self, other)) return;
    if (Game_Var(self, VAR_firston) == 0) return;
    // A lost surface is made again at the size the first running step chose, and the clear
    // covers all of it.
    const WaterPoolSurfaceSize size = Water_PoolSurfaceSize(self);
    if (!Game_Call(self, other, FN_surface_exists, Game_Var(self, VAR_water_surf)))
        Game_Var(self, VAR_water_surf) = Game_Call(self, other, FN_surface_create, size.width, size.height);
    const GameValue surface = Game_Var(self, VAR_water_surf);
    Game_Call(self, other, FN_surface_set_target, surface);
    Game_Call(self, other, FN_draw_set_colour, BLACK);
    Game_Call(self, other, FN_draw_rectangle, 0, 0, std::max(CLEAR_WIDTH, size.width),
              std::max(CLEAR_HEIGHT, size.height), false);
    const bool droplets = Water_PoolDropletsBuilt(self, other);
    if (droplets) DrawDroplets(self, other);
    DrawColumns(self, other, droplets);
    Game_Call(self, other, FN_surface_reset_target);
    Game_Call(self, other, FN_gpu_set_blendmode, BLEND_ADD);
    Game_Call(self, other, FN_draw_surface, surface, Game_X(self), Game_Y(self) - WATER_POOL_HEADROOM);
    Game_Call(self, other, FN_gpu_set_blendmode, BLEND_NORMAL);
}
