// The text files beside the stand-in game data: six dialogue files and the staff roll, from the
// committed cue table.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>

#include "tests/support/TestFiles.h"
#include "tools/gamedata/Standin_Assets.h"

namespace
{
// Runs Standin_WriteDataFiles on a cue table, then reads the text files back from a temporary
// folder and checks them. The fixture tests use the committed tables: each gets freshly written
// output, splits a file into CR LF lines, finds an id or key as a whole line and steps a fixed
// number of lines from it. The other tests bring their own small table or block the output path,
// and check the return value with the error text or the pages written. A dialogue message has one
// shape throughout: id line, header line, pages, "#end".
const std::string STANDIN_DATA_TABLES = std::string(PONDREL_SOURCE_DIR) + "/tools/gamedata/standin";
// staff.txt is not listed, because its pages end in "##" lines and the message checks would not
// fit it.
const char* const STANDIN_DATA_FILES[] = {"dial.txt",   "dial_e.txt", "dial_c.txt",
                                          "dial_k.txt", "dial_f.txt", "dial_g.txt"};

// Binary mode keeps CR LF as it is on every platform, which the line checks depend on. A file that
// cannot be opened reads as an empty string.
std::string StandinDataRead(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The lines of a CR LF file; a bare LF or CR anywhere fails the test.
std::vector<std::string> StandinDataLines(const std::string& text)
{
    // The checks below are EXPECT, not ASSERT, because a fatal check can only stand in a function
    // that returns void.
    std::vector<std::string> lines;
    size_t start = 0;
    // Each step resumes two characters after the break: "a\r\nb\r\n" gives "a" and "b" and leaves
    // start at 6, the size of the text. Text after the last break would leave start short of it.
    // Empty text gives no lines and passes, so callers that need content check for it themselves.
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    {
        const std::string line = text.substr(start, end - start);
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "a bare line break in: " << line;
        lines.push_back(line);
    }
    EXPECT_EQ(start, text.size()) << "the file does not end with CR LF";
    return lines;
}

// Builds the full set of ids: for each of 's' and 't', 00 to 99, then a0 to a9 and b0 to b9. That
// is 2 * (100 + 20) = 240 ids of four characters each, the length the layout test picks id lines
// by.
std::vector<std::string> StandinDataMessageIds()
{
    std::vector<std::string> ids;
    const char digits[] = "0123456789";
    for (char kind : {'s', 't'})
    {
        for (int n = 0; n < 100; ++n)
            ids.push_back(std::string("#") + kind + digits[n / 10] + digits[n % 10]);
        for (char group : {'a', 'b'})
            for (int n = 0; n < 10; ++n)
                ids.push_back(std::string("#") + kind + group + digits[n]);
    }
    return ids;
}

class StandinDataTest : public ::testing::Test
{
  protected:
    // gtest makes a new fixture object for each test, so no test sees another's files. A fatal
    // failure here keeps the test body from running.
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(Standin_WriteDataFiles(STANDIN_DATA_TABLES, folder.Root() + "/out/data", &error)) << error;
    }
    std::string File(const std::string& name) const { return StandinDataRead(folder.Root() + "/out/data/" + name); }
    TempFolder folder;
};

TEST_F(StandinDataTest, DialogueFilesHoldEveryMessageInTheLayoutTheBoxReads)
{
    const std::vector<std::string> ids = StandinDataMessageIds();
    for (const char* name : STANDIN_DATA_FILES)
    {
        SCOPED_TRACE(name);
        const std::string text = File(name);
        ASSERT_FALSE(text.empty());
        EXPECT_NE(text.substr(0, 3), "\xEF\xBB\xBF"); // no byte-order mark
        const std::vector<std::string> lines = StandinDataLines(text);
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[0], "$0000#player");
        EXPECT_EQ(lines[1], "[stand-in] message missing");
        EXPECT_EQ(lines[2], "#end");

        // Every id once, followed by its header, pages and an end line before the next id.
        std::map<std::string, size_t> seen;
        // "#end" is also four characters starting with '#', so it has to be excluded by name.
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].size() == 4 && lines[i][0] == '#' && lines[i] != "#end") seen[lines[i]] += 1;
        // Equal sizes rule out ids that are not expected. This must come before the loop, since
        // seen[id] adds a zero entry for an id that is absent.
        EXPECT_EQ(seen.size(), ids.size());
        for (const std::string& id : ids)
        {
            EXPECT_EQ(seen[id], 1u) << id;
            auto at = std::find(lines.begin(), lines.end(), id);
            ASSERT_NE(at, lines.end()) << id;
            ASSERT_LT(at + 3, lines.end()) << id;
            EXPECT_EQ(*(at + 1), "$0000#player") << id;
            auto end = std::find(at, lines.end(), "#end");
            ASSERT_NE(end, lines.end()) << id;
            // The smallest message has its id at 0, header at 1, one page at 2 and "#end" at 3, a
            // distance of 3.
            EXPECT_GE(end - at, 3) << id; // header and at least one page
            for (auto page = at + 2; page != end; ++page)
                EXPECT_TRUE((*page)[0] != '$' && (*page)[0] != '#') << id << ": " << *page;
        }

        // Names 0..15 after the name list's line; the wake screen's two lines after its marker.
        auto names = std::find(lines.begin(), lines.end(), "&&namelist");
        // Name n stands n + 1 lines after the marker, so name 15 is at names + 16, the furthest
        // line read here.
        ASSERT_LT(names + 16, lines.end());
        EXPECT_EQ(*(names + 1), "Player");
        EXPECT_EQ(*(names + 16), "Name15");
        auto wake = std::find(lines.begin(), lines.end(), "+switchwake");
        ASSERT_LT(wake + 2, lines.end());
        // rfind with position 0 can only match at the start, so this is a prefix test; the rest of
        // the line is free to vary.
        EXPECT_EQ((wake + 1)->rfind("Stand-in wake screen", 0), 0u) << *(wake + 1);
        EXPECT_EQ((wake + 2)->rfind("Press a button", 0), 0u) << *(wake + 2);
        // Each item: its key, its name and a two-line description.
        for (const char* key : {"@00", "@42", "@99"})
        {
            auto at = std::find(lines.begin(), lines.end(), key);
            ASSERT_LT(at + 2, lines.end()) << key;
            EXPECT_EQ((at + 1)->rfind("Item ", 0), 0u) << key;
            EXPECT_NE((at + 2)->find('*'), std::string::npos) << key << ": " << *(at + 2);
        }
        // Each shop menu: its key, its title and ten entries.
        for (int menu = 0; menu <= 4; ++menu)
        {
            const std::string key = "0" + std::to_string(menu) + "+purchase";
            auto at = std::find(lines.begin(), lines.end(), key);
            // The title is at + 1 and entries 0 to 9 run from at + 2 to at + 11.
            ASSERT_LT(at + 11, lines.end()) << key;
            for (int entry = 0; entry < 10; ++entry)
                EXPECT_EQ((at + 2 + entry)->rfind("Menu " + std::to_string(menu) + " entry " + std::to_string(entry) + " ", 0),
                          0u)
                    << key << ": " << *(at + 2 + entry);
        }
        // Items, shop menus and track titles: each key followed by its lines.
        for (const char* key : {"@00", "@99", "00+purchase", "04+purchase", "bgm00", "bgm05", "boss00", "boss08",
                                "ivent00", "ivent08", "end", "title", "end2"})
        {
            // The whole line must equal the key, so "end" matches neither "#end" nor "end2".
            auto at = std::find(lines.begin(), lines.end(), key);
            ASSERT_LT(at + 1, lines.end()) << key;
            EXPECT_FALSE((at + 1)->empty()) << key;
        }
        EXPECT_EQ(*(std::find(lines.begin(), lines.end(), "ivent03") + 1), "Stand-in ivent03");
    }
}

