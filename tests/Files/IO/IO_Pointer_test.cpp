// Window, view and room coordinates: the letterboxed image rectangle, conversions through
// one view (plain, rotated, camera), the view under the pointer and the room scale.
#include "Files/IO/IO_Pointer.h"

#include <gtest/gtest.h>

#include <array>

#include "Files/Graphics/Graphics_Window.h"
#include "Files/Graphics_API/Graphics_DisplayM.h"
#include "Files/IO/IO_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Frame.h"
#include "Files/Runner/Runner_Form.h"
#include "tests/support/TestGameData.h"

namespace
{
struct Coordinates : ::testing::Test
{
    CRoom room;

    void SetUp() override
    {
        IO_Reset();
        IO_PointerReset();
        g_CameraMode = false; // a game run earlier in the process may have left cameras on
        Size(640, 480, 640, 480);
    }
    void TearDown() override
    {
        CurrentRoom = nullptr;
        IO_Reset();
        IO_PointerReset();
        GameInfo = GameInfoRecord{};
        g_Display.backWidth = g_Display.backHeight = 0;
        g_CameraMode = false;
        Window_Reset();
    }

    // Back buffer, window and application surface of the same size unless given.
    static void Size(int32_t back, int32_t backH, int32_t surface, int32_t surfaceH)
    {
        g_Display.backWidth = back;
        g_Display.backHeight = backH;
        MainWindow.requestedWidth = back;
        MainWindow.requestedHeight = backH;
        PointerDisplay.appSurfaceWidth = surface;
        PointerDisplay.appSurfaceHeight = surfaceH;
    }
    // A visible room view in slot with its snapshot.
    void View(int32_t slot, float vx, float vy, float vw, float vh, float px, float py, float pw, float ph,
              float angle = 0.0f, int32_t camera = -1)
    {
        room.views[slot].visible = true;
        View_RegisterSnapshot(slot, px, py, pw, ph, vx, vy, vw, vh, angle, -1, camera);
    }
    static std::array<int32_t, 2> ToRoom(int32_t slot, int32_t x, int32_t y)
    {
        std::array<int32_t, 2> r{-7, -7};
        View_WindowToRoom(slot, x, y, &r[0], &r[1]);
        return r;
    }
    static std::array<int32_t, 2> ToWindow(int32_t slot, float x, float y)
    {
        std::array<int32_t, 2> r{};
        View_RoomToWindow(slot, x, y, &r[0], &r[1]);
        return r;
    }
    static std::array<int32_t, 2> WindowToRoom(int32_t x, int32_t y)
    {
        std::array<int32_t, 2> r{};
        Window_ToRoom(x, y, &r[0], &r[1]);
        return r;
    }
    static std::array<int32_t, 4> AppRect()
    {
        std::array<int32_t, 4> r{};
        Window_GetAppSurfaceRect(&r[0], &r[1], &r[2], &r[3]);
        return r;
    }
};
using P = std::array<int32_t, 2>;
} // namespace

TEST_F(Coordinates, ImageRectangleKeepsTheAspectWhenAsked)
{
    Size(640, 480, 640, 360); // a 16:9 surface in a 4:3 back buffer
    EXPECT_EQ(AppRect(), (std::array<int32_t, 4>{0, 0, 640, 480})) << "the aspect is not kept";
    GameInfo.flags |= GAMEINFO_FLAG_KEEP_ASPECT;
    EXPECT_EQ(AppRect(), (std::array<int32_t, 4>{0, 60, 640, 420}));
    PointerDisplay.appSurfaceInUse = false;
    EXPECT_EQ(AppRect(), (std::array<int32_t, 4>{0, 0, 640, 480}));
    PointerDisplay.appSurfaceInUse = true;
    Size(1000, 480, 640, 480); // bars left and right
    EXPECT_EQ(AppRect(), (std::array<int32_t, 4>{180, 0, 820, 480}));
    // A surface without a size fills the back buffer instead of dividing by zero.
    Size(1000, 480, 0, 480);
    EXPECT_EQ(AppRect(), (std::array<int32_t, 4>{0, 0, 1000, 480}));

    // Clicks in the bars map outside the room.
    Size(640, 480, 640, 360);
    room.width = 640;
    room.height = 360;
    CurrentRoom = &room;
    EXPECT_EQ(WindowToRoom(10, 30), (P{10, -30}));
    EXPECT_EQ(WindowToRoom(10, 450), (P{10, 390}));
}

