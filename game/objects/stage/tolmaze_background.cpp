// The shrine scenery behind stage 05 from world-map column 16 on: ten sprite layers drawn back
// to front at the backdrop's own y, each following the view's centre at its own parallax
// factor from the backdrop's place in the room; through shader 1 during the time stop. Its end
// step moves its own x at a quarter of the view's rate (held by the pause).
#include "game/runtime/Game_Runtime.h"
#include "game/shapes/TimeStopTint.h"

namespace
{
constexpr int BACKDROP_DEPTH = 670;
constexpr int VIEW_HALF_W = 320;
constexpr double OWN_PARALLAX = 0.25;
constexpr int FIRST_COLUMN = 16;
constexpr int WHITE = 16777215;

struct ShrineLayer
{
    int sprite;
    int frame;
    double parallax;
    double offset;
    double xscale;
};
// Back to front.
constexpr ShrineLayer SHRINE_LAYERS[] = {
    {807, 0, 0.5, 0, 1},     {807, 0, 0.5, 0, -1},   {807, 1, 0.35, 50, 1}, {807, 1, 0.35, -50, -1},
    {806, 2, 0.3, -192, 1},  {806, 1, 0.25, 180, 1}, {806, 0, 0.2, 0, 1},   {806, 3, 0.14, 206, 1},
    {806, 4, 0.12, -176, 1}, {806, 5, 0.09, 0, 1},
};

GameValue ViewCentreX()
{
    return Game_FirstVarOr(OBJ_gauge, VAR_xx, 0) + GameValue(VIEW_HALF_W);
}
} // namespace

void psl_Object_tolmaze_background_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    Game_SetBuiltin(self, BV_depth, BACKDROP_DEPTH);
    Game_Var(self, VAR_start_x) = Game_X(self);
}

GAME_PRECREATE_INHERITED(tolmaze_background)

void psl_Object_tolmaze_background_Step_2(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Script(psl_Script_pause_code, self, other)) return;
    const GameValue start = Game_Var(self, VAR_start_x);
    Game_SetBuiltin(self, BV_x, start - (start - ViewCentreX()) * GameValue(OWN_PARALLAX));
}

void psl_Object_tolmaze_background_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_FirstVarOr(OBJ_scroll, VAR_map_point_x, 0) < FIRST_COLUMN) return;
    Game_TimeStopTinted(
        self, other,
        [&]
        {
            const GameValue start = Game_Var(self, VAR_start_x), centre = ViewCentreX(), y = Game_Y(self);
            for (const ShrineLayer& layer : SHRINE_LAYERS)
                Game_Call(self, other, FN_draw_sprite_ext, layer.sprite, layer.frame,
                          start - (start - centre) * GameValue(layer.parallax) + GameValue(layer.offset), y,
                          layer.xscale, 1, 0, WHITE, 1);
        });
}