TEST_F(StandinDataTest, CuePhrasesStartPagesOfTheirMessageInTheirLanguage)
{
    struct Cue
    {
        const char* file;
        const char* id;
        const char* phrase;
    };
    // The phrases are copied from the committed table, at least one for each of the six files, so
    // a change to one of these cues in the table has to be made here too.
    const Cue cues[] = {
        {"dial_e.txt", "#s00", "Sigh"},
        {"dial_e.txt", "#s05", "[Stop Time Button.]"},
        {"dial_e.txt", "#s42", "Look, it's a shop ticket."},
        {"dial_f.txt", "#s00", "Pff...*Je sens"},
        {"dial_g.txt", "#s30", "Du schon wieder"},
        {"dial.txt", "#s42", "ほら、ショップチケットさ"},
        {"dial_k.txt", "#s40", "누구야?!"},
        {"dial_c.txt", "#s05", "对，生意"},
    };
    for (const Cue& cue : cues)
    {
        const std::vector<std::string> lines = StandinDataLines(File(cue.file));
        auto at = std::find(lines.begin(), lines.end(), cue.id);
        auto end = std::find(at, lines.end(), "#end");
        // The search stops at the message's own "#end", so the same phrase in another message does
        // not count. An absent id leaves an empty range, which also fails.
        EXPECT_NE(std::find(at, end, cue.phrase), end) << cue.file << " " << cue.id << " " << cue.phrase;
    }
    // The closing page of a message carries the language's jump placeholder.
    const std::vector<std::string> german = StandinDataLines(File("dial_g.txt"));
    EXPECT_NE(std::find(german.begin(), german.end(), "[#t12] stand-in text (de). [Sprungtaste]"), german.end());
}

