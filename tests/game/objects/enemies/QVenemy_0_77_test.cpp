// The winged boss's hazard shapes on the time-stop stage: the shape above the boss, its growth,
// its six-frame loop, its closing frames once called off and its stay without a boss; the
// shapes on the jewels, mirrored by side with their pair's frames, their shrink once called off
// and their end without a boss.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/game/objects/enemies/WingBossStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class HazardShapeStage : public WingBossStage
{
  protected:
    void SetUp() override
    {
        BootWingBoss();
        if (HasFatalFailure()) return;
        Boss({PlayerX() + 160, PlayerY() - 150, 100, 3, -1, {}, 7});
    }
};

TEST_F(HazardShapeStage, TheShapeAboveTheBossGrowsInLoopsSixFramesAndPlaysOnToTheEndWhenCalledOff)
{
    const int32_t shape = harness.Create("QVenemy_0_77", RealOf(boss, "x"), RealOf(boss, "y") - 44, 90);
    SetOf(shape, "image_xscale", 0);
    EXPECT_EQ(RealOf(shape, "enemy_atk"), 34);
    EXPECT_EQ(RealOf(shape, "invincible"), 3);
    for (int i = 1; i <= 14; ++i)
    {
        Step();
        EXPECT_NEAR(RealOf(shape, "image_xscale"), std::min(1.0, 0.1 * i), 1e-6);
        EXPECT_NEAR(RealOf(shape, "anim"), std::fmod(0.5 * i, 6.0), 1e-9);
    }
    // It keeps to the boss.
    harness.Call("variable_instance_set", {boss, "x", RealOf(boss, "x") + 30});
    Step();
    EXPECT_NEAR(RealOf(shape, "x"), RealOf(boss, "x"), 1e-3);
    EXPECT_NEAR(RealOf(shape, "y"), RealOf(boss, "y") - 44, 1e-3);
    // Called off at anim 1.5: it plays on through frame 10 and goes once anim reaches 10.5.
    ASSERT_NEAR(RealOf(shape, "anim"), 1.5, 1e-9);
    SetOf(shape, "des", 1);
    Step(17);
    EXPECT_NEAR(RealOf(shape, "anim"), 10, 1e-9);
    EXPECT_TRUE(Alive(shape));
    Step();
    EXPECT_FALSE(Alive(shape));

    // Without a boss it stays where it was and keeps animating.
    const int32_t left = harness.Create("QVenemy_0_77", RealOf(boss, "x"), RealOf(boss, "y") - 44, 90);
    Step();
    harness.Destroy(boss);
    const double x = RealOf(left, "x");
    Step(20);
    EXPECT_TRUE(Alive(left));
    EXPECT_EQ(RealOf(left, "x"), x);
    EXPECT_NEAR(RealOf(left, "anim"), std::fmod(0.5 * 21, 6.0), 1e-9);
}

TEST_F(HazardShapeStage, TheShapesOnAPairStandOutFromTheirJewelsMirroredWithThePairsFramesAndShrinkAway)
{
    HoldBossTrail();
    const int32_t a = Jewel(2), b = Jewel(3);
    SetArray(boss, VAR_juel_rist, {0, 0, static_cast<double>(a), static_cast<double>(b)});
    Step();
    std::vector<int32_t> shapes;
    for (int32_t jewel : {a, b})
    {
        const double angle = RealOf(jewel, "image_angle");
        const int32_t shape = harness.Create("QVenemy_0_79", RealOf(jewel, "x") + Sin360(angle) * 48,
                                             RealOf(jewel, "y") + Cos360(angle) * 48, 400);
        SetOf(shape, "number", RealOf(jewel, "number"));
        shapes.push_back(shape);
    }
    const double bx = RealOf(boss, "x"), by = RealOf(boss, "y");
    for (int i = 1; i <= 12; ++i)
    {
        Step();
        for (size_t s = 0; s < 2; ++s)
        {
            const int32_t shape = shapes[s];
            const double ox = 30, back = 12;
            const double tempX = bx + 3 * back + (s ? -ox : ox);
            EXPECT_DOUBLE_EQ(RealOf(shape, "temp_x"), tempX);
            EXPECT_DOUBLE_EQ(RealOf(shape, "temp_y"), by - back + 4);
            const double angle = RealOf(s ? b : a, "image_angle");
            EXPECT_EQ(RealOf(shape, "image_angle"), angle);
            EXPECT_NEAR(RealOf(shape, "x"), tempX + Sin360(angle) * 48, 1e-3);
            EXPECT_EQ(RealOf(shape, "depth"), 99);
            EXPECT_NEAR(RealOf(shape, "image_index"), 4 + std::fmod(0.5 * i, 4.0), 1e-6);
            // The width shown is the one before the step's growth.
            EXPECT_NEAR(RealOf(shape, "image_xscale"), std::min(1.0, 0.1 * (i - 1)), 1e-6);
        }
    }
    // Called off while whole: 10 steps to nothing, gone on the next.
    SetOf(shapes[0], "des", 1);
    Step(10);
    EXPECT_NEAR(RealOf(shapes[0], "scale"), 0, 1e-9);
    EXPECT_TRUE(Alive(shapes[0]));
    Step();
    EXPECT_FALSE(Alive(shapes[0]));
    // Without the boss the other goes at once.
    harness.Destroy(boss);
    Step();
    EXPECT_FALSE(Alive(shapes[1]));
}
} // namespace
#endif
