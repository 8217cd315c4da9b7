// A bat of the stage-3 boss's defeat swarm on the test stage: its loop opens over 100 steps
// around a centre that rises ever faster, its overlay (by colour) fades over the next 100, it
// flies on while the game is paused, and it is gone once 32 pixels above the view.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/objects/effects/EffectStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class DruskBatEndStage : public EffectStage
{
  protected:
    void SetUp() override
    {
        BootEffects({"draw_sprite", "draw_set_alpha"});
        if (HasFatalFailure()) return;
        Step();
    }
    // A bat as the defeat object makes it: created, then given its colour.
    int32_t Bat(double colour)
    {
        const int32_t bat = harness.Create("drusk_bat_end", PlayerReal("x"), PlayerReal("y") - 64);
        SetOf(bat, "color", colour);
        return bat;
    }
    // The overlay sprites (418, 420) drawn this frame.
    std::vector<double> OverlaysNow()
    {
        std::vector<double> sprites;
        for (const GameHarnessCall& call : harness.Calls("draw_sprite"))
            if (call.frame == harness.Frame() && (call.args[0].real == 418 || call.args[0].real == 420))
                sprites.push_back(call.args[0].real);
        return sprites;
    }
};

TEST_F(DruskBatEndStage, ItsLoopOpensAroundARisingCentreThenItsOverlayFades)
{
    const int32_t bat = Bat(0);
    const double cx = RealOf(bat, "temp_x"), cy = RealOf(bat, "temp_y");
    const double phase = RealOf(bat, "rot");
    EXPECT_GE(phase, 0);
    EXPECT_LT(phase, 1920);
    double farthest = 0;
    for (int n = 1; n <= 100; ++n)
    {
        Step();
        const double dx = RealOf(bat, "x") - cx;
        EXPECT_LE(std::fabs(dx), 32 * 0.01 * n + 1e-9) << "the loop opens by a hundredth a step";
        farthest = std::max(farthest, std::fabs(dx));
    }
    EXPECT_GT(farthest, 1);
    EXPECT_NEAR(RealOf(bat, "span"), 1, 1e-9);
    EXPECT_EQ(RealOf(bat, "rot"), phase + 100);
    EXPECT_EQ(RealOf(bat, "alpha"), 1) << "full until the loop is open";
    EXPECT_NEAR(RealOf(bat, "temp_y"), cy - 0.01 * 100 * 101 / 2, 1e-9) << "the centre rises ever faster";
    EXPECT_EQ(OverlaysNow(), std::vector<double>{420});

    Step(50);
    EXPECT_NEAR(RealOf(bat, "alpha"), 0.5, 0.011);
    Step(60);
    EXPECT_LE(RealOf(bat, "alpha"), 1e-9) << "faded out, and it stays out";
}

TEST_F(DruskBatEndStage, EachColourHasItsOwnOverlayAndOthersNone)
{
    struct Case
    {
        double colour;
        std::vector<double> overlays;
    };
    for (const Case& c : {Case{0, {420}}, Case{1, {}}, Case{2, {418}}})
    {
        SCOPED_TRACE(c.colour);
        const int32_t bat = Bat(c.colour);
        Step();
        EXPECT_EQ(OverlaysNow(), c.overlays);
        harness.Destroy(bat);
    }
}

TEST_F(DruskBatEndStage, ItFliesOnWhilePausedAndIsGoneOnce32PixelsAboveTheView)
{
    const int32_t bat = Bat(1);
    Step(5);
    SetPaused(true);
    const double rot = RealOf(bat, "rot");
    Step(3);
    EXPECT_EQ(RealOf(bat, "rot"), rot + 3) << "no pause gate";
    SetPaused(false);
    double lastY = RealOf(bat, "y");
    int steps = 0;
    while (Alive(bat) && steps < 2000)
    {
        lastY = RealOf(bat, "y");
        EXPECT_GE(lastY, HudReal("yy") - 32);
        Step();
        ++steps;
    }
    ASSERT_FALSE(Alive(bat));
    EXPECT_GT(steps, 10);
}
} // namespace
#endif
