// The boss-defeat flash on the test stage, made as a defeat sequence makes it (at its position,
// depth -500): the slit that opens to the screen height, widens to the screen and fades, the
// shakes every sixth step, its fixed pace whatever the pause, time stop or slow motion, and
// two flashes side by side.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/game/objects/effects/EffectStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// Checks the boss-defeat flash against a timetable worked out from the step number alone. Its
// xscale and yscale are angles in degrees that the draw turns into half-sizes, and alpha is a
// percentage. The height opens first, then the width, then the opacity falls, while shake_size
// runs down on a beat of its own. The tests read these values from the instance after each step
// and find its rectangle among the recorded draws by the centre, which stays put while the size
// changes.
constexpr double FLASH_X = 901.5, FLASH_Y = 777.5;
constexpr double FLASH_DEPTH = -500;
constexpr double PI = 3.14159265358979323846;

class HyperBombStage : public EffectStage
{
  protected:
    void SetUp() override { BootEffects({"draw_rectangle", "draw_set_alpha", "draw_set_colour"}); }

    int32_t Flash(double x = FLASH_X, double y = FLASH_Y)
    {
        return harness.Create("hyper_bomb", x, y, FLASH_DEPTH);
    }

    // The flash's filled rectangles drawn in the last frame, found by their centre.
    std::vector<GameHarnessCall> RectanglesAt(double x, double y)
    {
        std::vector<GameHarnessCall> found;
        // The arguments are two opposite corners and the outline flag, so the mean of the corners
        // is the centre. The count of five is tested first, as the lines after it index the
        // arguments.
        for (const GameHarnessCall& call : harness.Calls("draw_rectangle"))
            if (call.frame == harness.Frame() && call.args.size() == 5 &&
                std::fabs((call.args[0].real + call.args[2].real) / 2 - x) < 1e-6 &&
                std::fabs((call.args[1].real + call.args[3].real) / 2 - y) < 1e-6)
                found.push_back(call);
        return found;
    }
};

TEST_F(HyperBombStage, ItOpensTallThenWideThenFadesAndGoesInStep126)
{
    const int32_t flash = Flash();
    EXPECT_EQ(RealOf(flash, "xscale"), 10);
    EXPECT_EQ(RealOf(flash, "yscale"), 0);
    EXPECT_EQ(RealOf(flash, "alpha"), 100);
    EXPECT_EQ(RealOf(flash, "shake_size"), 10);
    for (int step = 1; step <= 125; ++step)
    {
        SCOPED_TRACE(step);
        Step();
        // The height gains 10 a step and is full at step 9; the width then gains 5 a step, 10 + 5
        // * 16 = 90 at step 25; the opacity loses 1 a step from step 26 and is 0 at step 125.
        const double yscale = step <= 9 ? 10 * step : 90;
        const double xscale = step <= 9 ? 10 : step <= 25 ? 10 + 5 * (step - 9) : 90;
        const double alpha = step <= 25 ? 100 : 100 - (step - 25);
        ASSERT_EQ(RealOf(flash, "yscale"), yscale);
        ASSERT_EQ(RealOf(flash, "xscale"), xscale);
        ASSERT_EQ(RealOf(flash, "alpha"), alpha);
        // Drawn once a frame, centred on the flash, filled, at the flash's opacity.
        const std::vector<GameHarnessCall> drawn = RectanglesAt(FLASH_X, FLASH_Y);
        ASSERT_EQ(drawn.size(), 1u);
        // One less the cosine gives 0 at 0 degrees and the full half-size at 90, slow at first and
        // faster later: at 60 degrees the half-width is 320 of 640.
        const double w = (1 - std::cos(xscale * PI / 180)) * 640;
        const double h = (1 - std::cos(yscale * PI / 180)) * 360;
        // The centre is already matched, so the right and bottom edges settle the whole rectangle.
        EXPECT_NEAR(drawn[0].args[2].real - FLASH_X, w, 1e-6);
        EXPECT_NEAR(drawn[0].args[3].real - FLASH_Y, h, 1e-6);
        EXPECT_EQ(drawn[0].args[4].real, 0) << "filled";
        if (step == 1)
        {
            EXPECT_NEAR(w, 9.72, 0.005) << "the slit's half-width";
        }
        if (step == 125)
        {
            EXPECT_EQ(alpha, 0) << "the last draw is clear";
        }
    }
    Step();
    EXPECT_FALSE(Alive(flash)) << "gone in step 126";
    EXPECT_TRUE(RectanglesAt(FLASH_X, FLASH_Y).empty());
}

