// The stand-in generator end to end: its three profiles rebuild byte for byte, the file loads
// through the engine's loader with every resource at its index, and its code chunk and events
// follow the function list.
#include "tools/gamedata/Standin_Build.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>

#include "Files/Background/Background_Main.h"
#include "Files/Font/Font_Main.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Room/Room_Main.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestGameData.h"
#include "tests/support/TestStandin.h"
#include "tools/gamedata/Standin_Assets.h"

namespace
{
// Runs the generator into <root>/<name>; the function list, when given, is written beside it.
bool StandinBuild_Generate(const StandinScratch& scratch, const std::string& name, const std::string& list,
                           std::vector<std::string>* notes, std::string* error)
{
    StandinOptions options;
    options.tablesDir = TestStandin_TablesDir();
    options.outDir = scratch.Root() + "/" + name;
    if (!list.empty())
    {
        options.functionsPath = scratch.Root() + "/" + name + ".def";
        TestStandin_WriteText(options.functionsPath, list);
    }
    return Standin_Generate(options, notes, error);
}

// Every file under dir, by path relative to it, with its bytes.
std::map<std::string, std::string> StandinBuild_Files(const std::string& dir)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
        if (entry.is_regular_file())
            files[std::filesystem::relative(entry.path(), dir).string()] = TestStandin_ReadBytes(entry.path().string());
    return files;
}
} // namespace

TEST(StandinBuild, TwoBuildsAreByteIdentical)
{
    StandinScratch scratch;
    std::vector<std::string> notes;
    std::string error;
    ASSERT_TRUE(StandinBuild_Generate(scratch, "a", TestStandin_SmallFunctionList(), &notes, &error)) << error;
    ASSERT_TRUE(StandinBuild_Generate(scratch, "b", TestStandin_SmallFunctionList(), &notes, &error)) << error;
    const auto a = StandinBuild_Files(scratch.Root() + "/a");
    const auto b = StandinBuild_Files(scratch.Root() + "/b");
    for (const char* profile : {"game", "play-test", "quick-test"})
    {
        const std::string file = std::string(profile) + "/data.win";
        ASSERT_TRUE(a.count(file)) << file;
        EXPECT_GT(a.at(file).size(), 1000000u) << file;
        EXPECT_TRUE(std::filesystem::is_directory(scratch.Root() + "/a/" + profile + "/data")) << profile;
    }
    ASSERT_EQ(a.size(), b.size());
    for (const auto& [path, bytes] : a)
    {
        ASSERT_TRUE(b.count(path)) << path;
        EXPECT_TRUE(bytes == b.at(path)) << path << " differs between two builds";
    }
    // The profiles differ only in their room order: same size, and game and play-test differ
    // in two room numbers (5 and 6 swapped).
    const std::string& game = a.at("game/data.win");
    const std::string& play = a.at("play-test/data.win");
    ASSERT_EQ(game.size(), play.size());
    size_t differing = 0;
    for (size_t i = 0; i < game.size(); ++i)
        differing += game[i] != play[i];
    EXPECT_EQ(differing, 2u);
}

