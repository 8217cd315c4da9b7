// The gate and the look shared by the points placed in a stage room that stand where they are
// (the save point, the recovery point): nothing runs far off the view, while the game is paused
// or while time is stopped, and in a time stop the point is drawn tinted.
#pragma once

class CInstance;

// False when the step must end here: the caller lies outside the view by more than the margins,
// the game is paused, or time is stopped (the scripts hold its animation meanwhile). Otherwise
// its animation runs at full speed and the step goes on.
bool Game_StandingPointGate(CInstance* self, CInstance* other, double hmargin, double vmargin);
// The caller's sprite at its frame, place, scales and angle, through the time-stop tint
// while the player's time stop is on; nothing when it lies more than 128 pixels off the view.
void Game_DrawStandingPoint(CInstance* self, CInstance* other);
