// A small square that flies straight and shrinks to nothing in 20 steps; no pause gate and no
// time scale. It draws in whatever colour and alpha are set when it is drawn.
#include "game/runtime/Game_Runtime.h"

namespace
{
constexpr int START_SIZE = 4;
constexpr double SHRINK = 0.2;
constexpr double VELOCITY_UNIT = 0.2; // velocities are in fifths of a pixel a step
} // namespace

GAME_PRECREATE_INHERITED(particle_straight)

void psl_Object_particle_straight_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    Game_Var(self, VAR_size) = START_SIZE;
    Game_Var(self, VAR_x_velo) = 0;
    Game_Var(self, VAR_y_velo) = 0;
}

void psl_Object_particle_straight_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Var(self, VAR_size) > 0)
        Game_Var(self, VAR_size) -= SHRINK;
    else
        Game_Call(self, other, FN_instance_destroy);
    Game_SetBuiltin(self, BV_x, Game_Builtin(self, BV_x) + Game_Var(self, VAR_x_velo) * VELOCITY_UNIT);
    Game_SetBuiltin(self, BV_y, Game_Builtin(self, BV_y) + Game_Var(self, VAR_y_velo) * VELOCITY_UNIT);
}

void psl_Object_particle_straight_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const GameValue x = Game_Builtin(self, BV_x), y = Game_Builtin(self, BV_y);
    const GameValue size = Game_Var(self, VAR_size);
    Game_Call(self, other, FN_draw_rectangle, x, y, x + size, y + size, false);
}
