// The main window: the window procedure's key, mouse, size and focus handling and the window
// operations that schedule display changes; the window itself made offscreen.
#include "Files/Graphics/Graphics_Window.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Files/Base/Common.h"
#include "Files/Graphics_API/Graphics_DisplayM.h"
#include "Files/IO/Gamepad_Class.h"
#include "Files/IO/IO_Main.h"
#include "Files/Option/Option_Main.h"
#include "Files/Runner/Runner_Form.h"
#include "Platform/MemoryManager.h"
#include "Pondrel.h"
#include "host/window/window.h"
#include "tests/support/TestEnvVar.h"
#include "tests/support/TestConsole.h"

namespace
{
bool NoKeyHeld(int)
{
    return false;
}
bool NoCursor(int*, int*)
{
    return false;
}

WindowLParam Position(int x, int y)
{
    return static_cast<WindowLParam>((static_cast<uint32_t>(static_cast<uint16_t>(x))) |
                                     (static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16));
}

WindowResult Send(uint32_t message, WindowWParam wparam = 0, WindowLParam lparam = 0)
{
    return Window_Proc(nullptr, message, wparam, lparam);
}

struct WindowProcTest : ::testing::Test
{
    void SetUp() override
    {
        Window_Reset();
        GR_Display_Reset_State();
        IO_Reset();
        IO_Services.keyHeld = NoKeyHeld;
        IO_Services.cursorPosition = NoCursor;
        IO_Update(); // the first refresh takes the frame bank's state as it was
        Options_Init();
        Runner.childGameFlag = false;
        Runner.exitCode = 0;
    }
    void TearDown() override
    {
        Window_Reset();
        GR_Display_Reset_State();
        IO_Reset();
        Gamepad_ResetState(); // the pad slots a window's creation made
        Runner.childGameFlag = false; // a later load failure would end a child game, not exit
    }
};
} // namespace

TEST_F(WindowProcTest, ModifierKeysAreSplitIntoGenericAndSideCodes)
{
    // Right Alt (extended): 18 and then 165.
    EXPECT_EQ(Send(WM_SYSKEYDOWN, VK_MENU, KEYDATA_EXTENDED | KEYDATA_ALT | 1), 0);
    IO_Update();
    EXPECT_TRUE(IO_KeyDown(VK_MENU));
    EXPECT_TRUE(IO_KeyDown(VK_RMENU));
    EXPECT_FALSE(IO_KeyDown(VK_LMENU));
    EXPECT_EQ(IO_GetLastKey(), VK_RMENU) << "the side code comes second";
    Send(WM_SYSKEYUP, VK_MENU, KEYDATA_EXTENDED | KEYDATA_REPEAT | KEYDATA_RELEASE | 1);
    IO_Update();
    EXPECT_TRUE(IO_KeyReleased(VK_MENU));
    EXPECT_TRUE(IO_KeyReleased(VK_RMENU));

    // Left Ctrl: 17 and 162; Shift only 16.
    Send(WM_KEYDOWN, VK_CONTROL, 1);
    Send(WM_KEYDOWN, VK_SHIFT, 1);
    IO_Update();
    EXPECT_TRUE(IO_KeyDown(VK_CONTROL));
    EXPECT_TRUE(IO_KeyDown(VK_LCONTROL));
    EXPECT_FALSE(IO_KeyDown(VK_RCONTROL));
    EXPECT_TRUE(IO_KeyDown(VK_SHIFT));
    EXPECT_FALSE(IO_KeyDown(VK_LSHIFT));
    EXPECT_FALSE(IO_KeyDown(VK_RSHIFT));
}

TEST_F(WindowProcTest, AltF4ClosesAStandAloneGameAndEndsAChildGame)
{
    Send(WM_SYSKEYDOWN, VK_F4, KEYDATA_ALT | 1);
    IO_Update();
    EXPECT_TRUE(Window_QuitPosted()) << "the system closes the window";
    EXPECT_FALSE(IO_KeyDown(VK_F4));

    Window_ResetQuit();
    Runner.childGameFlag = true;
    Send(WM_SYSKEYDOWN, VK_F4, KEYDATA_ALT | 1);
    IO_Update();
    EXPECT_FALSE(Window_QuitPosted());
    EXPECT_TRUE(IO_KeyDown(115));
}

