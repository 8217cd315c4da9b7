// The drawing, particle, resource and window actions: the action particle system and its
// slots, replacement checks, captions, the health bar's colour codes, gradients and the
// high-score box in the middle of the room.
#include "Files/Function/Function_Action.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Font/Font_Main.h"
#include "Files/Function/Function_Interaction.h"
#include "Files/Graphics/Graphics_Primitive.h"
#include "Files/Graphics/Graphics_Text.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/Graphics_API/DeviceTextureM.h"
#include "Files/Graphics_API/Graphics_DisplayM.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/RenderStateM.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Files/IO/Gamepad_Class.h"
#include "Files/Option/Option_Main.h"
#include "Files/Particle/Particle_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Main.h"
#include "Files/Run/Run_Score.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Platform/MemoryManager.h"
#include "Pondrel.h"
#include "tests/Files/Function/InteractionDrawFixture.h"
#include "tests/Files/Graphics_API/RendererFixture.h"
#include "tests/support/TestActions.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestDisplay.h"
#include "tests/support/TestEnvVar.h"
#include "tests/support/TestGameData.h"

using testactions::Act;
using testactions::Reals;
using testvalues::Real;
using testvalues::Str;

namespace
{
class ActionOutput : public ::testing::Test
{
  protected:
    ActionOutput()
    {
        Runner.version2Data = false;
        Particle_ResetTables();
    }
    ~ActionOutput() override
    {
        Particle_ResetTables();
        Sprite_Release();
        Variable_BuiltIn_ResetGlobals();
    }
    static void Do(const char* name, std::vector<ScriptValue> args)
    {
        ScriptValue r = Act(name, nullptr, std::move(args));
        ScriptValue_Release(&r);
    }
    testactions::ActionTable table;
};

// The engine colour as a drawn vertex holds it: alpha on top.
uint32_t ActionOutputWord(uint32_t colour)
{
    return 0xFF000000u | colour;
}

// A drawn vertex of either format: position and colour.
struct ActionOutputVertex
{
    float x, y;
    uint32_t colour;
};
std::vector<ActionOutputVertex> ActionOutputVertices(const RecordedDraw& d)
{
    std::vector<ActionOutputVertex> out;
    for (uint32_t i = 0; i < d.vertexCount; ++i)
    {
        const uint8_t* p = d.vertices.data() + static_cast<size_t>(i) * d.stride;
        if (d.stride == sizeof(GR_VertexColour))
        {
            GR_VertexColour c;
            std::memcpy(&c, p, sizeof c);
            out.push_back({c.x, c.y, c.colour});
        }
        else
        {
            GR_VertexTextured t;
            std::memcpy(&t, p, sizeof t);
            out.push_back({t.x, t.y, t.colour});
        }
    }
    return out;
}

class ActionDrawing : public InteractionDrawTest
{
  protected:
    void SetUp() override
    {
        InteractionDrawTest::SetUp();
        if (HasFatalFailure())
            return;
        Function_Action_Register();
        room.width = 640;
        room.height = 480;
        CurrentRoom = &room;
    }
    void TearDown() override
    {
        CurrentRoom = nullptr;
        Variable_BuiltIn_ResetGlobals();
        InteractionDrawTest::TearDown();
    }
    std::vector<RecordedDraw> Draws()
    {
        GR_Batch_Flush();
        std::vector<RecordedDraw> out = std::move(device.draws);
        device.draws.clear();
        return out;
    }
    static void Do(const char* name, std::vector<ScriptValue> args)
    {
        ScriptValue r = Act(name, nullptr, std::move(args));
        ScriptValue_Release(&r);
    }
    CRoom room;
};
} // namespace

// ---- The action particle system -----------------------------------------------------------------

TEST_F(ActionOutput, BurstBeforeTheEmitterReportsAndStillMakesTheSystem)
{
    RuntimeErrorTrap trap;
    Do("action_partemit_burst", Reals({2, 0, 10}));
    EXPECT_NE(trap.LastReport().find("The particle emitter must first be created."), std::string::npos)
        << trap.LastReport();
    ASSERT_NE(ActionParticles.system, -1);
    EXPECT_TRUE(ParticleSystem_Exists(ActionParticles.system));
    EXPECT_EQ(ParticleSystem_Count(), 1);

    // Once made, the emitter bursts particles of the slot's type.
    Do("action_parttype_life", Reals({0, 30, 30}));
    Do("action_partemit_create", Reals({2, 0, 10, 20, 10, 20}));
    trap.Next();
    Do("action_partemit_burst", Reals({2, 0, 7}));
    EXPECT_FALSE(trap.Reported());
    EXPECT_EQ(ParticleSystem_ParticleCount(ActionParticles.system), 7);
}

