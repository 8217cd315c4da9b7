// The enemy frame of enemies that another object spawns and that go once they have left the
// view: the pause and transition gates, a fixed depth or none, the death chosen by the enemy
// when its hit points are spent (the Step goes on), the hit's flash and shake, the time-stop
// gate and the slow-motion rate (both skipped by an enemy that freezes on its own terms), and
// the removal far off (the Step goes on for this last step). Also the ring death the spawned
// enemies share.
#pragma once

#include "game/runtime/Game_Runtime.h"

struct SpawnedEnemyFrame
{
    // The depth set every step (NaN: kept as it is).
    double depth;
    // Run in the step the hit points are found spent (null: nothing).
    void (*death)(CInstance* self, CInstance* other);
    // Removed once its box lies wholly beyond the view enlarged by these margins (0, 0: never).
    int removeX, removeY;
    // Whether the time stop ends its Step (and slow motion sets its animation rate); an enemy
    // that tests the stop itself turns both off.
    bool timeStopGate = true;
};

// The gates in order: false when one ends the Step here; true when the enemy's own behaviour
// runs next (it may have been destroyed in this step).
bool SpawnedEnemy_StepFrame(CInstance* self, CInstance* other, const SpawnedEnemyFrame& frame);

// The red-ring death: a red `white_ring` at self's place (depth 110), self destroyed (it
// finishes the step). No reward, no sound.
void Enemy_DieRing(CInstance* self, CInstance* other);
