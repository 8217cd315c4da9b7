// The time-stop step counters that the input object and the player both keep: while `pause` is
// set `pauseon` counts the steps since time stopped and `resume` is 0; otherwise `resume`
// counts the steps since time ran again and `pauseon` is 0.
#pragma once

#include "game/runtime/Game_Runtime.h"

inline void Game_CountPauseSteps(CInstance* self)
{
    if (Game_Var(self, VAR_pause))
    {
        Game_Var(self, VAR_pauseon) += 1;
        Game_Var(self, VAR_resume) = 0;
    }
    else
    {
        Game_Var(self, VAR_resume) += 1;
        Game_Var(self, VAR_pauseon) = 0;
    }
}
