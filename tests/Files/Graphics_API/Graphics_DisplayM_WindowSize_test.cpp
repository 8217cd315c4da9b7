// The window size a game asks for, through the frame loop on the null device: the display reset
// that the request schedules gives the screen texture, the reported window size and the size the
// pointer maps through the new windowed size along with the swap chain.
#include <gtest/gtest.h>

#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Function/Function_Graphics.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/Graphics_API/DeviceTextureM.h"
#include "Files/Graphics_API/Graphics_DisplayM.h"
#include "Files/Graphics_API/RenderStateM.h"
#include "Files/Graphics_API/StateManagerM.h"
#include "Files/IO/IO_Main.h"
#include "Files/IO/IO_Pointer.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Mainloop.h"
#include "Files/Runner/Runner_Form.h"
#include "Pondrel.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestDisplay.h"
#include "tests/support/TestFrameLoop.h"
#include "tests/support/TestGameData.h"
#include "tests/support/TestValues.h"

namespace
{
constexpr int32_t kSizeStep = 1;

class WindowSizeRun : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(TestFrameLoop_OpenDisplay());
        Function_Clear();
        Function_Graphics_Register();
    }
    void TearDown() override
    {
        Function_Clear();
        IO_Reset(); // the mouse position the test moved to
        TestFrameLoop_ResetRun();
        TestDisplay_Reset();
        Window_ResetQuit();
    }

    // One room with one instance of an object whose step event runs the code entry kSizeStep.
    GameDataDescription Game()
    {
        GameDataDescription d = TestGameData::Describe();
        d.general.roomOrder = {0};
        GDObject sizer;
        sizer.name = "sizer";
        sizer.events = {{3, 0, {kSizeStep}}};
        d.objects = {sizer};
        GDRoom room;
        room.name = "rm_size";
        room.speed = 60;
        room.recordFormat = 0;
        GDRoomInstance one;
        one.object = 0;
        one.id = 100001;
        room.instances = {one};
        d.rooms = {room};
        return d;
    }

    TestClock clock;
    TestCode code;
    CapturedConsole console;
    TestGameData game;
};

// The display opens windowed at 8 x 8; the game's first step asks for a larger window and for a
// smaller one after that. Once the reset that each request schedules has run, the back buffer,
// the screen texture every frame is drawn into and the reported window size all have the asked
// size, so that frames are drawn over the whole window, and the main window's requested size is
// it too, so that the pointer maps the new window's pixels into the room. Before, the screen
// texture and the reported size kept the size the display opened with.
TEST_F(WindowSizeRun, TheScreenTextureFollowsTheWindowSizeTheGameAsksFor)
{
    const struct
    {
        int32_t width, height;
    } cases[] = {{16, 12}, {6, 4}};
    ASSERT_TRUE(game.Load(GameData_Write(Game())));
    Mainloop_Prepare();
    Runner.runningFlag = true;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        bool asked = false;
        code.SetAction(kSizeStep,
                       [&](CInstance*, CInstance*)
                       {
                           if (asked) return;
                           asked = true;
                           ScriptValue r = testbuiltins::CallBuiltin(
                               "window_set_size", {testvalues::Real(c.width), testvalues::Real(c.height)});
                           ScriptValue_Release(&r);
                       });
        for (int frame = 0; frame < WINDOW_RESIZE_FRAMES + 2; ++frame)
            Mainloop_Process();
        ASSERT_TRUE(asked);
        ASSERT_EQ(g_DisplayResetCountdown, 0);
        gfx::GfxDevice* d = GR_Render_Device();
        ASSERT_NE(d, nullptr);
        gfx::GfxTextureDesc back;
        ASSERT_TRUE(d->GetTextureDesc(d->BackBuffer(), &back));
        EXPECT_EQ(back.width, c.width);
        EXPECT_EQ(back.height, c.height);
        DeviceTexture* screen = GR_D3D_GetScreenTexture();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->width, c.width);
        EXPECT_EQ(screen->height, c.height);
        EXPECT_EQ(GR_Display_GetWindowWidth(), c.width);
        EXPECT_EQ(GR_Display_GetWindowHeight(), c.height);
        int32_t areaW = 0, areaH = 0;
        GR_GetScreenArea(&areaW, &areaH);
        EXPECT_EQ(areaW, c.width);
        EXPECT_EQ(areaH, c.height);

        // The pointer maps window pixels of the new size: the window's middle is the room's.
        EXPECT_EQ(MainWindow.requestedWidth, c.width);
        EXPECT_EQ(MainWindow.requestedHeight, c.height);
        IO_OnMouseMove(c.width / 2, c.height / 2);
        IO_UpdateKeyboardMouse();
        int32_t x1 = -1, y1 = -1, x2 = 0, y2 = 0;
        Window_GetAppSurfaceRect(&x1, &y1, &x2, &y2);
        ASSERT_EQ(x1, 0); // no letterbox: the image fills the window
        ASSERT_EQ(y1, 0);
        ASSERT_NE(CurrentRoom, nullptr);
        EXPECT_EQ(Window_MouseRoomX(0), CurrentRoom->width / 2);
        EXPECT_EQ(Window_MouseRoomY(0), CurrentRoom->height / 2);
    }
}
} // namespace
