// The speck that falls beside boss 0_1a's orbs: it sinks half a pixel a step, whatever the slow
// motion, and is gone in the step its animation reaches its last half frame.
#include "game/runtime/Game_Runtime.h"
#include "game/shapes/AnimateOnce.h"
#include "game/shapes/StepGate.h"

namespace
{
constexpr double SPECK_FALL = 0.5;
} // namespace

GAME_PRECREATE_INHERITED(salwe_kona)

void psl_Object_salwe_kona_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_StepHeld(self, other)) return;

    // It still falls in the step that removes it.
    Game_AnimateOnceEnd(self, other, ANIMATE_ONCE_HALF_LAST_FRAME);
    Game_SetBuiltin(self, BV_y, Game_Y(self) + SPECK_FALL);
}
