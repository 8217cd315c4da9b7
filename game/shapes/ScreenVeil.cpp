// The screen veils of the GUI layer.
#include "game/shapes/ScreenVeil.h"

#include "game/runtime/Game_Runtime.h"

namespace
{
constexpr int VEIL_LEFT = -1, VEIL_TOP = -1, VEIL_RIGHT = 642, VEIL_BOTTOM = 362;
constexpr int VEIL_BLACK = 0;
constexpr int VEIL_WHITE = 16777215;

void VeilRectangle(CInstance* self, CInstance* other)
{
    Game_Call(self, other, FN_draw_rectangle, VEIL_LEFT, VEIL_TOP, VEIL_RIGHT, VEIL_BOTTOM, false);
}
} // namespace

void Game_DrawBlackVeil(CInstance* self, CInstance* other, const GameValue& strength)
{
    GameValue alpha = strength * 0.01;
    if (alpha < 0) alpha = 0;
    if (alpha > 1) alpha = 1;
    if (!(alpha > 0)) return;
    Game_Call(self, other, FN_draw_set_alpha, alpha);
    Game_Call(self, other, FN_draw_set_colour, VEIL_BLACK);
    VeilRectangle(self, other);
    Game_Call(self, other, FN_draw_set_colour, VEIL_WHITE);
    Game_Call(self, other, FN_draw_set_alpha, 1);
}

void Game_DrawWhiteVeil(CInstance* self, CInstance* other, const GameValue& strength)
{
    Game_Call(self, other, FN_draw_set_alpha, strength * 0.01);
    Game_Call(self, other, FN_draw_set_colour, VEIL_WHITE);
    VeilRectangle(self, other);
    Game_Call(self, other, FN_draw_set_alpha, 1);
}
