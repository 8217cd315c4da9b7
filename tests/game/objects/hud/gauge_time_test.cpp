// The HUD's time-stop gauge in the stand-in's test stage: the stock's start, its drain during a
// stop after the first 40 steps with a tick every whole unit, action costs and their markers,
// costs dropped outside a stop, the number that follows the stock, the full event, and the
// mode indicator that keeps turning while the game is paused.
#include <utility>
#include <vector>

#include "tests/support/TestHudStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class GaugeTimeStage : public TestHudStage
{
  protected:
    void SetUp() override { BootHud({"audio_play_sound", "instance_create_depth"}); }

    double Full() { return 85 + 15 * GlobalReal("exitem_B"); }
    // The player's own time stop: `pause` set, and the player's step counting the stop's
    // steps (`count` follows it).
    void StopTime(int64_t steps, int64_t& count)
    {
        SetPlayer("pause", 1);
        SetPlayer("pause_ivent_count", static_cast<double>(count));
        for (int64_t i = 0; i < steps; ++i)
        {
            Step();
            ++count;
            ASSERT_EQ(PlayerReal("pause_ivent_count"), count);
        }
    }
};

TEST_F(GaugeTimeStage, TheStockStartsFullAndAStopDrainsItAfterItsFirstFortySteps)
{
    EXPECT_EQ(HudReal("time_stop_count"), Full());
    EXPECT_EQ(HudReal("maxstop"), Full());
    int64_t count = 0;
    StopTime(39, count);
    EXPECT_EQ(HudReal("time_stop_count"), Full());
    harness.ClearCalls();
    const int64_t drainFrom = harness.Frame() + 1;
    StopTime(21, count);
    EXPECT_NEAR(HudReal("time_stop_count"), Full() - 2.1, 1e-9);
    // A tick for every whole unit spent (the sound is not started again while it still plays).
    const std::vector<int64_t> ticks = FramesWith("audio_play_sound", 95);
    ASSERT_FALSE(ticks.empty());
    EXPECT_EQ(ticks[0], drainFrom + 9);
    for (int64_t tick : ticks)
        EXPECT_TRUE(tick == drainFrom + 9 || tick == drainFrom + 19) << tick;
    EXPECT_EQ(HudReal("time_sound"), Full() - 2);
}

TEST_F(GaugeTimeStage, ACostInAStopMakesTwoMarkersAndCostsOutsideAStopDrop)
{
    harness.SetGlobal("exitem_B", 1);
    Step();
    int64_t count = 0;
    StopTime(1, count);
    harness.ClearCalls();
    const double before = HudReal("time_stop_count");
    SetPlayer("time_decrease", 5);
    const int64_t charged = harness.Frame() + 1;
    StopTime(10, count);
    const std::vector<GameHarnessCall> markers = Made("gauge_down_ob");
    ASSERT_EQ(markers.size(), 2u);
    EXPECT_EQ(markers[0].frame, charged);
    EXPECT_EQ(markers[1].frame, charged + 5);
    EXPECT_EQ(markers[0].args[0].real, HudReal("x") + 288);
    EXPECT_EQ(markers[0].args[1].real, HudReal("y") + 28);
    EXPECT_EQ(markers[0].args[2].real, -900);
    EXPECT_EQ(harness.Get("gauge_down_ob", "sprite_index"), GameHarnessValue(153));
    EXPECT_NEAR(HudReal("time_stop_count"), before - 5, 1e-9) << "no drain in the stop's first 40 steps";
    EXPECT_EQ(HudReal("time_consume"), 0) << "all shown";
    EXPECT_EQ(PlayerReal("time_decrease"), 0);

    // Outside a stop the cost is dropped.
    SetPlayer("pause", 0);
    Step();
    const double stock = HudReal("time_stop_count");
    SetPlayer("time_decrease", 5);
    Step();
    EXPECT_EQ(PlayerReal("time_decrease"), 0);
    EXPECT_NEAR(HudReal("time_stop_count"), stock + 0.1, 1e-9) << "refilled, not charged";
}

TEST_F(GaugeTimeStage, TheNumberFollowsByAtMostOneAndTheRefillAnnouncesTheFullStockOnce)
{
    int64_t count = 0;
    SetPlayer("time_decrease", 5);
    StopTime(1, count);
    SetPlayer("pause", 0);
    harness.ClearCalls();
    double last = HudReal("time_stop_number");
    for (int i = 0; i < 60; ++i)
    {
        Step();
        const double number = HudReal("time_stop_number");
        EXPECT_LE(std::abs(number - last), 1 + 1e-9) << i;
        last = number;
    }
    const std::vector<GameHarnessCall> popups = Made("mini_status");
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0].args[0].real, PlayerReal("x"));
    EXPECT_EQ(popups[0].args[1].real, PlayerReal("y") - 80);
    EXPECT_EQ(popups[0].args[2].real, -500);
    EXPECT_EQ(harness.Get("mini_status", "set_index"), GameHarnessValue(10));
    EXPECT_EQ(FramesWith("audio_play_sound", 35), std::vector<int64_t>{popups[0].frame});
    EXPECT_EQ(FramesWith("audio_play_sound", 163), std::vector<int64_t>{popups[0].frame});
    EXPECT_EQ(HudReal("time_stop_count"), Full());
}

// An MP orb can lift the stock past its maximum; outside a stop the stock is brought back to
// the maximum in every step, also while locked input or a time paralysis holds the refill.
TEST_F(GaugeTimeStage, OutsideAStopTheStockIsCappedEvenWhileItsRefillIsHeld)
{
    const std::pair<const char*, const char*> holds[] = {{"input_task", "ignore_A"},
                                                         {"player", "time_paralyze"}};
    for (const auto& [object, variable] : holds)
    {
        SCOPED_TRACE(variable);
        harness.Set(object, variable, 1);
        SetHud("time_stop_count", Full() + 1);
        Step();
        EXPECT_EQ(HudReal("time_stop_count"), Full());
        harness.Set(object, variable, 0);
    }
}

TEST_F(GaugeTimeStage, TheIndicatorTurnsFromNormalThroughStoppedToSlowAlsoWhilePaused)
{
    Step(40);
    ASSERT_EQ(HudReal("time_stop_vision"), 16);
    SetPlayer("slow", 1);
    Step(15);
    EXPECT_EQ(HudReal("time_stop_vision"), 23.5);
    Step();
    EXPECT_EQ(HudReal("time_stop_vision"), 0);
    TapPause();
    const double stock = HudReal("time_stop_count");
    Step(15);
    EXPECT_EQ(HudReal("time_stop_vision"), 8);
    Step(5);
    EXPECT_EQ(HudReal("time_stop_vision"), 8) << "rests in slow mode";
    EXPECT_EQ(HudReal("time_stop_count"), stock);
}
} // namespace
#endif
