// The wall crawlers on the test stage: the tracing object along a floor, round a ledge's end,
// at a wall, in open air and buried in the ground; the tracing smoke's pair lifted out of a
// floor and creeping apart along it, its fall through open air, its speed and life in slow
// motion, and its motion through the pause.
#include <cmath>

#include <gtest/gtest.h>

#include "tests/game/objects/effects/EffectStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// The stage's hall: the lower floor's top (x 672 to 991), the ledge's top and its right end
// (x 800 to 895), the raised floor's top (from x 1056) and the right wall's face.
constexpr double TRACING_LOWER_FLOOR = 992, TRACING_LEDGE_TOP = 928, TRACING_LEDGE_END = 896;
constexpr double TRACING_RAISED_FLOOR = 960, TRACING_RIGHT_WALL = 1248;
constexpr double TRACING_PI = 3.14159265358979323846;

class TracingStage : public EffectStage
{
  protected:
    void SetUp() override { BootEffects(); }

    int32_t Tracer(double x, double y, double setDir, double moveDir)
    {
        const int32_t tracer = harness.Create("tracing_ob", x, y, 0);
        SetOf(tracer, "set_dir", setDir);
        SetOf(tracer, "move_dir", moveDir);
        return tracer;
    }
    // A smoke as its creators make them: the side, then half size.
    int32_t Smoke(double x, double y, double setDir)
    {
        const int32_t smoke = harness.Create("tracing_smoke", x, y, 330);
        SetOf(smoke, "set_dir", setDir);
        SetOf(smoke, "image_xscale", 0.5);
        SetOf(smoke, "image_yscale", 0.5);
        return smoke;
    }
};

TEST_F(TracingStage, TheTracerStartsWithItsCreateValues)
{
    const int32_t tracer = harness.Create("tracing_ob", 750, 700, 0);
    for (const auto& [variable, value] :
         {std::pair{"set_dir", 1.0}, {"move_dir", 0.0}, {"move_speed", 3.0}, {"not_collision", 0.0}})
        EXPECT_EQ(RealOf(tracer, variable), value) << variable;
    const int32_t smoke = harness.Create("tracing_smoke", 750, 700, 330);
    for (const auto& [variable, value] : {std::pair{"set_dir", 0.0},
                                          {"move_dir", 0.0},
                                          {"move_speed", 3.0},
                                          {"not_collision", 0.0},
                                          {"kabe_out", 0.0}})
        EXPECT_EQ(RealOf(smoke, variable), value) << variable;
}

