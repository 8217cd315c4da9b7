// Stage 00's scenery on the test stage: the far shrine stands at its creation x when the view's
// left edge is there and follows the view by 0.8 of its distance, 64 pixels below the view's
// top; the deer takes the rotation of a trick door within 16 pixels and keeps its own
// otherwise; both draw through the time-stop shader while time is stopped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/objects/stage/DebrisStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class StagePropsStage : public DebrisStage
{
  protected:
    void SetUp() override { BootDebris(); }

    // For each draw_self call of the last frame, in draw order (the props are the only objects
    // of the stage that draw themselves so), whether it lies between shader_set(1) and
    // shader_reset.
    std::vector<bool> TintedDrawsSelf()
    {
        std::vector<bool> tinted;
        const std::vector<GameHarnessCall> calls = harness.Calls();
        for (size_t i = 0; i < calls.size(); ++i)
        {
            if (calls[i].frame != harness.Frame() || calls[i].name != "draw_self") continue;
            const bool before =
                i > 0 && calls[i - 1].name == "shader_set" && calls[i - 1].args.at(0).real == 1;
            const bool after = i + 1 < calls.size() && calls[i + 1].name == "shader_reset";
            tinted.push_back(before && after);
        }
        return tinted;
    }
};

TEST_F(StagePropsStage, TheShrineFollowsTheViewByFourFifthsOfItsDistanceBelowItsTop)
{
    ASSERT_EQ(ViewX(), 640);
    struct
    {
        double made, x;
    } const cases[] = {
        {640, 640},  // the view's left edge at its creation x: there
        {140, 540},  // the view 500 further right: 400 further right, 100 further left on screen
        {1140, 740}, // the view 500 further left
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.made);
        const int32_t shrine = harness.Create("tolmaze_ob", c.made, 1504, 700);
        EXPECT_EQ(RealOf(shrine, "depth"), 800);
        EXPECT_EQ(RealOf(shrine, "pos_x"), c.made);
        for (int step = 0; step < 3; ++step)
        {
            Step();
            EXPECT_NEAR(RealOf(shrine, "x"), c.x, 1e-3);
            EXPECT_EQ(RealOf(shrine, "y"), ViewY() + 64);
        }
        harness.Destroy(shrine);
    }
}

TEST_F(StagePropsStage, TheDeerTurnsWithATrickDoorWithinSixteenPixelsAndKeepsItsAngleOtherwise)
{
    const int32_t door = harness.Create("karakuri_door", 900, 800, 700);
    SetOf(door, "center_rot", 30);
    struct
    {
        double dx;
        double angle; // image_angle after a step, from 12
    } const cases[] = {{0, 30}, {40, 30}, {80, 12}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.dx);
        const int32_t deer = harness.Create("sika_hakusei_ob", 900 + c.dx, 800, 700);
        SetOf(deer, "image_angle", 12);
        Step();
        EXPECT_EQ(RealOf(deer, "image_angle"), c.angle);
        EXPECT_EQ(RealOf(deer, "depth"), 600);
        harness.Destroy(deer);
    }
    const int32_t deer = harness.Create("sika_hakusei_ob", 900, 800, 700);
    for (double turn : {45.0, 60.5})
    {
        SetOf(door, "center_rot", turn);
        Step();
        EXPECT_EQ(RealOf(deer, "image_angle"), turn);
    }
}

TEST_F(StagePropsStage, BothDrawThroughTheTimeStopShaderOnlyWhileTimeIsStopped)
{
    harness.Create("tolmaze_ob", 640, 1504, 700);
    harness.Create("sika_hakusei_ob", 900, 800, 700);
    Step();
    EXPECT_EQ(TintedDrawsSelf(), (std::vector<bool>{false, false}));
    StopTime();
    Step();
    EXPECT_EQ(TintedDrawsSelf(), (std::vector<bool>{true, true}));
}
} // namespace
#endif
