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
#include "Files/Function/Function_Graphics.h"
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
#include "tests/support/TestVector.h"

using testvalues::Real;

namespace
{
// Sprite indices of the sample file.
constexpr int32_t FOUR = 0;    // 4 frames of 16 x 16 side by side on the page, origin (8, 8)
constexpr int32_t VECTOR = 1;  // a vector sprite
constexpr int32_t BARE = 2;    // a bitmap sprite without frames or page entries
constexpr int32_t MISSING = 9; // no sprite

constexpr int32_t PAGE_WIDTH = 64, PAGE_HEIGHT = 16;

GameDataDescription Sample(uint32_t major)
{
    GameDataDescription d = TestGameData::Describe();
    d.general.major = major;
    d.textures = {{0, 0, TestGameData::WhiteRawPage(PAGE_WIDTH, PAGE_HEIGHT)}};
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
    vector.body = TestVector_EmptyBody();
    GDSprite bare;
    bare.name = "spr_bare";
    bare.width = bare.height = 16;
    d.sprites = {four, vector, bare};
    return d;
}

// The first eight elements of an array value, as reals.
std::vector<double> Reals(ScriptValue* array)
{
    std::vector<double> out;
    for (int32_t i = 0; i < 8; ++i)
    {
        ScriptValue v;
        ScriptValue_SetReal(&v, 0.0);
        if (!ScriptValue_GetElement(&v, array, i)) break;
        out.push_back(v.real);
        ScriptValue_Release(&v);
    }
    return out;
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

    // The frame of the one quad drawn since the last call (-1 when none): its left u tells.
    int32_t DrawnFrame()
    {
        std::vector<GR_VertexTextured> v = DrawnVertices();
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

// ---- Frame choice -----------------------------------------------------------------------------

TEST_F(SpriteDraw, FramesFollowFloorForDrawsAndTruncationForInstanceForms)
{
    LoadSample();
    world.AddObject(0, "obj");
    CInstance* self = world.Spawn(0, 50, 50);
    self->sprite_index = FOUR;

    struct Case
    {
        float imageIndex;
        int32_t drawSelf;     // CSprite::Draw of the image index (floor)
        int32_t roomInstance; // the room's draw of the instance (toward zero)
    };
    const Case cases[] = {{0.0f, 0, 0}, {2.5f, 2, 2}, {7.9f, 3, 3}, {-0.5f, 3, 0}, {-1.0f, 3, 3}, {-4.5f, 3, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.imageIndex);
        self->image_index = c.imageIndex;
        Draw_Self(self);
        EXPECT_EQ(DrawnFrame(), c.drawSelf);
        EXPECT_EQ(Instance_DrawingSelf, nullptr);
        // Both the general and the plain-state form of the room's draw.
        for (float alpha : {0.5f, 1.0f})
        {
            self->image_alpha = alpha;
            self->UpdateSimpleDraw();
            Sprite_DrawInstance(Sprite_Get(FOUR), self);
            EXPECT_EQ(DrawnFrame(), c.roomInstance) << alpha;
        }
    }

    // The built-ins: subimg is an integer; a negative one takes the floor of image_index.
    self->image_index = 2.7f;
    Call(F_draw_sprite_ext, {Real(FOUR), Real(-1), Real(50), Real(50), Real(1), Real(1), Real(0), Real(0xFFFFFF),
                             Real(1)},
         self);
    EXPECT_EQ(DrawnFrame(), 2);
    Call(F_draw_sprite, {Real(FOUR), Real(5), Real(50), Real(50)}, self);
    EXPECT_EQ(DrawnFrame(), 1);
    Call(F_draw_sprite, {Real(FOUR), Real(-3), Real(50), Real(50)}, self);
    EXPECT_EQ(DrawnFrame(), 2);
    // The compiled-code entry points take the integer part for a negative subimg.
    self->image_index = -1.5f;
    Draw_Sprite(self, FOUR, -1, 50, 50);
    EXPECT_EQ(DrawnFrame(), 3);
    Draw_Sprite(self, FOUR, 0, 50, 50); // frame 0 is a frame of its own
    EXPECT_EQ(DrawnFrame(), 0);
    Draw_SpriteExt(self, FOUR, 6, 50, 50, 1, 1, 0, 0xFFFFFF, 1);
    EXPECT_EQ(DrawnFrame(), 2);
}

TEST_F(SpriteDraw, ThePlainStateDrawsTheSameQuadAsTheGeneralForm)
{
    LoadSample();
    world.AddObject(0, "obj");
    CInstance* self = world.Spawn(0, 30.25f, 40);
    self->sprite_index = FOUR;
    self->image_index = 1;
    self->UpdateSimpleDraw();
    ASSERT_TRUE(self->instFlags & INSTANCE_FLAG_SIMPLE_DRAW);
    Sprite_DrawInstance(Sprite_Get(FOUR), self);
    std::vector<GR_VertexTextured> plain = DrawnVertices();
    Sprite_Get(FOUR)->DrawForInstance(self);
    std::vector<GR_VertexTextured> general = DrawnVertices();
    ASSERT_EQ(plain.size(), 6u);
    ASSERT_EQ(general.size(), 6u);
    float left = plain[0].x, right = plain[0].x, top = plain[0].y, bottom = plain[0].y;
    for (size_t i = 0; i < 6; ++i)
    {
        left = std::min(left, plain[i].x);
        right = std::max(right, plain[i].x);
        top = std::min(top, plain[i].y);
        bottom = std::max(bottom, plain[i].y);
        EXPECT_EQ(plain[i].colour, general[i].colour);
    }
    EXPECT_EQ(left, 22.25f); // the origin (8, 8) at the instance's position
    EXPECT_EQ(right, 38.25f);
    EXPECT_EQ(top, 32.0f);
    EXPECT_EQ(bottom, 48.0f);
}

// ---- Culling ----------------------------------------------------------------------------------

// The sprite's cull radius is 12 (ceil of the distance from (8, 8) to a corner); the view's
// cull rectangle runs from 0 to 100.
struct CullCase
{
    const char* what;
    float x, y, scale;
    bool drawn;
    float yscale = 0.0f; // 0: the same as scale
};

TEST_F(SpriteDraw, ACircleTouchingTheCullRectangleIsDrawnAndOnePixelFurtherIsNot)
{
    LoadSample();
    ASSERT_EQ(Sprite_Get(FOUR)->cullRadius, 12);
    const CullCase cases[] = {
        {"inside", 50, 50, 1, true},          {"touching left", -12, 50, 1, true},
        {"left of it", -13, 50, 1, false},    {"touching right", 112, 50, 1, true},
        {"right of it", 113, 50, 1, false},   {"touching top", 50, -12, 1, true},
        {"below", 50, 113, 1, false},         {"scaled touching", -24, 50, 2, true},
        {"scaled beyond", -25, 50, 2, false}, {"mirrored touching", -24, 50, -2, true},
        {"the larger scale counts", -24, 50, 2, true, 1},
    };
    for (const CullCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const float yscale = c.yscale != 0.0f ? c.yscale : c.scale;
        Call(F_draw_sprite_ext, {Real(FOUR), Real(0), Real(c.x), Real(c.y), Real(c.scale), Real(yscale), Real(0),
                                 Real(0xFFFFFF), Real(1)});
        EXPECT_EQ(DrawnVertices().size(), c.drawn ? 6u : 0u);
        if (c.scale != 1) continue;
        Call(F_draw_sprite, {Real(FOUR), Real(0), Real(c.x), Real(c.y)});
        EXPECT_EQ(DrawnVertices().size(), c.drawn ? 6u : 0u);
    }
}

TEST_F(SpriteDraw, OffViewFramesOfVersion2DataAreDrawnOnlyThroughACameraThatIsNot2D)
{
    struct Case
    {
        uint32_t major;
        bool skewedCamera;
        bool drawn;
    };
    const Case cases[] = {{1, true, false}, {2, false, false}, {2, true, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "major " << c.major << " skewed " << c.skewedCamera);
        TestGameData data;
        GR_D3D_InstallTextureHooks();
        GR_Texture_InstallHooks();
        ASSERT_TRUE(data.Load(GameData_Write(Sample(c.major)))) << console.Text();
        GR_SetViewArea(0, 0, 100, 100, 0);
        GR_InvalidateCullRect();
        CCamera* camera = g_CameraManager.CreateCamera();
        ASSERT_NE(camera, nullptr);
        if (c.skewedCamera)
        {
            Matrix4 proj = camera->GetProjMat();
            proj(1, 0) = 0.5f; // a skew term
            camera->SetProjMat(proj);
        }
        ASSERT_EQ(camera->Is2D(), !c.skewedCamera);
        g_CameraManager.SetActive(camera->GetID());
        device.draws.clear();
        Call(F_draw_sprite_ext, {Real(FOUR), Real(0), Real(-13), Real(50), Real(1), Real(1), Real(0), Real(0xFFFFFF),
                                 Real(1)});
        EXPECT_EQ(DrawnVertices().size(), c.drawn ? 6u : 0u);
        Cameras_Reset();
        Sprite_Release();
    }
}

TEST_F(SpriteDraw, In3DModeTheGeneralDrawsAreNotCulledButTheSimpleDrawStillIs)
{
    LoadSample();
    GR_Set3DMode(true);
    device.draws.clear();
    Call(F_draw_sprite_ext, {Real(FOUR), Real(0), Real(-500), Real(50), Real(1), Real(1), Real(0), Real(0xFFFFFF),
                             Real(1)});
    EXPECT_EQ(DrawnVertices().size(), 6u);
    Call(F_draw_sprite, {Real(FOUR), Real(0), Real(-500), Real(50)});
    EXPECT_EQ(DrawnVertices().size(), 0u);
    // The cull bypass (the cursor's draw) switches both off.
    GR_Set3DMode(false);
    GR_SetCullBypass(true);
    Call(F_draw_sprite, {Real(FOUR), Real(0), Real(-500), Real(50)});
    EXPECT_EQ(DrawnVertices().size(), 6u);
}

TEST_F(SpriteDraw, DrawSpriteGeneralCullsThePartsOwnCircle)
{
    LoadSample();
    // An 8 x 8 part drawn at (-20, 50): its circle (centre (-16, 54), radius 5.66) is out of
    // view; scaled by 3 its centre is (-8, 62) and its radius 16.97, which reaches the view.
    // At (50, -6) the part reaches down into the view (centre (54, -2)); mirrored both ways at
    // (3, 50) it covers x -5 .. 3 (centre (-1, 46), radius still 5.66).
    struct Case
    {
        float x, y, scale;
        bool drawn;
    };
    for (const Case& c : {Case{-20, 50, 1, false}, Case{-20, 50, 3, true}, Case{50, -6, 1, true},
                          Case{3, 50, -1, true}})
    {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << " scale " << c.scale);
        Call(F_draw_sprite_general, {Real(FOUR), Real(0), Real(0), Real(0), Real(8), Real(8), Real(c.x), Real(c.y),
                                     Real(c.scale), Real(c.scale), Real(0), Real(0xFFFFFF), Real(0xFFFFFF),
                                     Real(0xFFFFFF), Real(0xFFFFFF), Real(1)});
        EXPECT_EQ(DrawnVertices().size(), c.drawn ? 6u : 0u);
    }
}

TEST_F(SpriteDraw, TheDrawingFamilyRegistersTheSpriteNamesInItsOrderAndTheyDraw)
{
    LoadSample();
    Function_Clear();
    Function_Graphics_Register();
    // Each name with its count, in registration order, between its neighbours of the family.
    const std::pair<const char*, int32_t> expected[] = {
        {"draw_vertex_texture_colour", 6}, {"sprite_get_uvs", 2},        {"sprite_get_texture", 2},
        {"draw_self", 0},                  {"draw_sprite", 4},           {"draw_sprite_ext", 9},
        {"draw_sprite_pos", 11},           {"draw_sprite_stretched", 6}, {"draw_sprite_stretched_ext", 8},
        {"draw_sprite_part", 8},           {"draw_sprite_part_ext", 12}, {"draw_sprite_general", 16},
        {"draw_sprite_tiled", 4},          {"draw_sprite_tiled_ext", 8}, {"shader_enable_corner_id", 1},
    };
    int32_t previous = -1;
    for (const auto& [name, count] : expected)
    {
        int32_t id = -1;
        ASSERT_TRUE(Function_Find(name, &id)) << name;
        EXPECT_GT(id, previous) << name;
        EXPECT_EQ(BuiltinFunctions[id].argumentCount, count) << name;
        previous = id;
    }

    // Called by name as compiled code calls it.
    int32_t id = -1;
    ASSERT_TRUE(Function_Find("draw_sprite_ext", &id));
    ScriptValue values[9] = {Real(FOUR), Real(2), Real(50), Real(50), Real(1), Real(1), Real(0), Real(0xFFFFFF), Real(1)};
    ScriptValue* args[9];
    for (int i = 0; i < 9; ++i) args[i] = &values[i];
    ScriptValue result;
    ScriptValue_SetReal(&result, 0.0);
    VM_CallBuiltin(nullptr, nullptr, &result, 9, id, args);
    EXPECT_EQ(DrawnFrame(), 2);
    Function_Clear();
}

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
        EXPECT_TRUE(DrawnVertices().empty());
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
        EXPECT_TRUE(DrawnVertices().empty());
    }
}