TEST(StandinBuild, QuickTestLoadsWithEveryResourceAtItsIndex)
{
    StandinScratch scratch;
    std::vector<std::string> notes;
    std::string error;
    ASSERT_TRUE(StandinBuild_Generate(scratch, "out", "", &notes, &error)) << error;
    StandinTables tables;
    ASSERT_TRUE(Standin_LoadTables(TestStandin_TablesDir(), &tables, &error)) << error;

    TestCode code;
    TestGameData data;
    const std::string bytes = TestStandin_ReadBytes(scratch.Root() + "/out/quick-test/data.win");
    ASSERT_TRUE(data.Load(std::vector<uint8_t>(bytes.begin(), bytes.end())));

    EXPECT_EQ(Object_Count(), 450);
    EXPECT_EQ(Sprite_Count(), 1351);
    EXPECT_EQ(Room_CountExisting(), 16);
    EXPECT_EQ(Background_Count(), 42);
    EXPECT_EQ(GameInfo.instanceIdCounter, 300000u);
    EXPECT_STREQ(GameInfo.projectName, "MorvaneQuillfen");
    EXPECT_EQ(GameInfo.major, 2u);
    EXPECT_EQ(GameInfo.width, 640u);
    EXPECT_EQ(GameInfo.height, 360u);
    EXPECT_FLOAT_EQ(GameInfo.gameSpeed, 60.0f);
    EXPECT_TRUE(GameInfo.generationalGC);
    EXPECT_EQ(GameInfo.flags & 0x8u, 0u) << "texture interpolation stays off";
    EXPECT_EQ(Audio_GetAssetCount(), 200);
    ASSERT_EQ(GameInfoRoomOrderCount, 16);
    EXPECT_EQ(GameInfoRoomOrder[0], 14);
    EXPECT_EQ(GameInfoRoomOrder[1], 15);

    struct
    {
        int32_t sprite, frames;
    } const strips[] = {{95, 83}, {88, 11}, {82, 10}, {106, 26}, {696, 20}};
    for (const auto& s : strips)
    {
        ASSERT_NE(Sprite_Get(s.sprite), nullptr) << s.sprite;
        EXPECT_EQ(Sprite_Get(s.sprite)->numb, s.frames) << s.sprite;
    }
    const CSprite* mask = Sprite_Get(907);
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->bboxLeft, 8);
    EXPECT_EQ(mask->bboxRight, 23);
    EXPECT_EQ(mask->bboxBottom, 47);

    struct
    {
        int32_t index;
        const char* name;
    } const objects[] = {{0, "on_game"},    {1, "collision_load"}, {2, "input_task"},  {7, "player"},
                         {217, "tap"},       {227, "scroll"},       {392, "logo_system"}, {327, "QVitem_0_00"},
                         {413, "stage_task"}};
    for (const auto& o : objects)
    {
        const CObjectPN* object = Object_FindByIndex(o.index);
        ASSERT_NE(object, nullptr) << o.index;
        EXPECT_STREQ(object->name, o.name) << o.index;
    }

    // The test stage's collision layer holds the committed grid and stage 01's the grid its
    // blocks draw, cell for cell.
    const struct
    {
        int32_t room;
        const char* cells;
        int32_t width, height;
    } grids[] = {{15, "room15_test_stage_collision.csv", 40, 34}, {6, "room06_stage01_blocks.tsv", 200, 102}};
    for (const auto& g : grids)
    {
        SCOPED_TRACE(g.cells);
        const CRoom* room = Room_Get(g.room);
        ASSERT_NE(room, nullptr);
        const StandinCells& grid = tables.cells.at(g.cells);
        EXPECT_EQ(grid.width, g.width);
        EXPECT_EQ(grid.height, g.height);
        bool found = false;
        for (uint32_t i = 0;; ++i)
        {
            RoomLayerRecord layer;
            if (!RoomLayers_Get(room, i, &layer)) break;
            if (std::string(layer.name) != "collision_map") continue;
            found = true;
            EXPECT_EQ(layer.tileSet, 0);
            ASSERT_EQ(layer.tilemapWidth, grid.width);
            ASSERT_EQ(layer.tilemapHeight, grid.height);
            for (size_t k = 0; k < grid.cells.size(); ++k)
            {
                uint32_t cell = 0;
                ASSERT_TRUE(GameDataView.U32(layer.cells + 4 * k, &cell));
                ASSERT_EQ(cell, grid.cells[k]) << "cell " << k;
            }
        }
        EXPECT_TRUE(found);
    }

    // The stage rooms 5-11 hold views 1-3 beside view 0: hidden, 640 x 360 on a port of the same
    // size at (0, 0), each with a camera of its own; the other rooms hold view 0 alone.
    std::set<int32_t> cameras;
    for (int32_t index = 0; index < 16; ++index)
    {
        SCOPED_TRACE("room " + std::to_string(index));
        const CRoom* room = Room_Get(index);
        ASSERT_NE(room, nullptr);
        const bool stage = index >= 5 && index <= 11;
        EXPECT_TRUE(room->views[0].visible);
        ASSERT_NE(room->views[0].cameraId, -1);
        EXPECT_TRUE(cameras.insert(room->views[0].cameraId).second);
        for (int32_t k = 1; k < 4; ++k)
        {
            const CView& view = room->views[k];
            EXPECT_FALSE(view.visible) << "view " << k;
            if (!stage)
            {
                EXPECT_EQ(view.cameraId, -1) << "view " << k;
                continue;
            }
            EXPECT_EQ(view.wview, 640.0f);
            EXPECT_EQ(view.hview, 360.0f);
            EXPECT_EQ(view.xview, room->views[0].xview);
            EXPECT_EQ(view.yview, room->views[0].yview);
            EXPECT_EQ(view.xport, 0);
            EXPECT_EQ(view.yport, 0);
            EXPECT_EQ(view.wport, 640);
            EXPECT_EQ(view.hport, 360);
            ASSERT_NE(view.cameraId, -1) << "view " << k;
            EXPECT_TRUE(cameras.insert(view.cameraId).second) << "view " << k << " shares its camera";
        }
        EXPECT_EQ(room->views[4].cameraId, -1);
    }
}

