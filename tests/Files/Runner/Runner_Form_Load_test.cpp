// Loading writer-made files: chunks kept for later services, the string table, names,
// event lists, timeline moments, the instance id counter, and damaged files refused with a
// message that names the chunk and the record.
#include "Files/Runner/Runner_Form.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Code/Code_Code.h"
#include "Files/Code/Code_Load.h"
#include "Files/IO/Win32/LoadSave.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Main.h"
#include "Files/Timeline/Timeline_Class.h"
#include "Files/Timeline/Timeline_Main.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Pondrel.h"
#include "PondrelM.h"
#include "Files/Support/Support_Console.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestGameData.h"
#include "tests/support/TestGameImage.h"
#include "tools/gamedata/GameData_Sounds.h"
#include "tools/gamedata/GameData_Writer.h"
#include "host/os/os_process.h"

namespace
{
// Where the chunk with this tag starts (its header), or 0.
size_t FindChunk(const std::vector<uint8_t>& image, const char* tag)
{
    for (size_t at = 8; at + 8 <= image.size(); at += 8 + TestImageWord(image, at + 4))
        if (std::memcmp(&image[at], tag, 4) == 0) return at;
    return 0;
}

// Where a zero-terminated text starts in the image (0 when absent).
size_t FindText(const std::vector<uint8_t>& image, const std::string& text)
{
    auto found = std::search(image.begin(), image.end(), text.c_str(), text.c_str() + text.size() + 1);
    return found == image.end() ? 0 : static_cast<size_t>(found - image.begin());
}

// Every place of the image that holds the word.
std::vector<size_t> FindWord(const std::vector<uint8_t>& image, uint32_t word)
{
    std::vector<size_t> out;
    for (size_t at = 0; at + 4 <= image.size(); at += 4)
        if (TestImageWord(image, at) == word) out.push_back(at);
    return out;
}

GDChunk Records(const char* tag, std::vector<std::vector<uint8_t>> records)
{
    GDChunk chunk;
    chunk.tag = tag;
    chunk.recordList = true;
    chunk.records = std::move(records);
    return chunk;
}

// A game file loaded as the runner loads one (RunnerLoadGame): the runner's globals and the
// game's working folder, which the load sets once a process, are put back as the runner's end
// of a game puts them back.
struct RunnerGameLoad
{
    explicit RunnerGameLoad(const std::string& path) { GameData_SetFilePath(path.c_str()); }
    ~RunnerGameLoad()
    {
        Variable_ResetWorkingDirectory();
        Runner = RunnerGlobals{};
    }
};
} // namespace

// The extension chunk has its own reader (its tests are with the extensions).
TEST(RunnerFormLoad, SoundAndAudioGroupChunksAreKeptForTheirReaders)
{
    // Empty chunks are kept as they are; a chunk with a record is kept whole for the sound
    // layers, which read the records (their tests are with them).
    const char* tags[] = {"SOND", "AUDO", "AGRP"};
    for (uint32_t records : {0u, 1u})
    {
        TestCode code;
        RuntimeErrorTrap trap;
        TestGameData game;
        GameDataDescription d = TestGameData::Describe();
        if (records == 0)
        {
            for (const char* tag : tags)
                d.chunks.push_back(Records(tag, {}));
        }
        else
        {
            GDSound sound;
            sound.name = "snd_one";
            sound.fileName = "snd_one.wav";
            d.sounds = {sound};
            d.audio = {GDAudio{true, GameData_MakeWav({100, -100}, 1, 22050)}};
            d.audioGroups = {"audiogroup_default"};
        }
        ASSERT_TRUE(game.Load(GameData_Write(d))) << records << trap.console.Text();
        for (const char* tag : tags)
        {
            const uint8_t* data = nullptr;
            uint32_t size = 0;
            ASSERT_TRUE(GameData_FindChunk(tag, &data, &size)) << tag;
            uint32_t count = 0;
            std::memcpy(&count, data, 4);
            EXPECT_EQ(count, records) << tag; // the count word
            // The count, an offset per record, and the records themselves.
            if (records == 0)
                EXPECT_EQ(size, 4u) << tag;
            else
                EXPECT_GT(size, 8u) << tag;
        }
        EXPECT_FALSE(trap.console.Contains("damaged")) << records;
    }
}

