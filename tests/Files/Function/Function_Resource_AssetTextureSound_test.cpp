// Asset look-ups over every resource table and the constants, texture residency by group and
// by id, and the texture-group lists, called by name through the built-in table over a loaded
// game-data file.
#include "Files/Function/Function_Resource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Files/Background/Background_Main.h"
#include "Files/Code/Code_Constant.h"
#include "Files/Code/Code_Function.h"
#include "Files/Font/Font_Main.h"
#include "Files/Function/Function_Graphics.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics_API/DeviceTextureM.h"
#include "Files/Graphics_API/RenderStateM.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Files/Graphics_API/VertexBuilderM.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Sound_Main.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Pondrel.h"
#include "PondrelM.h"
#include "tests/Files/Graphics_API/RendererFixture.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestRunner.h"
#include "tests/support/TestSound.h"
#include "tests/support/TestGameData.h"
#include "tests/support/TestValues.h"

using testbuiltins::CallBuiltin;
using testbuiltins::CallReal;
using testbuiltins::CallText;
using testvalues::Real;
using testvalues::Str;

namespace
{
// A texture-group chunk whose records and lists lie inside the chunk, which starts at `base`
// in the file: "Main" lists pages 0 and 1, sprites 1 and 0, font 0 and tilesets 4 and 70000;
// "Empty" lists nothing.
std::vector<uint8_t> ResAssetGroupChunk(uint32_t base)
{
    std::vector<uint8_t> b;
    auto word = [&b](uint32_t v) {
        const uint32_t at = static_cast<uint32_t>(b.size());
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return at;
    };
    auto patch = [&b](uint32_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    auto text = [&](const char* s) {
        word(static_cast<uint32_t>(std::strlen(s)));
        const uint32_t at = static_cast<uint32_t>(b.size());
        b.insert(b.end(), s, s + std::strlen(s) + 1);
        while (b.size() % 4)
            b.push_back(0);
        return base + at;
    };
    auto list = [&](std::vector<uint32_t> ids) {
        const uint32_t at = word(static_cast<uint32_t>(ids.size()));
        for (uint32_t id : ids)
            word(id);
        return base + at;
    };
    word(1);
    word(2);
    const uint32_t table = word(0);
    word(0);
    struct Group
    {
        const char* name;
        std::vector<uint32_t> pages, sprites, fonts, tilesets;
    } groups[] = {{"Main", {0, 1}, {1, 0}, {0}, {4, 70000}}, {"Empty", {}, {}, {}, {}}};
    for (uint32_t g = 0; g < 2; ++g)
    {
        const uint32_t fields[6] = {text(groups[g].name),    list(groups[g].pages), list(groups[g].sprites),
                                    list({}),                list(groups[g].fonts), list(groups[g].tilesets)};
        patch(table + 4 * g, base + static_cast<uint32_t>(b.size()));
        for (uint32_t f : fields)
            word(f);
    }
    return b;
}

// The image with the texture-group chunk placed and its offsets made absolute.
std::vector<uint8_t> ResAssetWrite(GameDataDescription d)
{
    d.chunks.push_back({"TGIN", ResAssetGroupChunk(0)});
    std::vector<uint8_t> image = GameData_Write(d);
    const char tag[] = {'T', 'G', 'I', 'N'};
    auto at = std::search(image.begin(), image.end(), tag, tag + 4);
    EXPECT_NE(at, image.end());
    const uint32_t base = static_cast<uint32_t>(at - image.begin()) + 8;
    const std::vector<uint8_t> chunk = ResAssetGroupChunk(base);
    std::copy(chunk.begin(), chunk.end(), image.begin() + base);
    return image;
}

// One resource of every kind; "both" names object 1 and sprite 1. Two texture pages.
GameDataDescription ResAssetSample(uint32_t major)
{
    GameDataDescription d = TestGameData::Describe();
    d.general.major = major;
    d.textures = {{0, 0, TestGameData::WhiteRawPage(32, 16)}, {0, 0, TestGameData::WhiteRawPage(16, 16)}};
    d.pageEntries.push_back({0, 0, 16, 16, 0, 0, 16, 16, 16, 16, 0});
    for (const char* name : {"spr_a", "both"})
    {
        GDSprite s;
        s.name = name;
        s.width = s.height = 16;
        s.frames = {0};
        d.sprites.push_back(s);
    }
    TestGameData::AddNamedResources(d);
    if (major >= 2) d.backgrounds.clear(); // from version 2 on the sample has no background
    d.writeOptions = true;
    d.options.constants = {{"usr_text", "hello"}, {"usr_number", "42"}};
    return d;
}

class ResAssetBuiltins : public RendererTest
{
  protected:
    // The sample of that version, changed by `adjust` when given.
    void Load(uint32_t major = 1, const std::function<void(GameDataDescription&)>& adjust = nullptr)
    {
        GR_D3D_InstallTextureHooks();
        GR_Texture_InstallHooks();
        GameDataDescription d = ResAssetSample(major);
        if (adjust) adjust(d);
        ASSERT_TRUE(game.Load(ResAssetWrite(d))) << console.Text();
        Constant_RegisterBuiltIns();
        ASSERT_TRUE(Code_Constant_Prepare());
        Function_Resource_Register(); // after the load: the names depend on the data's version
        console.Clear();
    }

    void TearDown() override
    {
        Function_Clear();
        Constant_Release();
        Font_Release(); // the data's fonts and those the cases add: the next test starts with none
        TextureGroup_Free();
        TextureDebugMessages = 0;
        Runner.version2Data = false;
        RendererTest::TearDown();
    }

    TestCode code;
    CapturedConsole console;
    TestGameData game;
};

TEST_F(ResAssetBuiltins, NamesOfEveryKindGiveTheirIndexAndKind)
{
    Load();
    struct Case
    {
        const char* name;
        double index, type;
    } cases[] = {
        {"obj_a", 0, 0},  {"spr_a", 0, 1},  {"snd_a", 0, 2}, {"rm_a", 0, 3},  {"bg_a", 0, 4},   {"pth_a", 0, 5},
        {"scr_a", 0, 6},  {"fnt_a", 0, 7},  {"tl_a", 0, 8},  {"shd_a", 0, 10},
        // An object and a sprite of one name: the kind is the object, the index the sprite's.
        {"both", 1, 0},
        // Not a resource: the constant's value, the kind -1.
        {"c_red", 255, -1}, {"usr_number", 42, -1},
        // Nothing of that name, or a name that differs only in case.
        {"", -1, -1},      {"nothing", -1, -1}, {"SPR_A", -1, -1}, {"C_RED", -1, -1},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(CallReal("asset_get_index", {Str(c.name)}), c.index) << c.name;
        EXPECT_EQ(CallReal("asset_get_type", {Str(c.name)}), c.type) << c.name;
    }
    // A constant whose value is a text gives that text.
    EXPECT_EQ(CallText("asset_get_index", {Str("usr_text")}), "hello");
}

// Look-ups by name give the tables' present state: every answer, found or not, is asked
// first, then the tables change through the built-ins and the same names are asked again.
TEST_F(ResAssetBuiltins, AnswersFollowResourcesAddedAndDeleted)
{
    Load();
    auto index = [](const char* name) { return CallReal("asset_get_index", {Str(name)}); };
    const char* names[] = {"pth_a", "tl_a", "snd_a", "bg_a", "obj_a", "__newobject2", "__newroom1",
                           "__newtimeline1", "__newpath1", "__newfont1", "__newbackground1"};
    const double before[] = {0, 0, 0, 0, 0, -1, -1, -1, -1, -1, -1};
    for (size_t i = 0; i < std::size(names); ++i)
        EXPECT_EQ(index(names[i]), before[i]) << names[i];

    EXPECT_EQ(CallReal("path_delete", {Real(0)}), 1);
    EXPECT_EQ(CallReal("timeline_delete", {Real(0)}), 1);
    CallReal("sound_delete", {Real(0)});
    EXPECT_EQ(CallReal("object_add", {}), 2);
    EXPECT_EQ(CallReal("room_add", {}), 1);
    EXPECT_EQ(CallReal("timeline_add", {}), 1);
    EXPECT_EQ(CallReal("path_add", {}), 1);
    EXPECT_EQ(CallReal("font_add_sprite", {Real(0), Real(65), Real(0), Real(0)}), 1);
    EXPECT_EQ(CallReal("background_duplicate", {Real(0)}), 1);
    CallReal("background_delete", {Real(0)});

    const double after[] = {-1, -1, -1, -1, 0, 2, 1, 1, 1, 1, 1};
    for (size_t i = 0; i < std::size(names); ++i)
        EXPECT_EQ(index(names[i]), after[i]) << names[i];
}

// The one-row array result as reals.
std::vector<double> ResAssetReals(const ScriptValue& array)
{
    std::vector<double> out;
    EXPECT_TRUE(array.Is(ValueKind::Array));
    if (!array.Is(ValueKind::Array)) return out;
    EXPECT_LE(array.arr->rowCount, 1); // one-dimensional (an empty one has no row yet)
    if (array.arr->rowCount < 1) return out;
    const ArrayRow& row = array.arr->rows[0];
    for (int32_t i = 0; i < row.length; ++i)
        out.push_back(row.values[i].real);
    return out;
}

TEST_F(ResAssetBuiltins, TextureGroupListsHoldTheGroupsEntriesAndAreEmptyForUnknownNames)
{
    Load(2);
    const int32_t page = Sprite_Get(0)->GetFrameTexture(0).entry->tp;
    struct Case
    {
        const char* builtin;
        const char* group;
        std::vector<double> entries;
    } cases[] = {
        {"texturegroup_get_sprites", "Main", {1, 0}},  {"texturegroup_get_fonts", "Main", {0}},
        {"texturegroup_get_tilesets", "Main", {4, 70000}}, {"texturegroup_get_textures", "Empty", {}},
        {"texturegroup_get_sprites", "missing", {}},   {"texturegroup_get_textures", "missing", {}},
    };
    for (const Case& c : cases)
    {
        ScriptValue r = CallBuiltin(c.builtin, {Str(c.group)});
        EXPECT_EQ(ResAssetReals(r), c.entries) << c.builtin << " " << c.group;
        ScriptValue_Release(&r);
    }
    // The pages are listed as their texture ids.
    ScriptValue textures = CallBuiltin("texturegroup_get_textures", {Str("Main")});
    const std::vector<double> ids = ResAssetReals(textures);
    ScriptValue_Release(&textures);
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[0], page);
    EXPECT_TRUE(GR_Texture_Exists(static_cast<int32_t>(ids[1])));

    // A call without exactly one argument is reported and gives -1.
    RuntimeErrorTrap trap;
    for (const char* builtin : {"texturegroup_get_textures", "texturegroup_get_sprites", "texturegroup_get_fonts",
                                "texturegroup_get_tilesets"})
    {
        trap.Next();
        EXPECT_EQ(CallReal(builtin, {Str("Main"), Str("Main")}), -1.0) << builtin;
        EXPECT_EQ(trap.LastReport().find(std::string(builtin) + "() - needs the name of the texture group"), 0u)
            << trap.LastReport();
    }
}

TEST_F(ResAssetBuiltins, ResidencyByGroupAndByIdAndMissingGroupsOnTheConsole)
{
    Load(2);
    ScriptValue textures = CallBuiltin("texturegroup_get_textures", {Str("Main")});
    const std::vector<double> ids = ResAssetReals(textures);
    ScriptValue_Release(&textures);
    ASSERT_EQ(ids.size(), 2u);
    auto resident = [](double id) {
        const DeviceTexture* t = GR_Texture_Get(static_cast<int32_t>(id));
        return t && t->resources;
    };

    EXPECT_EQ(CallReal("texture_flush", {Str("Main")}), -1.0);
    EXPECT_EQ(CallReal("texture_is_ready", {Str("Main")}), 0.0);
    EXPECT_EQ(CallReal("texture_prefetch", {Str("Main")}), -1.0);
    EXPECT_TRUE(resident(ids[0]) && resident(ids[1]));
    EXPECT_EQ(CallReal("texture_is_ready", {Str("Main")}), 1.0);
    EXPECT_EQ(CallReal("texture_is_ready", {Str("Empty")}), 1.0); // no textures: ready

    // One texture by id: only that one changes, and the group is no longer all ready.
    EXPECT_EQ(CallReal("texture_flush", {Real(ids[1])}), -1.0);
    EXPECT_TRUE(resident(ids[0]));
    EXPECT_FALSE(resident(ids[1]));
    EXPECT_EQ(CallReal("texture_is_ready", {Real(ids[0])}), 1.0);
    EXPECT_EQ(CallReal("texture_is_ready", {Real(ids[1])}), 0.0);
    EXPECT_EQ(CallReal("texture_is_ready", {Str("Main")}), 0.0);
    EXPECT_EQ(CallReal("texture_prefetch", {Real(ids[1])}), -1.0);
    EXPECT_EQ(CallReal("texture_is_ready", {Str("Main")}), 1.0);
    EXPECT_EQ(CallReal("texture_flush", {Real(ids[0])}), -1.0);
    EXPECT_EQ(CallReal("texture_is_ready", {Str("Main")}), 0.0) << "the first texture counts as the last does";
    EXPECT_EQ(CallReal("texture_prefetch", {Real(ids[0])}), -1.0);

    // Ids that name no texture are skipped; is_ready gives 0.
    for (double bad : {-1.0, 9999.0})
    {
        EXPECT_EQ(CallReal("texture_flush", {Real(bad)}), -1.0);
        EXPECT_EQ(CallReal("texture_prefetch", {Real(bad)}), -1.0);
        EXPECT_EQ(CallReal("texture_is_ready", {Real(bad)}), 0.0);
    }
    EXPECT_TRUE(resident(ids[0]) && resident(ids[1]));

    console.Clear();
    EXPECT_EQ(CallReal("texture_is_ready", {Str("Nope")}), 0.0);
    EXPECT_EQ(CallReal("texture_prefetch", {Str("Nope")}), -1.0);
    EXPECT_EQ(CallReal("texture_flush", {Str("Nope")}), -1.0);
    EXPECT_EQ(console.Text(), "texture_is_ready(): Texture group Nope not found\n"
                              "texture_prefetch(): Texture group Nope not found\n"
                              "texture_flush(): Texture group Nope not found\n");

    EXPECT_EQ(CallReal("texture_debug_messages", {Real(2)}), -1.0);
    EXPECT_EQ(TextureDebugMessages, 2);
}

// The texture built-ins leave the pending batch as it is, flushes included: a sprite drawn before
// is still waiting after them.
TEST_F(ResAssetBuiltins, TextureResidencyLeavesThePendingBatchWaiting)
{
    Load(2);
    Function_Graphics_Register(); // draw_sprite
    GR_SetViewArea(0, 0, 100, 100, 0);
    GR_InvalidateCullRect();
    const int32_t page = Sprite_Get(0)->GetFrameTexture(0).entry->tp;
    const std::pair<const char*, double> calls[] = {
        {"texture_flush", -1}, {"texture_flush", page}, {"texture_prefetch", -1}, {"texture_prefetch", page},
    };
    for (const auto& [name, id] : calls)
    {
        GR_Batch_Flush();
        device.draws.clear();
        CallBuiltin("draw_sprite", {Real(0), Real(0), Real(10), Real(10)});
        ASSERT_TRUE(device.draws.empty()) << "the draw waits in the batch";
        EXPECT_EQ(CallReal(name, {id < 0 ? Str("Main") : Real(id)}), -1.0) << name << " " << id;
        EXPECT_TRUE(device.draws.empty()) << name << " " << id;
    }
    GR_Batch_Flush();
    EXPECT_FALSE(device.draws.empty());
}

// A name that two kinds of resource share: asset_get_type gives the kind searched first, the
// script before the room, the font before the timeline and the background before the path;
// asset_get_index gives that resource's index (1, where the other kind's is 2).
TEST_F(ResAssetBuiltins, NamesSharedByTwoKindsGiveTheKindSearchedFirst)
{
    Load(1,
         [](GameDataDescription& d)
         {
             auto named = [](auto record, const char* name)
             {
                 record.name = name;
                 return record;
             };
             d.scripts.push_back(GDScript{true, "shared", TestCode::Script(0)});
             d.rooms.push_back(named(GDRoom{}, "rm_b"));
             d.rooms.push_back(named(GDRoom{}, "shared"));
             d.fonts.push_back(named(GDFont{}, "dual"));
             d.timelines.push_back(named(GDTimeline{}, "tl_b"));
             d.timelines.push_back(named(GDTimeline{}, "dual"));
             GDBackground background = named(GDBackground{}, "pair");
             background.format = 1;
             d.backgrounds.push_back(background);
             d.paths.push_back(named(GDPath{}, "pth_b"));
             d.paths.push_back(named(GDPath{}, "pair"));
         });
    const struct
    {
        const char* name;
        double index, type;
    } cases[] = {{"shared", 1, 6}, {"dual", 1, 7}, {"pair", 1, 4}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(CallReal("asset_get_index", {Str(c.name)}), c.index) << c.name;
        EXPECT_EQ(CallReal("asset_get_type", {Str(c.name)}), c.type) << c.name;
    }
}

TEST_F(ResAssetBuiltins, TextureBuiltinsExistOnlyWithVersion2Data)
{
    Load(1);
    int32_t id = -1;
    for (const char* name : {"texture_flush", "texture_is_ready", "texturegroup_get_sprites", "texture_debug_messages"})
        EXPECT_FALSE(Function_Find(name, &id)) << name;
    EXPECT_TRUE(Function_Find("asset_get_index", &id));
}

// The legacy sound built-ins. A test that registers the built-ins or adds sounds outside a game
// run leaves neither behind, however it ends.
class ResAssetSounds : public ::testing::Test
{
  protected:
    void TearDown() override
    {
        Sound_Clear();
        Function_Clear();
    }
};

// The legacy sound side, in a running game: adding, replacing and deleting by file, the queries
// of missing sounds, and the reports.
TEST_F(ResAssetSounds, LegacySoundsAreAddedReplacedAndDeletedByTheirIndex)
{
    TempFolder folder;
    const std::vector<uint8_t> wav = TestSound_Wav(1600);
    TempFolder::Write(folder.Game() + "/s.wav", std::string(wav.begin(), wav.end()));
    std::vector<std::string> log;
    auto note = [&log](const std::string& what, double value) { log.push_back(what + "=" + std::to_string(value)); };
    TestRunner_RunGame(folder, "ressounds", [&] {
        RuntimeErrorTrap trap;
        const double index = CallReal("sound_add", {Str("s.wav"), Real(0), Real(1)});
        note("add", index >= 0);
        note("exists", CallReal("sound_exists", {Real(index)}));
        log.push_back("name=" + CallText("sound_get_name", {Real(index)}) + "," + CallText("sound_name", {Real(index)}));
        note("kind", CallReal("sound_get_kind", {Real(index)}));
        note("preload", CallReal("sound_get_preload", {Real(index)}));
        note("replace", CallReal("sound_replace", {Real(index), Str("s.wav"), Real(1), Real(0)}));
        note("kind", CallReal("sound_get_kind", {Real(index)}));
        note("preload", CallReal("sound_get_preload", {Real(index)}));
        note("replace missing", CallReal("sound_replace", {Real(99), Str("s.wav"), Real(1), Real(0)}));
        note("add missing file", CallReal("sound_add", {Str("none.wav"), Real(0), Real(1)}));
        CallBuiltin("sound_discard", {Real(index)});
        note("discarded slot", Sound_Data(static_cast<int32_t>(index))->slot);
        CallBuiltin("sound_restore", {Real(index)});
        note("restored", Sound_Data(static_cast<int32_t>(index))->slot >= 0);
        note("reported", trap.Reported());
        note("delete", CallReal("sound_delete", {Real(index)}));
        note("exists", CallReal("sound_exists", {Real(index)}));
        log.push_back("name=" + CallText("sound_get_name", {Real(index)}));
        note("kind", CallReal("sound_get_kind", {Real(index)}));
        note("preload", CallReal("sound_get_preload", {Real(index)}));
        note("delete again", CallReal("sound_delete", {Real(index)}));
        note("reported missing", trap.LastReport().find("Trying to delete non-existing sound.") != std::string::npos);
        trap.Next();
        note("audio_delete missing", CallReal("audio_delete", {Real(99)}));
        note("reported", trap.Reported());
        // Indices are never reused.
        note("next index above", CallReal("sound_add", {Str("s.wav"), Real(0), Real(0)}) > index);
    });
    const std::vector<std::string> expected = {
        "add=1.000000", "exists=1.000000", "name=s.wav,s.wav", "kind=0.000000", "preload=1.000000",
        "replace=1.000000", "kind=1.000000", "preload=0.000000", "replace missing=0.000000",
        "add missing file=-1.000000", "discarded slot=-1.000000", "restored=1.000000", "reported=0.000000",
        "delete=1.000000",
        "exists=0.000000", "name=<undefined>", "kind=-1.000000", "preload=0.000000", "delete again=0.000000",
        "reported missing=1.000000", "audio_delete missing=0.000000", "reported=1.000000",
        "next index above=1.000000",
    };
    EXPECT_EQ(log, expected);
}

// A file that cannot be loaded, by sound_add or by sound_replace: the slot stays and holds a
// sound with nothing loaded (kind -1, the default preload), named by the file for an add.
TEST_F(ResAssetSounds, AFailedLoadLeavesItsSlotHoldingAnUnloadedSound)
{
    TempFolder folder;
    const std::vector<uint8_t> wav = TestSound_Wav(1600);
    TempFolder::Write(folder.Game() + "/s.wav", std::string(wav.begin(), wav.end()));
    std::vector<std::string> log;
    auto note = [&log](const std::string& what, double value) { log.push_back(what + "=" + std::to_string(value)); };
    TestRunner_RunGame(folder, "ressoundsfailed", [&] {
        RuntimeErrorTrap trap;
        const double kept = CallReal("sound_add", {Str("s.wav"), Real(2), Real(0)});
        note("add missing", CallReal("sound_add", {Str("gone.wav"), Real(0), Real(0)}));
        const double failed = kept + 1;
        note("exists", CallReal("sound_exists", {Real(failed)}));
        log.push_back("name=" + CallText("sound_get_name", {Real(failed)}));
        note("kind", CallReal("sound_get_kind", {Real(failed)}));
        note("preload", CallReal("sound_get_preload", {Real(failed)}));
        note("replace missing", CallReal("sound_replace", {Real(kept), Str("gone.wav"), Real(0), Real(0)}));
        note("exists", CallReal("sound_exists", {Real(kept)}));
        log.push_back("name=" + CallText("sound_get_name", {Real(kept)}));
        note("kind", CallReal("sound_get_kind", {Real(kept)}));
        note("preload", CallReal("sound_get_preload", {Real(kept)}));
        note("replace again", CallReal("sound_replace", {Real(kept), Str("s.wav"), Real(1), Real(0)}));
        note("kind", CallReal("sound_get_kind", {Real(kept)}));
        note("delete failed", CallReal("sound_delete", {Real(failed)}));
        note("reported", trap.Reported());
    });
    const std::vector<std::string> expected = {
        "add missing=-1.000000", "exists=1.000000", "name=gone.wav", "kind=-1.000000", "preload=1.000000",
        "replace missing=0.000000", "exists=1.000000", "name=s.wav", "kind=-1.000000", "preload=1.000000",
        "replace again=1.000000", "kind=1.000000", "delete failed=1.000000", "reported=0.000000",
    };
    EXPECT_EQ(log, expected);
}

// sound_add and sound_replace convert their values in argument order: with the values from
// position k on all of a kind that does not convert, the first type error raised names argument
// k + 1. Before, the values they handed to the sound table were converted last first, so the
// error named the last argument.
TEST_F(ResAssetSounds, ValuesAreConvertedInArgumentOrder)
{
    Function_Clear();
    Function_Resource_Register();
    ASSERT_FALSE(NewAudioOption);
    // A slot whose file could not be loaded (the add gives -1) still holds a sound that
    // sound_replace replaces.
    ASSERT_EQ(Sound_Add("gone.wav", 0, false), -1);
    const int32_t sound = Sound_Count() - 1;
    ASSERT_TRUE(Sound_Exists(sound));
    RuntimeErrorTrap trap;
    const testbuiltins::ArgumentOrderCase cases[] = {
        {"sound_add", {{"gone.wav", 0}, {}, {}}, 1},
        {"sound_replace", {{nullptr, double(sound)}, {"gone.wav", 0}, {}, {}}, 2},
    };
    for (const auto& c : cases)
        testbuiltins::ExpectValuesReadInArgumentOrder(trap, c.name, c.good, c.first);
}

// With the new-audio option on, the game data's sounds are audio assets: the look-ups by name
// find them as sounds, and the queries by index answer from the audio assets.
TEST_F(ResAssetSounds, WithTheNewAudioOptionTheQueriesAnswerFromTheAudioAssets)
{
    TempFolder folder;
    std::vector<std::string> log;
    auto note = [&log](const std::string& what, double value) { log.push_back(what + "=" + std::to_string(value)); };
    TestRunner_RunGame(
        folder, "ressoundsassets",
        [&]
        {
            note("type", CallReal("asset_get_type", {Str("snd_first")}));
            note("index", CallReal("asset_get_index", {Str("snd_second")}));
            note("exists", CallReal("sound_exists", {Real(1)}));
            note("exists missing", CallReal("sound_exists", {Real(7)}));
            log.push_back("name=" + CallText("sound_get_name", {Real(1)}) + "," + CallText("sound_name", {Real(0)}));
        },
        [](GameDataDescription& d)
        {
            d.writeOptions = true;
            d.options.flags |= 1ull << 2; // the new sound system
            d.audio.push_back(GDAudio{true, TestSound_Wav(160)});
            for (const char* name : {"snd_first", "snd_second"})
            {
                GDSound sound;
                sound.name = name;
                sound.fileName = std::string(name) + ".wav";
                sound.audioIndex = 0;
                d.sounds.push_back(sound);
            }
        });
    const std::vector<std::string> expected = {"type=2.000000", "index=1.000000", "exists=1.000000",
                                               "exists missing=0.000000", "name=snd_second,snd_first"};
    EXPECT_EQ(log, expected);
}

TEST_F(ResAssetSounds, WithTheNewAudioOptionTheChangingBuiltinsDoNothing)
{
    TempFolder folder;
    const std::vector<uint8_t> wav = TestSound_Wav(1600);
    TempFolder::Write(folder.Game() + "/s.wav", std::string(wav.begin(), wav.end()));
    int32_t countBefore = -1, countAfter = -1;
    bool addUndefined = false, deleteUndefined = false, replaceUndefined = false;
    TestRunner_RunGame(
        folder, "ressoundsnew",
        [&] {
            countBefore = Sound_Count();
            ScriptValue r = CallBuiltin("sound_add", {Str("s.wav"), Real(0), Real(1)});
            addUndefined = r.Is(ValueKind::Undefined);
            r = CallBuiltin("sound_replace", {Real(0), Str("s.wav"), Real(0), Real(1)});
            replaceUndefined = r.Is(ValueKind::Undefined);
            r = CallBuiltin("sound_delete", {Real(0)});
            deleteUndefined = r.Is(ValueKind::Undefined);
            countAfter = Sound_Count();
        },
        [](GameDataDescription& d) {
            d.writeOptions = true;
            d.options.flags |= 1ull << 2; // the new sound system
        });
    EXPECT_TRUE(addUndefined);
    EXPECT_TRUE(replaceUndefined);
    EXPECT_TRUE(deleteUndefined);
    EXPECT_EQ(countAfter, countBefore);
}

} // namespace

