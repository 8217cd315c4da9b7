// The reviving wisp on the time-stop stage: its approach toward the point above the player with
// its sinking and its hop, its pulse and its tail once it has 31 positions, its burst without
// reward, its unseen wait and regrowth (on through a time stop) and its return whole, again and
// again.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/game/objects/enemies/WingBossStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class RevivingWispStage : public WingBossStage
{
  protected:
    static constexpr double WISP_SPRITE = 1043;
    void SetUp() override
    {
        BootWingBoss();
        if (HasFatalFailure()) return;
        harness.Record("draw_line");
        harness.Record("draw_set_colour");
    }

    double AirX() { return PlayerX() + 200; }
    double AirY() { return PlayerY() - 200; }
    size_t LinesIn(int64_t frame)
    {
        size_t n = 0;
        for (const GameHarnessCall& call : harness.Calls("draw_line"))
            if (call.frame == frame) ++n;
        return n;
    }
};

TEST_F(RevivingWispStage, AwakeItDriftsTowardThePlayerSinkingHopsPulsesAndGrowsItsTail)
{
    const int32_t wisp = harness.Create("QVenemy_0_81", AirX(), AirY(), 500);
    EXPECT_EQ(RealOf(wisp, "enemy_hp"), 10);
    EXPECT_EQ(RealOf(wisp, "enemy_id"), 0);
    EXPECT_EQ(Of(wisp, "enemy_name"), GameHarnessValue("hitodama"));
    SetOf(wisp, "system_count", 13);
    harness.ClearCalls();
    Step();
    EXPECT_EQ(RealOf(wisp, "depth"), 0);
    EXPECT_EQ(RealOf(wisp, "frame_on"), 1);
    EXPECT_NEAR(RealOf(wisp, "move_speed"), 0.025, 1e-9);
    EXPECT_NEAR(RealOf(wisp, "image_xscale"), 1 + Sin360(9 + 45) * 0.15, 1e-6);
    EXPECT_NEAR(RealOf(wisp, "image_yscale"), 1 + Cos360(9) * 0.15, 1e-6);
    // Toward 24 above the player (down and to the left of it), sinking 0.2 besides.
    const double aim = std::atan2(PlayerX() - AirX(), PlayerY() - 24 - AirY()) * 57.324840764;
    EXPECT_NEAR(RealOf(wisp, "x"), AirX() + Sin360(aim) * 0.025, 1e-3);
    EXPECT_NEAR(RealOf(wisp, "y"), AirY() + Cos360(aim) * 0.025 + 0.2, 1e-3);
    // The hop on the step the timer is at 15, decaying by 0.1 a step.
    Step();
    EXPECT_NEAR(RealOf(wisp, "gravity_C"), -4.9, 1e-9);
    EXPECT_EQ(RealOf(wisp, "system_count"), -240);
    const double y = RealOf(wisp, "y");
    Step();
    EXPECT_LT(RealOf(wisp, "y"), y - 4) << "it hops up";
    // The tail once 31 positions are kept: 70 strand lines a frame.
    Step(26);
    EXPECT_EQ(LinesIn(harness.Frame()), 0u);
    Step();
    EXPECT_EQ(LinesIn(harness.Frame()), 70u);
    EXPECT_FALSE(CallsWith("draw_set_colour", 168 + 239 * 256 + 242 * 65536).empty());
}

TEST_F(RevivingWispStage, ItBurstsWithoutRewardWaitsUnseenGrowsBackAndReturnsWholeEvenThroughAStop)
{
    const int32_t wisp = harness.Create("QVenemy_0_81", AirX(), AirY(), 500);
    Step(2);
    const double experience = GlobalReal("experience");
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        SetOf(wisp, "enemy_hp", 0);
        harness.ClearCalls();
        const int64_t start = harness.Frame();
        Step();
        EXPECT_TRUE(Alive(wisp));
        EXPECT_EQ(Made("bomb_maker").size(), 1u);
        EXPECT_EQ(Made("mini_status").size(), 1u);
        EXPECT_TRUE(Made("juel").empty());
        EXPECT_EQ(RealOf(wisp, "temp_des"), 1);
        EXPECT_EQ(RealOf(wisp, "invincible"), 2);
        const double x = RealOf(wisp, "x");
        if (round == 1) StopPastStartUp();
        int steps = harness.Frame() - start;
        while (RealOf(wisp, "temp_des") == 1 && steps < 400)
        {
            Step();
            ++steps;
            EXPECT_EQ(RealOf(wisp, "x"), x) << "it waits in place";
        }
        EXPECT_EQ(steps, 1 + 160) << "revived on the 160th burst step";
        EXPECT_EQ(RealOf(wisp, "enemy_hp"), 10);
        EXPECT_EQ(RealOf(wisp, "invincible"), 0);
        // Unseen for 60 burst steps, then drawn growing.
        std::vector<GameHarnessCall> body = CallsWith("draw_sprite_ext", WISP_SPRITE);
        ASSERT_FALSE(body.empty());
        EXPECT_GE(body.front().frame, start + 60);
        EXPECT_LE(body.front().frame, start + 62);
        EXPECT_LT(body.front().args[4].real, 0.02);
        if (round == 1)
        {
            ASSERT_EQ(PlayerReal("pause"), 1) << "the regrowth ran on in the stop";
            TapStop();
        }
    }
    EXPECT_EQ(GlobalReal("experience"), experience);
}
} // namespace
#endif
