// Background drawing: the draw_background built-ins over backgrounds of the game data (and
// over sprites with version-2 data), their reports, the quads CBackground draws through its
// page entry or its own texture, the uvs and texture built-ins, their registration, and the
// stretched backgrounds of stored rooms.
#include "Files/Function/Function_Background.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Background/Background_Class.h"
#include "Files/Background/Background_Main.h"
#include "Files/Code/Code_Function.h"
#include "Files/Function/Function_Graphics.h"
#include "Files/Graphics/Graphics_Support.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics_API/DeviceTextureM.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Main.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Pondrel.h"
#include "tests/Files/Graphics_API/RendererFixture.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestDisplay.h"
#include "tests/support/TestGameData.h"
#include "tests/support/TestValues.h"

using testvalues::Real;

namespace
{
constexpr int32_t PAGE = 64; // the texture page is 64 x 16; entries are 16 x 16 squares side by side

// Entry i shows the page's square i, drawn 2 pixels right and 1 down of the 20 x 18 frame.
GameDataDescription Sample(uint32_t major)
{
    GameDataDescription d = TestGameData::Describe();
    d.general.major = major;
    d.textures = {{0, 0, TestGameData::WhiteRawPage(PAGE, 16)}};
    for (int16_t i = 0; i < 4; ++i)
        d.pageEntries.push_back({static_cast<int16_t>(16 * i), 0, 16, 16, 2, 1, 16, 16, 20, 18, 0});
    if (major >= 2)
    {
        // Sprites 0 to 3; sprite 3's frame 0 shows square 2.
        for (int i = 0; i < 4; ++i)
        {
            GDSprite s;
            s.name = "spr_" + std::to_string(i);
            s.width = 20;
            s.height = 18;
            s.frames = {i == 3 ? 2 : 0, 1};
            d.sprites.push_back(s);
        }
    }
    else
    {
        // Background 0 shows square 3; background 1 has no page entry.
        GDBackground b;
        b.name = "bg_sky";
        b.pageEntry = 3;
        b.format = 1;
        GDBackground bare;
        bare.name = "bg_bare";
        bare.format = 1;
        d.backgrounds = {b, bare};
        GDRoom room;
        room.name = "rm_one";
        room.width = 200;
        room.height = 90;
        GDRoomBackground stretched;
        stretched.visible = true;
        stretched.index = 0;
        stretched.stretch = true;
        room.backgrounds = {stretched};
        d.rooms = {room};
    }
    return d;
}

class BackgroundDraw : public RendererTest
{
  protected:
    void Load(uint32_t major)
    {
        GR_D3D_InstallTextureHooks();
        GR_Texture_InstallHooks();
        Background_InstallHooks();
        ASSERT_TRUE(game.Load(GameData_Write(Sample(major)))) << console.Text();
        GR_SetViewArea(0, 0, 100, 100, 0);
        GR_InvalidateCullRect();
        device.draws.clear();
    }

    void TearDown() override
    {
        RoomBackgroundSizeHook = nullptr;
        Runner.version2Data = false;
        Sprite_Release();
        Background_ClearTable();
        Cameras_Reset();
        GR_Transform_Reset();
        GR_Quad_Reset();
        RendererTest::TearDown();
        TestDisplay_Reset();
    }

    // The square of the page the first quad drawn since the last call shows (-1 when none).
    int32_t DrawnSquare()
    {
        std::vector<GR_VertexTextured> v = DrawnVertices();
        if (v.empty()) return -1;
        return static_cast<int32_t>(std::lround(v[0].u * PAGE / 16));
    }

