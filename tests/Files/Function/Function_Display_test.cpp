// The display and window built-ins, called through the built-in table over an offscreen window
// and the null graphics device: their rows in the drawing family, timing method and sleep
// margin, mode changes, display reset, window size, colour, caption and visible rectangles.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "Files/Base/Common.h"
#include "Files/Code/Code_Function.h"
#include "Files/Function/Function_Graphics.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/Graphics_API/Graphics_DisplayM.h"
#include "Files/IO/IO_Events.h"
#include "Files/IO/IO_Main.h"
#include "Files/Option/Option_Main.h"
#include "Files/Runner/Runner_Form.h"
#include "host/gfx/gfx_null.h"
#include "host/window/window.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestDisplay.h"
#include "tests/support/TestGraphicsFamily.h"
#include "tests/support/TestValues.h"

namespace
{
using testbuiltins::CallBuiltin;
using testbuiltins::CallReal;
using testbuiltins::CallText;
using testvalues::Real;
using testvalues::Str;

// Factory with the default null device options, for tests where the size of the desktop does not
// matter. It is a plain function because GR_Display_SetDeviceFactory is handed its name.
gfx::GfxDevice* DisplayBuiltinsNullDevice()
{
    return gfx::CreateNullDevice(gfx::NullDeviceOptions{});
}

// The drawing family registered; an offscreen window of 320 x 200 when the machine can make
// one (window tests skip otherwise); the null device for the display reset.
struct DisplayBuiltins : ::testing::Test
{
    // Display, timing, input, options and the built-in table are global, so every test begins by
    // resetting them. The table is cleared before registration so that the drawing family is not
    // added behind rows left by an earlier test.
    void SetUp() override
    {
        TestDisplay_Reset();
        Timing_Reset();
        IO_Reset();
        Options_Init();
        Function_Clear();
        Function_Graphics_Register();
    }
    void TearDown() override
    {
        // Only tests that called MakeWindow have a handle here; the others, and those that
        // skipped, leave it null.
        if (g_WindowHandle) Window_Destroy(g_WindowHandle);
        Function_Clear();
        TestDisplay_Reset();
        Timing_Reset();
        IO_Reset();
    }
    // Returns false instead of skipping by itself: GTEST_SKIP returns only from the function it
    // stands in, so each test that needs a window has to skip in its own body.
    bool MakeWindow()
    {
        // SDL reads this variable when its video subsystem starts, so it has to be set before the
        // window is created. The last argument 1 replaces a value already present in the
        // environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        GameInfo.flags = 0;
        GameInfo.displayName = nullptr;
        Window_Create(320, 200);
        return g_WindowHandle != nullptr;
    }
    // The fatal assertion inside returns from the enclosing function without a value, so this
    // helper has to be void.
    static void StartNullDisplay()
    {
        // The factory goes in before GR_Display_Init, so that the display comes up on the null
        // device and needs no graphics hardware.
        GR_Display_SetDeviceFactory(DisplayBuiltinsNullDevice, false);
        GR_Display_InstallHooks();
        ASSERT_TRUE(GR_Display_Init(nullptr, 32, 32, 0));
    }
};
} // namespace

// Function_Find gives a name's place in the built-in table. Taking the first row's id as the base,
// each later row must sit at base plus its offset, so the third row has firstId + 2; a row missing
// or out of place shifts the ids and shows up by name.
TEST_F(DisplayBuiltins, BothRunsAreRegisteredInOrderAroundTheDrawEventSwitch)
{
    // The family's rows from its first to screen_save, each name with its count: one run, then
    // draw_enable_drawevent, then the other, then the screen saver.
    const auto first = std::begin(kGraphicsFamilyRows);
    const auto last =
        std::find_if(first, std::end(kGraphicsFamilyRows),
                     [](const GraphicsFamilyRow& row) { return std::string(row.name) == "screen_save"; });
    // This has to be fatal: the loop below runs up to and including last, and would read past the
    // table if screen_save were not found.
    ASSERT_NE(last, std::end(kGraphicsFamilyRows));
    int32_t firstId = -1;
    ASSERT_TRUE(Function_Find(first->name, &firstId));
    for (auto row = first; row <= last; ++row)
    {
        int32_t id = -1;
        ASSERT_TRUE(Function_Find(row->name, &id)) << row->name;
        EXPECT_EQ(id, firstId + static_cast<int32_t>(row - first)) << row->name;
        EXPECT_EQ(BuiltinFunctions[id].argumentCount, row->argumentCount) << row->name;
    }
    // Both colour spellings are one function.
    for (const auto& [color, colour] : {std::pair{"window_set_color", "window_set_colour"},
                                        std::pair{"window_get_color", "window_get_colour"}})
    {
        int32_t a = -1, b = -1;
        ASSERT_TRUE(Function_Find(color, &a));
        ASSERT_TRUE(Function_Find(colour, &b));
        // The function pointers are compared, not the ids, because two names can hold separate
        // rows and still run the same code.
        EXPECT_EQ(BuiltinFunctions[a].function, BuiltinFunctions[b].function) << color;
    }
}

