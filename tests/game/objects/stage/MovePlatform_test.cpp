// The moving platform on the time-stop stage: its eased legs, the carry of the player who
// stands on it, its time-stop switches (ordinary, nonstop, green, reverse) under a stop that
// button 2 starts, the stuck knives it knocks loose, and the chain it hangs from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/support/TestGimmickStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class MovePlatformStage : public TestGimmickStage
{
  protected:
    void SetUp() override { BootGimmicks(); }

    // A platform made at (x, y) as a stage controller makes one, its route then set.
    int32_t Platform(double x, double y, const std::vector<double>& route)
    {
        const int32_t platform = harness.Create("move_platform", x, y, 500);
        EXPECT_NE(platform, NOONE);
        SetArray(platform, VAR_move_array, route);
        return platform;
    }

    // The frames in which "reverse" went to the debug console.
    std::vector<int64_t> ReverseFrames()
    {
        std::vector<int64_t> frames;
        for (const GameHarnessCall& call : harness.Calls("show_debug_message"))
            if (!call.args.empty() && call.args[0].IsString() && call.args[0].text == "reverse")
                frames.push_back(call.frame);
        return frames;
    }
};

TEST_F(MovePlatformStage, ALegSpeedsUpByAFortiethToOnePixelThenEasesOutAndSnapsOntoItsPoint)
{
    const int32_t platform = Platform(900, 800, {192, 0});
    std::vector<double> moves;
    std::vector<double> before;
    while (RealOf(platform, "x") != 1092 && moves.size() < 400)
    {
        before.push_back(RealOf(platform, "temp_x"));
        Step();
        moves.push_back(RealOf(platform, "x_move"));
        EXPECT_EQ(RealOf(platform, "y_move"), 0);
    }
    ASSERT_EQ(RealOf(platform, "x"), 1092);
    ASSERT_GT(moves.size(), 40u);
    for (size_t k = 0; k < 33; ++k)
        EXPECT_NEAR(moves[k], 0.2 + 0.025 * k, 1e-9) << "step " << k + 1;
    EXPECT_NEAR(moves[32], 1, 1e-9) << "the 33rd step";
    bool tenth = false, floor = false;
    for (size_t k = 33; k < moves.size(); ++k)
    {
        const double left = 192 - before[k];
        const double expected = std::max(0.2, std::min(1.0, left * 0.1));
        EXPECT_NEAR(moves[k], expected, 1e-6) << "step " << k + 1 << ", " << left << " left";
        tenth = tenth || (left < 10 && left >= 2);
        floor = floor || left < 2;
    }
    EXPECT_TRUE(tenth && floor);
    // A route of one point: the platform stays there, each new leg of no length.
    Step(3);
    EXPECT_EQ(RealOf(platform, "x"), 1092);
    EXPECT_EQ(RealOf(platform, "x_move"), 0);
    EXPECT_EQ(RealOf(platform, "move_count"), 0);
}

// In slow motion (half rate) each rule scales: the gain, the top speed, and the cap at a tenth
// of what is left, which is halved when the speed passes it; the floor of 0.2 stays.
TEST_F(MovePlatformStage, InSlowMotionALegGainsEasesAndTopsOutAtHalfRate)
{
    harness.SetGlobal("slow_speed", 0.5);
    const int32_t platform = Platform(900, 800, {192, 0});
    double speed = 0;
    int steps = 0;
    bool halved = false;
    while (RealOf(platform, "x") != 1092 && steps < 800)
    {
        const double left = (192 - RealOf(platform, "temp_x")) * 0.1;
        if (speed < left) speed += 0.025 * 0.5;
        if (speed > left)
        {
            speed = left * 0.5;
            halved = halved || speed > 0.2;
        }
        speed = std::min(0.5, std::max(0.2, speed));
        Step();
        ++steps;
        ASSERT_NEAR(RealOf(platform, "x_move"), speed, 1e-6) << "step " << steps;
    }
    EXPECT_EQ(RealOf(platform, "x"), 1092);
    EXPECT_TRUE(halved);
    harness.SetGlobal("slow_speed", 1);
}

