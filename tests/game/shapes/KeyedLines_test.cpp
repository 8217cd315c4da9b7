// Keyed lines of the text table, in a running room of a file bound to the game library: the
// key line found, the lines after it, and every read outside the table (past its end, before
// its start, an empty table, one that is no array, an index that is no number) as "".
#include "game/shapes/KeyedLines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/support/TestGateRoom.h"

namespace
{
class KeyedLinesShape : public TestGateRoom
{
  protected:
    std::string KeyedText(const GameValue& value)
    {
        EXPECT_EQ(value.Kind(), ValueKind::String);
        return value.Text() ? value.Text() : "";
    }
    std::string KeyedLine(const GameValue& index) { return KeyedText(Game_TextLine(mover, mover, index)); }
};
} // namespace

TEST_F(KeyedLinesShape, TheKeyLineIsTheFirstEqualLineAndTheLinesAfterItReadBounded)
{
    Game_Global(VAR_txt) = Game_Array(mover, mover, "first", "second", "@19", "Item 19", "Its description.", "@19",
                                      "later", "@88");
    EXPECT_EQ(Game_TextKeyLine(mover, mover, "@19").Real(), 2) << "the first of two";
    EXPECT_EQ(Game_TextKeyLine(mover, mover, "@70").Real(), -1);
    EXPECT_EQ(Game_TextKeyLine(mover, mover, "@88").Real(), 7) << "the last line";
    const struct
    {
        GameValue index;
        const char* line;
    } cases[] = {
        {3, "Item 19"},  {4, "Its description."}, {0, "first"},        {1, "second"}, // a missing key reads from the top
        {7, "@88"},      {8, ""},                 {9, ""},             {-1, ""},      // past either end
        {3.75, "Item 19"}, {7.5, "@88"},          {std::nan(""), ""},  {"3", ""},     // cut, or no number at all
        {1e300, ""},     {-1e300, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.index.Kind() == ValueKind::String ? -2 : c.index.Real());
        EXPECT_EQ(KeyedLine(c.index), c.line);
    }
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
}

TEST_F(KeyedLinesShape, AnEmptyTableOrNoTableFindsNothingAndReadsEmptyLines)
{
    for (const GameValue& table : {Game_Array(mover, mover), GameValue(), GameValue(0), GameValue("@19")})
    {
        Game_Global(VAR_txt) = table;
        EXPECT_EQ(Game_TextKeyLine(mover, mover, "@19").Real(), -1);
        EXPECT_EQ(KeyedLine(0), "");
        EXPECT_EQ(KeyedLine(1), "");
    }
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
}

TEST_F(KeyedLinesShape, AKeysTwoDigitsAreTheLastTwoOfItsNumberAfterTwoZeros)
{
    const struct
    {
        GameValue n;
        const char* digits;
    } cases[] = {{19, "19"}, {3, "03"}, {0, "00"}, {88, "88"}, {105, "05"}, {-1, "-1"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.digits);
        EXPECT_EQ(KeyedText(Game_TextTwoDigits(mover, mover, c.n)), c.digits);
    }
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
}