TEST_F(SpriteDraw, SpriteGetUvsAndTextureDescribeTheFramesPageEntry)
{
    LoadSample();
    // The entry of frame 2: source (32, 0), 16 x 16, on the 64 x 16 page.
    ScriptValue uvs = Call(F_sprite_get_uvs, {Real(FOUR), Real(2)});
    ASSERT_TRUE(uvs.Is(ValueKind::Array));
    EXPECT_EQ(Reals(&uvs), (std::vector<double>{0.5, 0, 0.75, 1, 0, 0, 1, 1}));
    ScriptValue_Release(&uvs);

    // Without page entries: the whole texture.
    uvs = Call(F_sprite_get_uvs, {Real(BARE), Real(0)});
    EXPECT_EQ(Reals(&uvs), (std::vector<double>{0, 0, 1, 1, 0, 0, 1, 1}));
    ScriptValue_Release(&uvs);

    // The texture value is a handle number that names the frame's entry, never its address.
    ScriptValue texture = Call(F_sprite_get_texture, {Real(FOUR), Real(-1)});
    ASSERT_TRUE(texture.Is(ValueKind::Pointer));
    EXPECT_GE(texture.i64, GR_PAGE_ENTRY_HANDLE_BASE);
    EXPECT_EQ(GR_PageEntry_FromHandle(texture.i64), Sprite_Get(FOUR)->pageEntries[3]); // frame -1 is frame 3
}

