// The game-data container, the chunk walk and the general information.
#include "Files/Runner/Runner_Form.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Files/Code/Code_Load.h"
#include "Files/IO/Win32/LoadSave.h"
#include "Files/Runner/Runner_CommandLine.h"
#include "Files/Script/Script_Main.h"
#include "Files/Support/Support_Console.h"
#include "Pondrel.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestGameData.h"
#include "tools/gamedata/GameData_Writer.h"

namespace
{
// Builds game-data images in memory, spoils or sets chosen bytes, loads them and checks what the
// loader leaves in globals, console text and exit codes. Complete images come from GameData_Write
// over a description; images of a few hand-picked chunks come from GameData_Container. Some tests
// load through TestGameData, others hand the image to GameData_SetImage and call LoadGameData, so
// that the chunk walk is seen on its own. Results such as GameInfo and TextureIds are global, so
// cases in a loop construct their fixtures anew, and switches a test changes are put back
// afterwards.
void FormPut32(std::vector<uint8_t>& bytes, size_t at, uint32_t v)
{
    // Low byte first: 400 (0x190) is stored as 90 01 00 00. The bytes are overwritten in place, so
    // the vector must already reach at + 3.
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
// The inverse of FormPut32. Each byte is widened before the shift, so a top byte of 0x80 or more
// does not pass through a signed int.
uint32_t FormGet32(const std::vector<uint8_t>& bytes, size_t at)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(bytes[at + i]) << (8 * i);
    return v;
}
} // namespace

// The word at offset 4 must equal the file size minus 8, the tag and the word itself not being
// counted. One byte too many is refused just like one too few.
TEST(RunnerFormContainer, SizeWordOtherThanFileSizeMinus8IsRefused)
{
    struct Case
    {
        // Added to the correct size word; 0 is the control case, showing that the rewritten image
        // still loads.
        int32_t delta;
        bool accepted;
    } cases[] = {{-1, false}, {1, false}, {0, true}, {-1000, false}};
    for (const Case& c : cases)
    {
        TestCode code;
        RuntimeErrorTrap trap;
        TestGameData game;
        GameDataDescription d = TestGameData::Describe();
        // The image holds a script, so a Script_Count() of 0 after a refusal tells that none was
        // taken from it.
        d.scripts.push_back(GDScript{true, "scr", 0});
        std::vector<uint8_t> image = GameData_Write(d);
        // The sum is made in 64 signed bits so that a negative delta subtracts; the result is then
        // cut back to the 32-bit word.
        FormPut32(image, 4, static_cast<uint32_t>(static_cast<int64_t>(FormGet32(image, 4)) + c.delta));
        bool walked = game.Load(image);
        // The code and the chunk walk are checked apart: a wrong size word must stop both.
        EXPECT_EQ(game.codeLoaded, c.accepted) << c.delta;
        EXPECT_EQ(walked, c.accepted) << c.delta;
        if (!c.accepted)
        {
            EXPECT_EQ(trap.exits.LastCode(), 1);
            EXPECT_NE(trap.LastReport().find("its size word gives"), std::string::npos) << trap.LastReport();
            EXPECT_EQ(Script_Count(), 0);
        }
    }
}

