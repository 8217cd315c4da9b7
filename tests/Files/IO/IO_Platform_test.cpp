// The platform-service built-ins called by name: the clipboard over SDL's video subsystem,
// the program priority as a niceness, the window and device handles.
#include "Files/IO/IO_Platform.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Function/Function_Misc.h"
#include "Files/Graphics/Graphics_Window.h"
#include "host/window/window.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestLeakCheck.h"
#include "tests/support/TestValues.h"

using namespace testbuiltins;
using namespace testvalues;

namespace
{
std::vector<int32_t> s_platformNiceValues;
void PlatformRecordNice(int32_t nice)
{
    s_platformNiceValues.push_back(nice);
}

class PlatformBuiltins : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Function_Misc_Register();
        IO_Platform_Reset();
        s_platformNiceValues.clear();
    }
    void TearDown() override
    {
        Function_Clear();
        IO_Platform_Reset();
    }
};
} // namespace

TEST_F(PlatformBuiltins, ClipboardSetGetAndEmpty)
{
    ASSERT_TRUE(hostwin::VideoInit());
    CallBuiltin("clipboard_set_text", {Str("copied text")});
    EXPECT_EQ(CallReal("clipboard_has_text", {}), 1);
    EXPECT_EQ(CallText("clipboard_get_text", {}), "copied text");
    CallBuiltin("clipboard_set_text", {Real(5)}); // not a text: the clipboard stays
    EXPECT_EQ(CallText("clipboard_get_text", {}), "copied text");
    CallBuiltin("clipboard_set_text", {Str("")});
    EXPECT_EQ(CallReal("clipboard_has_text", {}), 0);
    EXPECT_EQ(CallText("clipboard_get_text", {}), "");
    hostwin::VideoQuit();
}

TEST_F(PlatformBuiltins, ClipboardWithoutVideoIsEmpty)
{
    CallBuiltin("clipboard_set_text", {Str("nowhere")});
    EXPECT_EQ(CallReal("clipboard_has_text", {}), 0);
    EXPECT_EQ(CallText("clipboard_get_text", {}), "");
}

TEST_F(PlatformBuiltins, ProgramPriorityBecomesANiceness)
{
    Platform_Services.setNice = PlatformRecordNice;
    for (double priority : {-3.0, -2.0, -1.0, 0.0, 1.0, 2.0, 3.0, 7.0, -4.0})
        CallBuiltin("set_program_priority", {Real(priority)});
    EXPECT_EQ(s_platformNiceValues, (std::vector<int32_t>{19, 10, 5, 0, -5, -10, -20, 0, 0}));
}

TEST_F(PlatformBuiltins, HandlesArePointerValues)
{
    ScriptValue handle = CallBuiltin("window_handle", {});
    EXPECT_TRUE(handle.Is(ValueKind::Pointer));
    EXPECT_EQ(handle.ptr, nullptr) << "no window";
    ScriptValue device = CallBuiltin("window_device", {});
    EXPECT_TRUE(device.Is(ValueKind::Pointer));
    EXPECT_FALSE(Window_HasFocus());
    Window_BringToFront(); // nothing without a window
}

TEST_F(PlatformBuiltins, TitleAndHandleOfARealWindow)
{
    PONDREL_LSAN_DISABLE(); // the window system's own allocations are not checked
    bool video = hostwin::VideoInit();
    SDL_Window* window = video ? hostwin::WindowCreate("before", 32, 24) : nullptr;
    PONDREL_LSAN_ENABLE();
    ASSERT_TRUE(video);
    ASSERT_NE(window, nullptr);
    g_WindowHandle = window;
    CallBuiltin("set_application_title", {Str("Pondrel title")});
    EXPECT_STREQ(SDL_GetWindowTitle(window), "Pondrel title");
    ScriptValue handle = CallBuiltin("window_handle", {});
    EXPECT_EQ(handle.ptr, window);
    Window_BringToFront();
    EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN);
    EXPECT_FALSE(SDL_GetWindowFlags(window) & SDL_WINDOW_ALWAYS_ON_TOP) << "an ordinary window again";
    g_WindowHandle = nullptr;
    hostwin::WindowDestroy(window);
    hostwin::VideoQuit();
}

namespace
{
// The clipboard, title and priority built-ins handed one value fewer than they read, in a block of exactly
// that many (as a function value's call hands them over): the call reports the count and leaves the result
// undefined. Before, they read past the block for the last value.
TEST_F(PlatformBuiltins, CallsWithTooFewArgumentsReportTheCountAndDoNothing)
{
    RuntimeErrorTrap trap;
    EXPECT_TRUE(testbuiltins::ShortCallsAreReported(
        trap, nullptr, "clipboard_set_text set_application_title set_program_priority", testvalues::Real(0)));
}
} // namespace
