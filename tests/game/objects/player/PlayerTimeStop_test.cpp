// The time stop on the test stage, switched with button 2 through the input object: the start
// (ring at the hand, sounds, the stopped look, the shake, the music paused), the start-up pose
// and its ring countdown, the end (ring, sounds, normal look, the counters ready again), the
// lock without an item of set B, the once-per-press toggle, the request from outside to end a
// stop, the knife refill while time runs, and the counters every object reads.
#include <cmath>
#include <vector>

#include "tests/game/objects/player/TimeStopStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class PlayerTimeStopStage : public TimeStopStage
{
  protected:
    void SetUp() override { BootStop(); }

    bool Stopped() { return PlayerReal("pause") == 1; }
    int Count(const std::vector<double>& sounds, double sound)
    {
        int n = 0;
        for (double s : sounds)
            n += s == sound ? 1 : 0;
        return n;
    }
    // The time stop's sounds started since the calls were last cleared.
    std::vector<double> AllSounds()
    {
        std::vector<double> sounds;
        for (const GameHarnessCall& call : harness.Calls("audio_play_sound"))
            for (double own : {8, 92, 166, 23, 167})
                if (call.args.at(0).real == own) sounds.push_back(own);
        return sounds;
    }
};

TEST_F(PlayerTimeStopStage, AStopStartsHoldsItsStartPoseFor39StepsAndEndsOnTheNextPress)
{
    ASSERT_EQ(PlayerReal("ground_D"), 0);
    const int64_t start = TapStop();
    const double x = PlayerX(), y = PlayerY();
    EXPECT_TRUE(Stopped());
    EXPECT_EQ(PlayerReal("personal"), 1);
    EXPECT_EQ(StopSoundsIn(start), (std::vector<double>{8, 92, 166}));
    const std::vector<GameHarnessCall> rings = Made("ring_effect");
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_EQ(rings[0].frame, start);
    EXPECT_EQ(rings[0].args[0].real, x - 12);
    EXPECT_EQ(rings[0].args[1].real, y - 64);
    EXPECT_EQ(rings[0].args[2].real, -10);
    EXPECT_EQ(BackgroundsIn(start), std::vector<double>{BACKGROUND_STOPPED});
    EXPECT_EQ(harness.Get("audio_task", "bgm_pause"), GameHarnessValue(1));
    EXPECT_NE(harness.Get("scroll", "vertical_shake").real, 0) << "the screen shakes";
    EXPECT_EQ(PlayerReal("pauseon"), 1);
    EXPECT_EQ(PlayerReal("resume"), 0);
    EXPECT_EQ(PlayerReal("pause_ivent_count"), 0);
    EXPECT_EQ(PlayerReal("pause_back_ring"), 40);

    // The start-up: the start pose, the ring winding down, and no later phase (the held right
    // arrow moves nothing).
    Press(KEY_RIGHT, START_UP_STEPS + 1);
    for (int step = 1; step <= START_UP_STEPS; ++step)
    {
        Step();
        EXPECT_EQ(PlayerReal("pause_ivent_count"), step);
        EXPECT_EQ(PlayerReal("pause_back_ring"), 40 - step);
        EXPECT_EQ(Anim(), 36) << step;
        EXPECT_EQ(PlayerX(), x) << step;
    }
    Step(); // step 40 is free
    EXPECT_EQ(PlayerReal("pause_ivent_count"), 40);
    EXPECT_EQ(PlayerReal("pause_back_ring"), 0);
    EXPECT_GT(PlayerX(), x) << "moves from step 40 on";
    Step(2);

    const int64_t end = TapStop();
    EXPECT_FALSE(Stopped());
    EXPECT_EQ(PlayerReal("personal"), 0);
    EXPECT_EQ(StopSoundsIn(end), (std::vector<double>{23, 167}));
    const std::vector<GameHarnessCall> after = Made("ring_effect");
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[1].frame, end);
    EXPECT_EQ(after[1].args[0].real, PlayerX());
    EXPECT_EQ(after[1].args[1].real, PlayerY() - 32);
    EXPECT_EQ(after[1].args[2].real, -10);
    EXPECT_EQ(BackgroundsIn(end), std::vector<double>{BACKGROUND_RUNNING});
    EXPECT_EQ(harness.Get("audio_task", "bgm_pause"), GameHarnessValue(0));
    EXPECT_EQ(PlayerReal("pause_ivent_count"), 0);
    EXPECT_EQ(PlayerReal("pause_back_ring"), 40);
    EXPECT_EQ(PlayerReal("resume"), 1);
    EXPECT_EQ(PlayerReal("pauseon"), 0);
}