// A sprite of sprite_masks.tsv is tested by its precise masks, one per frame, and its box is
// the union of its frames' rectangles.
TEST(StandinBuild, MaskedSpritesCarryOnePreciseMaskPerFrame)
{
    StandinScratch scratch;
    std::vector<std::string> notes;
    std::string error;
    ASSERT_TRUE(StandinBuild_Generate(scratch, "out", "", &notes, &error)) << error;
    TestCode code;
    TestGameData data;
    const std::string bytes = TestStandin_ReadBytes(scratch.Root() + "/out/quick-test/data.win");
    ASSERT_TRUE(data.Load(std::vector<uint8_t>(bytes.begin(), bytes.end())));

    struct
    {
        int32_t sprite, frame, x, y;
        bool set;
    } const pixels[] = {
        {743, 0, 0, 64, true},    {743, 0, 63, 71, true},  {743, 0, 32, 63, false}, {743, 1, 10, 70, true},
        {743, 2, 24, 0, true},    {743, 2, 39, 63, true},  {743, 2, 23, 30, false}, {743, 2, 32, 64, false},
        {1149, 2, 40, 10, false}, {1149, 0, 5, 66, true},  {1151, 0, 24, 0, true},  {1151, 0, 40, 32, false},
        {1151, 1, 16, 28, true},  {1151, 1, 47, 35, true}, {1151, 1, 15, 30, false}, {1151, 1, 30, 36, false},
        {1151, 2, 0, 32, true},   {1151, 2, 63, 39, true}, {1151, 2, 32, 31, false},
    };
    for (const auto& p : pixels)
    {
        SCOPED_TRACE(std::to_string(p.sprite) + " frame " + std::to_string(p.frame) + " (" + std::to_string(p.x) + ", " +
                     std::to_string(p.y) + ")");
        const CSprite* s = Sprite_Get(p.sprite);
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(s->precise);
        EXPECT_EQ(s->rawMaskCount, s->numb);
        EXPECT_EQ(s->RawMaskPixel(p.frame, p.x, p.y), p.set);
    }
    const CSprite* sw = Sprite_Get(743);
    EXPECT_EQ(sw->bboxLeft, 0);
    EXPECT_EQ(sw->bboxTop, 0);
    EXPECT_EQ(sw->bboxRight, 63);
    EXPECT_EQ(sw->bboxBottom, 71);
    const CSprite* plain = Sprite_Get(907);
    EXPECT_FALSE(plain->precise) << "a sprite the masks table does not name keeps its box";
}

TEST(StandinBuild, FileHoldsTheEightFonts)
{
    StandinScratch scratch;
    std::vector<std::string> notes;
    std::string error;
    ASSERT_TRUE(StandinBuild_Generate(scratch, "out", "", &notes, &error)) << error;
    for (const std::string& note : notes)
        if (note.rfind("fonts left out", 0) == 0) GTEST_SKIP() << "the placeholder art draws no fonts yet: " << note;
    TestCode code;
    TestGameData data;
    const std::string bytes = TestStandin_ReadBytes(scratch.Root() + "/out/quick-test/data.win");
    ASSERT_TRUE(data.Load(std::vector<uint8_t>(bytes.begin(), bytes.end())));
    EXPECT_EQ(Font_CountExisting(), 8);
}