TEST_F(MovePlatformStage, TheStandingPlayerIsCarriedByThePlatformsMoveInTheSameFrame)
{
    const double x = PlayerX();
    const int32_t platform = Platform(x - 24, FLOOR_TOP, {64, 0, 0, 0});
    int carried = 0;
    for (int i = 0; i < 120; ++i)
    {
        const double px = PlayerX(), py = PlayerY();
        Step();
        if (PlayerReal("platform_move") != 1) continue;
        ++carried;
        // Positions are kept in single precision.
        EXPECT_NEAR(PlayerX() - px, RealOf(platform, "x_move"), 1e-4) << "step " << i;
        EXPECT_EQ(PlayerY(), py) << "step " << i;
        EXPECT_LE(RealOf(platform, "platform_move"), 1);
    }
    EXPECT_GT(carried, 60);
    EXPECT_GT(PlayerX(), x + 20) << "carried along the route";
}

TEST_F(MovePlatformStage, OrdinaryPlatformsFreezeInAStopNonstopOnesMoveAfterItsOpeningGreenOnesOnlyThen)
{
    struct Kind
    {
        const char* name;
        const char* flag;
        double y;
        int32_t id = NOONE;
    } kinds[] = {{"ordinary", nullptr, 600}, {"nonstop", "nonstop", 700}, {"green", "green", 800}};
    for (Kind& k : kinds)
    {
        k.id = Platform(800, k.y, {192, 0, 0, 0});
        if (k.flag) SetOf(k.id, k.flag, 1);
    }
    const auto moved = [&](const Kind& k) { return RealOf(k.id, "x_move") != 0; };
    Step(5);
    EXPECT_TRUE(moved(kinds[0]) && moved(kinds[1]));
    EXPECT_FALSE(moved(kinds[2])) << "green holds still while time runs";
    EXPECT_EQ(RealOf(kinds[2].id, "x"), 800);

    TapStop();
    int pastOpening = 0;
    for (int i = 0; i < 70; ++i)
    {
        const bool stopped = PlayerReal("pause") == 1;
        const bool opening = stopped && PlayerReal("pause_ivent_count") < 40;
        Step();
        SCOPED_TRACE(i);
        if (stopped)
        {
            EXPECT_FALSE(moved(kinds[0]));
        }
        EXPECT_EQ(moved(kinds[1]), !opening);
        EXPECT_EQ(moved(kinds[2]), stopped && !opening);
        if (stopped && !opening)
        {
            ++pastOpening;
            EXPECT_EQ(RealOf(kinds[1].id, "image_speed"), 0) << "nonstop moves unanimated";
            EXPECT_EQ(RealOf(kinds[2].id, "image_speed"), 1) << "green animates";
        }
    }
    EXPECT_GT(pastOpening, 20);
    TapStop();
    Step(3);
    EXPECT_EQ(PlayerReal("pause"), 0);
    EXPECT_TRUE(moved(kinds[0]) && moved(kinds[1]));
    EXPECT_FALSE(moved(kinds[2]));
    EXPECT_EQ(RealOf(kinds[1].id, "image_speed"), 1);
    EXPECT_EQ(RealOf(kinds[2].id, "image_speed"), 0);
}

TEST_F(MovePlatformStage, AReversePlatformTurnsAfterTheStopsOpeningAndAfterTheStop)
{
    const int32_t platform = Platform(800, 700, {0, 0, 192, 0});
    SetOf(platform, "reverse", 1);
    Step(20);
    ASSERT_GT(RealOf(platform, "x_move"), 0);
    EXPECT_TRUE(ReverseFrames().empty()) << "no turn before any stop";
    TapStop();
    const int64_t opened = RunPastStopOpening();
    EXPECT_EQ(ReverseFrames(), (std::vector<int64_t>{opened}));
    EXPECT_LT(RealOf(platform, "x_move"), 0) << "heading back to the first point";
    EXPECT_EQ(RealOf(platform, "reberse_true"), 1);
    Step(10);
    EXPECT_LT(RealOf(platform, "x_move"), 0);
    const int64_t ended = TapStop();
    Step(3);
    ASSERT_EQ(PlayerReal("pause"), 0);
    const std::vector<int64_t> turns = ReverseFrames();
    ASSERT_EQ(turns.size(), 2u);
    EXPECT_GT(turns[1], ended);
    EXPECT_LE(turns[1], ended + 2);
    EXPECT_GT(RealOf(platform, "x_move"), 0) << "toward the second point again";
    EXPECT_EQ(RealOf(platform, "reberse_true"), 0);
}

