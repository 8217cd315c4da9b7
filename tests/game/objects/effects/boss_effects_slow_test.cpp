// The boss's circling particle with the player's own slow mode and time stop: it is seen only
// while slow mode is on, falls 1.5 pixels a step at any time scale, and a stop begun while it is
// unseen holds it unseen and still.
#include <gtest/gtest.h>

#include "tests/support/TestGimmickStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class SupershotStage : public TestGimmickStage
{
  protected:
    void SetUp() override
    {
        BootGimmicks();
        if (HasFatalFailure()) return;
        // The boss past its entrance, floating round its anchor while it waits.
        boss = harness.Create("QVenemy_0_12", PlayerX(), PlayerY() - 150, 100);
        SetOf(boss, "appearance", 1);
        SetOf(boss, "temp_x", PlayerX());
        SetOf(boss, "temp_y", PlayerY() - 150);
        SetOf(boss, "attack_05c", 10);
        SetOf(boss, "attack_05f", 1);
        SetOf(boss, "y_set_bottom", PlayerY() + 400);
    }
    int32_t Shot() { return harness.Create("koveth_supershot_e_ob", PlayerX(), PlayerY() - 120, 110); }

    int32_t boss = NOONE;
};

TEST_F(SupershotStage, ItIsSeenOnlyInSlowModeAndFallsAtOneAndAHalfAtAnySpeed)
{
    int32_t shot = Shot();
    Step();
    EXPECT_EQ(RealOf(shot, "image_alpha"), 0);
    StopPastStartUp();
    ASSERT_EQ(PlayerReal("pause"), 1);
    const double y = RealOf(shot, "y");
    Step(10);
    EXPECT_EQ(RealOf(shot, "image_alpha"), 0) << "a stop begun unseen holds it unseen";
    EXPECT_EQ(RealOf(shot, "y"), y);
    TapStop();
    ASSERT_EQ(PlayerReal("pause"), 0);
    harness.Destroy(shot);

    SlowMotionOn();
    ASSERT_EQ(GlobalReal("slow_speed"), 0.5);
    shot = Shot();
    for (int step = 0; step < 5; ++step)
    {
        const double before = RealOf(shot, "y");
        Step();
        EXPECT_EQ(RealOf(shot, "image_alpha"), 1) << "seen in slow mode";
        EXPECT_NEAR(RealOf(shot, "y") - before, 1.5, 1e-3) << "not scaled by the slow speed";
    }
}
} // namespace
#endif