// The particle and CD actions read their values first to last, so that the first one that is no
// number is the one the error names. Before, most read them as the arguments of one call, last
// first in this build; the colour action read the two colours before the kind, and the speed
// action the friction before the directions.
TEST_F(ActionOutput, ValuesAreReadFirstToLast)
{
    RuntimeErrorTrap trap;
    Do("action_partemit_create", Reals({2, 0, 10, 20, 10, 20}));
    using testbuiltins::Numbers;
    const testbuiltins::ArgumentOrderCase actions[] = {
        {"action_parttype_create", Numbers({1, 0, -1, 1, 2, 0}), 0},
        {"action_parttype_create_old", Numbers({1, 0, 1, 2, 0, 0}), 0},
        {"action_parttype_color", Numbers({1, 1, 0, 0, 1, 1}), 0},
        {"action_parttype_life", Numbers({1, 10, 20}), 0},
        {"action_parttype_speed", Numbers({1, 1, 2, 0, 90, 0}), 0},
        {"action_parttype_gravity", Numbers({1, 1, 270}), 0},
        {"action_parttype_secondary", Numbers({1, 0, 0, 0, 0}), 0},
        {"action_partemit_create", Numbers({2, 0, 0, 1, 0, 1}), 0},
        {"action_partemit_burst", Numbers({2, 1, 1}), 0},
        {"action_partemit_stream", Numbers({2, 1, 0}), 0},
        {"action_cd_play", Numbers({1, 1}), 0},
    };
    for (const auto& a : actions)
        testbuiltins::ExpectValuesReadInArgumentOrder(trap, a.name, a.good, a.first);
}

TEST_F(ActionOutput, TypeActionsMakeTheSystemAndTheirSlotsType)
{
    Do("action_parttype_life", Reals({4, 10, 20}));
    ASSERT_NE(ActionParticles.system, -1);
    const int32_t type = ActionParticles.types[4];
    ASSERT_TRUE(ParticleType_Exists(type));
    EXPECT_EQ(ParticleType_Get(type)->lifeMin, 10);
    EXPECT_EQ(ParticleType_Get(type)->lifeMax, 20);
    Do("action_parttype_speed", Reals({4, 1, 2, 30, 60, 0.5}));
    EXPECT_EQ(ParticleType_Get(type)->speedIncrease, -0.5f);
    EXPECT_EQ(ParticleType_Get(type)->directionMin, 30.0f);
    EXPECT_EQ(ActionParticles.types[4], type) << "the slot keeps its type";

    // Secondary particles name other slots; an empty slot gives no type.
    Do("action_parttype_secondary", Reals({4, 4, 2, 9, 3}));
    EXPECT_EQ(ParticleType_Get(type)->stepType, type);
    EXPECT_EQ(ParticleType_Get(type)->stepCount, 2);
    EXPECT_EQ(ParticleType_Get(type)->deathType, -1);

    // Slot numbers outside 0 to 15 are ignored.
    Do("action_parttype_life", Reals({15, 1, 2}));
    EXPECT_TRUE(ParticleType_Exists(ActionParticles.types[15]));
    const int32_t types = ParticleType_Count();
    Do("action_parttype_life", Reals({16, 1, 2}));
    Do("action_parttype_life", Reals({-1, 1, 2}));
    Do("action_partemit_create", Reals({99, 0, 0, 1, 0, 1}));
    EXPECT_EQ(ParticleType_Count(), types);
    EXPECT_EQ(ParticleEmitter_Count(), 0);
}

