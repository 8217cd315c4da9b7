// Asset look-ups over every resource table and the constants, called by name through the
// built-in table over a loaded game-data file.
#include "Files/Function/Function_Resource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Files/Background/Background_Main.h"
#include "Files/Code/Code_Constant.h"
#include "Files/Code/Code_Function.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics_API/DeviceTextureM.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Pondrel.h"
#include "tests/Files/Graphics_API/RendererFixture.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestGameData.h"
#include "tests/support/TestValues.h"

using testbuiltins::CallBuiltin;
using testbuiltins::CallReal;
using testbuiltins::CallText;
using testvalues::Real;
using testvalues::Str;

namespace
{
std::vector<uint8_t> ResAssetRawPage(uint32_t width, uint32_t height)
{
    std::vector<uint8_t> block(16 + 4 * width * height, 0xFF);
    const uint32_t words[4] = {0x20574152u /* "RAW " */, width, height, 0};
    std::memcpy(block.data(), words, sizeof words);
    return block;
}

// One resource of every kind; "both" names object 1 and sprite 1.
GameDataDescription ResAssetSample(uint32_t major)
{
    GameDataDescription d = TestGameData::Describe();
    d.general.major = major;
    d.textures = {{0, 0, ResAssetRawPage(32, 16)}};
    d.pageEntries.push_back({0, 0, 16, 16, 0, 0, 16, 16, 16, 16, 0});
    for (const char* name : {"spr_a", "both"})
    {
        GDSprite s;
        s.name = name;
        s.width = s.height = 16;
        s.frames = {0};
        d.sprites.push_back(s);
    }
    GDObject first, second;
    first.name = "obj_a";
    second.name = "both";
    d.objects = {first, second};
    GDSound sound;
    sound.name = "snd_a";
    sound.audioIndex = -1;
    d.sounds = {sound};
    GDBackground background;
    background.name = "bg_a";
    background.format = 1;
    if (major < 2) d.backgrounds = {background};
    GDPath path;
    path.name = "pth_a";
    d.paths = {path};
    GDFont font;
    font.name = "fnt_a";
    d.fonts = {font};
    GDTimeline timeline;
    timeline.name = "tl_a";
    d.timelines = {timeline};
    d.scripts.push_back(GDScript{true, "scr_a", TestCode::Script(0)});
    GDRoom room;
    room.name = "rm_a";
    d.rooms = {room};
    GDShader shader;
    shader.name = "shd_a";
    shader.type = 2;
    shader.vertex.code = shader.pixel.code = "#version 330 core\nvoid main() {}\n";
    d.shaders = {shader};
    d.writeOptions = true;
    d.options.constants = {{"usr_text", "hello"}, {"usr_number", "42"}};
    return d;
}

class ResAssetBuiltins : public RendererTest
{
  protected:
    void Load(uint32_t major = 1)
    {
        ASSERT_TRUE(game.Load(GameData_Write(ResAssetSample(major)))) << console.Text();
        Constant_RegisterBuiltIns();
        ASSERT_TRUE(Code_Constant_Prepare());
        Function_Resource_Register(); // after the load: the names depend on the data's version
        console.Clear();
    }

    void TearDown() override
    {
        Function_Clear();
        Constant_Release();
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

} // namespace
