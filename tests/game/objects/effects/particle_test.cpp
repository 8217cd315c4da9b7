// The line spark on the test stage: its life at normal speed and in slow motion, its motion
// and pull, the trail that grows out of the spawn point, the colours and width of its four
// segments, and the pause that holds it while it is still drawn.
#include <gtest/gtest.h>

#include <vector>

#include "Files/Object/Instance_Class.h"
#include "game/runtime/Game_Runtime.h"
#include "tests/game/objects/effects/EffectStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class ParticleStage : public EffectStage
{
  protected:
    void SetUp() override { BootEffects({"draw_set_colour", "draw_line_width"}); }

    double Colour(int r, int g, int b) { return harness.Call("make_colour_rgb", {r, g, b}).real; }
    GameValue Trail(int32_t spark, GameVariable trail) { return Game_Var(Instance_FindByID(spark), trail); }
    double TrailAt(int32_t spark, GameVariable trail, int i)
    {
        return Game_Element(Trail(spark, trail), i).Real();
    }
    double TrailLength(int32_t spark, GameVariable trail)
    {
        CInstance* self = Instance_FindByID(spark);
        return Game_Call(self, self, FN_array_length_1d, Trail(spark, trail)).Real();
    }
    // The calls of a recorded built-in made in the last frame.
    std::vector<GameHarnessCall> LastFrame(const char* builtin)
    {
        std::vector<GameHarnessCall> calls;
        for (const GameHarnessCall& call : harness.Calls(builtin))
            if (call.frame == harness.Frame()) calls.push_back(call);
        return calls;
    }
};

TEST_F(ParticleStage, ASparkLives30StepsAnd120AtHalfSpeed)
{
    for (const auto& [slow, steps] : {std::pair{1.0, 30}, std::pair{0.5, 120}})
    {
        harness.SetGlobal("slow_speed", slow);
        const int32_t spark = harness.Create("particle", 900, 800);
        EXPECT_EQ(StepsUntilGone(spark, 200), steps) << slow;
    }
}

TEST_F(ParticleStage, ItMovesByItsSpeedsTimesTheTimeFactorAndThePullStopsAtEight)
{
    struct
    {
        double slow, vx, vy;
        double x, y, newVx, newVy;
    } const cases[] = {
        {1, 2, -1, 902, 799, 2.05, -0.75},           // rising: the sideways speed grows
        {1, 2, 1, 902, 801, 1.95, 1.25},             // falling: it shrinks
        {1, -2, 1, 898, 801, -2.05, 1.25},           // falling left: it grows leftward
        {1, 3, 0, 903, 800, 3, 0.25},                // level: it stays
        {1, 0, 7.9, 900, 807.9, -0.05, 8.15},        // the pull still adds below 8
        {1, 0, 8, 900, 808, -0.05, 8},               // and no more from 8
        {0.5, 2, -1, 900.5, 799.75, 2.0125, -0.9375} // a quarter of everything at half speed
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.vx + c.vy * 10 + c.slow * 100);
        harness.SetGlobal("slow_speed", c.slow);
        const int32_t spark = harness.Create("particle", 900, 800);
        SetOf(spark, "velo_x", c.vx);
        SetOf(spark, "velo_y", c.vy);
        Step();
        // Positions are held in single precision.
        EXPECT_NEAR(RealOf(spark, "x"), c.x, 1e-4);
        EXPECT_NEAR(RealOf(spark, "y"), c.y, 1e-4);
        EXPECT_NEAR(RealOf(spark, "velo_x"), c.newVx, 1e-9);
        EXPECT_NEAR(RealOf(spark, "velo_y"), c.newVy, 1e-9);
        harness.Destroy(spark);
    }
}

TEST_F(ParticleStage, TheVerticalSpeedNeverPassesEightPointTwoFive)
{
    const int32_t spark = harness.Create("particle", 900, 800);
    SetOf(spark, "velo_y", 7.99);
    for (int step = 0; step < 20; ++step)
    {
        Step();
        ASSERT_LE(RealOf(spark, "velo_y"), 8.25);
    }
    EXPECT_NEAR(RealOf(spark, "velo_y"), 8.24, 1e-9);
}

