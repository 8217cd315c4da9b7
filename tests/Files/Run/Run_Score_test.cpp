// The high-score table: ranking, "hiscore.dat" written and read back, damaged files, and the
// table's life in a runner turn (loaded at start, saved at shutdown).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Run/Run_Score.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestRunner.h"

namespace
{
// Stores the low byte first: each pass shifts the next byte down and the cast keeps only that one,
// so 200 becomes C8 00 00 00.
std::string U32(uint32_t v)
{
    std::string s;
    for (int i = 0; i < 4; ++i)
        s += static_cast<char>(v >> (8 * i));
    return s;
}

// A file of the given entries {name, score}; length is the header's length field (0: right).
std::string ScoreFile(const std::vector<std::pair<std::string, int32_t>>& entries, uint32_t length = 0)
{
    std::string body;
    for (const auto& [name, score] : entries)
    {
        body += U32(static_cast<uint32_t>(name.size())) + name;
        // The outer remainder stops a name whose length is already a multiple of four from gaining
        // four more bytes: length 5 gets 3, lengths 4 and 0 get none.
        body += std::string((4 - name.size() % 4) % 4, '\xF0');
        body += U32(static_cast<uint32_t>(score));
    }
    // The length field counts the 8 header bytes as well: a single entry "ok" takes 4 + 2 + 2 + 4
    // = 12 bytes, so the field holds 20.
    return "HISC" + U32(length ? length : static_cast<uint32_t>(8 + body.size())) + body;
}

// The table is reached through free functions and outlives the fixture object, so it is reset on
// both sides of a test; otherwise entries would leak into the next one.
class HighScores : public ::testing::Test
{
  protected:
    void SetUp() override { HighScore_Reset(); }
    void TearDown() override { HighScore_Reset(); }

    std::string Saved() const { return TempFolder::Read(game.prefix + HIGHSCORE_FILE); }
    void Names(const char* expected) const
    {
        for (int32_t i = 1; i <= HIGHSCORE_ENTRIES; ++i)
            EXPECT_STREQ(HighScore_GetName(i), expected) << i;
    }

    GameFolder game{"ScoreGame"};
};
} // namespace

TEST_F(HighScores, EqualScoresStayAheadAndLowScoresChangeNothing)
{
    Names("<nobody>");
    EXPECT_STREQ(HighScore_Add("first", 100), "first");
    EXPECT_EQ(HighScore_LastAdded(), 1);
    EXPECT_STREQ(HighScore_Add("second", 100), "second");
    EXPECT_EQ(HighScore_LastAdded(), 2);
    EXPECT_STREQ(HighScore_GetName(1), "first");
    EXPECT_STREQ(HighScore_GetName(2), "second");
    EXPECT_STREQ(HighScore_GetName(3), "<nobody>");
    // Two entries plus these eight fill all ten places, so the lowest score is now 50 and a 10 has
    // nowhere to go.
    for (int32_t i = 0; i < 8; ++i)
        HighScore_Add("filler", 50);
    HighScore_Save(); // clears the changed flag
    EXPECT_EQ(HighScore_Add("late", 10), nullptr);
    EXPECT_FALSE(HighScore_Changed());
    EXPECT_STREQ(HighScore_GetName(10), "filler");

    // Outside 1..10 no entry is named.
    EXPECT_STREQ(HighScore_GetName(0), "");
    EXPECT_STREQ(HighScore_GetName(11), "");
    EXPECT_EQ(HighScore_GetValue(11), 0);
    EXPECT_EQ(HighScore_GetValue(1), 100);
}

TEST_F(HighScores, FileEntriesArePaddedToFourBytesAndRoundTrip)
{
    // The default name must be set before the clear, which is what fills the entries with it.
    HighScore_SetDefaultName(nullptr); // cleared entries get no name
    HighScore_Clear();
    HighScore_Add("abcde", 300);
    HighScore_Add("wxyz", 200);
    HighScore_Add("", 50);
    HighScore_Save();
    std::vector<std::pair<std::string, int32_t>> expected = {{"abcde", 300}, {"wxyz", 200}, {"", 50}};
    for (int i = 0; i < 7; ++i)
        expected.push_back({"", 0});
    std::string first = Saved();
    EXPECT_EQ(first, ScoreFile(expected));
    // The padding starts after the 8-byte header, the 4-byte name length and the five letters of
    // "abcde".
    EXPECT_EQ(first.substr(8 + 4 + 5, 3), "\xF0\xF0\xF0");

    // Emptying the table first proves that the values below come from the file.
    HighScore_Reset();
    HighScore_Load();
    EXPECT_STREQ(HighScore_GetName(1), "abcde");
    EXPECT_EQ(HighScore_GetValue(3), 50);
    EXPECT_STREQ(HighScore_GetName(3), "");
    EXPECT_FALSE(HighScore_Changed());
    HighScore_Add("x", 1); // a change, so that the next save writes
    HighScore_SetDefaultName(nullptr);
    HighScore_Clear();
    // Adding in descending order rebuilds the same ranking. The seven empty zero entries equal the
    // cleared ones, so they leave the bytes the same whether or not they are ranked.
    for (const auto& [name, score] : expected)
        HighScore_Add(name.c_str(), score);
    HighScore_Save();
    EXPECT_EQ(Saved(), first);
}

