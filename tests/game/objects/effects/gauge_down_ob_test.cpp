// The gauge-down marker on the test stage, made by the HUD as MP is spent: it keeps its place on
// the screen while the view moves, plays its sprite once and ends at the last frame less one
// half, and neither the pause nor the time stop holds it.
#include <gtest/gtest.h>

#include <string>

#include "tests/game/objects/effects/EffectStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class GaugeDownStage : public EffectStage
{
  protected:
    void SetUp() override
    {
        BootEffects({"instance_create_depth"});
        Step(2); // the HUD has taken its place and its MP reading
    }

    int32_t Camera() { return static_cast<int32_t>(harness.Call("view_get_camera", {0}).real); }
    double ViewX() { return harness.Call("camera_get_view_x", {Camera()}).real; }
    double ViewY() { return harness.Call("camera_get_view_y", {Camera()}).real; }

    // MP spent: the HUD drops a marker over its MP bar in the next step; that marker.
    int32_t SpendMp()
    {
        harness.ClearCalls();
        harness.SetGlobal("mp", GlobalReal("mp") - 2);
        Step();
        const std::vector<GameHarnessCall> made = Made("gauge_down_ob");
        if (made.size() != 1u) return NOONE;
        return harness.FirstInstance("gauge_down_ob");
    }

    // Steps the marker to its end. The frame advances before each step, so a marker alive after
    // a step stood short of the last frame less one half in it, and the step that ends it is
    // the one whose advance reached that. How many steps it lived.
    int PlayToTheEnd(int32_t marker)
    {
        const double last = RealOf(marker, "image_number") - 0.5;
        double frame = RealOf(marker, "image_index"), advance = 0;
        int steps = 0;
        while (Alive(marker) && steps < 100)
        {
            Step();
            ++steps;
            if (!Alive(marker)) break;
            const double now = RealOf(marker, "image_index");
            EXPECT_LT(now, last) << "step " << steps;
            advance = now - frame;
            frame = now;
        }
        EXPECT_GT(advance, 0) << "it animates";
        EXPECT_GE(frame + advance, last) << "it ends in the step that reaches the end";
        return steps;
    }
};

TEST_F(GaugeDownStage, TheHudsMarkerKeepsItsScreenPlaceWhileTheViewMoves)
{
    // The view controller is taken away so that the test moves the view itself.
    harness.Destroy(harness.FirstInstance("scroll"));
    const int32_t marker = SpendMp();
    ASSERT_NE(marker, NOONE);
    EXPECT_EQ(RealOf(marker, "sprite_index"), 154);
    const double screenX = HudReal("x") + 118 - ViewX(), screenY = HudReal("y") + 22 - ViewY();
    EXPECT_EQ(RealOf(marker, "relative_x"), screenX);
    EXPECT_EQ(RealOf(marker, "relative_y"), screenY);
    for (int step = 1; Alive(marker) && step <= 3; ++step)
    {
        harness.Call("camera_set_view_pos", {Camera(), ViewX() + 37, ViewY() - 11});
        Step();
        if (!Alive(marker)) break;
        EXPECT_EQ(RealOf(marker, "x") - ViewX(), screenX) << step;
        EXPECT_EQ(RealOf(marker, "y") - ViewY(), screenY) << step;
    }
}

TEST_F(GaugeDownStage, ItPlaysOnceAndEndsAtTheLastFrameLessAHalfThroughPauseAndTimeStop)
{
    const std::string conditions[] = {"running", "paused", "time stopped"};
    for (const std::string& condition : conditions)
    {
        SCOPED_TRACE(condition);
        const int32_t marker = SpendMp();
        ASSERT_NE(marker, NOONE);
        // The marker is held in the creator's table: the game goes on, pauses or stops around it.
        if (condition == "paused") SetPaused(true);
        if (condition == "time stopped")
        {
            harness.SetGlobal("exitem_B", 1);
            TapStop();
            ASSERT_EQ(PlayerReal("pause"), 1);
        }
        ASSERT_TRUE(Alive(marker));
        const double frame = RealOf(marker, "image_index");
        const int steps = PlayToTheEnd(marker);
        EXPECT_GT(steps, 1) << "it plays its frames from " << frame;
        if (condition == "paused") SetPaused(false);
        if (condition == "time stopped")
        {
            TapStop();
            Step(2);
        }
    }
}

TEST_F(GaugeDownStage, AMarkerWhoseSpriteHasNoFramesEndsInItsFirstStep)
{
    const int32_t marker = harness.Create("gauge_down_ob", 900, 800, -900);
    SetOf(marker, "sprite_index", -1);
    EXPECT_EQ(StepsUntilGone(marker, 5), 1);
}
} // namespace
#endif
