// A sprite played once, fully opaque and tinted by `color` (white unless its maker sets one);
// no pause gate.
#include "game/runtime/Game_Runtime.h"
#include "game/shapes/AnimateOnce.h"

namespace
{
constexpr int WHITE = 16777215;
} // namespace

GAME_PRECREATE_INHERITED(white_ring)

void psl_Object_white_ring_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    Game_Var(self, VAR_color) = WHITE;
}

void psl_Object_white_ring_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_AnimateOnceEnd(self, other);
}

void psl_Object_white_ring_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_draw_sprite_ext, Game_Builtin(self, BV_sprite_index),
              Game_Builtin(self, BV_image_index), Game_Builtin(self, BV_x), Game_Builtin(self, BV_y),
              Game_Builtin(self, BV_image_xscale), Game_Builtin(self, BV_image_yscale),
              Game_Builtin(self, BV_image_angle), Game_Var(self, VAR_color), 1);
}