TEST_F(PlayerTimeStopStage, OnTheConsolePlatformAStartRumblesThePad)
{
    for (const double os : {0.0, 6.0})
    {
        SCOPED_TRACE(os);
        harness.SetGlobal("OS", os);
        harness.Set("input_task", "swc_shake", 0);
        harness.Set("input_task", "swc_shake_count", 0);
        TapStop();
        ASSERT_TRUE(Stopped());
        // A request of count 30 on the console, its first step played by the input object's
        // end step of the same frame.
        const std::vector<double> rumble = {os == 6 ? 1.0 : 0.0, os == 6 ? 29.0 : 0.0};
        EXPECT_EQ((std::vector<double>{harness.Get("input_task", "swc_shake").real,
                                       harness.Get("input_task", "swc_shake_count").real}),
                  rumble);
        Step(START_UP_STEPS + 2);
        TapStop();
        ASSERT_FALSE(Stopped());
        Step(2);
    }
}

TEST_F(PlayerTimeStopStage, AStopStartedInTheAirHangsWithItsRingAtTheRaisedHand)
{
    Place(800, 700);
    SetPlayer("player_dir", -1);
    Step(3);
    ASSERT_NE(PlayerReal("ground_D"), 0);
    const int64_t start = TapStop();
    const double x = PlayerX(), y = PlayerY();
    const std::vector<GameHarnessCall> rings = Made("ring_effect");
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_EQ(rings[0].frame, start);
    EXPECT_EQ(rings[0].args[0].real, x + 24);
    EXPECT_EQ(rings[0].args[1].real, y - 47);
    for (int step = 1; step <= START_UP_STEPS; ++step)
    {
        Step();
        EXPECT_EQ(Anim(), 41) << step;
        EXPECT_EQ(PlayerY(), y) << "gravity does not run in the start-up";
    }
    Step();
    EXPECT_GT(PlayerY(), y) << "falls from step 40 on";
}

TEST_F(PlayerTimeStopStage, AHeldButtonTogglesOnceAndAPressInTheStartUpIsLost)
{
    Press(KEY_STOP, 80);
    Step(80);
    EXPECT_TRUE(Stopped());
    EXPECT_EQ(Count(AllSounds(), 8), 1);
    EXPECT_EQ(Count(AllSounds(), 23), 0);
    Step(2);

    // A press during the next stop's start-up does nothing; the stop runs on.
    TapStop();
    ASSERT_FALSE(Stopped());
    Step(5);
    TapStop();
    ASSERT_TRUE(Stopped());
    Step(10);
    TapStop();
    Step(START_UP_STEPS);
    EXPECT_TRUE(Stopped());
}

TEST_F(PlayerTimeStopStage, WithoutAnItemOfSetBTheButtonDoesNothingButARequestStillEnds)
{
    harness.SetGlobal("exitem_B", 0);
    harness.ClearCalls();
    TapStop();
    EXPECT_FALSE(Stopped());
    EXPECT_TRUE(AllSounds().empty());
    EXPECT_TRUE(Made("ring_effect").empty());
    Step();

    // A stop under way (the item lost meanwhile) cannot be ended with the button, but a
    // request from outside still ends it.
    harness.SetGlobal("exitem_B", 1);
    StopPastStartUp();
    harness.SetGlobal("exitem_B", 0);
    TapStop();
    EXPECT_TRUE(Stopped());
    SetPlayer("out_world_resume", 1);
    Step();
    EXPECT_FALSE(Stopped());
    EXPECT_EQ(PlayerReal("out_world_resume"), 0);
}

