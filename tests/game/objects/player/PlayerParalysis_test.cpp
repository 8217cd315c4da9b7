// Time paralysis on the test stage with the HUD: a poison hit charges the time gauge, what the
// gauge cannot pay becomes debt, and the paralysis runs in 15-step windows until the debt is
// paid.
#include <vector>

#include "tests/support/TestHudStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class PlayerParalysisStage : public TestHudStage
{
  protected:
    void SetUp() override
    {
        onStage = [this] { SetPlayer("p_button_down", 0); };
        BootHud({"audio_play_sound"});
        if (HasFatalFailure()) return;
        Step();
        // The input object ignoring input holds the gauge's refill: the stock is what the
        // poison leaves.
        harness.Set("input_task", "ignore_A", 1);
    }
    void Clear()
    {
        for (const char* name : {"time_paralyze", "time_paralyze_on", "time_paralyze_count", "time_paralize_eguri"})
            SetPlayer(name, 0);
        harness.ClearCalls();
    }
    // A poison hazard touches the player in the next step.
    void Poison() { SetPlayer("time_paralyze_on", 1); }
};

TEST_F(PlayerParalysisStage, APoisonHitChargesTheGaugeAndLastsUntilTheDebtIsPaid)
{
    struct
    {
        double stock;
        double stockAfter, debt;
        int lasts; // the step of the hit is step 1; paralysis is over after this step
    } const cases[] = {
        {50, 20, 0, 15},
        {10, 0, 20, 120},
        {0, 0, 30, 195},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stock);
        Clear();
        SetHud("time_stop_count", c.stock);
        Poison();
        Step();
        EXPECT_NEAR(HudReal("time_stop_count"), c.stockAfter, 1e-9);
        EXPECT_NEAR(PlayerReal("time_paralize_eguri"), c.debt > 0 ? c.debt - 0.1666666 : 0, 1e-9);
        EXPECT_EQ(PlayerReal("time_paralyze"), 1);
        EXPECT_EQ(PlayerReal("time_paralyze_on"), 0);
        EXPECT_EQ(CallsWith("audio_play_sound", 65).size(), 1u);
        EXPECT_EQ(harness.Get("player_vision", "dmage_shockwave").real, 4);
        int step = 1;
        while (PlayerReal("time_paralyze") == 1 && step < 400)
        {
            Step();
            ++step;
            // The debt never leaves 0 ... 100.
            ASSERT_GE(PlayerReal("time_paralize_eguri"), 0);
        }
        EXPECT_EQ(step, c.lasts);
        EXPECT_EQ(PlayerReal("time_paralyze_count"), 0);
        EXPECT_EQ(PlayerReal("time_paralize_eguri"), 0);
    }
}

TEST_F(PlayerParalysisStage, TheDebtIsCappedAtAHundredInTheStepOfTheHit)
{
    Clear();
    SetPlayer("time_paralize_eguri", 95);
    SetHud("time_stop_count", 0);
    Poison();
    Step();
    EXPECT_EQ(PlayerReal("time_paralize_eguri"), 100);
    // A far larger shortfall is capped too.
    Clear();
    SetHud("time_stop_count", -500);
    Poison();
    Step();
    EXPECT_EQ(PlayerReal("time_paralize_eguri"), 100);
    EXPECT_EQ(HudReal("time_stop_count"), 0);
}

TEST_F(PlayerParalysisStage, PoisonOnEveryStepChargesOncePerWindow)
{
    Clear();
    SetHud("time_stop_count", 100);
    std::vector<double> stock;
    for (int i = 0; i < 16; ++i)
    {
        Poison();
        Step();
        stock.push_back(HudReal("time_stop_count"));
    }
    // Steps 1 to 15 are one window; the 16th opens the next.
    EXPECT_EQ(stock.front(), 70);
    EXPECT_EQ(stock[14], 70);
    EXPECT_EQ(stock[15], 40);
    EXPECT_EQ(CallsWith("audio_play_sound", 65).size(), 2u);
}

// Without the HUD's gauge a poison hit paralyses for a window without charging anything.
TEST_F(PlayerParalysisStage, WithoutAGaugeTheHitParalysesWithoutADebt)
{
    harness.Destroy(harness.FirstInstance("gauge"));
    Clear();
    Poison();
    Step();
    EXPECT_EQ(PlayerReal("time_paralyze"), 1);
    EXPECT_EQ(PlayerReal("time_paralize_eguri"), 0);
    EXPECT_EQ(CallsWith("audio_play_sound", 65).size(), 1u);
    Step(14);
    EXPECT_EQ(PlayerReal("time_paralyze"), 0);
}
} // namespace
#endif
