// The firework's sparks on the time-stop stage, made as the rocket's burst makes them (created
// at its place, then their speed, direction and tint written): their flight slowing to rest
// 13.5 times their speed out in 55 steps, their random hang, their drop of 0.1 more each step
// ending on its 15th, their slower counts in slow motion, and their hold in a pause and a
// time stop.
#include <cmath>
#include <vector>

#include "tests/support/TestHazardStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double SPARK_DEGREE = 3.14159265358979323846 / 180;
// An instance's position is kept in single precision.
double SparkStored(double v)
{
    return static_cast<float>(v);
}

class FireworkSparkStage : public TestHazardStage
{
  protected:
    void SetUp() override { BootHazards(); }
    // A spark as the rocket leaves it, 200 pixels above the player.
    int32_t Spark(double speed, double dir, double tint = 255)
    {
        const int32_t spark = harness.Create("hanabi", PlayerX(), PlayerY() - 200, 400);
        SetOf(spark, "set_speed", speed);
        SetOf(spark, "set_dir", dir);
        SetOf(spark, "image_blend", tint);
        return spark;
    }
};

TEST_F(FireworkSparkStage, ItSlowsToRestThirteenAndAHalfTimesItsSpeedOutInFiftyFiveSteps)
{
    struct
    {
        double speed, dir;
    } const cases[] = {{11, 0}, {10, 28}, {7, 36}, {2, 34}, {5, 270}, {3, 154}};
    std::vector<int32_t> sparks;
    for (const auto& c : cases)
        sparks.push_back(Spark(c.speed, c.dir, 65280));
    const double x0 = RealOf(sparks[0], "x"), y0 = RealOf(sparks[0], "y");
    std::vector<double> xs(sparks.size(), x0), ys(sparks.size(), y0);
    for (int step = 1; step <= 55; ++step)
    {
        Step();
        for (size_t i = 0; i < sparks.size(); ++i)
        {
            SCOPED_TRACE(i);
            // Speed / 2 × the share (55 − count) / 55 left of it.
            const double move = cases[i].speed * 0.5 * (55 - step) / 55;
            xs[i] = SparkStored(xs[i] + std::sin(cases[i].dir * SPARK_DEGREE) * move);
            ys[i] = SparkStored(ys[i] + std::cos(cases[i].dir * SPARK_DEGREE) * move);
            ASSERT_NEAR(RealOf(sparks[i], "x"), xs[i], 1e-4) << step;
            ASSERT_NEAR(RealOf(sparks[i], "y"), ys[i], 1e-4) << step;
            ASSERT_EQ(RealOf(sparks[i], "des"), step == 55 ? 1 : 0) << step;
        }
    }
    for (size_t i = 0; i < sparks.size(); ++i)
    {
        const int32_t spark = sparks[i];
        EXPECT_NEAR(std::hypot(RealOf(spark, "x") - x0, RealOf(spark, "y") - y0), 13.5 * cases[i].speed,
                    1e-2);
        EXPECT_EQ(RealOf(spark, "set_speed"), 0);
        EXPECT_EQ(RealOf(spark, "image_blend"), 65280);
        // Drawn from 0 to 60, and already counted down once in the step it was drawn.
        EXPECT_GE(RealOf(spark, "des_interval"), -1);
        EXPECT_LT(RealOf(spark, "des_interval"), 60);
    }
}

TEST_F(FireworkSparkStage, ItHangsItsDrawnTimeThenDropsAndIsGoneOnTheFifteenthStepOfTheDrop)
{
    for (int spark_no = 0; spark_no < 3; ++spark_no)
    {
        SCOPED_TRACE(spark_no);
        const int32_t spark = Spark(4, 90 * spark_no);
        Step(55);
        // The hang left after the step that ended the flight: one count a step.
        double hang = RealOf(spark, "des_interval");
        const double x = RealOf(spark, "x");
        double y = RealOf(spark, "y");
        int hangSteps = 0;
        while (hang > 1e-5)
        {
            hang -= 1;
            ++hangSteps;
        }
        for (int step = 0; step < hangSteps; ++step)
        {
            Step();
            ASSERT_EQ(RealOf(spark, "y"), y) << "hanging " << step;
        }
        const double hungAt = y;
        for (int drop = 1; drop <= 14; ++drop)
        {
            Step();
            ASSERT_TRUE(Alive(spark)) << drop;
            ASSERT_NEAR(RealOf(spark, "y") - y, drop * 0.1, 1e-3) << drop;
            ASSERT_EQ(RealOf(spark, "x"), x);
            y = RealOf(spark, "y");
        }
        EXPECT_NEAR(y - hungAt, 10.5, 1e-2);
        Step();
        EXPECT_FALSE(Alive(spark));
    }
}

TEST_F(FireworkSparkStage, InSlowMotionItsFlightCountsAtHalfSpeed)
{
    SlowMotionOn();
    const int32_t spark = Spark(10, 90);
    const double x0 = RealOf(spark, "x");
    double x = x0;
    for (int step = 1; step <= 10; ++step)
    {
        Step();
        x = SparkStored(x + 10 * 0.5 * (55 - 0.5 * step) / 55 * 0.5);
        ASSERT_NEAR(RealOf(spark, "x"), x, 1e-4) << step;
    }
    EXPECT_NEAR(RealOf(spark, "count"), 5, 1e-9);
    EXPECT_EQ(RealOf(spark, "des"), 0);
}

TEST_F(FireworkSparkStage, PausedOrInATimeStopItNeitherMovesNorCounts)
{
    const int32_t spark = Spark(8, 90);
    Step(3);
    TapPause();
    const double x = RealOf(spark, "x"), count = RealOf(spark, "count");
    Step(5);
    EXPECT_EQ(RealOf(spark, "x"), x) << "paused";
    EXPECT_EQ(RealOf(spark, "count"), count);
    TapPause();
    StopPastStartUp();
    const double stoppedX = RealOf(spark, "x"), stoppedCount = RealOf(spark, "count");
    Step(5);
    EXPECT_EQ(RealOf(spark, "x"), stoppedX) << "time stopped";
    EXPECT_EQ(RealOf(spark, "count"), stoppedCount);
}
} // namespace
#endif
