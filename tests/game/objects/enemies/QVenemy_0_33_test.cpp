// The boss's homing body on the time-stop stage: its record with its one-element trails; the
// head's first turn of 20 degrees (at once onto an aim nearer than that), its allowance
// shrinking by 0.3 to 0.5 and its speed growing by 0.1 from the 50th step to 9 in the 129th;
// the trail of the last 31 steps, newest first; the body drawn from it, tail tip first and
// head last, with its marked and narrowing segments.
#include <cmath>
#include <vector>

#include "tests/support/TestInstanceArray.h"
#include "tests/support/TestShotStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class HomingBodyStage : public TestShotStage
{
  protected:
    void SetUp() override { BootShots(); }
    // A head straight above the point 32 pixels above the player, `above` pixels up.
    int32_t HeadAbove(double above)
    {
        return harness.Create("QVenemy_0_33", PlayerX(), PlayerY() - 32 - above, 0);
    }
};

TEST_F(HomingBodyStage, TheCreateSetsItsRecordWithOneElementTrails)
{
    const int32_t head = harness.Create("QVenemy_0_33", 960, 600, 0);
    struct
    {
        const char* variable;
        double value;
    } const cases[] = {
        {"enemy_hp", 20}, {"enemy_atk", 25}, {"experience", 2}, {"invincible", 3},        {"atk_on", 0},
        {"set_dir", 0},   {"des_anim", 0},   {"move_speed", 1}, {"dir_change_speed", 20},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RealOf(head, c.variable), c.value) << c.variable;
    const double mp = RealOf(head, "enemy_mp");
    EXPECT_TRUE(mp >= 1 && mp < 2) << mp;
    for (GameVariable trail : {VAR_afterarray_index, VAR_afterarray_x, VAR_afterarray_y,
                               VAR_afterarray_xscale, VAR_afterarray_angle})
        EXPECT_EQ(TestInstanceArray(head, trail), std::vector<double>{0.0}) << trail;
}

TEST_F(HomingBodyStage, ItsFirstStepMovesOneDownThenTurnsTwentyDegreesTowardTheAim)
{
    // The aim point level with it to the right: a heading of 90.
    const int32_t head = harness.Create("QVenemy_0_33", PlayerX() - 300, PlayerY() - 32, 0);
    // The aim point 30 to the right of and 99 below where this one moves to: within the turn.
    const int32_t near = harness.Create("QVenemy_0_33", PlayerX() - 30, PlayerY() - 32 - 100, 0);
    Step();
    EXPECT_EQ(RealOf(head, "x"), PlayerX() - 300);
    EXPECT_EQ(RealOf(head, "y"), PlayerY() - 31);
    EXPECT_NEAR(RealOf(head, "dir_change_speed"), 19.7, 1e-9);
    EXPECT_EQ(RealOf(head, "set_dir"), 20);
    EXPECT_EQ(RealOf(head, "image_angle"), -70);
    EXPECT_EQ(RealOf(head, "move_speed"), 1);
    // It turns in whole degrees, stopping within half a degree of the aim.
    EXPECT_EQ(std::fmod(RealOf(near, "set_dir"), 360), std::round(std::atan2(30.0, 99.0) * 180 / M_PI));
}

TEST_F(HomingBodyStage, ItsAllowanceShrinksToHalfADegreeAndItsSpeedGrowsFromTheFiftiethStepToNine)
{
    const int32_t head = HeadAbove(400);
    double y = RealOf(head, "y"), speed = 1, allowance = 20;
    for (int step = 1; step <= 135; ++step)
    {
        Step();
        ASSERT_TRUE(Alive(head)) << step;
        y += speed;
        if (allowance > 0.5 + 1e-5) allowance -= 0.3;
        if (allowance <= 5 + 1e-5 && speed < 9 - 1e-5) speed += 0.1;
        if (step < 120) // straight down at the point above the player, until it passes it
        {
            ASSERT_NEAR(RealOf(head, "y"), y, 1e-3) << step;
            ASSERT_EQ(RealOf(head, "x"), PlayerX()) << step;
        }
        ASSERT_NEAR(RealOf(head, "dir_change_speed"), allowance, 1e-9) << step;
        ASSERT_NEAR(RealOf(head, "move_speed"), speed, 1e-9) << step;
        if (step == 49)
        {
            EXPECT_NEAR(speed, 1, 1e-9);
        }
        if (step == 50)
        {
            EXPECT_NEAR(speed, 1.1, 1e-9);
        }
        if (step == 65)
        {
            EXPECT_NEAR(allowance, 0.5, 1e-9);
        }
        if (step == 128)
        {
            EXPECT_LT(speed, 9 - 1e-5);
        }
        if (step == 129)
        {
            EXPECT_NEAR(speed, 9, 1e-9);
        }
    }
}