TEST(RunnerFormLoad, StringTableEntriesNameTheLengthWordOfTheirRecord)
{
    TestCode code;
    RuntimeErrorTrap trap;
    TestGameData game;
    GameDataDescription d = TestGameData::Describe();
    d.strings = {"alpha", "b\xc3\xa9ta"};
    ASSERT_TRUE(game.Load(GameData_Write(d)));
    ASSERT_GE(StringChunkCount, 2u);
    std::vector<std::string> texts;
    for (uint32_t i = 0; i < StringChunkCount; ++i)
    {
        uint32_t record = 0, length = 0;
        const char* text = nullptr;
        ASSERT_TRUE(GameDataView.U32(static_cast<uint64_t>(StringChunkList - GameDataView.base) + 4ull * i, &record));
        ASSERT_TRUE(GameDataView.LengthText(record, &text, &length)) << i;
        EXPECT_EQ(std::strlen(text), length);
        texts.emplace_back(text, length);
    }
    EXPECT_NE(std::find(texts.begin(), texts.end(), "alpha"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "b\xc3\xa9ta"), texts.end());
}

TEST(RunnerFormLoad, ANameIsAnyZeroTerminatedTextInsideTheFile)
{
    TestCode code;
    RuntimeErrorTrap trap;
    TestGameData game;
    GameDataDescription d = TestGameData::Describe();
    d.objects.push_back(GDObject{});
    d.objects[0].name = "obj_named";
    std::vector<uint8_t> image = GameData_Write(d);
    size_t text = FindText(image, "obj_named");
    ASSERT_NE(text, 0u);
    // The object's name field is the only word naming the text; point it 4 bytes in, where
    // no length word stands before the text.
    std::vector<size_t> uses = FindWord(image, static_cast<uint32_t>(text));
    ASSERT_EQ(uses.size(), 1u);
    TestSetImageWord(image, uses[0], static_cast<uint32_t>(text + 4));
    ASSERT_TRUE(game.Load(image)) << trap.console.Text();
    EXPECT_STREQ(Object_GetName(0), "named");
}

TEST(RunnerFormLoad, EventTypesWithoutEventsHaveListOffsetZero)
{
    TestCode code;
    RuntimeErrorTrap trap;
    TestGameData game;
    GameDataDescription d = TestGameData::Describe();
    GDObject object;
    object.name = "obj_late";
    object.events.push_back(GDEvent{3, 0, {2}});
    d.objects.push_back(object);
    ASSERT_TRUE(game.Load(GameData_Write(d))) << trap.console.Text();
    CObjectPN* loaded = Object_FindByIndex(0);
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->HasEvent(3, 0));
    EXPECT_FALSE(loaded->HasEvent(0, 0));
}

TEST(RunnerFormLoad, TimelineMomentsAreKeptInRecordOrder)
{
    TestCode code;
    RuntimeErrorTrap trap;
    TestGameData game;
    GameDataDescription d = TestGameData::Describe();
    GDTimeline timeline;
    timeline.name = "tl_unsorted";
    timeline.moments = {GDMoment{5, {1}}, GDMoment{3, {2}}, GDMoment{3, {4}}, GDMoment{9, {5}}};
    d.timelines.push_back(timeline);
    ASSERT_TRUE(game.Load(GameData_Write(d))) << trap.console.Text();
    CTimeLine* loaded = TimeLine_Get(0);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->GetMomentCount(), 4);
    const int32_t times[] = {5, 3, 3, 9};
    const int32_t codes[] = {1, 2, 4, 5};
    for (int32_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(loaded->GetMomentTime(i), times[i]) << i;
        CEvent* event = TimeLineEntry_Event(loaded->GetMoment(i));
        ASSERT_NE(event, nullptr);
        ASSERT_NE(event->code, nullptr);
        EXPECT_EQ(event->code->index, codes[i]) << i;
    }
}