TEST_F(WindowProcTest, CharactersReachTheTypedText)
{
    for (int c : {int('h'), int('i'), 0xD83D, 0xDE00, int(VK_BACK), int(VK_BACK), int('!')})
        EXPECT_EQ(Send(WM_CHAR, c, 1), 0);
    IO_Update();
    EXPECT_STREQ(IO_GetKeyboardString(), "hi!");
}

TEST_F(WindowProcTest, SizeMessagesScheduleTheDisplayChangeTenFramesAhead)
{
    // The first restore after start changes nothing.
    Send(WM_SIZE, SIZE_RESTORED, Position(300, 200));
    EXPECT_EQ(g_DisplayResetCountdown, 0);
    EXPECT_EQ(g_WindowRequestWidth, -1);

    Send(WM_SIZE, SIZE_MAXIMIZED, Position(300, 200));
    EXPECT_EQ(g_DisplayResetCountdown, 10);
    EXPECT_EQ(g_WindowRequestWidth, 300);
    EXPECT_EQ(g_WindowRequestHeight, 200);
    EXPECT_TRUE(MainWindow.alreadySized);

    // Minimising asks for nothing; a size of zero asks to keep the present size.
    g_DisplayResetCountdown = 0;
    Send(WM_SIZE, SIZE_MINIMIZED, 0);
    EXPECT_EQ(g_DisplayResetCountdown, 0);
    Send(WM_SIZE, SIZE_RESTORED, 0);
    EXPECT_EQ(g_DisplayResetCountdown, 10);
    EXPECT_EQ(g_WindowRequestWidth, -1);

    // While the frame is dragged nothing is scheduled until the drag ends.
    g_DisplayResetCountdown = 0;
    EXPECT_EQ(Send(WM_SIZING), 0);
    Send(WM_SIZE, SIZE_RESTORED, Position(500, 400));
    EXPECT_EQ(g_DisplayResetCountdown, 0);
    CapturedConsole console; // no window: the client size is unknown
    EXPECT_EQ(Send(WM_EXITSIZEMOVE), 0);
    EXPECT_EQ(g_DisplayResetCountdown, 10);
    EXPECT_EQ(g_WindowRequestWidth, 1) << "at least 1";
    EXPECT_EQ(g_WindowRequestHeight, 1);
    EXPECT_FALSE(MainWindow.inSizeDrag);
}

TEST_F(WindowProcTest, SetSizeKeepsAnEarlierOrAnImmediateChange)
{
    Window_SetSize(0, 100);
    EXPECT_EQ(g_WindowRequestWidth, -1) << "a size of 0 or less is ignored";
    Window_SetSize(320, 240);
    EXPECT_EQ(g_DisplayResetCountdown, 10);
    g_DisplayResetCountdown = 4;
    Window_SetSize(330, 240);
    EXPECT_EQ(g_DisplayResetCountdown, 10);
    g_DisplayResetCountdown = 1;
    Window_SetSize(340, 240);
    EXPECT_EQ(g_DisplayResetCountdown, 1) << "a change due next frame stays due";
    g_DisplayResetCountdown = 25;
    Window_SetSize(350, 240);
    EXPECT_EQ(g_DisplayResetCountdown, 25);
    EXPECT_EQ(g_WindowRequestWidth, 350);
}

TEST_F(WindowProcTest, AltEnterSwitchesFullscreenThroughTheSystemCommand)
{
    Send(WM_SYSKEYDOWN, VK_RETURN, KEYDATA_ALT | 1);
    Send(WM_SYSCHAR, VK_RETURN, KEYDATA_ALT | 1);
    EXPECT_TRUE(Window_GetFullscreen());
    EXPECT_EQ(g_DisplayResetCountdown, 1);
    Send(WM_SYSCHAR, VK_RETURN, KEYDATA_ALT | 1);
    EXPECT_FALSE(Window_GetFullscreen());

    GameOptions.altEnterFullScreen = false;
    Send(WM_SYSCHAR, VK_RETURN, KEYDATA_ALT | 1);
    EXPECT_FALSE(Window_GetFullscreen());
}

