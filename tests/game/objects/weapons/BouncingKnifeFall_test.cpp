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
    // A knife that flew at height y from the hall's left side to the right wall and back: its
    // second reflection, past 90 steps, starts the fall (3 pixels a step to the right). Runs
    // until the first falling step has run.
    int32_t BouncingFallingKnife(double y)
    {
        const int32_t knife = BouncingKnife(690, y, 90);
        EXPECT_TRUE(
            harness.RunUntil([&] { return RealOf(knife, "bound_end") == 1; }, 200, "the fall's start"));
        EXPECT_TRUE(
            harness.RunUntil([&] { return RealOf(knife, "life") == 1; }, 20, "the first falling step"));
        return knife;
    }

    // What a falling knife showed until it was gone, each step checked against the fall's
    // rules: gravity 0.1 a step up to 8; off the floor half the speed up (2 when that is below
    // 1.5), off a ceiling 0.98 of it down, off a wall 0.9 of it back; the spin turns against
    // the horizontal speed; full alpha before `life` 60.
    struct BouncingFallSeen
    {
        int floors = 0, ceilings = 0, walls = 0, atTopSpeed = 0;
        std::vector<double> alphas; // at life 60 to 63
        double lastLife = 0;
    };
    BouncingFallSeen BouncingFallWatch(int32_t knife)
    {
        BouncingFallSeen seen;
        for (int step = 0; step < 130 && Alive(knife); ++step)
        {
            const double g = RealOf(knife, "gravity_C"), vx = RealOf(knife, "x_velo");
            const double angle = RealOf(knife, "second_angle");
            seen.lastLife = RealOf(knife, "life");
            Step();
            if (!Alive(knife)) break;
            const double life = RealOf(knife, "life");
            const double g2 = RealOf(knife, "gravity_C"), vx2 = RealOf(knife, "x_velo");
            const double speed = g < 8 - 1e-5 ? g + 0.1 : g;
            if (speed > 0 && g2 < 0)
            {
                ++seen.floors;
                const double up = -speed * 0.5 > -1.5 ? -2 : -speed * 0.5;
                EXPECT_NEAR(g2, up, 1e-9) << "floor at life " << life;
            }
            else if (speed < 0 && g2 > 0)
            {
                ++seen.ceilings;
                EXPECT_NEAR(g2, -speed * 0.98, 1e-9) << "ceiling at life " << life;
            }
            else
            {
                EXPECT_NEAR(g2, speed, 1e-9) << "gravity at life " << life;
            }
            seen.atTopSpeed += std::abs(g2 - 8) < 1e-5 ? 1 : 0;
            if (vx * vx2 < 0)
            {
                ++seen.walls;
                EXPECT_NEAR(vx2, -vx * 0.9, 1e-9) << "wall at life " << life;
            }
            const double turn = RealOf(knife, "second_rot") * (vx2 < 0 ? 1 : -1);
            EXPECT_NEAR(RealOf(knife, "second_angle"), angle + turn, 1e-9);
            if (life >= 60 && life < 64) seen.alphas.push_back(RealOf(knife, "image_alpha"));
            if (life < 60)
            {
                EXPECT_EQ(RealOf(knife, "image_alpha"), 1) << life;
            }
        }
        return seen;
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
    const int32_t knife = BouncingFallingKnife(850);
    EXPECT_NEAR(RealOf(knife, "gravity_C"), 0.1, 1e-9) << "level heading: no vertical start";
    EXPECT_NEAR(RealOf(knife, "x_velo"), 3, 1e-9);
    const double spin = RealOf(knife, "second_rot");
    EXPECT_TRUE(spin >= 7 && spin <= 13) << spin;
    EXPECT_NEAR(RealOf(knife, "second_angle"), -spin, 1e-9) << "moving right spins clockwise";

    const BouncingFallSeen seen = BouncingFallWatch(knife);
    EXPECT_GE(seen.floors, 1);
    EXPECT_GE(seen.walls, 1) << "the ledge's side";
    EXPECT_EQ(seen.lastLife, 119) << "gone in the step whose life reaches 120";
    EXPECT_FALSE(Alive(knife));
    ASSERT_EQ(seen.alphas.size(), 4u);
    const double expected[] = {0.5, 1, 0.5, 0};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(seen.alphas[i], expected[i], 1e-9) << i;
}

TEST_F(BouncingFallStage, ALongFallStopsGainingAt8)
{
    const int32_t knife = BouncingFallingKnife(450);
    const BouncingFallSeen seen = BouncingFallWatch(knife);
    EXPECT_GE(seen.atTopSpeed, 1);
    EXPECT_GE(seen.floors, 1);
}

TEST_F(BouncingFallStage, AFallStartingUpwardReboundsOffTheLedgesUnderside)
{
    // Between the floor and the ledge above it the seventh reflection, off the floor, sends the
    // knife up: its fall starts at 3 a step upward.
    const int32_t knife = BouncingKnife(850, 975, 0);
    ASSERT_TRUE(harness.RunUntil([&] { return RealOf(knife, "life") == 1; }, 200, "the fall"));
    EXPECT_NEAR(RealOf(knife, "gravity_C"), -2.9, 1e-9);
    const BouncingFallSeen seen = BouncingFallWatch(knife);
    EXPECT_GE(seen.ceilings, 1);
    EXPECT_FALSE(Alive(knife));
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
    // Below the surface line by a random 0 to 16 (never exactly on it).
    EXPECT_TRUE(made.back().args[1].real > 850 && made.back().args[1].real <= 866);
    EXPECT_EQ(made.back().args[2].real, 0);
    EXPECT_EQ(harness.Get("audio_task", "loop_audio_40").real, 1);
    Step(4);
    EXPECT_EQ(Made("mizusibuki_maker").size(), splashes + 1) << "staying in does not splash again";
    // Out through the right end, back off the wall, and in again: a second splash.
    ASSERT_TRUE(harness.RunUntil([&] { return RealOf(knife, "watar_in") == 0; }, 10, "the exit"));
    ASSERT_TRUE(harness.RunUntil([&] { return RealOf(knife, "watar_in") == 1; }, 60, "the entry again"));
    EXPECT_EQ(Made("mizusibuki_maker").size(), splashes + 2);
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
