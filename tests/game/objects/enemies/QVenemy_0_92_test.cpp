// The breathing flying cat and its breath shot on the time-stop stage: the shot's slowing flight,
// its sinking depth, its one puff of mist, its end with its animation and far off the view; the
// cat's breath of seventeen swaying shots with its sound, and its death with its reward.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/game/objects/enemies/FlyingCatStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class BreathCatStage : public FlyingCatStage
{
};

TEST_F(BreathCatStage, TheBreathShotSlowsToAStopSinksAStepAtATimeAndEndsWithItsAnimation)
{
    const int32_t shot = harness.Create("QVenemy_0_80", AirX() - 200, AirY(), -200);
    EXPECT_EQ(RealOf(shot, "enemy_atk"), 33);
    EXPECT_EQ(RealOf(shot, "invincible"), 3);
    EXPECT_EQ(RealOf(shot, "set_speed"), 7);
    EXPECT_GE(RealOf(shot, "fire_random"), -100);
    EXPECT_LT(RealOf(shot, "fire_random"), 0);
    SetOf(shot, "set_dir", 90);
    SetOf(shot, "fire_random", -1000); // no mist in this part
    const double x0 = AirX() - 200;
    double travelled = 0;
    for (int i = 1; i <= 40; ++i)
    {
        Step();
        if (i <= 35) travelled += 7 - 0.2 * (i - 1);
        EXPECT_NEAR(RealOf(shot, "x"), x0 + travelled, 1e-3) << i;
        EXPECT_EQ(RealOf(shot, "depth"), -200 + i);
        EXPECT_EQ(RealOf(shot, "image_angle"), 90);
    }
    EXPECT_NEAR(travelled, 126, 1e-9);
    // It goes once its animation has reached its last frame.
    int steps = 40;
    double lastFrame = 0;
    while (Alive(shot) && steps < 400)
    {
        lastFrame = std::max(lastFrame, RealOf(shot, "image_index"));
        Step();
        ++steps;
    }
    EXPECT_FALSE(Alive(shot));
    EXPECT_GE(lastFrame, 59);
}

TEST_F(BreathCatStage, TheBreathShotLeavesOnePuffOfMistAndGoesFarOff)
{
    const int32_t shot = harness.Create("QVenemy_0_80", AirX(), AirY(), 101);
    SetOf(shot, "set_dir", -90);
    SetOf(shot, "fire_random", 12);
    harness.ClearCalls();
    Step(2);
    EXPECT_TRUE(Made("koveth_after_mist").empty());
    Step();
    const std::vector<GameHarnessCall> mist = Made("koveth_after_mist");
    ASSERT_EQ(mist.size(), 1u);
    EXPECT_EQ(mist[0].args[2].real, 104 - 20);
    EXPECT_LE(std::fabs(mist[0].args[0].real - RealOf(shot, "x")), 24);
    EXPECT_EQ(RealOf(shot, "fire_random"), -1000);
    Step(20);
    EXPECT_EQ(Made("koveth_after_mist").size(), 1u);

    const int32_t far = harness.Create("QVenemy_0_80", AirX() + 1400, AirY(), 101);
    Step();
    EXPECT_FALSE(Alive(far));
}

TEST_F(BreathCatStage, ABreathFiresSeventeenSwayingShotsWithOneSound)
{
    const int32_t cat = harness.Create("QVenemy_0_92", AirX(), AirY(), 0);
    EXPECT_EQ(RealOf(cat, "enemy_hp"), 200);
    SetOf(cat, "attack_count", 200);
    Step();
    ASSERT_EQ(RealOf(cat, "attack"), 1);
    EXPECT_EQ(RealOf(cat, "image_xscale"), 1);
    harness.ClearCalls();
    ClearShake();
    const int64_t start = harness.Frame();
    std::vector<double> headings;
    for (int i = 1; i <= 120; ++i)
    {
        const size_t before = Made("QVenemy_0_80").size();
        const double angle = RealOf(cat, "fire_angle");
        Step();
        if (Made("QVenemy_0_80").size() > before)
        {
            EXPECT_EQ((i - 40) % 5, 0) << i;
            headings.push_back(-90 + Sin360(angle * 10) * 10);
        }
    }
    const std::vector<GameHarnessCall> shots = Made("QVenemy_0_80");
    ASSERT_EQ(shots.size(), 17u);
    EXPECT_EQ(shots[0].frame, start + 40);
    EXPECT_EQ(shots[0].args[2].real, -200);
    EXPECT_EQ(FramesWith("audio_play_sound", 150), std::vector<int64_t>{start + 1});
    EXPECT_EQ(RealOf(cat, "attack"), 0);
    // The shots still in the air carry the swaying headings, newest last.
    std::vector<int32_t> live = Instances("QVenemy_0_80");
    ASSERT_FALSE(live.empty());
    const int32_t newest = *std::max_element(live.begin(), live.end());
    EXPECT_NEAR(RealOf(newest, "set_dir"), headings.back(), 1e-5);
    EXPECT_GE(FramesWith("audio_play_sound", 18).size(), 1u);
}

TEST_F(BreathCatStage, TheCatDiesWithAShakeOfTwoAndItsReward)
{
    ExpectDeathWithReward("QVenemy_0_92", 0.00001, 2, 5);
}
} // namespace
#endif