TEST_F(WindowProcTest, MouseButtonsCaptureOnceAndPositionsAreSigned)
{
    Send(WM_LBUTTONDOWN, 0, Position(10, 20));
    Send(WM_RBUTTONDOWN, 0, Position(-5, -7));
    Send(WM_MBUTTONDOWN, 0, Position(1, 1));
    EXPECT_EQ(MainWindow.captureCount, 3);
    EXPECT_EQ(IO_PointerCurrent[0].x, 10);
    for (uint32_t up : {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP, WM_NCLBUTTONUP})
        Send(up, 0, Position(-20, 30));
    EXPECT_EQ(MainWindow.captureCount, 0) << "an unmatched release never drives the count below 0";
    EXPECT_EQ(IO_PointerCurrent[0].x, -20) << "a captured mouse left of the window is negative";
    IO_Update();
    EXPECT_TRUE(IO_ButtonReleased(1, 0));
    EXPECT_FALSE(IO_ButtonPressed(1, 0));

    Send(WM_MOUSEMOVE, 0, Position(-3, 40000));
    EXPECT_EQ(MainWindow.lastMouseX, -3);
    EXPECT_EQ(MainWindow.lastMouseY, static_cast<int16_t>(40000));
}

TEST_F(WindowProcTest, WheelAndFocus)
{
    EXPECT_EQ(Send(WM_MOUSEWHEEL, static_cast<WindowWParam>(120) << 16), 0);
    EXPECT_EQ(Send(WM_MOUSEWHEEL, 0), 1) << "a zero delta is not handled";
    IO_Update();
    EXPECT_TRUE(IO_WheelUp(0));
    EXPECT_FALSE(IO_WheelDown(0));
    Send(WM_MOUSEWHEEL, static_cast<WindowWParam>(static_cast<uint16_t>(-240)) << 16);
    IO_Update();
    EXPECT_TRUE(IO_WheelDown(0));

    Send(WM_KEYDOWN, 'A', 1);
    Send(WM_ACTIVATEAPP, 0);
    EXPECT_FALSE(g_WindowActive);
    IO_Update();
    EXPECT_FALSE(IO_KeyDown('A')) << "switching away clears the keyboard";
    Send(WM_SETFOCUS);
    EXPECT_TRUE(g_WindowActive);
    Send(WM_KILLFOCUS);
    EXPECT_FALSE(g_WindowActive);
}

TEST_F(WindowProcTest, CloseAndQuit)
{
    EXPECT_EQ(Send(WM_CLOSE), 0);
    EXPECT_TRUE(Window_QuitPosted());
    Runner.runningFlag = true;
    ProcessMessages();
    EXPECT_FALSE(Runner.runningFlag);
    EXPECT_TRUE(Runner.quitReceived);
    Runner.quitReceived = false;
}

