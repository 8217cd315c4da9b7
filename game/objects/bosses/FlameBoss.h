// The flame boss's parts that its Step shares between its files: the marks of its attack
// counters, the player's position, and its seven attacks, each one block of the Step that runs
// while `attack_number` holds the attack's value.
#pragma once

#include "game/runtime/Game_Runtime.h"

// Whether the counter stands on the mark in this step (the slow-motion test, so that a counter
// moving by half steps meets every mark exactly once).
bool FlameBoss_At(CInstance* self, CInstance* other, GameVariable counter, double mark);
GameValue FlameBoss_PlayerX();
GameValue FlameBoss_PlayerY();
// The game direction (0 down, 90 right) from one point to another.
GameValue FlameBoss_DirectionTo(CInstance* self, CInstance* other, const GameValue& x1, const GameValue& y1,
                                const GameValue& x2, const GameValue& y2);

// Attack numbers: 1 between attacks, attack k while `attack_number` is k + 2.
constexpr int FLAME_BOSS_RESTING = 1;
constexpr int FLAME_BOSS_FIRST_ATTACK = 2;

void FlameBoss_OrbVolley(CInstance* self, CInstance* other);    // attack 00
void FlameBoss_DoubleDash(CInstance* self, CInstance* other);   // attack 01
void FlameBoss_DropLine(CInstance* self, CInstance* other);     // attack 02
void FlameBoss_TwinStreams(CInstance* self, CInstance* other);  // attack 03
void FlameBoss_TwinFans(CInstance* self, CInstance* other);     // attack 04
void FlameBoss_EmitterPairs(CInstance* self, CInstance* other); // attack 05
void FlameBoss_EmitterRows(CInstance* self, CInstance* other);  // attack 06