TEST_F(DisplayBuiltins, TimingMethodAndSleepMargin)
{
    EXPECT_EQ(CallReal("display_get_timing_method", {}), 1.0) << "vertical blanks on a fresh start";
    // Each call in turn; only 0 and 1 change the method.
    const struct
    {
        double method;
        double reads;
        bool sleepTiming;
    } steps[] = {{2, 1, false}, {0, 0, true}, {5, 0, true}, {-1, 0, true}, {1, 1, false}};
    // The steps share one state, so their order matters. 2 is tried while the method is 1 and
    // leaves 1; 0 switches it; 5 and -1 are then tried against 0 and leave 0; the last step
    // switches back to 1.
    for (const auto& s : steps)
    {
        CallBuiltin("display_set_timing_method", {Real(s.method)});
        EXPECT_EQ(CallReal("display_get_timing_method", {}), s.reads) << s.method;
        // The flag is the inverse of the method: sleep timing is on exactly when the built-in
        // reads 0.
        EXPECT_EQ(g_Display.sleepTiming, s.sleepTiming) << s.method;
    }

    EXPECT_EQ(CallReal("display_get_sleep_margin", {}), 10.0);
    const struct
    {
        double margin;
        double reads;
    } margins[] = {{-5, 4294967291.0}, {0, 0}, {25, 25}, {2147483647.0, 2147483647.0}};
    // The margin is stored as a signed 32-bit value but read back to the script as unsigned. So -5
    // reads as 4294967296 - 5 = 4294967291, while Timing_GetSleepMargin still gives -5. The
    // largest signed value, 2147483647, reads the same both ways.
    for (const auto& m : margins)
    {
        CallBuiltin("display_set_sleep_margin", {Real(m.margin)});
        EXPECT_EQ(CallReal("display_get_sleep_margin", {}), m.reads) << m.margin;
        EXPECT_EQ(Timing_GetSleepMargin(), static_cast<int32_t>(m.margin)) << "the frame sleep reads it";
    }
}

TEST_F(DisplayBuiltins, ModeChangesAnswerZeroAndTheResetKeepsOnlySupportedLevels)
{
    StartNullDisplay();
    // Capturing starts after the display is up, so the count of rebuild lines below covers the
    // calls of this test and not the start of the display.
    CapturedConsole console;
    // The desktop mode is not the game's to change: every change and test answers 0.
    const struct
    {
        const char* name;
        std::vector<double> args;
    } changes[] = {
        {"display_set_size", {800, 600}},         {"display_set_colordepth", {16}},
        {"display_set_frequency", {75}},          {"display_set_all", {800, 600, 60, 32}},
        {"display_test_all", {800, 600, 60, 32}}, {"display_set_size", {0, -1}},
    };
    for (const auto& c : changes)
    {
        std::vector<ScriptValue> args;
        for (double a : c.args)
            args.push_back(Real(a));
        EXPECT_EQ(CallReal(c.name, args), 0.0) << c.name;
    }
    // Each change rebuilds the swap chain at once, although it failed; the test changes nothing.
    size_t rebuilds = 0;
    for (size_t at = console.Text().find("Resizing swap chain"); at != std::string::npos;
         at = console.Text().find("Resizing swap chain", at + 1))
        ++rebuilds;
    // Six calls are made and display_test_all is the one that must not rebuild, which leaves five.
    // The size of 0 x -1 is among the five: the rebuild does not depend on the values being
    // usable.
    EXPECT_EQ(rebuilds, 5u) << console.Text();
    // The rebuilds were done inside the calls, so none may be left waiting for a later frame.
    EXPECT_EQ(g_DisplayResetCountdown, 0);

    // The null device supports 2, 4 and 8 samples; the level is the argument's low byte.
    const struct
    {
        double aa;
        bool vsync;
        int32_t level;
    } resets[] = {{0x104, true, 4}, {0x184, false, 0x84}, {16, false, 0},
                  {8, true, 8},     {3, false, 3},        {0, true, 0}};
    // Taking the low byte, 0x104 becomes 4 and 0x184 becomes 0x84, which is kept whole. Of these
    // levels only 16 falls back to 0; 3 is kept as 3.
    for (const auto& r : resets)
    {
        // Set back to 0 for each case, so that the 1 checked below was put there by this call and
        // not by the one before.
        g_DisplayResetCountdown = 0;
        ScriptValue result = CallBuiltin("display_reset", {Real(r.aa), Real(r.vsync ? 1 : 0)});
        EXPECT_TRUE(result.Is(ValueKind::Undefined)) << "the result is left as passed";
        EXPECT_EQ(GR_Display_GetAALevel(), r.level) << r.aa;
        EXPECT_EQ(g_Display.vsync, r.vsync) << r.aa;
        EXPECT_EQ(g_DisplayResetCountdown, 1) << "the display is rebuilt at the next frame";
    }
    // With the registered single argument the vsync setting stays.
    CallBuiltin("display_reset", {Real(2)});
    EXPECT_EQ(GR_Display_GetAALevel(), 2);
    EXPECT_TRUE(g_Display.vsync);
}

