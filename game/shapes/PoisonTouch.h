// The poison clouds' touch: a cloud within 24 pixels of the player (bounding boxes) touches her
// unless she is in the air and the cloud is lower than 16 pixels above her origin, or she
// crouches or slides and the cloud is higher than 32 pixels above it. A touch sets her
// `time_paralyze_on` (her own step acts on it) and, while her slow mode runs, brings its end
// 5 steps nearer. Each cloud touches once a step, so overlapping clouds add up.
#pragma once

#include "game/runtime/Game_Runtime.h"

// The test and its effect, for self at its own position; true when it touched.
bool Poison_Touch(CInstance* self, CInstance* other);
