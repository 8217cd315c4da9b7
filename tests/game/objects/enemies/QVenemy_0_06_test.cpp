// The gliding patroller on the test stage: its record, the coin toss of its first
// direction, bursts of 1 to 4 pixels a step dying away by 0.95 with the next at once, the
// stop at a wall and the turn after its animation, and the glide held while paused, in a
// time stop or far off, and decaying without new bursts outside the activation area.
#include <cmath>
#include <string>
#include <vector>

#include "tests/support/TestEnemyStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double GLIDER_STAND_SPRITE = 261, GLIDER_CHANGE_SPRITE = 262;
// Its row of the stage: open from the platform's right side (x 896) to the right wall.
constexpr double GLIDER_Y = 944, GLIDER_X = 1070;
// Positions are kept in single precision.
constexpr double GLIDER_X_PRECISION = 1e-4;

class GliderStage : public TestEnemyStage
{
  protected:
    void SetUp() override { BootEnemiesAlone(); }
    int32_t Glider(double x = GLIDER_X, double y = GLIDER_Y) { return harness.Create("QVenemy_0_06", x, y, 500); }
    // A glider past its first step, then gliding at `speed` in `dir` from x.
    int32_t GlidingAt(double x, double dir, double speed)
    {
        const int32_t glider = Glider();
        Step();
        SetOf(glider, "x", x);
        SetOf(glider, "dir", dir);
        SetOf(glider, "move_speed", speed);
        SetOf(glider, "system_count", 5);
        return glider;
    }
};