TEST_F(ActionOutput, SystemCreateTwiceKeepsOneSystemAndEmptiesTheSlots)
{
    Do("action_partsyst_create", Reals({5}));
    const int32_t system = ActionParticles.system;
    Do("action_parttype_life", Reals({0, 1, 2}));
    Do("action_partemit_create", Reals({0, 0, 0, 1, 0, 1}));
    ASSERT_NE(ActionParticles.types[0], -1);
    ASSERT_NE(ActionParticles.emitters[0], -1);
    Do("action_partsyst_create", Reals({-7}));
    EXPECT_EQ(ActionParticles.system, system);
    EXPECT_EQ(ParticleSystem_Count(), 1);
    EXPECT_EQ(ParticleSystem_Get(system)->depth, -7.0f);
    for (int i = 0; i < ACTION_PARTICLE_SLOTS; ++i)
    {
        EXPECT_EQ(ActionParticles.types[i], -1) << i;
        EXPECT_EQ(ActionParticles.emitters[i], -1) << i;
    }

    // An emitter destroyed and made again on one slot is a new one.
    Do("action_partemit_create", Reals({1, 0, 0, 1, 0, 1}));
    const int32_t first = ActionParticles.emitters[1];
    Do("action_partemit_destroy", Reals({1}));
    EXPECT_EQ(ActionParticles.emitters[1], -1);
    EXPECT_FALSE(ParticleEmitter_Exists(system, first));
    Do("action_partemit_create", Reals({1, 0, 0, 1, 0, 1}));
    EXPECT_TRUE(ParticleEmitter_Exists(system, ActionParticles.emitters[1]));

    Do("action_partsyst_destroy", {});
    EXPECT_EQ(ActionParticles.system, -1);
    EXPECT_FALSE(ParticleSystem_Exists(system));
}

// ---- Resources and captions ---------------------------------------------------------------------

TEST_F(ActionOutput, ReplacementChecksTheResourceThenTheFile)
{
    const int32_t sprite = Sprite_CreateEmpty();
    Sprite_Get(sprite)->numb = 3;
    RuntimeErrorTrap trap;
    Do("action_replace_sprite", {Real(sprite), Str("/no/such/folder/sprite.png"), Real(1)});
    EXPECT_NE(trap.LastReport().find("File does not exist."), std::string::npos) << trap.LastReport();
    EXPECT_EQ(Sprite_Get(sprite)->numb, 3);
    trap.Next();
    Do("action_replace_sprite", {Real(sprite + 5), Str("/no/such/folder/sprite.png"), Real(1)});
    EXPECT_NE(trap.LastReport().find("Trying to replace non-existing resource."), std::string::npos);
    trap.Next();
    Do("action_replace_background", {Real(40), Str("http://example.invalid/b.png")});
    EXPECT_NE(trap.LastReport().find("Trying to replace non-existing resource."), std::string::npos);
}

TEST_F(ActionOutput, SetCaptionStoresEveryCaptionAndMarksTheDisplayConfigured)
{
    Do("action_set_caption", {Real(0), Str("Points: "), Real(1), Str("Ships: "), Real(1), Str("Shield: ")});
    EXPECT_TRUE(BuiltinGlobals.showScoreSetByGame);
    EXPECT_FALSE(BuiltinGlobals.showScore);
    EXPECT_TRUE(BuiltinGlobals.showLives);
    EXPECT_TRUE(BuiltinGlobals.showHealth);
    ASSERT_NE(BuiltinGlobals.captionLives, nullptr);
    EXPECT_STREQ(BuiltinGlobals.captionScore->text, "Points: ");
    EXPECT_STREQ(BuiltinGlobals.captionLives->text, "Ships: ");
    EXPECT_EQ(BuiltinGlobals.captionHealth->length, 8);
    Do("action_set_caption", {Real(1), Str("S"), Real(0), Str(""), Real(0), Str("H")});
    EXPECT_STREQ(BuiltinGlobals.captionScore->text, "S");
    EXPECT_EQ(BuiltinGlobals.captionLives->length, 0);
}

// ---- Window ------------------------------------------------------------------------------------

namespace
{
// The game's settings and the window the cursor test changes, put back when it ends.
struct ActionCursorWindow
{
    ActionCursorWindow() : driver("SDL_VIDEODRIVER", "offscreen")
    {
        GameInfo.flags = 0;
        Window_Create(64, 48);
    }
    ~ActionCursorWindow()
    {
        Window_Destroy(g_WindowHandle);
        Window_Reset();
        Gamepad_ResetState(); // the pad slots the window's creation made
        GameInfo.flags = flags;
        GameOptions.showCursor = showCursor;
    }
    const uint32_t flags = GameInfo.flags;
    const bool showCursor = GameOptions.showCursor;
    TestEnvVar driver;
    CapturedConsole console;
};
} // namespace

