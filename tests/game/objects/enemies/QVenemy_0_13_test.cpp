// The homing shot on the test stage: its record; 41 steps of braking, the one turn toward the
// point 32 pixels above the player and the speed-up by 1 for 8 steps; the trail bursts every
// 7 steps from the second; the burst on a tile 32 pixels ahead (on the first step too) and on
// touching the player, its end half-way through sprite 316's last frame; the time stop and
// slow mode.
#include <cmath>
#include <vector>

#include "tests/support/TestInstanceArray.h"
#include "tests/support/TestShotStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double HOMING_BURST_SPRITE = 316;
constexpr double HOMING_SECOND_STAR = 319;
constexpr double HOMING_FLOOR_TOP = 992;

class HomingStage : public TestShotStage
{
  protected:
    void SetUp() override { BootShots(); }
    // The heading from (x, y) toward the point 32 pixels above the player's origin: the
    // engine's direction (0 right, counter-clockwise) plus a quarter turn.
    double AimFrom(double x, double y)
    {
        const double dx = PlayerX() - x, dy = PlayerY() - 32 - y;
        return std::atan2(-dy, dx) * 180 / M_PI + (dy > 0 ? 360 : 0) + 90;
    }
};

TEST_F(HomingStage, TheCreateSetsTheShotLikeRecord)
{
    ExpectStarShotRecord("QVenemy_0_13", 16, 5, 1);
}

TEST_F(HomingStage, ItBrakesFortyOneStepsTurnsOnceTowardThePlayerAndSpeedsUpByOneForEightSteps)
{
    const int32_t shot = Shot("QVenemy_0_13", 960, 600, 90);
    // Positions are kept in single precision.
    double x = 960, speed = 5;
    for (int step = 1; step <= 40; ++step)
    {
        Step();
        x = static_cast<float>(x + speed);
        speed -= 0.1;
        ASSERT_EQ(RealOf(shot, "x"), x) << step;
        ASSERT_EQ(RealOf(shot, "y"), 600) << step;
        ASSERT_EQ(RealOf(shot, "move_speed"), speed) << step;
        ASSERT_EQ(RealOf(shot, "second_speed"), 0) << step;
        ASSERT_EQ(RealOf(shot, "set_dir"), 90) << step;
    }
    Step();
    x = static_cast<float>(x + speed);
    EXPECT_EQ(RealOf(shot, "x"), x) << "the turning step still moves to the right first";
    EXPECT_EQ(RealOf(shot, "second_speed"), 1);
    EXPECT_NEAR(RealOf(shot, "move_speed"), 0.9, 1e-9);
    const double aim = RealOf(shot, "set_dir");
    EXPECT_NEAR(aim, AimFrom(x, 600), 1e-3);

    // The player moves away: the aim stays.
    Place(900, 991);
    for (int step = 42; step <= 52; ++step)
    {
        const double sx = RealOf(shot, "x"), sy = RealOf(shot, "y"), v = RealOf(shot, "move_speed");
        Step();
        ASSERT_EQ(RealOf(shot, "des_anim"), 0) << step;
        ASSERT_EQ(RealOf(shot, "set_dir"), aim) << step;
        const double radians = aim * 0.017453292519943295;
        ASSERT_NEAR(RealOf(shot, "x"), sx + std::sin(radians) * v, 1e-4) << step;
        ASSERT_NEAR(RealOf(shot, "y"), sy + std::cos(radians) * v, 1e-4) << step;
        ASSERT_EQ(RealOf(shot, "image_angle"), static_cast<float>(aim)) << step;
        ASSERT_NEAR(RealOf(shot, "move_speed"), step <= 49 ? 0.9 + (step - 41) : 8.9, 1e-9) << step;
    }
}

TEST_F(HomingStage, ItTrailsThreeStarsAndAHalfSizeMistEverySevenStepsFromTheSecond)
{
    const int32_t shot = Shot("QVenemy_0_13", 960, 600, 90);
    const double firstLook =
        harness.Call("object_get_sprite", {harness.ObjectIndex("koveth_after_star")}).real;
    std::vector<int> bursts;
    for (int step = 1; step <= 20; ++step)
    {
        Step();
        const int64_t frame = harness.Frame();
        const std::vector<GameHarnessCall> stars = MadeIn("koveth_after_star", frame);
        const std::vector<GameHarnessCall> mists = MadeIn("koveth_after_mist", frame);
        if (stars.empty() && mists.empty()) continue;
        bursts.push_back(step);
        ASSERT_EQ(stars.size(), 3u) << step;
        ASSERT_EQ(mists.size(), 1u) << step;
        const double x = RealOf(shot, "x"), y = RealOf(shot, "y");
        for (size_t i = 0; i < stars.size(); ++i)
        {
            EXPECT_LE(std::abs(stars[i].args[0].real - x), 16) << step;
            EXPECT_LE(std::abs(stars[i].args[1].real - y), 16) << step;
            EXPECT_EQ(stars[i].args[2].real, 395) << step;
            EXPECT_EQ(RealOf(MadeId(stars[i]), "sprite_index"), i == 0 ? firstLook : HOMING_SECOND_STAR) << i;
        }
        EXPECT_LE(std::abs(mists[0].args[0].real - x), 4) << step;
        EXPECT_LE(std::abs(mists[0].args[1].real - y), 4) << step;
        EXPECT_EQ(mists[0].args[2].real, 405) << step;
        EXPECT_EQ(RealOf(MadeId(mists[0]), "image_xscale"), 0.5);
        EXPECT_EQ(RealOf(MadeId(mists[0]), "image_yscale"), 0.5);
        EXPECT_EQ(RealOf(shot, "effect_count"), -5);
    }
    EXPECT_EQ(bursts, (std::vector<int>{2, 9, 16}));
}