TEST_F(DisplayBuiltins, WindowSizeIsScheduledOnlyWhenItChanges)
{
    if (!MakeWindow()) GTEST_SKIP() << "no offscreen video driver";
    EXPECT_EQ(CallReal("window_get_width", {}), 320.0);
    EXPECT_EQ(CallReal("window_get_height", {}), 200.0);
    const struct
    {
        double w, h;
        int32_t countdown;
        int32_t requestWidth;
    } cases[] = {
        {0, 100, 0, -1},    // ignored: nothing recorded
        {100, -3, 0, -1},   // ignored
        {320, 200, 0, 320}, // the present size: recorded, nothing scheduled
        {400, 300, 10, 400},
    };
    // One bad dimension is enough to drop the whole request: 0 x 100 and 100 x -3 both leave the
    // request at -1. A valid size is recorded even when it equals the present one, but only a
    // different size, such as 400 x 300 against 320 x 200, starts the countdown.
    for (const auto& c : cases)
    {
        g_DisplayResetCountdown = 0;
        // -1 stands for no request, so an ignored call can be told from one that recorded a size.
        g_WindowRequestWidth = g_WindowRequestHeight = -1;
        CallBuiltin("window_set_size", {Real(c.w), Real(c.h)});
        // A new size starts the countdown at 10, unlike display_reset, which sets it to 1.
        EXPECT_EQ(g_DisplayResetCountdown, c.countdown) << c.w << " x " << c.h;
        EXPECT_EQ(g_WindowRequestWidth, c.requestWidth) << c.w << " x " << c.h;
    }
}

// No window is made in this test: the setters and getters must work on the stored window state
// alone.
TEST_F(DisplayBuiltins, ColourCaptionCursorAndLimits)
{
    // The colour keeps its low 24 bits and always gets an opaque top byte.
    const struct
    {
        const char* set;
        const char* get;
        double colour;
        uint32_t stored;
        double reads;
    } colours[] = {
        {"window_set_colour", "window_get_colour", static_cast<double>(0xAB123456u), 0xFF123456u, 0x123456},
        {"window_set_color", "window_get_color", static_cast<double>(0x00FEDCBAu), 0xFFFEDCBAu, 0xFEDCBA},
        {"window_set_colour", "window_get_color", -1.0, 0xFFFFFFFFu, 0xFFFFFF},
    };
    // For 0xAB123456 the top byte is dropped, leaving 0x123456, and 0xFF is put in its place,
    // giving 0xFF123456 in the record. The getter returns the low 24 bits only. -1 has all bits
    // set, so it stores 0xFFFFFFFF and reads 0xFFFFFF. The last case sets with one spelling and
    // reads with the other.
    for (const auto& c : colours)
    {
        CallBuiltin(c.set, {Real(c.colour)});
        EXPECT_EQ(MainWindow.backgroundColour, c.stored) << c.colour;
        EXPECT_EQ(CallReal(c.get, {}), c.reads) << c.colour;
    }

    CallBuiltin("window_set_caption", {Str("Stage 1")});
    EXPECT_EQ(CallText("window_get_caption", {}), "Stage 1");
    // The getter reports the latest caption whichever side set it, so a change made by the
    // engine's own code is visible to the script.
    Window_SetCaptionUnforced("from game code");
    EXPECT_EQ(CallText("window_get_caption", {}), "from game code");
    // A number is accepted as a caption and turned into text, without decimals for a whole value.
    CallBuiltin("window_set_caption", {Real(12)});
    EXPECT_EQ(CallText("window_get_caption", {}), "12");

    CallBuiltin("window_set_cursor", {Real(-3)});
    EXPECT_EQ(CallReal("window_get_cursor", {}), -3.0);
    CallBuiltin("window_set_min_width", {Real(200)});
    // -4 is not stored as given: all values without a limit become -1, so code reading the field
    // has a single value to test for.
    CallBuiltin("window_set_max_height", {Real(-4)});
    EXPECT_EQ(MainWindow.minWidth, 200);
    EXPECT_EQ(MainWindow.maxHeight, -1) << "0 or less is no limit";
    EXPECT_EQ(CallReal("window_get_visible", {}), 1.0);
    EXPECT_EQ(CallReal("window_get_fullscreen", {}), 0.0);
}

