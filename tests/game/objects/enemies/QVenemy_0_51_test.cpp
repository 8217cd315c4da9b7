// The flame boss's weaving flier on the time-stop stage, made as the boss makes it (created near
// the boss, then its side written): its record, its fade-in and weave round its centre, its
// gathering beside the player and its sweep past her off the far edge on either side, its
// facing, its wait far off, and its death in a time stop.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/support/TestShotStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// One degree in radians, because the weave angles below are in degrees while std::sin and std::cos
// take radians.
constexpr double FLIER_DEGREE = 0.0174532925199433;

class FlierStage : public TestShotStage
{
  protected:
    void SetUp() override { BootShotsInView(); }
    // The side is written only after the create has run, so the create leaves set_dir at 0 and the
    // first step is the earliest that can act on it. Side 0 gathers left of the player, side 1
    // right.
    int32_t Flier(double x, double y, double side)
    {
        const int32_t flier = harness.Create("QVenemy_0_51", x, y, 90);
        SetOf(flier, "set_dir", side);
        return flier;
    }
};

TEST_F(FlierStage, ItStartsInvisibleAimedAtThePlayerWithItsRecord)
{
    const double x = viewX + 500, y = viewY + 100;
    const int32_t flier = harness.Create("QVenemy_0_51", x, y, 90);
    struct
    {
        const char* variable;
        double value;
    } const cases[] = {
        {"enemy_hp", 1},
        {"enemy_id", 3},
        {"enemy_atk", 24},
        {"experience", 0},
        {"invincible", 0},
        {"temp_x", x},
        {"temp_y", y},
        {"dis_x", PlayerReal("x")},
        {"dis_y", PlayerReal("y")},
        {"set_dir", 0},
        {"count", 0},
        {"anim_dir", 0},
        {"image_alpha", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RealOf(flier, c.variable), c.value) << c.variable;
    // The create stores the straight distance to the player here, so the expected value is the
    // hypotenuse of the two offsets.
    EXPECT_NEAR(RealOf(flier, "move_speed"), std::hypot(PlayerReal("x") - x, PlayerReal("y") - y), 1e-3);
    const double rot = RealOf(flier, "rot");
    // Only the range of the starting angle is pinned, so the weave test reads rot back from the
    // flier rather than assuming a value.
    EXPECT_GE(rot, 0);
    EXPECT_LE(rot, 960);
    EXPECT_FALSE(harness.Call("variable_instance_exists", {flier, "collision_Tiles"}).real);
}

TEST_F(FlierStage, ItFadesInWeavingRoundItsCentreAndGathersBesideThePlayer)
{
    const int32_t flier = Flier(viewX + 500, viewY + 100, 0);
    for (int step = 1; step <= 12; ++step)
    {
        // The centre is read before the step and rot after it: the new position comes from the old
        // centre and the new angle. Reading both on the same side of the step would break the
        // expected sums.
        const double cx = RealOf(flier, "temp_x"), cy = RealOf(flier, "temp_y");
        Step();
        const double rot = RealOf(flier, "rot");
        EXPECT_NEAR(RealOf(flier, "x"),
                    cx + 48 * std::sin(3 * rot * FLIER_DEGREE) * std::cos(2 * rot * FLIER_DEGREE), 1e-3)
            << step;
        EXPECT_NEAR(RealOf(flier, "y"),
                    cy + 48 * std::cos(4 * rot * FLIER_DEGREE) * std::sin(5 * rot * FLIER_DEGREE), 1e-3)
            << step;
        // Alpha gains 0.1 a step and stops at 1: 0.3 after step 3, 1.0 after step 10, and steps 11
        // and 12 prove the cap.
        EXPECT_NEAR(RealOf(flier, "image_alpha"), std::min(step * 0.1, 1.0), 1e-6) << step;
        if (step == 1)
        {
            // The create aimed at the player herself; the first step moves the aim 256 to her left
            // and 32 above.
            EXPECT_EQ(RealOf(flier, "dis_x"), PlayerReal("x") - 256);
            EXPECT_EQ(RealOf(flier, "dis_y"), PlayerReal("y") - 32);
        }
    }
}

TEST_F(FlierStage, At100ItSweepsPastThePlayerAndLeavesBeyondTheFarEdgeFacingItsWay)
{
    // The two cases mirror each other: starts 200 and 440 lie equally far from the middle of the
    // 640-wide view, and the offsets and the scale change sign.
    struct
    {
        double side, startDx, gatherDx, sweepDx, look, xscale;
    } const cases[] = {{0, 200, -256, 1280, 417, 1}, {1, 440, 256, -1280, 417, -1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.side);
        const int32_t flier = Flier(viewX + c.startDx, viewY + 100, c.side);
        Step();
        EXPECT_EQ(RealOf(flier, "dis_x"), PlayerReal("x") + c.gatherDx);
        // With the single steps before and after, this makes 1 + 98 + 1 = 100, the count at which
        // the aim jumps from the gathering point to the sweep.
        Step(98);
        ASSERT_TRUE(Alive(flier)) << "never removed before 100";
        Step();
        ASSERT_EQ(RealOf(flier, "count"), 100);
        EXPECT_EQ(RealOf(flier, "dis_x"), PlayerReal("x") + c.sweepDx);
        double lastX = RealOf(flier, "x");
        int steps = 0;
        bool facedItsWay = false;
        // A removed flier can't be read, so its x is saved before each step; the cap of 400 ends
        // the loop if it never leaves.
        while (Alive(flier) && steps < 400)
        {
            lastX = RealOf(flier, "x");
            if (RealOf(flier, "sprite_index") == c.look && RealOf(flier, "image_xscale") == c.xscale)
                facedItsWay = true;
            Step();
            ++steps;
        }
        EXPECT_FALSE(Alive(flier));
        EXPECT_TRUE(facedItsWay) << "turned to the side it sweeps to";
        if (c.side == 0)
        {
            // The saved x is from before the last step, hence the slack of 10: on the right, 662
            // from the view's left already passes for the edge at 672.
            EXPECT_GE(lastX + 10, viewX + 640 + 32) << "gone past the right edge";
        }
        else
        {
            EXPECT_LE(lastX - 10, viewX - 32) << "gone past the left edge";
        }
    }
}

TEST_F(FlierStage, FarOffItWaitsWithItsAge)
{
    const int32_t flier = Flier(viewX + 500, viewY - 400, 0);
    Step(5);
    EXPECT_TRUE(Alive(flier));
    // Age and fade both stand still 400 above the view, and being out there doesn't remove it.
    EXPECT_EQ(RealOf(flier, "count"), 0);
    EXPECT_EQ(RealOf(flier, "image_alpha"), 0);
}

TEST_F(FlierStage, KilledInAStopItBurstsWithThePopupButNoReward)
{
    const int32_t flier = Flier(viewX + 500, viewY + 100, 0);
    Step(3);
    TapStop();
    // Read after the tap, so any ageing before the stop took hold doesn't count against it.
    const double count = RealOf(flier, "count");
    Step(2);
    EXPECT_EQ(RealOf(flier, "count"), count) << "held by the stop";
    const double experience = GlobalReal("experience");
    // Zero health stands in for a hit; the next step must handle the death although the stop still
    // holds the count.
    SetOf(flier, "enemy_hp", 0);
    harness.ClearCalls();
    Step();
    EXPECT_FALSE(Alive(flier));
    EXPECT_EQ(Made("bomb").size(), 1u);
    EXPECT_EQ(Made("mini_status").size(), 1u);
    EXPECT_TRUE(Made("juel").empty());
    EXPECT_EQ(GlobalReal("experience"), experience);
}
} // namespace
#endif
