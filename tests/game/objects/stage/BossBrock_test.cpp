// The boss-room block on the time-stop stage: once a beaten boss sets its `destroy` it slides
// 2 pixels a step for 48 steps, grinding every 16 steps while in view, and is gone; it holds
// still in a stop and knocks loose a knife stuck in it.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/TestGimmickStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class BossBrockStage : public TestGimmickStage
{
  protected:
    void SetUp() override { BootGimmicks(); }

    // A block standing on the floor at x, in view.
    int32_t Block(double x) { return harness.Create("boss_brock_ob", x, FLOOR_TOP - 128); }
};

TEST_F(BossBrockStage, ABeatenBossesBlockSlides96PixelsGrindingInSteps1_17And33AndIsGoneInStep48)
{
    struct
    {
        double scale, perStep;
    } const cases[] = {{1, 2}, {-1, -2}, {0.5, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.scale);
        const double x = HudReal("xx") + 300;
        const int32_t block = Block(x);
        SetOf(block, "image_xscale", c.scale);
        Step(3);
        EXPECT_EQ(RealOf(block, "x"), x) << "standing";
        EXPECT_EQ(RealOf(block, "depth"), 100);
        harness.ClearCalls();
        SetOf(block, "destroy", 1);
        const int64_t start = harness.Frame();
        for (int k = 1; k < 48; ++k)
        {
            Step();
            EXPECT_EQ(RealOf(block, "x"), x + c.perStep * k) << "step " << k;
        }
        EXPECT_EQ(FramesWith("audio_play_sound", 45),
                  (std::vector<int64_t>{start + 1, start + 17, start + 33}));
        EXPECT_EQ(RealOf(block, "image_xscale"), c.scale);
        Step();
        EXPECT_FALSE(Alive(block)) << "gone in the 48th step";
    }
}

TEST_F(BossBrockStage, ABlockOutOfViewSlidesSilentlyAndHoldsStillInAStop)
{
    const int32_t away = Block(HudReal("xx") + 700);
    SetOf(away, "destroy", 1);
    Step(10);
    EXPECT_TRUE(FramesWith("audio_play_sound", 45).empty());
    TapStop();
    Step(2);
    ASSERT_EQ(PlayerReal("pause"), 1);
    const double x = RealOf(away, "x");
    const double count = RealOf(away, "des_count");
    Step(60);
    EXPECT_EQ(RealOf(away, "x"), x);
    EXPECT_EQ(RealOf(away, "des_count"), count);
    EXPECT_TRUE(Alive(away));
    TapStop();
    harness.RunUntil([&] { return !Alive(away); }, 60, "the rest of the slide");
}

TEST_F(BossBrockStage, ASlidingBlockKnocksLooseAKnifeStuckInIt)
{
    const double x = HudReal("xx") + 300;
    const int32_t block = Block(x);
    const int32_t knife = StuckKnife(x + 10, FLOOR_TOP - 127);
    Step(2);
    ASSERT_TRUE(Alive(knife)) << "a standing block holds it";
    harness.ClearCalls();
    SetOf(block, "destroy", 1);
    Step();
    EXPECT_FALSE(Alive(knife));
    const std::vector<GameHarnessCall> drops = Made("knife_drop_ob");
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0].args[0].real, x + 10);
    EXPECT_EQ(drops[0].args[2].real, 0);
}
} // namespace
#endif