// No cursor hides the system cursor over the window; a shape shows it again.
TEST_F(DisplayBuiltins, NoCursorHidesTheSystemCursorAndAShapeShowsItAgain)
{
    if (!MakeWindow()) GTEST_SKIP() << "no offscreen video driver";
    // GameOptions is global, so the setting is saved here and put back at the end.
    const bool showCursor = GameOptions.showCursor;
    GameOptions.showCursor = true;
    CallBuiltin("window_set_cursor", {Real(-1)});
    // SDL_QUERY reads the state of the cursor without changing it.
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    CallBuiltin("window_set_cursor", {Real(-3)});
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    GameOptions.showCursor = showCursor;
}

TEST_F(DisplayBuiltins, VisibleRectsOfARectangleOffEveryDisplay)
{
    if (!MakeWindow()) GTEST_SKIP() << "no offscreen video driver";
    const int displays = hostwin::DisplayCount();
    ASSERT_GE(displays, 1);
    // The arguments are the left, top, right and bottom edges, not a position and a size. These
    // lie far from the desktop, so no display should overlap them.
    ScriptValue rects =
        CallBuiltin("window_get_visible_rects", {Real(-90000), Real(-90000), Real(-80000), Real(-80000)});
    ASSERT_TRUE(rects.Is(ValueKind::Array));
    ASSERT_EQ(rects.arr->rowCount, 1);
    // The result is one flat row with eight values for each display: the visible part of the
    // rectangle first, then the bounds of the display, each as left, top, right and bottom.
    ASSERT_EQ(rects.arr->rows[0].length, 8 * displays);
    for (int d = 0; d < displays; ++d)
    {
        const ScriptValue* r = rects.arr->rows[0].values + 8 * d;
        // With no overlap the visible part is four zeros, not a rectangle with its edges crossed.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(r[i].real, 0.0) << "display " << d << " value " << i;
        int x = 0, y = 0, w = 0, h = 0;
        ASSERT_TRUE(hostwin::DisplayBounds(d, &x, &y, &w, &h));
        EXPECT_EQ(r[4].real, x);
        EXPECT_EQ(r[5].real, y);
        // The display's entry holds edges as well, so the width from DisplayBounds has to be added
        // to the left edge. A display at 1920 that is 800 wide ends at 2720.
        EXPECT_EQ(r[6].real, x + w);
        EXPECT_EQ(r[7].real, y + h);
    }
    // The caller owns the returned array and has to release it before the variable is used for the
    // next result.
    ScriptValue_Release(&rects);

    // A rectangle over the first display is clipped to it.
    int x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(hostwin::DisplayBounds(0, &x, &y, &w, &h));
    // The left and bottom edges stick out and the other two lie inside. On a display at 0, 0 of
    // 800 x 600 the request is -50, 10, 20, 605 and the visible part is 0, 10, 20, 600.
    rects =
        CallBuiltin("window_get_visible_rects", {Real(x - 50), Real(y + 10), Real(x + 20), Real(y + h + 5)});
    // This points into the array held by rects, so it may be used only until the release below.
    const ScriptValue* r = rects.arr->rows[0].values;
    EXPECT_EQ(r[0].real, x);
    EXPECT_EQ(r[1].real, y + 10);
    EXPECT_EQ(r[2].real, x + 20);
    EXPECT_EQ(r[3].real, y + h);
    ScriptValue_Release(&rects);
}

