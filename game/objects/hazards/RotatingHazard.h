// What the vane and the spinner share: the back wheel each may keep far behind it, the turn
// by `rot_speed` a step (a share of it in the player's slow mode, the other way when a reverse
// one turns in stopped time), and the pulsing glow that shows its time-stop variant.
#pragma once

#include "game/runtime/Game_Runtime.h"

// Drawn white, the glow additively.
constexpr int ROTATING_WHITE = 16777215;
constexpr int ROTATING_BLEND_NORMAL = 0;
constexpr int ROTATING_BLEND_ADD = 1;

// A hazard with `backobject` set makes its back wheel once, at its own place far behind.
void Rotating_KeepBackWheel(CInstance* self, CInstance* other);
// Sets the back wheel's `rot` once the wheel exists.
void Rotating_TurnBackWheel(CInstance* self, const GameValue& rot);
// Adds this step's turn to the angle variable: `rot_speed` (its negation for a reverse one in
// stopped time), times `slowShare` in the player's slow mode.
void Rotating_Turn(CInstance* self, GameVariable angle, double slowShare);
// One glow: the sprite's frame at the hazard's place, scale and angle, added to what is
// drawn, its alpha pulsing with the stage controller's counter.
void Rotating_Glow(CInstance* self, CInstance* other, int sprite, int subimage, const GameValue& xscale);
