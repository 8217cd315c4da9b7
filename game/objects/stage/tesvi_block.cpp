// One cell of the ripple of blocks around the engineer's warp hole: it waits its `interval`
// (set by the robot from its distance to the grid's centre), then its alpha follows half a
// sine wave up to its `total_alpha` and down, and it is gone. The engine draws it; nothing
// gates it.
#include "game/shapes/Travel.h"

namespace
{
constexpr double BLOCK_HALF_WAVE = 180;
} // namespace

void psl_Object_tesvi_block_Create_0(CInstance* self, CInstance* /*other*/)
{
    GameFrame frame;
    Game_SetBuiltin(self, BV_image_alpha, 0);
    Game_Var(self, VAR_interval) = 0;
    Game_Var(self, VAR_alpha) = 0;
    Game_Var(self, VAR_alpha_speed) = 0;
    Game_Var(self, VAR_total_alpha) = 0.5;
}

GAME_PRECREATE_INHERITED(tesvi_block)

void psl_Object_tesvi_block_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    GameValue& phase = Game_Var(self, VAR_alpha);
    Game_SetBuiltin(self, BV_image_alpha, Game_Sin360(self, other, phase) * Game_Var(self, VAR_total_alpha));
    GameValue& wait = Game_Var(self, VAR_interval);
    if (wait <= 0)
    {
        phase += Game_Var(self, VAR_alpha_speed);
        if (phase >= BLOCK_HALF_WAVE) Game_Call(self, other, FN_instance_destroy);
    }
    else
        wait -= 1;
}
