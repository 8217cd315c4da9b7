// The CSV reader behind load_csv, through the built-in with files in the save area and the
// game's folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Function/Function_File.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Files/Support/Support_Data_Structures_Grid.h"
#include "Files/Support/Support_Various.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestValues.h"

using namespace testvalues;
using testbuiltins::CallReal;

namespace
{
class CsvLoad : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Function_Data_Structures_Register();
        Function_File_Register();
    }
    void TearDown() override
    {
        DS_FreeAll();
        Function_Clear();
    }
    // The grid's cells as rows of texts joined by '|', rows ended by ';'.
    std::string Load(const std::string& bytes)
    {
        TempFolder::Write(game.prefix + "table.csv", bytes);
        const double id = CallReal("load_csv", {Str("table.csv")});
        if (id < 0) return "<none>";
        CDS_Grid* grid = DsGrid_Get(static_cast<int32_t>(id));
        std::string out;
        for (int32_t y = 0; y < grid->Height(); ++y)
        {
            for (int32_t x = 0; x < grid->Width(); ++x)
            {
                const ScriptValue* cell = grid->Cell(x, y);
                out += (x ? "|" : "") + (cell->Is(ValueKind::String) ? std::string(ScriptValue_TextOrEmpty(cell)) : "<0>");
            }
            out += ";";
        }
        return out;
    }

    GameFolder game{"CsvGame"};
    RuntimeErrorTrap trap;
};
} // namespace

TEST_F(CsvLoad, LinesAndFieldsBecomeRowsAndColumnsOfTexts)
{
    struct Case
    {
        const char* bytes;
        const char* cells;
    };
    const Case cases[] = {
        {"a,b\nc,d", "a|b;c|d;"},
        {"\"x,y\",z", "x,y|z;"},
        {"\"say \"\"hi\"\"\",2", "say \"hi\"|2;"},
        {"a,b\n", "a|b;|<0>;"},        // a final LF adds an empty row
        {"a,b\r\n", "a|b;"},           // CR LF does not
        {"a,b\rc,d\r\ne,f", "a|b;c|d;e|f;"},
        {"a,b\nc,d,e,f", "a|b;c|d;"},  // fields past the first line's are dropped
        {"a\nb,c", "a;b;"},
        {"\"open,b\nc,d", "open,b;c;"}, // an unclosed quote ends with its line: one field
        {"ab\"c,d", "ab\"c|d;"},          // a quote inside a plain field is a character
        {",", "|;"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Load(c.bytes), c.cells) << c.bytes;
    EXPECT_FALSE(trap.Reported());
}

TEST_F(CsvLoad, MissingAndEmptyFilesGiveMinusOneAndTheGameFolderIsRead)
{
    EXPECT_EQ(CallReal("load_csv", {Str("absent.csv")}), -1.0);
    EXPECT_EQ(Load(""), "<none>");
    TempFolder::Write(game.Root() + "/game/bundled.csv", "p,q");
    const double id = CallReal("load_csv", {Str("bundled.csv")});
    ASSERT_GE(id, 0.0);
    EXPECT_EQ(DsGrid_Get(static_cast<int32_t>(id))->Width(), 2);
    // The save area's file comes first.
    TempFolder::Write(game.prefix + "bundled.csv", "one");
    const double saved = CallReal("load_csv", {Str("bundled.csv")});
    EXPECT_EQ(DsGrid_Get(static_cast<int32_t>(saved))->Width(), 1);
}

TEST(CsvText, CountsOfLinesAndFields)
{
    struct Case
    {
        const char* text;
        int32_t lines;
    };
    const Case cases[] = {{"", 1}, {"a", 1}, {"a\n", 2}, {"a\r", 1}, {"a\r\n", 1}, {"a\n\nb", 3}, {"\r\n\r\n", 2}};
    for (const Case& c : cases)
        EXPECT_EQ(Csv_CountLines(c.text), c.lines) << c.text;
    EXPECT_EQ(Csv_CountFields("a,\"b,c\",d"), 3);
    EXPECT_EQ(Csv_CountFields("a\"b,c"), 2);
    EXPECT_FALSE(Graphics_VertexDataNeedsSwap());
}