namespace
{
// Reports every key as up, so that the input refresh does not depend on a real keyboard.
bool DisplayBuiltinsNoKey(int)
{
    return false;
}
} // namespace

TEST_F(DisplayBuiltins, MousePositionsFollowTheWindowMessages)
{
    IO_Services.keyHeld = DisplayBuiltinsNoKey;
    IO_Update();
    Input_InstallHooks();
    // A move to (37, -4) of the client area, then the step's input refresh.
    const WindowLParam at =
        static_cast<WindowLParam>(37u | (static_cast<uint32_t>(static_cast<uint16_t>(-4)) << 16));
    Window_Proc(nullptr, WM_MOUSEMOVE, 0, at);
    IO_Update();
    const struct
    {
        const char* name;
        std::vector<double> args;
        double reads;
    } cases[] = {
        {"window_mouse_get_x", {}, 37},       {"window_mouse_get_y", {}, -4},
        {"window_view_mouse_get_x", {3}, 37}, // a view that maps nothing: the window position
        {"window_view_mouse_get_y", {3}, -4}, {"window_views_mouse_get_x", {}, 37}, // no room: unscaled
        {"window_views_mouse_get_y", {}, -4},
    };
    for (const auto& c : cases)
    {
        std::vector<ScriptValue> args;
        for (double a : c.args)
            args.push_back(Real(a));
        EXPECT_EQ(CallReal(c.name, args), c.reads) << c.name;
    }
    // These hooks are global pointers that would outlast the test, so they are cleared by hand.
    Window_GetMouseRoomX = nullptr;
    Window_GetMouseRoomY = nullptr;
}

TEST_F(DisplayBuiltins, EmptyBuiltinsLeaveTheResultAndOthersAnswerZero)
{
    // The call by index hands the built-in an undefined result: an empty built-in leaves it so.
    const struct
    {
        const char* name;
        std::vector<double> args;
        bool answersZero;
    } cases[] = {
        {"window_set_visible", {0}, false},
        {"window_set_showborder", {1}, false},
        {"window_set_showicons", {1}, false},
        {"window_set_sizeable", {1}, false},
        {"window_set_stayontop", {1}, false},
        {"window_default", {}, false},
        {"window_view_mouse_set", {0, 5, 5}, false},
        {"window_views_mouse_set", {5, 5}, false},
        {"display_set_sleep_margin", {3}, false},
        {"display_set_timing_method", {1}, false},
        {"window_get_showborder", {}, true},
        {"window_get_showicons", {}, true},
        {"window_get_sizeable", {}, true},
        {"window_get_stayontop", {}, true},
        {"display_get_orientation", {}, true},
        {"display_set_ui_visibility", {7}, true},
        {"display_get_windows_vertex_buffer_method", {}, true},
        {"display_get_windows_alternate_sync", {}, true},
        {"display_set_windows_vertex_buffer_method", {1}, true},
        {"display_set_windows_alternate_sync", {1}, true},
    };
    for (const auto& c : cases)
    {
        std::vector<ScriptValue> args;
        for (double a : c.args)
            args.push_back(Real(a));
        ScriptValue result = CallBuiltin(c.name, args);
        if (c.answersZero)
        {
            // The kind is tested first, because the number is meaningful only when the value is a
            // real.
            EXPECT_TRUE(result.Is(ValueKind::Real) && result.real == 0.0) << c.name;
        }
        else
        {
            EXPECT_TRUE(result.Is(ValueKind::Undefined)) << c.name;
        }
    }
    // display_set_sleep_margin is in the list because it returns nothing, not because it does
    // nothing: the 3 passed above must have been stored.
    EXPECT_EQ(Timing_GetSleepMargin(), 3);
    EXPECT_EQ(MainWindow.backgroundColour, 0xFF000000u) << "the empty built-ins changed nothing else";
}

