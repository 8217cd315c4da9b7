// The guardian's lightning bolt: it stands still at the width it was made with for 10 counts,
// narrows to nothing over the next 10 and is gone at 20. Slow motion slows its count; a pause
// or a time stop holds it.
#include "game/runtime/Game_Runtime.h"
#include "game/shapes/StepGate.h"

namespace
{
constexpr int BOLT_FULL = 10;
constexpr int BOLT_END = 20;
constexpr double BOLT_NARROWING = 0.1;
} // namespace

void psl_Object_komainu_thunder_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    Game_Var(self, VAR_count) = 0;
}

GAME_PRECREATE_INHERITED(komainu_thunder)

void psl_Object_komainu_thunder_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_StepHeld(self, other)) return;
    GameValue& count = Game_Var(self, VAR_count);
    count += Game_Global(VAR_slow_speed);
    if (count < BOLT_FULL) return;
    Game_SetBuiltin(self, BV_image_xscale, (GameValue(BOLT_END) - count) * BOLT_NARROWING);
    if (count >= BOLT_END) Game_Call(self, other, FN_instance_destroy);
}