// The cursor action sets the cursor sprite and shows or hides the system cursor at once.
TEST_F(ActionOutput, SetCursorShowsOrHidesTheSystemCursor)
{
    ActionCursorWindow window;
    if (!g_WindowHandle) GTEST_SKIP() << "no offscreen video driver";
    Do("action_set_cursor", Reals({-1, 1}));
    EXPECT_TRUE(GameOptions.showCursor);
    EXPECT_EQ(Window_GetCursor(), 0);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);

    Do("action_set_cursor", Reals({3, 0}));
    EXPECT_EQ(BuiltinGlobals.cursorSprite, 3);
    EXPECT_FALSE(GameOptions.showCursor);
    EXPECT_EQ(Window_GetCursor(), -1);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE) << "only the cursor sprite is seen";

    Do("action_set_cursor", Reals({3, 1}));
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

// The full-screen action: 1 windowed, 2 full screen, anything else the other of the two.
TEST_F(ActionOutput, FullscreenModesChooseOrSwitchTheWindowMode)
{
    const struct
    {
        double mode;
        bool before, after;
    } cases[] = {{1, true, false}, {1, false, false}, {2, false, true}, {0, false, true}, {0, true, false}};
    // Going full screen remembers the windowed size: put it back afterwards.
    const int32_t savedWidth = MainWindow.savedWindowedWidth, savedHeight = MainWindow.savedWindowedHeight;
    const int32_t rememberedWidth = g_Display.rememberedWidth, rememberedHeight = g_Display.rememberedHeight;
    for (const auto& c : cases)
    {
        GR_Display_SetFullscreenRequest(c.before);
        Do("action_fullscreen", Reals({c.mode}));
        EXPECT_EQ(Window_GetFullscreen(), c.after) << c.mode << " from " << c.before;
    }
    GR_Display_SetFullscreenRequest(false);
    MainWindow.savedWindowedWidth = savedWidth;
    MainWindow.savedWindowedHeight = savedHeight;
    g_Display.rememberedWidth = rememberedWidth;
    g_Display.rememberedHeight = rememberedHeight;
}

// The sleep action waits its milliseconds on the clock, and not at all for 0 or less.
TEST_F(ActionOutput, SleepWaitsItsMilliseconds)
{
    TestClock clock;
    const struct
    {
        double milliseconds;
        int64_t least, most;
    } cases[] = {{50, 50000, 51000}, {0, 0, 10}, {-20, 0, 10}};
    for (const auto& c : cases)
    {
        const int64_t start = clock.Now();
        Do("action_sleep", Reals({c.milliseconds, 0}));
        EXPECT_GE(clock.Now() - start, c.least) << c.milliseconds;
        EXPECT_LE(clock.Now() - start, c.most) << c.milliseconds;
    }
}

// ---- Drawing ------------------------------------------------------------------------------------

// The drawing actions read their values first to last (the text of a transformed one first), so
// that the first one that is no number is the one the error names. Before, the scales and the
// angle, and the gradient's two colours, were read as the arguments of one call, last first in
// this build.
TEST_F(ActionDrawing, ValuesAreReadFirstToLast)
{
    RuntimeErrorTrap trap;
    testbuiltins::ExpectValuesReadInArgumentOrder(
        trap, "action_draw_text_transformed",
        {{"text", 0}, {nullptr, 1}, {nullptr, 1}, {nullptr, 1}, {nullptr, 1}, {nullptr, 0}}, 1);
    testbuiltins::ExpectValuesReadInArgumentOrder(trap, "action_draw_ellipse_gradient",
                                                  std::vector<testbuiltins::ConvertibleValue>(6, {nullptr, 1}), 0);
    Draws();
}

TEST_F(ActionDrawing, HealthBarColourCodes)
{
    struct Case
    {
        double health;
        double back;
        int bar;
        uint32_t barColour;
        bool backDrawn;
    };
    const Case cases[] = {
        {50, 0, 0, 65535, false},     // yellow in the middle of red, yellow, lime
        {100, 0, 0, 65280, false},    // lime at the top
        {100, 1, 1, 16777215, true},  // white at the top of black, grey, white
        {10, 4, 13, 65280, true},     // a plain lime bar on white
        {10, 0, 40, 0, false},        // beyond the list: black
        {50, 0.75, 0, 65535, true},   // the back code read as a switch is on; as a code it is 0: black
    };
    for (const Case& c : cases)
    {
        BuiltinGlobals.health = c.health;
        Do("action_draw_health", Reals({0, 0, 100, 10, c.back, static_cast<double>(c.bar)}));
        std::vector<RecordedDraw> draws = Draws();
        // Back, its border, the bar, its border; without the back only the bar and its border.
        ASSERT_EQ(draws.size(), c.backDrawn ? 4u : 2u) << c.bar;
        for (const ActionOutputVertex& v : ActionOutputVertices(draws[draws.size() - 2]))
            EXPECT_EQ(v.colour, ActionOutputWord(c.barColour)) << "bar code " << c.bar;
        if (c.back == 4)
        {
            for (const ActionOutputVertex& v : ActionOutputVertices(draws[0]))
                EXPECT_EQ(v.colour, ActionOutputWord(16777215)) << "white back";
        }
        if (c.back > 0 && c.back < 1)
        {
            for (const ActionOutputVertex& v : ActionOutputVertices(draws[0]))
                EXPECT_EQ(v.colour, ActionOutputWord(0)) << "black back";
        }
    }
}

