// Consoles: where the debug, release and start-up log consoles send their text.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "Files/Support/Support_Console.h"
#include "tests/support/TestConsole.h"

namespace
{
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string TempPath(const char* name)
{
    return ::testing::TempDir() + name + std::to_string(::getpid());
}
} // namespace

TEST(Consoles, OutputFilesGetOnlyTheirOwnConsoleLines)
{
    CapturedConsole capture;
    std::string out = TempPath("release.log"), dbg = TempPath("debug.log");
    std::remove(out.c_str());
    std::remove(dbg.c_str());
    Console_SetOutputFile(out.c_str());
    Console_SetDebugOutputFile(dbg.c_str());

    ReleaseConsole->Printf("release %d\n", 1);
    DebugConsole->Printf("debug %s\n", "two");
    StartupConsole->Printf("Create Window\n");

    EXPECT_EQ(ReadFile(out), "release 1\n");
    EXPECT_EQ(ReadFile(dbg), "debug two\n");
    EXPECT_EQ(capture.Text(), "release 1\ndebug two\n");

    // "-debugoutput" switches the start-up log on, written like debug-console lines.
    Console_EnableStartupLog();
    StartupConsole->Printf("Init Graphics\n");
    EXPECT_EQ(ReadFile(dbg), "debug two\nInit Graphics\n");
    EXPECT_TRUE(capture.Contains("Init Graphics\n"));

    Console_Reset();
    StartupConsole->Printf("dropped\n");
    DebugConsole->Printf("after reset\n");
    EXPECT_FALSE(capture.Contains("dropped"));
    EXPECT_EQ(ReadFile(dbg), "debug two\nInit Graphics\n");
    std::remove(out.c_str());
    std::remove(dbg.c_str());
}

TEST(Consoles, Version2DataNormalisesLineBreaks)
{
    CapturedConsole capture;
    Console_SetVersion2(true);
    ReleaseConsole->Printf("a\r\nb\n\rc\n");
    EXPECT_EQ(capture.Text(), "a\nb\nc\n");
    Console_SetVersion2(false);
    capture.Clear();
    ReleaseConsole->Printf("a\r\n");
    EXPECT_EQ(capture.Text(), "a\r\n");
    ReleaseConsole->Printf(nullptr);
    EXPECT_EQ(capture.Text(), "a\r\n");
}

// ---- Runner state and the debug overlay ---------------------------------------------------------

#include "Files/Code/Code_Main.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/Runner/Runner_CommandLine.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "tests/support/TestClock.h"

TEST(RunnerState, ResetGivesTheHealthCaption)
{
    Runner_ResetState();
    ASSERT_NE(BuiltinGlobals.captionHealth, nullptr);
    EXPECT_STREQ(BuiltinGlobals.captionHealth->text, "Health: ");
    EXPECT_EQ(BuiltinGlobals.captionScore, nullptr);
    Variable_BuiltIn_ResetGlobals();
}

TEST(DebugOverlay, TimingBars)
{
    TestClock clock;
    clock.SetStep(0);
    DebugOverlay_Reset();
    CommandLine.debugOverlayFlags = 0;
    DebugOverlay_StartFrame();
    for (int i = 0; i < DEBUG_OVERLAY_MAX_BARS + 5; ++i) DebugOverlay_BeginTiming(0xFF00FF00u, "bar");
    EXPECT_EQ(DebugOverlay.count, DEBUG_OVERLAY_MAX_BARS) << "bars past 1024 are ignored";
    for (int i = 0; i < DEBUG_OVERLAY_MAX_BARS + 5; ++i) DebugOverlay_EndTiming();
    EXPECT_EQ(DebugOverlay.depth, 0);

    // The fps shown is the previous frame's; a frame that took no time keeps the figures.
    DebugOverlay_StartFrame();
    clock.Advance(20000);
    DebugOverlay_EndFrame();
    EXPECT_EQ(DebugOverlay.fps, 50);
    EXPECT_EQ(DebugOverlay.fpsShown, 0);
    DebugOverlay_StartFrame();
    clock.Advance(10000);
    DebugOverlay_EndFrame();
    EXPECT_EQ(DebugOverlay.fps, 100);
    EXPECT_EQ(DebugOverlay.fpsShown, 50);
    EXPECT_EQ(DebugOverlay.fpsMax, 0); // the lowest and highest rates wait for the first 100 frames
    DebugOverlay.frames = 200;
    DebugOverlay_StartFrame();
    DebugOverlay_EndFrame();
    EXPECT_EQ(DebugOverlay.fps, 100);
    EXPECT_FALSE(DebugOverlay.started);
    DebugOverlay_StartFrame();
    clock.Advance(25000);
    DebugOverlay_EndFrame();
    EXPECT_GT(DebugOverlay.fpsMax, 0);
    EXPECT_EQ(DebugOverlay.fpsMin, DebugOverlay.fpsMax);
}

