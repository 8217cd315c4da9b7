// The aimed flame shot's trail particles on the time-stop stage, made as the shot leaves them
// (made, then its direction, speed and own id written): the fade-in, the full-speed drift while
// their life lasts and the slowing after it, the end of a still or backward particle when its
// life runs out, the end far outside the view, and the hold in a time stop.
#include <cmath>
#include <vector>

#include "tests/support/TestShotStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class TrailPartStage : public TestShotStage
{
  protected:
    void SetUp() override { BootShots(); }
    int32_t Part(double x, double y, double dir, double speed)
    {
        const int32_t part = harness.Create("druskel_part", x, y, 395);
        SetOf(part, "set_dir", dir);
        SetOf(part, "move_speed", speed);
        SetOf(part, "master_ob", 12345);
        return part;
    }
};

TEST_F(TrailPartStage, APartFadesInDriftsAtFullSpeedWhileItsLifeLastsThenSlows)
{
    const double x0 = SHOT_PLAYER_X + 40, y0 = SHOT_PLAYER_Y - 120;
    const int32_t part = Part(x0, y0, 90, 2);
    double x = x0, speed = 2;
    for (int step = 1; step <= 30; ++step)
    {
        Step();
        ASSERT_TRUE(Alive(part)) << step;
        x += speed;
        if (step > 10) speed *= 0.95;
        EXPECT_NEAR(RealOf(part, "move_speed"), speed, 1e-9) << step;
        EXPECT_NEAR(RealOf(part, "alpha"), std::min(1.0, 0.1 * step), 1e-9) << step;
        EXPECT_NEAR(RealOf(part, "x"), x, 1e-3) << step;
        EXPECT_NEAR(RealOf(part, "y"), y0, 1e-3) << step;
        if (HasFailure()) return;
    }
    EXPECT_NEAR(RealOf(part, "life"), 0, 1e-9);
    // Its animation runs at half a frame a step here: it has reached the last half frame.
    EXPECT_NEAR(RealOf(part, "image_index"), 15, 1e-6);
    // Its own sprite at its alpha, unscaled and unturned.
    const std::vector<GameHarnessCall> draws = SpriteDrawsIn(RealOf(part, "sprite_index"), harness.Frame());
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].args.at(4).real, 1);
    EXPECT_EQ(draws[0].args.at(5).real, 1);
    EXPECT_EQ(draws[0].args.at(6).real, 0);
    EXPECT_NEAR(draws[0].args.at(8).real, 1, 1e-6);
    Step();
    EXPECT_FALSE(Alive(part));
}

TEST_F(TrailPartStage, AStillOrBackwardPartEndsWhenItsLifeHasRunOut)
{
    const double x = SHOT_PLAYER_X, y = SHOT_PLAYER_Y - 120;
    const int32_t still = Part(x, y, 0, 0), backward = Part(x, y, 0, -1);
    Step(10);
    ASSERT_TRUE(Alive(still));
    ASSERT_TRUE(Alive(backward));
    EXPECT_EQ(RealOf(still, "x"), x);
    EXPECT_EQ(RealOf(still, "y"), y);
    Step();
    EXPECT_FALSE(Alive(still));
    EXPECT_FALSE(Alive(backward));
}

TEST_F(TrailPartStage, FarOutsideTheViewAPartIsGoneAndATimeStopHoldsOneInside)
{
    const double left = HudReal("xx"), top = HudReal("yy");
    const int32_t far = Part(left + 640 + 320 + 40, top + 100, 90, 1);
    const int32_t near = Part(left + 640 + 320 - 40, top + 100, 90, 1);
    Step();
    EXPECT_FALSE(Alive(far));
    EXPECT_TRUE(Alive(near));
    const int32_t held = Part(left + 300, top + 100, 90, 3);
    StopPastStartUp();
    ASSERT_EQ(PlayerReal("pause"), 1);
    const double x = RealOf(held, "x"), alpha = RealOf(held, "alpha"), life = RealOf(held, "life");
    Step(30);
    ASSERT_TRUE(Alive(held));
    EXPECT_EQ(RealOf(held, "x"), x);
    EXPECT_EQ(RealOf(held, "alpha"), alpha);
    EXPECT_EQ(RealOf(held, "life"), life);
    size_t drawn = 0;
    for (const GameHarnessCall& draw : SpriteDrawsIn(RealOf(held, "sprite_index"), harness.Frame()))
        if (draw.args.at(2).real == x) ++drawn;
    EXPECT_EQ(drawn, 1u);
}
} // namespace
#endif