TEST_F(SpriteDraw, StretchedPartAndPosDrawWhereAsked)
{
    LoadSample();
    // Stretched to 32 x 8 from the top-left corner; w 0 draws nothing.
    Call(F_draw_sprite_stretched, {Real(FOUR), Real(1), Real(10), Real(20), Real(32), Real(8)});
    std::vector<GR_VertexTextured> v = DrawnVertices();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(v[0].x, 10.0f);
    EXPECT_EQ(v[0].y, 20.0f);
    EXPECT_EQ(v[2].x, 42.0f);
    EXPECT_EQ(v[2].y, 28.0f);
    Call(F_draw_sprite_stretched, {Real(FOUR), Real(1), Real(10), Real(20), Real(0), Real(8)});
    EXPECT_TRUE(DrawnVertices().empty());
    // The plain form takes the draw alpha.
    GR_SetDrawAlpha(0.5f);
    Call(F_draw_sprite_stretched, {Real(FOUR), Real(1), Real(10), Real(20), Real(32), Real(8)});
    GR_SetDrawAlpha(1.0f);
    v = DrawnVertices();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(v[0].colour >> 24, 0x7Fu);

    // A part is not culled: a 4 x 4 part far outside the view is still written.
    Call(F_draw_sprite_part, {Real(FOUR), Real(0), Real(2), Real(2), Real(4), Real(4), Real(-500), Real(-500)});
    v = DrawnVertices();
    ASSERT_EQ(v.size(), 6u);
    float right = -1e9f;
    for (const auto& p : v) right = std::max(right, p.x);
    EXPECT_EQ(right, -496.0f);
    // Its width and height: 4 across, 8 down.
    Call(F_draw_sprite_part, {Real(FOUR), Real(0), Real(0), Real(0), Real(4), Real(8), Real(10), Real(10)});
    v = DrawnVertices();
    ASSERT_EQ(v.size(), 6u);
    float bottom = -1e9f;
    right = -1e9f;
    for (const auto& p : v) right = std::max(right, p.x), bottom = std::max(bottom, p.y);
    EXPECT_EQ(right, 14.0f);
    EXPECT_EQ(bottom, 18.0f);
    // The compiled-code entry of a part takes the draw alpha.
    GR_SetDrawAlpha(0.5f);
    Draw_SpritePart(nullptr, FOUR, 0, 0, 0, 4, 8, 10, 10);
    GR_SetDrawAlpha(1.0f);
    v = DrawnVertices();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(v[0].colour >> 24, 0x7Fu);

    // Free corners with every colour bit set: opaque white.
    Call(F_draw_sprite_pos, {Real(FOUR), Real(-1), Real(0), Real(0), Real(10), Real(1), Real(11), Real(12), Real(-1),
                             Real(9), Real(1)});
    v = DrawnVertices();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(v[0].u * PAGE_WIDTH, 48.0f); // frame -1 is frame 3
    EXPECT_EQ(v[0].colour, 0xFFFFFFFFu);
    EXPECT_EQ(v[1].x, 10.0f);
    EXPECT_EQ(v[1].y, 1.0f);
}