TEST(DebugOverlay, HeaderPanelClicks)
{
    Window_Reset(); // base size 640 x 480
    DebugOverlay_Reset();
    CommandLine.debugOverlayFlags = 0;
    // The opening sequence: cells (0,0) (9,0) (0,0) (9,0) (9,9) (0,9) (5,5).
    const int open[][2] = {{10, 10}, {630, 10}, {10, 10}, {630, 10}, {630, 470}, {10, 470}, {330, 250}};
    for (auto& c : open) DebugOverlay_HandleClick(c[0], c[1]);
    EXPECT_EQ(CommandLine.debugOverlayFlags & 1, 1);

    const int expand[][2] = {{10, 470}, {630, 470}, {10, 470}, {630, 470}, {10, 10}, {630, 10}, {330, 250}, {330, 250}};
    for (auto& c : expand) DebugOverlay_HandleClick(c[0], c[1]);
    EXPECT_EQ(CommandLine.debugOverlayFlags & 8, 8);
    DebugOverlay_HandleClick(20, 15); // FPS switch
    EXPECT_EQ(CommandLine.debugOverlayFlags & 2, 2);
    DebugOverlay_HandleClick(20, 35); // AUDIO switch
    EXPECT_EQ(CommandLine.debugOverlayFlags & 0x10, 0x10);
    // CLOSE hides the panel and collapses it.
    DebugOverlay_HandleClick(600, 90);
    EXPECT_EQ(CommandLine.debugOverlayFlags & (1 | 8), 0);

    // A wrong cell restarts a sequence; clicks outside the grid are ignored.
    for (int i = 0; i < 6; ++i) DebugOverlay_HandleClick(open[i][0], open[i][1]);
    DebugOverlay_HandleClick(-5, 900);
    DebugOverlay_HandleClick(330, 250);
    EXPECT_EQ(CommandLine.debugOverlayFlags & 1, 1);
    DebugOverlay_HandleClick(600, 90);
    for (int i = 0; i < 6; ++i) DebugOverlay_HandleClick(open[i][0], open[i][1]);
    DebugOverlay_HandleClick(330, 10);
    DebugOverlay_HandleClick(330, 250);
    EXPECT_EQ(CommandLine.debugOverlayFlags & 1, 0);

    // A tap one cell away from the expected one, either way, still counts; CLOSE's area starts
    // at y 81.
    DebugOverlay_Reset();
    const int nearTaps[][2] = {{74, 58}, {522, 58}, {74, 58}, {522, 58}, {522, 394}, {74, 394}, {394, 202}};
    for (auto& c : nearTaps) DebugOverlay_HandleClick(c[0], c[1]);
    EXPECT_EQ(CommandLine.debugOverlayFlags & 1, 1);
    DebugOverlay_HandleClick(600, 80);
    EXPECT_EQ(CommandLine.debugOverlayFlags & 1, 1);
    DebugOverlay_HandleClick(600, 81);
    EXPECT_EQ(CommandLine.debugOverlayFlags & 1, 0);
    CommandLine.debugOverlayFlags = 0;
}

TEST(DebugOverlay, CloseClickRestartsTheExpandingSequence)
{
    Window_Reset(); // base size 640 x 480
    DebugOverlay_Reset();
    CommandLine.debugOverlayFlags = 1; // header shown, collapsed
    const int openTaps[][2] = {{10, 10}, {630, 10}, {10, 10}, {630, 10}, {630, 470}, {10, 470}, {330, 250}};
    const int expandTaps[][2] = {{10, 470}, {630, 470}, {10, 470}, {630, 470},
                                 {10, 10},  {630, 10},  {330, 250}, {330, 250}};
    // Three taps of the expanding sequence, then CLOSE: the CLOSE click goes on to the
    // collapsed panel's sequence, where it is a wrong cell and restarts it.
    for (int i = 0; i < 3; ++i) DebugOverlay_HandleClick(expandTaps[i][0], expandTaps[i][1]);
    DebugOverlay_HandleClick(600, 90);
    EXPECT_EQ(CommandLine.debugOverlayFlags & (1 | 8), 0);
    for (auto& c : openTaps) DebugOverlay_HandleClick(c[0], c[1]);
    ASSERT_EQ(CommandLine.debugOverlayFlags & 1, 1);
    // The last five taps alone do not complete it; the whole sequence from its start does.
    for (int i = 3; i < 8; ++i) DebugOverlay_HandleClick(expandTaps[i][0], expandTaps[i][1]);
    EXPECT_EQ(CommandLine.debugOverlayFlags & 8, 0);
    for (auto& c : expandTaps) DebugOverlay_HandleClick(c[0], c[1]);
    EXPECT_EQ(CommandLine.debugOverlayFlags & 8, 8);
    CommandLine.debugOverlayFlags = 0;
    DebugOverlay_Reset();
}

