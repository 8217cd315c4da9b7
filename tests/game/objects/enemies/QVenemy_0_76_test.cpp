// The winged boss's line spirits and dropped spirits on the time-stop stage: the line spirit's
// drift, its flight only once a stop has lasted 40 steps (turning, counting, then gaining
// speed), its hanging when time runs again, its fade, its burst on solid ground and its small
// death; the dropped spirit's wait, its acceleration along its fixed heading, and its freeze
// in a stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/game/objects/enemies/WingBossStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class LineSpiritStage : public WingBossStage
{
  protected:
    void SetUp() override { BootWingBoss(); }

    void SwitchTimeOn()
    {
        TapStop();
        ASSERT_EQ(PlayerReal("pause"), 0);
    }

    double AirX() { return PlayerX() + 140; }
    double AirY() { return PlayerY() - 180; }

    int32_t LineSpirit(double x, double y, double heading, double flightHeading)
    {
        const int32_t spirit = harness.Create("QVenemy_0_76", x, y, 0);
        SetOf(spirit, "set_dir", heading);
        SetOf(spirit, "second_dir", flightHeading);
        return spirit;
    }
};

TEST_F(LineSpiritStage, ItDriftsTwentyFourPixelsThenFliesOnlyInAStopThatHasLastedFortySteps)
{
    const int32_t spirit = LineSpirit(AirX(), AirY(), 180, 90);
    EXPECT_EQ(RealOf(spirit, "enemy_atk"), 24);
    EXPECT_EQ(RealOf(spirit, "move_speed"), 3);
    Step(15);
    EXPECT_NEAR(RealOf(spirit, "y"), AirY() - 24, 1e-3);
    EXPECT_EQ(RealOf(spirit, "x"), AirX());
    EXPECT_EQ(RealOf(spirit, "image_angle"), 180);
    Step(20);
    EXPECT_NEAR(RealOf(spirit, "y"), AirY() - 24, 1e-3) << "it rests while time runs";
    EXPECT_EQ(RealOf(spirit, "second_count"), 0);

    // In the stop: nothing until it has lasted 40 steps.
    TapStop();
    int steps = 0;
    while (RealOf(spirit, "second_count") == 0 && steps < 80)
    {
        EXPECT_LT(PlayerReal("pause_ivent_count"), 40);
        Step();
        ++steps;
    }
    EXPECT_GE(PlayerReal("pause_ivent_count"), 40);
    EXPECT_LE(PlayerReal("pause_ivent_count"), 41);
    EXPECT_EQ(RealOf(spirit, "second_count"), 1);
    EXPECT_EQ(RealOf(spirit, "set_dir"), 170);
    const double x = RealOf(spirit, "x");
    // Each settled step turns it 10 degrees toward its heading and counts; from the 36th it flies.
    for (int i = 2; i <= 40; ++i)
    {
        Step();
        EXPECT_EQ(RealOf(spirit, "second_count"), i);
        EXPECT_NEAR(RealOf(spirit, "set_dir"), std::max(90.0, 180 - 10.0 * i), 1e-9);
        if (i < 36)
        {
            EXPECT_EQ(RealOf(spirit, "second_speed"), 0);
        }
    }
    EXPECT_NEAR(RealOf(spirit, "second_speed"), 0.05, 1e-9);
    EXPECT_NEAR(RealOf(spirit, "x"), x + 0.01 + 0.02 + 0.03 + 0.04 + 0.05, 1e-3);

    // Time running again, it hangs where it is, keeping its count and speed.
    SwitchTimeOn();
    const double hangX = RealOf(spirit, "x");
    Step(10);
    EXPECT_EQ(RealOf(spirit, "x"), hangX);
    EXPECT_EQ(RealOf(spirit, "second_count"), 40);
    EXPECT_NEAR(RealOf(spirit, "second_speed"), 0.05, 1e-9);
}

