// The frame a boss's Step runs its behaviour in: the pause gate, the depth behind the player,
// the defeat, the hit's flash and sideways jolt, the time-stop gate, the slow-motion rate, the
// looping attack sound held through both gates and resumed after them, and the bookkeeping of
// every live step (the quick-defeat count and the slow refill of the graze points).
#pragma once

#include "game/runtime/Game_Runtime.h"

struct BossStepFrame
{
    // The boss's looping attack sound, paused while the game is paused or time is stopped.
    int loopSound;
    // The boss is kept this far behind the player (`player.depth` + it) while a player exists.
    int behindPlayer;
    // The boss's defeat, run in the step its hit points are first seen at 0 or below.
    void (*defeat)(CInstance* self, CInstance* other);
    // What the boss does in every step in which it flashes (null: nothing).
    void (*whileFlashing)(CInstance* self, CInstance* other) = nullptr;
};

// The frame's blocks in order. False when the step ends here: the game is paused, time is
// stopped, or the boss has been defeated (its defeat then ran in this step). True when the
// boss's behaviour runs next; `speed_clear` and `enemy_mp` have had their live step then.
bool Boss_StepFrame(CInstance* self, CInstance* other, const BossStepFrame& frame);
