// The anchored gem: pulled toward its anchor at a growing speed, drifting across the pull and
// spinning; pushed out of a solid (12 pixels a step at most) with a rebound away from the
// anchor; held by a pause or a time stop.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/objects/stage/Stage05GateStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class AnchoredGemStage : public Stage05GateStage
{
  protected:
    void SetUp() override
    {
        BootGates();
        if (HasFatalFailure()) return;
        gx = px + 100;
        floorTop = py + 1; // she stands on it
    }
    int32_t Gem(double x, double y, double anchorX, double anchorY)
    {
        return PlaceGimmick("stage05_out_juel", x, y, 500, {{"pos_x", anchorX}, {"pos_y", anchorY}});
    }
    static double Sin(double d) { return std::sin(d * 0.0174532925199433); }
    static double Cos(double d) { return std::cos(d * 0.0174532925199433); }
    double gx = 0, floorTop = 0;
};

TEST_F(AnchoredGemStage, InTheOpenItIsPulledTowardItsAnchorAndDriftsAcrossThePull)
{
    struct
    {
        double ax, ay;    // the anchor from the gem
        double direction; // the pull, in the object's own directions
    } const cases[] = {{0, -48, 180}, {48, 0, 90}, {0, 0, 90}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.direction);
        const double x = gx, y = py - 200;
        const int32_t gem = Gem(x, y, x + c.ax, y + c.ay);
        const double pull = RealOf(gem, "gravity_C") + 0.0375, drift = RealOf(gem, "velocity_X");
        const double angle = RealOf(gem, "angle") + (drift > 0 ? 2 : -2);
        Step();
        EXPECT_EQ(RealOf(gem, "drop_dir"), c.direction);
        EXPECT_NEAR(RealOf(gem, "gravity_C"), pull, 1e-12);
        EXPECT_NEAR(RealOf(gem, "x"), x + Sin(c.direction) * pull + Sin(c.direction - 90) * drift, 1e-3);
        EXPECT_NEAR(RealOf(gem, "y"), y + Cos(c.direction) * pull + Cos(c.direction - 90) * drift, 1e-3);
        EXPECT_NEAR(RealOf(gem, "image_angle"), angle, 1e-3);
        EXPECT_LT(RealOf(gem, "image_index"), 7);
        harness.Destroy(gem);
    }
}

TEST_F(AnchoredGemStage, AnAnchorInTheFloorMakesItHopOnTheFloorRebounding)
{
    const int32_t gem = Gem(gx, floorTop - 20, gx, floorTop + 28);
    SetOf(gem, "velocity_X", 0);
    ASSERT_TRUE(harness.RunUntil([&] { return RealOf(gem, "gravity_C") < 0; }, 60, "a bounce"));
    const double rebound = RealOf(gem, "gravity_C");
    EXPECT_GE(rebound, -1.5);
    EXPECT_LE(rebound, -0.4);
    EXPECT_LT(RealOf(gem, "y"), floorTop) << "pushed back out of the floor";
    EXPECT_GE(RealOf(gem, "y"), floorTop - 2);
    const double velocity = RealOf(gem, "velocity_X");
    EXPECT_GE(velocity, -0.5);
    EXPECT_LT(velocity, 0.5);
}

TEST_F(AnchoredGemStage, DeepInASolidItIsPushedOutTwelvePixelsAStepAtMost)
{
    const double y = floorTop + 60;
    const int32_t gem = Gem(gx, y, gx, y + 48);
    SetOf(gem, "velocity_X", 0);
    SetOf(gem, "gravity_C", 0);
    Step();
    EXPECT_NEAR(RealOf(gem, "y"), y + 0.0375 - 12, 1e-3);
    EXPECT_EQ(RealOf(gem, "gravity_C"), -1.2);
    // The new sideways speed drifts it in the same step, across a pull straight down.
    EXPECT_NEAR(RealOf(gem, "x"), gx - RealOf(gem, "velocity_X"), 1e-3);
}

TEST_F(AnchoredGemStage, APauseOrATimeStopHoldsIt)
{
    const int32_t gem = Gem(gx, py - 200, gx, py - 248);
    TimeStopOn();
    if (HasFatalFailure()) return;
    const double x = RealOf(gem, "x"), y = RealOf(gem, "y"), pull = RealOf(gem, "gravity_C");
    Step(3);
    EXPECT_EQ(RealOf(gem, "x"), x);
    EXPECT_EQ(RealOf(gem, "y"), y);
    EXPECT_EQ(RealOf(gem, "gravity_C"), pull);
}

} // namespace
#endif