TEST_F(WindowProcTest, CaptionColourCursorAndLimits)
{
    EXPECT_STREQ(Window_GetCaption(), "");
    std::string longCaption(1 << 20, 'x');
    Window_SetCaption(longCaption.c_str());
    EXPECT_EQ(std::string(Window_GetCaption()), longCaption);
    Window_SetCaption(nullptr);
    EXPECT_STREQ(Window_GetCaption(), "");

    Window_SetColour(0x12345678u);
    EXPECT_EQ(Window_GetColour(), 0x345678u);
    EXPECT_EQ(MainWindow.backgroundColour, 0xFF345678u);

    // Every value from 0 to -22 and the slot of its cursor.
    struct
    {
        int32_t value, slot;
    } cursors[] = {{0, 0},    {-1, 1},   {-2, 0},   {-3, 2},   {-4, 3},   {-5, 1},   {-6, 4},   {-7, 5},
                   {-8, 6},   {-9, 7},   {-10, 8},  {-11, 9},  {-12, 10}, {-13, 11}, {-14, 11}, {-15, 11},
                   {-16, 11}, {-17, 11}, {-18, 11}, {-19, 12}, {-20, 13}, {-21, 10}, {-22, 14}, {0, 0}};
    for (auto c : cursors)
    {
        Window_SetCursor(c.value);
        EXPECT_EQ(Window_GetCursor(), c.value);
        EXPECT_EQ(MainWindow.cursorSlot, c.slot) << c.value;
    }
    Window_SetCursor(5);
    Window_SetCursor(-30);
    EXPECT_EQ(Window_GetCursor(), -30);
    EXPECT_EQ(MainWindow.cursorSlot, 0) << "values outside the table are only stored";

    // Each size limit keeps a value above 0 and gives back the value it was given; 0 or less
    // is no limit.
    const struct
    {
        int32_t (*set)(int32_t);
        int32_t MainWindowRecord::*field;
    } limits[] = {
        {Window_SetMinWidth, &MainWindowRecord::minWidth},
        {Window_SetMaxWidth, &MainWindowRecord::maxWidth},
        {Window_SetMinHeight, &MainWindowRecord::minHeight},
        {Window_SetMaxHeight, &MainWindowRecord::maxHeight},
    };
    for (const auto& l : limits)
    {
        EXPECT_EQ(l.set(200), 200);
        EXPECT_EQ(MainWindow.*l.field, 200);
        EXPECT_EQ(l.set(0), 0);
        EXPECT_EQ(MainWindow.*l.field, -1);
        l.set(150);
        EXPECT_EQ(l.set(-7), -7);
        EXPECT_EQ(MainWindow.*l.field, -1);
    }
}

// The window made under the offscreen video driver: creation from the game's settings, its
// caption and the client size the size messages and operations read.
TEST_F(WindowProcTest, OffscreenWindow)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    GameInfo.flags = GAMEINFO_FLAG_SIZEABLE;
    GameInfo.displayName = nullptr;
    CapturedConsole console;
    Window_Create(320, 200);
    if (!g_WindowHandle) GTEST_SKIP() << "no offscreen video driver";
    EXPECT_STREQ(Window_GetCaption(), "Made with Pondrel");
    EXPECT_EQ(Window_GetBaseWidth(), 320);
    EXPECT_EQ(Window_GetClientWidth(), 320);
    EXPECT_EQ(Window_GetClientHeight(), 200);

    Window_SetSize(320, 200);
    EXPECT_EQ(g_DisplayResetCountdown, 0) << "the present size schedules nothing";
    Send(WM_SIZING);
    Send(WM_EXITSIZEMOVE);
    EXPECT_EQ(g_WindowRequestWidth, 320);
    EXPECT_EQ(g_WindowRequestHeight, 200);

    // Size limits reach the window; 0 or less removes one.
    Window_SetMinWidth(200);
    Window_SetMaxHeight(300);
    int w = 0, h = 0;
    SDL_GetWindowMinimumSize(g_WindowHandle, &w, &h);
    EXPECT_EQ(w, 200);
    SDL_GetWindowMaximumSize(g_WindowHandle, &w, &h);
    EXPECT_EQ(h, 300);
    Window_SetMinWidth(-1);
    SDL_GetWindowMinimumSize(g_WindowHandle, &w, &h);
    EXPECT_LE(w, 1);
    Window_SetMaxWidth(600);
    Window_SetMinHeight(120);
    SDL_GetWindowMaximumSize(g_WindowHandle, &w, &h);
    EXPECT_EQ(w, 600);
    EXPECT_EQ(h, 300);
    SDL_GetWindowMinimumSize(g_WindowHandle, &w, &h);
    EXPECT_EQ(h, 120);

    double* rects = nullptr;
    int32_t n = Window_GetVisibleRects(-10, -10, 100, 50, &rects);
    ASSERT_GE(n, 1);
    EXPECT_EQ(rects[0], rects[4]) << "clipped to the display's left edge";
    EXPECT_EQ(rects[2], 100);
    EXPECT_EQ(rects[3], 50);
    MemoryManager::Free(rects);

    // Centred on a display of 1000 x 800.
    g_Display.outputRight = 1000;
    g_Display.outputBottom = 800;
    Window_Center();
    int wx = 0, wy = 0;
    SDL_GetWindowPosition(g_WindowHandle, &wx, &wy);
    EXPECT_EQ(wx, (1000 - 320) / 2);
    EXPECT_EQ(wy, (800 - 200) / 2);

    // The window's own resize, as a display change applies a size, is no request of the
    // player's: it schedules no further change (once the first restore after start is past).
    EXPECT_FALSE(Window_PumpMessages());
    Send(WM_SIZE, SIZE_RESTORED, Position(320, 200));
    g_DisplayResetCountdown = 0;
    g_WindowRequestWidth = g_WindowRequestHeight = -1;
    int x = 0, y = 0;
    ASSERT_TRUE(hostwin::WindowGetRect(g_WindowHandle, &x, &y, &w, &h));
    hostwin::WindowSetRect(g_WindowHandle, x, y, 400, 300);
    EXPECT_FALSE(Window_PumpMessages());
    EXPECT_EQ(g_DisplayResetCountdown, 0);
    EXPECT_EQ(g_WindowRequestWidth, -1);

    EXPECT_FALSE(Window_PumpMessages());
    Window_Destroy(g_WindowHandle);
    EXPECT_EQ(g_WindowHandle, nullptr);
}

