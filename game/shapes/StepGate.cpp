// The shared Step gate over the pause, time-stop, slow-motion and off-screen scripts.
#include "game/shapes/StepGate.h"

#include "game/runtime/Game_Runtime.h"

bool Game_StepHeld(CInstance* self, CInstance* other)
{
    // Returning here means the time-stop script is not run at all during a pause.
    if (Game_Script(psl_Script_pause_code, self, other)) return true;
    return Game_Script(psl_Script_theworld, self, other).Bool();
}

bool Game_StepGate(CInstance* self, CInstance* other)
{
    if (Game_StepHeld(self, other)) return false;
    // Reached only on steps that are not held.
    Game_Script(psl_Script_slow_motion, self, other);
    return true;
}

bool Game_StepGateLeftView(CInstance* self, CInstance* other, double hmargin, double vmargin)
{
    if (!Game_Script(psl_Script_frameout, self, other, hmargin, vmargin)) return false;
    // Without an argument this destroys the caller, so the step should end when true comes back.
    Game_Call(self, other, FN_instance_destroy);
    return true;
}