    static void Call(BuiltinFunction f, std::vector<ScriptValue> args)
    {
        ScriptValue result;
        ScriptValue_SetUndefined(&result);
        f(&result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
        ScriptValue_Release(&result);
    }

    struct Form
    {
        const char* name;
        BuiltinFunction f;
        std::vector<double> rest; // the arguments after the index
    };
    // Every form, placed inside the view.
    static std::vector<Form> Forms()
    {
        return {
            {"draw_background", F_draw_background, {10, 10}},
            {"draw_background_ext", F_draw_background_ext, {10, 10, 1, 1, 0, 0xFFFFFF, 1}},
            {"draw_background_stretched", F_draw_background_stretched, {10, 10, 40, 30}},
            {"draw_background_stretched_ext", F_draw_background_stretched_ext, {10, 10, 40, 30, 0xFFFFFF, 1}},
            {"draw_background_part", F_draw_background_part, {0, 0, 8, 8, 10, 10}},
            {"draw_background_part_ext", F_draw_background_part_ext, {0, 0, 8, 8, 10, 10, 2, 2, 0xFFFFFF, 1}},
            {"draw_background_general",
             F_draw_background_general,
             {0, 0, 8, 8, 10, 10, 1, 1, 0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 1}},
            {"draw_background_tiled", F_draw_background_tiled, {10, 10}},
            {"draw_background_tiled_ext", F_draw_background_tiled_ext, {10, 10, 1, 1, 0xFFFFFF, 1}},
        };
    }
    static std::vector<ScriptValue> Args(int32_t index, const std::vector<double>& rest)
    {
        std::vector<ScriptValue> args{Real(index)};
        for (double v : rest) args.push_back(Real(v));
        return args;
    }

    TestCode code;
    CapturedConsole console;
    TestGameData game;
};

TEST_F(BackgroundDraw, WithVersionTwoDataTheIndexNamesASpriteAndFrameZeroIsDrawn)
{
    Load(2);
    ASSERT_TRUE(Runner.version2Data);
    for (const Form& form : Forms())
    {
        RuntimeErrorTrap trap;
        Call(form.f, Args(3, form.rest));
        EXPECT_EQ(DrawnSquare(), 2) << form.name;
        EXPECT_FALSE(trap.Reported()) << form.name;
        Call(form.f, Args(9, form.rest));
        EXPECT_EQ(DrawnSquare(), -1) << form.name;
        EXPECT_NE(trap.LastReport().find("Trying to draw non-existing background."), std::string::npos) << form.name;
    }
    // The part's scales reach the sprite: 7 rows of the part, below the target offset, 3 times as high.
    Call(F_draw_background_part_ext, Args(3, {0, 0, 8, 8, 10, 30, 2, 3, 0xFFFFFF, 1}));
    std::vector<GR_VertexTextured> v = DrawnVertices();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_FLOAT_EQ(v[2].x, 14);
    EXPECT_FLOAT_EQ(v[2].y, 54);
}

TEST_F(BackgroundDraw, OtherwiseTheIndexNamesABackgroundDrawnThroughItsPageEntry)
{
    Load(1);
    for (const Form& form : Forms())
    {
        RuntimeErrorTrap trap;
        Call(form.f, Args(0, form.rest));
        EXPECT_EQ(DrawnSquare(), 3) << form.name;
        EXPECT_FALSE(trap.Reported()) << form.name;
        Call(form.f, Args(2, form.rest));
        EXPECT_EQ(DrawnSquare(), -1) << form.name;
        EXPECT_NE(trap.LastReport().find("Trying to draw non-existing background."), std::string::npos) << form.name;
    }
    // The plain form draws the frame at its target offset; the stretched ones scale the
    // background's whole 20 x 18 size onto the rectangle, and nothing for an empty one.
    Call(F_draw_background, Args(0, {10, 20}));
    std::vector<GR_VertexTextured> v = DrawnVertices();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_FLOAT_EQ(v[0].x, 12);
    EXPECT_FLOAT_EQ(v[0].y, 21);
    Call(F_draw_background_stretched, Args(0, {0, 0, 40, 36}));
    v = DrawnVertices();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_FLOAT_EQ(v[0].x, 4);
    EXPECT_FLOAT_EQ(v[2].x, 36);
    EXPECT_FLOAT_EQ(v[2].y, 34);
    Call(F_draw_background_stretched, Args(0, {0, 0, 0, 36}));
    EXPECT_TRUE(DrawnVertices().empty());
    // Each form hands on its own values: a vertex of its first quad (the frame drawn at its
    // 2, 1 offset) shows the part's place, the angle, the corner colours and the alpha.
    struct Drawn
    {
        const char* name;
        BuiltinFunction f;
        std::vector<double> rest;
        size_t vertex;
        float x, y;
        uint32_t colour;
    };
    const Drawn drawn[] = {
        {"draw_background_part", F_draw_background_part, {0, 0, 8, 8, 10, 30}, 0, 12, 31, 0xFFFFFFFF},
        {"draw_background_ext", F_draw_background_ext, {10, 10, 1, 1, 90, 0xFFFFFF, 1}, 0, 11, 8, 0xFFFFFFFF},
        {"draw_background_stretched", F_draw_background_stretched, {10, 10, 40, 30}, 2, 46, 10 + 17 * 30.0f / 18,
         0xFFFFFFFF},
        {"draw_background_general",
         F_draw_background_general,
         {0, 0, 8, 8, 10, 10, 1, 1, 0, 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 1},
         2, 18, 18, 0xFFFF0000},
        {"draw_background_general",
         F_draw_background_general,
         {0, 0, 8, 8, 10, 10, 1, 1, 0, 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 1},
         4, 12, 18, 0xFF00FFFF},
        {"draw_background_tiled_ext", F_draw_background_tiled_ext, {10, 10, 1, 1, 0xFFFFFF, 0.5}, 0, -8, 9,
         0x7FFFFFFF},
    };
    for (const Drawn& row : drawn)
    {
        Call(row.f, Args(0, row.rest));
        v = DrawnVertices();
        ASSERT_GT(v.size(), row.vertex) << row.name;
        EXPECT_FLOAT_EQ(v[row.vertex].x, row.x) << row.name;
        EXPECT_FLOAT_EQ(v[row.vertex].y, row.y) << row.name;
        EXPECT_EQ(v[row.vertex].colour, row.colour) << row.name;
    }
    // A background without page entry or texture draws nothing and reports nothing.
    RuntimeErrorTrap trap;
    Call(F_draw_background, Args(1, {10, 20}));
    EXPECT_TRUE(DrawnVertices().empty());
    EXPECT_FALSE(trap.Reported());
}

TEST_F(BackgroundDraw, TheUvsAndTextureBuiltInsAreRegisteredBesideTheSprites)
{
    int32_t id = -1;
    if (!Function_Find("draw_background", &id)) Function_Graphics_Register();
    auto index = [](const char* name)
    {
        int32_t i = -1;
        EXPECT_TRUE(Function_Find(name, &i)) << name;
        return i;
    };
    EXPECT_EQ(index("background_get_uvs"), index("sprite_get_uvs") + 1);
    EXPECT_EQ(index("background_get_texture"), index("sprite_get_texture") + 1);
    EXPECT_EQ(index("draw_background"), index("draw_sprite_tiled_ext") + 1);
    EXPECT_EQ(index("draw_background_tiled_ext"), index("draw_background") + 8);
    EXPECT_EQ(index("shader_enable_corner_id"), index("draw_background_tiled_ext") + 1);

    Load(1);
    ScriptValue uvs = testbuiltins::CallBuiltin("background_get_uvs", {Real(0)});
    ASSERT_TRUE(uvs.Is(ValueKind::Array));
    ScriptValue e;
    ScriptValue_SetReal(&e, 0);
    ASSERT_TRUE(ScriptValue_GetElement(&e, &uvs, 0));
    EXPECT_DOUBLE_EQ(e.real, 48.0 / 64.0);
    ASSERT_TRUE(ScriptValue_GetElement(&e, &uvs, 6));
    EXPECT_DOUBLE_EQ(e.real, 16.0 / 20.0);
    ScriptValue_Release(&uvs);
    ScriptValue texture = testbuiltins::CallBuiltin("background_get_texture", {Real(0)});
    EXPECT_TRUE(texture.Is(ValueKind::Pointer));
    EXPECT_EQ(GR_Texture_ResolveValue(texture.i64).kind, GR_TextureValueKind::Entry);
    RuntimeErrorTrap trap;
    testbuiltins::CallBuiltin("background_get_uvs", {Real(5)});
    EXPECT_NE(trap.LastReport().find("Trying to get texture from non-existing background."), std::string::npos);
}

// Every form converts its values in argument order, so that a type error names the first wrong
// one (background 0 exists).
TEST_F(BackgroundDraw, EveryFormReadsItsValuesInArgumentOrder)
{
    int32_t id = -1;
    if (!Function_Find("draw_background", &id)) Function_Graphics_Register();
    Load(1);
    RuntimeErrorTrap trap;
    for (const Form& form : Forms())
    {
        std::vector<testbuiltins::ConvertibleValue> good{{nullptr, 0}};
        for (double v : form.rest) good.push_back({nullptr, v});
        testbuiltins::ExpectValuesReadInArgumentOrder(trap, form.name, good, 0);
    }
}

TEST_F(BackgroundDraw, AStretchedBackgroundOfAStoredRoomIsScaledToTheRoom)
{
    Load(1);
    CRoom* room = Room_Get(0);
    ASSERT_NE(room, nullptr);
    EXPECT_FLOAT_EQ(room->backgrounds[0].xscale, 200.0f / 20.0f);
    EXPECT_FLOAT_EQ(room->backgrounds[0].yscale, 90.0f / 18.0f);
}
} // namespace
