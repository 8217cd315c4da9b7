// The boss's surging bolt on the time-stop stage: its record; 21 steps of slowing from 3, then
// the surge by 1 a step to 8.9 with its stretch; a spark every seven steps from the second;
// the burst on a set tile 5 pixels ahead (on its first step too) or on hurting the player,
// standing still at normal scale until it goes at the burst's last frame.
#include <cmath>
#include <vector>

#include "tests/support/TestShotStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// Fires a bolt in a scripted room and compares it, step by step, with a small model of its motion
// held in local variables. The room advances through Step, the bolt's variables are read back by
// name, and the calls recorded for a frame show what it created. The model must keep the bolt's
// order of work: it moves by the old speed first and changes the speed afterwards. Headings run
// from 0 for down to 90 for right, and the drawn angle is the heading minus 90.
constexpr double BOLT_BURST_LOOK = 226;
constexpr double BOLT_SPARK_LOOK = 385;

class SurgingBoltStage : public TestShotStage
{
  protected:
    void SetUp() override { BootShots(); }
    // Steps until it bursts (at most 80): how many ran.
    int StepsUntilBurst(int32_t bolt)
    {
        // The step in which des_anim leaves 0 is counted too, so a bolt that bursts at once gives
        // 1. Without the cap, one that never bursts would hang the test.
        return StepsWhile([&] { return RealOf(bolt, "des_anim") == 0; }, 80);
    }
};

TEST_F(SurgingBoltStage, TheCreateSetsItsRecord)
{
    const int32_t bolt = harness.Create("QVenemy_0_31", 960, 600, 400);
    struct
    {
        const char* variable;
        double value;
    } const cases[] = {
        {"enemy_hp", 20},  {"enemy_atk", 22},   {"experience", 2},   {"enemy_mp", 1},
        {"invincible", 3}, {"atk_on", 0},       {"set_dir", 0},      {"des_anim", 0},
        {"move_speed", 3}, {"second_speed", 0}, {"effect_count", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RealOf(bolt, c.variable), c.value) << c.variable;
    EXPECT_EQ(Of(bolt, "collision_Tiles"),
              harness.Call("layer_tilemap_get_id", {harness.Call("layer_get_id", {"collision_map"})}));
}

TEST_F(SurgingBoltStage, ItSlowsForTwentyOneStepsThenSurgesByOneToEightPointNineStretchedAlongItsPath)
{
    const int32_t bolt = Shot("QVenemy_0_31", 960, 600, 90);
    // Positions are kept in single precision.
    double x = 960, speed = 3;
    for (int step = 1; step <= 36; ++step)
    {
        Step();
        // The cast rounds x after each move, just as the stored position is rounded, which is what
        // lets the check below be exact. The speed stays a double and gets a tolerance instead.
        x = static_cast<float>(x + speed);
        // Twenty-one cuts of 0.1 bring 3 down to 0.9. Step 22 makes it 1.9, and so on; 7.9 is
        // still under 8, so step 29 adds once more and the speed stays at 8.9.
        if (step <= 21)
            speed -= 0.1;
        else if (speed < 8)
            speed += 1;
        ASSERT_EQ(RealOf(bolt, "x"), x) << step;
        ASSERT_EQ(RealOf(bolt, "y"), 600) << step;
        ASSERT_NEAR(RealOf(bolt, "move_speed"), speed, 1e-9) << step;
        ASSERT_EQ(RealOf(bolt, "second_speed"), step >= 21 ? 1 : 0) << step;
        ASSERT_EQ(RealOf(bolt, "image_angle"), 0) << step << ": pointing right";
        ASSERT_EQ(RealOf(bolt, "des_anim"), 0) << step;
        if (step >= 22)
        {
            EXPECT_NEAR(RealOf(bolt, "image_xscale"), 1 + speed * 0.07, 1e-6) << step;
            EXPECT_NEAR(RealOf(bolt, "image_yscale"), 1 - speed * 0.06, 1e-6) << step;
        }
        else
        {
            EXPECT_EQ(RealOf(bolt, "image_xscale"), 1) << step;
        }
    }
    EXPECT_NEAR(RealOf(bolt, "move_speed"), 8.9, 1e-9);
    EXPECT_NEAR(RealOf(bolt, "image_xscale"), 1.623, 1e-6);
    EXPECT_NEAR(RealOf(bolt, "image_yscale"), 0.466, 1e-6);
}

TEST_F(SurgingBoltStage, ItLeavesASparkBehindItEverySevenStepsFromTheSecond)
{
    const int32_t bolt = Shot("QVenemy_0_31", 960, 600, 90);
    std::vector<int> sparks;
    for (int step = 1; step <= 20; ++step)
    {
        Step();
        const std::vector<GameHarnessCall> made = MadeIn("pemrith_bullet_ring_ob", harness.Frame());
        if (made.empty()) continue;
        sparks.push_back(step);
        ASSERT_EQ(made.size(), 1u) << step;
        EXPECT_LE(std::abs(made[0].args[0].real - RealOf(bolt, "x")), 16) << step;
        EXPECT_LE(std::abs(made[0].args[1].real - 600), 16) << step;
        EXPECT_EQ(made[0].args[2].real, 405) << step;
        const int32_t spark = MadeId(made[0]);
        EXPECT_EQ(RealOf(spark, "sprite_index"), BOLT_SPARK_LOOK) << step;
        const double angle = RealOf(spark, "image_angle");
        EXPECT_TRUE(angle >= 0 && angle <= 360 && angle == std::round(angle)) << "a whole degree: " << angle;
        // The restart value sets the spacing: from -5, seven gains of 1 lead back to 2, the count
        // that two gains from 0 give in step 2.
        EXPECT_EQ(RealOf(bolt, "effect_count"), -5) << step;
    }
    EXPECT_EQ(sparks, (std::vector<int>{2, 9, 16}));
}

TEST_F(SurgingBoltStage, ASetTileFivePixelsAheadBurstsItInPlaceEvenOnItsFirstStep)
{
    struct
    {
        double y; // falling straight down toward the floor (top at 992)
    } const cases[] = {{990}, {984}, {960}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.y);
        double y = c.y, speed = 3;
        int expected = 0;
        // The body runs before the test because the bolt moves before it looks ahead. From 990 the
        // point ahead is already past 992, yet one step is expected. From 984 the first move gives
        // 987 + 5 = 992, which counts as met. From 960 it takes eleven steps, to 987.5.
        do
        {
            y = static_cast<float>(y + speed);
            speed -= 0.1;
            ++expected;
        } while (y + 5 < FLOOR_TOP && expected < 20); // met while it slows
        const int32_t bolt = Shot("QVenemy_0_31", 960, c.y, 0);
        EXPECT_EQ(StepsUntilBurst(bolt), expected);
        EXPECT_EQ(RealOf(bolt, "y"), y);
        EXPECT_EQ(RealOf(bolt, "sprite_index"), BOLT_BURST_LOOK);
        EXPECT_EQ(RealOf(bolt, "image_index"), 0);
        EXPECT_EQ(RealOf(bolt, "invincible"), 2);
        EXPECT_EQ(RealOf(bolt, "image_angle"), -90) << "pointing down";
        const double shake = harness.Get("scroll", "vertical_shake").real;
        EXPECT_TRUE(shake == 2 || shake == -1.7) << shake;
        // It stands still until the burst's last frame, half way through which it goes.
        const double frames = RealOf(bolt, "image_number");
        int steps = 0;
        while (Alive(bolt) && steps < 40)
        {
            EXPECT_EQ(RealOf(bolt, "y"), y) << steps;
            Step();
            ++steps;
        }
        EXPECT_FALSE(Alive(bolt));
        // The last frame is reached after 2 * frames - 2 steps, and the bolt goes one step later.
        // With 6 frames that would be frame 5 after 10 steps and removal in the 11th.
        EXPECT_EQ(steps, static_cast<int>(2 * frames - 1)) << "at half a frame a step";
    }
}

