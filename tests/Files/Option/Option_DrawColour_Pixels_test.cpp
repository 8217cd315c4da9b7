// The game's default draw colour seen in the first frames of a written version-2 game: without
// the "@@DrawColour" option (no options chunk, or one that does not give it) sprites, shapes
// and text draw black and opaque; a file that gives it keeps all 32 bits, alpha included.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "host/window/window.h"
#include "tests/support/GameHarness.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestGameData.h"
#include "tests/support/TestImages.h"
#include "tests/support/TestValues.h"

namespace
{
using testbuiltins::CallReal;
using testvalues::Real;
using testvalues::Str;

constexpr int32_t kPaintDraw = 0; // the painter's Draw event
constexpr int32_t kEvDraw = 8;
constexpr int32_t kRoomColour = 0xFF0000; // blue

enum class Option
{
    NoChunk,        // no options chunk at all
    ChunkWithout,   // an options chunk without "@@DrawColour"
    GivenWithAlpha, // "@@DrawColour" of red at alpha 0x80
};

class DefaultDrawColour : public ::testing::TestWithParam<Option>
{
  protected:
    void SetUp() override
    {
        code.SetAction(
            kPaintDraw,
            [](CInstance*, CInstance*)
            {
                // Neither the colour nor the alpha is set by the game.
                CallReal("draw_rectangle", {Real(24), Real(0), Real(39), Real(15), testvalues::Bool(false)});
                CallReal("draw_text", {Real(0), Real(24), Str("MMMMMM")});
            });
        data.emplace();
    }

    // A 64 x 48 room in blue: a sprite instance with no Draw event at (0, 0) (white 16 x 16),
    // and a painter that draws a rectangle over (24, 0)-(39, 15) and text from (0, 24).
    std::string WriteGame(Option option)
    {
        GameDataDescription d = TestGameData::Describe();
        d.general.projectName = "DrawColourGame";
        d.general.major = 2;
        d.general.width = 64;
        d.general.height = 48;
        d.general.roomOrder = {0};
        d.writeOptions = option != Option::NoChunk;
        d.options.constants = {{"unrelated", "1"}};
        if (option == Option::GivenWithAlpha) d.options.constants.push_back({"@@DrawColour", "0x800000FF"});
        d.textures = {{0, 0, TestGameData::WhiteRawPage(16, 16)}};
        d.pageEntries = {{0, 0, 16, 16, 0, 0, 16, 16, 16, 16, 0}};
        GDSprite s;
        s.name = "spr_white";
        s.width = 16;
        s.height = 16;
        s.bboxRight = 15;
        s.bboxBottom = 15;
        s.frames = {0};
        d.sprites = {s};
        GDObject block;
        block.name = "obj_block";
        block.sprite = 0;
        GDObject painter;
        painter.name = "obj_painter";
        painter.events = {{kEvDraw, 0, {kPaintDraw}}};
        d.objects = {block, painter};
        GDRoom room;
        room.name = "rm_only";
        room.width = 64;
        room.height = 48;
        room.speed = 60;
        room.recordFormat = 0;
        room.colour = kRoomColour;
        GDRoomInstance b, p;
        b.object = 0;
        b.id = 100001;
        p.object = 1;
        p.id = 100002;
        room.instances = {b, p};
        d.rooms = {room};
        std::vector<uint8_t> image = GameData_Write(d);
        std::string path = harness.Folder() + "/game/data.win";
        TempFolder::Write(path, std::string(image.begin(), image.end()));
        return path;
    }

    TestCode code;
    std::optional<TestGameData> data;
    GameHarness harness;
};

struct Rgb
{
    int r, g, b;
};

TEST_P(DefaultDrawColour, SpritesShapesAndTextShowInTheStartColour)
{
    if (!hostwin::VideoInit()) GTEST_SKIP() << "no video subsystem";
    hostwin::VideoQuit();
    GameHarnessOptions options;
    options.gameFile = WriteGame(GetParam());
    options.picture = true;
    ASSERT_TRUE(harness.Boot(options));
    harness.Run(2);
    const std::string shot = harness.Folder() + "/frame.png";
    ASSERT_TRUE(harness.SavePng(shot));
    uint32_t width = 0, height = 0;
    const std::vector<uint8_t> pixels = TestImages_ReadPng(shot, &width, &height);
    ASSERT_EQ(width, 64u);
    ASSERT_EQ(height, 48u);
    auto at = [&](int x, int y)
    {
        const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + static_cast<size_t>(x)) * 4];
        return Rgb{p[0], p[1], p[2]};
    };
    auto near = [](Rgb a, Rgb b)
    { return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2; };
    const Rgb blue{0, 0, 255}, white{255, 255, 255}, black{0, 0, 0};
    // The given colour: red at alpha 0x80 over blue (about half of each).
    const Rgb shape = GetParam() == Option::GivenWithAlpha ? Rgb{128, 0, 127} : black;
    // The sprite draws white with the draw alpha (0x80 when the option gives it).
    const Rgb sprite = GetParam() == Option::GivenWithAlpha ? Rgb{128, 128, 255} : white;

    EXPECT_TRUE(near(at(50, 8), blue)) << "the room's colour";
    const Rgb s = at(8, 8), r = at(30, 8);
    EXPECT_TRUE(near(s, sprite)) << "sprite " << s.r << "," << s.g << "," << s.b;
    EXPECT_TRUE(near(r, shape)) << "rectangle " << r.r << "," << r.g << "," << r.b;
    // Some pixel of the text's row is in the shape colour.
    int textPixels = 0;
    for (int y = 24; y < 40; ++y)
        for (int x = 0; x < 48; ++x)
            if (near(at(x, y), shape)) ++textPixels;
    EXPECT_GT(textPixels, 0) << "no text drawn";
}

INSTANTIATE_TEST_SUITE_P(Options, DefaultDrawColour,
                         ::testing::Values(Option::NoChunk, Option::ChunkWithout, Option::GivenWithAlpha),
                         [](const ::testing::TestParamInfo<Option>& info)
                         {
                             switch (info.param)
                             {
                             case Option::NoChunk:
                                 return std::string("NoOptionsChunk");
                             case Option::ChunkWithout:
                                 return std::string("ChunkWithoutTheOption");
                             case Option::GivenWithAlpha:
                                 return std::string("GivenWithItsAlpha");
                             }
                             return std::string();
                         });
} // namespace