// The life images: one copy of the sprite's first image per life, a sprite width apart.
TEST_F(ActionDrawing, LifeImagesStandASpriteWidthApart)
{
    const int32_t index = Sprite_CreateEmpty();
    CSprite* sprite = Sprite_Get(index);
    sprite->numb = 1;
    sprite->width = 8;
    sprite->height = 4;
    std::vector<uint8_t> pixels(8 * 4 * 4, 255);
    sprite->frameTextures = static_cast<int32_t*>(MemoryManager::Alloc(sizeof(int32_t), __FILE__, __LINE__, true));
    sprite->frameTextures[0] = GR_Texture_CreateFromData(8, 4, pixels.data(), static_cast<int32_t>(pixels.size()));
    sprite->textureCount = 1;
    sprite->cullRadius = 8;
    GR_SetViewArea(0, 0, 640, 480, 0);
    GR_InvalidateCullRect();
    BuiltinGlobals.lives = 3;
    Do("action_draw_life_images", Reals({10, 20, static_cast<double>(index)}));
    std::vector<float> lefts;
    for (const RecordedDraw& d : Draws())
    {
        const std::vector<ActionOutputVertex> v = ActionOutputVertices(d);
        for (size_t i = 0; i + 6 <= v.size(); i += 6)
            lefts.push_back(std::min({v[i].x, v[i + 1].x, v[i + 2].x}));
    }
    EXPECT_EQ(lefts, (std::vector<float>{10, 18, 26}));
}

TEST_F(ActionDrawing, HorizontalGradientRunsFromTheLeftColourToTheRight)
{
    Do("action_draw_gradient_hor", Reals({0, 0, 100, 50, 255, 16711680}));
    std::vector<RecordedDraw> draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    for (const ActionOutputVertex& v : ActionOutputVertices(draws[0]))
        EXPECT_EQ(v.colour, ActionOutputWord(v.x < 50 ? 255u : 16711680u)) << v.x << "," << v.y;
    Do("action_draw_gradient_vert", Reals({0, 0, 100, 50, 255, 16711680}));
    draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    for (const ActionOutputVertex& v : ActionOutputVertices(draws[0]))
        EXPECT_EQ(v.colour, ActionOutputWord(v.y < 25 ? 255u : 16711680u)) << v.x << "," << v.y;
}

TEST_F(ActionDrawing, HighscoreShowDrawsTheTableInTheBoxAtTheRoomsMiddle)
{
    Do("highscore_set_strings", {Str(""), Str("n"), Str("")});
    Do("action_highscore_clear", {});
    Do("highscore_add", {Str("ab"), Real(42)});
    Do("action_highscore_show", Reals({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    GR_Batch_Flush();
    std::vector<std::pair<float, float>> corners;
    for (const RecordedDraw& d : device.draws)
    {
        const std::vector<ActionOutputVertex> v = ActionOutputVertices(d);
        for (size_t q = 0; q + 6 <= v.size(); q += 6)
            corners.emplace_back(v[q].x, v[q].y);
    }
    device.draws.clear();
    // Row 1: "ab" at the left edge and "42" ending at the right one; the built-in font is 8 wide.
    ASSERT_GE(corners.size(), 4u);
    const float pad = Runner.version2Data ? 0.0f : 0.5f;
    EXPECT_FLOAT_EQ(corners[0].first, 220 - pad);
    EXPECT_FLOAT_EQ(corners[0].second, 140 - pad);
    EXPECT_FLOAT_EQ(corners[3].first, 420 - 8 - pad);
    // The tenth row is a tenth of 200 per row further down.
    EXPECT_FLOAT_EQ(corners.back().second, 140 + 9 * 20 - pad);
}