TEST_F(StandinDataTest, TheStaffRollHasThreePagesEachEndedByHashes)
{
    const std::vector<std::string> lines = StandinDataLines(File("staff.txt"));
    std::vector<size_t> ends;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].rfind("##", 0) == 0) ends.push_back(i);
    ASSERT_EQ(ends.size(), 3u);
    EXPECT_EQ(ends.back(), lines.size() - 1);
    EXPECT_GT(ends[0], 0u);
    // The + 1 demands at least one line between two end marks: marks at 3 and 4 fail, 3 and 5
    // pass.
    EXPECT_GT(ends[1], ends[0] + 1);
    EXPECT_GT(ends[2], ends[1] + 1);
}

TEST_F(StandinDataTest, TheSameTableGivesTheSameBytes)
{
    std::string error;
    ASSERT_TRUE(Standin_WriteDataFiles(STANDIN_DATA_TABLES, folder.Root() + "/again", &error)) << error;
    for (const char* name : {"dial.txt", "dial_e.txt", "dial_c.txt", "dial_k.txt", "dial_f.txt", "dial_g.txt",
                             "staff.txt"})
        EXPECT_EQ(File(name), StandinDataRead(folder.Root() + "/again/" + name)) << name;
}

TEST(StandinDataTable, ABadCueTableStopsWithItsLineAndWritesNothing)
{
    struct Case
    {
        const char* table;
        const char* expected; // in the message after "dialogue_cues.tsv:"
    };
    const char* header = "message\tja\ten\tzh\tko\tfr\tde\n";
    // The last two tables use phrases that would break a dialogue file's structure: "#end" would
    // close the message early and "$0001#player" would read as a header.
    const Case cases[] = {
        {"message\ten\n", "1: the header"},
        {"#s00\ta\tb\tc\td\te\tf\n#s01\ta\tb\n", "3: has 3 fields, not 7"},
        {"#x00\ta\tb\tc\td\te\tf\n", "2: \"#x00\" is not a message id"},
        {"#s00\ta\t\tc\td\te\tf\n", "2: the en phrase is empty"},
        {"#s00\ta\tb\t#end\td\te\tf\n", "2: the zh phrase"},
        {"#s00\ta\tb\tc\t$0001#player\te\tf\n", "2: the ko phrase"},
    };
    for (const Case& c : cases)
    {
        TempFolder folder;
        const bool withHeader = std::string(c.table).rfind("message", 0) != 0;
        TempFolder::Write(folder.Root() + "/tables/dialogue_cues.tsv", (withHeader ? header : "") + std::string(c.table));
        std::string error;
        EXPECT_FALSE(Standin_WriteDataFiles(folder.Root() + "/tables", folder.Root() + "/out", &error)) << c.table;
        EXPECT_NE(error.find(std::string("dialogue_cues.tsv:") + c.expected), std::string::npos) << error;
        // The output folder must not even exist, so the whole table has to be checked before
        // anything is created.
        EXPECT_FALSE(std::filesystem::exists(folder.Root() + "/out")) << c.table;
    }
    TempFolder folder;
    std::string error;
    EXPECT_FALSE(Standin_WriteDataFiles(folder.Root() + "/missing", folder.Root() + "/out", &error));
    EXPECT_NE(error.find("dialogue_cues.tsv: cannot be read"), std::string::npos) << error;
}

