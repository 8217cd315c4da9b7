// The boss's scattering glow on the time-stop stage: its record with its random start; the
// drift that dies away over 14 steps; the launch along its creator's aim to 5, the one aim at
// the point 32 pixels above the player in step 15 and the slowing to a standstill from step
// 24; the time stop in full effect setting it flying again; the additive glow under it.
#include <cmath>
#include <vector>

#include "tests/support/TestShotStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double GLOW_LOOK = 382;
constexpr double GLOW_DEGREE = 0.017453292519943295;

class GlowShotStage : public TestShotStage
{
  protected:
    void SetUp() override { BootShots(); }
    // A glow as the boss fires it, facing left, with its aim; without drift unless asked.
    int32_t Glow(double x, double y, double setDir, bool drifts = false)
    {
        const int32_t glow = harness.Create("QVenemy_0_32", x, y, 0);
        SetOf(glow, "two_dir", 1);
        SetOf(glow, "set_dir", setDir);
        if (!drifts) SetOf(glow, "random_speed", 0);
        return glow;
    }
    // The heading from (x, y) toward the point 32 pixels above the player's origin.
    double AimFrom(double x, double y)
    {
        const double dx = PlayerX() - x, dy = PlayerY() - 32 - y;
        return std::atan2(-dy, dx) / GLOW_DEGREE + (dy > 0 ? 360 : 0) + 90;
    }
    // Steps a glow without drift through its launch, aim and slowing to a standstill (step 33).
    void RunToStandstill(int32_t glow)
    {
        Step(40);
        ASSERT_EQ(RealOf(glow, "move_speed"), 0);
    }
};

