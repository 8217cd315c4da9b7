// The diving shot on the test stage: its record; 31 steps of braking, the turn held within 20
// degrees of straight down (an aim straight up gives 20) and the speed-up by 2 up to 13; the
// burst on a tile 5 pixels ahead or on touching the player, each leaving one pillar with
// sound 12; its mist at its own size.
#include <cmath>
#include <vector>

#include "tests/support/TestInstanceArray.h"
#include "tests/support/TestShotStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double DIVING_BURST_SPRITE = 316;
constexpr double DIVING_PILLAR_SOUND = 12;
constexpr double DIVING_FLOOR_TOP = 992;

class DivingStage : public TestShotStage
{
  protected:
    void SetUp() override { BootShots(); }
    // Where a shot flying right from x0 stands after its 31 braking steps (positions are
    // kept in single precision).
    static double DivingBrakedX(double x0)
    {
        double x = static_cast<float>(x0), speed = 4;
        for (int i = 0; i < 31; ++i)
        {
            x = static_cast<float>(x + speed);
            speed -= 0.1;
        }
        return x;
    }
};

TEST_F(DivingStage, TheCreateSetsTheShotLikeRecord)
{
    ExpectStarShotRecord("QVenemy_0_14", 20, 4, 2);
}

TEST_F(DivingStage, ItBrakesThirtyOneStepsThenDivesWithinTwentyDegreesOfStraightDown)
{
    // Each shot flies right from (x0, y0); the player stands at (px, py) from before its
    // launch (on the floor at 991, or on the platform at 927); with x0 NaN the shot brakes to
    // right below or above her (77.5 pixels). `dir` is the dive's heading (NaN: the heading
    // toward the point 32 pixels above the player, unchanged).
    struct
    {
        const char* what;
        double x0, y0;
        double px, py;
        double dir;
        double tolerance;
    } const cases[] = {
        {"player to the right: held at 20", 700, 800, 930, 991, 20, 0},
        {"player to the left: held at 340", 680, 900, 720, 991, 340, 0},
        {"player straight below: 360 stays", NAN, 600, 940, 991, 360, 1e-4},
        {"within the cone: kept", 700, 700, 720, 991, NAN, 1e-3},
        {"player straight above: 180 becomes 20", NAN, 975, 848, 927, 20, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Place(c.px, c.py);
        Step(5);
        ASSERT_EQ(PlayerX(), c.px);
        ASSERT_EQ(PlayerY(), c.py);
        const double x0 = std::isnan(c.x0) ? c.px - 77.5 : c.x0;
        const double braked = DivingBrakedX(x0);
        if (std::isnan(c.x0))
        {
            ASSERT_EQ(braked, c.px);
        }
        const int32_t shot = Shot("QVenemy_0_14", x0, c.y0, 90);
        Step(30);
        ASSERT_EQ(RealOf(shot, "second_speed"), 0);
        Step();
        ASSERT_EQ(RealOf(shot, "x"), braked);
        EXPECT_EQ(PlayerX(), c.px) << "the player stood still";
        EXPECT_EQ(RealOf(shot, "second_speed"), 1);
        const double toward =
            std::atan2(c.px - braked, c.py - 32 - c.y0) * 180 / M_PI + (c.px < braked ? 360 : 0);
        EXPECT_NEAR(RealOf(shot, "set_dir"), std::isnan(c.dir) ? toward : c.dir, c.tolerance);
        EXPECT_NEAR(RealOf(shot, "move_speed"), 0.9, 1e-9);
        harness.Destroy(shot);
    }
}

TEST_F(DivingStage, TheDiveSpeedsUpByTwoForSevenStepsToAboutFifteen)
{
    const int32_t shot = Shot("QVenemy_0_14", 700, 600, 90);
    Step(31);
    ASSERT_EQ(RealOf(shot, "second_speed"), 1);
    for (int step = 32; step <= 40; ++step)
    {
        Step();
        if (RealOf(shot, "des_anim") != 0) break;
        ASSERT_NEAR(RealOf(shot, "move_speed"), step <= 38 ? 0.9 + 2 * (step - 31) : 14.9, 1e-9) << step;
    }
}

TEST_F(DivingStage, EveryBurstLeavesOnePillarWhereItBurstsWithSoundTwelve)
{
    struct
    {
        const char* what;
        double x, y, setDir;
    } const cases[] = {
        {"the floor 5 pixels below", 960, 950, 0},
        {"the player", 790, 975, 270},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        harness.ClearCalls();
        const int32_t shot = Shot("QVenemy_0_14", c.x, c.y, c.setDir);
        int steps = 0;
        while (RealOf(shot, "des_anim") == 0 && steps < 60)
        {
            Step();
            ++steps;
        }
        ASSERT_EQ(RealOf(shot, "des_anim"), 1);
        const int64_t burst = harness.Frame();
        if (c.setDir == 0)
        {
            EXPECT_EQ(steps, 11) << "at y 988.5 the floor is 5 pixels below";
            EXPECT_GE(RealOf(shot, "y") + 5, DIVING_FLOOR_TOP);
        }
        else
            EXPECT_EQ(RealOf(shot, "atk_on"), 1);
        EXPECT_EQ(RealOf(shot, "sprite_index"), DIVING_BURST_SPRITE);
        const std::vector<GameHarnessCall> pillars = MadeIn("QVenemy_0_17", burst);
        ASSERT_EQ(pillars.size(), 1u);
        EXPECT_EQ(pillars[0].args[0].real, RealOf(shot, "x"));
        EXPECT_EQ(pillars[0].args[1].real, RealOf(shot, "y"));
        EXPECT_EQ(pillars[0].args[2].real, 400) << "at the shot's own depth";
        EXPECT_EQ(FramesWith("audio_play_sound", DIVING_PILLAR_SOUND), std::vector<int64_t>{burst});
        const double shake = harness.Get("scroll", "vertical_shake").real;
        EXPECT_TRUE(shake == 2 || shake == -1.7) << shake;
        StepsUntilGone(shot, 20);
        EXPECT_EQ(Made("QVenemy_0_17").size(), 1u) << "one burst, one pillar";
        for (int32_t pillar : Instances("QVenemy_0_17"))
            harness.Destroy(pillar);
    }
}

TEST_F(DivingStage, ItsMistKeepsItsOwnSize)
{
    const int32_t shot = Shot("QVenemy_0_14", 960, 600, 90);
    Step(2);
    const std::vector<GameHarnessCall> mists = MadeIn("koveth_after_mist", harness.Frame());
    ASSERT_EQ(mists.size(), 1u);
    EXPECT_EQ(RealOf(MadeId(mists[0]), "image_xscale"), 1);
    EXPECT_EQ(RealOf(MadeId(mists[0]), "image_yscale"), 1);
    EXPECT_EQ(MadeIn("koveth_after_star", harness.Frame()).size(), 3u);
    EXPECT_EQ(RealOf(shot, "effect_count"), -5);
}
} // namespace
#endif