TEST_F(HyperBombStage, TheDrawSetsWhiteAtTheFlashOpacityAndPutsTheAlphaBack)
{
    const int32_t flash = Flash();
    Step(30); // alpha 95
    ASSERT_EQ(RealOf(flash, "alpha"), 95);
    // The next step brings alpha from 95 to 94, which is the 0.94 expected below.
    harness.ClearCalls();
    Step();
    const int64_t frame = harness.Frame();
    std::vector<GameHarnessCall> calls;
    for (const GameHarnessCall& call : harness.Calls())
        if (call.frame == frame) calls.push_back(call);
    // Find the flash's rectangle and the calls just before and after it.
    size_t at = calls.size();
    for (size_t i = 0; i < calls.size(); ++i)
        if (calls[i].name == "draw_rectangle" &&
            std::fabs((calls[i].args[0].real + calls[i].args[2].real) / 2 - FLASH_X) < 1e-6)
            at = i;
    ASSERT_LT(at, calls.size());
    // The index is unsigned, so without two calls ahead of it the subtraction below would wrap
    // round.
    ASSERT_GE(at, 2u);
    EXPECT_EQ(calls[at - 2].name, "draw_set_colour");
    EXPECT_EQ(calls[at - 2].args[0].real, 16777215);
    EXPECT_EQ(calls[at - 1].name, "draw_set_alpha");
    EXPECT_NEAR(calls[at - 1].args[0].real, 0.94, 1e-9);
    ASSERT_LT(at + 1, calls.size());
    // The draw alpha is shared state: left at 0.94, it would fade whatever is drawn next.
    EXPECT_EQ(calls[at + 1].name, "draw_set_alpha");
    EXPECT_EQ(calls[at + 1].args[0].real, 1);
}

TEST_F(HyperBombStage, ItShakesTheScreenEverySixthStepWithFallingStrength)
{
    const int32_t flash = Flash();
    for (int step = 1; step <= 70; ++step)
    {
        SCOPED_TRACE(step);
        // A still screen with its flip held off, so that the step's request shows as it is.
        harness.Set("scroll", "vertical_shake", 0);
        harness.Set("scroll", "shake_count", -100);
        Step();
        // Shakes fall in steps 1, 7, 13 and so on to 55, ten in all. The whole-number division
        // lowers the strength by 1 each time: 10 in step 1, 9 in step 7, 1 in step 55.
        const bool shakes = (step - 1) % 6 == 0 && step <= 55;
        const double expected = shakes ? 10 - (step - 1) / 6 : 0;
        // The sign is left open; only the strength is compared.
        ASSERT_EQ(std::fabs(harness.Get("scroll", "vertical_shake").real), expected);
    }
    EXPECT_EQ(RealOf(flash, "shake_size"), 0) << "spent at step 61";
}

TEST_F(HyperBombStage, ItsPaceIsFixedInStepsThroughPauseTimeStopAndSlowMotion)
{
    const std::string conditions[] = {"paused", "time stopped", "slow motion"};
    for (const std::string& condition : conditions)
    {
        SCOPED_TRACE(condition);
        if (condition == "paused") SetPaused(true);
        if (condition == "time stopped")
        {
            harness.SetGlobal("exitem_B", 1);
            Step(2);
            TapStop();
            ASSERT_EQ(PlayerReal("pause"), 1);
        }
        if (condition == "slow motion") harness.SetGlobal("slow_speed", 0.5);
        // Made once the condition holds, so its whole life runs under it. The steps below stop at
        // 9, 25 and 125, the ends of the three phases.
        const int32_t flash = Flash();
        Step(9);
        EXPECT_EQ(RealOf(flash, "yscale"), 90);
        EXPECT_EQ(RealOf(flash, "xscale"), 10);
        Step(16);
        EXPECT_EQ(RealOf(flash, "xscale"), 90);
        EXPECT_EQ(RealOf(flash, "alpha"), 100);
        Step(100);
        EXPECT_EQ(RealOf(flash, "alpha"), 0);
        EXPECT_TRUE(Alive(flash));
        EXPECT_EQ(StepsUntilGone(flash, 5), 1);
        // Each condition is undone before the next, so that they are tested one by one and not on
        // top of each other.
        if (condition == "paused") SetPaused(false);
        if (condition == "time stopped")
        {
            TapStop();
            Step(2);
        }
        harness.SetGlobal("slow_speed", 1);
    }
}

TEST_F(HyperBombStage, TwoFlashesRunApartAndAreBothDrawn)
{
    const int32_t first = Flash();
    Step(20);
    const int32_t second = Flash(FLASH_X + 100, FLASH_Y);
    Step();
    // The first is in its step 21, 10 + 5 * 12 = 70, and the second in its step 1.
    EXPECT_EQ(RealOf(first, "xscale"), 70);
    EXPECT_EQ(RealOf(second, "yscale"), 10);
    EXPECT_EQ(RealOf(second, "shake_size"), 9) << "each shakes for itself";
    EXPECT_EQ(RectanglesAt(FLASH_X, FLASH_Y).size(), 1u);
    EXPECT_EQ(RectanglesAt(FLASH_X + 100, FLASH_Y).size(), 1u);
    // The first goes in its step 126, 105 steps after step 21. The second was made 20 steps later
    // and so has 20 left.
    EXPECT_EQ(StepsUntilGone(first, 200), 105);
    EXPECT_TRUE(Alive(second));
    EXPECT_EQ(StepsUntilGone(second, 200), 20);
}
} // namespace
#endif