TEST(RunnerFormLoad, InstanceIdCounterIsAtLeastEveryRoomInstanceId)
{
    struct Case
    {
        uint32_t counter;
        std::vector<int32_t> ids;
        uint32_t written;
    } cases[] = {{100000, {100001, 100002}, 100002}, {100000, {}, 100000}, {200000, {100001}, 200000}};
    for (const Case& c : cases)
    {
        TestCode code;
        RuntimeErrorTrap trap;
        TestGameData game;
        GameDataDescription d = TestGameData::Describe();
        d.general.instanceIdCounter = c.counter;
        d.objects.push_back(GDObject{});
        d.objects[0].name = "obj";
        GDRoom room;
        room.name = "rm";
        room.recordFormat = 0;
        for (int32_t id : c.ids)
        {
            GDRoomInstance instance;
            instance.object = 0;
            instance.id = id;
            room.instances.push_back(instance);
        }
        d.rooms.push_back(room);
        ASSERT_TRUE(game.Load(GameData_Write(d)));
        EXPECT_EQ(GameInfo.instanceIdCounter, c.written);
        EXPECT_EQ(LastInstanceId, static_cast<int32_t>(c.written));
    }
}

TEST(RunnerFormLoad, TileIdCounterIsAtLeastEveryRoomAndLayerTileId)
{
    struct Case
    {
        uint32_t counter;
        std::vector<int32_t> roomTiles, layerTiles;
        uint32_t written;
    } cases[] = {{10000000, {10000001}, {10000007}, 10000007},
                 {10000000, {10000009}, {10000002}, 10000009},
                 {10000000, {}, {}, 10000000},
                 {20000000, {10000001}, {}, 20000000}};
    for (const Case& c : cases)
    {
        TestCode code;
        RuntimeErrorTrap trap;
        TestGameData game;
        GameDataDescription d = TestGameData::Describe();
        d.general.tileIdCounter = c.counter;
        GDRoom room;
        room.name = "rm";
        for (int32_t id : c.roomTiles)
        {
            GDRoomTile tile;
            tile.id = id;
            room.tiles.push_back(tile);
        }
        GDLayer layer;
        layer.name = "Tiles";
        layer.kind = 3;
        for (int32_t id : c.layerTiles)
        {
            GDRoomTile tile;
            tile.id = id;
            layer.tiles.push_back(tile);
        }
        room.layers.push_back(layer);
        d.rooms.push_back(room);
        ASSERT_TRUE(game.Load(GameData_Write(d))) << trap.console.Text();
        EXPECT_EQ(GameInfo.tileIdCounter, c.written);
        EXPECT_EQ(LastTileId, static_cast<int32_t>(c.written));
    }
}

// A chunk whose size is below its count word once let any count through; each reader now
// refuses it and says which chunk it is.
TEST(RunnerFormDamaged, ChunksTooSmallForTheirCountAreRefusedByName)
{
    const char* tags[] = {"GMEN", "GLOB", "CODE", "STRG", "FUNC", "SCPT", "OBJT", "TMLN", "SPRT",
                          "BGND", "PATH", "FONT", "ROOM", "TXTR", "TPAG"};
    for (const char* tag : tags)
        for (uint32_t size : {1u, 2u, 3u})
        {
            SCOPED_TRACE(std::string(tag) + " of size " + std::to_string(size));
            TestCode code;
            RuntimeErrorTrap trap;
            TestGameData game;
            GameDataDescription d = TestGameData::Describe();
            // A zero header after the chunk: its count word reads 0x00FFFFFF or less.
            d.chunks.push_back(GDChunk{tag, std::vector<uint8_t>(size, 0xFF)});
            d.chunks.push_back(GDChunk{std::string(4, '\0'), {}});
            EXPECT_FALSE(game.Load(GameData_Write(d)));
            std::string said = trap.LastReport() + trap.console.Text();
            EXPECT_NE(said.find(std::string("Chunk ") + tag + " of the game data is damaged"), std::string::npos)
                << said;
        }
}

TEST(RunnerFormDamaged, ACutStringTableIsBlamedOnItself)
{
    TestCode code;
    RuntimeErrorTrap trap;
    TestGameData game;
    GameDataDescription d = TestGameData::Describe();
    d.objects.push_back(GDObject{});
    d.objects[0].name = "obj_last_text_of_the_file";
    std::vector<uint8_t> image = GameData_Write(d);
    size_t strg = FindChunk(image, "STRG");
    ASSERT_NE(strg, 0u);
    ASSERT_EQ(strg + 8 + TestImageWord(image, strg + 4), image.size()); // the last chunk
    // Cut the last text off: the chunk and the container agree on the shorter size.
    size_t text = FindText(image, "obj_last_text_of_the_file");
    ASSERT_GT(text, strg);
    image.resize(text);
    TestSetImageWord(image, strg + 4, static_cast<uint32_t>(image.size() - strg - 8));
    TestSetImageWord(image, 4, static_cast<uint32_t>(image.size() - 8));
    EXPECT_FALSE(game.Load(image));
    EXPECT_EQ(trap.exits.LastCode(), 1);
    EXPECT_NE(trap.LastReport().find("Chunk STRG of the game data is damaged: string "), std::string::npos)
        << trap.LastReport();
    EXPECT_EQ(trap.LastReport().find("OBJT"), std::string::npos);
}

