// The hover point of the flying enemies: a point (`temp_x`, `temp_y`) that steers towards a
// target beside and above the player, wandering around it on the phase `random_r`, with a
// velocity (`move_x`, `move_y`) that gathers speed a little at a time and takes the wanted
// speed over once it is fast enough. The body is drawn off that point by a small figure-of-eight
// bob on the phase `huwahuwa_round`.
#pragma once

#include "game/runtime/Game_Runtime.h"

struct HoverPoint
{
    // The target stands this far to the player's side the enemy is on, and this far above her.
    double side;
    double above;
    // What the vertical speed gains a step (times the slow-motion rate); the horizontal gain is
    // the same for every flier.
    double climb;
    // Whether a wanted speed taken over is scaled by the slow-motion rate.
    bool takeOverSlowed;
};

// One velocity towards the wanted speed: below it in size, it gains `gain` (times the rate)
// in the wanted direction; otherwise it takes the wanted speed over (times the rate when
// `takeOverSlowed`).
void HoverPoint_Approach(CInstance* self, CInstance* other, GameValue& velocity, const GameValue& wanted,
                         const GameValue& gain, bool takeOverSlowed);
// Steers the hover point: the target (`move_dis_x`, `move_dis_y`) from the player's position,
// the facing (`image_xscale` 1: the enemy on her right) and the wander phase, then each
// velocity towards 2 % of the way still to go.
void HoverPoint_Steer(CInstance* self, CInstance* other, const HoverPoint& hover);
// One step of drift: the wander phase turns 2 degrees and the hover point moves by its
// velocity, both at the slow-motion rate.
void HoverPoint_Drift(CInstance* self);
// The bob's offsets from the hover point: 5 pixels sideways at the bob phase and 10 up and
// down at twice it.
GameValue HoverPoint_BobX(CInstance* self, CInstance* other);
GameValue HoverPoint_BobY(CInstance* self, CInstance* other);
