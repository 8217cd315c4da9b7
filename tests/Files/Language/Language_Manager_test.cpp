// The language table of the "LANG" chunk.
#include "Files/Language/Language_Manager.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/TestCode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestGameData.h"
#include "tools/gamedata/GameData_Writer.h"

namespace
{
GameDataDescription WithLanguages(const GDLanguage& languages)
{
    GameDataDescription d = TestGameData::Describe();
    d.writeLanguages = true;
    d.languages = languages;
    return d;
}

std::vector<uint8_t> Words(std::initializer_list<uint32_t> words)
{
    std::vector<uint8_t> bytes;
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(w >> (8 * i)));
    return bytes;
}
} // namespace

TEST(LanguageLoad, TableReadsBack)
{
    TestCode code;
    TestGameData game;
    GDLanguage l;
    l.entries = {"greeting", "farewell", "empty"};
    l.languages = {{"English", "en", {"Hello", "Bye", ""}}, {"Deutsch", "de", {"Hallo", "Tschüss"}}};
    ASSERT_TRUE(game.Load(GameData_Write(WithLanguages(l))));
    EXPECT_EQ(Language_Count(), 2);
    EXPECT_EQ(Language_EntryCount(), 3);
    EXPECT_EQ(Language_Current(), 0);
    EXPECT_STREQ(Language_EntryName(1), "farewell");
    EXPECT_STREQ(Language_Name(1), "Deutsch");
    EXPECT_STREQ(Language_Region(0), "en");
    EXPECT_STREQ(Language_String(0, 0), "Hello");
    EXPECT_STREQ(Language_String(1, 1), "Tschüss");
    EXPECT_STREQ(Language_String(1, 2), "");
    EXPECT_EQ(Language_String(2, 0), nullptr);
    EXPECT_EQ(Language_String(0, 3), nullptr);
    EXPECT_EQ(Language_Name(-1), nullptr);
}

TEST(LanguageLoad, NoLanguageOrNoEntryGivesAnEmptyTable)
{
    GDLanguage noLanguage;
    noLanguage.entries = {"a"};
    GDLanguage noEntry;
    noEntry.languages = {{"English", "en", {}}};
    for (const GDLanguage& l : {noLanguage, noEntry, GDLanguage()})
    {
        TestCode code;
        TestGameData game;
        ASSERT_TRUE(game.Load(GameData_Write(WithLanguages(l))));
        EXPECT_EQ(Language_Current(), -1);
        EXPECT_EQ(Language_Count(), 0);
        EXPECT_EQ(Language_String(0, 0), nullptr);
    }
}

TEST(LanguageLoad, DamagedChunksFailTheLoad)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> chunk;
        const char* message;
    } cases[] = {
        {"no counts", Words({0, 1}), "ends before its counts"},
        {"entries past the end", Words({0, 1, 3, 0, 0}), "tables run past its end"},
        {"languages past the end", Words({0, 2, 1, 0, 0, 0, 0}), "tables run past its end"},
        {"a language without its string", Words({0, 1, 1, 0, 0, 0}), "tables run past its end"},
        {"huge counts", Words({0, 0x7FFFFFFF, 0x7FFFFFFF, 0}), "tables run past its end"},
        {"text outside", Words({0, 1, 1, 0, 0x7FFFFFF0u, 0, 0}), "outside the game data"},
    };
    for (const Case& c : cases)
    {
        TestCode code;
        CapturedConsole console;
        TestGameData game;
        GameDataDescription d = TestGameData::Describe();
        d.chunks.push_back({"LANG", c.chunk});
        EXPECT_FALSE(game.Load(GameData_Write(d))) << c.name;
        EXPECT_TRUE(console.Contains(c.message)) << c.name << ": " << console.Text();
        EXPECT_TRUE(console.Contains("Chunk LANG of the game data is damaged")) << c.name;
        EXPECT_EQ(Language_Current(), -1) << c.name;
        EXPECT_EQ(Language_Count(), 0) << c.name;
    }
}
