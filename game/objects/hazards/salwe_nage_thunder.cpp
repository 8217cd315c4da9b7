// The lightning flash boss 0_0a throws down near the player: it shrinks by a tenth of its size a
// step, at a fixed pace whatever the slow motion, and is gone in its 10th step.
#include "game/runtime/Game_Runtime.h"
#include "game/shapes/StepGate.h"

namespace
{
constexpr int BOLT_LIFE = 10;
constexpr double BOLT_SHRINK = 0.1;
} // namespace

void psl_Object_salwe_nage_thunder_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    Game_Var(self, VAR_count) = 0;
}

GAME_PRECREATE_INHERITED(salwe_nage_thunder)

void psl_Object_salwe_nage_thunder_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_StepHeld(self, other)) return;

    GameValue& age = Game_Var(self, VAR_count);
    age += 1;
    // The step runs on.
    if (age >= BOLT_LIFE) Game_Call(self, other, FN_instance_destroy);
    const GameValue size = GameValue(1) - Game_Var(self, VAR_count) * BOLT_SHRINK;
    Game_SetBuiltin(self, BV_image_xscale, size);
    Game_SetBuiltin(self, BV_image_yscale, size);
}
