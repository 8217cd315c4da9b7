// The freezing wisp on the time-stop stage: its companion disc made with it and kept on it, its
// side schedule, its anchor heading for its post beside the player, its circle that holds the
// player with the sound on the tenth held step and the turn to her other side, and its death
// with its reward, taking the companion with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/game/objects/enemies/WingBossStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class FreezingWispStage : public WingBossStage
{
  protected:
    void SetUp() override { BootWingBoss(); }
};

TEST_F(FreezingWispStage, ItMakesItsDiscKeepsItOnItselfAndChangesSidesOnItsSchedule)
{
    harness.ClearCalls();
    const int32_t wisp = harness.Create("QVenemy_0_84", PlayerX() + 200, PlayerY() - 150, 500);
    EXPECT_EQ(RealOf(wisp, "enemy_hp"), 50);
    EXPECT_EQ(RealOf(wisp, "huwahuwa_count"), PlayerX() + 200 + PlayerY() - 150);
    const std::vector<GameHarnessCall> discs = Made("usagi_shader");
    ASSERT_EQ(discs.size(), 1u);
    EXPECT_EQ(discs[0].args[2].real, 650);
    const int32_t disc = static_cast<int32_t>(RealOf(wisp, "shader_ob"));
    ASSERT_TRUE(Alive(disc));
    const struct
    {
        double from, side;
    } cases[] = {{149, 1}, {299, 0}, {449, 1}, {0, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.from);
        SetOf(wisp, "set_pos", 1 - c.side);
        SetOf(wisp, "system_count", c.from);
        Step();
        EXPECT_EQ(RealOf(wisp, "set_pos"), c.side);
        EXPECT_EQ(RealOf(wisp, "depth"), 0);
        EXPECT_NEAR(RealOf(disc, "x"), RealOf(wisp, "x") - RealOf(wisp, "shader_x_pos") * 24, 1e-3);
        EXPECT_NEAR(RealOf(disc, "y"), RealOf(wisp, "y") + 19, 1e-3);
        EXPECT_EQ(RealOf(disc, "rud"), 0) << "closed";
    }
    SetOf(wisp, "system_count", 599.5);
    Step();
    EXPECT_EQ(RealOf(wisp, "system_count"), 0) << "wrapped at 600";
}

TEST_F(FreezingWispStage, InViewItsAnchorHeadsForItsPostBesideThePlayerGainingSpeedUpToItsCap)
{
    // Far from its post (96 left of her, 48 above), its speed grows by 0.025 a step up to 1;
    // each step moves its anchor by the speed, toward the post.
    const int32_t wisp = harness.Create("QVenemy_0_84", PlayerX() + 200, PlayerY() - 150, 500);
    SetOf(wisp, "system_count", 10);
    SetOf(wisp, "set_pos", 0);
    Step();
    ASSERT_EQ(RealOf(wisp, "frame_on"), 1);
    const double postX = PlayerX() - 96, postY = PlayerY() - 48;
    double x = RealOf(wisp, "temp_x"), y = RealOf(wisp, "temp_y");
    for (int step = 2; step <= 50; ++step)
    {
        SCOPED_TRACE(step);
        SetOf(wisp, "system_count", 10); // keeps it out of its side changes and its circle
        // It heads from where it floats, toward the post.
        const double wx = RealOf(wisp, "x"), wy = RealOf(wisp, "y");
        const double toPost = std::hypot(postX - wx, postY - wy);
        Step();
        const double speed = RealOf(wisp, "move_speed");
        EXPECT_NEAR(speed, std::min(1.0, 0.025 * step), 1e-9);
        const double nx = RealOf(wisp, "temp_x"), ny = RealOf(wisp, "temp_y");
        EXPECT_NEAR(std::hypot(nx - x, ny - y), speed, 1e-6);
        EXPECT_NEAR((nx - x) / speed, (postX - wx) / toPost, 1e-3);
        EXPECT_NEAR((ny - y) / speed, (postY - wy) / toPost, 1e-3);
        x = nx;
        y = ny;
    }
}

TEST_F(FreezingWispStage, ItsCircleHoldsThePlayerAndAfterTenHeldStepsItHeadsForHerOtherSide)
{
    // Its disc laid over the player; its own body made harmless so that she stands still.
    const int32_t wisp = harness.Create("QVenemy_0_84", PlayerX() + 24, PlayerY() - 35, 500);
    SetOf(wisp, "invincible", 1);
    SetOf(wisp, "huwahuwa_count", 0);
    SetOf(wisp, "shader_x_pos", 1);
    SetOf(wisp, "attack_count", 199);
    SetOf(wisp, "system_count", 10);
    SetOf(wisp, "set_pos", 1);
    harness.ClearCalls();
    const int64_t start = harness.Frame();
    for (int i = 1; i <= 12; ++i)
    {
        Step();
        EXPECT_EQ(RealOf(wisp, "attack"), 1);
        EXPECT_EQ(RealOf(wisp, "attack_rot"), i);
        EXPECT_EQ(RealOf(wisp, "stop_count"), i);
        EXPECT_EQ(PlayerReal("stop"), 1);
        EXPECT_EQ(PlayerReal("stop_count"), 0);
        const int32_t disc = static_cast<int32_t>(RealOf(wisp, "shader_ob"));
        EXPECT_NEAR(RealOf(disc, "rud"), Sin360(i) * 128, 1e-3);
        if (i < 10)
        {
            EXPECT_EQ(RealOf(wisp, "set_pos"), 1);
        }
    }
    EXPECT_EQ(FramesWith("audio_play_sound", 143), std::vector<int64_t>{start + 10});
    EXPECT_EQ(RealOf(wisp, "set_pos"), 0) << "it was right of her: her left side";
    // The circle closes after 180 counts and waits again.
    Step(170);
    EXPECT_EQ(RealOf(wisp, "attack"), 0);
    EXPECT_EQ(RealOf(wisp, "attack_rot"), 0);
    EXPECT_LT(RealOf(wisp, "attack_count"), 101);
}

TEST_F(FreezingWispStage, ItDiesWithItsRewardAndTakesItsDiscWithIt)
{
    const int32_t wisp = harness.Create("QVenemy_0_84", PlayerX() + 200, PlayerY() - 150, 500);
    Step();
    const int32_t disc = static_cast<int32_t>(RealOf(wisp, "shader_ob"));
    const double experience = GlobalReal("experience");
    SetOf(wisp, "enemy_hp", 0);
    harness.ClearCalls();
    Step();
    EXPECT_FALSE(Alive(wisp));
    EXPECT_FALSE(Alive(disc));
    EXPECT_EQ(Made("bomb_maker").size(), 1u);
    EXPECT_EQ(Made("mini_status").size(), 1u);
    EXPECT_EQ(Made("juel").size(), 4u);
    EXPECT_EQ(GlobalReal("experience"), experience + 4);

    // One whose disc was taken from outside goes on without it.
    const int32_t alone = harness.Create("QVenemy_0_84", PlayerX() + 200, PlayerY() - 150, 500);
    harness.Destroy(static_cast<int32_t>(RealOf(alone, "shader_ob")));
    Step(3);
    EXPECT_TRUE(Alive(alone));
}
} // namespace
#endif
