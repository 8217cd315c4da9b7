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
#include "Files/Background/Background_Class.h"
#include "Files/Background/Background_Main.h"
#include "Files/Function/Function_Interaction.h"
#include "Files/Graphics/Graphics_Primitive.h"
#include "Files/Graphics/Graphics_Text.h"
#include "Files/Run/Run_Main.h"
#include "Files/Graphics/Graphics_Support.h"
#include "Files/Room/Room_Frame.h"
#include "Files/Graphics/Graphics_Surface.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/Graphics_API/DeviceTextureM.h"
#include "Files/Graphics_API/Graphics_DisplayM.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/RenderStateM.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Files/IO/Gamepad_Class.h"
#include "Files/IO/IO_Main.h"
#include "Files/Object/Instance_Collision.h"
#include "Files/Option/Option_Main.h"
#include "Files/Particle/Particle_Effects.h"
#include "Files/Particle/Particle_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Main.h"
#include "Files/Room/Room_Mainloop.h"
#include "Files/Run/Run_Score.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Buffer/Buffer_Manager.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/SoundHardware.h"
#include "Files/Sound/Sound_Main.h"
#include "Files/Sound/TBOpenAL/TBOpenAL.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Sprite/Sprite_Mask.h"
#include "Files/Sprite/Sprite_Runtime.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Platform/MemoryManager.h"
#include "Pondrel.h"
#include "host/audio/audio_loopback.h"
#include "host/gfx/gfx_null.h"
#include "host/mci/mci.h"
#include "tests/Files/Function/InteractionDrawFixture.h"
#include "tests/Files/Graphics_API/RendererFixture.h"
#include "tests/support/TestActions.h"
#include "tests/support/TestBuffers.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestDisplay.h"
#include "tests/support/TestEnvVar.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestGameData.h"
#include "tests/support/TestImages.h"
#include "tests/support/TestPreparedGame.h"
#include "tests/support/TestSound.h"
#include "tests/support/TestWorld.h"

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
    // Each switch is its own value; a caption set again frees the one it replaces (captions
    // long enough to be blocks of their own on the heap).
    const std::string longer(20000, 'c');
    Do("action_set_caption", {Real(0), Str(longer.c_str()), Real(1), Str(longer.c_str()), Real(0), Str(longer.c_str())});
    const int64_t blocks = MemoryManager::LiveBlocks();
    Do("action_set_caption", {Real(0), Str(longer.c_str()), Real(1), Str(longer.c_str()), Real(0), Str("c")});
    EXPECT_FALSE(BuiltinGlobals.showScore);
    EXPECT_TRUE(BuiltinGlobals.showLives);
    EXPECT_FALSE(BuiltinGlobals.showHealth);
    EXPECT_STREQ(BuiltinGlobals.captionHealth->text, "c");
    EXPECT_LE(MemoryManager::LiveBlocks(), blocks);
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
        {50, 1, 1, 8421504, true},    // grey in the middle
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

namespace
{
// An acting instance at (100, 50) in a world of one object, for the actions drawn relative to
// self; the drawing fixture's room is the live one again once the world is made.
struct ActionOutputActor
{
    explicit ActionOutputActor(CRoom* room)
    {
        world.AddObject(0, "obj_actor");
        world.Link();
        self = world.Spawn(0, 100, 50);
        CurrentRoom = room;
    }
    ~ActionOutputActor() { ArgumentRelative = 0; }
    TestWorld world;
    CInstance* self = nullptr;
};

// Calls the action for self with the relative flag set by the relative action first, as an
// event's action list does.
void ActionOutputDo(CInstance* self, bool relative, const char* name, std::vector<ScriptValue> args)
{
    ScriptValue r = Act("action_set_relative", self, Reals({relative ? 1.0 : 0.0}));
    ScriptValue_Release(&r);
    r = Act(name, self, std::move(args));
    ScriptValue_Release(&r);
}

// Backgrounds made with their textures while alive; the table is emptied and the services put
// back at the end.
struct ActionOutputBackgrounds
{
    ActionOutputBackgrounds() { Background_InstallBitmapServices(); }
    ~ActionOutputBackgrounds()
    {
        Background_ClearTable();
        BackgroundBitmapServices = saved;
    }
    // A new background of w x h in one colour.
    int32_t Coloured(int32_t w, int32_t h) const
    {
        const int32_t index = Background_AppendSlot();
        Background_Data(index)->CreateColour(w, h, 255, true);
        return index;
    }
    const BackgroundBitmapHooks saved = BackgroundBitmapServices;
};

// A sprite of one 8 x 4 white frame with its texture.
int32_t ActionOutputSprite()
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
    return index;
}
} // namespace