// A count past what the chunk holds, and an entry that starts inside the game data but whose
// fields run past its end, are the page entries' damage, found before the texture pages read
// an entry's page field.
TEST(RunnerFormDamaged, DamagedPageEntriesAreBlamedOnThePageEntries)
{
    struct Case
    {
        const char* what;
        size_t word;                   // where the word set lies, from the chunk's tag
        uint32_t (*value)(size_t size); // from the size of the whole image
        const char* message;
    };
    const Case cases[] = {
        {"far more entries than the chunk holds", 8, [](size_t) { return 1000u; },
         "Chunk TPAG of the game data is damaged: its count"},
        {"an entry one byte short", 12, [](size_t size) { return static_cast<uint32_t>(size - 21); },
         "Chunk TPAG of the game data is damaged: entry 0 lies outside"},
    };
    for (const Case& c : cases)
    {
        TestCode code;
        RuntimeErrorTrap trap;
        TestGameData game;
        GameDataDescription d = TestGameData::Describe();
        d.pageEntries.push_back(GDPageEntry{});
        d.textures.push_back(GDTexture{});
        std::vector<uint8_t> image = GameData_Write(d);
        size_t tpag = FindChunk(image, "TPAG");
        ASSERT_NE(tpag, 0u);
        TestSetImageWord(image, tpag + c.word, c.value(image.size()));
        EXPECT_FALSE(game.Load(image)) << c.what;
        EXPECT_TRUE(trap.console.Contains(c.message)) << c.what << trap.console.Text();
        EXPECT_FALSE(trap.console.Contains("Chunk TXTR")) << c.what;
    }
}

// A texture page whose record, or the image its record points at, lies outside the game data
// ends the load naming the page, in the record forms with and without the extra word.
TEST(RunnerFormDamaged, ATexturePageOutsideTheGameDataIsBlamedOnItsPage)
{
    struct Case
    {
        const char* what;
        uint32_t major;
        size_t field; // the damaged word's offset in page 1's record (-1: the record's own offset)
    };
    const Case cases[] = {
        {"record outside, two-word records", 1, size_t(-1)},
        {"record outside, three-word records", 2, size_t(-1)},
        {"image outside, two-word records", 1, 4},
        {"image outside, three-word records", 2, 8},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TestCode code;
        RuntimeErrorTrap trap;
        TestGameData game;
        GameDataDescription d = TestGameData::Describe();
        d.general.major = c.major;
        d.textures = {GDTexture{0, 0, {1, 2, 3, 4}}, GDTexture{0, 0, {5, 6, 7, 8}}};
        std::vector<uint8_t> image = GameData_Write(d);
        size_t txtr = FindChunk(image, "TXTR");
        ASSERT_NE(txtr, 0u);
        // The chunk's data: the count, then the records' offsets.
        const size_t offsetOfPage1 = txtr + 8 + 4 + 4;
        if (c.field == size_t(-1))
            TestSetImageWord(image, offsetOfPage1, static_cast<uint32_t>(image.size() + 16));
        else
            TestSetImageWord(image, TestImageWord(image, offsetOfPage1) + c.field,
                             static_cast<uint32_t>(image.size()));
        EXPECT_FALSE(game.Load(image));
        const std::string said = trap.LastReport() + trap.console.Text();
        EXPECT_NE(said.find("Chunk TXTR of the game data is damaged: texture page 1 lies outside the game data"),
                  std::string::npos)
            << said;
    }
}

TEST(RunnerFormDamaged, AFileWithoutGeneralInformationIsRefused)
{
    std::vector<std::vector<GDChunk>> files = {{}, {{"HELP", {1, 2, 3, 4}}}, {{"GEN8", {}}}};
    for (const auto& chunks : files)
    {
        TestCode code;
        RuntimeErrorTrap trap;
        TestGameData game;
        EXPECT_FALSE(game.Load(GameData_Container(chunks)));
        EXPECT_EQ(trap.exits.LastCode(), 1);
        EXPECT_NE(trap.LastReport().find("no general information"), std::string::npos) << trap.LastReport();
    }
}

