// The HUD's status panel in the stand-in's test stage: regeneration and what stops it, the
// limits of HP, MP, money and gems, the numbers drawn, the HP damage trail, and values that
// are not numbers.
#include <cmath>
#include <string>
#include <vector>

#include "tests/support/TestHudStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class GaugeStatusStage : public TestHudStage
{
  protected:
    void SetUp() override { BootHud({"draw_text", "draw_sprite_ext"}); }
};

TEST_F(GaugeStatusStage, MagicRegeneratesWithTheLevelAndGemsUnlessInputIsLockedOrPaused)
{
    harness.SetGlobal("mp", 50);
    Step();
    EXPECT_NEAR(GlobalReal("mp"), 50.0105, 1e-9) << "level 1, no gems";

    // Level 10 (raised one level a step, then the freeze lets go) with 1,000 gems of kind 1.
    harness.SetGlobal("experience", 870);
    Step(100);
    ASSERT_EQ(HudReal("player_level"), 10);
    ASSERT_EQ(harness.Get("input_task", "pause"), GameHarnessValue(0));
    harness.SetGlobal("juel01", 1000);
    harness.SetGlobal("mp", 50);
    Step();
    EXPECT_NEAR(GlobalReal("mp"), 50.019, 1e-9);

    harness.Set("input_task", "ignore_A", 1);
    Step(3);
    EXPECT_NEAR(GlobalReal("mp"), 50.019, 1e-9) << "input locked";
    harness.Set("input_task", "ignore_A", 0);
    TapPause();
    Step(3);
    EXPECT_NEAR(GlobalReal("mp"), 50.019, 1e-9) << "paused";
}

TEST_F(GaugeStatusStage, ValuesAreKeptWithinTheirLimits)
{
    struct
    {
        const char* global;
        double value;
        double hpup;
        double kept;
    } const cases[] = {
        {"hp", -3, 0, 0}, {"mp", -3, 0, 0}, {"hp", 130, 2, 120}, {"gold", 100000000, 0, 99999999},
        {"juel03", 12000, 0, 9999},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.global);
        harness.SetGlobal("hpup", c.hpup);
        harness.SetGlobal(c.global, c.value);
        Step();
        EXPECT_EQ(GlobalReal(c.global), c.kept);
    }
    // Gems only in unpaused steps; money and HP also while paused.
    TapPause();
    harness.SetGlobal("juel00", 12000);
    harness.SetGlobal("gold", 100000000);
    Step(2);
    EXPECT_EQ(GlobalReal("juel00"), 12000);
    EXPECT_EQ(GlobalReal("gold"), 99999999);
    TapPause();
    EXPECT_EQ(GlobalReal("juel00"), 9999);
}

TEST_F(GaugeStatusStage, TheNumbersShowWholeValuesWithLeadingZeros)
{
    harness.SetGlobal("hp", 5.7);
    harness.SetGlobal("mp", 42);
    harness.SetGlobal("gold", 1234);
    harness.ClearCalls();
    Step();
    EXPECT_EQ(TextsAt(60, 8), std::vector<std::string>{"005"});
    EXPECT_EQ(TextsAt(60, 20), std::vector<std::string>{"042"});
    EXPECT_EQ(TextsAt(214, 8), std::vector<std::string>{"00001234"});
    EXPECT_EQ(TextsAt(11, 5).size(), 1u) << "the frame rate";
}

TEST_F(GaugeStatusStage, AfterALossTheTrailWaitsThenRunsDownOneAStep)
{
    harness.SetGlobal("juel05", 0);
    harness.SetGlobal("hp", 100);
    Step(2);
    ASSERT_EQ(HudReal("hp_impact"), 100);
    harness.SetGlobal("hp", 60);
    Step(179);
    EXPECT_EQ(HudReal("hp_impact"), 100);
    Step();
    EXPECT_EQ(HudReal("hp_impact"), 99);
    Step(39);
    EXPECT_EQ(HudReal("hp_impact"), 60);
    // A rise lifts it at once.
    harness.SetGlobal("hp", 80);
    Step();
    EXPECT_EQ(HudReal("hp_impact"), 80);
}

TEST_F(GaugeStatusStage, ValuesThatAreNotNumbersNeitherStopTheClampsNorTheDraw)
{
    for (const char* global : {"hp", "mp"})
    {
        harness.SetGlobal(global, std::nan(""));
        Step(3);
        EXPECT_TRUE(harness.Running()) << global;
        harness.SetGlobal(global, 50);
        Step();
    }
}
} // namespace
#endif