TEST_F(GlowShotStage, TheCreateSetsItsRecordWithARandomStart)
{
    const int32_t glow = harness.Create("QVenemy_0_32", 960, 600, 0);
    struct
    {
        const char* variable;
        double value;
    } const cases[] = {
        {"enemy_hp", 20},    {"enemy_atk", 17}, {"experience", 2}, {"invincible", 3},
        {"atk_on", 0},       {"two_dir", 0},    {"set_dir", 0},    {"des_anim", 0},
        {"random_sihou", 7}, {"count", 0},      {"move_speed", 0}, {"dir_on", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RealOf(glow, c.variable), c.value) << c.variable;
    struct
    {
        const char* variable;
        double low, high;
    } const ranges[] = {{"enemy_mp", 1, 2}, {"random_speed", 0, 1}, {"random_dir", 0, 360}};
    for (const auto& r : ranges)
    {
        const double value = RealOf(glow, r.variable);
        EXPECT_TRUE(value >= r.low && value < r.high) << r.variable << " " << value;
    }
    // Its start frame is a real in [0, 7), kept by the sprite's frames.
    const double frame = RealOf(glow, "image_index");
    EXPECT_TRUE(frame >= 0 && frame < 7) << frame;
    EXPECT_GE(RealOf(glow, "image_number"), 7);
}

TEST_F(GlowShotStage, ItLaunchesToFiveAimsOnceInStepFifteenThenSlowsToAStandstillByStepThirtyThree)
{
    const int32_t glow = Glow(960, 600, 90);
    const double defaultAnimation = RealOf(glow, "image_speed");
    double speed = 0, aim = 90;
    for (int step = 1; step <= 40; ++step)
    {
        const double x = RealOf(glow, "x"), y = RealOf(glow, "y");
        if (step == 15) aim = AimFrom(x, y);
        Step();
        const double count = step >= 15 ? step - 14 : 0;
        if (count < 10)
            speed = std::min(speed + 0.5, 5.0);
        else
            speed = std::max(speed - 0.5, 0.0);
        ASSERT_EQ(RealOf(glow, "move_speed"), speed) << step;
        ASSERT_EQ(RealOf(glow, "count"), count) << step;
        ASSERT_EQ(RealOf(glow, "dir_on"), step >= 15 ? 1 : 0) << step;
        ASSERT_NEAR(RealOf(glow, "set_dir"), aim, 1e-3) << step;
        ASSERT_EQ(RealOf(glow, "image_angle"), static_cast<float>(RealOf(glow, "set_dir"))) << step;
        ASSERT_NEAR(RealOf(glow, "x"), x + std::sin(aim * GLOW_DEGREE) * speed, 1e-3) << step;
        ASSERT_NEAR(RealOf(glow, "y"), y + std::cos(aim * GLOW_DEGREE) * speed, 1e-3) << step;
        ASSERT_NEAR(RealOf(glow, "image_speed"), count < 10 ? defaultAnimation : speed * 0.2, 1e-6) << step;
    }
    // The player moves: the aim is not taken again.
    const double setDir = RealOf(glow, "set_dir");
    Place(900, 991);
    Step(5);
    EXPECT_EQ(RealOf(glow, "set_dir"), setDir);
}

TEST_F(GlowShotStage, ItsDriftAlongItsRandomHeadingAddsUpToFortyFivePointFiveTimesItsSpeed)
{
    const int32_t glow = Glow(960, 600, 0, true);
    SetOf(glow, "random_speed", 0.8);
    SetOf(glow, "random_dir", 90);
    // Falling along its launcher's aim, it drifts right: 6.5, 6, ... 0.5 times 0.8, then no more.
    double x = 960;
    for (int step = 1; step <= 14; ++step)
    {
        Step();
        if (step <= 13) x += (7 - 0.5 * step) * 0.8;
        ASSERT_NEAR(RealOf(glow, "x"), x, 1e-3) << step;
    }
    EXPECT_NEAR(x, 960 + 45.5 * 0.8, 1e-9);
    EXPECT_EQ(RealOf(glow, "random_sihou"), 0);
}

TEST_F(GlowShotStage, StandingStillItFliesAgainAtFiveOnlyOnceTheTimeStopIsInFullEffect)
{
    const int32_t glow = Glow(960, 600, 90);
    RunToStandstill(glow);
    const double x = RealOf(glow, "x"), y = RealOf(glow, "y");
    TapStop();
    Step(10);
    EXPECT_EQ(RealOf(glow, "x"), x) << "still while the stop opens";
    EXPECT_EQ(RealOf(glow, "move_speed"), 0);
    RunPastStopOpening();
    EXPECT_EQ(RealOf(glow, "move_speed"), 1) << "sped up in the steps of counts 40 and 41";
    Step(10);
    EXPECT_EQ(RealOf(glow, "move_speed"), 5);
    EXPECT_EQ(RealOf(glow, "image_speed"), 1);
    EXPECT_NE(RealOf(glow, "y"), y) << "flying on along its aim";
    TapStop(); // the stop ends
    ASSERT_EQ(PlayerReal("pause"), 0);
    Step(10);
    EXPECT_EQ(RealOf(glow, "move_speed"), 0);
    EXPECT_EQ(RealOf(glow, "image_speed"), 0);
}

TEST_F(GlowShotStage, ItIsDrawnOverAnAdditiveGlowThatPulsesWithTheRoomCounter)
{
    const int32_t glow = Glow(960, 600, 90);
    Step(3);
    const int64_t frame = harness.Frame();
    const std::vector<GameHarnessCall> calls = harness.Calls();
    size_t at = calls.size();
    for (size_t i = 0; i < calls.size(); ++i)
        if (calls[i].frame == frame && calls[i].name == "draw_sprite_ext" &&
            calls[i].args[0].real == GLOW_LOOK)
            at = i;
    ASSERT_LT(at, calls.size());
    ASSERT_GE(at, 1u);
    ASSERT_LT(at + 2, calls.size());
    EXPECT_EQ(calls[at - 1].name, "gpu_set_blendmode");
    EXPECT_EQ(calls[at - 1].args[0].real, 1);
    EXPECT_EQ(calls[at + 1].name, "gpu_set_blendmode");
    EXPECT_EQ(calls[at + 1].args[0].real, 0);
    EXPECT_EQ(calls[at + 2].name, "draw_self");
    const GameHarnessCall& draw = calls[at];
    EXPECT_EQ(draw.args[1].real, RealOf(glow, "image_index"));
    EXPECT_EQ(draw.args[2].real, RealOf(glow, "x"));
    EXPECT_EQ(draw.args[3].real, RealOf(glow, "y"));
    EXPECT_EQ(draw.args[4].real, 1);
    EXPECT_EQ(draw.args[5].real, 1);
    EXPECT_EQ(draw.args[6].real, RealOf(glow, "image_angle"));
    EXPECT_EQ(draw.args[7].real, 16777215);
    const double count =
        harness.FirstInstance("stage_task") == NOONE ? 0 : harness.Get("stage_task", "count").real;
    EXPECT_NEAR(draw.args[8].real, 0.75 + std::sin(count * 5 * GLOW_DEGREE) * 0.25, 1e-6) << count;
}
} // namespace
#endif
