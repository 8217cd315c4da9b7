// The stopped-time wisp on the time-stop stage: held while time flows and through a stop's
// opening (where its death, flash and shake still run), then drifting, dashing and dodging the
// knives like the dashing homer, waiting far off, and glowing green.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/game/objects/enemies/WispStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class StoppedWispStage : public WispStage
{
  protected:
    int32_t StoppedWisp(double dx, double dy) { return Wisp("QVenemy_0_45", viewX + dx, viewY + dy); }
};

TEST_F(StoppedWispStage, WhileTimeFlowsItHangsStillYetItsShakeAndDeathRun)
{
    const int32_t wisp = StoppedWisp(500, 100);
    const int32_t other = StoppedWisp(300, 100);
    SetOf(wisp, "dmage_shockwave", 6);
    Step(60);
    for (int32_t id : {wisp, other})
    {
        EXPECT_EQ(RealOf(id, "x"), id == wisp ? viewX + 500 : viewX + 300);
        EXPECT_EQ(RealOf(id, "y"), viewY + 100);
        EXPECT_EQ(RealOf(id, "image_speed"), 0);
        EXPECT_EQ(RealOf(id, "frame_on"), 0);
        EXPECT_EQ(RealOf(id, "system_count"), 0);
        EXPECT_EQ(RealOf(id, "depth"), 0);
    }
    EXPECT_EQ(RealOf(wisp, "dmage_shockwave"), 0);
    const double experience = GlobalReal("experience");
    SetOf(other, "enemy_hp", 0);
    harness.ClearCalls();
    Step();
    EXPECT_FALSE(Alive(other));
    EXPECT_EQ(Made("bomb_maker").size(), 1u);
    EXPECT_EQ(Made("mini_status").size(), 1u);
    EXPECT_EQ(GlobalReal("experience"), experience + 1);
}

TEST_F(StoppedWispStage, InStoppedTimeItWakesAtTheFortiethStepDriftsAndDodgesAKnifeUpward)
{
    const int32_t wisp = StoppedWisp(500, 100);
    SetOf(wisp, "chage_count", -1000);
    Step();
    TapStop();
    ASSERT_EQ(PlayerReal("pause"), 1);
    while (PlayerReal("pause_ivent_count") < 39)
        Step();
    EXPECT_EQ(RealOf(wisp, "image_speed"), 0);
    EXPECT_EQ(RealOf(wisp, "x"), viewX + 500);
    EXPECT_EQ(RealOf(wisp, "system_count"), 0);
    Step();
    EXPECT_EQ(RealOf(wisp, "image_speed"), 1);
    EXPECT_EQ(RealOf(wisp, "frame_on"), 1);
    EXPECT_EQ(RealOf(wisp, "system_count"), 1);
    EXPECT_EQ(RealOf(wisp, "move_speed"), 0.025);
    EXPECT_LT(RealOf(wisp, "x"), viewX + 500) << "toward the player, on its left";
    const int32_t knife = KnifeBeside(wisp, 16);
    Step();
    harness.Destroy(knife);
    EXPECT_EQ(RealOf(wisp, "quick_move"), 1);
    EXPECT_EQ(RealOf(wisp, "quick_dir"), 180);
    const double y = RealOf(wisp, "y");
    Step(17);
    EXPECT_EQ(RealOf(wisp, "quick_move"), 0);
    EXPECT_EQ(RealOf(wisp, "sprite_index"), WISP_DRIFT_LOOK);
    EXPECT_NEAR(y - RealOf(wisp, "y"), 50 + 32, 17 * 0.5) << "five lunges and the jump, up";
}

TEST_F(StoppedWispStage, FarOffInStoppedTimeItWaitsWithItsAnimationAtTheSlowMotionRate)
{
    const int32_t wisp = StoppedWisp(-400, 100);
    Step();
    TapStop();
    Step(60);
    ASSERT_EQ(PlayerReal("pause"), 1);
    EXPECT_EQ(RealOf(wisp, "x"), viewX - 400);
    EXPECT_EQ(RealOf(wisp, "system_count"), 0);
    EXPECT_EQ(RealOf(wisp, "image_speed"), GlobalReal("slow_speed"));
}

TEST_F(StoppedWispStage, WithoutAPlayerItStaysHeldWithoutAnError)
{
    const int32_t wisp = StoppedWisp(500, 100);
    RemovePlayer();
    Step(3);
    EXPECT_EQ(RealOf(wisp, "x"), viewX + 500);
    EXPECT_EQ(RealOf(wisp, "image_speed"), 0);
}

TEST_F(StoppedWispStage, ItGlowsGreen)
{
    StoppedWisp(500, 100);
    harness.ClearCalls();
    Step();
    std::vector<double> colours;
    for (const GameHarnessCall& call : CallsIn("gpu_set_fog", harness.Frame()))
        if (call.args[0].real == 1) colours.push_back(call.args[1].real);
    ASSERT_GE(colours.size(), 4u);
    const std::vector<double> last(colours.end() - 4, colours.end());
    EXPECT_EQ(last, (std::vector<double>{197 * 256, 255 * 256, 255 * 256, 255 * 256}));
}
} // namespace
#endif
