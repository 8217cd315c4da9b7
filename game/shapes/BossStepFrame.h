// The frame a boss's Step runs its behaviour in: the pause gate, the depth behind the player
// (unless the boss keeps its own), its own work before the defeat, the defeat, the hit's flash
// and sideways jolt (ended, or swung back at a kept share), the time-stop gate, the slow-motion
// rate, the looping attack sound held through both gates and resumed after them, and the
// bookkeeping of every live step (the quick-defeat count and the slow refill of the graze
// points). The defeat's shared work is given in pieces that each boss calls in its own order.
#pragma once

#include <span>

#include "game/runtime/Game_Runtime.h"

constexpr int BOSS_NO_LOOP_SOUND = -1;

struct BossStepFrame
{
    // The boss's looping attack sound, paused while the game is paused or time is stopped
    // (BOSS_NO_LOOP_SOUND: the boss holds no sound through the gates).
    int loopSound;
    // The boss is kept this far behind the player (`player.depth` + it) while a player exists.
    int behindPlayer;
    // The boss's defeat, run in the step its hit points are first seen at 0 or below.
    void (*defeat)(CInstance* self, CInstance* other);
    // What the boss does in every step in which it flashes (null: nothing).
    void (*whileFlashing)(CInstance* self, CInstance* other) = nullptr;
    // What the boss does after the pause gate and before the defeat, in time stops too (null:
    // nothing).
    void (*beforeDefeat)(CInstance* self, CInstance* other) = nullptr;
    // A boss that keeps its own depth takes none from the player (`behindPlayer` unused).
    bool ownDepth = false;
    // Graze points refill by `mpRefill` a live step while fewer than `mpRefillBelow` are left.
    double mpRefillBelow = 4;
    double mpRefill = 0.001;
    // The share of the hit's jolt kept, with its side turned, at each flip (0: the jolt ends at
    // the first flip).
    double joltKeep = 0;
};

// The frame's blocks in order. False when the step ends here: the game is paused, time is
// stopped, or the boss has been defeated (its defeat then ran in this step). True when the
// boss's behaviour runs next; `speed_clear` and `enemy_mp` have had their live step then.
bool Boss_StepFrame(CInstance* self, CInstance* other, const BossStepFrame& frame);

// Destroys every instance of each object that has one, in the order given, with their
// destroy events.
void Boss_DestroyEach(CInstance* self, CInstance* other, std::span<const GameObject> objects);
// The explosion at the boss (a `bomb_maker`, depth 0), then the defeat sequence at the boss at
// the player's depth + 10 with the boss's arena (`x_set_left`, `x_set_right`, `y_set_bottom`)
// and `bosslash_mode`: its id, for the boss to set what else it hands over.
int32_t Boss_MakeDefeatSequence(CInstance* self, CInstance* other, GameObject sequence);
// The rest of the defeat: the ring (`boss_destroy_ring`, depth -100), the boss destroyed with
// its destroy event (the Step runs on), the large explosion's sound request, a shake of 3, the
// boss's experience added to the player's, the status pop-up (depth -500), the HUD's boss
// mode off, the arena's blocks told to open (for a boss whose arena has them), and the
// quick-defeat achievement for a boss defeated within 600 live steps (`speed_clear`).
void Boss_FinishDefeat(CInstance* self, CInstance* other, bool opensArena = true);
