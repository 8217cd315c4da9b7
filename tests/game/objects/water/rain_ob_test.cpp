// The rain on the test stage, whose map cells lie outside the foreground row, so every drop is
// a background drop: its depth, frame, alpha and fall at normal speed, in slow motion and in a
// time stop, the wrap into the view's width and the end below the view.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/game/objects/water/WaterFlowStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// The view's left and top edges at the start: 640 and 720.
constexpr double RAIN_VIEW_LEFT = 640;
constexpr double RAIN_VIEW_TOP = 720;

class RainStage : public WaterFlowStage
{
  protected:
    // Drops made where the stage's controller makes them, in the view's width 16 px above it,
    // once the HUD keeps the view's edges (from the stage's first step on).
    void Drops(const std::vector<std::pair<double, double>>& places)
    {
        BootFlow({});
        ASSERT_EQ(ViewLeft(), RAIN_VIEW_LEFT);
        ASSERT_EQ(ViewTop(), RAIN_VIEW_TOP);
        for (const auto& [x, y] : places)
            made.push_back(harness.Create("rain_ob", x, y, 110));
        Step();
    }
};

TEST_F(RainStage, ABackgroundDropFallsTenPixelsAStepAtAQuarterOfHalfItsStrength)
{
    Drops({{800, RAIN_VIEW_TOP - 16}});
    for (int step = 1; step <= 5; ++step)
    {
        SCOPED_TRACE(step);
        EXPECT_EQ(RealOf(made[0], "depth"), 730);
        EXPECT_EQ(RealOf(made[0], "image_index"), 0);
        EXPECT_EQ(RealOf(made[0], "image_alpha"), 0.125);
        EXPECT_EQ(RealOf(made[0], "y"), RAIN_VIEW_TOP - 16 + 10 * step);
        EXPECT_EQ(RealOf(made[0], "des_anim"), 0) << "a background drop never lands";
        Step();
    }
}

TEST_F(RainStage, ADropIsInTheForegroundOnlyInRow13UpToColumn5AndFromColumn13)
{
    Drops({{800, RAIN_VIEW_TOP - 16}});
    struct
    {
        double column, row, depth;
    } const cells[] = {{5, 13, 110}, {6, 13, 730}, {12, 13, 730}, {13, 13, 110}, {5, 12, 730}};
    for (const auto& c : cells)
    {
        SCOPED_TRACE(std::to_string(c.column) + ", " + std::to_string(c.row));
        // The player's cell moved by shifting the stage's origin on the map.
        const char* task = "stage03_task";
        harness.Set(task, "stage_start_x",
                    harness.Get(task, "stage_start_x").real + c.column - harness.Get("scroll", "map_point_x").real);
        harness.Set(task, "stage_start_y",
                    harness.Get(task, "stage_start_y").real + c.row - harness.Get("scroll", "map_point_y").real);
        Step(2);
        ASSERT_EQ(harness.Get("scroll", "map_point_x").real, c.column);
        ASSERT_EQ(harness.Get("scroll", "map_point_y").real, c.row);
        EXPECT_EQ(RealOf(made[0], "depth"), c.depth);
    }
}

TEST_F(RainStage, ADropEndsMoreThan360PixelsBelowTheViewTop)
{
    // 704 + 10k passes 1080 in step 38; one made at 1060 is at exactly 1080 in its second step.
    Drops({{800, RAIN_VIEW_TOP - 16}, {900, RAIN_VIEW_TOP + 340}});
    EXPECT_EQ(RealOf(made[1], "y"), RAIN_VIEW_TOP + 350);
    Step();
    EXPECT_EQ(RealOf(made[1], "y"), RAIN_VIEW_TOP + 360);
    EXPECT_TRUE(Alive(made[1])) << "exactly 360 below stays";
    Step();
    EXPECT_FALSE(Alive(made[1]));
    int steps = 3; // run so far
    while (Alive(made[0]) && steps < 60)
    {
        Step();
        ++steps;
    }
    EXPECT_EQ(steps, 38);
}

TEST_F(RainStage, AFallingDropIsWrappedIntoTheViewsWidth)
{
    Drops({{RAIN_VIEW_LEFT - 10, RAIN_VIEW_TOP - 16},
           {RAIN_VIEW_LEFT + 650, RAIN_VIEW_TOP - 16},
           {RAIN_VIEW_LEFT, RAIN_VIEW_TOP - 16},
           {RAIN_VIEW_LEFT + 640, RAIN_VIEW_TOP - 16}});
    EXPECT_EQ(RealOf(made[0], "x"), RAIN_VIEW_LEFT + 630);
    EXPECT_EQ(RealOf(made[1], "x"), RAIN_VIEW_LEFT + 10);
    EXPECT_EQ(RealOf(made[2], "x"), RAIN_VIEW_LEFT) << "the edges are inside";
    EXPECT_EQ(RealOf(made[3], "x"), RAIN_VIEW_LEFT + 640);
}

TEST_F(RainStage, SlowMotionShowsTheAnimatedDropFallingOnePixelAStepAndTheStopHoldsIt)
{
    BootFlow({});
    SlowMotionOn();
    // Made as the controller makes them, one a step.
    const int32_t drop = harness.Create("rain_ob", 800, RAIN_VIEW_TOP - 16, 110);
    for (int step = 1; step <= 44; ++step)
    {
        Step();
        SCOPED_TRACE(step);
        // The frame shown is the counter before this step's quarter: 1, 1.25, ... up to 11,
        // then back by 10.
        double anim = 0.25 * (step - 1);
        while (anim > 10)
            anim -= 10;
        EXPECT_EQ(RealOf(drop, "image_index"), anim + 1);
        EXPECT_EQ(RealOf(drop, "image_alpha"), 0.375);
        EXPECT_EQ(RealOf(drop, "y"), RAIN_VIEW_TOP - 16 + step);
    }
    TapStop(); // slow motion goes on under the stop
    const double y = RealOf(drop, "y"), frame = RealOf(drop, "image_index");
    for (int step = 1; step <= 10; ++step)
    {
        Step();
        EXPECT_EQ(RealOf(drop, "y"), y) << "it hangs";
        EXPECT_EQ(RealOf(drop, "image_index"), frame) << "on its frame";
        EXPECT_EQ(RealOf(drop, "image_alpha"), 0.375);
    }
}