// A game window larger than the screen is clipped to it: with the keep-aspect flag the other
// side shrinks in proportion; the usable height leaves room for the frame (4 above and below)
// and the caption (23) unless the window is borderless.
TEST_F(WindowProcTest, AWindowLargerThanTheScreenIsClippedToIt)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    const GameInfoRecord savedInfo = GameInfo;
    GameInfo.displayName = nullptr;
    struct Case
    {
        const char* what;
        uint32_t flags;
        int32_t width, height;
    };
    const Case cases[] = {
        {"wide", 0, 20000, 100},
        {"wide, keeping the aspect", GAMEINFO_FLAG_KEEP_ASPECT, 20000, 100},
        {"tall, keeping the aspect", GAMEINFO_FLAG_KEEP_ASPECT, 100, 20000},
        {"tall and borderless", GAMEINFO_FLAG_BORDERLESS, 100, 20000},
    };
    for (const Case& c : cases)
    {
        GameInfo.flags = c.flags;
        Window_Create(c.width, c.height);
        if (!g_WindowHandle)
        {
            GameInfo = savedInfo;
            GTEST_SKIP() << "no offscreen video driver";
        }
        int sw = 0, sh = 0;
        hostwin::ScreenGetSize(&sw, &sh);
        const bool keep = (c.flags & GAMEINFO_FLAG_KEEP_ASPECT) != 0;
        const int usable = (c.flags & GAMEINFO_FLAG_BORDERLESS) ? sh : sh - 31;
        if (c.width > sw)
        {
            EXPECT_EQ(MainWindow.requestedWidth, sw) << c.what;
            EXPECT_NEAR(MainWindow.requestedHeight, keep ? sw * c.height / c.width : c.height, 1) << c.what;
        }
        else
        {
            EXPECT_EQ(MainWindow.requestedHeight, usable) << c.what;
            EXPECT_NEAR(MainWindow.requestedWidth, keep ? usable * c.width / c.height : c.width, 1) << c.what;
        }
        Window_Destroy(g_WindowHandle);
    }
    GameInfo = savedInfo;
}

