// The drifting spirit on the test stage: its depth, its speed gathering to a pixel a step, its
// heading for the point above the player through the floor (slower in slow motion), and the
// guard of a released spirit that only counted steps wear off.
#include <cmath>

#include "tests/support/TestEnemyStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class SpiritStage : public TestEnemyStage
{
  protected:
    void SetUp() override { BootEnemiesAlone(); }
};

TEST_F(SpiritStage, ItDrawsAtDepthZeroAndGathersSpeedToOneInFortyActiveSteps)
{
    const int32_t spirit = harness.Create("QVenemy_0_00", 900, 850, 500);
    Step();
    EXPECT_EQ(Of(spirit, "depth"), GameHarnessValue(0));
    Step(38);
    EXPECT_LT(RealOf(spirit, "move_speed"), 1 - 0.01) << "39 steps";
    Step();
    EXPECT_NEAR(RealOf(spirit, "move_speed"), 1, 1e-9) << "40 steps";
    Step(5);
    EXPECT_NEAR(RealOf(spirit, "move_speed"), 1, 1e-9) << "it stays there";
}

TEST_F(SpiritStage, ItHeadsAboveThePlayerThroughTheFloorHalfAsFastInSlowMotion)
{
    struct
    {
        double slow;
        double distance; // after 40 steps: 0.025 x (1 + 2 + ... + 40) x slow
    } const cases[] = {{1, 20.5}, {0.5, 10.25}};
    // Inside the full blocks of the floor under the stage: the whole path runs through them.
    const double startX = 900, startY = 1040;
    for (const auto& c : cases)
    {
        harness.SetGlobal("slow_speed", c.slow);
        const int32_t spirit = harness.Create("QVenemy_0_00", startX, startY, 500);
        const double px = PlayerReal("x"), py = PlayerReal("y");
        Step(40);
        const double dx = RealOf(spirit, "x") - startX, dy = RealOf(spirit, "y") - startY;
        EXPECT_NEAR(std::hypot(dx, dy), c.distance, 0.01) << c.slow;
        // Along the line to 24 pixels above her (the game's degree factor bends it by 0.05 %).
        const double tx = px - startX, ty = py - 24 - startY;
        const double crossed = (dx * ty - dy * tx) / std::hypot(tx, ty);
        EXPECT_NEAR(crossed, 0, 0.05) << c.slow;
        EXPECT_GT(dx * tx + dy * ty, 0) << c.slow;
        harness.Destroy(spirit);
        harness.SetGlobal("slow_speed", 1);
    }
}

TEST_F(SpiritStage, AReleasedSpiritLosesItsGuardOnItsFifteenthCountedStep)
{
    const int32_t spirit = harness.Create("QVenemy_0_00", 900, 850, 500);
    SetOf(spirit, "invincible", 2);
    Step(10);
    SetPlayer("pause", 1); // stopped time ends its Step before the count
    Step(8);
    EXPECT_EQ(RealOf(spirit, "system_count"), 10);
    SetPlayer("pause", 0);
    Step(4);
    EXPECT_EQ(RealOf(spirit, "invincible"), 2) << "14 counted steps";
    Step();
    EXPECT_EQ(RealOf(spirit, "invincible"), 0) << "15 counted steps";
}

TEST_F(SpiritStage, WithoutAPlayerItHoldsStill)
{
    const int32_t spirit = harness.Create("QVenemy_0_00", 900, 850, 500);
    Step(3);
    const double x = RealOf(spirit, "x"), y = RealOf(spirit, "y");
    const double count = RealOf(spirit, "system_count");
    // The HUD and the pause map read the player plainly: they go too.
    for (const char* gone : {"gauge", "scroll", "player", "player_vision", "player_under"})
        harness.Destroy(harness.FirstInstance(gone));
    Step(5);
    EXPECT_EQ(RealOf(spirit, "x"), x);
    EXPECT_EQ(RealOf(spirit, "y"), y);
    EXPECT_EQ(RealOf(spirit, "system_count"), count);
}
} // namespace
#endif