TEST_F(DisplayBuiltins, CallsWithTooFewArgumentsAreReportedAndChangeNothing)
{
    RuntimeErrorTrap trap;
    const struct
    {
        const char* name;
        std::vector<double> args;
    } cases[] = {
        {"window_set_size", {400}},       {"window_set_colour", {}}, {"window_get_visible_rects", {0, 0, 10}},
        {"display_set_sleep_margin", {}}, {"display_reset", {}},
    };
    for (const auto& c : cases)
    {
        // Moves the trap on before each call, so that the report read below belongs to this case.
        trap.Next();
        std::vector<ScriptValue> args;
        for (double a : c.args)
            args.push_back(Real(a));
        ScriptValue result = CallBuiltin(c.name, args);
        EXPECT_TRUE(result.Is(ValueKind::Undefined)) << c.name;
        EXPECT_NE(trap.LastReport().find(std::string(c.name) + "() - wrong number of arguments"),
                  std::string::npos)
            << c.name << ": " << trap.LastReport();
    }
    // These four values are the starting state. Each one belongs to a setter called above, so a
    // built-in that acted before checking its argument count would show here.
    EXPECT_EQ(g_WindowRequestWidth, -1);
    EXPECT_EQ(MainWindow.backgroundColour, 0xFF000000u);
    EXPECT_EQ(Timing_GetSleepMargin(), 10);
    EXPECT_EQ(g_DisplayResetCountdown, 0);
}

// The display and window built-ins of several values convert them in argument order: with the
// values from position k on all of a kind that does not convert, the first type error raised
// names argument k + 1. Before, they were converted last first.
TEST_F(DisplayBuiltins, ValuesAreConvertedInArgumentOrder)
{
    // The window and the display are both started because the list mixes built-ins that act on
    // either one.
    if (!MakeWindow()) GTEST_SKIP() << "no offscreen video driver";
    StartNullDisplay();
    RuntimeErrorTrap trap;
    using V = std::vector<testbuiltins::ConvertibleValue>;
    const struct
    {
        const char* name;
        V good;
    } cases[] = {
        {"display_set_size", testbuiltins::Numbers({800, 600})},
        {"display_set_all", testbuiltins::Numbers({800, 600, 60, 32})},
        {"display_test_all", testbuiltins::Numbers({800, 600, 60, 32})},
        {"display_reset", testbuiltins::Numbers({0, 1})},
        {"display_mouse_set", testbuiltins::Numbers({10, 20})},
        {"window_set_position", testbuiltins::Numbers({10, 20})},
        {"window_set_size", testbuiltins::Numbers({320, 200})},
        {"window_set_rectangle", testbuiltins::Numbers({10, 20, 320, 200})},
        {"window_mouse_set", testbuiltins::Numbers({10, 20})},
        {"window_get_visible_rects", testbuiltins::Numbers({0, 0, 10, 10})},
    };
    // Each list holds valid values for a complete call, and the helper swaps in bad ones from a
    // given position on. For window_set_size, bad values from position 0 must raise an error
    // naming argument 1, and bad values from position 1 an error naming argument 2.
    for (const auto& c : cases)
        testbuiltins::ExpectValuesReadInArgumentOrder(trap, c.name, c.good, 0);
}

namespace
{
// A null device whose output's desktop is 1366 x 768.
gfx::GfxDevice* DisplayBuiltinsWideDevice()
{
    // Only the desktop size differs from the defaults. 1366 x 768 cannot be mistaken for the 320 x
    // 200 window or for the 32 x 32 passed to GR_Display_Init.
    gfx::NullDeviceOptions options;
    options.desktopWidth = 1366;
    options.desktopHeight = 768;
    return gfx::CreateNullDevice(options);
}
} // namespace

// The display's size is the desktop of the device's output; its depth and rate are those of
// the desktop's mode.
TEST_F(DisplayBuiltins, DisplaySizeDepthAndRateComeFromTheDesktop)
{
    if (!MakeWindow()) GTEST_SKIP() << "no offscreen video driver";
    GR_Display_SetDeviceFactory(DisplayBuiltinsWideDevice, false);
    GR_Display_InstallHooks();
    ASSERT_TRUE(GR_Display_Init(nullptr, 32, 32, 0));
    EXPECT_EQ(CallReal("display_get_width", {}), 1366.0);
    EXPECT_EQ(CallReal("display_get_height", {}), 768.0);
    SDL_DisplayMode mode;
    // Fatal because mode is not initialised and holds nothing usable if the query fails.
    ASSERT_EQ(SDL_GetCurrentDisplayMode(0, &mode), 0) << SDL_GetError();
    // The depth counts the bytes a pixel takes up, padding included: a format with 24 bits of
    // colour stored in 4 bytes gives 32.
    EXPECT_EQ(CallReal("display_get_colordepth", {}), SDL_BYTESPERPIXEL(mode.format) * 8.0);
    EXPECT_EQ(CallReal("display_get_frequency", {}), static_cast<double>(mode.refresh_rate));
}

