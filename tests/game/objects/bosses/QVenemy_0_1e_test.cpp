// The side-bar hazard on the shot stage: made on the inert boss's bars as the boss makes the
// four, each keeps its height offset and its bar wherever the bars go; after 180 steps it
// narrows to nothing in 10 and is gone; the floor marker under it within 128 pixels above the
// floor line; without the boss it stays put and runs out its life; the pause and the time stop
// hold it, slow motion makes its life run at half a step.
#include <cmath>
#include <vector>

#include "tests/game/objects/bosses/TalismanBossStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double BAR_HAZARD_MARKER = 602;

class BarHazardStage : public TalismanBossStage
{
  protected:
    void SetUp() override { BootIceBoss(); }
    // A hazard as the boss makes it: at the boss's depth + 1, its bar written right after.
    int32_t BarHazard(double x, double y, double dir)
    {
        const int32_t hazard = harness.Create("QVenemy_0_1e", x, y, 101);
        SetOf(hazard, "dir", dir);
        return hazard;
    }
    // The markers drawn in the frame: their x, y and image.
    std::vector<std::vector<double>> MarkersIn(int64_t frame)
    {
        std::vector<std::vector<double>> markers;
        for (const GameHarnessCall& call : CallsIn("draw_sprite", frame))
            if (call.args.at(0).real == BAR_HAZARD_MARKER)
                markers.push_back({call.args.at(2).real, call.args.at(3).real, call.args.at(1).real});
        return markers;
    }
};

TEST_F(BarHazardStage, FourHazardsRideTheBossBarsAtTheirOffsetsThenNarrowAwayFromTheir180thStep)
{
    const double left = PlayerX() - 200, right = PlayerX() + 200, height = PlayerY() - 400;
    const int32_t boss = InertBoss(PlayerX(), PlayerY() - 300, 640);
    SideBars(boss, left, right, height);
    const int32_t hazards[] = {BarHazard(left, height, 0), BarHazard(left, height + 128, 0),
                               BarHazard(right, height, 1), BarHazard(right, height + 128, 1)};
    const double offsets[] = {0, 128, 0, 128};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(RealOf(hazards[i], "ypos"), offsets[i]) << i;
        EXPECT_EQ(RealOf(hazards[i], "count"), 0) << i;
        EXPECT_EQ(RealOf(hazards[i], "y_set_bottom"), 640) << i;
    }
    for (int step = 1; step <= 189; ++step)
    {
        // The bars move down and apart.
        SideBars(boss, left - step, right + 2 * step, height + step);
        Step();
        const double width = step < 180 ? 1 : (190 - step) * 0.1;
        for (int i = 0; i < 4; ++i)
        {
            ASSERT_EQ(RealOf(hazards[i], "x"), i < 2 ? left - step : right + 2 * step) << step << " " << i;
            ASSERT_EQ(RealOf(hazards[i], "y"), height + step + offsets[i]) << step << " " << i;
            ASSERT_EQ(RealOf(hazards[i], "count"), step) << step;
            ASSERT_NEAR(RealOf(hazards[i], "image_xscale"), width, 1e-6) << step;
        }
    }
    Step();
    for (int32_t hazard : hazards)
        EXPECT_FALSE(Alive(hazard));
    EXPECT_TRUE(Made("bomb").empty()) << "they just end";
}

TEST_F(BarHazardStage, TheFloorMarkerShowsWhileTheHazardIsWithin128PixelsAboveTheFloorLine)
{
    // The floor line lies at 640 + 32.
    const int32_t boss = InertBoss(PlayerX(), PlayerY() - 300, 640);
    const double x = PlayerX() + 150;
    SideBars(boss, x, x + 100, 400);
    const int32_t hazard = BarHazard(x, 400, 0);
    struct
    {
        double y;
        bool marked;
    } const cases[] = {{543, false}, {544, true}, {600, true}, {671.5, true}, {672, false}, {700, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.y);
        SideBars(boss, x, x + 100, c.y);
        harness.ClearCalls();
        Step();
        ASSERT_EQ(RealOf(hazard, "y"), c.y);
        EXPECT_EQ(DrawSelfsIn(harness.Frame()), 1);
        const std::vector<std::vector<double>> markers = MarkersIn(harness.Frame());
        if (c.marked)
            EXPECT_EQ(markers, (std::vector<std::vector<double>>{{x, 672, RealOf(hazard, "count")}}));
        else
            EXPECT_TRUE(markers.empty());
    }
}

TEST_F(BarHazardStage, WithoutTheBossItStaysPutAndRunsOutItsLifeWhichPauseAndTimeStopHold)
{
    const double x = PlayerX() + 150, y = PlayerY() - 200;
    const int32_t hazard = BarHazard(x, y, 1);
    EXPECT_EQ(RealOf(hazard, "ypos"), 0);
    Step(10);
    EXPECT_EQ(RealOf(hazard, "count"), 10);
    TapPause();
    Step(20);
    EXPECT_EQ(RealOf(hazard, "count"), 10) << "paused";
    TapPause();
    StopPastStartUp();
    ASSERT_EQ(PlayerReal("pause"), 1);
    const double stopped = RealOf(hazard, "count");
    Step(100);
    EXPECT_TRUE(Alive(hazard));
    EXPECT_EQ(RealOf(hazard, "count"), stopped) << "time stopped";
    EXPECT_EQ(RealOf(hazard, "x"), x);
    EXPECT_EQ(RealOf(hazard, "y"), y);
}

TEST_F(BarHazardStage, InSlowMotionItsLifeRunsAtHalfAStepAndItNarrowsOverTwentySteps)
{
    SlowMotionOn();
    RemoveKnives();
    const int32_t hazard = BarHazard(PlayerX() + 150, PlayerY() - 200, 0);
    Step(20);
    EXPECT_EQ(RealOf(hazard, "count"), 10);
    // Late in its life (the slow mode does not last a whole one).
    SetOf(hazard, "count", 179);
    Step();
    EXPECT_EQ(RealOf(hazard, "count"), 179.5);
    EXPECT_EQ(RealOf(hazard, "image_xscale"), 1);
    Step();
    EXPECT_NEAR(RealOf(hazard, "image_xscale"), 1, 1e-9);
    Step();
    EXPECT_NEAR(RealOf(hazard, "image_xscale"), 0.95, 1e-6);
    EXPECT_EQ(StepsUntilGone(hazard, 40), 19) << "gone when its life reads 190";
}
} // namespace
#endif