TEST_F(LineSpiritStage, ItFadesWhenTheBossAsksBurstsOnSolidGroundInTheStopAndBreaksSmall)
{
    const int32_t fading = LineSpirit(AirX(), AirY(), 0, 0);
    Step();
    SetOf(fading, "des", 1);
    for (int i = 1; i <= 20; ++i)
    {
        Step();
        EXPECT_NEAR(RealOf(fading, "image_alpha"), 1 - 0.05 * i, 1e-6);
    }
    EXPECT_TRUE(Alive(fading));
    Step();
    EXPECT_FALSE(Alive(fading)) << "gone on its 21st step";

    // Drifting into the floor: in a settled stop it bursts there.
    const int32_t buried = LineSpirit(AirX(), FLOOR_TOP - 20, 0, 0);
    Step(16);
    EXPECT_TRUE(Alive(buried)) << "while time runs it only rests";
    harness.ClearCalls();
    TapStop();
    int steps = 0;
    while (Alive(buried) && steps < 80)
    {
        Step();
        ++steps;
    }
    EXPECT_FALSE(Alive(buried));
    const std::vector<GameHarnessCall> rings = Made("pemrith_bullet_ring_ob");
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_EQ(rings[0].args[2].real, 0);
    const std::vector<int32_t> live = Instances("pemrith_bullet_ring_ob");
    if (!live.empty())
    {
        EXPECT_EQ(RealOf(live[0], "sprite_index"), 454);
        EXPECT_EQ(RealOf(live[0], "image_xscale"), 0.5);
    }
    SwitchTimeOn();

    const int32_t hit = LineSpirit(AirX(), AirY(), 0, 0);
    Step();
    SetOf(hit, "enemy_hp", 0);
    harness.ClearCalls();
    Step();
    EXPECT_FALSE(Alive(hit));
    EXPECT_EQ(Made("bomb").size(), 1u);
}

TEST_F(LineSpiritStage, TheDroppedSpiritWaitsFortyStepsThenSpeedsUpAlongItsHeadingAndFreezesInAStop)
{
    const int32_t spirit = harness.Create("QVenemy_0_78", AirX(), AirY(), 95);
    EXPECT_EQ(RealOf(spirit, "enemy_atk"), 25);
    SetOf(spirit, "set_dir", 45);
    Step(40);
    EXPECT_EQ(RealOf(spirit, "x"), AirX());
    EXPECT_NEAR(RealOf(spirit, "interval"), 40, 1e-9);
    EXPECT_EQ(RealOf(spirit, "set_speed"), 0);
    Step(50);
    EXPECT_NEAR(RealOf(spirit, "set_speed"), 0.5, 1e-9);
    const double dx = RealOf(spirit, "x") - AirX(), dy = RealOf(spirit, "y") - AirY();
    EXPECT_GT(dx, 5);
    EXPECT_NEAR(dx, dy, 1e-3) << "along its heading";

    TapStop();
    const double x = RealOf(spirit, "x"), speed = RealOf(spirit, "set_speed");
    const int32_t late = harness.Create("QVenemy_0_78", AirX(), AirY() - 40, 95);
    Step(20);
    EXPECT_EQ(RealOf(spirit, "x"), x);
    EXPECT_EQ(RealOf(spirit, "set_speed"), speed);
    EXPECT_EQ(RealOf(late, "interval"), 0) << "made in the stop, its wait does not count";

    // Its hit points spent, it breaks small where it is, in the stop too: a small explosion
    // and no popup.
    const double bx = RealOf(late, "x"), by = RealOf(late, "y");
    SetOf(late, "enemy_hp", 0);
    harness.ClearCalls();
    Step();
    EXPECT_FALSE(Alive(late));
    const std::vector<GameHarnessCall> bombs = Made("bomb");
    ASSERT_EQ(bombs.size(), 1u);
    EXPECT_EQ(bombs[0].args[0].real, bx);
    EXPECT_EQ(bombs[0].args[1].real, by);
    EXPECT_TRUE(Made("mini_status").empty());
}
} // namespace
#endif
