// Typed-out text, in a running room of a file bound to the game library: the rate of each
// language, the whole-count part shown, the sound counter that trails the count, and the
// name and description typed in turn on self, the description starting after the name's
// step or with it.
#include "game/shapes/TypedText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/TestGateRoom.h"

namespace
{
class TypedTextShape : public TestGateRoom
{
  protected:
    std::string TypedString(const GameValue& value)
    {
        EXPECT_EQ(value.Kind(), ValueKind::String);
        return value.Text() ? value.Text() : "";
    }
    std::string TypedVar(GameVariable var) { return TypedString(Game_Var(mover, var)); }
    double TypedReal(GameVariable var) { return Game_Var(mover, var).Real(); }
    void TypedReset()
    {
        for (GameVariable var : {VAR_skillname_count, VAR_skilldesc_count, VAR_skillname_sound, VAR_skilldesc_sound})
            Game_Var(mover, var) = 0;
    }
};
} // namespace

TEST_F(TypedTextShape, EnglishFrenchAndGermanTypeHalfACharacterAStepTheOthersAQuarter)
{
    const double rates[] = {0.25, 0.5, 0.25, 0.25, 0.5, 0.5};
    for (int language = 0; language < 6; ++language)
    {
        SCOPED_TRACE(language);
        Game_Global(VAR_language) = language;
        EXPECT_EQ(Game_TypingRate().Real(), rates[language]);
    }
    Game_Global(VAR_language) = std::nan("");
    EXPECT_EQ(Game_TypingRate().Real(), 0.25) << "no language of the list";
}

TEST_F(TypedTextShape, TheCountGrowsToTheLengthAndShowsItsWholeCharacters)
{
    // "Item" at 0.5 a step: a character every second step, complete after 8 steps.
    GameValue count = 0;
    std::vector<std::string> shown;
    int steps = 0;
    while (Game_TypeOn(count, 4, 0.5))
    {
        ++steps;
        shown.push_back(TypedString(Game_TypedPart(mover, mover, "Item", count)));
    }
    EXPECT_EQ(steps, 8);
    EXPECT_EQ(count.Real(), 4);
    EXPECT_EQ(shown, (std::vector<std::string>{"", "I", "I", "It", "It", "Ite", "Ite", "Item"}));
    EXPECT_FALSE(Game_TypeOn(count, 4, 0.5)) << "complete: no more growth";

    const struct
    {
        GameValue count;
        const char* part;
    } cases[] = {{0.99, ""}, {2.75, "It"}, {10, "Item"}, {-3, ""}, {std::nan(""), ""}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.part);
        EXPECT_EQ(TypedString(Game_TypedPart(mover, mover, "Item", c.count)), c.part);
    }
    // Characters, not bytes.
    EXPECT_EQ(TypedString(Game_TypedPart(mover, mover, "获得物品", 2)), "获得");
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
}

TEST_F(TypedTextShape, TheSoundCounterMovesOnceForEveryCharacterButTheLast)
{
    for (const double rate : {0.5, 0.25})
    {
        SCOPED_TRACE(rate);
        GameValue count = 0, sound = 0;
        int due = 0;
        while (Game_TypeOn(count, 5, rate))
            due += Game_TypingSoundDue(count, sound) ? 1 : 0;
        EXPECT_EQ(due, 4);
        EXPECT_EQ(sound.Real(), 4);
    }
    // A skip puts the counter one past the length: nothing more is due.
    GameValue count = 5, sound = 6;
    EXPECT_FALSE(Game_TypingSoundDue(count, sound));
}

TEST_F(TypedTextShape, TheDescriptionWaitsForTheWholeNameThenStartsAfterItsStepOrWithIt)
{
    Game_Global(VAR_language) = 1;
    const struct
    {
        GameTypingStart start;
        int firstDescriptionStep; // "ab" is complete in step 4
    } cases[] = {{GameTypingStart::AfterName, 5}, {GameTypingStart::WithName, 4}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.firstDescriptionStep);
        TypedReset();
        int first = 0;
        for (int step = 1; step <= 12; ++step)
        {
            Game_TypeNameThenDescription(mover, mover, 2, 3, c.start);
            Game_ShowTypedNameAndDescription(mover, mover, "ab", "c\nd");
            Game_TypingSounds(mover, mover, GAME_TYPING_SILENT);
            if (first == 0 && TypedReal(VAR_skilldesc_count) > 0) first = step;
            if (step == 3)
            {
                EXPECT_EQ(TypedVar(VAR_skillname_text), "a");
                EXPECT_EQ(TypedVar(VAR_skilldesc_text), "");
            }
        }
        EXPECT_EQ(first, c.firstDescriptionStep);
        EXPECT_EQ(TypedReal(VAR_skillname_count), 2);
        EXPECT_EQ(TypedReal(VAR_skilldesc_count), 3);
        EXPECT_EQ(TypedVar(VAR_skillname_text), "ab");
        EXPECT_EQ(TypedVar(VAR_skilldesc_text), "c\nd");
        EXPECT_EQ(TypedReal(VAR_skillname_sound), 1);
        EXPECT_EQ(TypedReal(VAR_skilldesc_sound), 2);
    }
    // Japanese: a quarter a step, so "ab" takes 8 steps.
    Game_Global(VAR_language) = 0;
    TypedReset();
    for (int step = 0; step < 8; ++step)
        Game_TypeNameThenDescription(mover, mover, 2, 3, GameTypingStart::AfterName);
    EXPECT_EQ(TypedReal(VAR_skillname_count), 2);
    EXPECT_EQ(TypedReal(VAR_skilldesc_count), 0);
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
}
