// The winged boss's last four attacks, each a block of its Step run in the steps its
// `attack_number` holds the attack's value: the four figures that fire in turn (5), the rock
// rain (6), the charge with its pillar, flames and mines (7) and the blades on every wing gem
// (8). Each advances its own counters by the time scale, fires its timed events on their
// marks, steers the boss only through its target point and ends by clearing its counters and
// setting `attack_number` to 1.
#pragma once

#include "game/runtime/Game_Runtime.h"

constexpr int WING_LATE_FIGURES = 5;
constexpr int WING_LATE_ROCKS = 6;
constexpr int WING_LATE_CHARGE = 7;
constexpr int WING_LATE_BLADES = 8;
// `attack_number` between attacks.
constexpr int WING_LATE_BETWEEN = 1;

// Whether the counter stands on its mark in this step (every mark is hit once at either
// speed).
inline bool WingLate_At(CInstance* self, CInstance* other, GameVariable counter, double mark)
{
    return Game_Script(psl_Script_slow_round, self, other, Game_Var(self, counter), mark).Bool();
}

void WingBoss_Attack03(CInstance* self, CInstance* other);
void WingBoss_Attack04(CInstance* self, CInstance* other);
void WingBoss_Attack05(CInstance* self, CInstance* other);
void WingBoss_Attack06(CInstance* self, CInstance* other);