TEST(RunnerFormDamaged, TagsAndNamesThatDoNotPrintAreEscaped)
{
    TestCode code;
    RuntimeErrorTrap trap;
    TestGameData game;
    GameDataDescription d = TestGameData::Describe();
    d.chunks.push_back(GDChunk{"CO\xfe" "E", {1, 2, 3, 4}});
    EXPECT_FALSE(game.Load(GameData_Write(d)));
    EXPECT_TRUE(trap.console.Contains("unknown Chunk CO\\xfeE:")) << trap.console.Text();
    EXPECT_FALSE(trap.console.Contains("CO\xfe"));
    {
        // A record's name in a load message.
        TestGameData other;
        GameDataDescription named = TestGameData::Describe();
        named.functions.push_back(GDFunction{"no\x01" "fn", {}});
        EXPECT_FALSE(other.Load(GameData_Write(named)));
        EXPECT_NE(trap.LastReport().find("Unable to find function no\\x01fn\n"), std::string::npos)
            << trap.LastReport();
    }

    struct Case
    {
        const char* text;
        const char* printed;
    } cases[] = {{"plain", "plain"},
                 {"caf\xc3\xa9", "caf\xc3\xa9"},        // whole UTF-8 sequences print
                 {"a\x01" "b\x7f", "a\\x01b\\x7f"},      // control bytes do not
                 {"bad\xc3", "bad\\xc3"},                // nor a cut sequence
                 {"\xed\xa0\x80", "\\xed\\xa0\\x80"},    // nor a surrogate
                 {"back\\slash", "back\\x5cslash"}};
    for (const Case& c : cases)
        EXPECT_EQ(GameData_Printable(c.text), c.printed) << c.text;
}

TEST(RunnerFormDamaged, TheFirstLoadMessageNamesTheGameFile)
{
    TempFolder folder;
    TestCode code;
    RuntimeErrorTrap trap;
    TestGameData game;
    const std::string path = folder.Game() + "/\xc3\xa9t\xc3\xa9/jeu.win";
    GameDataDescription d = TestGameData::Describe();
    d.chunks.push_back(GDChunk{"GMEN", {0xFF, 0xFF, 0xFF}});
    d.chunks.push_back(GDChunk{std::string(4, '\0'), {}});
    std::vector<uint8_t> image = GameData_Write(d);
    TempFolder::Write(path, std::string(image.begin(), image.end()));
    RunnerGameLoad load(path);
    RunnerLoadGame();
    ASSERT_TRUE(Code_Load(GameDataImage, GameDataSize));
    trap.console.Clear();
    EXPECT_FALSE(LoadGameData());
    std::string text = trap.console.Text();
    size_t first = text.find("Error on load of " + path + "\nChunk GMEN of the game data is damaged: its count");
    EXPECT_NE(first, std::string::npos) << text;
    EXPECT_EQ(text.find("damaged"), text.find("damaged", first)) << text; // nothing about it before

    // The first pass's refusal names it too.
    image = GameData_Container({});
    TempFolder::Write(path, std::string(image.begin(), image.end()));
    RunnerLoadGame();
    EXPECT_FALSE(Code_Load(GameDataImage, GameDataSize));
    EXPECT_EQ(trap.LastReport().rfind("Error on load of " + path + "\n", 0), 0u) << trap.LastReport();
}

// A file of tens of megabytes (its block asked for large pages) is read whole: the image is the
// file byte for byte, its long code body passes the check and the game loads.
TEST(RunnerFormLoad, ALargeFileIsReadWholeAndLoads)
{
    TempFolder folder;
    TestCode code;
    RuntimeErrorTrap trap;
    TestGameData game;
    GameDataDescription d = TestGameData::Describe();
    d.codes.push_back(GDCode{"code_long", std::vector<uint32_t>(3u << 20, 0x05000000u), 0, 0}); // 12 MB
    const std::vector<uint8_t> image = GameData_Write(d);
    ASSERT_GT(image.size(), 12u << 20);
    const std::string path = folder.Game() + "/large.win";
    TempFolder::Write(path, std::string(image.begin(), image.end()));
    RunnerGameLoad load(path);
    RunnerLoadGame();
    ASSERT_NE(GameDataImage, nullptr);
    ASSERT_EQ(GameDataSize, image.size());
    EXPECT_EQ(std::memcmp(GameDataImage, image.data(), image.size()), 0);
    ASSERT_TRUE(Code_Load(GameDataImage, GameDataSize));
    EXPECT_TRUE(LoadGameData()) << trap.console.Text();
}