TEST_F(GliderStage, TheCreateSetsItsRecord)
{
    const int32_t glider = Glider();
    struct
    {
        const char* variable;
        double value;
    } const cases[] = {
        {"enemy_hp", 45}, {"enemy_id", 6},   {"enemy_atk", 15}, {"experience", 2},  {"invincible", 0},
        {"count", 0},     {"frame_on", 0},   {"move_speed", 0}, {"system_count", 0}, {"dir", 1},
        {"stand", 261},   {"change", 262},   {"xsize", 16},     {"gravity_P", 0.25}, {"attack_on", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RealOf(glider, c.variable), c.value) << c.variable;
    EXPECT_EQ(Of(glider, "enemy_name"), GameHarnessValue("sugameuo"));
    const double mp = RealOf(glider, "enemy_mp");
    EXPECT_GE(mp, 3);
    EXPECT_LT(mp, 4.2);
    const double coin = RealOf(glider, "random_dir");
    EXPECT_TRUE(coin == 0 || coin == 1) << coin;
    EXPECT_EQ(RealOf(glider, "sprite_index"), GLIDER_STAND_SPRITE) << "its own sprite is the standing one";
}

TEST_F(GliderStage, ItsFirstDirectionIsTheFirstStepsCoinToss)
{
    int left = 0, right = 0;
    for (int i = 0; i < 24; ++i)
    {
        const int32_t glider = Glider();
        Step();
        const double dir = RealOf(glider, "dir");
        EXPECT_EQ(dir, RealOf(glider, "random_dir") == 0 ? 1 : -1);
        EXPECT_EQ(RealOf(glider, "image_xscale"), dir);
        EXPECT_EQ(RealOf(glider, "x") < GLIDER_X, dir == 1) << "it moved at once, that way";
        (dir == 1 ? left : right) += 1;
        harness.Destroy(glider);
    }
    EXPECT_GT(left, 0);
    EXPECT_GT(right, 0);
}

TEST_F(GliderStage, BurstsOfOneToFourPixelsDecayByNinetyFivePercentAndTheNextStartsAtOnce)
{
    const int32_t glider = Glider();
    for (int burst = 0; burst < 3; ++burst)
    {
        // The burst's first step.
        double x = RealOf(glider, "x");
        Step();
        const double speed = RealOf(glider, "move_speed");
        const double start = speed / 0.95;
        ASSERT_GE(start, 1) << burst;
        ASSERT_LE(start, 4) << burst;
        EXPECT_NEAR(std::abs(RealOf(glider, "x") - x), speed, GLIDER_X_PRECISION) << burst;
        EXPECT_EQ(RealOf(glider, "system_count"), 1) << burst;
        const int expected = static_cast<int>(std::ceil(std::log(0.1 / start) / std::log(0.95)));
        EXPECT_GE(expected, 45);
        EXPECT_LE(expected, 72);
        int steps = 1;
        double last = speed;
        while (RealOf(glider, "move_speed") > 0.1 && steps < 100)
        {
            x = RealOf(glider, "x");
            Step();
            ++steps;
            const double now = RealOf(glider, "move_speed");
            ASSERT_NEAR(now, last * 0.95, 1e-9) << burst << " step " << steps;
            ASSERT_NEAR(std::abs(RealOf(glider, "x") - x), now, GLIDER_X_PRECISION) << burst << " step " << steps;
            last = now;
        }
        EXPECT_EQ(steps, expected) << burst;
        EXPECT_EQ(RealOf(glider, "system_count"), 0) << burst << ": stopped, its timer starts again";
        EXPECT_EQ(RealOf(glider, "sprite_index"), GLIDER_STAND_SPRITE) << burst << ": no wall was met";
    }
}

TEST_F(GliderStage, AWallSixteenPixelsAheadStopsItAPixelFurtherOutAndItTurnsInTheSixthStepAfter)
{
    struct
    {
        double x, dir;
    } const cases[] = {
        {915, 1},   // toward the platform's side
        {1225, -1}, // toward the right wall
    };
    for (const auto& c : cases)
    {
        const int32_t glider = GlidingAt(c.x, c.dir, 3);
        double before = c.x;
        int steps = 0;
        while (RealOf(glider, "sprite_index") != GLIDER_CHANGE_SPRITE && steps < 10)
        {
            before = RealOf(glider, "x");
            Step();
            ++steps;
        }
        ASSERT_EQ(RealOf(glider, "sprite_index"), GLIDER_CHANGE_SPRITE) << c.x;
        EXPECT_EQ(RealOf(glider, "x"), std::nearbyint(before) + c.dir) << c.x << ": away from the wall";
        EXPECT_EQ(RealOf(glider, "move_speed"), 0) << c.x;
        EXPECT_EQ(RealOf(glider, "image_index"), 0) << c.x;
        const double stopped = RealOf(glider, "x");
        for (int step = 1; step <= 5; ++step)
        {
            Step();
            ASSERT_EQ(RealOf(glider, "dir"), c.dir) << c.x << " step " << step;
            ASSERT_EQ(RealOf(glider, "x"), stopped) << c.x << " step " << step;
        }
        Step();
        EXPECT_EQ(RealOf(glider, "dir"), -c.dir) << c.x << ": turned in the sixth step";
        EXPECT_EQ(RealOf(glider, "image_xscale"), -c.dir) << c.x;
        EXPECT_EQ(RealOf(glider, "sprite_index"), GLIDER_STAND_SPRITE) << c.x;
        Step(3);
        EXPECT_EQ(RealOf(glider, "x") > stopped, c.dir == 1) << c.x << ": a new burst the other way";
        harness.Destroy(glider);
    }
}

TEST_F(GliderStage, PausedInATimeStopOrFarOffItNeitherMovesNorDecays)
{
    struct
    {
        const char* what;
        double x, y;
    } const cases[] = {
        {"paused", GLIDER_X, GLIDER_Y},
        {"time stop", GLIDER_X, GLIDER_Y},
        {"far off", GLIDER_X, STAGE_VIEW_Y - 220},
    };
    for (const auto& c : cases)
    {
        const int32_t glider = GlidingAt(GLIDER_X, 1, 3);
        SetOf(glider, "y", c.y);
        const bool paused = std::string(c.what) == "paused";
        const bool stopped = std::string(c.what) == "time stop";
        if (paused) TapPause();
        if (stopped) SetPlayer("pause", 1);
        const double x = RealOf(glider, "x"), speed = RealOf(glider, "move_speed");
        Step(5);
        EXPECT_EQ(RealOf(glider, "x"), x) << c.what;
        EXPECT_EQ(RealOf(glider, "move_speed"), speed) << c.what;
        if (paused) TapPause();
        if (stopped) SetPlayer("pause", 0);
        harness.Destroy(glider);
    }
}

TEST_F(GliderStage, OutsideTheActivationAreaItsGlideDecaysButNoNewBurstStarts)
{
    // Above the view by more than the wide view's margin, its box not yet far off.
    const int32_t glider = GlidingAt(GLIDER_X, 1, 3);
    SetOf(glider, "y", STAGE_VIEW_Y - 190);
    Step();
    EXPECT_EQ(RealOf(glider, "frame_on"), 0);
    EXPECT_NEAR(RealOf(glider, "move_speed"), 2.85, 1e-9);
    EXPECT_NEAR(RealOf(glider, "x"), GLIDER_X - 2.85, GLIDER_X_PRECISION);
    EXPECT_EQ(RealOf(glider, "system_count"), 5) << "the timer holds";
    SetOf(glider, "move_speed", 0.05);
    Step(20);
    EXPECT_EQ(RealOf(glider, "system_count"), 0);
    EXPECT_LT(RealOf(glider, "move_speed"), 0.05);
}
TEST_F(GliderStage, APositionThatIsNotANumberFindsNoWallAndNeverHangs)
{
    const int32_t glider = GlidingAt(GLIDER_X, 1, 3);
    SetOf(glider, "x", std::nan(""));
    Step(5);
    EXPECT_TRUE(std::isnan(RealOf(glider, "x")));
    EXPECT_EQ(RealOf(glider, "sprite_index"), GLIDER_STAND_SPRITE) << "no wall at a point that is not a number";
}
} // namespace
#endif