TEST_F(SpriteDraw, AFrameWithoutAUsableTextureIsReportedOnTheDebugConsole)
{
    LoadSample();
    // The bare sprite has no frames and draws nothing; drop the page's texture to make the
    // four-frame sprite's entries unusable.
    Call(F_draw_sprite_ext, {Real(BARE), Real(0), Real(50), Real(50), Real(1), Real(1), Real(0), Real(0xFFFFFF),
                             Real(1)});
    EXPECT_FALSE(console.Contains("Error attempting to draw sprite"));
    GR_Texture_Free(Sprite_Get(FOUR)->pageEntries[0]->tp);
    Call(F_draw_sprite_ext, {Real(FOUR), Real(0), Real(50), Real(50), Real(1), Real(1), Real(0), Real(0xFFFFFF),
                             Real(1)});
    EXPECT_TRUE(DrawnVertices().empty());
    EXPECT_TRUE(console.Contains("Error attempting to draw sprite spr_four\n"));

    // Every other form of draw says the same for such a frame and draws nothing.
    struct FailedDraw
    {
        const char* what;
        BuiltinFunction f;
        std::vector<double> args;
    };
    const FailedDraw draws[] = {
        {"plain", F_draw_sprite, {FOUR, 0, 50, 50}},
        {"free corners", F_draw_sprite_pos, {FOUR, 0, 0, 0, 10, 1, 11, 12, -1, 9, 1}},
        {"stretched", F_draw_sprite_stretched, {FOUR, 0, 10, 20, 32, 8}},
        {"part", F_draw_sprite_part, {FOUR, 0, 0, 0, 4, 4, 50, 50}},
        {"general", F_draw_sprite_general, {FOUR, 0, 0, 0, 4, 4, 50, 50, 1, 1, 0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 1}},
        {"tiled", F_draw_sprite_tiled, {FOUR, 0, 0, 0}},
    };
    for (const FailedDraw& d : draws)
    {
        SCOPED_TRACE(d.what);
        console.Clear();
        std::vector<ScriptValue> args;
        for (double a : d.args) args.push_back(Real(a));
        ScriptValue result;
        ScriptValue_SetReal(&result, 0.0);
        d.f(&result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
        ScriptValue_Release(&result);
        EXPECT_TRUE(DrawnVertices().empty());
        EXPECT_TRUE(console.Contains("Error attempting to draw sprite spr_four\n")) << console.Text();
    }
}

// A skeleton sprite has neither page entries nor textures, so tiling it finds no texture to
// draw and the sprite is named on the debug console, as for any frame without one.
TEST_F(SpriteDraw, TilingASkeletonSpriteReportsTheMissingTextureOnTheDebugConsole)
{
    GameDataDescription d = Sample(1);
    GDSprite skeleton;
    skeleton.name = "spr_skeleton";
    skeleton.extended = true;
    skeleton.kind = 2;
    skeleton.body = {9, 9, 9, 9};
    d.sprites.push_back(skeleton);
    GR_D3D_InstallTextureHooks();
    GR_Texture_InstallHooks();
    ASSERT_TRUE(game.Load(GameData_Write(d))) << console.Text();
    ASSERT_EQ(Sprite_Get(3)->kind, SPRITE_KIND_SKELETON);
    Call(F_draw_sprite_tiled, {Real(3), Real(0), Real(0), Real(0)});
    EXPECT_TRUE(DrawnVertices().empty());
    EXPECT_TRUE(console.Contains("Error attempting to draw sprite spr_skeleton\n")) << console.Text();
}
} // namespace
