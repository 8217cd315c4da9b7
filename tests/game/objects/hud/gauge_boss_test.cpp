// The HUD's boss gauge in the stand-in's test stage, with bosses that do nothing of their own
// (healths a fighting boss would answer by its defeat are shown on one that does not fight)
// and the fight announced as the stage controllers announce it: the bar and trail growing in,
// the trail's wait and fall, the number, the table's order, the pause, and health that is not
// a usable number.
#include <cmath>
#include <string>
#include <vector>

#include "tests/support/TestHudStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class GaugeBossStage : public TestHudStage
{
  protected:
    void SetUp() override
    {
        BootHud({"draw_rectangle", "draw_text", "draw_set_colour", "make_colour_rgb"});
        RemovePlacedEnemies();
    }

    // A boss of the table that does nothing itself, its health written.
    int32_t BossMake(const char* object, double health)
    {
        const int32_t boss = harness.Create(object, 0, 0);
        EXPECT_NE(boss, NOONE) << object;
        BossHealth(object, health);
        return boss;
    }
    void BossHealth(const char* object, const GameHarnessValue& health) { harness.Set(object, "enemy_hp", health); }
    void BossFightOn() { SetHud("boss_mode", 1); }

    // The left ends of the rectangles drawn since the calls were cleared that end at the bar's
    // right end on the bar's rows: the trail, then the bar, in each frame.
    std::vector<double> BossBarLefts()
    {
        const double x = HudReal("x"), y = HudReal("y");
        std::vector<double> lefts;
        for (const GameHarnessCall& call : harness.Calls("draw_rectangle"))
            if (call.args[1].real == y + 8 && call.args[2].real == x + 515 && call.args[3].real == y + 13)
                lefts.push_back(call.args[0].real);
        return lefts;
    }
    // The trail's and the bar's lengths drawn in the one frame run.
    struct BossLengths
    {
        double trail, bar;
    };
    BossLengths BossStepLengths()
    {
        harness.ClearCalls();
        Step();
        const std::vector<double> lefts = BossBarLefts();
        EXPECT_EQ(lefts.size(), 2u);
        if (lefts.size() != 2) return {-1, -1};
        const double right = HudReal("x") + 515;
        return {right - lefts[0], right - lefts[1]};
    }
    std::vector<std::string> BossNumbers() { return TextsAt(326, 8); }
};

TEST_F(GaugeBossStage, TheBarAndTrailGrowInOverAHundredStepsToTheirFullLength)
{
    BossMake("QVenemy_0_08", 1000);
    BossFightOn();
    for (int step = 1; step <= 100; ++step)
    {
        const BossLengths lengths = BossStepLengths();
        EXPECT_NEAR(lengths.bar, 167 * step * 0.01, 1e-9) << step;
        EXPECT_NEAR(lengths.trail, lengths.bar, 1e-9) << step;
    }
    EXPECT_EQ(HudReal("boss_count"), 100);
    Step(20);
    const BossLengths full = BossStepLengths();
    EXPECT_NEAR(full.bar, 167, 1e-9) << "it stays at its full length";
    EXPECT_EQ(HudReal("boss_count"), 100);

    // A later fight does not grow in again.
    SetHud("boss_mode", 0);
    harness.ClearCalls();
    Step(3);
    EXPECT_TRUE(BossBarLefts().empty()) << "nothing while no fight is on";
    EXPECT_TRUE(BossNumbers().empty());
    BossFightOn();
    EXPECT_NEAR(BossStepLengths().bar, 167, 1e-9);
}

TEST_F(GaugeBossStage, TheTrailBlinksRedAndTheBarCyclesThroughTheHues)
{
    BossMake("QVenemy_0_08", 1000);
    BossFightOn();
    Step(10);
    harness.ClearCalls();
    Step();
    const double anim = HudReal("anim");
    const double right = HudReal("x") + 515;
    // The colours set before the trail, and the hue made before the bar.
    std::vector<double> colours;
    std::vector<GameHarnessValue> hue;
    int rectangles = 0;
    for (const GameHarnessCall& call : harness.Calls())
    {
        if (call.name == "draw_set_colour" && rectangles == 0) colours.push_back(call.args[0].real);
        if (call.name == "make_colour_rgb") hue = call.args;
        if (call.name == "draw_rectangle" && call.args[2].real == right && ++rectangles == 2) break;
    }
    ASSERT_EQ(rectangles, 2);
    ASSERT_FALSE(colours.empty());
    const double blink = HudReal("impact_gauge_anim") >= 2 ? 128 : 255;
    EXPECT_EQ(colours.back(), blink) << "the trail in the blink colour";
    ASSERT_EQ(hue.size(), 3u);
    const double phases[] = {0, 120, 240};
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(hue[i].real, std::floor(128 + 127 * std::sin((2 * anim + phases[i]) * 0.0174532925))) << i;
}