// While the window exists, the spin at the end of a precise sleep handles its messages: a
// quit posted before the wait ends the main loop by the time the wait returns. Without the
// window nothing is pumped.
TEST_F(WindowProcTest, ThePreciseSleepPumpsTheWindowsMessagesOnlyWhileItExists)
{
    TestEnvVar driver("SDL_VIDEODRIVER", "offscreen");
    GameInfo.flags = 0;
    CapturedConsole console;
    const bool wasRunning = Runner.runningFlag, hadQuit = Runner.quitReceived;
    Window_Create(64, 48);
    if (!g_WindowHandle) GTEST_SKIP() << "no offscreen video driver";
    Send(WM_CLOSE);
    Runner.runningFlag = true;
    Runner.quitReceived = false;
    Timing_SleepPrecise(500);
    EXPECT_FALSE(Runner.runningFlag);
    EXPECT_TRUE(Runner.quitReceived);

    Window_Destroy(g_WindowHandle);
    Send(WM_CLOSE);
    Runner.runningFlag = true;
    Runner.quitReceived = false;
    Timing_SleepPrecise(500);
    EXPECT_TRUE(Runner.runningFlag) << "no window, no pump";
    EXPECT_FALSE(Runner.quitReceived);
    Runner.runningFlag = wasRunning;
    Runner.quitReceived = hadQuit;
}

// The window has the GL surface a GL device draws into, and none when the device factory's
// devices keep their images in memory (the GL driver is then never loaded for it).
TEST_F(WindowProcTest, TheWindowHasAGLSurfaceOnlyForADeviceThatDrawsInIt)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    GameInfo.flags = 0;
    CapturedConsole console;
    for (bool drawsInWindow : {false, true})
    {
        GR_Display_SetDeviceFactory(gfx::CreateGLDevice, drawsInWindow);
        EXPECT_EQ(GR_Display_DrawsInWindow(), drawsInWindow);
        Window_Create(64, 48);
        if (!g_WindowHandle) GTEST_SKIP() << "no offscreen video driver";
        EXPECT_EQ((SDL_GetWindowFlags(g_WindowHandle) & SDL_WINDOW_OPENGL) != 0, drawsInWindow);
        Window_Destroy(g_WindowHandle);
    }
    GR_Display_SetDeviceFactory(nullptr, false);
    EXPECT_TRUE(GR_Display_DrawsInWindow()) << "the default factory's GL device draws in the window";
    GR_Display_SetDeviceFactory(gfx::CreateGLDevice, false);
    GR_Display_Reset_State();
    EXPECT_TRUE(GR_Display_DrawsInWindow()) << "a reset puts the default factory back";
}

TEST_F(WindowProcTest, NoVideoMeansNoWindowAndASizeOfAtLeastOne)
{
    TestEnvVar driver("SDL_VIDEODRIVER", "no-such-driver");
    GameInfo.flags = 0;
    CapturedConsole console;
    Window_Create(0, -5);
    EXPECT_EQ(g_WindowHandle, nullptr);
    EXPECT_TRUE(console.Contains("Failed to create mainwindow\n"));
    EXPECT_EQ(MainWindow.requestedWidth, 1);
    EXPECT_EQ(MainWindow.requestedHeight, 1);
    double* rects = reinterpret_cast<double*>(1);
    EXPECT_EQ(Window_GetVisibleRects(0, 0, 1, 1, &rects), 0);
    EXPECT_EQ(rects, nullptr);
    EXPECT_FALSE(Window_PumpMessages());
}

namespace
{
int s_windowTestDeviceChanges = 0;
void WindowTestCountDeviceChange() { ++s_windowTestDeviceChanges; }

// Puts one event of the window into the queue the pump reads.
void WindowTestPushWindowEvent(uint8_t event)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(g_WindowHandle);
    e.window.event = event;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}
} // namespace

