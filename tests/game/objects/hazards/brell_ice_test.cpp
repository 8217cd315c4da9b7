// The ice boss's effects on the time-stop stage, made as their creators make them (the boss
// and its attack objects are stood in for by the values they write): the spray's flight, its
// skid and fade on the hall's fixed ceiling and floor levels and its growth; the shard's
// throw, bounces off the tile map's floor, turns at walls and fade after its third landing;
// the snow puff's slowing flight, spin, growth and fade; slow motion, a pause and a time stop.
#include <cmath>
#include <vector>

#include "tests/support/TestHazardStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double ICE_DEGREE = 3.14159265358979323846 / 180;
// An instance's position is kept in single precision.
double IceStored(double v)
{
    return static_cast<float>(v);
}

class IceEffectStage : public TestHazardStage
{
  protected:
    void SetUp() override { BootHazards(); }
    int32_t Spray(double x, double y, double dir)
    {
        const int32_t spray = harness.Create("brell_ice_effect", x, y, 110);
        SetOf(spray, "set_dir", dir);
        return spray;
    }
    // A shard as a breaking attack object throws it.
    int32_t Shard(double x, double y, double dir, double speed, double spin)
    {
        const int32_t shard = harness.Create("brell_ice_kakera", x, y, 99);
        SetOf(shard, "angle", spin);
        SetOf(shard, "set_dir", dir);
        SetOf(shard, "set_speed", speed);
        return shard;
    }
};

