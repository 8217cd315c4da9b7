// The attack button on the test stage, pressed through the input object: the charge and slow
// motion, the throw control with follow-ups and rapid fire, the release of the knives, the
// throw animation and the afterimage record.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/objects/player/KnifeStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr int CHARGE_STEPS = 45;
constexpr int SLOW_STEPS = 180;

class PlayerKnifeStage : public KnifeStage
{
  protected:
    void SetUp() override { BootKnives(); }

    // Holds the attack button from the next frame for `frames` frames and runs them.
    void HoldAttack(int frames)
    {
        Press(KEY_ATTACK, frames);
        harness.Run(frames);
    }
    // Charges fully and lets go: the release step is run; its frame.
    int64_t ReleaseFullCharge()
    {
        HoldAttack(CHARGE_STEPS);
        harness.Run(1);
        return harness.Frame();
    }
};

TEST_F(PlayerKnifeStage, ATapAsksForOneThrow)
{
    Tap();
    EXPECT_EQ(PlayerReal("tame"), 2);
    EXPECT_EQ(PlayerReal("attack"), 1);
    EXPECT_EQ(PlayerReal("attack_count_E"), 1);
    harness.Run(1);
    EXPECT_EQ(PlayerReal("tame"), 0);
    harness.Run(30);
    EXPECT_EQ(Made("player_bullet").size(), 3u); // one throw of three knives
    EXPECT_EQ(PlayerReal("attack"), 0);
    EXPECT_EQ(PlayerReal("slow"), 0);
}

TEST_F(PlayerKnifeStage, AFullChargeFlashesAndItsReleaseStartsSlowMotionFor180Steps)
{
    const int64_t start = harness.Frame() + 1;
    HoldAttack(CHARGE_STEPS);
    EXPECT_EQ(PlayerReal("tame"), 90);
    EXPECT_EQ(SoundFrames(81), std::vector<int64_t>{start + CHARGE_STEPS - 1});
    EXPECT_EQ(harness.Get("player_vision", "make_colors"), GameHarnessValue(255)); // pure red
    EXPECT_EQ(harness.Get("player_vision", "outline_true"), GameHarnessValue(1));
    EXPECT_EQ(PlayerReal("slow"), 0);

    harness.Run(1);
    const int64_t on = harness.Frame();
    EXPECT_EQ(PlayerReal("tame"), 0);
    EXPECT_EQ(PlayerReal("slow"), 1);
    EXPECT_EQ(harness.GetGlobal("slow_speed"), GameHarnessValue(0.5));
    for (int sound : {9, 121, 165})
        EXPECT_EQ(SoundFrames(sound), std::vector<int64_t>{on}) << sound;
    for (const char* counter : {"slow_count", "slowon", "slow_red"})
        EXPECT_EQ(PlayerReal(counter), 1) << counter;
    const double x = PlayerReal("x");
    const double y = PlayerReal("y");
    ASSERT_EQ(Made("ring_effect").size(), 1u);
    EXPECT_EQ(Made("ring_effect")[0].args[0].real, x);
    EXPECT_EQ(Made("ring_effect")[0].args[1].real, y - 32);
    ASSERT_EQ(Made("sunabokori_ob").size(), 1u); // on the ground: the dust cloud behind
    EXPECT_EQ(Made("sunabokori_ob")[0].args[0].real, x - 32);
    EXPECT_EQ(Made("sunabokori_ob")[0].args[1].real, y);
    EXPECT_EQ(RealOf(harness.FirstInstance("sunabokori_ob"), "image_xscale"), -1);

    // The start-up holds the game for its first steps (the pause gate ends the player's step
    // before these phases); slow motion then runs for 180 counted steps of its own.
    int64_t frames = 0;
    double lastCount = 0;
    while (PlayerReal("slow") == 1 && frames++ < 2 * SLOW_STEPS)
    {
        lastCount = PlayerReal("slow_count");
        harness.Run(1);
    }
    EXPECT_EQ(lastCount, SLOW_STEPS) << "on through its 180th counted step, off in the next";
    EXPECT_EQ(PlayerReal("slow"), 0);
    EXPECT_EQ(PlayerReal("slowresume"), 1);
    EXPECT_EQ(PlayerReal("slow_red"), 14);
    EXPECT_EQ(harness.GetGlobal("slow_speed"), GameHarnessValue(1));
}

TEST_F(PlayerKnifeStage, DuringSlowMotionTheChargeStopsShortOfFull)
{
    ReleaseFullCharge();
    ASSERT_EQ(PlayerReal("slow"), 1);
    harness.ClearCalls();
    Press(KEY_ATTACK, 60);
    double highest = 0;
    for (int i = 0; i < 60; ++i)
    {
        harness.Run(1);
        highest = std::max(highest, PlayerReal("tame"));
    }
    EXPECT_EQ(highest, 80); // 82 within the step, held back at 80 by its end
    EXPECT_TRUE(SoundFrames(81).empty());
    harness.Run(1); // let go at 80: slow motion stays on
    EXPECT_EQ(PlayerReal("slow"), 1);
}

TEST_F(PlayerKnifeStage, AHardLandingOrAKnockBackAtTheReleaseLosesTheCharge)
{
    for (const char* hold : {"landing_stop", "knock_back"})
    {
        HoldAttack(CHARGE_STEPS);
        ASSERT_EQ(PlayerReal("tame"), 90) << hold;
        SetPlayer(hold, 1);
        harness.Run(1);
        EXPECT_EQ(PlayerReal("slow"), 0) << hold;
        EXPECT_EQ(PlayerReal("tame"), 0) << hold;
        SetPlayer(hold, 0);
        SetPlayer("landing_stop_count", 0);
        harness.Run(30);
    }
}
} // namespace
#endif
