// The Step gate that moving game objects share: nothing happens while the game is paused or
// time is stopped, animation follows the slow-motion rate, and an object that has left the
// view removes itself.
#pragma once

class CInstance;

// True while the game is paused or, tested next, time is stopped: a step that only holds still
// then ends here, without the slow-motion rate the full gate sets.
bool Game_StepHeld(CInstance* self, CInstance* other);
// False when the step must end here (paused or time stopped); otherwise the caller's
// animation speed is the slow-motion rate and the step goes on.
bool Game_StepGate(CInstance* self, CInstance* other);
// Destroys the caller when it lies outside the view by more than the margins; true then.
bool Game_StepGateLeftView(CInstance* self, CInstance* other, double hmargin, double vmargin);