// The load takes the working folder from the game file's path before it logs the path it chose.
TEST(RunnerFormLoad, TheWorkingFolderIsSetBeforeTheChosenPathIsLogged)
{
    TempFolder folder;
    TestCode code;
    CapturedConsole console;
    Console_EnableStartupLog();
    TestGameData game;
    const std::vector<uint8_t> image = GameData_Write(TestGameData::Describe());
    const std::string path = folder.Game() + "/order.win";
    TempFolder::Write(path, std::string(image.begin(), image.end()));
    {
        RunnerGameLoad load(path);
        RunnerLoadGame();
        EXPECT_EQ(Variable_GetWorkingDirectory(), folder.Game() + "/");
        const std::string& text = console.Text();
        const size_t pwd = text.find("####!!!!$$$$$$ pwd - " + folder.Game() + "/\n");
        const size_t chosen = text.find("RunnerLoadGame() - " + path + "\n");
        ASSERT_NE(pwd, std::string::npos) << text;
        ASSERT_NE(chosen, std::string::npos) << text;
        EXPECT_LT(pwd, chosen) << text;
        EXPECT_LT(text.find("RunnerLoadGame: "), pwd) << text;
    }
    Console_Reset();
}

// A debug side file beside the game file (same name, ".tbdebug") is read with it and its
// chunks taken; loading again takes the side file as it is then, in place of the first.
TEST(RunnerFormLoad, TheDebugSideFileBesideTheGameIsReadWithIt)
{
    TempFolder folder;
    TestCode code;
    CapturedConsole console;
    TestGameData game;
    const std::vector<uint8_t> image = GameData_Write(TestGameData::Describe());
    const std::string path = folder.Game() + "/side.win";
    TempFolder::Write(path, std::string(image.begin(), image.end()));
    RunnerGameLoad load(path);
    for (uint8_t instances : {3, 5})
    {
        SCOPED_TRACE(static_cast<int>(instances));
        const std::vector<uint8_t> side =
            GameData_Container({{"DBGI", {9, 9, 9, 9}}, {"INST", {instances, 0, 0, 0, 1, 1}}});
        TempFolder::Write(folder.Game() + "/side.tbdebug", std::string(side.begin(), side.end()));
        RunnerLoadGame();
        ASSERT_NE(DebugInfoImage, nullptr);
        ASSERT_EQ(DebugInfoSize, side.size());
        EXPECT_EQ(std::memcmp(DebugInfoImage, side.data(), side.size()), 0);
        EXPECT_EQ(DebugInfoInstanceCount, instances);
        EXPECT_EQ(DebugInfoDBGI, DebugInfoImage + 16);
    }
}

namespace
{
std::vector<std::string> s_formMissingBoxes;
int FormMissingRecordBox(const char* text)
{
    s_formMissingBoxes.emplace_back(text);
    return 0;
}
} // namespace

// Without a game file (none given, or none at the path) the runner says so in a box and the
// process ends with code 1.
TEST(RunnerFormLoad, AMissingGameFileIsShownAndEndsTheProcess)
{
    TempFolder folder;
    const std::string missing = folder.Game() + "/missing.win";
    for (const std::string& path : {std::string(), missing})
    {
        SCOPED_TRACE(path);
        TestCode code;
        RuntimeErrorTrap trap;
        TestGameData game;
        s_formMissingBoxes.clear();
        ShowMessageBox_SetHook(FormMissingRecordBox);
        {
            RunnerGameLoad load(path);
            EXPECT_FALSE(RunnerLoadGame());
        }
        ShowMessageBox_SetHook(nullptr);
        EXPECT_EQ(trap.exits.LastCode(), 1);
        EXPECT_EQ(s_formMissingBoxes, (std::vector<std::string>{"Unable to find game!!: " + path}));
        EXPECT_TRUE(trap.console.Contains("Unable to find game!!: " + path + "\n")) << trap.console.Text();
        EXPECT_EQ(GameDataImage, nullptr);
    }
}

