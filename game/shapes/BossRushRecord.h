// The boss rush's times as its screens show them: a time in steps as minutes, seconds and
// hundredths ("mm.ss.ff", the last two digits of each), and the best run time kept in the
// saved progress.
#pragma once

#include "game/runtime/Game_Runtime.h"

// The saved-progress element that holds the best run time, as the text of a whole number of
// steps ("#" when it was never set).
constexpr int BOSS_RUSH_BEST_TIME = 236;

// The record text of a time in steps, 60 steps to the second: 3723 steps give "01.02.05".
// The hundredths are the time times 1.66666666666667 (that decimal, not an exact 5/3) less
// the whole seconds, so they move in steps of one or two and never show 99; minutes past 99
// keep their last two digits.
GameValue BossRush_TimeText(CInstance* self, CInstance* other, const GameValue& steps);

// The best run time in steps: an unset element ("#") is first written as "0"; the element is
// read as the whole number before any point, 0 when it holds no digits.
GameValue BossRush_BestTime(CInstance* self, CInstance* other);