namespace
{
// The asset and sound resource built-ins handed one value fewer than they read, in a block of exactly that
// many (as a function value's call hands them over): the call reports the count and leaves the result
// undefined. Before, they read past the block for the last value.
TEST_F(ResAssetBuiltins, CallsWithTooFewArgumentsReportTheCountAndDoNothing)
{
    Load();
    RuntimeErrorTrap trap;
    EXPECT_TRUE(testbuiltins::ShortCallsAreReported(
        trap, nullptr,
        "asset_get_index asset_get_type audio_delete sound_add sound_delete sound_discard sound_exists "
        "sound_get_kind sound_get_name sound_get_preload sound_name sound_restore",
        testvalues::Real(0)));
}
} // namespace

namespace
{
// sound_replace for a sound that exists, and the texture residency and debug built-ins of version 2
// data, handed one value fewer than they read: the call reports the count, leaves the result
// undefined and keeps the sound. Before, they read past the block (sound_replace once the sound was
// found).
TEST_F(ResAssetBuiltins, CallsOfLiveResourcesWithTooFewArgumentsReportTheCountAndDoNothing)
{
    Load(2);
    RuntimeErrorTrap trap;
    EXPECT_TRUE(testbuiltins::ShortCallsAreReported(
        trap, nullptr, "sound_replace texture_is_ready texture_prefetch texture_flush texture_debug_messages",
        testvalues::Real(0)));
    EXPECT_EQ(CallReal("sound_exists", {Real(0)}), 1.0);
    EXPECT_EQ(TextureDebugMessages, 0);
}
} // namespace