TEST(DebugOverlay, TextWidth)
{
    EXPECT_EQ(DebugOverlay_TextWidth("abc", 2), 16);
    EXPECT_EQ(DebugOverlay_TextWidth("abc", 100), 24);
    // Without the font texture text is measured, not drawn; a tab goes to the next 64.
    EXPECT_EQ(DebugOverlay_DrawText(3.7f, 0, 1, 1, 0xFFFFFFFFu, "a\tb", 100), 64 + 8 - 3);
}

#include "Files/Graphics_API/VertexBuilderM.h"
#include "tests/support/TestDisplay.h"

TEST(DebugOverlay, BarsAndHeaderGoIntoTheBatch)
{
    TestDisplay_Reset();
    DebugOverlay_Reset();
    DebugOverlay_SetServices({}); // no font texture (a runner run earlier in the process sets one)
    CommandLine.debugOverlayFlags = 1 | 2 | 8;
    int64_t before = GR_Batch_Counters().reservations;
    DebugOverlay_StartFrame();
    DebugOverlay_BeginTiming(0xFFFF0000u, "step");
    DebugOverlay_EndTiming();
    DebugOverlay_EndFrame();
    // Bars: the frame, "Total", "step" and five ticks; the header: its panel. Text without the
    // font texture reserves nothing.
    EXPECT_EQ(GR_Batch_Counters().reservations - before, 3 + 5 + 1);

    // With the font texture the fps line's glyphs go in too: the outline four times, then the
    // text, one reservation each.
    DebugOverlayServices services{};
    services.fontTexture = [] { return reinterpret_cast<DeviceTexture*>(0x1000); };
    DebugOverlay_SetServices(services);
    CommandLine.debugOverlayFlags = 2;
    before = GR_Batch_Counters().reservations;
    DebugOverlay_StartFrame();
    DebugOverlay_EndFrame();
    EXPECT_EQ(GR_Batch_Counters().reservations - before, 2 + 5 + 5);
    DebugOverlay_SetServices({});
    CommandLine.debugOverlayFlags = 0;
    TestDisplay_Reset();
}

#include "Files/Font/Font_BuiltinGlyphs.h"
#include "Files/Object/Object_Class.h"
#include "Files/Runner/Runner_Form.h"
#include "host/gfx/gfx_null.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestGameData.h"

namespace
{
gfx::GfxDevice* OverlayNullDevice()
{
    return gfx::CreateNullDevice(gfx::NullDeviceOptions{});
}
DeviceTexture* s_overlayFont = nullptr;

// The text lines of the last draw, read back from its glyph quads by their texture
// coordinates (one line per top edge, top to bottom; spaces draw nothing and are absent).
std::vector<std::string> DrawnLines()
{
    const gfx::NullDrawRecord* draw = gfx::NullDevice_LastDraw(GR_Render_Device());
    uint32_t bytes = 0;
    if (!draw) return {};
    const uint8_t* data = gfx::NullDevice_BufferData(GR_Render_Device(), draw->vertexBuffer, &bytes);
    std::vector<std::pair<float, std::string>> lines;
    if (!data) return {};
    const auto* v = reinterpret_cast<const GR_VertexTextured*>(data + draw->byteOffset);
    for (uint32_t i = 0; i + 6 <= draw->vertexCount; i += 6)
    {
        char c = '?';
        for (int code = 33; code <= 136; ++code)
        {
            const BuiltinGlyphRect g = BuiltinGlyphs_Overlay(static_cast<uint8_t>(code));
            if (v[i].u * 256.0f == g.x && v[i].v * 128.0f == g.y) c = static_cast<char>(code);
        }
        if (lines.empty() || lines.back().first != v[i].y) lines.push_back({v[i].y, ""});
        lines.back().second += c;
    }
    std::vector<std::string> out;
    for (auto& l : lines) out.push_back(l.second);
    return out;
}
} // namespace