// Each drawing action of one point or two corners draws there, or at self's position plus them
// when the relative flag is set: the relative drawing is the plain one moved by self's position.
TEST_F(ActionDrawing, RelativeDrawingIsMovedBySelfsPosition)
{
    ActionOutputActor actor(&room);
    const int32_t sprite = ActionOutputSprite();
    ActionOutputBackgrounds backgrounds;
    const int32_t background = backgrounds.Coloured(16, 8);
    GR_SetViewArea(0, 0, 640, 480, 0);
    GR_InvalidateCullRect();
    BuiltinGlobals.lives = 2;
    const struct
    {
        const char* name;
        std::vector<double> values; // the point or the two corners
    } cases[] = {
        {"action_draw_text", {0, 10, 20}},
        {"action_draw_text_transformed", {0, 10, 20, 2, 1, 30}},
        {"action_draw_variable", {0, 10, 20}},
        {"action_draw_score", {10, 20, 0}},
        {"action_draw_life", {10, 20, 0}},
        {"action_draw_life_images", {10, 20, static_cast<double>(sprite)}},
        {"action_draw_sprite", {static_cast<double>(sprite), 10, 20, 0}},
        {"action_draw_background", {static_cast<double>(background), 10, 20, 0}},
        {"action_draw_line", {10, 20, 30, 45}},
        {"action_draw_rectangle", {10, 20, 30, 45, 1}},
        {"action_draw_ellipse", {10, 20, 30, 45, 0}},
        {"action_draw_arrow", {10, 20, 30, 45, 4}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto args = [&c]
        {
            std::vector<ScriptValue> out;
            for (double v : c.values)
                out.push_back(Real(v));
            if (c.name == std::string("action_draw_text")) out[0] = Str("Hi");
            return out;
        };
        ActionOutputDo(actor.self, false, c.name, args());
        std::vector<RecordedDraw> plain = Draws();
        ActionOutputDo(actor.self, true, c.name, args());
        std::vector<RecordedDraw> moved = Draws();
        ASSERT_FALSE(plain.empty());
        ASSERT_EQ(moved.size(), plain.size());
        // Every vertex moves, so both corners of a shape do.
        for (size_t d = 0; d < plain.size(); ++d)
        {
            const std::vector<ActionOutputVertex> a = ActionOutputVertices(plain[d]), b = ActionOutputVertices(moved[d]);
            ASSERT_EQ(a.size(), b.size());
            ASSERT_FALSE(a.empty());
            for (size_t i = 0; i < a.size(); ++i)
            {
                EXPECT_NEAR(b[i].x - a[i].x, 100, 1e-3) << "vertex " << i;
                EXPECT_NEAR(b[i].y - a[i].y, 50, 1e-3) << "vertex " << i;
            }
        }
    }
}

// The text and variable actions draw what they are given: the text on its lines, the variable
// as its number's text.
TEST_F(ActionDrawing, TextAndVariableDrawTheirCharacters)
{
    const struct
    {
        const char* name;
        ScriptValue value;
        size_t quads;
        bool twoLines;
    } cases[] = {
        {"action_draw_text", Str("ab\nc"), 3, true},
        {"action_draw_variable", Real(12.5), 5, false}, // "12.50"
        {"action_draw_variable", Str("xyz"), 3, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Do(c.name, {c.value, Real(10), Real(20)});
        std::vector<ActionOutputVertex> all;
        for (const RecordedDraw& d : Draws())
            for (const ActionOutputVertex& v : ActionOutputVertices(d))
                all.push_back(v);
        ASSERT_EQ(all.size(), 6 * c.quads);
        float top = all[0].y, bottom = all[0].y;
        for (const ActionOutputVertex& v : all)
            top = std::min(top, v.y), bottom = std::max(bottom, v.y);
        // The built-in font is 8 by 8 (a line is no taller than 16).
        EXPECT_EQ(bottom - top > 16, c.twoLines) << top << " to " << bottom;
    }
    // The variable's text is freed once drawn (a text long enough to be a block of its own on
    // the heap, and all spaces, which draw nothing).
    const std::string spaces(20000, ' ');
    Do("action_draw_variable", {Str(spaces.c_str()), Real(10), Real(20)});
    Draws();
    const int64_t blocks = MemoryManager::LiveBlocks();
    Do("action_draw_variable", {Str(spaces.c_str()), Real(10), Real(20)});
    Draws();
    EXPECT_EQ(MemoryManager::LiveBlocks(), blocks);
}

// A missing resource is reported and nothing is drawn.
TEST_F(ActionDrawing, MissingSpriteOrBackgroundIsReportedAndNotDrawn)
{
    RuntimeErrorTrap trap;
    Do("action_draw_sprite", Reals({40, 0, 0, 0}));
    EXPECT_NE(trap.LastReport().find("Trying to draw a non-existing sprite."), std::string::npos) << trap.LastReport();
    trap.Next();
    Do("action_draw_background", Reals({40, 0, 0, 1}));
    EXPECT_NE(trap.LastReport().find("Trying to draw a non-existing background."), std::string::npos)
        << trap.LastReport();
    EXPECT_TRUE(Draws().empty());
}

// A tiled background covers the view from the tile through (x, y): 16 x 8 tiles at (10, 20)
// over a view of 640 x 480 start at (-6, -4), in 42 columns and 62 rows; untiled it is drawn
// once at (x, y).
TEST_F(ActionDrawing, TiledBackgroundCoversTheView)
{
    ActionOutputBackgrounds backgrounds;
    const int32_t background = backgrounds.Coloured(16, 8);
    GR_SetViewArea(0, 0, 640, 480, 0);
    GR_InvalidateCullRect();
    const struct
    {
        double tiled;
        size_t quads;
        float left, top, right, bottom;
    } cases[] = {
        {1, 42 * 62, -6, -4, -6 + 42 * 16, -4 + 62 * 8},
        {0, 1, 10, 20, 26, 28},
        {-1, 1, 10, 20, 26, 28}, // only a positive value tiles
    };
    for (const auto& c : cases)
    {
        Do("action_draw_background", Reals({static_cast<double>(background), 10, 20, c.tiled}));
        std::vector<ActionOutputVertex> all;
        for (const RecordedDraw& d : Draws())
            for (const ActionOutputVertex& v : ActionOutputVertices(d))
                all.push_back(v);
        ASSERT_EQ(all.size(), 6 * c.quads) << c.tiled;
        float left = all[0].x, top = all[0].y, right = all[0].x, bottom = all[0].y;
        for (const ActionOutputVertex& v : all)
        {
            left = std::min(left, v.x), right = std::max(right, v.x);
            top = std::min(top, v.y), bottom = std::max(bottom, v.y);
        }
        EXPECT_FLOAT_EQ(left, c.left) << c.tiled;
        EXPECT_FLOAT_EQ(top, c.top) << c.tiled;
        EXPECT_FLOAT_EQ(right, c.right) << c.tiled;
        EXPECT_FLOAT_EQ(bottom, c.bottom) << c.tiled;
    }
}

// The colour and font actions set the drawing colour, the font and the horizontal alignment
// the later drawing uses.
TEST_F(ActionDrawing, ColourAndFontActionsSetTheDrawingState)
{
    const uint32_t colour = GR_GetDrawColour();
    Do("action_color", Reals({0x123456}));
    EXPECT_EQ(GR_GetDrawColour() & 0xFFFFFFu, 0x123456u);
    EXPECT_EQ(GR_GetDrawColour() >> 24, colour >> 24) << "the alpha stays";
    const struct
    {
        double align;
        int32_t reads;
    } aligns[] = {{1, 1}, {2, 2}, {0, 0}, {7, 0}};
    for (const auto& a : aligns)
    {
        Do("action_font", Reals({-1, a.align}));
        EXPECT_EQ(Text_GetHAlign(), a.reads) << a.align;
        EXPECT_EQ(Text_GetFont(), -1);
    }
    GR_SetDrawColourWord(colour);
    Text_SetHAlign(0);
}

// The effect action shows the effect at its point (moved by self with the relative flag) in
// the system below the instances or the one above, in its colour.
TEST_F(ActionOutput, EffectIsShownAtItsPointInTheChosenSystem)
{
    ActionOutputActor actor(nullptr);
    Effect_ForgetSystems();
    constexpr double STAR = 6;
    ActionOutputDo(actor.self, true, "action_effect", Reals({STAR, 10, 20, 2, 255, 1}));
    ASSERT_EQ(ParticleSystem_ParticleCount(Effect_System(true)), 1);
    EXPECT_EQ(ParticleSystem_ParticleCount(Effect_System(false)), 0);
    const CParticle& below = ParticleSystem_Get(Effect_System(true))->particles[0];
    EXPECT_EQ(below.x, 110.0f);
    EXPECT_EQ(below.y, 70.0f);
    EXPECT_EQ(below.colour, 255);
    EXPECT_FLOAT_EQ(below.size, 1.2f) << "a large star";

    ActionOutputDo(actor.self, false, "action_effect", Reals({STAR, 10, 20, 0, 65280, 0}));
    ASSERT_EQ(ParticleSystem_ParticleCount(Effect_System(false)), 1);
    EXPECT_EQ(ParticleSystem_ParticleCount(Effect_System(true)), 1);
    const CParticle& above = ParticleSystem_Get(Effect_System(false))->particles[0];
    EXPECT_EQ(above.x, 10.0f);
    EXPECT_EQ(above.y, 20.0f);
    EXPECT_EQ(above.colour, 65280);
    EXPECT_FLOAT_EQ(above.size, 0.4f) << "a small star";
    Effect_ForgetSystems();
}

// Clearing the action system empties it of particles and keeps the system, its types and its
// emitters; without a system it makes none.
TEST_F(ActionOutput, SystemClearRemovesOnlyTheParticles)
{
    Do("action_partsyst_clear", {});
    EXPECT_EQ(ActionParticles.system, -1);
    EXPECT_EQ(ParticleSystem_Count(), 0);

    Do("action_parttype_life", Reals({0, 30, 30}));
    Do("action_partemit_create", Reals({1, 0, 10, 20, 10, 20}));
    Do("action_partemit_burst", Reals({1, 0, 5}));
    const int32_t system = ActionParticles.system;
    ASSERT_EQ(ParticleSystem_ParticleCount(system), 5);
    Do("action_partsyst_clear", {});
    EXPECT_EQ(ActionParticles.system, system);
    EXPECT_EQ(ParticleSystem_ParticleCount(system), 0);
    EXPECT_TRUE(ParticleType_Exists(ActionParticles.types[0]));
    EXPECT_TRUE(ParticleEmitter_Exists(system, ActionParticles.emitters[1]));
    Do("action_partemit_burst", Reals({1, 0, 3}));
    EXPECT_EQ(ParticleSystem_ParticleCount(system), 3) << "the emitter still bursts";
}

// A web page with no address cannot be opened: that is reported. An empty file name for the
// snapshot is reported too.
TEST_F(ActionOutput, EmptyWebPageAndSnapshotNamesAreReported)
{
    RuntimeErrorTrap trap;
    const struct
    {
        const char* name;
        ScriptValue value;
        const char* report;
    } cases[] = {
        {"action_webpage", Str(""), "Failed to open the webpage."},
        {"action_snapshot", Str(""), "Trying to save screen to empty image file name."},
    };
    for (const auto& c : cases)
    {
        trap.Next();
        Do(c.name, {c.value});
        EXPECT_NE(trap.LastReport().find(c.report), std::string::npos) << c.name << ": " << trap.LastReport();
    }
}

namespace
{
bool ActionOutputNoKeyHeld(int)
{
    return false;
}
} // namespace

// The message, information and video actions forget the keys and mouse buttons held when they
// run (the player answered a box, or watched): a key pressed through the window is up after
// them. The message is shown with # as a new line; the video action hands its file and
// switches to the video built-in.
TEST_F(ActionOutput, MessageInfoAndVideoForgetTheHeldInput)
{
    RecordedMessageBoxes boxes;
    const SplashSettings splash = Splash;
    IO_Reset();
    IO_Services.keyHeld = ActionOutputNoKeyHeld;
    IO_Update();
    Function_Interaction_Register(); // the video built-in the video action calls
    const struct
    {
        const char* name;
        std::vector<ScriptValue> args;
    } cases[] = {
        {"action_message", {Str("Well done#Next level")}},
        {"action_show_info", {}},
        {"action_show_video", {Str("intro.avi"), Real(1), Real(0)}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Window_Proc(nullptr, WM_KEYDOWN, 'A', 1);
        IO_OnMouseDown(1, 0, 0);
        IO_Update();
        ASSERT_TRUE(IO_KeyDown('A'));
        ASSERT_TRUE(IO_ButtonDown(1, 0));
        Do(c.name, c.args);
        EXPECT_FALSE(IO_KeyDown('A'));
        EXPECT_FALSE(IO_ButtonDown(1, 0));
        IO_Update();
        EXPECT_FALSE(IO_KeyDown('A')) << "the window's bank is cleared too";
        EXPECT_FALSE(IO_ButtonDown(1, 0));
    }
    EXPECT_EQ(boxes.texts, (std::vector<std::string>{"Well done\nNext level"}));
    EXPECT_TRUE(Splash.fullscreen);
    EXPECT_FALSE(Splash.main);
    Splash = splash;
    IO_Reset();
}

namespace
{
// A CD drive with a disc, its mode given, recording every command.
std::vector<std::string> s_actionOutputCdSent;
std::string s_actionOutputCdMode;
uint32_t ActionOutputCdDrive(const char* command, char* answer, uint32_t size)
{
    s_actionOutputCdSent.emplace_back(command);
    const std::string c = command;
    const char* reply = c == "status cdaudio media present" ? "true"
                        : c == "status cdaudio number of tracks" ? "10"
                        : c == "status cdaudio mode" ? s_actionOutputCdMode.c_str()
                                                     : "";
    std::snprintf(answer, size, "%s", reply);
    return 0;
}
} // namespace

// The CD actions send their commands to the drive; the two questions answer from it.
TEST_F(ActionOutput, CdActionsDriveTheDiscAndAnswerFromIt)
{
    EXPECT_EQ(testactions::Answer("action_cd_present", nullptr, {}), 0) << "no drive";
    EXPECT_EQ(testactions::Answer("action_cd_playing", nullptr, {}), 0);
    mci::SetHandler(ActionOutputCdDrive);
    s_actionOutputCdMode = "playing";
    EXPECT_EQ(testactions::Answer("action_cd_present", nullptr, {}), 1);
    EXPECT_EQ(testactions::Answer("action_cd_playing", nullptr, {}), 1);
    s_actionOutputCdMode = "paused";
    EXPECT_EQ(testactions::Answer("action_cd_playing", nullptr, {}), 0);
    const struct
    {
        const char* action;
        const char* command;
    } cases[] = {{"action_cd_stop", "stop cdaudio"},
                 {"action_cd_pause", "pause cdaudio"},
                 {"action_cd_resume", "play cdaudio"},
                 {"action_cd_play", "play cdaudio from 2 to 4"}};
    for (const auto& c : cases)
    {
        s_actionOutputCdSent.clear();
        Do(c.action, std::string(c.action) == "action_cd_play" ? Reals({2, 3}) : std::vector<ScriptValue>{});
        EXPECT_NE(std::find(s_actionOutputCdSent.begin(), s_actionOutputCdSent.end(), c.command),
                  s_actionOutputCdSent.end())
            << c.action;
    }
    mci::SetHandler(nullptr);
    s_actionOutputCdSent.clear();
}

namespace
{
// The legacy sound layer on a loopback output in a game folder holding s.wav and t.wav.
struct ActionOutputLegacySound
{
    ActionOutputLegacySound() : backend(audio::LoopbackOptions{})
    {
        const std::vector<uint8_t> wav = TestSound_Wav(16000);
        TempFolder::Write(game.folder.Game() + "/s.wav", std::string(wav.begin(), wav.end()));
        TempFolder::Write(game.folder.Game() + "/t.wav", std::string(wav.begin(), wav.end()));
        LegacySound_Init();
    }
    ~ActionOutputLegacySound()
    {
        LegacySound_Quit();
        Sound_FreeAll();
    }
    GameFolder game{"actionsounds"};
    audio::LoopbackBackend backend;
};
} // namespace

// The sound actions play a sound (looping or not) and stop it; a missing sound is reported.
TEST_F(ActionOutput, SoundActionsPlayLoopAndStopTheLegacySound)
{
    ActionOutputLegacySound sounds;
    const int32_t index = Sound_Add("s.wav", 0, true);
    ASSERT_GE(index, 0);
    RuntimeErrorTrap trap;
    for (const double loop : {1.0, 0.0})
    {
        SCOPED_TRACE(loop);
        SoundHardwareSample* sample = LegacySound_GetSlot(Sound_Data(index)->slot)->sample;
        const ALuint source = sample->sources[sample->next];
        Do("action_sound", Reals({static_cast<double>(index), loop}));
        EXPECT_TRUE(LegacySound_IsPlaying("s.wav", Sound_Data(index)->slot));
        ALint looping = -1;
        alGetSourcei(source, AL_LOOPING, &looping);
        EXPECT_EQ(looping, loop != 0 ? 1 : 0);
        Do("action_end_sound", Reals({static_cast<double>(index)}));
        EXPECT_FALSE(LegacySound_IsPlaying("s.wav", Sound_Data(index)->slot));
    }
    EXPECT_FALSE(trap.Reported());
    Do("action_sound", Reals({99, 0}));
    EXPECT_NE(trap.LastReport().find("Trying to play non-existing sound."), std::string::npos) << trap.LastReport();
    trap.Next();
    Do("action_end_sound", Reals({99}));
    EXPECT_NE(trap.LastReport().find("Trying to stop non-existing sound."), std::string::npos) << trap.LastReport();
}

// Replacing a sound loads the new file into the same index with the sound's kind and preload.
TEST_F(ActionOutput, ReplacingASoundKeepsItsKindAndPreload)
{
    ActionOutputLegacySound sounds;
    const int32_t index = Sound_Add("s.wav", 2, false);
    ASSERT_GE(index, 0);
    RuntimeErrorTrap trap;
    Do("action_replace_sound", {Real(index), Str("t.wav")});
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
    CSoundLegacy* sound = Sound_Data(index);
    ASSERT_NE(sound, nullptr);
    EXPECT_STREQ(sound->fileName, "t.wav");
    EXPECT_EQ(sound->kind, 2);
    EXPECT_FALSE(sound->preload);
    Do("action_replace_sound", {Real(index), Str("gone.wav")});
    EXPECT_NE(trap.LastReport().find("File does not exist."), std::string::npos) << trap.LastReport();
    EXPECT_STREQ(Sound_Data(index)->fileName, "t.wav") << "the sound stays";
    trap.Next();
    Do("action_replace_sound", {Real(index + 3), Str("t.wav")});
    EXPECT_NE(trap.LastReport().find("Trying to replace non-existing resource."), std::string::npos);
}

namespace
{
// An opaque RGBA image of w x h whose pixel (x, y) has red x and green y.
std::string ActionOutputPng(int w, int h)
{
    std::vector<uint8_t> rgba;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            rgba.insert(rgba.end(), {static_cast<uint8_t>(x), static_cast<uint8_t>(y), 0, 255});
    const std::vector<uint8_t> png = TestImages_PngRGBA(w, h, rgba);
    return std::string(png.begin(), png.end());
}

// The services that load sprites and backgrounds from files, installed while alive; at the end
// the sprites and backgrounds go, then the services as they were.
struct ActionOutputFileServices
{
    ActionOutputFileServices()
    {
        Background_InstallHooks();
        SpriteRuntime_InstallHooks();
        SpriteMask_InstallHooks();
    }
    ~ActionOutputFileServices()
    {
        Background_ClearTable();
        Sprite_Release();
        RoomBackgroundSizeHook = nullptr;
        BackgroundBitmapServices = backgroundHooks;
        BackgroundDownloads = downloads;
        SpriteHooks = spriteHooks;
        SpriteFileHooks = spriteFileHooks;
        InstancePrecise = precise;
    }
    const BackgroundBitmapHooks backgroundHooks = BackgroundBitmapServices;
    const BackgroundDownloadServices downloads = BackgroundDownloads;
    const SpriteServices spriteHooks = SpriteHooks;
    const SpriteFileServices spriteFileHooks = SpriteFileHooks;
    const InstancePreciseTests precise = InstancePrecise;
};
} // namespace

// Replacing a sprite or a background loads the file into the same index with the resource's
// own settings: the sprite's frame count from the action, its transparency, smoothing, precise
// collisions and origin; the background's transparency, smoothing and preload.
TEST_F(ActionDrawing, ReplacementLoadsTheFileWithTheResourcesSettings)
{
    GameFolder files{"ActionReplaceGame"};
    ActionOutputFileServices services;
    TempFolder::Write(files.folder.Game() + "/strip.png", ActionOutputPng(16, 4));
    TempFolder::Write(files.folder.Game() + "/small.png", ActionOutputPng(6, 3));
    TempFolder::Write(files.folder.Game() + "/large.png", ActionOutputPng(12, 10));
    RuntimeErrorTrap trap;

    // Two sets of settings, each setting on in one of them.
    for (const bool on : {true, false})
    {
        SCOPED_TRACE(on);
        const int32_t sprite = Sprite_CreateEmpty();
        CSprite* s = Sprite_Get(sprite);
        s->transparent = on;
        s->smooth = !on;
        s->precise = on;
        s->xOrigin = 3;
        s->yOrigin = 1;
        Do("action_replace_sprite", {Real(sprite), Str("strip.png"), Real(2)});
        EXPECT_FALSE(trap.Reported()) << trap.LastReport();
        s = Sprite_Get(sprite);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->numb, 2);
        EXPECT_EQ(s->width, 8);
        EXPECT_EQ(s->height, 4);
        EXPECT_EQ(s->transparent, on);
        EXPECT_EQ(s->smooth, !on);
        EXPECT_EQ(s->precise, on);
        EXPECT_EQ(s->xOrigin, 3);
        EXPECT_EQ(s->yOrigin, 1);

        const int32_t background = Background_Add("small.png", on, !on, on);
        ASSERT_GE(background, 0);
        ASSERT_EQ(Background_Data(background)->GetWidth(), 6);
        Do("action_replace_background", {Real(background), Str("large.png")});
        EXPECT_FALSE(trap.Reported()) << trap.LastReport();
        const CBackground* b = Background_Data(background);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->GetWidth(), 12);
        EXPECT_EQ(b->GetHeight(), 10);
        EXPECT_EQ(b->GetTransparent(), on);
        EXPECT_EQ(b->GetSmooth(), !on);
        EXPECT_EQ(b->GetPreload(), on);
    }
    const int32_t background = Background_Add("small.png", false, false, false);
    Do("action_replace_background", {Real(background), Str("gone.png")});
    EXPECT_NE(trap.LastReport().find("File does not exist."), std::string::npos) << trap.LastReport();
    EXPECT_EQ(Background_Data(background)->GetWidth(), 6) << "the background stays";
}

// With the newer sound system chosen, the sound actions play the sound as a voice (looping or
// not) and stop every voice of it.
TEST(ActionOutputNewAudio, SoundActionsPlayAndStopVoicesOfTheSound)
{
    PreparedGame game(true);
    ASSERT_TRUE(game.prepared);
    Function_Action_Register(); // beside the sound built-ins the game has
    const int32_t buffer = testbuffers::FilledBuffer(3200);
    const double sound = testbuiltins::CallReal("audio_create_buffer_sound",
                                                {Real(buffer), Real(4), Real(16000), Real(0), Real(0), Real(0)});
    ASSERT_GE(sound, 0);
    for (const double loop : {1.0, 0.0})
    {
        SCOPED_TRACE(loop);
        const int32_t voiceId = g_AudioNextVoiceId;
        ScriptValue r = testbuiltins::CallBuiltin("action_sound", {Real(sound), Real(loop)});
        EXPECT_TRUE(r.Is(ValueKind::Undefined));
        const CAudioVoice* voice = Audio_FindVoiceById(voiceId);
        ASSERT_NE(voice, nullptr);
        EXPECT_EQ(voice->looping, loop != 0 ? 1 : 0);
        EXPECT_EQ(testbuiltins::CallReal("audio_is_playing", {Real(sound)}), 1.0);
        testbuiltins::CallBuiltin("action_end_sound", {Real(sound)});
        EXPECT_EQ(testbuiltins::CallReal("audio_is_playing", {Real(sound)}), 0.0);
    }
    testbuiltins::CallBuiltin("audio_free_buffer_sound", {Real(sound)});
    Buffer_Delete(buffer);
    Function_Clear();
}

// The snapshot action saves the screen as a PNG into the game's save area.
TEST(ActionOutputSnapshot, TheScreenIsSavedIntoTheSaveArea)
{
    GameFolder game("ActionShotGame");
    testactions::ActionTable table;
    CapturedConsole console;
    ASSERT_TRUE(TestDisplay_StartNullFrame(6, 4)); // cleared to red 0x99, green 0x66, blue 0x33
    ScriptValue r = Act("action_snapshot", nullptr, {Str("shots/snap.png")});
    ScriptValue_Release(&r);
    uint32_t width = 0, height = 0;
    const std::vector<uint8_t> pixels = TestImages_ReadPng(game.prefix + "shots/snap.png", &width, &height);
    EXPECT_EQ(width, 6u);
    EXPECT_EQ(height, 4u);
    ASSERT_EQ(pixels.size(), 6u * 4u * 4u);
    EXPECT_EQ((std::vector<int>{pixels[0], pixels[1], pixels[2], pixels[3]}), (std::vector<int>{0x99, 0x66, 0x33, 0xFF}));
    End_Frame(false);
    TestDisplay_Reset();
}

// The sleep action with its redraw switch on draws the room (its drawing makes the application
// surface) and shows the frame before it waits, then opens the next frame for the rest of the
// step; with the switch off nothing is drawn or shown.
TEST(ActionOutputSleep, TheRedrawDrawsTheRoomShowsItAndOpensTheNextFrame)
{
    testactions::ActionTable table;
    CapturedConsole console;
    TestClock clock;
    ASSERT_TRUE(TestDisplay_StartNullFrame(8, 8));
    Surface_Reset();
    ApplicationSurfaceId = -1;
    RoomFrame_Reset();
    CRoom room;
    room.width = 8;
    room.height = 8;
    CurrentRoom = &room;
    ScriptValue r = Act("action_sleep", nullptr, Reals({0, 0}));
    ScriptValue_Release(&r);
    EXPECT_EQ(gfx::NullDevice_SyncInterval(GR_Render_Device()), -1) << "nothing presented";
    EXPECT_EQ(ApplicationSurfaceId, -1) << "nothing drawn";
    r = Act("action_sleep", nullptr, Reals({0, 1}));
    ScriptValue_Release(&r);
    EXPECT_GE(ApplicationSurfaceId, 0) << "the room was drawn";
    EXPECT_GE(gfx::NullDevice_SyncInterval(GR_Render_Device()), 0) << "the frame was presented";
    EXPECT_TRUE(g_Display.frameOpen) << "the next frame is open";
    CurrentRoom = nullptr;
    End_Frame(false);
    Surface_Reset();
    ApplicationSurfaceId = -1;
    RoomFrame_Reset();
    Cameras_Reset();
    GR_Transform_Reset();
    TestDisplay_Reset();
}

namespace
{
// Every vertex the fixture's device drew since the last look.
struct ActionOutputExtent
{
    size_t vertices = 0;
    float left = 0, top = 0, right = 0, bottom = 0;
};
ActionOutputExtent ActionOutputExtentOf(const std::vector<RecordedDraw>& draws)
{
    ActionOutputExtent e;
    for (const RecordedDraw& d : draws)
        for (const ActionOutputVertex& v : ActionOutputVertices(d))
        {
            if (e.vertices++ == 0)
            {
                e.left = e.right = v.x;
                e.top = e.bottom = v.y;
            }
            e.left = std::min(e.left, v.x), e.right = std::max(e.right, v.x);
            e.top = std::min(e.top, v.y), e.bottom = std::max(e.bottom, v.y);
        }
    return e;
}
} // namespace

// The score and lives actions draw their caption followed by their own number.
TEST_F(ActionDrawing, ScoreAndLivesDrawTheCaptionAndTheirNumber)
{
    BuiltinGlobals.score = 1234;
    BuiltinGlobals.lives = 7;
    const struct
    {
        const char* name;
        const char* caption;
        size_t characters;
    } cases[] = {
        {"action_draw_score", "Sc", 6}, // "Sc1234"
        {"action_draw_life", "Li", 3},  // "Li7"
    };
    for (const auto& c : cases)
    {
        Do(c.name, {Real(10), Real(20), Str(c.caption)});
        EXPECT_EQ(ActionOutputExtentOf(Draws()).vertices, 6 * c.characters) << c.name;
    }
}

// The transformed text is scaled across and down by its two scales and turned by its angle.
TEST_F(ActionDrawing, TransformedTextIsScaledAndTurned)
{
    const struct
    {
        double xscale, yscale, angle;
        float width, height;
    } cases[] = {
        {1, 1, 0, 16, 12}, // two characters of the built-in font, 8 across and 12 down each
        {3, 1, 0, 48, 12},
        {1, 2, 0, 16, 24},
        {3, 1, 90, 12, 48},
    };
    for (const auto& c : cases)
    {
        Do("action_draw_text_transformed", {Str("ab"), Real(100), Real(100), Real(c.xscale), Real(c.yscale), Real(c.angle)});
        const ActionOutputExtent e = ActionOutputExtentOf(Draws());
        ASSERT_EQ(e.vertices, 12u);
        EXPECT_NEAR(e.right - e.left, c.width, 1e-3) << c.xscale << " " << c.yscale << " " << c.angle;
        EXPECT_NEAR(e.bottom - e.top, c.height, 1e-3) << c.xscale << " " << c.yscale << " " << c.angle;
    }
}

// A sprite is drawn opaque, in the frame given, or in self's current frame for a negative one.
TEST_F(ActionDrawing, SpriteIsDrawnOpaqueInTheFrameGivenOrSelfsFrame)
{
    ActionOutputActor actor(&room);
    const int32_t index = ActionOutputSprite();
    CSprite* sprite = Sprite_Get(index);
    // A second frame with a texture of its own.
    std::vector<uint8_t> pixels(8 * 4 * 4, 128);
    sprite->frameTextures = static_cast<int32_t*>(
        MemoryManager::Realloc(sprite->frameTextures, 2 * sizeof(int32_t), __FILE__, __LINE__));
    sprite->frameTextures[1] = GR_Texture_CreateFromData(8, 4, pixels.data(), static_cast<int32_t>(pixels.size()));
    sprite->numb = 2;
    sprite->textureCount = 2;
    GR_SetViewArea(0, 0, 640, 480, 0);
    GR_InvalidateCullRect();
    const auto textureOf = [&](double subimage)
    {
        ActionOutputDo(actor.self, false, "action_draw_sprite", Reals({static_cast<double>(index), 10, 20, subimage}));
        std::vector<RecordedDraw> draws = Draws();
        EXPECT_EQ(draws.size(), 1u);
        if (draws.empty()) return gfx::GfxTexture{};
        for (const ActionOutputVertex& v : ActionOutputVertices(draws[0]))
            EXPECT_EQ(v.colour, 0xFFFFFFFFu) << "white at full alpha";
        return draws[0].texture0;
    };
    const uint32_t first = textureOf(0).id, second = textureOf(1).id;
    ASSERT_NE(first, second);
    actor.self->image_index = 1;
    EXPECT_EQ(textureOf(-1).id, second);
    actor.self->image_index = 0;
    EXPECT_EQ(textureOf(-1).id, first);
}

// The shape actions: a rectangle or an ellipse is an outline for a positive switch and filled
// otherwise; the ellipse's gradient runs from the centre's colour to the edge's; the line and
// the arrow run between their two points, the arrow's head as large as its size.
TEST_F(ActionDrawing, ShapeActionsDrawTheirOutlinesFillsAndColours)
{
    const struct
    {
        const char* name;
        double outline;
        bool filled;
    } kinds[] = {
        {"action_draw_rectangle", 1, false}, {"action_draw_rectangle", 0, true}, {"action_draw_rectangle", -1, true},
        {"action_draw_ellipse", 1, false},   {"action_draw_ellipse", 0, true},
    };
    for (const auto& k : kinds)
    {
        Do(k.name, Reals({10, 20, 50, 40, k.outline}));
        const std::vector<RecordedDraw> draws = Draws();
        ASSERT_FALSE(draws.empty()) << k.name << " " << k.outline;
        for (const RecordedDraw& d : draws)
            EXPECT_EQ(d.primitive == gfx::GfxPrimitive::TriangleList, k.filled) << k.name << " " << k.outline;
    }

    Do("action_draw_ellipse_gradient", Reals({10, 20, 50, 40, 255, 65280}));
    std::vector<RecordedDraw> draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    bool centreSeen = false;
    for (const ActionOutputVertex& v : ActionOutputVertices(draws[0]))
    {
        const bool centre = std::abs(v.x - 30) < 1.5f && std::abs(v.y - 30) < 1.5f;
        centreSeen = centreSeen || centre;
        EXPECT_EQ(v.colour, ActionOutputWord(centre ? 255u : 65280u)) << v.x << "," << v.y;
    }
    EXPECT_TRUE(centreSeen);

    Do("action_draw_line", Reals({10, 20, 50, 30}));
    ActionOutputExtent e = ActionOutputExtentOf(Draws());
    EXPECT_NEAR(e.left, 10, 1.01);
    EXPECT_NEAR(e.right, 50, 1.01);
    EXPECT_NEAR(e.top, 20, 1.01);
    EXPECT_NEAR(e.bottom, 30, 1.01);

    // A level arrow ends at its second point; its head is as wide as its size makes it.
    float heads[2] = {};
    for (int i = 0; i < 2; ++i)
    {
        Do("action_draw_arrow", Reals({10, 100, 80, 100, i == 0 ? 4.0 : 12.0}));
        e = ActionOutputExtentOf(Draws());
        heads[i] = e.bottom - e.top;
        EXPECT_NEAR(e.right, 80, 1.01) << i;
    }
    EXPECT_GT(heads[0], 0.0f);
    EXPECT_NEAR(heads[1], 3 * heads[0], 1e-3);
}

// The health bar fills from its left edge as far as the health goes.
TEST_F(ActionDrawing, HealthBarFillsFromTheLeft)
{
    for (const double health : {25.0, 60.0})
    {
        BuiltinGlobals.health = health;
        Do("action_draw_health", Reals({0, 0, 100, 10, 0, 13}));
        const std::vector<RecordedDraw> draws = Draws();
        ASSERT_EQ(draws.size(), 2u);
        const ActionOutputExtent bar = ActionOutputExtentOf({draws[0]});
        EXPECT_NEAR(bar.left, 0, 1.01) << health;
        EXPECT_NEAR(bar.right, health, 1.5) << health;
    }
}

// The font action sets a font the game has as the one later text is drawn in.
TEST_F(ActionDrawing, FontActionSetsAFontOfTheGame)
{
    const int32_t font = Font_AddSprite(ActionOutputSprite(), 32, false, 0);
    ASSERT_GE(font, 0);
    Do("action_font", Reals({static_cast<double>(font), 1}));
    EXPECT_EQ(Text_GetFont(), font);
    EXPECT_EQ(Text_GetHAlign(), 1);
    Do("action_font", Reals({-1, 0}));
    EXPECT_EQ(Text_GetFont(), -1);
}

// Each type action sets its values on the slot's type. The slots here are made in an order that
// gives slot 3 a type whose id is not 3, so that a slot number taken for a type id shows.
TEST_F(ActionOutput, TypeActionsSetTheirValuesOnTheSlotsType)
{
    Do("action_parttype_life", Reals({5, 1, 1}));
    Do("action_parttype_create", Reals({3, 2, -1, 0.5, 1.5, 0.25}));
    const int32_t id = ActionParticles.types[3];
    ASSERT_NE(id, 3);
    const CParticleType* t = ParticleType_Get(id);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->shape, 2);
    EXPECT_EQ(t->sprite, -1);
    EXPECT_EQ(t->animate, 1);
    EXPECT_EQ(t->stretch, 0);
    EXPECT_EQ(t->randomImage, 0);
    EXPECT_FLOAT_EQ(t->sizeMin, 0.5f);
    EXPECT_FLOAT_EQ(t->sizeMax, 1.5f);
    EXPECT_FLOAT_EQ(t->sizeIncrease, 0.25f);

    Do("action_parttype_create_old", Reals({3, 4, 0.2, 0.4, 255, 65280}));
    EXPECT_EQ(t->shape, 4);
    EXPECT_FLOAT_EQ(t->sizeMin, 0.2f);
    EXPECT_FLOAT_EQ(t->sizeMax, 0.4f);
    EXPECT_FLOAT_EQ(t->sizeIncrease, 0.0f);
    EXPECT_EQ(t->colourMode, 1);
    EXPECT_EQ(t->colour[0], 255);
    EXPECT_EQ(t->colour[1], 65280);

    // Colour kind 0 mixes the two colours; any other changes from the first to the second.
    const struct
    {
        double kind;
        int32_t mode;
    } kinds[] = {{0, 5}, {1, 1}, {2, 1}};
    for (const auto& k : kinds)
    {
        Do("action_parttype_color", Reals({3, k.kind, 16711680, 65535, 0.25, 0.75}));
        EXPECT_EQ(t->colourMode, k.mode) << k.kind;
        EXPECT_EQ(t->colour[0], 16711680) << k.kind;
        EXPECT_EQ(t->colour[1], 65535) << k.kind;
        EXPECT_FLOAT_EQ(t->alpha1, 0.25f) << k.kind;
        EXPECT_FLOAT_EQ(t->alpha3, 0.75f) << k.kind;
    }

    Do("action_parttype_speed", Reals({3, 1, 2, 30, 60, 0.5}));
    EXPECT_FLOAT_EQ(t->speedMin, 1.0f);
    EXPECT_FLOAT_EQ(t->speedMax, 2.0f);
    EXPECT_FLOAT_EQ(t->directionMin, 30.0f);
    EXPECT_FLOAT_EQ(t->directionMax, 60.0f);

    Do("action_parttype_gravity", Reals({3, 0.3, 270}));
    EXPECT_FLOAT_EQ(t->gravityAmount, 0.3f);
    EXPECT_FLOAT_EQ(t->gravityDirection, 270.0f);

    // Secondary particles name slots: slot 5's type, and none for a number outside the slots.
    Do("action_parttype_secondary", Reals({3, 5, 2, 20, 4}));
    EXPECT_EQ(t->stepType, ActionParticles.types[5]);
    EXPECT_EQ(t->stepCount, 2);
    EXPECT_EQ(t->deathType, -1);
    EXPECT_EQ(t->deathCount, 4);
    Do("action_parttype_secondary", Reals({3, 20, 1, 5, 1}));
    EXPECT_EQ(t->stepType, -1);
    EXPECT_EQ(t->deathType, ActionParticles.types[5]);

    // A burst and a stream make particles of the slot's type.
    Do("action_partemit_create", Reals({0, 0, 10, 20, 10, 20}));
    Do("action_partemit_burst", Reals({0, 3, 4}));
    const CParticleSystem* system = ParticleSystem_Get(ActionParticles.system);
    ASSERT_EQ(system->count, 4);
    for (int32_t i = 0; i < system->count; ++i)
        EXPECT_EQ(system->particles[i].type, id) << i;
}

