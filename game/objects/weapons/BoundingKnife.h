// What the bouncing knife's Step shares with its falling end, its sweeps and its water entry:
// the game's degree functions, the solid-point test and the phases each file holds.
#pragma once

#include "game/runtime/Game_Runtime.h"
#include "game/shapes/Travel.h"

// Whether the room point is solid for the knife (solid instances and its collision tiles).
inline bool Bouncing_Solid(CInstance* self, CInstance* other, const GameValue& x, const GameValue& y)
{
    return Game_Script(psl_Script_TestCollision, self, other, x, y).Bool();
}

// The falling end blinks, and the sweeps stop, once `life` reaches this.
constexpr int BOUNCING_LAST_HITS = 60;

// One step of the falling end: the drop, the rebounds, the spin, the blink and the end at 120.
void Bouncing_FallStep(CInstance* self, CInstance* other);
// The circle sweep around the knife and the path sweep along the leg, each with its rest.
void Bouncing_Sweeps(CInstance* self, CInstance* other);
