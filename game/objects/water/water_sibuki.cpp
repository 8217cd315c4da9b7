// One droplet of the splash the player throws up crossing a pool's surface: a tiny white
// square that shoots up, slows, fades and vanishes at the top of its flight; it hangs while
// the game is paused or time is stopped.
#include <cmath>

#include "game/runtime/Game_Runtime.h"
#include "game/shapes/StepGate.h"

namespace
{
constexpr double DROPLET_UP_SLOW = -2;
constexpr double DROPLET_UP_FAST = -4;
constexpr double DROPLET_DRIFT = 0.5;
constexpr double DROPLET_PULL = 0.1;
// Fully opaque at this speed and above, fading linearly to nothing below it.
constexpr double DROPLET_FADE = 0.5;
constexpr double DROPLET_WHITE = 16777215;
} // namespace

GAME_PRECREATE_INHERITED(water_sibuki)

void psl_Object_water_sibuki_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Var(self, VAR_gravity_C) = Game_Call(self, other, FN_random_range, DROPLET_UP_SLOW, DROPLET_UP_FAST);
    Game_Var(self, VAR_gravity_X) = Game_Call(self, other, FN_random_range, -DROPLET_DRIFT, DROPLET_DRIFT);
}

void psl_Object_water_sibuki_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_StepHeld(self, other)) return;
    Game_Var(self, VAR_gravity_C) += DROPLET_PULL;
    if (Game_Var(self, VAR_gravity_C) > 0) Game_Call(self, other, FN_instance_destroy);
    Game_SetBuiltin(self, BV_y, Game_Y(self) + Game_Var(self, VAR_gravity_C));
    Game_SetBuiltin(self, BV_x, Game_X(self) + Game_Var(self, VAR_gravity_X));
}

void psl_Object_water_sibuki_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    GameValue alpha = std::fabs(Game_Var(self, VAR_gravity_C).Real()) * DROPLET_FADE;
    if (alpha >= 1) alpha = 1;
    Game_Call(self, other, FN_draw_set_alpha, alpha);
    Game_Call(self, other, FN_draw_set_colour, DROPLET_WHITE);
    const GameValue x = Game_X(self);
    const GameValue y = Game_Y(self);
    Game_Call(self, other, FN_draw_rectangle, x, y, x + 1, y + 1, false);
    Game_Call(self, other, FN_draw_set_alpha, 1);
}
