// Sprite drawing: frames chosen by the draw calls, culling against the view, the built-ins'
// arguments and reports, checked in the vertex batch of a recording null device with sprites
// loaded from a written game-data file whose texture page is a "RAW " block.
#include "Files/Sprite/Sprite_Draw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Function/Function_Sprite.h"
#include "Files/Graphics/Graphics_Primitive.h"
#include "Files/Graphics/Graphics_Support.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics_API/DeviceTextureM.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Files/Object/Object_Main.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Pondrel.h"
#include "tests/Files/Graphics_API/RendererFixture.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestDisplay.h"
#include "tests/support/TestGameData.h"
#include "tests/support/TestValues.h"
#include "tests/support/TestWorld.h"

using testvalues::Real;

namespace
{
// Sprite indices of the sample file.
constexpr int32_t FOUR = 0;    // 4 frames of 16 x 16 side by side on the page, origin (8, 8)
constexpr int32_t VECTOR = 1;  // a vector sprite
constexpr int32_t BARE = 2;    // a bitmap sprite without frames or page entries
constexpr int32_t MISSING = 9; // no sprite

constexpr int32_t PAGE_WIDTH = 64, PAGE_HEIGHT = 16;

// A "RAW " block: tag, width, height, a zero word, then opaque white 32-bit pixels.
std::vector<uint8_t> RawPage(uint32_t width, uint32_t height)
{
    std::vector<uint8_t> block(16 + 4 * width * height, 0xFF);
    const uint32_t words[4] = {0x20574152u /* "RAW " */, width, height, 0};
    std::memcpy(block.data(), words, sizeof words);
    return block;
}

GameDataDescription Sample(uint32_t major)
{
    GameDataDescription d = TestGameData::Describe();
    d.general.major = major;
    d.textures = {{0, 0, RawPage(PAGE_WIDTH, PAGE_HEIGHT)}};
    for (int16_t i = 0; i < 4; ++i)
        d.pageEntries.push_back({static_cast<int16_t>(16 * i), 0, 16, 16, 0, 0, 16, 16, 16, 16, 0});
    GDSprite four;
    four.name = "spr_four";
    four.width = four.height = 16;
    four.xOrigin = four.yOrigin = 8;
    four.frames = {0, 1, 2, 3};
    GDSprite vector;
    vector.name = "spr_vector";
    vector.extended = true;
    vector.kind = 1;
    vector.body = {1, 2, 3, 4};
    GDSprite bare;
    bare.name = "spr_bare";
    bare.width = bare.height = 16;
    d.sprites = {four, vector, bare};
    return d;
}

class SpriteDraw : public RendererTest
{
  protected:
    void LoadSample(uint32_t major = 1)
    {
        GR_D3D_InstallTextureHooks();
        GR_Texture_InstallHooks();
        ASSERT_TRUE(game.Load(GameData_Write(Sample(major)))) << console.Text();
        ASSERT_TRUE(Sprite_Exists(FOUR));
        // The view shows (0, 0) to (100, 100) of the room.
        GR_SetViewArea(0, 0, 100, 100, 0);
        GR_InvalidateCullRect();
        device.draws.clear();
    }

    void TearDown() override
    {
        Sprite_Release();
        Cameras_Reset();
        GR_Transform_Reset();
        GR_Quad_Reset();
        RendererTest::TearDown();
        TestDisplay_Reset();
    }

    // The vertices drawn since the last call.
    std::vector<GR_VertexTextured> Drawn()
    {
        GR_Batch_Flush();
        std::vector<GR_VertexTextured> out;
        for (const RecordedDraw& d : device.draws)
        {
            const auto* v = reinterpret_cast<const GR_VertexTextured*>(d.vertices.data());
            out.insert(out.end(), v, v + d.vertices.size() / sizeof(GR_VertexTextured));
        }
        device.draws.clear();
        return out;
    }

    // The frame of the one quad drawn since the last call (-1 when none): its left u tells.
    int32_t DrawnFrame()
    {
        std::vector<GR_VertexTextured> v = Drawn();
        if (v.empty()) return -1;
        EXPECT_EQ(v.size(), 6u);
        return static_cast<int32_t>(std::lround(v[0].u * PAGE_WIDTH / 16));
    }

    ScriptValue Call(BuiltinFunction f, std::initializer_list<ScriptValue> list, CInstance* self = nullptr)
    {
        std::vector<ScriptValue> args(list);
        ScriptValue result;
        ScriptValue_SetReal(&result, 0.0);
        f(&result, self, self, static_cast<int>(args.size()), args.data());
        return result;
    }

