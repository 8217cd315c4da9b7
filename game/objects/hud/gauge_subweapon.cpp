// The sub-weapon window's count of the skill button: it rises by 1 a step while the button is
// held, up to the 15 of a hold, and falls by 1 a step while it is not. The player reads it to
// tell a tap from a hold and clears it when it uses the selected entry.
#include "game/objects/hud/Gauge.h"

namespace
{
constexpr int SKILL_PRESS_HOLD = 15;
} // namespace

void Gauge_SubWeaponWindowStep(CInstance* self, CInstance*)
{
    GameValue& press = Game_Var(self, VAR_skill_press);
    const bool held = Gauge_Input(VAR_systembutton03).Bool();
    if (held && press < SKILL_PRESS_HOLD) press += 1;
    if (!held && press > 0) press -= 1;
}