TEST_F(SurgingBoltStage, HurtingThePlayerBurstsItInOpenAirAndDropsItsStretch)
{
    struct
    {
        int stepsBefore; // 30: in the surge, stretched
    } const cases[] = {{3}, {30}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stepsBefore);
        const int32_t bolt = Shot("QVenemy_0_31", 960, 600, 90);
        Step(c.stepsBefore);
        ASSERT_EQ(RealOf(bolt, "des_anim"), 0);
        const double x = RealOf(bolt, "x"), speed = RealOf(bolt, "move_speed");
        // The player's contact test marks the shot that hurt her.
        SetOf(bolt, "atk_on", 1);
        Step();
        EXPECT_EQ(RealOf(bolt, "des_anim"), 1);
        EXPECT_EQ(RealOf(bolt, "x"), static_cast<float>(x + speed)) << "it moves in the step it bursts";
        EXPECT_EQ(RealOf(bolt, "sprite_index"), BOLT_BURST_LOOK);
        EXPECT_EQ(RealOf(bolt, "image_xscale"), 1);
        EXPECT_EQ(RealOf(bolt, "image_yscale"), 1);
        Step(3);
        EXPECT_EQ(RealOf(bolt, "x"), static_cast<float>(x + speed)) << "then stands still";
        EXPECT_EQ(RealOf(bolt, "invincible"), 2);
        EXPECT_EQ(RealOf(bolt, "image_xscale"), 1);
        harness.Destroy(bolt);
    }
}
TEST_F(SurgingBoltStage, InSlowModeItSlowsAtHalfRateAndSparksEveryThirteenSteps)
{
    SlowMotionOn();
    RemoveKnives();
    const int32_t bolt = Shot("QVenemy_0_31", 960, 600, 90);
    harness.ClearCalls();
    double x = 960, speed = 3;
    std::vector<int> sparks;
    for (int step = 1; step <= 30; ++step)
    {
        Step();
        // Half rate applies twice: to the distance moved and to the cut in speed, 0.05 instead of
        // 0.1. After 30 steps the speed is 1.5, still above 0.9, so the surge is not reached.
        x = static_cast<float>(x + speed * 0.5);
        speed -= 0.05;
        ASSERT_EQ(RealOf(bolt, "x"), x) << step;
        ASSERT_NEAR(RealOf(bolt, "move_speed"), speed, 1e-9) << step;
        if (!MadeIn("pemrith_bullet_ring_ob", harness.Frame()).empty()) sparks.push_back(step);
    }
    // Thirteen steps, not fourteen, fits a count that gains 0.5 a step and fires once it is past
    // 1: from -5, twelve gains give exactly 1 and the thirteenth gives 1.5.
    EXPECT_EQ(sparks, (std::vector<int>{3, 16, 29}));
}
} // namespace
#endif