TEST_F(MovePlatformStage, TwoStuckKnivesUnderThePlatformFallInConsecutiveSteps)
{
    const int32_t platform = Platform(900, 800, {0, 0});
    const int32_t first = StuckKnife(910, 801);
    const int32_t second = StuckKnife(940, 801);
    harness.ClearCalls();
    Step();
    EXPECT_FALSE(Alive(first));
    EXPECT_TRUE(Alive(second));
    std::vector<GameHarnessCall> drops = Made("knife_drop_ob");
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0].args[0].real, 910);
    EXPECT_EQ(drops[0].args[1].real, 801);
    EXPECT_EQ(drops[0].args[2].real, 0);
    Step();
    EXPECT_FALSE(Alive(second));
    drops = Made("knife_drop_ob");
    ASSERT_EQ(drops.size(), 2u);
    EXPECT_NEAR(drops[1].args[0].real, 940, 1) << "where its wobble had taken it";
    Step();
    EXPECT_EQ(Made("knife_drop_ob").size(), 2u);
    EXPECT_TRUE(Alive(platform));
}

TEST_F(MovePlatformStage, AChainPlatformMakesOneChainAndScrollsItsLinksByTheChangeOfItsDistance)
{
    const int32_t platform = Platform(800, 800, {0, 0, 0, -100});
    SetOf(platform, "chain_mode", 1);
    SetOf(platform, "backobject", 1);
    Step();
    std::vector<GameHarnessCall> chains = Made("chain_draw");
    ASSERT_EQ(chains.size(), 1u);
    EXPECT_EQ(chains[0].args[0].real, 800);
    EXPECT_EQ(chains[0].args[1].real, 800);
    EXPECT_EQ(chains[0].args[2].real, 600);
    const int32_t chain = static_cast<int32_t>(RealOf(platform, "chain_ob_temp"));
    ASSERT_TRUE(Alive(chain));
    EXPECT_EQ(RealOf(chain, "backobject"), 1);
    // Riding its route: the phase follows the distance's change, brought back by one link a
    // step (the first step counts the whole distance from 0, so it takes a few steps to come
    // within half a link).
    for (int i = 0; i < 60; ++i)
    {
        const double phase = RealOf(chain, "chain"), distance = RealOf(platform, "dis_m");
        Step();
        double expected = phase + distance - RealOf(platform, "dis_m");
        if (expected <= -8) expected += 16;
        if (expected >= 8) expected -= 16;
        EXPECT_NEAR(RealOf(chain, "chain"), expected, 1e-9) << "step " << i;
    }
    EXPECT_GT(RealOf(chain, "chain"), -8);
    EXPECT_LT(RealOf(chain, "chain"), 8);
    EXPECT_EQ(Made("chain_draw").size(), 1u);
    // A step that takes it 5 pixels further from the anchor (or nearer), at chosen phases.
    SetOf(platform, "move_on", 0);
    struct
    {
        double phase, further, expected;
    } const cases[] = {{2, 5, -3}, {-4, 5, 7}, {6, -5, -5}, {3, -5, -8}, {0, 0, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.phase);
        SetOf(chain, "chain", c.phase);
        SetOf(platform, "dis_m2", RealOf(platform, "dis_m") - c.further);
        Step();
        EXPECT_NEAR(RealOf(chain, "chain"), c.expected, 1e-9);
    }
}

TEST_F(MovePlatformStage, ShortAndOddRoutesAreFollowedWithoutErrors)
{
    struct
    {
        std::vector<double> route;
        double farthest; // the largest x offset it may reach
    } const cases[] = {
        {{}, 0},         // no point: it stays
        {{40}, 40},      // a lone x: its missing y reads 0
        {{0, 0, 40}, 40} // the last point's y is missing too
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.route.size());
        const int32_t platform = Platform(900, 800, c.route);
        SetOf(platform, "move_count", 5); // past the end: it starts again from the first point
        SetOf(platform, "chain_mode", 1); // too short for a chain to turn
        for (int i = 0; i < 150; ++i)
        {
            Step();
            EXPECT_GE(RealOf(platform, "x"), 900);
            EXPECT_LE(RealOf(platform, "x"), 900 + c.farthest);
            EXPECT_EQ(RealOf(platform, "y"), 800);
        }
        harness.Destroy(platform);
    }
}

} // namespace
#endif
