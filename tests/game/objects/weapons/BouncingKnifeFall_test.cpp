// The bouncing knife's falling end on the test stage (the start along the last heading, the
// gravity, the rebounds, the spin, the blink from `life` 60 and the end at 120) and its water
// entry (one splash per entry near the surface, none deep below it, the surface point held
// within the pool's points).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/Game_Table.h"
#include "tests/game/objects/weapons/BouncingKnifeStage.h"
#include "tests/support/TestInstanceArray.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class BouncingFallStage : public BouncingKnifeStage
{
  protected:
    // A knife that flew from the hall's left side to the right wall and back: its second
    // reflection, past 90 steps, starts the fall (3 pixels a step to the right). Runs until the
    // first falling step has run.
    int32_t BouncingFallingKnife()
    {
        const int32_t knife = BouncingKnife(690, 850, 90);
        EXPECT_TRUE(
            harness.RunUntil([&] { return RealOf(knife, "bound_end") == 1; }, 200, "the fall's start"));
        EXPECT_TRUE(
            harness.RunUntil([&] { return RealOf(knife, "life") == 1; }, 20, "the first falling step"));
        return knife;
    }
    // A pool 64 pixels square at (x, y) whose surface has 17 points (spacing 4); its first
    // running step lays them out.
    int32_t BouncingPool(double x, double y)
    {
        const int32_t pool = harness.Create("water_ob", x, y, 0);
        SetOf(pool, "wave_scale", 4);
        SetOf(pool, "xscale", 1);
        Step();
        EXPECT_EQ(TestInstanceArray(pool, VAR_suimen_power).size(), 17u);
        return pool;
    }
};

TEST_F(BouncingFallStage, TheFallStartsAlongTheHeadingGainsGravityReboundsSpinsBlinksAndEndsAt120)
{
    const int32_t knife = BouncingFallingKnife();
    EXPECT_NEAR(RealOf(knife, "gravity_C"), 0.1, 1e-9) << "level heading: no vertical start";
    EXPECT_NEAR(RealOf(knife, "x_velo"), 3, 1e-9);
    const double spin = RealOf(knife, "second_rot");
    EXPECT_TRUE(spin >= 7 && spin <= 13) << spin;
    EXPECT_NEAR(RealOf(knife, "second_angle"), -spin, 1e-9) << "moving right spins clockwise";

    int floorBounces = 0;
    std::vector<double> alphas;
    double life = 1;
    while (Alive(knife) && life < 130)
    {
        const double g = RealOf(knife, "gravity_C"), vx = RealOf(knife, "x_velo");
        const double angle = RealOf(knife, "second_angle");
        Step();
        if (!Alive(knife)) break;
        life = RealOf(knife, "life");
        const double g2 = RealOf(knife, "gravity_C"), vx2 = RealOf(knife, "x_velo");
        const double speed = g < 8 ? g + 0.1 : g;
        if (g > 0 && g2 < 0)
        {
            ++floorBounces;
            const double up = -speed * 0.5 > -1.5 ? -2 : -speed * 0.5;
            EXPECT_NEAR(g2, up, 1e-9) << "floor: half up, raised to 2 when below 1.5";
        }
        else if (g2 >= 0)
        {
            EXPECT_NEAR(g2, speed, 1e-9) << "gravity adds 0.1 up to 8";
        }
        if (vx * vx2 < 0)
        {
            EXPECT_NEAR(vx2, -vx * 0.9, 1e-9) << "walls keep 0.9";
        }
        const double turn = RealOf(knife, "second_rot") * (vx2 < 0 ? 1 : -1);
        EXPECT_NEAR(RealOf(knife, "second_angle"), angle + turn, 1e-9);
        if (life >= 60 && life < 64) alphas.push_back(RealOf(knife, "image_alpha"));
        if (life < 60)
        {
            EXPECT_EQ(RealOf(knife, "image_alpha"), 1);
        }
    }
    EXPECT_GE(floorBounces, 1);
    EXPECT_EQ(life, 119) << "gone in the step whose life reaches 120";
    EXPECT_FALSE(Alive(knife));
    ASSERT_EQ(alphas.size(), 4u);
    const double expected[] = {0.5, 1, 0.5, 0};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(alphas[i], expected[i], 1e-9) << i;
}

TEST_F(BouncingFallStage, EnteringWaterNearItsSurfaceKicksThePointUnderTheKnifeAndSplashesOnce)
{
    const int32_t pool = BouncingPool(1000, 850);
    const int32_t knife = BouncingKnife(960, 860, 90);
    const size_t splashes = Made("mizusibuki_maker").size();
    ASSERT_TRUE(harness.RunUntil([&] { return RealOf(knife, "watar_in") == 1; }, 10, "the entry"));
    const int64_t entered = harness.Frame();
    // The live pool fades and spreads the kick in its own step: the point under the knife
    // holds the strongest forcing.
    const size_t k = static_cast<size_t>(std::trunc((RealOf(knife, "x") - 1000) / 4));
    const std::vector<double> surface = TestInstanceArray(pool, VAR_suimen_power);
    EXPECT_NEAR(surface.at(k), 2, 0.05);
    EXPECT_EQ(*std::max_element(surface.begin(), surface.end()), surface[k]);
    const std::vector<GameHarnessCall> made = Made("mizusibuki_maker");
    ASSERT_EQ(made.size(), splashes + 1);
    EXPECT_EQ(made.back().frame, entered);
    EXPECT_NEAR(made.back().args[0].real, RealOf(knife, "x"), 16);
    EXPECT_TRUE(made.back().args[1].real >= 850 && made.back().args[1].real <= 866);
    EXPECT_EQ(made.back().args[2].real, 0);
    EXPECT_EQ(harness.Get("audio_task", "loop_audio_40").real, 1);
    Step(4);
    EXPECT_EQ(Made("mizusibuki_maker").size(), splashes + 1) << "staying in does not splash again";
}

TEST_F(BouncingFallStage, NoSplash32PixelsBelowTheSurfaceLineAndAPointPastThePoolsEndIsItsLast)
{
    const int32_t pool = BouncingPool(1000, 840);
    const size_t splashes = Made("mizusibuki_maker").size();
    // Deep: 32 below the surface line the knife is in the water and makes no splash.
    const int32_t deep = BouncingKnife(1030, 862, 0);
    Step();
    EXPECT_EQ(RealOf(deep, "y"), 872);
    EXPECT_EQ(Made("mizusibuki_maker").size(), splashes);
    EXPECT_EQ(RealOf(deep, "watar_in"), 0);
    harness.Destroy(deep);

    // The box reaches into the pool from 10 pixels past its right end: the point is held at the
    // surface's last one and the surface keeps its 17 points.
    const int32_t past = BouncingKnife(1074, 850, 0);
    Step();
    EXPECT_EQ(RealOf(past, "watar_in"), 1);
    const std::vector<double> surface = TestInstanceArray(pool, VAR_suimen_power);
    ASSERT_EQ(surface.size(), 17u) << "the surface does not grow";
    EXPECT_NEAR(surface[16], 2, 0.05);
    EXPECT_EQ(*std::max_element(surface.begin(), surface.end()), surface[16]);
    EXPECT_EQ(Made("mizusibuki_maker").size(), splashes + 1);
}
} // namespace
#endif
