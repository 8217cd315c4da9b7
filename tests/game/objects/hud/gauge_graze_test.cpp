// The HUD's graze counter in the stand-in's test stage, handed over by graze popups run to
// their end: the label's slide and fade, its hold and switch-off, the pause that does not
// stop it, the digits and the two kinds, and characters that are no digits.
#include <string>
#include <vector>

#include "tests/support/TestHudStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class GaugeGrazeStage : public TestHudStage
{
  protected:
    void SetUp() override
    {
        BootHud({"draw_sprite_ext"});
        RemovePlacedEnemies();
    }

    // A graze popup of the kind (its `set_index`) with the number, run until it has handed
    // them to the HUD and gone; `ran` the steps it counts as run already (50 and more: it is
    // squashing).
    void GrazeHandOver(double kind, double number, double ran = 0)
    {
        const int32_t popup = harness.Create("graze", PlayerReal("x"), PlayerReal("y") - 80, -100);
        ASSERT_NE(popup, NOONE);
        harness.Set("graze", "set_index", kind);
        harness.Set("graze", "graze_count", number);
        harness.Set("graze", "count", ran);
        ASSERT_TRUE(harness.RunUntil([this] { return harness.FirstInstance("graze") == NOONE; }, 100,
                                     "the popup's end"));
    }

    // The HUD's label and digits drawn since the calls were cleared (the popup draws its own
    // icon higher up, next to the player).
    struct GrazeDrawn
    {
        int64_t frame;
        double sprite, frameIndex, dx, alpha;
    };
    std::vector<GrazeDrawn> GrazeDraws(double dy)
    {
        const double x = HudReal("x"), y = HudReal("y");
        std::vector<GrazeDrawn> drawn;
        for (const GameHarnessCall& call : harness.Calls("draw_sprite_ext"))
            if (call.args[3].real == y + dy)
                drawn.push_back({call.frame, call.args[0].real, call.args[1].real, call.args[2].real - x,
                                 call.args[8].real});
        return drawn;
    }
    std::vector<GrazeDrawn> GrazeLabels() { return GrazeDraws(64); }
    std::vector<GrazeDrawn> GrazeDigits() { return GrazeDraws(60); }
};

TEST_F(GaugeGrazeStage, TheLabelSlidesInOverTenStepsHoldsAndSlidesOutUntilItIsOff)
{
    harness.ClearCalls();
    GrazeHandOver(0, 1);
    ASSERT_EQ(HudReal("graze_vision"), 1);
    // The hand-over comes after the HUD's step: its frame draws the label hidden, at alpha 0.
    std::vector<GrazeDrawn> labels = GrazeLabels();
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].dx, -18);
    EXPECT_EQ(labels[0].alpha, 0);
    EXPECT_EQ(labels[0].sprite, 133);
    EXPECT_EQ(labels[0].frameIndex, 0);

    harness.ClearCalls();
    Step(120);
    labels = GrazeLabels();
    ASSERT_EQ(labels.size(), 98u) << "shown for 98 steps, off in the 99th";
    for (size_t i = 0; i < labels.size(); ++i)
    {
        const double life = static_cast<double>(i) + 1;
        const double count = life < 10 ? life : (life < 90 ? 10 : 99 - life);
        EXPECT_NEAR(labels[i].dx, -18 + 6.4 * count, 1e-9) << life;
        EXPECT_NEAR(labels[i].alpha, count * 0.1, 1e-9) << life;
    }
    EXPECT_NEAR(labels[9].dx, 46, 1e-9) << "in after ten steps";
    EXPECT_EQ(HudReal("graze_vision"), 0);
    EXPECT_EQ(HudReal("graze_life"), 0);
    EXPECT_EQ(HudReal("graze_count"), 0);
}

TEST_F(GaugeGrazeStage, ThePauseDoesNotStopIt)
{
    GrazeHandOver(0, 1);
    TapPause();
    ASSERT_EQ(harness.Get("input_task", "pause"), GameHarnessValue(1));
    Step(20);
    EXPECT_EQ(HudReal("graze_life"), 21);
    EXPECT_EQ(HudReal("graze_count"), 10);
    Step(80);
    EXPECT_EQ(HudReal("graze_vision"), 0) << "off within the pause";
}