TEST_F(PlayerTimeStopStage, ARequestToEndNeverStartsAStopAndWaitsOutTheStartUp)
{
    // While time runs the request keeps the press from starting a stop, and is cleared.
    SetPlayer("out_world_resume", 1);
    harness.ClearCalls();
    TapStop();
    EXPECT_FALSE(Stopped());
    EXPECT_TRUE(AllSounds().empty());
    EXPECT_EQ(PlayerReal("out_world_resume"), 0);
    Step();
    EXPECT_FALSE(Stopped()) << "no later effect";

    // Asked for during the start-up, it stays until the first pass after it.
    const int64_t start = TapStop();
    ASSERT_TRUE(Stopped());
    Step(5);
    SetPlayer("out_world_resume", 1);
    Step(START_UP_STEPS - 5);
    EXPECT_EQ(harness.Frame(), start + START_UP_STEPS);
    EXPECT_TRUE(Stopped());
    EXPECT_EQ(PlayerReal("out_world_resume"), 1);
    Step();
    EXPECT_FALSE(Stopped());
    EXPECT_EQ(StopSoundsIn(harness.Frame()), (std::vector<double>{23, 167}));
    EXPECT_EQ(PlayerReal("out_world_resume"), 0);
}

TEST_F(PlayerTimeStopStage, TheKnifeStockRefillsOnEveryStepWhileTimeRunsOnly)
{
    harness.SetGlobal("exitem_A", 2);
    SetPlayer("knife_total", 3);
    Step();
    EXPECT_EQ(PlayerReal("knife_total"), 24);

    StopPastStartUp();
    for (const auto& [set, after] : {std::pair{5.0, 5.0}, std::pair{-3.0, 0.0}})
    {
        SetPlayer("knife_total", set);
        Step();
        EXPECT_EQ(PlayerReal("knife_total"), after) << set;
    }
    // The step that ends the stop refills before the end: the next one refills.
    TapStop();
    EXPECT_EQ(PlayerReal("knife_total"), 0);
    Step();
    EXPECT_EQ(PlayerReal("knife_total"), 24);
}

TEST_F(PlayerTimeStopStage, WithoutAnInputObjectTheStopNeitherStartsNorEnds)
{
    // With no input object the button copies stay as they were: a fresh press is left in
    // them to show that the switch itself is closed. The HUD, which reads the input object,
    // goes too.
    harness.Destroy(harness.FirstInstance("gauge"));
    harness.Destroy(harness.FirstInstance("input_task"));
    SetPlayer("p_button02_count", 1);
    const double resume = PlayerReal("resume");
    SetPlayer("out_world_resume", 1);
    Step();
    EXPECT_FALSE(Stopped());
    EXPECT_EQ(PlayerReal("resume"), resume + 2) << "the counters still advance";
    EXPECT_EQ(PlayerReal("out_world_resume"), 0) << "the request is still cleared";
}

// Steps run object by object: a seesaw plank steps after the player. It keeps its animation
// speed through a stop, saving it when it sees `pauseon` at 1 and giving it back when it sees
// `resume` at 1: seeing `pauseon` 1 twice would save the stopped speed 0, never seeing it
// would give back 1, never seeing `resume` 1 would leave 0. An object that steps before the
// player sees, in each step, the value the player's last step left: 1 only in the step after
// the switch, as the values between the steps show.
TEST_F(PlayerTimeStopStage, EveryObjectSeesTheFirstStoppedAndTheFirstRunningStepOnce)
{
    const int32_t plank = harness.Create("sloop_test_ob", 1100, 800);
    SetOf(plank, "image_speed", 0.75);
    Step();
    EXPECT_EQ(PlayerReal("pauseon"), 0);
    TapStop();
    EXPECT_EQ(PlayerReal("pauseon"), 1);
    Step();
    EXPECT_EQ(PlayerReal("pauseon"), 2) << "a start-up step counts once";
    Step(START_UP_STEPS - 1);
    EXPECT_EQ(PlayerReal("pauseon"), 40);
    Step();
    EXPECT_EQ(PlayerReal("pauseon"), 42) << "a whole step counts twice";
    EXPECT_EQ(RealOf(plank, "image_speed"), 0);

    EXPECT_EQ(PlayerReal("resume"), 0);
    TapStop();
    EXPECT_EQ(PlayerReal("resume"), 1);
    Step();
    EXPECT_EQ(PlayerReal("resume"), 3);
    EXPECT_EQ(RealOf(plank, "image_speed"), 0.75);
}
} // namespace
#endif
