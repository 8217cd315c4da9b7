// The effect gate over the shared Step gate.
#include "game/shapes/EffectGate.h"

#include "game/shapes/StepGate.h"

namespace
{
constexpr double OUT_OF_VIEW_MARGIN = 32;
} // namespace

bool Game_EffectGate(CInstance* self, CInstance* other)
{
    if (!Game_StepGate(self, other)) return false;
    Game_StepGateLeftView(self, other, OUT_OF_VIEW_MARGIN, OUT_OF_VIEW_MARGIN);
    return true;
}
