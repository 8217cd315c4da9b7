// Typed-out text: the language's rate, the whole-count prefix and the trailing sound counters.
#include "game/shapes/TypedText.h"

namespace
{
// At 0.5 a new character appears every second step, at 0.25 every fourth. Both rates are exact
// binary fractions, so a count started at 0 lands exactly on a whole length, with no rounding
// drift.
constexpr double TYPING_FAST = 0.5;  // English, French, German
constexpr double TYPING_SLOW = 0.25; // Japanese, Chinese, Korean
constexpr int LANGUAGE_ENGLISH = 1, LANGUAGE_FRENCH = 4, LANGUAGE_GERMAN = 5;
} // namespace

GameValue Game_TypingRate()
{
    const GameValue& language = Game_Global(VAR_language);
    const bool fast = language == LANGUAGE_ENGLISH || language == LANGUAGE_FRENCH || language == LANGUAGE_GERMAN;
    return fast ? TYPING_FAST : TYPING_SLOW;
}

// The count is changed in place, so callers pass the instance's own variable. A count already at
// or past the length is left alone, which is how a skip that sets it to the full length ends the
// typing.
bool Game_TypeOn(GameValue& count, const GameValue& length, const GameValue& rate)
{
    if (!(count < length)) return false;
    count += rate;
    return true;
}

GameValue Game_TypedPart(CInstance* self, CInstance* other, const GameValue& text, const GameValue& count)
{
    return Game_Script(psl_Script_string_left, self, other, text, count);
}

bool Game_TypingSoundDue(const GameValue& count, GameValue& sound)
{
    // With the counter at 0, a count of 1 is not yet due and 1.5 is. One call moves the counter by
    // one at most, so after a jump of the count it catches up over several calls.
    if (!(count > sound + 1)) return false;
    sound += 1;
    return true;
}

void Game_TypeNameThenDescription(CInstance* self, CInstance*, const GameValue& nameLength,
                                  const GameValue& descLength, GameTypingStart start)
{
    const GameValue rate = Game_TypingRate();
    const bool nameGrew = Game_TypeOn(Game_Var(self, VAR_skillname_count), nameLength, rate);
    // With length 3, count 2.5 and rate 0.5 the name completes in this step: AfterName leaves
    // here, while WithName goes on and types the description's first half character.
    if (start == GameTypingStart::AfterName && nameGrew) return;
    if (Game_Var(self, VAR_skillname_count) < nameLength) return;
    Game_TypeOn(Game_Var(self, VAR_skilldesc_count), descLength, rate);
}

void Game_ShowTypedNameAndDescription(CInstance* self, CInstance* other, const GameValue& name,
                                      const GameValue& description)
{
    Game_Var(self, VAR_skillname_text) = Game_TypedPart(self, other, name, Game_Var(self, VAR_skillname_count));
    Game_Var(self, VAR_skilldesc_text) =
        Game_TypedPart(self, other, description, Game_Var(self, VAR_skilldesc_count));
}

void Game_TypingSounds(CInstance* self, CInstance* other, int sound)
{
    // The due test stands before the silence test because it also moves the counter; swapped, a
    // silent step would leave the counter behind.
    for (const auto& [count, counter] :
         {std::pair{VAR_skillname_count, VAR_skillname_sound}, std::pair{VAR_skilldesc_count, VAR_skilldesc_sound}})
        if (Game_TypingSoundDue(Game_Var(self, count), Game_Var(self, counter)) && sound != GAME_TYPING_SILENT)
            Game_Sound(self, other, sound);
}
