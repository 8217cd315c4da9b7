// The caster's burst on the test stage: its record, its life of one play of its sprite (cut
// before the last frame, at once for a single frame), held while paused or in a time stop,
// twice as long in slow motion, and its draw on every step but the last.
#include <vector>

#include "tests/support/TestEnemyStage.h"
#include "tests/support/TestGimmickStage.h"
#include "tests/support/TestInstanceArray.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double BURST_X = 900, BURST_Y = 960;
// Its own sprite has four frames, which the stand-in plays at half a frame a step: frame 3
// comes on the sixth step.
constexpr double BURST_OWN_SPRITE = 935;
constexpr int BURST_OWN_STEPS = 6;
constexpr double BURST_ONE_FRAME_SPRITE = 331;

class BurstStage : public TestEnemyStage
{
  protected:
    void SetUp() override
    {
        BootEnemiesAlone();
        harness.Record("draw_self");
    }
    int32_t Burst() { return harness.Create("QVenemy_0_19", BURST_X, BURST_Y, 400); }
    // Steps until the instance is gone (at most `budget`): the steps taken.
    int StepsToLive(int32_t id, int budget)
    {
        int steps = 0;
        while (Alive(id) && steps < budget)
        {
            Step();
            ++steps;
        }
        return steps;
    }
};

TEST_F(BurstStage, TheCreateSetsTheShotLikeRecord)
{
    const int32_t burst = Burst();
    struct
    {
        const char* variable;
        double value;
    } const cases[] = {
        {"enemy_hp", 35},  {"enemy_id", 3},   {"enemy_atk", 20},
        {"experience", 2}, {"invincible", 3}, {"atk_on", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RealOf(burst, c.variable), c.value) << c.variable;
    const double mp = RealOf(burst, "enemy_mp");
    EXPECT_GE(mp, 1);
    EXPECT_LT(mp, 2);
    EXPECT_EQ(TestInstanceArray(burst, VAR_damage_category), std::vector<double>(6, 0.0));
    EXPECT_EQ(RealOf(burst, "sprite_index"), BURST_OWN_SPRITE);
}

TEST_F(BurstStage, ItPlaysItsSpriteOnceAndGoesBeforeTheLastFrameShows)
{
    struct
    {
        double sprite;
        int steps; // steps it is seen through, the last one its removal's
    } const cases[] = {{BURST_OWN_SPRITE, BURST_OWN_STEPS}, {BURST_ONE_FRAME_SPRITE, 1}};
    for (const auto& c : cases)
    {
        const int32_t burst = Burst();
        SetOf(burst, "sprite_index", c.sprite);
        harness.ClearCalls();
        EXPECT_EQ(StepsToLive(burst, 10), c.steps) << c.sprite;
        // Drawn on each step before the removal's, so never on its last frame.
        EXPECT_EQ(harness.Calls("draw_self").size(), static_cast<size_t>(c.steps - 1)) << c.sprite;
    }
}

TEST_F(BurstStage, PausedItHoldsItsFrame)
{
    const int32_t burst = Burst();
    Step();
    TapPause();
    const double frame = RealOf(burst, "image_index");
    Step(20);
    EXPECT_TRUE(Alive(burst));
    EXPECT_EQ(RealOf(burst, "image_index"), frame);
    TapPause();
    Step(10);
    EXPECT_FALSE(Alive(burst));
}

class BurstSlowStage : public TestGimmickStage
{
  protected:
    void SetUp() override { BootGimmicks(); }
    int32_t Burst() { return harness.Create("QVenemy_0_19", PlayerX() + 150, PlayerY() - 40, 400); }
    int StepsToLive(int32_t id, int budget)
    {
        int steps = 0;
        while (Alive(id) && steps < budget)
        {
            Step();
            ++steps;
        }
        return steps;
    }
};

TEST_F(BurstSlowStage, InSlowMotionItLastsTwiceAsLongAndInATimeStopItHolds)
{
    EXPECT_EQ(StepsToLive(Burst(), 20), BURST_OWN_STEPS);
    StopPastStartUp();
    ASSERT_EQ(PlayerReal("pause"), 1);
    const int32_t held = Burst();
    Step();
    const double frame = RealOf(held, "image_index");
    Step(20);
    EXPECT_TRUE(Alive(held)) << "a time stop holds it";
    EXPECT_EQ(RealOf(held, "image_index"), frame);
    TapStop();
    harness.Destroy(held);

    SlowMotionOn();
    ASSERT_EQ(GlobalReal("slow_speed"), 0.5);
    RemoveKnives();
    // Its first advance comes before its first step sets the slow rate: half a step less.
    EXPECT_EQ(StepsToLive(Burst(), 30), 2 * BURST_OWN_STEPS - 1);
}
} // namespace
#endif
