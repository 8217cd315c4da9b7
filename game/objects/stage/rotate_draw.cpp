// A turning wheel far behind a belt's end or a rotating hazard: four layers of the wheel set,
// the wheel at `rot`, a small gear beside it turning three times as fast, the rim turning back
// at three quarters and the fixed hub. Its creator writes `rot` every step.
#include "game/runtime/Game_Runtime.h"

namespace
{
constexpr int WHEEL_SET = 773;
constexpr double GEAR_DX = 26;
constexpr double GEAR_RATE = 3;
constexpr double GEAR_REST = 22.5;
constexpr double RIM_RATE = -0.75;
constexpr int WHITE = 16777215;
} // namespace

void psl_Object_rotate_draw_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    Game_Var(self, VAR_rot) = 0;
}

GAME_PRECREATE_INHERITED(rotate_draw)

void psl_Object_rotate_draw_Step_0(CInstance*, CInstance*)
{
    GameFrame frame;
}

void psl_Object_rotate_draw_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const GameValue x = Game_X(self), y = Game_Y(self), rot = Game_Var(self, VAR_rot);
    Game_Call(self, other, FN_draw_sprite_ext, WHEEL_SET, 3, x, y, 1, 1, rot, WHITE, 1);
    Game_Call(self, other, FN_draw_sprite_ext, WHEEL_SET, 2, x + GEAR_DX, y, 1, 1,
              rot * GEAR_RATE + GameValue(GEAR_REST), WHITE, 1);
    Game_Call(self, other, FN_draw_sprite_ext, WHEEL_SET, 1, x, y, 1, 1, rot * RIM_RATE, WHITE, 1);
    Game_Call(self, other, FN_draw_sprite_ext, WHEEL_SET, 0, x, y, 1, 1, 0, WHITE, 1);
}