// A table saved onto a full disk leaves the earlier file whole and says so once.
TEST_F(HighScores, AFullDiskKeepsTheEarlierFile)
{
    HighScore_Add("first", 100);
    HighScore_Save();
    const std::string first = Saved();
    HighScore_Add("second", 200);
    CapturedConsole console;
    {
        FullDisk disk(20);
        HighScore_Save();
    }
    EXPECT_EQ(Saved(), first);
    EXPECT_EQ(console.Text().find("Could not write " + game.prefix + HIGHSCORE_FILE + " ("), 0u) << console.Text();
    // The failed save must not leave a partial or temporary file beside the old one.
    EXPECT_EQ(TestFiles_List(game.prefix), (std::vector<std::string>{HIGHSCORE_FILE}));
}

// A bad header leaves the whole table at its defaults. A bad entry ends the reading there: that
// entry becomes blank, those before it are kept and those after it keep their defaults.
TEST_F(HighScores, DamagedFilesLeaveTheTableAsFarAsTheyCanBeRead)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        const char* firstName; // entry 1 after the load
        int32_t firstScore;
        const char* secondName;
    };
    std::string tooLong = ScoreFile({{"ok", 9}}) ;
    // The file is really 20 bytes long, but its header claims 200.
    tooLong = "HISC" + U32(200) + tooLong.substr(8);
    std::string hugeName = "HISC" + U32(20) + U32(257) + "x";
    // The header length is corrected to the real 13 bytes, so that only the name length of 257 is
    // wrong.
    hugeName = "HISC" + U32(static_cast<uint32_t>(hugeName.size())) + hugeName.substr(8);
    std::string cut = ScoreFile({{"kept", 7}, {"second", 6}});
    // The full file has 36 bytes. Keeping 22 after the header makes 30, which the length field
    // matches, and ends the data right after the letters of "second", before its padding and
    // score.
    cut = "HISC" + U32(static_cast<uint32_t>(cut.size() - 6)) + cut.substr(8, cut.size() - 14);
    const Case cases[] = {
        {"length field past the end", tooLong, "<nobody>", 0, "<nobody>"},
        {"wrong magic", "HISX" + ScoreFile({{"a", 1}}).substr(4), "<nobody>", 0, "<nobody>"},
        {"shorter than the header", "HIS", "<nobody>", 0, "<nobody>"},
        {"a name over 256 bytes", hugeName, "", 0, "<nobody>"},
        {"ends inside the second entry", cut, "kept", 7, ""},
    };
    for (const Case& c : cases)
    {
        HighScore_Reset();
        TempFolder::Write(game.prefix + HIGHSCORE_FILE, c.bytes);
        HighScore_Load();
        EXPECT_STREQ(HighScore_GetName(1), c.firstName) << c.what;
        EXPECT_EQ(HighScore_GetValue(1), c.firstScore) << c.what;
        EXPECT_STREQ(HighScore_GetName(2), c.secondName) << c.what;
        EXPECT_STREQ(HighScore_GetName(10), "<nobody>") << c.what;
        EXPECT_FALSE(HighScore_Changed()) << c.what;
    }
}

TEST(HighScoresInARun, TheTableIsLoadedAtStartAndWrittenAtShutdownWhenChanged)
{
    TempFolder folder;
    CapturedConsole console;
    ExitRecorder exits;
    std::string file = folder.Data() + "/ScoreRun/" + HIGHSCORE_FILE;
    TempFolder::Write(file, ScoreFile({{"champ", 900}}));

    // An unchanged table is not written back.
    std::string seen;
    EXPECT_EQ(TestRunner_RunGame(folder, "ScoreRun", [&] { seen = HighScore_GetName(1); }), 0);
    EXPECT_EQ(seen, "champ");
    // A save writes all ten entries, so this one-entry file would differ if the table had been
    // written back.
    EXPECT_EQ(TempFolder::Read(file), ScoreFile({{"champ", 900}}));

    EXPECT_EQ(TestRunner_RunGame(folder, "ScoreRun", [&] { HighScore_Add("runner-up", 500); }), 0);
    std::string saved = TempFolder::Read(file);
    EXPECT_NE(saved.find("runner-up"), std::string::npos);
    // This also fails if "champ" was lost, since a failed find returns the largest possible
    // position.
    EXPECT_LT(saved.find("champ"), saved.find("runner-up"));
}
