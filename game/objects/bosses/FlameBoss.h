// The flame boss's parts that its Step shares between its files: the marks of its attack
// counters, the player's position, and its seven attacks, each one block of the Step that runs
// while `attack_number` holds the attack's value.
#pragma once

#include "game/runtime/Game_Runtime.h"

// Whether the counter stands on the mark in this step (the slow-motion test, so that a counter
// moving by half steps meets every mark exactly once).
bool FlameBoss_At(CInstance* self, CInstance* other, GameVariable counter, double mark);
// The game direction (0 down, 90 right) from one point to another.
GameValue FlameBoss_DirectionTo(CInstance* self, CInstance* other, const GameValue& x1, const GameValue& y1,
                                const GameValue& x2, const GameValue& y2);

// The six orbs, left then right, each its charge flag, the charge's timer and its place (which
// the Draw sets), in the order the Step and the Draw take them.
struct FlameBossOrbState
{
    GameVariable charge, timer, x, y;
};
inline constexpr FlameBossOrbState FLAME_BOSS_ORBS[] = {
    {VAR_obu_chage_l1, VAR_obu_chage_l1c, VAR_obu_l1x, VAR_obu_l1y},
    {VAR_obu_chage_l2, VAR_obu_chage_l2c, VAR_obu_l2x, VAR_obu_l2y},
    {VAR_obu_chage_l3, VAR_obu_chage_l3c, VAR_obu_l3x, VAR_obu_l3y},
    {VAR_obu_chage_r1, VAR_obu_chage_r1c, VAR_obu_r1x, VAR_obu_r1y},
    {VAR_obu_chage_r2, VAR_obu_chage_r2c, VAR_obu_r2x, VAR_obu_r2y},
    {VAR_obu_chage_r3, VAR_obu_chage_r3c, VAR_obu_r3x, VAR_obu_r3y},
};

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
