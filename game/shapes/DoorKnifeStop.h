// Knife stop by a door: a thrown knife inside the door's blocking box falls off it. The knife
// becomes a falling knife where it is, its own Destroy event runs, and the sound manager is
// asked for the knife's clang. One knife a step.
#pragma once

#include "game/runtime/Game_Runtime.h"

// Stops the first thrown knife in the box (x1, y1)-(x2, y2); true when there was one.
bool Game_DoorStopsKnife(CInstance* self, CInstance* other, const GameValue& x1, const GameValue& y1,
                         const GameValue& x2, const GameValue& y2);