// The emitter action sets the slot's emitter's region and shape, on the same emitter each time;
// a stream is set to run with the frames (it makes no particle at once); making the system again
// empties it.
TEST_F(ActionOutput, EmitterActionsSetTheRegionAndTheStream)
{
    Do("action_parttype_life", Reals({6, 5, 5}));
    Do("action_partemit_create", Reals({2, 1, 10, 20, 30, 40}));
    const int32_t emitter = ActionParticles.emitters[2];
    Do("action_partemit_create", Reals({2, 3, 11, 21, 31, 41}));
    EXPECT_EQ(ActionParticles.emitters[2], emitter);
    EXPECT_EQ(ParticleEmitter_Count(), 1);
    const CParticleSystem* system = ParticleSystem_Get(ActionParticles.system);
    ASSERT_NE(system, nullptr);
    const CParticleEmitter& e = system->emitters[emitter];
    EXPECT_EQ(e.xmin, 11.0f);
    EXPECT_EQ(e.xmax, 21.0f);
    EXPECT_EQ(e.ymin, 31.0f);
    EXPECT_EQ(e.ymax, 41.0f);
    EXPECT_EQ(e.shape, 3);
    EXPECT_EQ(e.distribution, 0);

    Do("action_partemit_stream", Reals({2, 6, 3}));
    EXPECT_EQ(system->count, 0);
    EXPECT_EQ(e.streamCount, 3);
    EXPECT_EQ(e.streamType, ActionParticles.types[6]);

    Do("action_partemit_burst", Reals({2, 6, 5}));
    ASSERT_EQ(system->count, 5);
    Do("action_partsyst_create", Reals({0}));
    EXPECT_EQ(ParticleSystem_Get(ActionParticles.system)->count, 0);
}

// The action system outlives the room: with version-2 game data, the end of the room destroys
// the systems made for it but keeps this one.
TEST_F(ActionOutput, TheActionSystemOutlivesTheRoom)
{
    Runner.version2Data = true;
    const char* const makers[] = {"action_parttype_life", "action_partemit_create", "action_partsyst_create"};
    for (const char* maker : makers)
    {
        Do(maker, Reals({0, 10, 20, 0, 1, 0}));
        const int32_t system = ActionParticles.system;
        EXPECT_NE(system, -1) << maker;
        ParticleSystem_RoomEnd();
        EXPECT_TRUE(ParticleSystem_Exists(system)) << maker;
        Do("action_partsyst_destroy", {});
    }
    Runner.version2Data = false;
}