namespace
{
// Game data carried by the executable itself: the compiled code's descriptor hands it over.
std::vector<uint8_t> s_formInsideExecutable;
void FormFillWithImage(CompiledCodeDescriptor* d)
{
    d->image = s_formInsideExecutable.data();
    d->imageSize = static_cast<uint32_t>(s_formInsideExecutable.size());
}
} // namespace

// Data inside the executable: the game file is the executable, its folder the working folder,
// no chosen path is logged, and the image is logged as loaded.
TEST(RunnerFormLoad, DataInsideTheExecutableTakesTheExecutablesFolder)
{
    CapturedConsole console;
    Console_EnableStartupLog();
    s_formInsideExecutable = GameData_Container({{"HELP", {1, 2, 3, 4}}});
    CompiledCode_SetFiller(FormFillWithImage);
    {
        RunnerGameLoad load("");
        RunnerLoadGame();
        const std::string executable = GetExecutablePath();
        ASSERT_FALSE(executable.empty());
        EXPECT_EQ(Runner.gameFilePath, executable);
        EXPECT_EQ(Variable_GetWorkingDirectory(), executable.substr(0, executable.find_last_of('/') + 1));
        ASSERT_EQ(GameDataSize, s_formInsideExecutable.size());
        EXPECT_EQ(std::memcmp(GameDataImage, s_formInsideExecutable.data(), GameDataSize), 0);
        EXPECT_FALSE(console.Contains("RunnerLoadGame() - ")) << console.Text();
        EXPECT_TRUE(console.Contains("TBG Game launching. Game file: " + executable + "\n")) << console.Text();
        // The image taken from the executable is logged as a file read is.
        EXPECT_TRUE(console.Contains("Loaded File " + executable + "(" + std::to_string(GameDataSize) + ")\n"))
            << console.Text();
    }
    CompiledCode_SetFiller(nullptr);
    GameData_Release();
    s_formInsideExecutable.clear();
    Console_Reset();
}

// A long run of empty chunks is noted by the first walk and jumped over by the others; a short
// one is stepped through. Either way every empty chunk is counted.
TEST(RunnerFormEmptyChunks, LongRunsAreJumpedOverAndAllAreCounted)
{
    std::vector<GDChunk> chunks;
    for (int i = 0; i < 300; ++i)
        chunks.push_back(GDChunk{"HELP", {}});
    chunks.push_back(GDChunk{"DAFL", {1, 2, 3, 4}});
    for (int i = 0; i < 5; ++i)
        chunks.push_back(GDChunk{"HELP", {}});
    const std::vector<uint8_t> image = GameData_Container(chunks);
    EXPECT_EQ(GameData_SkipEmptyChunks(image.data(), image.size(), 8), 8u + 300 * 8);
    EXPECT_EQ(GameData_SkipEmptyChunks(image.data(), image.size(), 16), 16u); // inside the run
    const uint64_t tail = 8u + 300 * 8 + 12;
    EXPECT_EQ(GameData_SkipEmptyChunks(image.data(), image.size(), tail), tail); // 5: stepped through
    EXPECT_EQ(GameData_EmptyChunkCount(image.data(), image.size()), 305u);
    GameData_ForgetEmptyChunks();
}

// A SIGTERM noted while loading stops both walks early, without a report of damage.
TEST(RunnerFormEmptyChunks, ASigtermStopsTheWalks)
{
    TestCode code;
    RuntimeErrorTrap trap;
    TestGameData game;
    GameDataDescription d = TestGameData::Describe();
    for (int i = 0; i < 1000; ++i)
        d.chunks.push_back(GDChunk{"HELP", {}});
    const std::vector<uint8_t> image = GameData_Write(d);
    OS_BeginTerminationWatch();
    std::raise(SIGTERM);
    EXPECT_TRUE(GameData_LoadStopped());
    EXPECT_FALSE(game.Load(image));
    EXPECT_FALSE(game.codeLoaded);
    GameData_SetImage(image.data(), image.size(), true);
    EXPECT_FALSE(LoadGameData());
    EXPECT_TRUE(OS_EndTerminationWatch());
    EXPECT_FALSE(GameData_LoadStopped());
    EXPECT_FALSE(trap.Reported());
    EXPECT_FALSE(trap.exits.Exited());
    // Without the note the same file loads.
    EXPECT_TRUE(game.Load(image));
}