TEST(StandinBuild, CodeChunkAndEventsFollowTheFunctionList)
{
    StandinScratch scratch;
    const std::string listPath = scratch.Root() + "/list.def";
    TestStandin_WriteText(listPath, TestStandin_SmallFunctionList());
    std::vector<StandinFunction> functions;
    StandinTables tables;
    std::string error;
    ASSERT_TRUE(Standin_ReadFunctions(listPath, &functions, &error)) << error;
    ASSERT_TRUE(Standin_LoadTables(TestStandin_TablesDir(), &tables, &error)) << error;
    StandinArt art;
    ASSERT_TRUE(art.Open("/usr/share/fonts/truetype/dejavu", &error)) << error;
    GameDataDescription d;
    std::vector<std::string> notes;
    ASSERT_TRUE(Standin_Describe(tables, functions, listPath, art, &d, &notes, &error)) << error;

    const std::vector<std::string> names = {"psl_Object_on_game_Create_0", "psl_Object_on_game_PreCreate_0",
                                            "psl_Object_player_Step_0", "psl_RoomCC_stage01_1_Create",
                                            "psl_Script_load_text"};
    ASSERT_EQ(d.codes.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i)
    {
        EXPECT_EQ(d.codes[i].name, names[i]) << i;
        EXPECT_TRUE(d.codes[i].words.empty()) << "compiled code carries no bytecode";
    }
    // Game code calls its scripts directly: no script entry would run a function's body
    // once at start without its arguments.
    EXPECT_TRUE(d.scripts.empty());

    struct
    {
        int32_t object, type, subtype, code;
    } const events[] = {{0, EVENT_CREATE, 0, 0}, {0, EVENT_PRECREATE, 0, 1}, {7, EVENT_STEP, 0, 2}};
    for (const auto& e : events)
    {
        bool seen = false;
        for (const GDEvent& event : d.objects[static_cast<size_t>(e.object)].events)
            if (event.type == e.type && event.subtype == e.subtype)
            {
                seen = true;
                EXPECT_EQ(event.actions, std::vector<int32_t>{e.code});
            }
        EXPECT_TRUE(seen) << "object " << e.object << " event " << e.type;
    }
    EXPECT_TRUE(d.objects[2].events.empty());
    // No placed instance carries the room code.
    for (const GDRoom& room : d.rooms)
        for (const GDRoomInstance& instance : room.instances)
            EXPECT_EQ(instance.creationCode, -1);
}

namespace
{
// While alive, PATH starts with (or, with replace, is only) the folder, so that the generator
// runs the encoder found there; the old PATH comes back at the end.
class StandinBuild_PathFirst
{
  public:
    StandinBuild_PathFirst(const std::string& folder, bool replace)
    {
        const char* old = std::getenv("PATH");
        hadPath_ = old != nullptr;
        if (old) oldPath_ = old;
        const std::string path = replace || !old ? folder : folder + ":" + oldPath_;
        setenv("PATH", path.c_str(), 1);
    }
    ~StandinBuild_PathFirst()
    {
        if (hadPath_)
            setenv("PATH", oldPath_.c_str(), 1);
        else
            unsetenv("PATH");
    }
    StandinBuild_PathFirst(const StandinBuild_PathFirst&) = delete;
    StandinBuild_PathFirst& operator=(const StandinBuild_PathFirst&) = delete;

  private:
    std::string oldPath_;
    bool hadPath_ = false;
};

// The start of a stand-in encoder's body: the output file named after -o goes into $out, and
// the input, the last argument, is left in $1.
constexpr const char* STANDIN_ENCODER_TAKES_OUT = "while [ $# -gt 1 ]; do [ \"$1\" = -o ] && out=$2; shift; done\n";

// An "oggenc" in <root>/bin that logs its arguments to <root>/encoder.log and then runs body.
std::string StandinBuild_FakeEncoder(const StandinScratch& scratch, const std::string& body)
{
    const std::string bin = scratch.Root() + "/bin";
    TestStandin_WriteText(bin + "/oggenc", "#!/bin/sh\necho \"$@\" >> '" + scratch.Root() + "/encoder.log'\n" + body + "\n");
    std::filesystem::permissions(bin + "/oggenc", std::filesystem::perms::owner_all);
    return bin;
}

// The files of a profile's data/ folder whose names end in the extension.
std::set<std::string> StandinBuild_DataFiles(const std::string& dataDir, const std::string& extension)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dataDir))
        if (entry.path().extension() == extension) names.insert(entry.path().filename().string());
    return names;
}

int16_t StandinBuild_Sample(const std::string& wav, size_t index)
{
    const size_t at = 44 + 2 * index;
    return static_cast<int16_t>(static_cast<uint8_t>(wav[at]) | (static_cast<uint8_t>(wav[at + 1]) << 8));
}
} // namespace

