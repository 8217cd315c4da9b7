// The balloon cat and its returning shot on the time-stop stage: the attack that starts once
// the cat is still with its mouth clear, the wind-up and release with the fan's first heading,
// the shot's way out, back and into its thrower's hands with the next throw asked for, its end
// without a thrower, the balloons and their strings, and the cat's death with its reward.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/game/objects/enemies/WingBossStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class BalloonCatStage : public WingBossStage
{
  protected:
    void SetUp() override { BootWingBoss(); }

    // High in the open to the player's right.
    double AirX() { return PlayerX() + 200; }
    double AirY() { return PlayerY() - 200; }

    int32_t NewestShot()
    {
        const std::vector<int32_t> shots = Instances("QVenemy_0_83");
        return shots.empty() ? NOONE : *std::max_element(shots.begin(), shots.end());
    }
};

TEST_F(BalloonCatStage, StillAndClearItStartsItsAttackAndThrowsOnTheFourthStepOfTheWindUp)
{
    const int32_t cat = harness.Create("QVenemy_0_82", AirX(), AirY(), 0);
    EXPECT_EQ(RealOf(cat, "enemy_hp"), 43);
    EXPECT_EQ(RealOf(cat, "throw_number"), 1);
    EXPECT_GE(RealOf(cat, "attack_count"), -150);
    EXPECT_LT(RealOf(cat, "attack_count"), 0);
    SetOf(cat, "attack_count", 5);
    harness.ClearCalls();
    const int64_t start = harness.Frame();
    Step();
    EXPECT_EQ(RealOf(cat, "frame_on"), 1);
    EXPECT_EQ(RealOf(cat, "attack"), 1);
    EXPECT_EQ(RealOf(cat, "attack_count"), 6);
    EXPECT_EQ(RealOf(cat, "sprite_index"), 522);
    Step(4); // the count reaches 10: the wind-up of hand 0
    EXPECT_EQ(RealOf(cat, "sprite_index"), 521);
    EXPECT_EQ(RealOf(cat, "image_index"), 0);
    EXPECT_TRUE(Made("QVenemy_0_83").empty());
    Step(3);
    const std::vector<GameHarnessCall> made = Made("QVenemy_0_83");
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].frame, start + 8);
    EXPECT_EQ(made[0].args[2].real, -1);
    EXPECT_EQ(RealOf(cat, "image_index"), 1);
    EXPECT_EQ(RealOf(cat, "gia_count"), 1);
    EXPECT_EQ(RealOf(cat, "throw_count"), 1);
    const int32_t shot = NewestShot();
    EXPECT_NEAR(RealOf(shot, "set_dir"), -60, 1e-9) << "toward the player, 30 degrees down";
    EXPECT_EQ(RealOf(shot, "master_ob"), cat);
    EXPECT_EQ(RealOf(shot, "set_speed"), 10);
    Step();
    EXPECT_EQ(FramesWith("audio_play_sound", 144).size(), 1u);
}

TEST_F(BalloonCatStage, TheShotFliesOutSlowsComesBackAndIsCaughtAskingForTheNextThrow)
{
    const int32_t cat = harness.Create("QVenemy_0_82", AirX(), AirY(), 0);
    SetOf(cat, "attack_count", 5);
    Step(8);
    const int32_t shot = NewestShot();
    ASSERT_NE(shot, NOONE);
    const double x0 = RealOf(shot, "x"), y0 = RealOf(shot, "y");
    Step(20);
    EXPECT_NEAR(std::hypot(RealOf(shot, "x") - x0, RealOf(shot, "y") - y0), 105, 1e-2);
    EXPECT_NEAR(RealOf(shot, "set_speed"), 0, 1e-9);
    int steps = 0;
    double hand = 0;
    while (Alive(shot) && steps < 400)
    {
        hand = RealOf(cat, "left_or_right");
        Step();
        ++steps;
    }
    ASSERT_FALSE(Alive(shot)) << "caught";
    EXPECT_EQ(std::fmod(RealOf(cat, "left_or_right"), 2), std::fmod(hand + 1, 2)) << "the other hand next";
    EXPECT_GE(RealOf(cat, "throw_number"), 2);
    EXPECT_GE(RealOf(cat, "throw_count"), 2) << "thrown again";
    EXPECT_GE(RealOf(cat, "gia_count"), 1);
    EXPECT_LE(RealOf(cat, "gia_count"), 3);

    // A shot whose thrower has gone goes on its next step.
    const int32_t left = NewestShot();
    ASSERT_NE(left, NOONE);
    harness.Destroy(cat);
    Step();
    EXPECT_FALSE(Alive(left));
}

TEST_F(BalloonCatStage, ItHangsFromFourBalloonsOnBrownStringsAndDiesWithItsReward)
{
    const int32_t cat = harness.Create("QVenemy_0_82", AirX(), AirY(), 0);
    SetOf(cat, "attack_count", -1000);
    Step();
    harness.Record("draw_line");
    harness.Record("draw_set_colour");
    harness.ClearCalls();
    Step();
    const std::vector<GameHarnessCall> balloons = CallsWith("draw_sprite", 520);
    ASSERT_EQ(balloons.size(), 4u);
    const double x = RealOf(cat, "x"), y = RealOf(cat, "y");
    const double offsets[] = {5, 15, -5, -15};
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_LE(std::fabs(balloons[k].args[2].real - (x + offsets[k])), 5 + 1e-3);
        EXPECT_LE(std::fabs(balloons[k].args[3].real - (y - 48)), 3 + 1e-3);
    }
    std::vector<GameHarnessCall> strings;
    for (const GameHarnessCall& call : harness.Calls("draw_line"))
        if (call.args[0].real == x) strings.push_back(call);
    ASSERT_EQ(strings.size(), 4u);
    EXPECT_NEAR(strings[0].args[3].real, balloons[0].args[3].real + 9, 1e-3);
    EXPECT_FALSE(CallsWith("draw_set_colour", 144 + 96 * 256 + 21 * 65536).empty());

    const double experience = GlobalReal("experience");
    SetOf(cat, "enemy_hp", 0);
    harness.ClearCalls();
    Step();
    EXPECT_FALSE(Alive(cat));
    EXPECT_EQ(Made("mini_status").size(), 1u);
    EXPECT_EQ(Made("juel").size(), 4u);
    EXPECT_EQ(GlobalReal("experience"), experience + 3);
}
} // namespace
#endif
