// The mouse tracker `tap` that the boot room places: it follows the pointer in room
// coordinates and counts the steps the left button is held, with the mouse given through the
// window's intake.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/TestHudStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class TapTracker : public TestHudStage
{
  protected:
    void SetUp() override { BootHud(); }

    double TapCount() { return harness.Get("tap", "tap_count").real; }
    // The pointer's room position, worked out from view 0's camera and the window's size.
    double RoomX(int32_t clientX) { return RoomAlong(clientX, "x", "width"); }
    double RoomY(int32_t clientY) { return RoomAlong(clientY, "y", "height"); }
    double RoomAlong(int32_t client, const std::string& axis, const std::string& extent)
    {
        const double camera = harness.Call("view_get_camera", {0}).real;
        const double scale = harness.Call(("camera_get_view_" + extent).c_str(), {camera}).real /
                             harness.Call(("window_get_" + extent).c_str()).real;
        return harness.Call(("camera_get_view_" + axis).c_str(), {camera}).real + client * scale;
    }
};

TEST_F(TapTracker, CountsTheStepsTheLeftButtonIsHeldAndDropsToZeroOnRelease)
{
    ASSERT_NE(harness.FirstInstance("tap"), NOONE);
    harness.PressMouse(1, 100, 80, harness.Frame() + 1, 3);
    for (double expected : {1.0, 2.0, 3.0, 0.0, 0.0})
    {
        Step();
        EXPECT_EQ(TapCount(), expected) << "frame " << harness.Frame();
    }
    EXPECT_EQ(harness.Get("tap", "image_alpha").real, 0.0);

    // The right button is no click.
    harness.PressMouse(2, 100, 80, harness.Frame() + 1, 2);
    Step(2);
    EXPECT_EQ(TapCount(), 0.0);
}

TEST_F(TapTracker, AReaderThatMarksTheClickTakenSeesTheCountGoOnFromItsMark)
{
    harness.PressMouse(1, 50, 50, harness.Frame() + 1, 4);
    Step();
    ASSERT_EQ(TapCount(), 1.0);
    harness.Set("tap", "tap_count", 2); // as the dialogue box and the HUD do after acting
    for (double expected : {3.0, 4.0, 5.0, 0.0})
    {
        Step();
        EXPECT_EQ(TapCount(), expected) << "frame " << harness.Frame();
    }
    // Pressed anew, the count starts at 1 again.
    harness.PressMouse(1, 50, 50, harness.Frame() + 1);
    Step();
    EXPECT_EQ(TapCount(), 1.0);
}

TEST_F(TapTracker, FollowsThePointerInRoomCoordinates)
{
    harness.MoveMouse(120, 90, harness.Frame() + 1);
    Step();
    EXPECT_DOUBLE_EQ(harness.Get("tap", "x").real, RoomX(120));
    EXPECT_DOUBLE_EQ(harness.Get("tap", "y").real, RoomY(90));
    harness.MoveMouse(160, 30, harness.Frame() + 1);
    Step();
    EXPECT_DOUBLE_EQ(harness.Get("tap", "x").real, RoomX(160));
    EXPECT_DOUBLE_EQ(harness.Get("tap", "y").real, RoomY(30));
    EXPECT_GT(RoomX(160), RoomX(120)); // the pointer's move is seen, not a fixed point
}
} // namespace
#endif
