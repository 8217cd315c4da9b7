// The bouncing knife's picture: a glowing beam of ten segments along its leg, from the last
// reflection point to the knife (shrinking from its tail during a flash, none in the fall),
// and the knife on top.
#include <cmath>

#include "game/objects/weapons/BoundingKnife.h"

namespace
{
constexpr int BEAM_SEGMENTS = 10;
// The flash shrinks the beam by a seventh of the leg a step.
constexpr int BEAM_FLASH_STEPS = 7;
// Segment i: alpha 0.5 + 0.05 i; colour from (39, 0, 12) toward (255, 11, 92) by i / 10.
constexpr double BEAM_ALPHA = 0.5;
constexpr double BEAM_ALPHA_STEP = 0.05;
constexpr double BEAM_SHARE = 0.1;
constexpr int BEAM_RED = 39, BEAM_RED_RISE = 216;
constexpr int BEAM_GREEN_RISE = 11;
constexpr int BEAM_BLUE = 12, BEAM_BLUE_RISE = 80;
// The core line, and the two edge lines 8 pixels to either side.
constexpr int BEAM_CORE_WIDTH = 7;
constexpr int BEAM_EDGE_WIDTH = 2;
constexpr int BEAM_EDGE_OFFSET = 8;
constexpr int BEAM_WHITE = 16777215;

void BeamLine(CInstance* self, CInstance* other, const GameValue& x, const GameValue& y, const GameValue& dx,
              const GameValue& dy, int width)
{
    Game_Call(self, other, FN_draw_line_width, x, y, x + dx, y + dy, width);
}

// The beam of length `length` from (px, py) along the game heading a.
void BeamDraw(CInstance* self, CInstance* other, GameValue px, GameValue py, const GameValue& a,
              const GameValue& length)
{
    const GameValue piece = length / BEAM_SEGMENTS;
    for (int i = 0; i < BEAM_SEGMENTS; ++i)
    {
        const double share = i * BEAM_SHARE;
        Game_Call(self, other, FN_draw_set_alpha, BEAM_ALPHA + i * BEAM_ALPHA_STEP);
        const GameValue colour =
            Game_Call(self, other, FN_make_colour_rgb, std::trunc(BEAM_RED + BEAM_RED_RISE * share),
                      std::trunc(BEAM_GREEN_RISE * share), std::trunc(BEAM_BLUE + BEAM_BLUE_RISE * share));
        Game_Call(self, other, FN_draw_set_colour, colour);
        const GameValue dx = Game_Sin360(self, other, a) * piece;
        const GameValue dy = Game_Cos360(self, other, a) * piece;
        BeamLine(self, other, px, py, dx, dy, BEAM_CORE_WIDTH);
        for (int side : {90, -90})
        {
            const GameValue ex = Game_Sin360(self, other, a + side) * BEAM_EDGE_OFFSET;
            const GameValue ey = Game_Cos360(self, other, a + side) * BEAM_EDGE_OFFSET;
            BeamLine(self, other, px + ex, py + ey, dx, dy, BEAM_EDGE_WIDTH);
        }
        px = px + dx;
        py = py + dy;
    }
}
} // namespace

void psl_Object_bounding_knife_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const GameValue sx = Game_Var(self, VAR_start_x);
    const GameValue sy = Game_Var(self, VAR_start_y);
    const GameValue a = Game_Call(self, other, FN_point_direction, sx, sy, Game_X(self), Game_Y(self)) + 90;
    const GameValue d = Game_Call(self, other, FN_point_distance, sx, sy, Game_X(self), Game_Y(self));
    if (Game_Var(self, VAR_bound) == 1)
    {
        const GameValue count = Game_Var(self, VAR_bound_anim_count);
        const GameValue seventh = d / BEAM_FLASH_STEPS;
        BeamDraw(self, other, sx + Game_Sin360(self, other, a) * seventh * count,
                 sy + Game_Cos360(self, other, a) * seventh * count, a,
                 (GameValue(BEAM_FLASH_STEPS) - count) * seventh);
    }
    else if (Game_Var(self, VAR_bound_end) == 0)
        BeamDraw(self, other, sx, sy, a, d);
    Game_Call(self, other, FN_draw_set_alpha, 1);
    Game_Call(self, other, FN_draw_set_colour, BEAM_WHITE);
    Game_Call(self, other, FN_draw_self);
}
