// The sky stage's cloud vortex on the time-stop stage (room 8): the centre's parallax and its
// rings of 21 points (fast, then slow after the tenth, fast again from the boss's title on),
// their links to the ring before and the twist; the opacity that fades in once the arena wakes
// (higher with the throne red) and is blanked by the boss's defeat; the time stop and the pause
// holding it; and a point's flight, acceleration, range, centre and quads.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/TestGimmickStage.h"
#include "tests/support/TestInstanceArray.h"
#include "tests/support/TestMadeCalls.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class BossCloudStage : public TestGimmickStage
{
  protected:
    void SetUp() override
    {
        BootGimmicks();
        if (HasFatalFailure()) return;
        harness.Record("instance_create_depth");
        harness.Record("draw_sprite_pos");
    }
    void StepAtView(double vx, int64_t frames = 1)
    {
        for (int64_t i = 0; i < frames; ++i)
        {
            SetHud("xx", vx);
            Step();
        }
    }
    // The rings made so far: the frames in which points were made, and how many in each.
    std::vector<std::pair<int64_t, int>> Rings()
    {
        std::vector<std::pair<int64_t, int>> rings;
        for (const GameHarnessCall& call : MadeCalls(harness, "boss_cloud_point"))
        {
            if (rings.empty() || rings.back().first != call.frame) rings.push_back({call.frame, 0});
            ++rings.back().second;
        }
        return rings;
    }
    std::vector<double> ArrayOf(int32_t id, GameVariable variable) { return TestInstanceArray(id, variable); }
};

TEST_F(BossCloudStage, TheCentreSendsRingsFastThenSlowLinkedToTheRingBeforeAndTwisting)
{
    const int32_t cloud = harness.Create("boss_cloud_ob", 1280, 512, 800);
    EXPECT_EQ(RealOf(cloud, "depth"), 655);
    EXPECT_EQ(RealOf(cloud, "master_speed"), 10);
    StepAtView(1000);
    EXPECT_EQ(RealOf(cloud, "x"), 1280 - (1280 - 1320) * 0.5) << "half the parallax about the view's middle";
    std::vector<std::pair<int64_t, int>> rings = Rings();
    ASSERT_EQ(rings.size(), 1u) << "the first ring on the first step";
    EXPECT_EQ(rings[0].second, 21);
    const std::vector<double> first = ArrayOf(cloud, VAR_cloud_array);
    for (int i = 0; i < 21; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(RealOf(first[i], "set_dir"), i * 18);
        EXPECT_EQ(RealOf(first[i], "image"), i % 5);
        EXPECT_EQ(RealOf(first[i], "master_ob"), cloud);
        EXPECT_EQ(RealOf(first[i], "ob_left"), -1) << "the first ring has no links";
        EXPECT_EQ(RealOf(first[i], "depth"), 656);
    }
    EXPECT_EQ(RealOf(cloud, "rot"), 2.5);

    StepAtView(1000, 8);
    rings = Rings();
    ASSERT_EQ(rings.size(), 2u);
    EXPECT_EQ(rings[1].first - rings[0].first, 8) << "80 / 10 steps apart";
    const std::vector<double> second = ArrayOf(cloud, VAR_cloud_array);
    EXPECT_EQ(ArrayOf(cloud, VAR_cloud_array_cpy), second);
    for (int i = 0; i < 20; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(RealOf(second[i], "set_dir"), 20 + i * 18) << "the start angle twists 2.5 a step";
        EXPECT_EQ(RealOf(second[i], "ob_right_bottom"), first[i]);
        EXPECT_EQ(RealOf(second[i], "ob_left_bottom"), first[i + 1]);
        EXPECT_EQ(RealOf(second[i], "ob_left"), second[i == 19 ? 0 : i + 1]);
    }
    EXPECT_EQ(RealOf(second[20], "ob_left"), -1) << "the last point only closes the next ring";

    // The twelfth ring finds more than ten made: slow from then on, 80 steps apart.
    StepAtView(1000, 8 * 10);
    rings = Rings();
    ASSERT_EQ(rings.size(), 12u);
    EXPECT_EQ(RealOf(cloud, "master_speed"), 1);
    const double rot = RealOf(cloud, "rot");
    StepAtView(1000);
    EXPECT_NEAR(RealOf(cloud, "rot") - rot, 0.25, 1e-9);
    // The boss's title restores the speed at the next ring, once the running countdown is done.
    SetOf(cloud, "speed_up", 1);
    StepAtView(1000, 79);
    rings = Rings();
    ASSERT_EQ(rings.size(), 13u);
    EXPECT_EQ(rings[12].first - rings[11].first, 80);
    EXPECT_EQ(RealOf(cloud, "master_speed"), 10);
    StepAtView(1000, 8);
    rings = Rings();
    ASSERT_EQ(rings.size(), 14u);
    EXPECT_EQ(rings[13].first - rings[12].first, 8);
    // Slow motion slows the twist with it.
    harness.SetGlobal("slow_speed", 0.5);
    const double twisted = RealOf(cloud, "rot");
    StepAtView(1000);
    EXPECT_NEAR(RealOf(cloud, "rot") - twisted, 2.5 * 0.5, 1e-9);
}

