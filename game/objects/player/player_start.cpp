// Step start of the player: health clamps, the held state, the slow-motion release, the pause
// gate, attack and defence power, the time-stop counters and the button copy; and the
// end-of-step position fix-up.
#include "game/objects/player/Player.h"

void Player_HealthClamps(CInstance*, CInstance*) {}
bool Player_HeldState(CInstance*, CInstance*) { return true; }
void Player_SlowMotionRelease(CInstance*, CInstance*) {}
bool Player_PauseGate(CInstance*, CInstance*) { return true; }
void Player_Powers(CInstance*, CInstance*) {}
void Player_TimeStopCounters(CInstance*, CInstance*) {}
void Player_ButtonCopy(CInstance*, CInstance*) {}
void Player_FixUp(CInstance*, CInstance*) {}