TEST_F(IceEffectStage, TheSprayFliesToItsLevelThenSkidsAndFadesOutOverAHundredCounts)
{
    struct
    {
        const char* what;
        double y, dir;
        bool toFloor;
    } const cases[] = {
        {"straight down", 2300, 0, true},
        {"straight up", 2300, 180, false},
        {"down and to the right", 2400, 30, true},
        {"made below the floor", 2500, 0, true},
        {"made above the ceiling", 2100, 180, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const int32_t spray = Spray(960, c.y, c.dir);
        const double floor = RealOf(spray, "y_set_bottom"), ceiling = RealOf(spray, "y_set_top");
        EXPECT_GE(floor, 2459);
        EXPECT_LE(floor, 2469);
        EXPECT_GE(ceiling, 2203);
        EXPECT_LE(ceiling, 2213);
        EXPECT_EQ(RealOf(spray, "depth"), 110);
        const double turn = RealOf(spray, "image_angle");
        EXPECT_TRUE(turn == 0 || turn == 90 || turn == 180 || turn == 270 || turn == 360) << turn;
        const double level = c.toFloor ? floor : ceiling;
        const double sx = std::sin(c.dir * ICE_DEGREE), sy = std::cos(c.dir * ICE_DEGREE);
        double x = 960, y = c.y;
        int step = 0, onLevel = 0;
        while (Alive(spray) && step < 200)
        {
            Step();
            ++step;
            x = IceStored(x + sx * 6);
            y = IceStored(y + sy * 6);
            const bool lies = c.toFloor ? y >= level - 1e-5 : y <= level + 1e-5;
            if (lies)
            {
                y = IceStored(level);
                x = IceStored(x + sx * 12);
                ++onLevel;
            }
            if (onLevel == 100)
            {
                EXPECT_FALSE(Alive(spray)) << "faded out";
                break;
            }
            ASSERT_TRUE(Alive(spray)) << step;
            ASSERT_NEAR(RealOf(spray, "x"), x, 1e-4) << step;
            ASSERT_NEAR(RealOf(spray, "y"), y, 1e-4) << step;
            ASSERT_NEAR(RealOf(spray, "image_alpha"), 1 - 0.01 * onLevel, 1e-6) << step;
            ASSERT_NEAR(RealOf(spray, "image_xscale"), std::min(0.5 + 0.1 * step, 1.0), 1e-6) << step;
            ASSERT_EQ(RealOf(spray, "image_yscale"), RealOf(spray, "image_xscale"));
        }
        EXPECT_EQ(onLevel, 100);
        if (c.y > 2469 || c.y < 2203)
        {
            EXPECT_EQ(onLevel, step) << "on its level from its first step";
        }
    }
}

TEST_F(IceEffectStage, TheShardBouncesOffTheFloorThreeTimesAndThenFadesOut)
{
    // Thrown up and to the right, over open floor up to the slope.
    const int32_t shard = Shard(960, 900, 170, 2.5, 3);
    double vertical = std::cos(170 * ICE_DEGREE) * 2.5;
    double speed = 2.5;
    int landings = 0, fadeSteps = 0;
    for (int step = 1; step <= 400 && Alive(shard); ++step)
    {
        const double x = RealOf(shard, "x"), y = RealOf(shard, "y"), spin = RealOf(shard, "image_angle");
        if (step > 1) vertical = RealOf(shard, "gravity_C");
        const double was = RealOf(shard, "landing_count");
        Step();
        if (!Alive(shard))
        {
            EXPECT_EQ(fadeSteps, 20) << "gone in the step after it had faded";
            break;
        }
        ASSERT_EQ(RealOf(shard, "count"), step);
        ASSERT_NEAR(RealOf(shard, "x") - x, std::sin(170 * ICE_DEGREE) * speed, 1e-3) << step;
        ASSERT_NEAR(RealOf(shard, "y") - y, vertical, 1e-3) << step;
        // The spin of this step, a landing's new one included.
        ASSERT_NEAR(std::remainder(RealOf(shard, "image_angle") - spin - RealOf(shard, "angle"), 360), 0,
                    1e-3);
        if (was >= 3)
        {
            ++fadeSteps;
            ASSERT_NEAR(RealOf(shard, "image_alpha"), 1 - 0.05 * fadeSteps, 1e-6) << step;
        }
        else
        {
            ASSERT_EQ(RealOf(shard, "image_alpha"), 1) << step;
        }
        if (RealOf(shard, "landing_count") > was)
        {
            ++landings;
            // Its point 11 below is solid: it leaves upward at 0.6 to 0.95 of its landing
            // speed (1.5 when below 1), a fifth slower sideways.
            const double landing = vertical + 0.1 < 1 - 1e-5 ? 1.5 : vertical + 0.1;
            const double up = -RealOf(shard, "gravity_C");
            EXPECT_GE(up, 0.6 * landing - 1e-9) << step;
            EXPECT_LE(up, 0.95 * landing + 1e-9) << step;
            speed *= 0.8;
            EXPECT_NEAR(RealOf(shard, "set_speed"), speed, 1e-9);
            EXPECT_LE(std::fabs(RealOf(shard, "angle")), 5);
        }
    }
    EXPECT_FALSE(Alive(shard));
    EXPECT_GE(landings, 3);
}

TEST_F(IceEffectStage, AShardInAWallTurnsBackFromItsSecondStepOnInEveryStepThere)
{
    // Deep in the side wall, thrown to the right; its point below is solid too, so it also
    // lands in every step and loses a fifth of its sideways speed each time.
    const int32_t shard = Shard(400, 700, 90, 2, 0);
    const double dirs[] = {90, -90, -270, -450};
    double x = 400, speed = 2, dir = 90;
    for (int step = 0; step < 4; ++step)
    {
        Step();
        x = IceStored(x + std::sin(dir * ICE_DEGREE) * speed);
        speed *= 0.8;
        dir = dirs[step];
        EXPECT_EQ(RealOf(shard, "set_dir"), dirs[step]) << step;
        EXPECT_NEAR(RealOf(shard, "x"), x, 1e-4) << step;
        EXPECT_EQ(RealOf(shard, "landing_count"), step + 1) << step;
    }
}

TEST_F(IceEffectStage, TheSnowPuffSlowsSpinsGrowsFadesAndIsGoneOnceItsSpeedIsSpent)
{
    for (int puffNo = 0; puffNo < 5; ++puffNo)
    {
        SCOPED_TRACE(puffNo);
        const int32_t puff = harness.Create("brell_snow_par", 960, 850, 0);
        const double dir = RealOf(puff, "set_dir"), spin = RealOf(puff, "set_rot");
        double speed = RealOf(puff, "set_speed");
        EXPECT_GE(dir, 0);
        EXPECT_LT(dir, 360);
        EXPECT_GE(speed, 2);
        EXPECT_LT(speed, 6.5);
        EXPECT_LE(std::fabs(spin), 4);
        EXPECT_EQ(RealOf(puff, "image_xscale"), 0);
        double x = 960, y = 850, angle = RealOf(puff, "image_angle");
        int step = 0;
        for (; step < 100; ++step)
        {
            const bool spent = speed <= 1e-5;
            Step();
            if (spent)
            {
                EXPECT_FALSE(Alive(puff)) << step;
                break;
            }
            x = IceStored(x + std::sin(dir * ICE_DEGREE) * speed);
            y = IceStored(y + std::cos(dir * ICE_DEGREE) * speed);
            speed -= 0.1;
            angle += spin;
            ASSERT_NEAR(RealOf(puff, "x"), x, 1e-4) << step;
            ASSERT_NEAR(RealOf(puff, "y"), y, 1e-4) << step;
            ASSERT_NEAR(std::remainder(RealOf(puff, "image_angle") - angle, 360), 0, 1e-3) << step;
            ASSERT_NEAR(RealOf(puff, "image_xscale"), std::min(0.1 * (step + 1), 1.0), 1e-6) << step;
            if (speed < 1 - 1e-5)
            {
                ASSERT_NEAR(RealOf(puff, "image_alpha"), speed, 1e-6) << step;
            }
            else
            {
                ASSERT_EQ(RealOf(puff, "image_alpha"), 1) << step;
            }
        }
        EXPECT_GE(step, 20);
        EXPECT_LE(step, 66);
    }
}

TEST_F(IceEffectStage, SlowMotionSlowsTheirFlightButNotTheShardsAgeOrThePuffsSlowing)
{
    SlowMotionOn();
    const int32_t spray = Spray(960, 2300, 0);
    const int32_t shard = Shard(960, 800, 180, 2, 2);
    const int32_t puff = harness.Create("brell_snow_par", 960, 850, 0);
    const double speed = RealOf(puff, "set_speed"), puffY = RealOf(puff, "y");
    const double dir = RealOf(puff, "set_dir");
    Step(4);
    EXPECT_NEAR(RealOf(spray, "y"), 2300 + 4 * 3, 1e-6);
    EXPECT_NEAR(RealOf(spray, "image_xscale"), 0.7, 1e-6);
    EXPECT_EQ(RealOf(shard, "count"), 4);
    // Thrown straight up at 2, half of it a step: up 1, then 0.975, 0.95 and 0.925 as the
    // pull of 0.05 a step tells.
    EXPECT_NEAR(RealOf(shard, "y"), 800 - (1 + 0.975 + 0.95 + 0.925), 1e-3);
    EXPECT_NEAR(RealOf(puff, "set_speed"), speed - 0.4, 1e-9);
    EXPECT_NEAR(RealOf(puff, "y") - puffY, std::cos(dir * ICE_DEGREE) * 0.5 * (4 * speed - 0.6), 1e-3);
    EXPECT_NEAR(RealOf(puff, "image_xscale"), 0.4, 1e-6);
}

TEST_F(IceEffectStage, PausedOrInATimeStopNoneOfThemMoves)
{
    const int32_t spray = Spray(960, 2300, 0);
    const int32_t shard = Shard(960, 800, 180, 2, 2);
    const int32_t puff = harness.Create("brell_snow_par", 960, 850, 0);
    Step();
    auto where = [&]
    {
        return std::vector<double>{RealOf(spray, "y"),     RealOf(spray, "count"), RealOf(shard, "y"),
                                   RealOf(shard, "count"), RealOf(puff, "x"),      RealOf(puff, "set_speed")};
    };
    TapPause();
    const std::vector<double> paused = where();
    Step(5);
    EXPECT_EQ(where(), paused) << "paused";
    TapPause();
    StopPastStartUp();
    const std::vector<double> stopped = where();
    Step(5);
    EXPECT_EQ(where(), stopped) << "time stopped";
}
} // namespace
#endif
