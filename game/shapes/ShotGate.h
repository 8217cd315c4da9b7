// The step gate of the gun boss's shots, mines, missiles and drones, and the effects they
// leave: the gate's blocks in their fixed order (pause, input lock, an optional fixed depth,
// the death, the hit's flash and shake, an optional time stop, slow motion), the mist puff a
// shot bursts into, the coloured ring flash and the pulsing additive glow drawn behind a body.
#pragma once

#include "game/runtime/Game_Runtime.h"

// The depth the boss's ground pieces keep themselves at, every step.
constexpr int SHOT_GROUND_DEPTH = 90;

enum class ShotDeath
{
    Small, // `bomb`, the small explosion's sound, shake 3
    Large, // `bomb_maker`, the large explosion's sound, shake 3
};

struct ShotGate
{
    // Whether the depth is set to SHOT_GROUND_DEPTH before the death test.
    bool groundDepth = false;
    ShotDeath death = ShotDeath::Small;
    // Whether a time stop ends the step (`theworld`); without it the step goes on in a stop.
    bool timeStop = true;
    // Whether the input lock (`input_task.ignore_A`) ends the step; a shot that ignores it runs
    // on while the player is held.
    bool inputLock = true;
};

// The gate's blocks in order: false when the pause, the input lock or the time stop ends the
// step. A death leaves the step running (self finishes it, then leaves the room).
bool Shot_StepGate(CInstance* self, CInstance* other, const ShotGate& gate);

// A `koveth_after_mist` at (x, y) and depth, showing `sprite` at the scale (1: its own).
int32_t Shot_Mist(CInstance* self, CInstance* other, const GameValue& x, const GameValue& y,
                  const GameValue& depth, int sprite, double scale = 1);
// A `white_ring` at (x, y) on depth 0, tinted `colour`.
void Shot_Ring(CInstance* self, CInstance* other, const GameValue& x, const GameValue& y,
               const GameValue& colour);

// The glow behind a body: image `image` of `sprite` at self's position and `image_angle`,
// added to what lies below it, its alpha pulsing between 0.5 and 1 with the room controller's
// `count` (0.75 without a room controller, or with `controllerRequired` the read of the missing
// controller is the engine's runtime error).
void Shot_DrawGlow(CInstance* self, CInstance* other, int sprite, int image, bool controllerRequired = false);
