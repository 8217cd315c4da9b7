// The figure's shards on the time-stop stage: the six a broken figure throws out, their
// random start, their rise and fall under the pull at full speed also in slow motion, their
// spin and kept frame, their end below the view's bottom edge, their hold in a time stop; and
// the homing target, gone in its first step.
#include <cmath>
#include <vector>

#include "tests/support/TestHazardStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class ShardStage : public TestHazardStage
{
  protected:
    void SetUp() override { BootHazards(); }
    // A figure near the player broken by its hit points running out: its six shards.
    std::vector<int32_t> BrokenFigure()
    {
        const int32_t figure = harness.Create("QVenemy_0_07", PlayerX() + 96, PlayerY() - 48, 500);
        Step();
        SetOf(figure, "enemy_hp", 0);
        Step();
        return Instances("sigaraki_hahen_ob");
    }

    struct ShardLife
    {
        std::vector<double> ys; // y before each step, the last one the step that ended it
        bool ended = false;
    };
    // Follows the shard step by step (at most `budget` steps), checking each step's move, spin
    // and frame against its own start values.
    ShardLife Follow(int32_t shard, int budget)
    {
        ShardLife life;
        double fall = RealOf(shard, "gravity_C");
        const double drift = RealOf(shard, "gravity_X");
        const double turn = (RealOf(shard, "rot_dir") == 0 ? 1 : -1) * (9 + RealOf(shard, "rot_random"));
        const double frame = RealOf(shard, "image_numb");
        for (int step = 0; step < budget; ++step)
        {
            const double x = RealOf(shard, "x"), y = RealOf(shard, "y"), angle = RealOf(shard, "image_angle");
            life.ys.push_back(y);
            Step();
            if (!Alive(shard))
            {
                life.ended = true;
                return life;
            }
            fall += 0.1;
            EXPECT_NEAR(RealOf(shard, "y") - y, fall, 1e-3) << step;
            EXPECT_NEAR(RealOf(shard, "x") - x, drift, 1e-3) << step;
            EXPECT_NEAR(std::remainder(RealOf(shard, "image_angle") - angle - turn, 360), 0, 1e-3) << step;
            EXPECT_EQ(RealOf(shard, "image_index"), frame) << step;
            if (HasFailure()) return life;
        }
        return life;
    }
};

TEST_F(ShardStage, SixShardsRiseSpinKeepTheirFrameAndEndBelowTheView)
{
    const std::vector<int32_t> shards = BrokenFigure();
    ASSERT_EQ(shards.size(), 6u);
    for (int32_t shard : shards)
    {
        const double rise = RealOf(shard, "gravity_C");
        EXPECT_GE(rise, -4);
        EXPECT_LE(rise, -2);
        EXPECT_LE(std::abs(RealOf(shard, "gravity_X")), 0.5);
        EXPECT_LE(std::abs(RealOf(shard, "rot_random")), 2);
        const double sense = RealOf(shard, "rot_dir"), frame = RealOf(shard, "image_numb");
        EXPECT_TRUE(sense == 0 || sense == 1) << sense;
        EXPECT_TRUE(frame == 0 || frame == 1 || frame == 2 || frame == 3) << frame;
        EXPECT_EQ(RealOf(shard, "image_speed"), 0);
    }
    // One followed to its end: it is gone in the first step that finds it below the view.
    const ShardLife life = Follow(shards[0], 400);
    ASSERT_TRUE(life.ended);
    const double bottom = HudReal("yy") + 360;
    EXPECT_GT(life.ys.back(), bottom);
    ASSERT_GE(life.ys.size(), 2u);
    EXPECT_LE(life.ys[life.ys.size() - 2], bottom);
}

TEST_F(ShardStage, InSlowMotionTheyFlyAtFullSpeedAndInATimeStopTheyHold)
{
    SlowMotionOn();
    ASSERT_EQ(GlobalReal("slow_speed"), 0.5);
    const std::vector<int32_t> shards = BrokenFigure();
    ASSERT_EQ(shards.size(), 6u);
    Follow(shards[1], 10);

    StopPastStartUp();
    ASSERT_EQ(PlayerReal("pause"), 1);
    for (int32_t shard : shards)
        ASSERT_TRUE(Alive(shard));
    struct
    {
        double x, y, angle, fall;
    } before[6];
    for (int i = 0; i < 6; ++i)
        before[i] = {RealOf(shards[i], "x"), RealOf(shards[i], "y"), RealOf(shards[i], "image_angle"),
                     RealOf(shards[i], "gravity_C")};
    Step(5);
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(RealOf(shards[i], "x"), before[i].x) << i;
        EXPECT_EQ(RealOf(shards[i], "y"), before[i].y) << i;
        EXPECT_EQ(RealOf(shards[i], "image_angle"), before[i].angle) << i;
        EXPECT_EQ(RealOf(shards[i], "gravity_C"), before[i].fall) << i;
    }
}

TEST_F(ShardStage, WithoutTheHudTheViewsTopReadsZero)
{
    for (int32_t gauge = harness.FirstInstance("gauge"); gauge != NOONE;
         gauge = harness.FirstInstance("gauge"))
        harness.Destroy(gauge);
    // The stage lies far below 360: a piece thrown out there is gone in its first step.
    const std::vector<int32_t> shards = BrokenFigure();
    ASSERT_EQ(shards.size(), 6u);
    ASSERT_GT(RealOf(shards[0], "y"), 360);
    Step();
    for (int32_t shard : shards)
        EXPECT_FALSE(Alive(shard));
}

TEST_F(ShardStage, TheHomingTargetIsGoneInItsFirstStep)
{
    const int32_t target = harness.Create("homing_target", PlayerX() + 64, PlayerY() - 32);
    ASSERT_TRUE(Alive(target));
    Step();
    EXPECT_FALSE(Alive(target));
}
} // namespace
#endif