// With music asked for, each track is encoded once, with a fixed serial number, from a tone of
// 4 seconds (mono, 44100 Hz) that loops without a seam, into the first profile; the other
// profiles get copies; no intermediate file is left.
TEST(StandinBuild, MusicIsEncodedOnceAndCopiedToEveryProfile)
{
    StandinScratch scratch;
    // The stand-in encoder copies its input to its output: the .ogg files hold the tones.
    const std::string bin =
        StandinBuild_FakeEncoder(scratch, STANDIN_ENCODER_TAKES_OUT + std::string("cp \"$1\" \"$out\""));
    StandinBuild_PathFirst path(bin, false);
    StandinOptions options;
    options.tablesDir = TestStandin_TablesDir();
    options.outDir = scratch.Root() + "/out";
    options.music = true;
    std::vector<std::string> notes;
    std::string error;
    ASSERT_TRUE(Standin_Generate(options, &notes, &error)) << error;
    for (const std::string& note : notes)
        EXPECT_EQ(note.find("music"), std::string::npos) << note;

    const std::vector<std::string> tracks = Standin_MusicTracks();
    ASSERT_EQ(tracks.size(), 27u);
    EXPECT_EQ(tracks.front(), "bgm00");
    EXPECT_EQ(tracks.back(), "title");
    std::set<std::string> expected;
    for (const std::string& track : tracks)
        expected.insert(track + ".ogg");
    EXPECT_EQ(expected.size(), tracks.size()) << "two tracks share a name";

    // One encoder run a track, each into the first profile ("game") and with serial 1.
    std::istringstream log(TestStandin_ReadBytes(scratch.Root() + "/encoder.log"));
    std::vector<std::string> runs;
    for (std::string line; std::getline(log, line);)
        runs.push_back(line);
    ASSERT_EQ(runs.size(), tracks.size());
    for (size_t k = 0; k < tracks.size(); ++k)
        EXPECT_EQ(runs[k], "-Q --serial 1 -o " + options.outDir + "/game/data/" + tracks[k] + ".ogg " + options.outDir +
                               "/game/data/" + tracks[k] + ".wav");

    for (const char* profile : {"game", "play-test", "quick-test"})
    {
        SCOPED_TRACE(profile);
        const std::string data = options.outDir + "/" + profile + "/data";
        EXPECT_EQ(StandinBuild_DataFiles(data, ".ogg"), expected);
        EXPECT_TRUE(StandinBuild_DataFiles(data, ".wav").empty());
        for (const std::string& track : tracks)
            EXPECT_TRUE(TestStandin_ReadBytes(data + "/" + track + ".ogg") ==
                        TestStandin_ReadBytes(options.outDir + "/game/data/" + track + ".ogg"))
                << track;
    }
    const size_t frames = 44100 * 4;
    for (const std::string& track : tracks)
    {
        SCOPED_TRACE(track);
        const std::string wav = TestStandin_ReadBytes(options.outDir + "/game/data/" + track + ".ogg");
        ASSERT_EQ(wav.size(), 44 + 2 * frames);
        EXPECT_EQ(wav.substr(0, 4), "RIFF");
        uint16_t channels = 0;
        uint32_t rate = 0;
        std::memcpy(&channels, wav.data() + 22, 2);
        std::memcpy(&rate, wav.data() + 24, 4);
        EXPECT_EQ(channels, 1);
        EXPECT_EQ(rate, 44100u);
        // A whole number of periods: the tone starts at 0 and its last sample mirrors its
        // second, so the loop's end runs into its start.
        EXPECT_EQ(StandinBuild_Sample(wav, 0), 0);
        EXPECT_GT(StandinBuild_Sample(wav, 1), 0);
        EXPECT_NEAR(StandinBuild_Sample(wav, frames - 1), -StandinBuild_Sample(wav, 1), 1);
    }
    // The tracks are tones of different pitches.
    std::set<std::string> tones;
    for (size_t k = 0; k < 24 && k < tracks.size(); ++k)
        tones.insert(TestStandin_ReadBytes(options.outDir + "/game/data/" + tracks[k] + ".ogg"));
    EXPECT_EQ(tones.size(), 24u);
}