    TestCode code;
    CapturedConsole console;
    TestGameData game;
    TestWorld world;
};

// ---- The built-ins ----------------------------------------------------------------------------

TEST_F(SpriteDraw, MissingSpritesAndUnsupportedKindsAreReported)
{
    LoadSample();
    RuntimeErrorTrap trap;
    struct Case
    {
        BuiltinFunction f;
        std::vector<double> args;
        const char* message;
    };
    const std::vector<double> ext = {MISSING, 0, 50, 50, 1, 1, 0, 0xFFFFFF, 1};
    const Case cases[] = {
        {F_draw_sprite_ext, ext, "Trying to draw non-existing sprite."},
        {F_draw_sprite, {MISSING, 0, 1, 1}, "Trying to draw non-existing sprite."},
        {F_draw_sprite_pos, {MISSING, 0, 0, 0, 1, 0, 1, 1, 0, 1, 1}, "Trying to draw non-existing sprite."},
        {F_sprite_get_uvs, {MISSING, 0}, "Trying to get texture from non-existing sprite."},
        {F_draw_sprite_part, {VECTOR, 0, 0, 0, 4, 4, 1, 1}, "draw_sprite_part: not supported for vector sprites"},
        {F_draw_sprite_general,
         {VECTOR, 0, 0, 0, 4, 4, 1, 1, 1, 1, 0, 0, 0, 0, 0, 1},
         "draw_sprite_general: not supported for vector sprites"},
        {F_draw_sprite_pos, {VECTOR, 0, 0, 0, 1, 0, 1, 1, 0, 1, 1}, "draw_sprite_pos: not supported for vector sprites"},
        {F_sprite_get_uvs, {VECTOR, 0}, "sprite_get_uvs: not supported for vector sprites"},
        {F_sprite_get_texture, {VECTOR, 0}, "sprite_get_texture: not supported for vector sprites"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        trap.Next();
        std::vector<ScriptValue> args;
        for (double a : c.args) args.push_back(Real(a));
        ScriptValue result;
        ScriptValue_SetReal(&result, 0.0);
        c.f(&result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
        EXPECT_TRUE(trap.Reported());
        EXPECT_NE(trap.LastReport().find(c.message), std::string::npos) << trap.LastReport();
        EXPECT_EQ(trap.LastReport().find("FATAL"), std::string::npos);
        EXPECT_FALSE(trap.exits.Exited());
        EXPECT_TRUE(Drawn().empty());
        if (c.f == F_sprite_get_texture)
        {
            EXPECT_TRUE(result.Is(ValueKind::Pointer));
            EXPECT_EQ(result.i64, -1);
        }
        else if (c.f == F_sprite_get_uvs)
        {
            EXPECT_TRUE(result.Is(ValueKind::Real)); // no result set
        }
        ScriptValue_Release(&result);
    }

    // draw_self of an instance without a sprite reports and goes on.
    world.AddObject(0, "obj");
    CInstance* self = world.Spawn(0, 50, 50);
    self->sprite_index = MISSING;
    trap.Next();
    Call(F_draw_self, {}, self);
    EXPECT_NE(trap.LastReport().find("Trying to draw non-existing sprite."), std::string::npos);
    EXPECT_FALSE(trap.exits.Exited());
}

TEST_F(SpriteDraw, TheEntryPointsOfCompiledCodeRaiseARuntimeErrorForAMissingSprite)
{
    LoadSample();
    RuntimeErrorTrap trap;
    world.AddObject(0, "obj");
    CInstance* self = world.Spawn(0, 50, 50);
    const std::function<void()> calls[] = {
        [&] { Draw_SpriteExt(self, MISSING, 0, 50, 50, 1, 1, 0, 0xFFFFFF, 1); },
        [&] { Draw_Sprite(self, MISSING, 0, 50, 50); },
        [&] { Draw_SpritePart(self, MISSING, 0, 0, 0, 4, 4, 50, 50); },
    };
    for (const auto& call : calls)
    {
        trap.Next();
        call();
        EXPECT_NE(trap.LastReport().find("FATAL ERROR"), std::string::npos);
        EXPECT_NE(trap.LastReport().find("Unable to render sprite 9\n"), std::string::npos) << trap.LastReport();
        EXPECT_TRUE(Drawn().empty());
    }
}
} // namespace
