// The frame that a boss's Step opens with: the pause gate, the depth kept behind the player,
// the defeat, the hit's flash and recoil, the time-stop gate, the image speed and the resume of
// the boss's looping attack sound. The looping sound is paused in every held step and resumed
// in the first step that runs. The defeat's shared work (the attack objects cleared, the
// explosion, the defeat sequence handed the arena, the ring, the reward and the arena opened)
// is given in pieces that each boss calls in its own order.
#pragma once

#include <span>

#include "game/runtime/Game_Runtime.h"

struct BossFrame
{
    // The sound of the boss's attacks that the frame pauses, resumes and the defeat stops.
    int loopSound;
    // The boss's depth is the player's depth plus this (the boss is drawn behind her).
    int depthBehindPlayer;
    // The boss's defeat, run in the step in which its hit points are seen at 0 or less.
    void (*defeat)(CInstance* self, CInstance* other);
    // Extra work in every step in which the boss flashes (null: none).
    void (*whileFlashing)(CInstance* self, CInstance* other) = nullptr;
};

// The frame's steps in order. False when the Step ends here: the game is paused, time is
// stopped, or the boss has been defeated; true when the boss's live step goes on.
bool Boss_StepFrame(CInstance* self, CInstance* other, const BossFrame& frame);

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
// mode off, the arena's blocks told to open, and the quick-defeat achievement for a boss
// defeated within 600 live steps (`speed_clear`).
void Boss_FinishDefeat(CInstance* self, CInstance* other);