TEST_F(BossCloudStage, TheOpacityFadesInOnceAwakeHigherWithTheThroneRedAndTheDefeatBlanksIt)
{
    const int32_t cloud = harness.Create("boss_cloud_ob", 1280, 512, 800);
    StepAtView(1000, 3);
    EXPECT_EQ(RealOf(cloud, "alpha"), 0) << "not before the arena wakes";
    SetOf(cloud, "move_on", 1);
    StepAtView(1000, 300);
    EXPECT_NEAR(RealOf(cloud, "alpha"), 0.5, 0.002 + 1e-9);
    const int32_t throne = harness.Create("stone_gyokuza_ob", 1280, 672, 0);
    SetOf(throne, "red", 1);
    StepAtView(1000, 10);
    EXPECT_GT(RealOf(cloud, "alpha"), 0.51);
    // The time stop holds the rings, the twist and the fade; the centre still follows the view.
    TapStop();
    Step(2);
    ASSERT_EQ(PlayerReal("pause"), 1);
    const double alpha = RealOf(cloud, "alpha"), rot = RealOf(cloud, "rot");
    const size_t made = Rings().size();
    StepAtView(1200, 20);
    EXPECT_EQ(RealOf(cloud, "alpha"), alpha);
    EXPECT_EQ(RealOf(cloud, "rot"), rot);
    EXPECT_EQ(Rings().size(), made);
    EXPECT_EQ(RealOf(cloud, "x"), 1280 - (1280 - 1520) * 0.5);
    SetOf(cloud, "stop", 1);
    RunPastStopOpening();
    TapStop();
    StepAtView(1000, 3);
    ASSERT_EQ(PlayerReal("pause"), 0);
    EXPECT_EQ(RealOf(cloud, "alpha"), 0);
}

TEST_F(BossCloudStage, APointFliesOutFasterAndFasterDrawsItsQuadAndGoesPastItsRange)
{
    const int32_t cloud = harness.Create("boss_cloud_ob", 1280, 512, 800);
    // The pause map's cell where the vortex shows (the last column it shows in), through the
    // stage's start cell.
    Step();
    harness.Set("stage03_task", "stage_start_x", 21 - harness.Get("scroll", "map_point_x").real +
                                                     harness.Get("stage03_task", "stage_start_x").real);
    harness.Set("stage03_task", "stage_start_y", 1 - harness.Get("scroll", "map_point_y").real +
                                                     harness.Get("stage03_task", "stage_start_y").real);
    StepAtView(1000, 8); // two rings: the second's points have their links
    ASSERT_EQ(harness.Get("scroll", "map_point_x").real, 21);
    ASSERT_EQ(harness.Get("scroll", "map_point_y").real, 1);
    StepAtView(1000); // the second ring's first step
    const std::vector<double> ring = ArrayOf(cloud, VAR_cloud_array);
    const int32_t point = static_cast<int32_t>(ring[5]); // direction 90 + the twist: right and a bit up
    const double dir = RealOf(point, "set_dir");
    EXPECT_EQ(RealOf(point, "speed_rot"), 1);
    EXPECT_NEAR(RealOf(point, "set_speed"), 0.5 + std::pow(1 - std::cos(1 * M_PI / 180), 2), 1e-15);
    EXPECT_NEAR(RealOf(point, "temp_x"), std::sin(dir * M_PI / 180) * 0.5, 1e-6);
    EXPECT_NEAR(RealOf(point, "x"), RealOf(cloud, "x") + RealOf(point, "temp_x"), 1e-3);
    EXPECT_TRUE(CallsWith("draw_sprite_pos", 793).empty()) << "nothing drawn before the arena wakes";

    SetOf(cloud, "move_on", 1);
    SetOf(cloud, "alpha", 0.5);
    StepAtView(1000);
    std::vector<GameHarnessCall> quads;
    for (const GameHarnessCall& call : CallsWith("draw_sprite_pos", 793))
        if (call.frame == harness.Frame()) quads.push_back(call);
    EXPECT_EQ(quads.size(), 20u) << "one quad for each linked point of the second ring";
    const int32_t throne = harness.Create("stone_gyokuza_ob", 1280, 672, 0);
    SetOf(throne, "red_count", 0.5);
    SetOf(throne, "red", 0);
    StepAtView(1000);
    std::vector<std::string> order;
    for (const GameHarnessCall& call : harness.Calls("draw_sprite_pos"))
    {
        if (call.frame == harness.Frame()) order.push_back(call.args[0].real == 793 ? "plain" : "red");
    }
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[0], "red") << "the red quad under the plain one";
    EXPECT_EQ(order[1], "plain");
    for (const GameHarnessCall& call : CallsWith("draw_sprite_pos", 803))
    {
        if (call.frame == harness.Frame())
        {
            EXPECT_DOUBLE_EQ(call.args[10].real, 0.25);
        }
    }
    // At a red of 1 only the red quads are drawn, at 0 only the plain ones.
    for (const double red : {1.0, 0.0})
    {
        SetOf(throne, "red_count", red);
        StepAtView(1000);
        size_t reds = 0, plains = 0;
        for (const GameHarnessCall& call : harness.Calls("draw_sprite_pos"))
        {
            if (call.frame != harness.Frame()) continue;
            reds += call.args[0].real == 803;
            plains += call.args[0].real == 793;
        }
        EXPECT_EQ(reds == 0, red == 0) << red;
        EXPECT_EQ(plains == 0, red == 1) << red;
    }

    // Far out it goes, a step after it passed 1100 pixels from the centre.
    int steps = 0;
    while (Alive(point) && steps < 400)
    {
        const double before = RealOf(point, "x") - RealOf(cloud, "x");
        StepAtView(1000);
        ++steps;
        if (Alive(point))
        {
            EXPECT_LT(before, 1100) << "step " << steps;
        }
    }
    EXPECT_FALSE(Alive(point));
    // Without its centre a point goes at its next step.
    const int32_t other = static_cast<int32_t>(ArrayOf(cloud, VAR_cloud_array)[0]);
    ASSERT_TRUE(Alive(other));
    harness.Destroy(cloud);
    Step();
    EXPECT_FALSE(Alive(other));
}
} // namespace
#endif