TEST_F(HomingBodyStage, ItsTrailHoldsItsLastThirtyOneStepsNewestFirst)
{
    const int32_t head = HeadAbove(400);
    std::vector<double> ys;
    for (int step = 1; step <= 40; ++step)
    {
        Step();
        ys.insert(ys.begin(), RealOf(head, "y"));
        const std::vector<double> trail = TestInstanceArray(head, VAR_afterarray_y);
        ASSERT_EQ(trail.size(), std::min<size_t>(step + 1, 31)) << step;
        for (size_t k = 0; k < trail.size() && k < ys.size(); ++k)
            ASSERT_EQ(trail[k], ys[k]) << step << " age " << k;
        if (step < 31)
        {
            EXPECT_EQ(trail.back(), 0) << "the Create's element moves down the trail";
        }
        EXPECT_EQ(TestInstanceArray(head, VAR_afterarray_x)[0], RealOf(head, "x"));
        EXPECT_EQ(TestInstanceArray(head, VAR_afterarray_xscale)[0], 1);
        EXPECT_EQ(TestInstanceArray(head, VAR_afterarray_angle)[0], RealOf(head, "image_angle"));
        EXPECT_EQ(TestInstanceArray(head, VAR_afterarray_index)[0], RealOf(head, "sprite_index"));
    }
}

TEST_F(HomingBodyStage, ItsBodyIsDrawnTailTipFirstWithMarkedAndNarrowingSegmentsAndTheHeadLast)
{
    const int32_t head = HeadAbove(400);
    const double look = RealOf(head, "sprite_index");
    // One step in: the Create's element (x scale 0) behind the head.
    Step();
    std::vector<GameHarnessCall> draws = SpriteDrawsIn(look, harness.Frame());
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].args[4].real, 0) << "the Create's element shows nothing";
    EXPECT_EQ(draws[1].args[1].real, 0) << "the head";
    EXPECT_EQ(draws[1].args[3].real, RealOf(head, "y"));
    Step(39);
    draws = SpriteDrawsIn(look, harness.Frame());
    ASSERT_EQ(draws.size(), 29u) << "ages 28 down to 0";
    const std::vector<double> xs = TestInstanceArray(head, VAR_afterarray_x);
    const std::vector<double> ys = TestInstanceArray(head, VAR_afterarray_y);
    for (size_t n = 0; n < draws.size(); ++n)
    {
        const int age = 28 - static_cast<int>(n);
        const GameHarnessCall& draw = draws[n];
        const double frame = age == 0 ? 0 : age == 28 ? 3 : (age == 9 || age == 19) ? 2 : 1;
        const double yscale = age >= 20 && age <= 27 ? (29 - age) * 0.1 : 1;
        EXPECT_EQ(draw.args[1].real, frame) << age;
        EXPECT_EQ(draw.args[2].real, xs[age]) << age;
        EXPECT_EQ(draw.args[3].real, ys[age]) << age;
        EXPECT_EQ(draw.args[4].real, 1) << age;
        EXPECT_NEAR(draw.args[5].real, yscale, 1e-9) << age;
        EXPECT_EQ(draw.args[7].real, 16777215) << age;
        EXPECT_EQ(draw.args[8].real, 1) << age;
    }
}
TEST_F(HomingBodyStage, InATimeStopItNeitherMovesNorRecordsAndItsBodyIsDrawnAsItWas)
{
    const int32_t head = HeadAbove(400);
    Step(10);
    TapStop();
    const double y = RealOf(head, "y");
    const std::vector<double> trail = TestInstanceArray(head, VAR_afterarray_y);
    const double look = RealOf(head, "sprite_index");
    const size_t drawn = SpriteDrawsIn(look, harness.Frame()).size();
    for (int step = 0; step < 20; ++step)
    {
        Step();
        ASSERT_EQ(RealOf(head, "y"), y) << step;
        ASSERT_EQ(TestInstanceArray(head, VAR_afterarray_y), trail) << step;
        ASSERT_EQ(SpriteDrawsIn(look, harness.Frame()).size(), drawn) << step;
    }
    RunPastStopOpening();
    EXPECT_EQ(RealOf(head, "y"), y);
    TapStop(); // the stop ends
    ASSERT_EQ(PlayerReal("pause"), 0);
    Step(3);
    EXPECT_GT(RealOf(head, "y"), y);
}
} // namespace
#endif