TEST(DebugOverlay, HeaderPanelLines)
{
    TestDisplay_Reset();
    GR_Display_SetDeviceFactory(OverlayNullDevice, false);
    GR_Display_InstallHooks();
    ASSERT_TRUE(GR_Display_Init(nullptr, 640, 480, 0));
    s_overlayFont = GR_D3D_CreateTexture(OVERLAY_FONT_WIDTH, OVERLAY_FONT_HEIGHT, 0, 0, 6);
    DebugOverlayServices services{};
    services.fontTexture = [] { return s_overlayFont; };
    DebugOverlay_SetServices(services);
    DebugOverlay_Reset();
    CommandLine.debugOverlayFlags = 1;

    // A game whose file name, display name and version differ; with marker, one object's
    // sprite word carries the top bit.
    const struct
    {
        bool marker;
        const char* banner;
    } cases[] = {{false, "TobrinGamesRunnerv1.0(999)[local]"}, {true, "TobrinGamesRunnerv1.0(999)[local]*"}};
    for (const auto& c : cases)
    {
        SpriteTopBitSeen = false; // the loader only ever sets it; a game loaded earlier may have
        TestCode code;
        GameDataDescription d = TestGameData::Describe();
        d.general.fileName = "lakeside";
        d.general.displayName = "Lakeside Tale";
        d.writeOptions = true;
        d.options.constants = {{"VersionMajor", "2"}, {"VersionMinor", "5"}};
        GDObject object = TestGameData_Object("o_marked");
        if (c.marker) object.sprite = static_cast<int32_t>(0x80000005u);
        d.objects = {object};
        TestGameData game;
        ASSERT_TRUE(game.Load(GameData_Write(d)));
        // The batch's first reservation grows its buffer and draws apart: one frame settles
        // it, so that the next frame draws its three header lines together.
        for (int frame = 0; frame < 2; ++frame)
        {
            DebugOverlay_StartFrame();
            DebugOverlay_EndFrame();
        }
        const std::vector<std::string> expected{c.banner, "Game:lakesidev2.5", "CLOSE"};
        EXPECT_EQ(DrawnLines(), expected) << c.marker;
    }
    // A centred line starts at (width + 1 - its width) / 2: "ab", 16 wide, across 41 at 13.
    DebugOverlay_BeginDraw();
    DebugOverlay_PrintCentred(0, 41, 0xFFFFFFFFu, "ab");
    DebugOverlay_EndDraw();
    const gfx::NullDrawRecord* draw = gfx::NullDevice_LastDraw(GR_Render_Device());
    uint32_t bytes = 0;
    const uint8_t* data = draw ? gfx::NullDevice_BufferData(GR_Render_Device(), draw->vertexBuffer, &bytes) : nullptr;
    EXPECT_NE(data, nullptr);
    if (data)
    {
        EXPECT_EQ(reinterpret_cast<const GR_VertexTextured*>(data + draw->byteOffset)->x, 13.0f);
    }

    SpriteTopBitSeen = false;
    CommandLine.debugOverlayFlags = 0;
    DebugOverlay_SetServices({});
    GR_D3D_DestroyTexture(s_overlayFont);
    s_overlayFont = nullptr;
    TestDisplay_Reset();
}

TEST(DebugOverlay, QuarterTicksLieInFrontOfTheBars)
{
    TestDisplay_Reset();
    GR_Display_SetDeviceFactory(OverlayNullDevice, false);
    GR_Display_InstallHooks();
    ASSERT_TRUE(GR_Display_Init(nullptr, 640, 480, 0));
    DebugOverlay_SetServices({}); // no font: the fps line draws nothing, the last tick draws last
    DebugOverlay_Reset();
    CommandLine.debugOverlayFlags = 2;
    DebugOverlay_StartFrame();
    DebugOverlay_EndFrame();

    const gfx::NullDrawRecord* draw = gfx::NullDevice_LastDraw(GR_Render_Device());
    ASSERT_NE(draw, nullptr);
    ASSERT_EQ(draw->vertexCount, 4u);
    uint32_t bytes = 0;
    const uint8_t* data = gfx::NullDevice_BufferData(GR_Render_Device(), draw->vertexBuffer, &bytes);
    ASSERT_NE(data, nullptr);
    const auto* v = reinterpret_cast<const GR_VertexColour*>(data + draw->byteOffset);
    // The tick at the base width, from y 8 to y 20.
    EXPECT_FLOAT_EQ(v[0].x, 640.0f);
    EXPECT_FLOAT_EQ(v[0].y, 8.0f);
    EXPECT_FLOAT_EQ(v[3].y, 20.0f);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(v[i].z, 0.4f) << i;

    CommandLine.debugOverlayFlags = 0;
    TestDisplay_Reset();
}
