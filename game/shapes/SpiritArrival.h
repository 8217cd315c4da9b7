// The arrival of the spirit drusk in stages 4 and 5: a chain of 13 wobbling flames glides
// toward a point beside the player, pulls together into the figure's flame silhouette, which
// dissolves into the figure's own sprite; it sinks, lands on the floor line (`y_set_bottom`
// - 32), and 80 steps later opens its dialogue and ends the fight poses of the player and of
// the defeated bosses. The scene is timed by `count` (one a running step); the fades follow
// the slow-motion rate.
#pragma once

#include <span>

#include "game/runtime/Game_Runtime.h"

struct SpiritArrivalScene
{
    // The target x taken in the first step: the player's x plus `targetOffset`, mirrored
    // (plus or minus) by the figure's facing when `byFacing`.
    double targetOffset;
    bool byFacing;
    // The dialogue opened at the end, and the defeat objects whose fight it ends.
    const char* dialogue;
    std::span<const GameObject> released;
};

void SpiritArrival_Create(CInstance* self, CInstance* other);
// The step's head: the pause gate, the depth, the time-stop gate, the animation clock and the
// trail. False when a gate stopped the step.
bool SpiritArrival_StepHead(CInstance* self, CInstance* other);
// The rest of the step: the spread, the scene's timeline and the easing toward the target.
void SpiritArrival_StepBody(CInstance* self, CInstance* other, const SpiritArrivalScene& scene);
void SpiritArrival_Draw(CInstance* self, CInstance* other);
