// The floating number on the test stage, made as a weapon makes it: its depth, its rise of 2
// pixels a step to 24, its hold and fade, the whole-number text, the font by its choice, and
// the pause that holds it while a time stop does not.
#include <gtest/gtest.h>

#include "tests/game/objects/effects/EffectStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class CounterObjectStage : public EffectStage
{
  protected:
    void SetUp() override { BootEffects({"draw_set_alpha", "draw_set_font", "draw_text"}); }

    // A number as the weapons make it: at depth 0, then its value and font.
    int32_t Number(double value, double font = 0)
    {
        const int32_t number = harness.Create("counter_object", 900, 800, 0);
        SetOf(number, "counter_val", value);
        SetOf(number, "counter_img", font);
        return number;
    }

    // What the number drew in the last frame: its text call, the alpha set before it and the
    // font set between the two (-1 when none).
    struct CounterDraw
    {
        bool drawn = false;
        double x = 0, y = 0, alpha = -1, font = -1;
        std::string text;
    };
    CounterDraw LastDraw()
    {
        CounterDraw draw;
        double alpha = -1, font = -1;
        for (const GameHarnessCall& call : harness.Calls())
        {
            if (call.frame != harness.Frame()) continue;
            if (call.name == "draw_set_alpha")
            {
                alpha = call.args[0].real;
                font = -1;
            }
            else if (call.name == "draw_set_font")
                font = call.args[0].real;
            else if (call.name == "draw_text" && call.args[0].real == 900 && alpha < 1.0 + 1e-9 && alpha >= 0)
            {
                draw = {true, call.args[0].real, call.args[1].real, alpha, font, call.args[2].text};
            }
        }
        return draw;
    }
};

TEST_F(CounterObjectStage, ItRisesHoldsFadesAndGoesAtStep51)
{
    const int32_t number = Number(3.6);
    EXPECT_EQ(RealOf(number, "depth"), -10) << "whatever the creator passed";
    for (int step = 1; step <= 51; ++step)
    {
        SCOPED_TRACE(step);
        harness.ClearCalls();
        Step();
        if (step == 51)
        {
            EXPECT_FALSE(Alive(number));
            EXPECT_FALSE(LastDraw().drawn) << "never drawn at alpha 0";
            break;
        }
        const CounterDraw draw = LastDraw();
        ASSERT_TRUE(draw.drawn);
        EXPECT_EQ(draw.text, "3");
        EXPECT_EQ(draw.y, 800 - std::min(2 * step, 24));
        const double alpha = step <= 31 ? 1 : 1 - 0.05 * (step - 31);
        EXPECT_NEAR(draw.alpha, alpha, 1e-9);
    }
}

TEST_F(CounterObjectStage, TheFontFollowsTheChoiceAndOthersKeepTheCurrentOne)
{
    struct
    {
        double img;
        const char* font;
    } const cases[] = {{0, "font1"}, {1, "font4"}, {2, "font4a"}, {3, "font4b"}, {4, nullptr}, {-1, nullptr}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.img);
        const int32_t number = Number(12, c.img);
        harness.ClearCalls();
        Step();
        const CounterDraw draw = LastDraw();
        ASSERT_TRUE(draw.drawn);
        EXPECT_EQ(draw.text, "12");
        EXPECT_EQ(draw.font, c.font ? harness.GetGlobal(c.font).real : -1);
        harness.Destroy(number);
    }
}

TEST_F(CounterObjectStage, ThePauseHoldsItAndATimeStopDoesNot)
{
    const int32_t number = Number(5);
    Step(2);
    SetPaused(true);
    const double rise = RealOf(number, "move_v");
    Step(10);
    EXPECT_EQ(RealOf(number, "move_v"), rise);
    SetPaused(false);
    harness.Set("player", "pause", 1);
    Step(3);
    EXPECT_EQ(RealOf(number, "move_v"), std::min(rise + 8, 24.0))
        << "the resuming step and 3 in the time stop";
    harness.Set("player", "pause", 0);
}
} // namespace
#endif