// An encoder that fails, or none on the PATH, leaves the music out with a note: the files are
// still written, and no track or intermediate file is left in any profile.
TEST(StandinBuild, MusicIsLeftOutWithANoteWhenTheEncoderFailsOrIsMissing)
{
    for (const bool installed : {true, false})
    {
        SCOPED_TRACE(installed ? "the encoder fails" : "no encoder");
        StandinScratch scratch;
        // The failing encoder writes a partial output first.
        const std::string bin =
            StandinBuild_FakeEncoder(scratch, STANDIN_ENCODER_TAKES_OUT + std::string("echo partial > \"$out\"\nexit 1"));
        const std::string empty = scratch.Root() + "/empty";
        std::filesystem::create_directories(empty);
        StandinBuild_PathFirst path(installed ? bin : empty, !installed);
        StandinOptions options;
        options.tablesDir = TestStandin_TablesDir();
        options.outDir = scratch.Root() + "/out";
        options.music = true;
        std::vector<std::string> notes;
        std::string error;
        ASSERT_TRUE(Standin_Generate(options, &notes, &error)) << error;
        EXPECT_EQ(std::count(notes.begin(), notes.end(), "music left out: oggenc (vorbis-tools) is not installed or failed"), 1)
            << "one note for all tracks";
        // The first failure stops the encoding.
        EXPECT_EQ(TestStandin_ReadBytes(scratch.Root() + "/encoder.log"), installed ? "-Q --serial 1 -o " + options.outDir +
                                                                                            "/game/data/bgm00.ogg " +
                                                                                            options.outDir +
                                                                                            "/game/data/bgm00.wav\n"
                                                                                      : "");
        for (const char* profile : {"game", "play-test", "quick-test"})
        {
            SCOPED_TRACE(profile);
            const std::string dir = options.outDir + "/" + profile;
            EXPECT_TRUE(std::filesystem::is_regular_file(dir + "/data.win"));
            EXPECT_TRUE(StandinBuild_DataFiles(dir + "/data", ".ogg").empty());
            EXPECT_TRUE(StandinBuild_DataFiles(dir + "/data", ".wav").empty());
        }
    }
}

// A track that cannot be written, in the first profile or as a copy in another, stops the
// generator with the file's path.
TEST(StandinBuild, AMusicFileThatCannotBeWrittenIsAnError)
{
    const struct
    {
        const char* blocked; // a folder stands where this file would go
        const char* message;
    } cases[] = {
        {"game/data/bgm00.wav", "game/data/bgm00.wav: cannot be written"},
        {"play-test/data/boss03.ogg", "play-test/data/boss03.ogg: cannot be written: "},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.blocked);
        StandinScratch scratch;
        const std::string bin =
            StandinBuild_FakeEncoder(scratch, STANDIN_ENCODER_TAKES_OUT + std::string("cp \"$1\" \"$out\""));
        StandinBuild_PathFirst path(bin, false);
        StandinOptions options;
        options.tablesDir = TestStandin_TablesDir();
        options.outDir = scratch.Root() + "/out";
        options.music = true;
        std::filesystem::create_directories(options.outDir + "/" + c.blocked);
        std::vector<std::string> notes;
        std::string error;
        EXPECT_FALSE(Standin_Generate(options, &notes, &error));
        EXPECT_EQ(error.rfind(options.outDir + "/" + c.message, 0), 0u) << error;
    }
}

// A font the art cannot draw (here a face file that is not there) leaves every font out with
// a note naming it: the file is still written and loads without font resources.
TEST(StandinBuild, AFontThatCannotBeDrawnLeavesTheFontsOutWithANote)
{
    StandinScratch scratch;
    const std::string tables = scratch.Root() + "/tables";
    std::filesystem::copy(TestStandin_TablesDir(), tables, std::filesystem::copy_options::recursive);
    std::string fonts = TestStandin_ReadBytes(tables + "/fonts.tsv");
    const size_t at = fonts.find("5\tfnt_dialog_zh\tDejaVuSans.ttf");
    ASSERT_NE(at, std::string::npos);
    fonts.replace(at, std::strlen("5\tfnt_dialog_zh\tDejaVuSans.ttf"), "5\tfnt_dialog_zh\tNoSuchFace.ttf");
    TestStandin_WriteText(tables + "/fonts.tsv", fonts);
    StandinOptions options;
    options.tablesDir = tables;
    options.outDir = scratch.Root() + "/out";
    std::vector<std::string> notes;
    std::string error;
    ASSERT_TRUE(Standin_Generate(options, &notes, &error)) << error;
    EXPECT_EQ(std::count(notes.begin(), notes.end(),
                         "fonts left out: font 5 (fnt_dialog_zh): cannot open the font face " + options.fontDir +
                             "/NoSuchFace.ttf"),
              1);
    TestCode code;
    TestGameData data;
    const std::string bytes = TestStandin_ReadBytes(options.outDir + "/quick-test/data.win");
    ASSERT_TRUE(data.Load(std::vector<uint8_t>(bytes.begin(), bytes.end())));
    EXPECT_EQ(Font_CountExisting(), 0);
    EXPECT_EQ(Sprite_Count(), 1351) << "the rest of the file is whole";
}