TEST_F(HomingStage,
       ATileThirtyTwoPixelsAheadBurstsItEvenOnItsFirstStepAndTheBurstEndsHalfWayThroughItsLastFrame)
{
    struct
    {
        double y; // falling straight down toward the floor (top at 992)
    } const cases[] = {{955}, {900}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.y);
        // Where the tile 32 pixels below the moved position is the floor's.
        double y = c.y, speed = 5;
        int expected = 0;
        do
        {
            y = static_cast<float>(y + speed);
            speed -= 0.1;
            ++expected;
        } while (y + 32 < HOMING_FLOOR_TOP && expected < 60);
        const int32_t shot = Shot("QVenemy_0_13", 960, c.y, 0);
        int steps = 0;
        while (RealOf(shot, "des_anim") == 0 && steps < 60)
        {
            Step();
            ++steps;
        }
        EXPECT_EQ(steps, expected);
        EXPECT_EQ(RealOf(shot, "y"), y);
        EXPECT_EQ(RealOf(shot, "sprite_index"), HOMING_BURST_SPRITE);
        EXPECT_EQ(RealOf(shot, "image_index"), 0);
        const double shake = harness.Get("scroll", "vertical_shake").real;
        EXPECT_TRUE(shake == 2 || shake == -1.7) << shake;
        Step();
        EXPECT_EQ(RealOf(shot, "invincible"), 2);
        EXPECT_EQ(RealOf(shot, "y"), y) << "it stands still";
        // Sprite 316 has 4 frames at half a frame a step: removed in the 7th step after the burst.
        EXPECT_EQ(StepsUntilGone(shot, 20), 6);
    }
}

TEST_F(HomingStage, WhileItBurstsItStillBrakesAndTrails)
{
    // Bursting on its first step (the floor 32 pixels below), it stands still but its speed
    // keeps falling and its trail comes on the second step.
    const int32_t shot = Shot("QVenemy_0_13", 960, 955, 0);
    Step();
    ASSERT_EQ(RealOf(shot, "des_anim"), 1);
    EXPECT_NEAR(RealOf(shot, "move_speed"), 4.9, 1e-9);
    Step();
    EXPECT_NEAR(RealOf(shot, "move_speed"), 4.8, 1e-9);
    EXPECT_EQ(MadeIn("koveth_after_star", harness.Frame()).size(), 3u);
    EXPECT_EQ(MadeIn("koveth_after_mist", harness.Frame()).size(), 1u);
    EXPECT_EQ(RealOf(shot, "y"), 960);
}

TEST_F(HomingStage, TouchingThePlayerBurstsItAndTheBurstDoesNoHarm)
{
    const int32_t shot = Shot("QVenemy_0_13", 790, 975, 270);
    int steps = 0;
    while (RealOf(shot, "des_anim") == 0 && steps < 30)
    {
        Step();
        ++steps;
    }
    ASSERT_EQ(RealOf(shot, "des_anim"), 1);
    EXPECT_EQ(RealOf(shot, "atk_on"), 1);
    EXPECT_EQ(RealOf(shot, "sprite_index"), HOMING_BURST_SPRITE);
    Step();
    EXPECT_EQ(RealOf(shot, "invincible"), 2);
}

TEST_F(HomingStage, ATimeStopFreezesItWholeAndSlowModeHalvesMotionBrakingAndTrail)
{
    const int32_t shot = Shot("QVenemy_0_13", 960, 600, 90);
    Step();
    StopPastStartUp();
    const double x = RealOf(shot, "x"), speed = RealOf(shot, "move_speed"),
                 count = RealOf(shot, "effect_count");
    const size_t stars = Made("koveth_after_star").size();
    Step(8);
    EXPECT_EQ(RealOf(shot, "x"), x);
    EXPECT_EQ(RealOf(shot, "move_speed"), speed);
    EXPECT_EQ(RealOf(shot, "effect_count"), count);
    EXPECT_EQ(Made("koveth_after_star").size(), stars);
    harness.Destroy(shot);
    TapStop();
    Step(START_UP_STEPS + 1);

    SlowMotionOn();
    const int32_t slow = Shot("QVenemy_0_13", 960, 600, 90);
    Step();
    EXPECT_EQ(RealOf(slow, "x"), 962.5);
    EXPECT_NEAR(RealOf(slow, "move_speed"), 4.95, 1e-9);
    EXPECT_EQ(RealOf(slow, "effect_count"), 0.5);
}
} // namespace
#endif
