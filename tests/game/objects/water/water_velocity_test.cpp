// The currents on the test stage and the bubbles they release: the push on a player whose box
// touches the band, by the profile of her distance from the centre (slightly backwards beyond
// the half width), two currents adding up, `platform_move`, a bubble in the first end step and
// every third at the upstream end, each bubble's life and fade, and nothing of it while the
// game is paused or time is stopped.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "tests/game/objects/water/WaterFlowStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// The player stands at (720, 991); a band centred 16 pixels above her feet holds her box.
constexpr double CURRENT_PLAYER_X = 720;
constexpr double CURRENT_BAND_Y = 975;

class WaterCurrentStage : public WaterFlowStage
{
  protected:
    static FlowMade Current(double x, double speed, double half)
    {
        return {"water_velocity", x, CURRENT_BAND_Y, 400, {{"set_xvelo", speed}, {"set_xsize", half}}};
    }
    static double Push(double speed, double half, double px, double cx)
    {
        return speed * (1 - std::abs(px - cx) * (1 / half)) * 0.5;
    }
};

struct WaterCurrentPushCase
{
    const char* what;
    std::vector<double> xs, speeds, halves;
};
void PrintTo(const WaterCurrentPushCase& c, std::ostream* out)
{
    *out << c.what;
}

class WaterCurrentPush : public WaterCurrentStage, public ::testing::WithParamInterface<WaterCurrentPushCase>
{
};

