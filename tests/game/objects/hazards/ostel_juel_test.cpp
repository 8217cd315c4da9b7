// The gem boss's thrown gems on the time-stop stage, made as the boss throws them: fourteen
// from below the arena's floor to their slots along a quarter wave, on the end point after 30
// steps and gone on the 31st with one chime for all; held by the time stop, not slowed by slow
// motion, and fixed to the end point they were given.
#include <cmath>
#include <vector>

#include "tests/support/TestShotStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double GEM_DEG = 0.0174532925199433;
constexpr double GEM_CHIME = 78;

class GemStage : public TestShotStage
{
  protected:
    void SetUp() override { BootShots(); }
    // A gem as the boss throws it: made at its start, then its end point and look written.
    int32_t Gem(double x, double y, double endX, double endY, double slot)
    {
        const int32_t gem = harness.Create("ostel_juel", x, y, 410);
        SetOf(gem, "end_x", endX);
        SetOf(gem, "end_y", endY);
        SetOf(gem, "image_angle", 40 * slot);
        SetOf(gem, "image_speed", 0);
        SetOf(gem, "image_index", slot);
        return gem;
    }
    size_t Chimes() { return FramesWith("audio_play_sound", GEM_CHIME).size(); }
};

TEST_F(GemStage, FourteenGemsRiseAlongAQuarterWaveArriveAfterThirtyStepsAndChimeOnce)
{
    struct Flight
    {
        int32_t gem;
        double sx, sy, ex, ey;
    };
    std::vector<Flight> flights;
    const double bossX = 900, bossY = 800, floor = 1000;
    for (int i = 0; i < 7; ++i)
    {
        const double gx = 20 + 16 * i, gy = -40 + 10 * i;
        for (double side : {1.0, -1.0})
        {
            const double sx = bossX + side * gx + 13 * i - 40, sy = floor + 6;
            flights.push_back(
                {Gem(sx, sy, bossX + side * gx, bossY + gy, i), sx, sy, bossX + side * gx, bossY + gy});
        }
    }
    const size_t chimesBefore = Chimes();
    for (int step = 1; step <= 30; ++step)
    {
        Step();
        const double share = 1 - std::cos(3 * step * GEM_DEG);
        for (const Flight& f : flights)
        {
            ASSERT_TRUE(Alive(f.gem)) << step;
            EXPECT_NEAR(RealOf(f.gem, "x"), f.sx + (f.ex - f.sx) * share, 1e-3) << step;
            EXPECT_NEAR(RealOf(f.gem, "y"), f.sy + (f.ey - f.sy) * share, 1e-3) << step;
        }
        if (HasFailure()) return;
    }
    for (const Flight& f : flights)
    {
        EXPECT_NEAR(RealOf(f.gem, "x"), f.ex, 1e-3);
        EXPECT_NEAR(RealOf(f.gem, "y"), f.ey, 1e-3);
        EXPECT_EQ(RealOf(f.gem, "image_index"), RealOf(f.gem, "image_angle") / 40);
    }
    EXPECT_EQ(Chimes(), chimesBefore);
    Step();
    for (const Flight& f : flights)
        EXPECT_FALSE(Alive(f.gem));
    Step(15);
    EXPECT_EQ(Chimes(), chimesBefore + 1);
}

TEST_F(GemStage, AGemWhoseEndIsItsStartStaysPutAndSlowMotionDoesNotSlowIt)
{
    SlowMotionOn();
    ASSERT_EQ(GlobalReal("slow_speed"), 0.5);
    const int32_t still = Gem(900, 1006, 900, 1006, 0);
    const int32_t rising = Gem(900, 1006, 960, 800, 1);
    for (int step = 1; step <= 30; ++step)
    {
        Step();
        ASSERT_EQ(RealOf(still, "x"), 900) << step;
        ASSERT_EQ(RealOf(still, "y"), 1006) << step;
    }
    EXPECT_NEAR(RealOf(rising, "x"), 960, 1e-3);
    EXPECT_NEAR(RealOf(rising, "y"), 800, 1e-3);
    Step();
    EXPECT_FALSE(Alive(still));
    EXPECT_FALSE(Alive(rising));
}

TEST_F(GemStage, TheTimeStopHoldsAGemWhereItIsAndItsBossDoesNotPullIt)
{
    const int32_t boss = harness.Create("QVenemy_0_70", 900, 800, 400);
    SetOf(boss, "invincible", 2);
    const int32_t gem = Gem(900, 1006, 960, 800, 2);
    Step(10);
    SetOf(boss, "x", 500);
    StopPastStartUp();
    ASSERT_EQ(PlayerReal("pause"), 1);
    const double x = RealOf(gem, "x"), y = RealOf(gem, "y"), phase = RealOf(gem, "count");
    EXPECT_LT(phase, 40);
    Step(20);
    EXPECT_EQ(RealOf(gem, "x"), x);
    EXPECT_EQ(RealOf(gem, "y"), y);
    EXPECT_EQ(RealOf(gem, "count"), phase);
    // Released, it flies on to the end point it was given.
    TapStop();
    ASSERT_EQ(PlayerReal("pause"), 0);
    double lastX = x, lastY = y;
    for (int step = 0; step < 40 && Alive(gem); ++step)
    {
        lastX = RealOf(gem, "x");
        lastY = RealOf(gem, "y");
        Step();
    }
    EXPECT_FALSE(Alive(gem));
    EXPECT_NEAR(lastX, 960, 1e-3);
    EXPECT_NEAR(lastY, 800, 1e-3);
}
} // namespace
#endif
