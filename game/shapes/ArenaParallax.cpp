// The stage-4 boss arena's end-step gate and parallax (see ArenaParallax.h).
#include "game/shapes/ArenaParallax.h"

namespace
{
// Half the view's width: the view corner plus this is its centre.
constexpr double ARENA_VIEW_HALF_WIDTH = 320;
} // namespace

GameValue Arena_ParallaxX(CInstance* self, double k)
{
    const GameValue start = Game_Var(self, VAR_start_x);
    const GameValue centre = Game_FirstVarOr(OBJ_gauge, VAR_xx, 0) + ARENA_VIEW_HALF_WIDTH;
    return start - (start - centre) * k;
}

bool Arena_EndStepGate(CInstance* self, CInstance* other, double k)
{
    if (Game_Script(psl_Script_pause_code, self, other)) return false;
    Game_SetBuiltin(self, BV_x, Arena_ParallaxX(self, k));
    return !Game_Script(psl_Script_theworld, self, other);
}