// Centring puts the window's client area in the middle of the display; a full-screen window
// stays where it is.
TEST_F(DisplayBuiltins, CentringPutsTheWindowInTheMiddleOfTheDisplay)
{
    if (!MakeWindow()) GTEST_SKIP() << "no offscreen video driver";
    GR_Display_SetDeviceFactory(DisplayBuiltinsWideDevice, false);
    GR_Display_InstallHooks();
    ASSERT_TRUE(GR_Display_Init(nullptr, 32, 32, 0));
    // The window is first moved off centre, so that the check cannot pass by the window already
    // being in the middle.
    CallBuiltin("window_set_position", {Real(7), Real(9)});
    ASSERT_EQ(CallReal("window_get_x", {}), 7.0);
    ScriptValue r = CallBuiltin("window_center", {});
    EXPECT_TRUE(r.Is(ValueKind::Undefined));
    // With the 1366 x 768 desktop and the 320 x 200 window this is x = 523 and y = 284.
    EXPECT_EQ(CallReal("window_get_x", {}), (1366.0 - 320.0) / 2);
    EXPECT_EQ(CallReal("window_get_y", {}), (768.0 - 200.0) / 2);

    CallBuiltin("window_set_position", {Real(7), Real(9)});
    // Only the request flag is raised, with no real switch of mode. It is lowered again straight
    // after the call because it is shared state.
    GR_Display_SetFullscreenRequest(true);
    CallBuiltin("window_center", {});
    GR_Display_SetFullscreenRequest(false);
    EXPECT_EQ(CallReal("window_get_x", {}), 7.0);
    EXPECT_EQ(CallReal("window_get_y", {}), 9.0);
}

// Each size limit is kept in its own field and given to the window; 0 or less is no limit.
TEST_F(DisplayBuiltins, EachSizeLimitReachesTheWindow)
{
    if (!MakeWindow()) GTEST_SKIP() << "no offscreen video driver";
    const struct
    {
        const char* name;
        // A pointer to member lets the loop check the right field of MainWindow for each setter.
        int32_t MainWindowRecord::*field;
    } limits[] = {
        {"window_set_min_width", &MainWindowRecord::minWidth},
        {"window_set_max_width", &MainWindowRecord::maxWidth},
        {"window_set_min_height", &MainWindowRecord::minHeight},
        {"window_set_max_height", &MainWindowRecord::maxHeight},
    };
    // Reads the limits back from SDL itself. The order of the result must match the rows of the
    // table above, because the loop uses the same index for both.
    const auto windowLimits = []
    {
        int minW = 0, minH = 0, maxW = 0, maxH = 0;
        SDL_GetWindowMinimumSize(g_WindowHandle, &minW, &minH);
        SDL_GetWindowMaximumSize(g_WindowHandle, &maxW, &maxH);
        return std::vector<int>{minW, maxW, minH, maxH};
    };
    // All four limits are cleared first, so each setter is tried with no other limit in force.
    for (const auto& l : limits)
        CallBuiltin(l.name, {Real(0)});
    for (size_t i = 0; i < std::size(limits); ++i)
    {
        SCOPED_TRACE(limits[i].name);
        const std::vector<int> before = windowLimits();
        // The values are 100, 150, 200 and 250, different for each setter, so that a limit written
        // to the wrong place does not match by chance.
        const int32_t value = 100 + 50 * static_cast<int32_t>(i);
        ScriptValue r = CallBuiltin(limits[i].name, {Real(value)});
        EXPECT_TRUE(r.Is(ValueKind::Undefined));
        EXPECT_EQ(MainWindow.*limits[i].field, value);
        // Only entry i may differ from the reading before. Setting the minimum width, for example,
        // must leave the minimum height as it was, although SDL takes the two in one call.
        std::vector<int> expected = before;
        expected[i] = value;
        EXPECT_EQ(windowLimits(), expected);
        CallBuiltin(limits[i].name, {Real(0)});
        EXPECT_EQ(MainWindow.*limits[i].field, -1) << "0 is no limit";
        EXPECT_EQ(windowLimits(), before);
    }
}
