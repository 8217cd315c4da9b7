// The boss rush's record text and best time.
#include "game/shapes/BossRushRecord.h"

#include "game/shapes/KeyedLines.h"

namespace
{
constexpr double STEPS_PER_SECOND = 60;
constexpr double SECONDS_PER_MINUTE = 60;
constexpr double HUNDREDTHS_PER_STEP = 1.66666666666667;
constexpr double HUNDREDTHS_PER_SECOND = 100;
} // namespace

GameValue BossRush_TimeText(CInstance* self, CInstance* other, const GameValue& steps)
{
    // For 3723 steps, 62.05 is floored to 62 seconds, which gives m = 1 and s = 2.
    const GameValue seconds = Game_Call(self, other, FN_floor, steps / GameValue(STEPS_PER_SECOND));
    const GameValue m = Game_Call(self, other, FN_floor, seconds / GameValue(SECONDS_PER_MINUTE));
    const GameValue s = seconds - GameValue(SECONDS_PER_MINUTE) * m;
    // The hundredths are floored as a total for the whole time, then the shown minutes and seconds
    // are taken off: 3723 steps give 6205, less 100 x 62, leaves 5.
    const GameValue f = Game_Call(self, other, FN_floor, steps * GameValue(HUNDREDTHS_PER_STEP)) -
                        GameValue(HUNDREDTHS_PER_SECOND) * (s + GameValue(SECONDS_PER_MINUTE) * m);
    return Game_TextTwoDigits(self, other, m) + GameValue(".") + Game_TextTwoDigits(self, other, s) +
           GameValue(".") + Game_TextTwoDigits(self, other, f);
}

GameValue BossRush_BestTime(CInstance* self, CInstance* other)
{
    GameValue& progress = Game_Global(VAR_save_temp);
    // The mark is replaced before the read, so the conversion below gets digits. This changes the
    // progress held in memory; no save is made here.
    if (Game_Element(progress, BOSS_RUSH_BEST_TIME) == GameValue("#"))
        Game_SetElement(progress, BOSS_RUSH_BEST_TIME, "0");
    return Game_Script(psl_Script_string_to_round, self, other, Game_Element(progress, BOSS_RUSH_BEST_TIME));
}
