// The drive chain and the turning wheel on the time-stop stage: the chain's links, end wheels
// and background drive drawn from the route its platform hands it, the end pieces' frame from
// the phase, no chain for a route of fewer than two points, and the wheel's four layers at the
// angles its `rot` gives.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/TestGimmickStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
struct ChainDraw
{
    double sprite, frame, x, y, angle;
};

class ChainDrawStage : public TestGimmickStage
{
  protected:
    void SetUp() override { BootGimmicks(); }

    // A chain as a chained platform at (x, y) makes it: its route and look written after.
    int32_t Chain(double x, double y, const std::vector<double>& route, double background)
    {
        const int32_t chain = harness.Create("chain_draw", x, y, 600);
        EXPECT_NE(chain, NOONE);
        SetArray(chain, VAR_move_array, route);
        SetOf(chain, "backobject", background);
        return chain;
    }

    // The draw_sprite_ext calls of the last frame with the given sprites, in order.
    std::vector<ChainDraw> DrawsOf(std::initializer_list<double> sprites)
    {
        std::vector<ChainDraw> out;
        for (const GameHarnessCall& call : harness.Calls("draw_sprite_ext"))
        {
            if (call.frame != harness.Frame()) continue;
            for (double sprite : sprites)
                if (call.args[0].real == sprite)
                    out.push_back(
                        {sprite, call.args[1].real, call.args[2].real, call.args[3].real, call.args[6].real});
        }
        return out;
    }

    static void ExpectDraws(const std::vector<ChainDraw>& got, const std::vector<ChainDraw>& want)
    {
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(got[i].sprite, want[i].sprite);
            EXPECT_EQ(got[i].frame, want[i].frame);
            EXPECT_NEAR(got[i].x, want[i].x, 1e-9);
            EXPECT_NEAR(got[i].y, want[i].y, 1e-9);
            EXPECT_NEAR(got[i].angle, want[i].angle, 1e-9);
        }
    }
};

TEST_F(ChainDrawStage, AHorizontalChainDrawsItsLinksFromTheFirstPointOnAndAWheelBeyondEachEnd)
{
    const int32_t chain = Chain(800, 600, {0, 0, 64, 0}, 0);
    SetOf(chain, "chain", 3);
    Step();
    EXPECT_EQ(RealOf(chain, "depth"), 600);
    ExpectDraws(DrawsOf({762}), {{762, 0, 803, 584, 0},
                                 {762, 0, 819, 584, 0},
                                 {762, 0, 835, 584, 0},
                                 {762, 0, 851, 584, 0},
                                 {762, 0, 867, 584, 0},
                                 {762, 1, 792, 584, 180},
                                 {762, 1, 872, 584, 0}});
    // Straight up from the first point to the second: the links climb at a quarter turn.
    harness.Destroy(chain);
    const int32_t rising = Chain(800, 600, {0, 0, 0, -20}, 0);
    Step();
    ExpectDraws(
        DrawsOf({762}),
        {{762, 0, 800, 584, 90}, {762, 0, 800, 568, 90}, {762, 1, 800, 592, 270}, {762, 1, 800, 556, 90}});
    EXPECT_TRUE(Alive(rising));
}

TEST_F(ChainDrawStage, TheBackgroundDriveTurnsItsWheelsByThePhaseAndShowsTheEndPieceItGives)
{
    struct Case
    {
        double phase, anim, piece;
    } const cases[] = {{3, 0.6, 1}, {-2, 1, 2}, {6, 0, 1}, {5, 1, 2}, {0, 0, 1}};
    const int32_t chain = Chain(800, 600, {0, 0, 64, 0}, 1);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.phase);
        SetOf(chain, "chain", c.phase);
        Step();
        EXPECT_NEAR(RealOf(chain, "anim"), c.anim, 1e-9);
        const double gear = 22.5 - 3 * c.phase;
        ExpectDraws(DrawsOf({773, 772}), {{773, 1, 792, 584, c.phase},
                                          {773, 1, 872, 584, c.phase},
                                          {773, 2, 810, 603, gear},
                                          {773, 2, 890, 603, gear},
                                          {772, c.piece, 792, 584, 180},
                                          {772, c.piece, 872, 584, 0},
                                          {772, 0, 792, 584, 0},
                                          {772, 0, 872, 584, 0}});
    }
}

TEST_F(ChainDrawStage, ARouteOfFewerThanTwoPointsDrawsNoChain)
{
    for (const std::vector<double>& route : {std::vector<double>{}, {0, 0}, {0, 0, 64}})
    {
        const int32_t chain = Chain(800, 600, route, 0);
        const int32_t drive = Chain(800, 600, route, 1);
        Step();
        EXPECT_TRUE(DrawsOf({762, 772, 773}).empty()) << route.size();
        harness.Destroy(chain);
        harness.Destroy(drive);
    }
    harness.Create("chain_draw", 800, 600, 600);
    Step();
    EXPECT_TRUE(DrawsOf({762}).empty()) << "a route never handed over";
}

TEST_F(ChainDrawStage, TheWheelDrawsItsFourLayersAtTheAnglesItsRotGives)
{
    const int32_t wheel = harness.Create("rotate_draw", 700, 500, 550);
    Step();
    EXPECT_EQ(RealOf(wheel, "rot"), 0);
    ExpectDraws(
        DrawsOf({773}),
        {{773, 3, 700, 500, 0}, {773, 2, 726, 500, 22.5}, {773, 1, 700, 500, 0}, {773, 0, 700, 500, 0}});
    SetOf(wheel, "rot", 40);
    Step();
    ExpectDraws(
        DrawsOf({773}),
        {{773, 3, 700, 500, 40}, {773, 2, 726, 500, 142.5}, {773, 1, 700, 500, -30}, {773, 0, 700, 500, 0}});
}
} // namespace
#endif