TEST_F(GaugeBossStage, AHitLeavesTheTrailStandingFor180StepsThenItFallsToTheBarInTenSteps)
{
    BossMake("QVenemy_0_08", 1000);
    BossFightOn();
    Step(100);
    BossHealth("QVenemy_0_08", 900);
    // The hit's step is the first of the 180.
    for (int step = 1; step < 180; ++step)
    {
        Step();
        ASSERT_EQ(HudReal("enemy_hp_impact"), 1) << step;
    }
    EXPECT_NEAR(HudReal("boss_hp"), 0.9, 1e-12);
    const BossLengths first = BossStepLengths();
    EXPECT_NEAR(first.trail, 167 * 0.99, 1e-9) << "the first fall, in the 180th step";
    EXPECT_NEAR(first.bar, 167 * 0.9, 1e-9);
    Step(9);
    EXPECT_NEAR(HudReal("enemy_hp_impact"), 0.9, 1e-9) << "at the bar after ten falls";
    for (int step = 1; step <= 20; ++step)
    {
        Step();
        ASSERT_NEAR(HudReal("enemy_hp_impact"), 0.9, 1e-9) << "and no lower, " << step;
    }
}

TEST_F(GaugeBossStage, ASecondHitRestartsTheWait)
{
    BossMake("QVenemy_0_08", 1000);
    BossFightOn();
    Step(100);
    BossHealth("QVenemy_0_08", 900);
    Step(100);
    BossHealth("QVenemy_0_08", 800);
    Step(179);
    EXPECT_EQ(HudReal("enemy_hp_impact"), 1) << "179 steps after the second hit";
    Step();
    EXPECT_NEAR(HudReal("enemy_hp_impact"), 0.99, 1e-9);
}

TEST_F(GaugeBossStage, TheNumberIsTheWholeHealthPaddedToFiveCharacters)
{
    struct
    {
        double health;
        const char* shown;
    } const cases[] = {
        {1000, "01000"}, {12000, "12000"}, {0, "00000"}, {999.6, "00999"}, {-3, "000-3"},
    };
    // The game paused, so that the boss's own step (which runs its defeat at no health) holds
    // while the HUD goes on drawing.
    BossMake("QVenemy_0_1a", 1000);
    BossFightOn();
    TapPause();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.shown);
        BossHealth("QVenemy_0_1a", c.health);
        harness.ClearCalls();
        Step();
        EXPECT_EQ(BossNumbers(), std::vector<std::string>{c.shown});
    }
}

TEST_F(GaugeBossStage, WithTwoBossesTheLaterRowWinsAndBothNumbersAreDrawn)
{
    BossMake("QVenemy_0_12", 1500);
    BossMake("QVenemy_0_08", 500);
    BossFightOn();
    harness.ClearCalls();
    Step();
    EXPECT_EQ(HudReal("boss_hp"), 0.75) << "1500 of boss 0_12's 2000";
    EXPECT_EQ(BossNumbers(), (std::vector<std::string>{"00500", "01500"})) << "in the table's order";

    // Once no boss of the table is left the bar keeps its length and no number shows.
    Step(100);
    harness.Destroy(harness.FirstInstance("QVenemy_0_08"));
    harness.Destroy(harness.FirstInstance("QVenemy_0_12"));
    const BossLengths after = BossStepLengths();
    EXPECT_NEAR(after.bar, 167 * 0.75, 1e-9);
    EXPECT_TRUE(BossNumbers().empty());
    EXPECT_EQ(HudReal("boss_hp"), 0.75);
}

TEST_F(GaugeBossStage, ABossThatHasNotSetItsHealthCountsAsAbsent)
{
    // The second boss's health reads undefined, as before its Create has set it.
    BossMake("QVenemy_0_08", 500);
    ASSERT_NE(harness.Create("QVenemy_0_1a", 0, 0), NOONE);
    BossFightOn();
    BossHealth("QVenemy_0_1a", GameHarnessValue());
    harness.ClearCalls();
    Step();
    EXPECT_EQ(HudReal("boss_hp"), 0.5);
    EXPECT_EQ(BossNumbers(), std::vector<std::string>{"00500"});
}

TEST_F(GaugeBossStage, TheStepFollowsABossWithoutAFightAndThePauseHoldsEverything)
{
    BossMake("QVenemy_0_3a", 3000);
    Step();
    EXPECT_EQ(HudReal("boss_hp"), 0.5) << "followed while no fight is on";
    EXPECT_EQ(HudReal("boss_count"), 0);

    BossFightOn();
    Step(50);
    TapPause();
    const double count = HudReal("boss_count");
    const double trailCount = HudReal("enemy_hp_impact_count");
    BossHealth("QVenemy_0_3a", 1500);
    harness.ClearCalls();
    Step(20);
    EXPECT_EQ(HudReal("boss_count"), count);
    EXPECT_EQ(HudReal("boss_hp"), 0.5);
    EXPECT_EQ(HudReal("enemy_hp_impact_count"), trailCount);
    EXPECT_EQ(BossBarLefts().size(), 40u) << "drawn in every paused frame";
    TapPause();
    EXPECT_EQ(HudReal("boss_hp"), 0.25);
}

TEST_F(GaugeBossStage, HealthThatIsNotANumberOrHugeNeverStopsTheGame)
{
    BossMake("QVenemy_0_1a", 12000);
    BossFightOn();
    Step(100);
    TapPause(); // the boss's own step, which runs its defeat at no health, holds
    for (const double health : {std::nan(""), 1e300, -1e300, HUGE_VAL})
    {
        SCOPED_TRACE(health);
        BossHealth("QVenemy_0_1a", health);
        harness.ClearCalls();
        Step(3);
        ASSERT_TRUE(harness.Running());
        EXPECT_EQ(BossNumbers().size(), 3u);
    }
    // A usable health again brings the bar back.
    BossHealth("QVenemy_0_1a", 12000);
    EXPECT_NEAR(BossStepLengths().bar, 167, 1e-9);
}
} // namespace
#endif
