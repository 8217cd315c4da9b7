// The flying boss of stage 01 in two files: the object's events, frame, entrance and
// after-images (QVenemy_0_12.cpp) and its attack states (QVenemy_0_12_attacks.cpp). What the
// two share: the boss's poses and arena, the player's position, and the attack blocks the
// frame runs in order.
#pragma once

#include "game/runtime/Game_Runtime.h"

// The attack states that `attack_number` holds once the fight runs.
constexpr int KOVETH_INTERVAL = 1;
constexpr int KOVETH_LOW_SWEEP = 2;
constexpr int KOVETH_STAR_VOLLEY = 3;
constexpr int KOVETH_HIGH_SWEEP = 4;
constexpr int KOVETH_DASH = 5;
constexpr int KOVETH_ORB_WHEEL = 6;
constexpr int KOVETH_BEAM = 7;

// Whether the boss's drawn x lies strictly inside the 640-pixel view whose left edge the HUD keeps.
bool Koveth_InView(CInstance* self);
// Whether the requested pose is the one the boss keeps in the field (`sprite_stand`, ...).
bool Koveth_PoseIs(CInstance* self, GameVariable pose);
// Requests the pose the boss keeps in the field.
void Koveth_Pose(CInstance* self, GameVariable pose);

// The attack blocks of the step, in their order; each runs only while `attack_number` holds
// its state when the block is reached.
void Koveth_AttackBlocks(CInstance* self, CInstance* other);