TEST_F(Coordinates, WithoutViewsTheRoomIsScaledToTheWindow)
{
    EXPECT_EQ(WindowToRoom(100, 50), (P{100, 50})) << "no room: the window position";
    room.width = 1280;
    room.height = 960;
    CurrentRoom = &room;
    EXPECT_EQ(WindowToRoom(100, 50), (P{200, 100}));
    EXPECT_EQ(Window_FindViewAt(100, 50), -1);

    IO_OnMouseMove(30, 40);
    IO_Update();
    EXPECT_EQ(Window_MouseRoomX(0), 60);
    EXPECT_EQ(Window_MouseRoomY(0), 80);
    int32_t x = 1, y = 1;
    Device_GetRoomPosition(&x, &y, 10);
    EXPECT_EQ((P{x, y}), (P{0, 0}));
    Device_GetRoomPosition(&x, &y, -1);
    EXPECT_EQ((P{x, y}), (P{0, 0}));
    // A point that lands on a whole room unit maps to that unit: 240 x 168 / 640 is 63 and
    // 216 x 140 / 480 is 63 (scaling by the rounded ratio first gives one less).
    room.width = 168;
    room.height = 140;
    IO_OnMouseMove(240, 216);
    IO_Update();
    EXPECT_EQ(Window_MouseRoomX(0), 63);
    EXPECT_EQ(Window_MouseRoomY(0), 63);
    CurrentRoom = nullptr;
    EXPECT_EQ(Window_MouseRoomX(0), 240);
}

TEST_F(Coordinates, OneViewMapsBothWays)
{
    View(0, 100, 50, 320, 240, 0, 0, 640, 480);
    EXPECT_EQ(ToRoom(0, 64, 48), (P{132, 74}));
    EXPECT_EQ(ToWindow(0, 132, 74), (P{64, 48}));
    EXPECT_EQ(ToWindow(0, 100.5f, 50), (P{1, 0}));
    // The room renderer's port scale divides the window position.
    RoomFrame.portScaleX = 2.0f;
    EXPECT_EQ(ToRoom(0, 64, 48), (P{116, 74}));
    RoomFrame.portScaleX = 1.0f;

    // Slots that are not mapped write nothing; the room point still comes back rounded.
    for (int32_t slot : {-1, 1, 32})
        EXPECT_EQ(ToRoom(slot, 64, 48), (P{-7, -7}));
    View_RegisterSnapshot(2, 0, 0, 0, 480, 0, 0, 320, 240, 0, -1, -1); // empty port
    EXPECT_EQ(ToRoom(2, 64, 48), (P{-7, -7}));
    EXPECT_EQ(ToWindow(40, 2.5f, 3.5f), (P{2, 4}));
    IO_OnMouseMove(64, 48);
    IO_Update();
    EXPECT_EQ(Window_GetViewMouseX(0), 132);
    EXPECT_EQ(Window_GetViewMouseY(5), 48) << "an unmapped slot gives the window position";
}

TEST_F(Coordinates, RotatedViewTurnsThePortEdges)
{
    View(0, 0, 0, 100, 100, 0, 0, 100, 100, 90.0f);
    EXPECT_EQ(ToRoom(0, 99, 50), (P{50, 99})) << "the port's right edge to the view's bottom";
    EXPECT_EQ(ToWindow(0, 50, 99), (P{99, 50}));
    View(0, 0, 0, 100, 100, 0, 0, 100, 100, -90.0f);
    EXPECT_EQ(ToRoom(0, 99, 50), (P{50, 1})) << "and to its top the other way round";
}