// A cue table saved with CR LF line ends and blank lines gives the same phrases; the rows of one
// message all become its pages, in table order.
TEST(StandinDataTable, CrLfBlankLinesAndRepeatedMessagesKeepEveryPhrase)
{
    TempFolder folder;
    TempFolder::Write(folder.Root() + "/tables/dialogue_cues.tsv",
                      "message\tja\ten\tzh\tko\tfr\tde\r\n"
                      "#s00\tja1\ten1\tzh1\tko1\tfr1\tde1\r\n"
                      "\r\n"
                      "#s00\tja2\ten2\tzh2\tko2\tfr2\tde2\r\n");
    std::string error;
    ASSERT_TRUE(Standin_WriteDataFiles(folder.Root() + "/tables", folder.Root() + "/out", &error)) << error;
    // German is the last column, so a CR kept from the line end would show up in "de1"; English
    // covers a column in the middle.
    for (const auto& [file, first, second] : {std::tuple{"dial_e.txt", "en1", "en2"}, std::tuple{"dial_g.txt", "de1", "de2"}})
    {
        SCOPED_TRACE(file);
        const std::vector<std::string> lines = StandinDataLines(StandinDataRead(folder.Root() + "/out/" + file));
        auto at = std::find(lines.begin(), lines.end(), "#s00");
        // From the id: header at 1, the two phrases at 2 and 3, the filler page at 4, and one more
        // line at 5.
        ASSERT_LT(at + 5, lines.end());
        EXPECT_EQ(*(at + 2), first);
        EXPECT_EQ(*(at + 3), second);
        EXPECT_EQ((at + 4)->rfind("[#s00] stand-in text", 0), 0u) << *(at + 4);
    }
}

// A data folder that cannot be made, or a file in it that cannot be written, is a failure.
TEST(StandinDataTable, AFolderOrFileThatCannotBeWrittenIsReported)
{
    {
        TempFolder folder;
        // A regular file already holds the folder's name, so the folder cannot be created.
        TempFolder::Write(folder.Root() + "/out", "a file where the folder goes");
        std::string error;
        EXPECT_FALSE(Standin_WriteDataFiles(STANDIN_DATA_TABLES, folder.Root() + "/out", &error));
        EXPECT_NE(error.find(folder.Root() + "/out: cannot be made"), std::string::npos) << error;
    }
    {
        TempFolder folder;
        // A folder named dial_k.txt blocks that one file. The data folder itself exists by then,
        // so the failure comes from writing the file and the error must name it.
        std::filesystem::create_directories(folder.Root() + "/out/dial_k.txt");
        std::string error;
        EXPECT_FALSE(Standin_WriteDataFiles(STANDIN_DATA_TABLES, folder.Root() + "/out", &error));
        EXPECT_NE(error.find("dial_k.txt: cannot be written"), std::string::npos) << error;
    }
}
} // namespace