TEST_F(TracingStage, OneStepOfTheTracerAlongAFloorOffAnEdgeAndAtAWall)
{
    // Riding 6 above a surface its ring's lowest point is just clear.
    struct
    {
        const char* what;
        double x, y, moveDir;
        double x1, y1, moveDir1, notCollision;
    } const cases[] = {
        {"along the ledge", 830, TRACING_LEDGE_TOP - 6, 90, 833, TRACING_LEDGE_TOP - 6, 90, 0},
        {"past the ledge's end", TRACING_LEDGE_END + 2, TRACING_LEDGE_TOP - 6, 90, TRACING_LEDGE_END + 2,
         TRACING_LEDGE_TOP - 6, 0, 1},
        {"at the right wall", TRACING_RIGHT_WALL - 8, TRACING_RAISED_FLOOR - 6, 90, TRACING_RIGHT_WALL - 8,
         TRACING_RAISED_FLOOR - 6, 180, 0},
        // 10 above the ledge the ring meets it 5 toward it but not 4: the wall counts as lost.
        {"10 above the ledge", 830, TRACING_LEDGE_TOP - 10, 90, 830, TRACING_LEDGE_TOP - 10, 0, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const int32_t tracer = Tracer(c.x, c.y, 0, c.moveDir);
        Step();
        EXPECT_NEAR(RealOf(tracer, "x"), c.x1, 1e-6);
        EXPECT_NEAR(RealOf(tracer, "y"), c.y1, 1e-6);
        EXPECT_EQ(RealOf(tracer, "move_dir"), c.moveDir1);
        EXPECT_EQ(RealOf(tracer, "not_collision"), c.notCollision);
        harness.Destroy(tracer);
    }
}

TEST_F(TracingStage, InOpenAirTheTracerTurnsFourTimesThenFliesStraight)
{
    const int32_t tracer = Tracer(750, 700, 1, 0);
    for (int step = 1; step <= 4; ++step)
    {
        Step();
        EXPECT_EQ(RealOf(tracer, "move_dir"), 90 * step) << step;
        EXPECT_EQ(RealOf(tracer, "x"), 750) << step;
        EXPECT_EQ(RealOf(tracer, "y"), 700) << step;
    }
    for (int step = 5; step <= 7; ++step)
    {
        Step();
        EXPECT_EQ(RealOf(tracer, "move_dir"), 360) << step;
        EXPECT_NEAR(RealOf(tracer, "y"), 700 + 3 * (step - 4), 1e-6) << step;
        EXPECT_EQ(RealOf(tracer, "not_collision"), step) << step;
    }
}

TEST_F(TracingStage, ABuriedTracerIsOutInOneStep)
{
    // Three pixels into the lower floor: the spiral's first clear place is its 8th (157.5°,
    // 12 out); then it moves 3 right and settles two pixels above, its ring just clear.
    const int32_t tracer = Tracer(750, TRACING_LOWER_FLOOR + 3, 0, 90);
    Step();
    const double a = 157.5 * TRACING_PI / 180;
    EXPECT_NEAR(RealOf(tracer, "x"), 750 + std::sin(a) * 12 + 3, 1e-3);
    EXPECT_NEAR(RealOf(tracer, "y"), TRACING_LOWER_FLOOR + 3 + std::cos(a) * 12 + 3, 1e-3);
    EXPECT_EQ(RealOf(tracer, "move_dir"), 90);
}

TEST_F(TracingStage, TheTracerIgnoresThePauseAndSlowMotion)
{
    harness.SetGlobal("slow_speed", 0.5);
    const int32_t tracer = Tracer(830, TRACING_LEDGE_TOP - 6, 0, 90);
    SetPaused(true);
    const double x = RealOf(tracer, "x");
    Step();
    EXPECT_NEAR(RealOf(tracer, "x"), x + 3, 1e-6);
}

TEST_F(TracingStage, ASmokePairIsLiftedOutOfTheFloorAndCreepsApartAlongIt)
{
    // The lowest probe point inside the floor: the third escape try, 13 up, is clear.
    const double y0 = TRACING_LOWER_FLOOR - 4;
    const int32_t right = Smoke(750, y0, 0);
    const int32_t left = Smoke(750, y0, 1);
    Step();
    for (int32_t smoke : {right, left})
    {
        EXPECT_EQ(RealOf(smoke, "kabe_out"), 1);
        EXPECT_EQ(RealOf(smoke, "x"), 750);
        EXPECT_EQ(RealOf(smoke, "y"), y0 - 13);
        EXPECT_EQ(RealOf(smoke, "image_xscale"), 0.5);
    }
    Step(10);
    struct
    {
        int32_t smoke;
        double heading, dx;
    } const cases[] = {{right, 90, 3}, {left, 270, -3}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.heading);
        const double height = RealOf(c.smoke, "y");
        EXPECT_LT(height, TRACING_LOWER_FLOOR - 5);
        EXPECT_GT(height, TRACING_LOWER_FLOOR - 10);
        for (int step = 0; step < 3; ++step)
        {
            const double x = RealOf(c.smoke, "x");
            Step();
            EXPECT_EQ(RealOf(c.smoke, "move_dir"), c.heading);
            EXPECT_NEAR(RealOf(c.smoke, "x"), x + c.dx, 1e-6);
            EXPECT_EQ(RealOf(c.smoke, "y"), height);
        }
    }
}

TEST_F(TracingStage, ASmokeInOpenAirFallsOrTurnsByItsSide)
{
    struct
    {
        double setDir;
        double headings[4];
    } const cases[] = {{0, {0, 0, 0, 0}}, {1, {90, 180, 270, 360}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.setDir);
        const int32_t smoke = Smoke(750, 700, c.setDir);
        for (int step = 0; step < 4; ++step)
        {
            Step();
            EXPECT_EQ(RealOf(smoke, "move_dir"), c.headings[step]) << step;
            EXPECT_EQ(RealOf(smoke, "y"), 700) << step;
        }
        Step();
        EXPECT_NEAR(RealOf(smoke, "y"), 703, 1e-6) << "then straight down";
        harness.Destroy(smoke);
    }
}

TEST_F(TracingStage, InSlowMotionASmokeMovesHalfAsFarAndLivesTwiceAsLong)
{
    int lives[2] = {};
    const double rates[2] = {1, 0.5};
    for (int i = 0; i < 2; ++i)
    {
        harness.SetGlobal("slow_speed", rates[i]);
        const int32_t smoke = Smoke(750, 600, 0);
        Step(5);
        const double y = RealOf(smoke, "y");
        Step();
        EXPECT_NEAR(RealOf(smoke, "y"), y + 3 * rates[i], 1e-6) << rates[i];
        lives[i] = 6 + StepsUntilGone(smoke, 100);
    }
    EXPECT_GE(lives[0], 20);
    EXPECT_NEAR(lives[1], 2 * lives[0], 1) << lives[0];
}

TEST_F(TracingStage, ASmokeMovesThroughThePause)
{
    const int32_t smoke = Smoke(750, 600, 0);
    Step(5);
    SetPaused(true);
    const double y = RealOf(smoke, "y");
    const double frame = RealOf(smoke, "image_index");
    Step();
    EXPECT_NEAR(RealOf(smoke, "y"), y + 3, 1e-6);
    EXPECT_GT(RealOf(smoke, "image_index"), frame);
}
} // namespace
#endif
