// The spinning shot on the test stage: its record; straight flight at 5 pixels a step through
// the floor and the player, the spin of 3 degrees a step and a half-size mist every 5 steps
// from the second; its removal far off; the time stop and slow mode (which leaves the spin);
// and, for the three shots of the family, a position that is not a number.
#include <cmath>
#include <vector>

#include "tests/support/TestInstanceArray.h"
#include "tests/support/TestShotStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class SpinningStage : public TestShotStage
{
  protected:
    void SetUp() override { BootShots(); }
};

TEST_F(SpinningStage, TheCreateSetsTheShotLikeRecord)
{
    ExpectStarShotRecord("QVenemy_0_22", 18, 5, 1);
}

TEST_F(SpinningStage, ItFliesStraightThroughTheFloorSpinningWithAMistEveryFiveStepsUntilFarOff)
{
    // Straight down from above the floor (top at 992), through it and out of the view.
    const int32_t shot = Shot("QVenemy_0_22", 960, 900, 0);
    std::vector<int> puffs;
    int step = 0;
    double lastY = 900;
    while (Alive(shot) && step < 100)
    {
        if (Alive(shot)) lastY = RealOf(shot, "y");
        Step();
        ++step;
        const std::vector<GameHarnessCall> mists = MadeIn("koveth_after_mist", harness.Frame());
        EXPECT_TRUE(MadeIn("koveth_after_star", harness.Frame()).empty());
        if (!Alive(shot)) break;
        ASSERT_EQ(RealOf(shot, "x"), 960) << step;
        ASSERT_EQ(RealOf(shot, "y"), 900 + 5 * step) << step;
        ASSERT_EQ(RealOf(shot, "image_angle"), 3 * step) << step;
        ASSERT_EQ(RealOf(shot, "des_anim"), 0) << step;
        if (mists.empty()) continue;
        puffs.push_back(step);
        ASSERT_EQ(mists.size(), 1u);
        EXPECT_LE(std::abs(mists[0].args[0].real - 960), 4) << step;
        EXPECT_LE(std::abs(mists[0].args[1].real - RealOf(shot, "y")), 4) << step;
        EXPECT_EQ(mists[0].args[2].real, 405) << step;
        EXPECT_EQ(RealOf(MadeId(mists[0]), "image_xscale"), 0.5);
        EXPECT_EQ(RealOf(MadeId(mists[0]), "image_yscale"), 0.5);
        EXPECT_EQ(RealOf(shot, "effect_count"), -3);
    }
    ASSERT_GE(puffs.size(), 3u);
    EXPECT_EQ(std::vector<int>(puffs.begin(), puffs.begin() + 3), (std::vector<int>{2, 7, 12}));
    // The view's bottom is at 1080: removed once its box, turned with the sprite, lies more
    // than 180 below it (tested before the move).
    EXPECT_FALSE(Alive(shot));
    EXPECT_GT(lastY - 16 * std::sqrt(2.0), 1080 + 180 - 5);
    EXPECT_LT(step, 100);
}

TEST_F(SpinningStage, ItPassesThroughThePlayerHurtingHer)
{
    const int32_t shot = Shot("QVenemy_0_22", 800, 975, 270);
    const double hp = GlobalReal("hp");
    Step(30);
    EXPECT_LT(GlobalReal("hp"), hp);
    EXPECT_EQ(RealOf(shot, "x"), 800 - 5 * 30) << "not stopped";
    EXPECT_EQ(RealOf(shot, "invincible"), 3);
    EXPECT_EQ(RealOf(shot, "des_anim"), 0);
}

TEST_F(SpinningStage, ATimeStopFreezesTheSpinTooAndSlowModeSlowsOnlyTheFlightAndTheMist)
{
    const int32_t shot = Shot("QVenemy_0_22", 960, 600, 90);
    Step();
    StopPastStartUp();
    const double x = RealOf(shot, "x"), angle = RealOf(shot, "image_angle");
    Step(6);
    EXPECT_EQ(RealOf(shot, "x"), x);
    EXPECT_EQ(RealOf(shot, "image_angle"), angle);
    harness.Destroy(shot);
    TapStop();
    Step(START_UP_STEPS + 1);

    SlowMotionOn();
    const int32_t slow = Shot("QVenemy_0_22", 960, 600, 90);
    Step(2);
    EXPECT_EQ(RealOf(slow, "x"), 965);
    EXPECT_EQ(RealOf(slow, "image_angle"), 6);
    EXPECT_EQ(RealOf(slow, "effect_count"), 1);
}

TEST_F(SpinningStage, AShotOfTheFamilyWhosePositionIsNotANumberIsRemovedAsFarOff)
{
    for (const char* object : {"QVenemy_0_13", "QVenemy_0_14", "QVenemy_0_22", "QVenemy_0_10"})
        for (const char* axis : {"x", "y"})
        {
            const int32_t shot = Shot(object, 960, 600, 90);
            Step();
            SetOf(shot, axis, std::nan(""));
            Step();
            EXPECT_FALSE(Alive(shot)) << object << " " << axis;
            if (Alive(shot)) harness.Destroy(shot);
        }
}
} // namespace
#endif
