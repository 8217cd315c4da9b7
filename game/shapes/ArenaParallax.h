// The stage-4 boss arena's set pieces share the opening of their end step: nothing while the
// game is paused; then the parallax (the piece's x a fraction of the way from its creation x
// `start_x` towards the view's centre, from the view corner the HUD stored in its last draw);
// then nothing more while the player's time stop holds.
#pragma once

#include "game/runtime/Game_Runtime.h"

// The parallax x for the depth factor k (0 moves with the room, 1 stays fixed on the screen).
GameValue Arena_ParallaxX(CInstance* self, double k);
// The end step's gate: false when the event ends here (paused, or stopped after the parallax).
bool Arena_EndStepGate(CInstance* self, CInstance* other, double k);