TEST_F(GaugeGrazeStage, TheDigitsStandSevenPixelsApartInTheKindsSprite)
{
    struct
    {
        double kind;
        double label, labelFrame, digits;
        double china;
    } const cases[] = {{0, 133, 0, 135, 0}, {1, 133, 1, 136, 0}, {0, 134, 0, 135, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.kind * 10 + c.china);
        harness.SetGlobal("steam_china", c.china);
        GrazeHandOver(c.kind, 123);
        EXPECT_EQ(HudReal("graze_vision"), c.kind + 1);
        Step(10);
        harness.ClearCalls();
        Step();
        const std::vector<GrazeDrawn> labels = GrazeLabels();
        ASSERT_EQ(labels.size(), 1u);
        EXPECT_EQ(labels[0].sprite, c.label);
        EXPECT_EQ(labels[0].frameIndex, c.labelFrame);
        const std::vector<GrazeDrawn> digits = GrazeDigits();
        ASSERT_EQ(digits.size(), 3u);
        for (size_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(digits[i].sprite, c.digits);
            EXPECT_EQ(digits[i].frameIndex, static_cast<double>(i) + 1);
            EXPECT_NEAR(digits[i].dx, 3 + 64 + 7 * static_cast<double>(i), 1e-9);
            EXPECT_EQ(digits[i].alpha, 1);
        }
        Step(100);
        ASSERT_EQ(HudReal("graze_vision"), 0);
    }
    harness.SetGlobal("steam_china", 0);
}

TEST_F(GaugeGrazeStage, EveryDecimalDigitOfTheNumberIsDrawnZeroIncluded)
{
    struct
    {
        double number;
        std::vector<double> digits;
    } const cases[] = {{0, {0}}, {1000, {1, 0, 0, 0}}, {90, {9, 0}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.number);
        GrazeHandOver(0, c.number);
        EXPECT_EQ(HudReal("graze_number"), c.number);
        Step(10);
        harness.ClearCalls();
        Step();
        std::vector<double> digits;
        for (const GrazeDrawn& digit : GrazeDigits())
        {
            EXPECT_NEAR(digit.dx, 67 + 7 * static_cast<double>(digits.size()), 1e-9);
            digits.push_back(digit.frameIndex);
        }
        EXPECT_EQ(digits, c.digits);
        Step(100);
        ASSERT_EQ(HudReal("graze_vision"), 0);
    }
}

TEST_F(GaugeGrazeStage, ALaterPopupChangesNumberAndKindButNotTheShowing)
{
    GrazeHandOver(0, 4);
    Step(40);
    const double life = HudReal("graze_life");
    GrazeHandOver(1, 9, 50);
    EXPECT_EQ(HudReal("graze_vision"), 2);
    EXPECT_EQ(HudReal("graze_number"), 9);
    EXPECT_EQ(HudReal("graze_life"), life + 11) << "the second popup's own steps";
    // It goes off 99 steps after the first hand-over, as it would have.
    Step(static_cast<int64_t>(98 - HudReal("graze_life")));
    EXPECT_EQ(HudReal("graze_vision"), 2);
    Step();
    EXPECT_EQ(HudReal("graze_vision"), 0);
}

TEST_F(GaugeGrazeStage, CharactersThatAreNoDigitsDrawNothing)
{
    GrazeHandOver(0, 1);
    Step(10);
    struct
    {
        const char* number;
        std::vector<double> shown; // each drawn digit's place after the first's and its value
    } const cases[] = {{"4a-7", {0, 4, 21, 7}}, {" 5.", {7, 5}}, {"", {}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.number);
        SetHud("graze_number", c.number);
        harness.ClearCalls();
        Step();
        std::vector<double> shown;
        for (const GrazeDrawn& digit : GrazeDigits())
        {
            shown.push_back(digit.dx - 67);
            shown.push_back(digit.frameIndex);
        }
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(GrazeLabels().size(), 1u);
    }
}
} // namespace
#endif