TEST_F(ParticleStage, ItsThrowIsRandomWithinItsRanges)
{
    bool left = false, right = false;
    for (int i = 0; i < 40; ++i)
    {
        const int32_t spark = harness.Create("particle", 900, 800);
        const double vx = RealOf(spark, "velo_x"), vy = RealOf(spark, "velo_y");
        EXPECT_LE(std::abs(vx), 10);
        EXPECT_GE(vy, -8);
        EXPECT_LE(vy, 3);
        (vx < 0 ? left : right) = true;
        EXPECT_EQ(RealOf(spark, "count"), 0);
        harness.Destroy(spark);
    }
    EXPECT_TRUE(left && right) << "thrown both ways";
}

TEST_F(ParticleStage, TheTrailGrowsOutOfTheSpawnPointNewestFirst)
{
    const int32_t spark = harness.Create("particle", 900, 800);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(TrailAt(spark, VAR_particle_array_x, i), 900);
    EXPECT_EQ(TrailLength(spark, VAR_particle_array_y), 5);
    SetOf(spark, "velo_x", 2);
    SetOf(spark, "velo_y", 1);
    Step(2);
    EXPECT_EQ(TrailLength(spark, VAR_particle_array_x), 6);
    EXPECT_NEAR(TrailAt(spark, VAR_particle_array_x, 0), 903.95, 1e-4);
    EXPECT_NEAR(TrailAt(spark, VAR_particle_array_x, 1), 902, 1e-4);
    EXPECT_NEAR(TrailAt(spark, VAR_particle_array_y, 1), 801, 1e-4);
    for (int i = 2; i < 6; ++i)
        EXPECT_EQ(TrailAt(spark, VAR_particle_array_x, i), 900) << i;
}

TEST_F(ParticleStage, TheSegmentsShadeFromTheHeadThreeQuartersOfTheWayToTheTail)
{
    struct
    {
        bool set;
        std::vector<double> colours;
        double wide;
    } const cases[] = {
        // The defaults: near-white toward violet, one pixel wide.
        {false,
         {Colour(248, 248, 248), Colour(228, 210, 248), Colour(208, 172, 248), Colour(188, 134, 248)},
         1},
        // An explosion's sparks: white toward orange, two wide (channels truncated).
        {true,
         {Colour(255, 255, 255), Colour(255, 234, 191), Colour(255, 214, 127), Colour(255, 194, 63)},
         2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.wide);
        const int32_t spark = harness.Create("particle", 900, 800);
        if (c.set)
        {
            SetOf(spark, "set_color1", Colour(255, 255, 255));
            SetOf(spark, "set_color2", Colour(255, 174, 0));
            SetOf(spark, "set_wide", 2);
        }
        Step(3);
        const std::vector<GameHarnessCall> lines = LastFrame("draw_line_width");
        ASSERT_EQ(lines.size(), 4u);
        // The newest segment runs from the head to the previous position.
        EXPECT_EQ(lines[0].args[0].real, RealOf(spark, "x"));
        EXPECT_EQ(lines[0].args[1].real, RealOf(spark, "y"));
        EXPECT_EQ(lines[3].args[2].real, 900) << "the oldest segment ends at the spawn point";
        for (const GameHarnessCall& line : lines)
            EXPECT_EQ(line.args[4].real, c.wide);
        // The colour set before each segment, and the one set after the last.
        std::vector<double> colours;
        std::vector<GameHarnessCall> all;
        for (const GameHarnessCall& call : harness.Calls())
            if (call.frame == harness.Frame()) all.push_back(call);
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i].name == "draw_line_width")
            {
                ASSERT_GT(i, 0u);
                colours.push_back(all[i - 1].args[0].real);
                if (i + 1 < all.size() && all[i + 1].name == "draw_set_colour" &&
                    (i + 2 >= all.size() || all[i + 2].name != "draw_line_width"))
                    colours.push_back(all[i + 1].args[0].real);
            }
        std::vector<double> expected = c.colours;
        expected.push_back(16777215);
        EXPECT_EQ(colours, expected);
        harness.Destroy(spark);
    }
}

TEST_F(ParticleStage, ThePauseHoldsTheSparkWhichIsStillDrawn)
{
    const int32_t spark = harness.Create("particle", 900, 800);
    Step(2);
    SetPaused(true);
    const double x = RealOf(spark, "x"), count = RealOf(spark, "count");
    Step(40);
    EXPECT_EQ(RealOf(spark, "x"), x);
    EXPECT_EQ(RealOf(spark, "count"), count);
    EXPECT_EQ(LastFrame("draw_line_width").size(), 4u);
}
} // namespace
#endif
