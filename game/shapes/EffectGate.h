// The gate of the short effects that bosses leave around themselves: nothing happens while the
// game is paused or time is stopped, the animation runs at the slow-motion rate, and an effect
// more than 32 pixels outside the view removes itself (its step still goes on).
#pragma once

class CInstance;

// False when the step must end here (paused or time stopped).
bool Game_EffectGate(CInstance* self, CInstance* other);