// A game that starts fullscreen keeps its own size as the windowed size to come back to; with
// the show-cursor flag the window starts on the default cursor, without it on none.
TEST_F(WindowProcTest, AFullscreenStartKeepsTheWindowedSizeAndTheCursorFlagPicksTheCursor)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    GameInfo.displayName = nullptr;
    CapturedConsole console;
    const bool showCursor = GameOptions.showCursor;
    GameOptions.showCursor = true;
    GameInfo.flags = GAMEINFO_FLAG_FULLSCREEN | GAMEINFO_FLAG_SHOW_CURSOR;
    Window_Create(320, 200);
    if (!g_WindowHandle)
    {
        GameOptions.showCursor = showCursor;
        GTEST_SKIP() << "no offscreen video driver";
    }
    EXPECT_EQ(MainWindow.savedWindowedWidth, 320);
    EXPECT_EQ(MainWindow.savedWindowedHeight, 200);
    EXPECT_EQ(MainWindow.cursorSlot, 0);
    EXPECT_EQ(Window_GetCursor(), 0);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    Window_Destroy(g_WindowHandle);

    Window_Reset();
    GameInfo.flags = 0;
    Window_Create(320, 200);
    ASSERT_NE(g_WindowHandle, nullptr);
    EXPECT_EQ(MainWindow.savedWindowedWidth, -1) << "a windowed start keeps none";
    EXPECT_EQ(MainWindow.cursorSlot, -1);
    EXPECT_EQ(Window_GetCursor(), -1);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    Window_Destroy(g_WindowHandle);
    GameOptions.showCursor = showCursor;
}

// Focus coming back to a window that should be fullscreen but is not (another program's
// window covered it) schedules the display change that makes it fullscreen again, ten frames
// ahead; a windowed game's focus schedules nothing.
TEST_F(WindowProcTest, FocusBackWhileFullscreenIsLostSchedulesTheDisplayChange)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    GameInfo.flags = 0;
    GameInfo.displayName = nullptr;
    CapturedConsole console;
    Window_Create(320, 200);
    if (!g_WindowHandle) GTEST_SKIP() << "no offscreen video driver";
    EXPECT_FALSE(Window_PumpMessages()); // what the creation queued

    g_WindowActive = false;
    WindowTestPushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_FALSE(Window_PumpMessages());
    EXPECT_TRUE(g_WindowActive);
    EXPECT_EQ(g_DisplayResetCountdown, 0);
    EXPECT_FALSE(console.Contains("Trying to reset display"));

    g_Display.fullscreenRequested = true;
    g_Display.fullscreenActive = false;
    WindowTestPushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    EXPECT_FALSE(Window_PumpMessages());
    EXPECT_FALSE(g_WindowActive);
    g_DisplayResetCountdown = 0;
    WindowTestPushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_FALSE(Window_PumpMessages());
    EXPECT_TRUE(g_WindowActive);
    EXPECT_EQ(g_DisplayResetCountdown, WINDOW_RESIZE_FRAMES);
    EXPECT_TRUE(console.Contains("Trying to reset display as we're not in fullscreen\n")) << console.Text();

    // Fullscreen and shown as such: nothing to do.
    g_DisplayResetCountdown = 0;
    g_Display.fullscreenActive = true;
    WindowTestPushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_FALSE(Window_PumpMessages());
    EXPECT_EQ(g_DisplayResetCountdown, 0);
    Window_Destroy(g_WindowHandle);
}

// A controller plugged in or out reaches the input layer's device-change service through the
// window's messages.
TEST_F(WindowProcTest, AControllerPluggedInOrOutTellsTheInputLayer)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    GameInfo.flags = 0;
    GameInfo.displayName = nullptr;
    CapturedConsole console;
    Window_Create(320, 200);
    if (!g_WindowHandle) GTEST_SKIP() << "no offscreen video driver";
    EXPECT_FALSE(Window_PumpMessages());
    WindowInputHooks hooks{};
    hooks.devicesChanged = WindowTestCountDeviceChange;
    Window_SetInputHooks(hooks);
    s_windowTestDeviceChanges = 0;
    for (uint32_t type : {SDL_JOYDEVICEADDED, SDL_JOYDEVICEREMOVED})
    {
        SDL_Event e{};
        e.type = type;
        e.jdevice.which = 0;
        SDL_PushEvent(&e);
    }
    EXPECT_FALSE(Window_PumpMessages());
    EXPECT_EQ(s_windowTestDeviceChanges, 2);
    Window_SetInputHooks(WindowInputHooks{});
    Window_Destroy(g_WindowHandle);
}