TEST_F(Coordinates, TheHighestViewUnderThePointerWins)
{
    room.width = room.height = 4000;
    room.viewsEnabled = true;
    CurrentRoom = &room;
    View(0, 0, 0, 320, 240, 0, 0, 640, 480);
    View(1, 1000, 1000, 320, 240, 320, 0, 320, 240);
    EXPECT_EQ(WindowToRoom(400, 100), (P{1080, 1100}));
    EXPECT_EQ(Window_FindViewAt(400, 100), 1);
    EXPECT_EQ(WindowToRoom(100, 100), (P{50, 50}));
    EXPECT_EQ(Window_FindViewAt(100, 100), 0);
    // Outside every port: the mapping of the lowest visible view.
    EXPECT_EQ(WindowToRoom(700, 500), (P{350, 250}));
    EXPECT_EQ(Window_FindViewAt(700, 500), -1);
    // A view holds its left and top edges, not its right and bottom ones (there view 0 is met).
    EXPECT_EQ(Window_FindViewAt(320, 0), 1);
    EXPECT_EQ(Window_FindViewAt(640, 100), -1);
    EXPECT_EQ(Window_FindViewAt(400, 240), 0);

    // A view drawn to a surface, or hidden in the room, takes no pointer.
    room.views[1].visible = false;
    EXPECT_EQ(Window_FindViewAt(400, 100), 0);
    room.views[1].visible = true;
    View_RegisterSnapshot(1, 320, 0, 320, 240, 1000, 1000, 320, 240, 0, 5, -1);
    EXPECT_EQ(Window_FindViewAt(400, 100), 0);

    View_ClearSnapshot(0);
    View_ClearSnapshot(0);
    View_ClearSnapshot(1);
    EXPECT_EQ(ViewSnapshotCount, 0);
    EXPECT_EQ(WindowToRoom(100, 100), (P{625, 833})) << "no candidates: the room's scale";
}

TEST_F(Coordinates, CameraFormatGoesThroughTheCameraMatrices)
{
    TestGameHeader version2(2); // version-2 data, as the loader reads it
    ASSERT_TRUE(version2.loaded && g_CameraMode);
    PointerCameras.inverseViewProjection = [](int32_t camera, float m[16])
    {
        if (camera != 3) return false;
        for (int i = 0; i < 16; ++i)
            m[i] = 0.0f;
        m[0] = 320.0f, m[5] = 240.0f, m[12] = 320.0f, m[13] = 240.0f, m[15] = 1.0f;
        return true;
    };
    PointerCameras.viewProjection = [](int32_t camera, float m[16])
    {
        if (camera != 3) return false;
        for (int i = 0; i < 16; ++i)
            m[i] = 0.0f;
        m[0] = 1.0f / 320.0f, m[5] = 1.0f / 240.0f, m[12] = -1.0f, m[13] = -1.0f, m[15] = 1.0f;
        return true;
    };
    View(0, 0, 0, 640, 480, 0, 0, 640, 480, 0.0f, 3);
    View(1, 0, 0, 640, 480, 0, 0, 640, 480, 0.0f, 9); // a camera that does not exist
    EXPECT_EQ(ToRoom(0, 160, 120), (P{160, 120}));
    EXPECT_EQ(ToWindow(0, 160, 120), (P{160, 120}));
    EXPECT_EQ(ToRoom(1, 160, 120), (P{-7, -7}));
    EXPECT_EQ(ToWindow(1, 160.4f, 120), (P{160, 120}));

    room.width = room.height = 640;
    CurrentRoom = &room;
    room.views[1].visible = false;
    EXPECT_EQ(Window_FindViewAt(600, 400), 0);
    EXPECT_EQ(Window_FindViewAt(700, 400), -1);
}

TEST_F(Coordinates, DegenerateSizesGiveNumbersNotFaults)
{
    room.width = room.height = 100;
    CurrentRoom = &room;
    MainWindow.requestedWidth = MainWindow.requestedHeight = 0;
    (void)WindowToRoom(10, 10);
    View(0, 0, 0, 0, 0, 0, 0, 640, 480, 45.0f);
    (void)WindowToRoom(10, 10);
    (void)ToWindow(0, 1e30f, -1e30f);
    EXPECT_EQ(ToWindow(1, 1e30f, 3e9f), (P{0, 0})) << "beyond the 32-bit range rounds to 0";
}
