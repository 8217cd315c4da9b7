// The fliers' hover point in the player's slow motion, through both fliers that use it: the
// speed gains and the wander phase shrink with the rate, a wanted speed taken over is kept as
// it is by the lunging flier and scaled by the rate by the gunner, and the hover point moves
// by its velocity times the rate.
#include <cmath>

#include "game/runtime/Game_Runtime.h"
#include "tests/support/TestGimmickStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class HoverPointSlowStage : public TestGimmickStage
{
  protected:
    void SetUp() override
    {
        BootGimmicks();
        if (HasFatalFailure()) return;
        SlowMotionOn();
        RemoveKnives(); // those the held attack button threw
    }
};

TEST_F(HoverPointSlowStage, InSlowMotionGainsShrinkAndATakenOverSpeedIsScaledOnlyByTheGunner)
{
    ASSERT_EQ(GlobalReal("slow_speed"), 0.5);
    struct
    {
        const char* object;
        double climb;     // the vertical gain a step at full speed
        double takenOver; // the factor on a wanted speed taken over
    } const cases[] = {{"QVenemy_0_20", 0.05, 1}, {"QVenemy_0_21", 0.02, 0.5}};
    for (const auto& c : cases)
    {
        const double x = PlayerX() + 200, y = PlayerY() - 150;
        const int32_t flier = harness.Create(c.object, x, y, 500);
        // Already faster across than it wants: it takes the wanted speed over; at rest up and
        // down: it gains.
        SetOf(flier, "move_x", -9);
        const double phase = RealOf(flier, "random_r");
        Step();
        ASSERT_EQ(RealOf(flier, "frame_on"), 1) << c.object;
        const double wantedX = (RealOf(flier, "move_dis_x") - x) * 0.02;
        EXPECT_NEAR(RealOf(flier, "move_x"), wantedX * c.takenOver, 1e-12) << c.object;
        const double wantedY = RealOf(flier, "move_dis_y") - y;
        EXPECT_NEAR(RealOf(flier, "move_y"), (wantedY < 0 ? -c.climb : c.climb) * 0.5, 1e-12) << c.object;
        EXPECT_NEAR(RealOf(flier, "temp_x"), x + RealOf(flier, "move_x") * 0.5, 1e-9) << c.object;
        EXPECT_NEAR(RealOf(flier, "temp_y"), y + RealOf(flier, "move_y") * 0.5, 1e-9) << c.object;
        EXPECT_NEAR(RealOf(flier, "random_r"), phase + 1, 1e-9) << c.object;
        EXPECT_EQ(RealOf(flier, "huwahuwa_round"), 0.5) << c.object;
        harness.Destroy(flier);
    }
}
} // namespace
#endif