// A file that is no container at all, and one whose last bytes are too few for a chunk
// header (a chunk running past the end), are refused with their messages.
TEST(RunnerFormContainer, AFileWithoutAContainerOrEndingInAChunkHeaderIsRefused)
{
    std::vector<uint8_t> notForm = GameData_Write(TestGameData::Describe());
    // Just the tag changes. The size word stays right, so the message must come from the tag
    // check.
    std::memcpy(notForm.data(), "RIFF", 4);
    std::vector<uint8_t> cutHeader = GameData_Write(TestGameData::Describe());
    // A chunk header is eight bytes, a tag and a size. These four give a tag with no size after
    // it.
    for (uint8_t b : {'H', 'E', 'L', 'P'})
        cutHeader.push_back(b);
    // The size word is brought up to the new length; otherwise the file would be refused for its
    // size before the walk reached the stray tag.
    FormPut32(cutHeader, 4, static_cast<uint32_t>(cutHeader.size() - 8));
    const struct
    {
        const char* what;
        std::vector<uint8_t> image;
        const char* message;
    } cases[] = {
        {"no container", notForm, "The file is not game data (no FORM container)\n"},
        {"four bytes after the last chunk", cutHeader,
         "Chunk HELP of the game data is damaged: it runs past the end of the file\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        TestCode code;
        RuntimeErrorTrap trap;
        TestGameData game;
        EXPECT_FALSE(game.Load(c.image));
        // The two sources are joined because the test does not care whether a message arrives by
        // the error report or by the console.
        const std::string said = trap.LastReport() + trap.console.Text();
        EXPECT_NE(said.find(c.message), std::string::npos) << said;
    }
}

// The tag is accepted in either byte order, while the size word and the chunks keep their usual
// order: just the first four bytes are altered here.
TEST(RunnerFormContainer, ByteReversedFormTagIsAccepted)
{
    TestCode code;
    RuntimeErrorTrap trap;
    TestGameData game;
    std::vector<uint8_t> image = GameData_Write(TestGameData::Describe());
    std::memcpy(image.data(), "MROF", 4);
    EXPECT_TRUE(game.Load(image));
    EXPECT_FALSE(trap.exits.Exited());
}

TEST(RunnerFormWalk, EachChunkIsLoggedToTheStartupLog)
{
    TestCode code;
    CapturedConsole console;
    Console_EnableStartupLog();
    TestGameData game;
    // GEN8 is empty and still does not fail the walk, whereas a GEN8 with too few bytes is refused
    // as damaged (see TruncatedChunkIsRefused).
    std::vector<uint8_t> image = GameData_Container({{"GEN8", {}}, {"HELP", {1, 2, 3, 4}}, {"DAFL", {0, 0}}});
    GameData_SetImage(image.data(), image.size(), true);
    EXPECT_TRUE(LoadGameData());
    EXPECT_TRUE(console.Contains("LoadGameData()\n"));
    EXPECT_TRUE(console.Contains("initialise everything!\n"));
    // An empty chunk has no line of its own: their count comes once, after the walk.
    EXPECT_FALSE(console.Contains("Process Chunk: GEN8"));
    EXPECT_TRUE(console.Contains("1 empty chunk\n"));
    EXPECT_TRUE(console.Contains("Process Chunk: HELP   4\n"));
    EXPECT_TRUE(console.Contains("Process Chunk: DAFL   2\n"));
    Console_Reset();
}

TEST(RunnerFormWalk, UnknownTagIsReportedTheWalkGoesOnAndTheGameDoesNotStart)
{
    TestCode code;
    CapturedConsole console;
    TestGameData game;
    GameDataDescription d = TestGameData::Describe();
    d.chunks.push_back(GDChunk{"ABCD", {1, 2, 3, 4}});
    // A count of 1, then the entry 7, both as little-endian words. It stands after ABCD so that
    // finding the 7 proves the walk went on.
    d.chunks.push_back(GDChunk{"GLOB", {1, 0, 0, 0, 7, 0, 0, 0}});
    std::vector<uint8_t> image = GameData_Write(d);
    GameData_SetImage(image.data(), image.size(), true);
    // Code_Load takes the image and size that GameData_SetImage has just put in the globals, so
    // this order matters.
    ASSERT_TRUE(Code_Load(GameDataImage, GameDataSize));
    EXPECT_FALSE(GameData_PrepareGame());
    // The number is the tag read as a little-endian word: A, B, C, D are 41 42 43 44, giving
    // 0x44434241 = 1145258561.
    EXPECT_TRUE(console.Contains("unknown Chunk ABCD:1145258561\n")) << console.Text();
    // The chunk after the unknown one was still read.
    int32_t first = -1;
    EXPECT_TRUE(GameData_ListEntry(GlobalInitList, GlobalInitCount, 0, &first));
    EXPECT_EQ(first, 7);
    EXPECT_TRUE(console.Contains("Failed to load the game\n"));
}

// The size decides: an unknown tag with data makes the preparation fail, one without data neither
// fails the walk nor logs a message.
TEST(RunnerFormWalk, ZeroSizedUnknownChunkIsSteppedOverSilently)
{
    TestCode code;
    CapturedConsole console;
    TestGameData game;
    std::vector<uint8_t> image = GameData_Container({{"ZZZZ", {}}});
    GameData_SetImage(image.data(), image.size(), true);
    EXPECT_TRUE(LoadGameData());
    EXPECT_FALSE(console.Contains("unknown Chunk"));
}

TEST(RunnerFormWalk, ChunkRunningPastTheEndFailsWithoutReadingOutside)
{
    TestCode code;
    CapturedConsole console;
    TestGameData game;
    std::vector<uint8_t> image = GameData_Container({{"HELP", {1, 2, 3, 4}}});
    // Offset 12 is the size word of the first chunk: 8 bytes of file header, then the 4-byte tag.
    // The file's own size word at 4 stays correct.
    FormPut32(image, 12, 400); // the chunk claims more than the file holds
    GameData_SetImage(image.data(), image.size(), true);
    EXPECT_FALSE(LoadGameData());
    EXPECT_TRUE(console.Contains("runs past the end"));
}

// Each field has a first version that carries it; older data must leave the default. Width, height
// and flags start at 8, the display name at 10, the option mask at 12, steamAppId at 13 and the
// game speed at 14. All fields are described for every version, so one read too early would show
// its written value instead of the default.
TEST(RunnerFormGeneralInfo, FieldsAreReadAtTheOffsetsOfEachVersion)
{
    for (uint8_t version : {7, 8, 9, 10, 11, 12, 13, 14, 15})
    {
        TestCode code;
        RuntimeErrorTrap trap;
        TestGameData game;
        GameDataDescription d = TestGameData::Describe();
        d.general.version = version;
        d.general.width = 1024;
        d.general.height = 768;
        d.general.flags = 0x20 | 0x8000;
        d.general.displayName = "Shown";
        d.general.optionMask = 0x0000000480000004ull; // low word with bit 31 set
        d.general.steamAppId = 4242;
        d.general.gameSpeed = 60.0f;
        d.general.gameId = 77;
        d.general.identifier[12] = 5; // where data before version 8 holds a room-order count
        d.general.projectName = "proj";
        // Version 7 gets no room order here, since there it would displace the project name that
        // is checked for every version; the next test covers that case.
        if (version >= 8) d.general.roomOrder = {3, 1, 2};
        ASSERT_TRUE(game.Load(GameData_Write(d))) << int(version);
        SCOPED_TRACE(int(version));
        EXPECT_TRUE(GameInfo.read);
        EXPECT_EQ(GameInfo.version, version);
        EXPECT_EQ(GameInfo.gameId, 77u);
        EXPECT_STREQ(GameInfo.projectName, "proj");
        EXPECT_STREQ(GameInfo.configName, "Default");
        EXPECT_EQ(GameInfo.width, version >= 8 ? 1024u : 800u);
        EXPECT_EQ(GameInfo.height, version >= 8 ? 768u : 480u);
        EXPECT_EQ(GameInfo.flags, version >= 8 ? 0x8020u : 2u);
        // Follows bit 0x8000 of the flags. Before version 8 the flags are the default 2, which
        // lacks that bit.
        EXPECT_EQ(GameInfo.generationalGC, version >= 8);
        EXPECT_STREQ(GameInfo.displayName, version >= 10 ? "Shown" : "Made with Pondrel");
        // Without a stored mask every option bit is set, so data older than version 12 has nothing
        // masked out.
        EXPECT_EQ(GameInfoOptionMask, version >= 12 ? 0xFFFFFFFF80000004ull : ~0ull); // high word forced to ones
        EXPECT_EQ(GameInfo.steamAppId, version >= 13 ? 4242u : 0u);
        EXPECT_FLOAT_EQ(GameInfo.gameSpeed, version >= 14 ? 60.0f : 0.0f);
        if (version >= 8)
        {
            ASSERT_EQ(GameInfoRoomOrderCount, 3);
            EXPECT_EQ(GameInfoRoomOrder[0], 3);
            EXPECT_EQ(GameInfoRoomOrder[2], 2);
        }
    }
}

// With a room order in version 7 data the project name is left null rather than empty, so code
// using GameInfo.projectName must allow for null.
TEST(RunnerFormGeneralInfo, BeforeVersionEightTheRoomOrderTakesThePlaceOfTheProjectName)
{
    TestCode code;
    TestGameData game;
    GameDataDescription d = TestGameData::Describe();
    d.general.version = 7;
    d.general.projectName = "proj";
    d.general.roomOrder = {3, 1, 2};
    ASSERT_TRUE(game.Load(GameData_Write(d)));
    ASSERT_EQ(GameInfoRoomOrderCount, 3);
    EXPECT_EQ(GameInfoRoomOrder[0], 3);
    EXPECT_EQ(GameInfoRoomOrder[1], 1);
    EXPECT_EQ(GameInfoRoomOrder[2], 2);
    EXPECT_EQ(GameInfo.projectName, nullptr);
}

// The low word acts as a signed number when the two are combined. With bit 31 set, its sign fills
// the upper half and hides the written high word: 0x0000000180000000 reads as 0xFFFFFFFF80000000.
// With bit 31 clear, the high word comes through unchanged, as in the first and third cases.
TEST(RunnerFormGeneralInfo, OptionMaskIsBuiltFromItsTwoWords)
{
    struct Case
    {
        uint64_t written;
        uint64_t read;
    } cases[] = {{0x0000000100000004ull, 0x0000000100000004ull},
                 {0x0000000180000000ull, 0xFFFFFFFF80000000ull},
                 {0x0200000000000000ull, 0x0200000000000000ull}};
    for (const Case& c : cases)
    {
        TestCode code;
        TestGameData game;
        GameDataDescription d = TestGameData::Describe();
        d.general.optionMask = c.written;
        ASSERT_TRUE(game.Load(GameData_Write(d)));
        EXPECT_EQ(GameInfoOptionMask, c.read);
    }
}

TEST(RunnerFormGeneralInfo, InAWindowClearsTheFullScreenFlag)
{
    for (bool inAWindow : {false, true})
    {
        TestCode code;
        TestGameData game;
        // Must be set before the load, because the flag is cleared while the general information
        // is being read.
        CommandLine.inAWindow = inAWindow;
        GameDataDescription d = TestGameData::Describe();
        d.general.flags = 0x8001 | 0x40;
        ASSERT_TRUE(game.Load(GameData_Write(d)));
        // Bit 0 is the one cleared: 0x8041 becomes 0x8040, and the other bits survive.
        EXPECT_EQ(GameInfo.flags, inAWindow ? 0x8040u : 0x8041u);
        CommandLine.inAWindow = false;
    }
}

TEST(RunnerFormGeneralInfo, TheSteamFlagTurnsSteamIntegrationOn)
{
    for (uint32_t flags : {0x0u, 0x1000u})
    {
        TestCode code;
        TestGameData game;
        // Also needed for the case without the flag: loading does not switch it off, so a value
        // left from earlier would fail the check.
        SteamSwitch = false; // once on it stays on for the process
        GameDataDescription d = TestGameData::Describe();
        d.general.flags = flags;
        ASSERT_TRUE(game.Load(GameData_Write(d)));
        EXPECT_EQ(SteamSwitch, flags != 0) << flags;
        SteamSwitch = false;
    }
}

TEST(RunnerFormGeneralInfo, TruncatedChunkIsRefused)
{
    TestCode code;
    RuntimeErrorTrap trap;
    TestGameData game;
    // Forty zero bytes are not an empty chunk, so they are parsed as general information and found
    // too short.
    std::vector<uint8_t> image = GameData_Container({{"GEN8", std::vector<uint8_t>(40, 0)}});
    EXPECT_FALSE(game.Load(image));
    EXPECT_EQ(trap.exits.LastCode(), 1);
    EXPECT_NE(trap.LastReport().find("general information is damaged"), std::string::npos);
}

TEST(RunnerFormTextures, PageEntriesTakeTheCreatedTextureIds)
{
    TestCode code;
    CapturedConsole console;
    TestGameData game;
    // TPAG at 16: count 3, three offsets, three entries of 22 bytes (page fields 1, 9 and 0).
    std::vector<uint8_t> tpag(16 + 66, 0);
    FormPut32(tpag, 0, 3);
    // Offsets stored in the data count from the start of the file, hence the extra 16 for the file
    // and chunk headers. The first entry is at 32, the next ones at 54 and 76.
    FormPut32(tpag, 4, 16 + 16);
    FormPut32(tpag, 8, 16 + 16 + 22);
    FormPut32(tpag, 12, 16 + 16 + 44);
    // Indexes into the vector count from the chunk data, so the file's 16 header bytes are left
    // out here. The page field is at byte 20 of an entry; the third entry keeps page 0.
    tpag[16 + 20] = 1;
    tpag[16 + 22 + 20] = 9;
    // TXTR after it: count 2, two records {flags, data offset} pointing at the record words;
    // the first record's flags have bit 0 set, the second's only bit 1.
    size_t txtrData = 16 + tpag.size() + 8;
    std::vector<uint8_t> txtr(4 + 8 + 16, 0);
    FormPut32(txtr, 0, 2);
    FormPut32(txtr, 4, static_cast<uint32_t>(txtrData + 12));
    FormPut32(txtr, 8, static_cast<uint32_t>(txtrData + 20));
    FormPut32(txtr, 12, 1);
    FormPut32(txtr, 16, static_cast<uint32_t>(txtrData));
    FormPut32(txtr, 20, 2);
    FormPut32(txtr, 24, static_cast<uint32_t>(txtrData));
    std::vector<uint8_t> image = GameData_Container({{"TPAG", tpag}, {"TXTR", txtr}});
    Runner.version2Data = false; // two-word texture records
    // Static because the callback below captures nothing and so cannot reach ordinary locals.
    // Statics outlive the test, so both are set again before use.
    static int32_t nextId;
    static std::vector<bool> flagsGiven;
    nextId = 40;
    flagsGiven.clear();
    GameDataServices.createTexturePage = [](const uint8_t*, uint32_t, bool flag)
    {
        flagsGiven.push_back(flag);
        return nextId++;
    };
    GameData_SetImage(image.data(), image.size(), true);
    EXPECT_TRUE(LoadGameData());
    // The callback is taken out before the checks, so a failing ASSERT cannot leave it installed
    // for later tests.
    GameDataServices.createTexturePage = nullptr;
    ASSERT_EQ(TextureIdCount, 2);
    EXPECT_EQ(TextureIds[1], 41);
    EXPECT_EQ(flagsGiven, (std::vector<bool>{true, false})); // bit 0 of the flags is passed on
    // The entries are rewritten inside the image itself: the page number is an index into
    // TextureIds and is replaced by the id found there. Each entry must be converted just once, as
    // an id is no longer a valid index.
    EXPECT_EQ(GameDataImage[16 + 16 + 20], 41); // page 1 became texture 41
    EXPECT_EQ(GameDataImage[16 + 16 + 22 + 20], 9);  // out of range: kept
    EXPECT_EQ(GameDataImage[16 + 16 + 44 + 20], 40); // page 0 became texture 40
    EXPECT_TRUE(console.Contains("what!!!!\n"));
}

// The results point into the caller's buffer rather than to a copy, so the side file must stay in
// memory as long as they are used.
TEST(RunnerFormDebugInfo, SideFileChunksAreKeptAndAMismatchLeavesThemUnset)
{
    CapturedConsole console;
    std::vector<uint8_t> side =
        GameData_Container({{"DBGI", {9, 9, 9, 9}}, {"SCPT", {1, 0, 0, 0, 5, 0, 0, 0}}, {"INST", {3, 0, 0, 0, 1, 1}}});
    EXPECT_TRUE(DebugInfo_Load(side.data(), side.size()));
    // 16 is where the first chunk's data begins, after the file header and the chunk header.
    EXPECT_EQ(DebugInfoDBGI, side.data() + 16);
    EXPECT_EQ(DebugInfoInstanceCount, 3u);
    ASSERT_NE(DebugInfoScripts, nullptr);
    // The leading count word is skipped: element 0 is the 5 that follows the count of 1.
    EXPECT_EQ(DebugInfoScripts[0], 5);
    // Unlike game data, a side file with a wrong size word is no error: the call still returns
    // true, but the pointers of the previous load are cleared.
    FormPut32(side, 4, FormGet32(side, 4) - 1);
    EXPECT_TRUE(DebugInfo_Load(side.data(), side.size()));
    EXPECT_EQ(DebugInfoDBGI, nullptr);
    EXPECT_EQ(DebugInfoInstances, nullptr);
}

namespace
{
// Global to the tests because the message box hook is a plain function with no place for state of
// its own.
std::vector<std::string> s_formPrepareBoxes;
int FormPrepareRecordBox(const char* text)
{
    s_formPrepareBoxes.emplace_back(text);
    return 0;
}
} // namespace

// A script whose code the compiled table does not have stops the preparation: the compilation
// error names the script and the box says the scripts failed.
TEST(RunnerFormPrepare, AScriptWithoutItsCodeStopsThePreparation)
{
    TestCode code;
    RuntimeErrorTrap trap;
    TestGameData game;
    GameDataDescription d = TestGameData::Describe();
    // Index 0 is found in the compiled table, 1000000 lies beyond it. The good script comes first,
    // so the error must name the second.
    d.scripts = {{true, "scr_fine", 0}, {true, "scr_without_code", 1000000}};
    // The load itself succeeds; the missing code is noticed only by PrepareResources.
    ASSERT_TRUE(game.Load(GameData_Write(d))) << trap.LastReport();
    s_formPrepareBoxes.clear();
    ShowMessageBox_SetHook(FormPrepareRecordBox);
    EXPECT_FALSE(PrepareResources());
    // Removed before the checks so that later boxes do not reach the recorder.
    ShowMessageBox_SetHook(nullptr);
    // Comparing the whole list also proves that one box appeared, not one for each script.
    EXPECT_EQ(s_formPrepareBoxes, (std::vector<std::string>{"Failed to compile the scripts."}));
    EXPECT_NE(trap.LastReport().find("COMPILATION ERROR in Script: scr_without_code\n"), std::string::npos)
        << trap.LastReport();
}
