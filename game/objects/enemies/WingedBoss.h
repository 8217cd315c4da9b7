// The winged boss's parts that its files share: the marks its attack counters are tested on,
// its wing gems as its attacks reach them, and its attack blocks, each one run in the steps
// its `attack_number` holds the attack's value.
#pragma once

#include "game/runtime/Game_Runtime.h"

// `attack_number` between attacks, and of attack 00 (the others follow it).
constexpr int WINGED_BETWEEN_ATTACKS = 1;
constexpr int WINGED_FIRST_ATTACK = 2;
// The poses its entry and attacks ask for.
constexpr int WINGED_SPRITE_POSE = 538;
constexpr int WINGED_SPRITE_CASTING = 554;
// Its usual height above the arena's floor line.
constexpr double WINGED_HOVER = 200;

// Whether the counter is on its mark in this step (every mark is hit once at either speed).
bool WingedBoss_At(CInstance* self, CInstance* other, GameVariable counter, double mark);
// The wing gem held at `entry` of its gem list, or noone when the entry is missing or holds
// no live instance (before its entry has made the gems): BOSS_ATTACK_NOONE then.
int32_t WingedBoss_Gem(CInstance* self, CInstance* other, int entry);

void WingedBoss_Attack00(CInstance* self, CInstance* other);
void WingedBoss_Attack01(CInstance* self, CInstance* other);
void WingedBoss_Attack02(CInstance* self, CInstance* other);
// The last four: the four figures that fire in turn, the rock rain, the charge with its
// pillar, flames and mines, and the blades on every wing gem.
void WingedBoss_Attack03(CInstance* self, CInstance* other);
void WingedBoss_Attack04(CInstance* self, CInstance* other);
void WingedBoss_Attack05(CInstance* self, CInstance* other);
void WingedBoss_Attack06(CInstance* self, CInstance* other);