TEST_F(RainStage, ADropInATimeStopHangsOnItsFrame)
{
    BootFlow({});
    StopPastStartUp();
    const int32_t drop = harness.Create("rain_ob", 800, RAIN_VIEW_TOP - 16, 110);
    for (int step = 1; step <= 5; ++step)
    {
        Step();
        EXPECT_EQ(RealOf(drop, "y"), RAIN_VIEW_TOP - 16);
        EXPECT_EQ(RealOf(drop, "image_index"), 1);
        EXPECT_EQ(RealOf(drop, "image_alpha"), 0.375);
        EXPECT_EQ(RealOf(drop, "anim"), 0);
    }
    TapStop();
    EXPECT_EQ(RealOf(drop, "y"), RAIN_VIEW_TOP - 6) << "it falls again at normal speed";
}
// The same stage laid two rows lower on the world map, so that the player's cell lies in row
// 13, column 19: there drops are foreground drops.
class RainFrontStage : public RainStage
{
  protected:
    void SetUp() override
    {
        // The stage runs in a stage room (see TimeStopStage): its controller's start cell is
        // moved to column 18, row 11.
        beforeFront = [this]
        {
            harness.Set("stage03_task", "stage_start_x", 18);
            harness.Set("stage03_task", "stage_start_y", 11);
        };
    }
    void FrontDrops(const std::vector<FlowMade>& pools, const std::vector<std::pair<double, double>>& places)
    {
        beforeFirstStep = [this, pools]
        {
            beforeFront();
            MakeFlow(pools);
        };
        BootStop();
        if (HasFatalFailure()) return;
        ASSERT_EQ(harness.Get("scroll", "map_point_y").real, 13);
        ASSERT_GE(harness.Get("scroll", "map_point_x").real, 13);
        for (const auto& [x, y] : places)
            made.push_back(harness.Create("rain_ob", x, y, 110));
    }
    std::function<void()> beforeFront;
};

TEST_F(RainFrontStage, AForegroundDropLandsOnTheFloorRisesOutOfItAndSplashes)
{
    // Over the floor at 992: falling 10 px a step, it lands at 980 and rises to 976, where the
    // point 15 px below it is free. One made inside the floor rises 10 px a step.
    FrontDrops({}, {{700, 900}, {710, 1010}});
    const int32_t drop = made[0], buried = made[1];
    std::vector<double> ys, buriedYs;
    for (int step = 0; step < 8; ++step)
    {
        Step();
        EXPECT_EQ(RealOf(drop, "depth"), 110);
        EXPECT_EQ(RealOf(drop, "image_alpha"), 0.25) << "a foreground drop at full strength";
        ys.push_back(RealOf(drop, "y"));
        buriedYs.push_back(RealOf(buried, "y"));
    }
    EXPECT_EQ(ys, (std::vector<double>{910, 920, 930, 940, 950, 960, 970, 980}));
    EXPECT_EQ(RealOf(drop, "des_anim"), 1);
    EXPECT_EQ(buriedYs, (std::vector<double>{1020, 1010, 1000, 990, 980, 976, 976, 976}))
        << "at most 10 px a step";
    Step();
    EXPECT_EQ(RealOf(drop, "y"), 976);
    EXPECT_EQ(RealOf(drop, "des"), 1);
    EXPECT_EQ(RealOf(drop, "sprite_index"), 863);
    EXPECT_EQ(RealOf(drop, "image_index"), 0);
    EXPECT_EQ(RealOf(drop, "image_speed"), 1);
    // The splash plays at half a frame a step: it ends when its frame reaches 2.5.
    Step();
    EXPECT_EQ(RealOf(drop, "image_alpha"), 0.5);
    Step(3);
    EXPECT_EQ(RealOf(drop, "image_index"), 2);
    EXPECT_TRUE(Alive(drop));
    Step();
    EXPECT_FALSE(Alive(drop)) << "the splash ends at frame 2.5";
}

TEST_F(RainFrontStage, ADropLandingOnAPoolSetsTheEntryAtHalfItsDistanceFromTheLeftEdge)
{
    // The pool's surface is at 920; the drops reach it in their third step. The second lies over
    // the pool's right half: its entry (100) is past the last point (64) and moves nothing.
    FrontDrops({{"water_ob", 704, 920, 500, {{"xscale", 4}}}}, {{744, 880}, {904, 880}});
    const int32_t pool = made[0];
    Step(3);
    ASSERT_EQ(RealOf(made[1], "des_anim"), 1);
    ASSERT_EQ(RealOf(made[2], "des_anim"), 1);
    // Written 1, then faded once by the pool's step of the same frame.
    EXPECT_NEAR(FlowElement(pool, VAR_suimen_power, 0, 20), 0.98, 1e-9);
    EXPECT_EQ(FlowElement(pool, VAR_suimen_power, 0, 100), 1) << "past the last point nothing fades it";
    EXPECT_EQ(FlowLength(pool, VAR_suimen_power), 101);
}

} // namespace
#endif