TEST_P(WaterCurrentPush, ThePlayerIsPushedByHerDistanceFromTheCentreEveryEndStep)
{
    const WaterCurrentPushCase& c = GetParam();
    std::vector<FlowMade> currents;
    for (size_t i = 0; i < c.xs.size(); ++i)
        currents.push_back(Current(c.xs[i], c.speeds[i], c.halves[i]));
    BootFlow(currents);
    if (HasFatalFailure()) return;
    double expected = CURRENT_PLAYER_X;
    for (int step = 1; step <= 3; ++step)
    {
        if (step > 1) Step();
        // Each current pushes in turn, from where the one before left her.
        for (size_t i = 0; i < c.xs.size(); ++i)
            expected += Push(c.speeds[i], c.halves[i], expected, c.xs[i]);
        EXPECT_NEAR(PlayerX(), expected, 1e-4) << step; // positions are single precision
        EXPECT_EQ(PlayerReal("platform_move"), 1) << step;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, WaterCurrentPush,
    ::testing::Values(WaterCurrentPushCase{"centre", {720}, {4}, {128}},
                      WaterCurrentPushCase{"halfway", {656}, {4}, {128}},
                      WaterCurrentPushCase{"leftward", {720}, {-4}, {128}},
                      // The box overlaps the band, the origin lies 20 px out: slightly backwards.
                      WaterCurrentPushCase{"beyond", {700}, {4}, {16}},
                      WaterCurrentPushCase{"two", {720, 784}, {4, -2}, {128, 128}}),
    [](const ::testing::TestParamInfo<WaterCurrentPushCase>& info) { return std::string(info.param.what); });

TEST_F(WaterCurrentStage, APlayerOutsideTheBandIsNotPushed)
{
    // 17 px above the band's top edge and well to the side: no overlap either way.
    BootFlow({{"water_velocity", 720, 991 - 200, 400, {{"set_xvelo", 4}, {"set_xsize", 128}}},
              {"water_velocity", 720 + 300, CURRENT_BAND_Y, 400, {{"set_xvelo", 4}, {"set_xsize", 128}}}});
    Step(3);
    EXPECT_EQ(PlayerX(), CURRENT_PLAYER_X);
    EXPECT_EQ(PlayerReal("platform_move"), 0);
}

TEST_F(WaterCurrentStage, BubblesComeInTheFirstEndStepAndEveryThirdAtTheUpstreamEnd)
{
    // Far from the player, so that she is not pushed: rightward, leftward, still.
    BootFlow({Current(1500, 4, 128), Current(1500, -4, 64), Current(1500, 0, 32)});
    const int64_t first = harness.Frame();
    Step(9);
    struct
    {
        double speed, half, side;
    } const currents[] = {{4, 128, -1}, {-4, 64, 1}, {0, 32, 1}};
    std::vector<GameHarnessCall> bubbles = Made("water_bubble_ob");
    ASSERT_EQ(bubbles.size(), 12u) << "4 each, in steps 1, 4, 7, 10";
    for (size_t b = 0; b < bubbles.size(); ++b)
    {
        const auto& current = currents[b % 3];
        const GameHarnessCall& call = bubbles[b];
        SCOPED_TRACE(b);
        EXPECT_EQ(call.frame, first + 3 * static_cast<int64_t>(b / 3));
        const double end = 1500 + current.half * current.side;
        EXPECT_GE(call.args[0].real, end - 28);
        EXPECT_LE(call.args[0].real, end + 28);
        EXPECT_GE(call.args[1].real, CURRENT_BAND_Y - 28);
        EXPECT_LE(call.args[1].real, CURRENT_BAND_Y + 28);
        EXPECT_EQ(call.args[2].real, 150);
        const int32_t bubble = static_cast<int32_t>(call.result.real);
        if (!Alive(bubble)) continue;
        EXPECT_EQ(RealOf(bubble, "set_xvelo"), current.speed);
        EXPECT_EQ(RealOf(bubble, "set_alpha_life"), current.half);
        EXPECT_GE(RealOf(bubble, "set_random"), -1);
        EXPECT_LE(RealOf(bubble, "set_random"), 1);
        EXPECT_GE(RealOf(bubble, "image_index"), 0);
        EXPECT_LT(RealOf(bubble, "image_index"), 3.9);
        EXPECT_EQ(RealOf(bubble, "image_speed"), 0);
    }
    EXPECT_EQ(RealOf(made[0], "bubble_count"), -2) << "the fourth bubble came in this step";
}

TEST_F(WaterCurrentStage, ABubbleLivesTwiceItsLifeOverItsSpeedAndFadesAlongAHalfSine)
{
    // As the current leaves them, with no speed offset: the defaults, a current to the left
    // with a shorter path, a slower one, and one whose life runs in sixths.
    struct
    {
        double speed, life;
        int steps;
    } const cases[] = {{4, 128, 64}, {-4, 64, 32}, {2, 128, 128}, {4, 12, 6}};
    std::vector<FlowMade> bubbles;
    for (int b = 0; b < 4; ++b)
        bubbles.push_back(
            {"water_bubble_ob",
             1200,
             800.0 + 20 * b,
             150,
             {{"set_xvelo", cases[b].speed}, {"set_alpha_life", cases[b].life}, {"image_alpha", 0}}});
    BootFlow(bubbles);
    int steps[4] = {1, 1, 1, 1};
    double lastX[4], life[4];
    std::vector<double> sixths;
    for (int b = 0; b < 4; ++b)
    {
        EXPECT_EQ(RealOf(made[b], "image_alpha"), 0) << "the first step shows the alpha of life 0";
        lastX[b] = RealOf(made[b], "x");
    }
    sixths.push_back(RealOf(made[3], "image_alpha"));
    for (int guard = 0; guard < 200 && (Alive(made[0]) || Alive(made[1]) || Alive(made[2]) || Alive(made[3]));
         ++guard)
    {
        bool was[4];
        for (int b = 0; b < 4; ++b)
        {
            was[b] = Alive(made[b]);
            if (was[b]) life[b] = RealOf(made[b], "alpha_rot");
        }
        Step();
        for (int b = 0; b < 4; ++b)
        {
            if (!was[b]) continue;
            ++steps[b];
            if (!Alive(made[b])) continue;
            EXPECT_NEAR(RealOf(made[b], "image_alpha"), std::sin(M_PI * life[b] / 100), 1e-6) << b;
            lastX[b] = RealOf(made[b], "x");
            if (b == 3) sixths.push_back(RealOf(made[3], "image_alpha"));
        }
    }
    for (int b = 0; b < 4; ++b)
    {
        SCOPED_TRACE(b);
        EXPECT_EQ(steps[b], cases[b].steps);
        // The last step's move goes with the bubble.
        EXPECT_NEAR(lastX[b] - 1200, cases[b].speed * (cases[b].steps - 1), 1e-9);
    }
    // Its sixth step computes 0.5 again and ends it: the last alpha drawn is the fifth's.
    const std::vector<double> fade = {0, 0.5, std::sqrt(3) / 2, 1, std::sqrt(3) / 2};
    ASSERT_EQ(sixths.size(), fade.size());
    for (size_t i = 0; i < fade.size(); ++i)
        EXPECT_NEAR(sixths[i], fade[i], 1e-6) << "alpha 0.5 at a sixth of the life";
}

TEST_F(WaterCurrentStage, NothingMovesWhileTheGameIsPausedOrTimeIsStopped)
{
    BootFlow({Current(720, 4, 128), {"water_bubble_ob", 1200, 800, 150, {{"image_alpha", 0}}}});
    const int32_t bubble = made[1];
    for (const char* hold : {"pause", "stop"})
    {
        SCOPED_TRACE(hold);
        const std::string how = hold;
        if (how == "pause")
            TapPause();
        else
            StopPastStartUp();
        const double x = PlayerX(), bubbleX = RealOf(bubble, "x"), life = RealOf(bubble, "alpha_rot");
        const double timer = RealOf(made[0], "bubble_count");
        const size_t bubbles = Made("water_bubble_ob").size();
        Step(4);
        EXPECT_EQ(PlayerX(), x);
        EXPECT_EQ(RealOf(made[0], "bubble_count"), timer);
        EXPECT_EQ(Made("water_bubble_ob").size(), bubbles);
        EXPECT_EQ(RealOf(bubble, "x"), bubbleX);
        EXPECT_EQ(RealOf(bubble, "alpha_rot"), life);
        if (how == "pause")
            TapPause();
        else
            TapStop();
        Step();
        EXPECT_NE(RealOf(bubble, "x"), bubbleX) << "it moves on";
    }
}
} // namespace
#endif
