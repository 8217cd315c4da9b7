// The straight-flying square on the test stage, made as its makers make it (velocities set after
// creation): it shrinks from 4 to nothing in 20 steps and goes in the 21st, moving a fifth of its
// velocity a step, through a pause too, and draws a filled square in the colour that is set.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/game/objects/effects/EffectStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class ParticleStraightStage : public EffectStage
{
  protected:
    void SetUp() override { BootEffects({"draw_rectangle"}); }

    // The particle's square drawn in the last frame: its corners start at (x, y).
    std::vector<GameHarnessCall> SquaresAt(double x, double y)
    {
        std::vector<GameHarnessCall> found;
        for (const GameHarnessCall& call : harness.Calls("draw_rectangle"))
            if (call.frame == harness.Frame() && call.args.size() == 5 &&
                std::fabs(call.args[0].real - x) < 1e-6 && std::fabs(call.args[1].real - y) < 1e-6)
                found.push_back(call);
        return found;
    }
};

TEST_F(ParticleStraightStage, ItShrinksToNothingIn20StepsAndGoesInThe21stAlsoWhilePaused)
{
    for (bool paused : {false, true})
    {
        SCOPED_TRACE(paused ? "paused" : "running");
        if (paused) SetPaused(true);
        const double x0 = 903.25, y0 = 801.75;
        const int32_t particle = harness.Create("particle_straight", x0, y0, -10);
        EXPECT_EQ(RealOf(particle, "size"), 4);
        SetOf(particle, "x_velo", -5);
        SetOf(particle, "y_velo", 3);
        for (int step = 1; step <= 20; ++step)
        {
            SCOPED_TRACE(step);
            Step();
            ASSERT_TRUE(Alive(particle));
            const double size = 4 - 0.2 * step;
            EXPECT_NEAR(RealOf(particle, "size"), size, 1e-9);
            const double x = x0 - 1.0 * step, y = y0 + 0.6 * step;
            EXPECT_NEAR(RealOf(particle, "x"), x, 1e-3) << "positions are held in single precision";
            EXPECT_NEAR(RealOf(particle, "y"), y, 1e-3);
            const double drawnX = RealOf(particle, "x"), drawnY = RealOf(particle, "y");
            const std::vector<GameHarnessCall> squares = SquaresAt(drawnX, drawnY);
            ASSERT_EQ(squares.size(), 1u);
            EXPECT_NEAR(squares[0].args[2].real - drawnX, size, 1e-4);
            EXPECT_NEAR(squares[0].args[3].real - drawnY, size, 1e-4);
            EXPECT_EQ(squares[0].args[4].real, 0) << "filled";
        }
        Step();
        EXPECT_FALSE(Alive(particle)) << "gone in the 21st step";
        if (paused) SetPaused(false);
    }
}
} // namespace
#endif
