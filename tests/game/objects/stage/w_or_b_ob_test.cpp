// The switch orb: the player's touch flips the gate state with sounds 64 and 72, the orb is
// locked until she has left it after 20 steps, every orb turns half a revolution to follow
// the state; during a time stop only a nonstop orb works, after 40 steps, writing the pending
// value that becomes the state when time runs again; the ring and the glow it draws.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/game/objects/stage/Stage05GateStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class SwitchOrbStage : public Stage05GateStage
{
  protected:
    void SetUp() override
    {
        BootGates();
        if (HasFatalFailure()) return;
        orbX = px + 100;
        orbY = py - 24; // at the player's middle when she stands below it
    }
    int32_t Orb(double x, bool nonstop = false)
    {
        const int32_t orb = PlaceGimmick("w_or_b_ob", x, orbY, 400);
        if (nonstop) SetOf(orb, "nonstop", 1);
        return orb;
    }
    void Touch() { SetPlayer("x", orbX); }
    void Leave() { SetPlayer("x", px - 100); }
    // The frame drawn (the animation may have moved the index by a fraction before the first step).
    double Frame(int32_t orb) { return std::floor(RealOf(orb, "image_index")); }
    // The calls of the frame just run, in order, of the listed built-ins.
    std::vector<GameHarnessCall> Sequence(const std::vector<std::string>& names) { return DrawsNow(names); }
    double orbX = 0, orbY = 0;
};

TEST_F(SwitchOrbStage, ATouchFlipsTheStateOnceWithItsSoundsAndEveryOrbTurnsToShowIt)
{
    const int32_t orb = Orb(orbX);
    const int32_t second = Orb(orbX + 100);
    Step();
    EXPECT_EQ(Frame(orb), 0);
    Touch();
    Step();
    EXPECT_EQ(State(), 1);
    EXPECT_EQ(SoundsIn(harness.Frame()), (std::vector<double>{64, 72}));
    EXPECT_EQ(RealOf(orb, "switch_on"), 1);
    // The half turn: 18 degrees a step, the new frame shown once it has run its 10 steps.
    for (int i = 1; i < 10; ++i)
    {
        EXPECT_EQ(RealOf(orb, "image_angle"), 18 * i) << i;
        EXPECT_EQ(Frame(orb), 0);
        Step();
    }
    EXPECT_EQ(RealOf(orb, "image_angle"), 0);
    EXPECT_EQ(Frame(orb), 1);
    EXPECT_EQ(RealOf(second, "w_or_b_switch"), 1) << "the other orb follows the state";
    Step(); // in the step after the switch when it steps before the touched orb
    EXPECT_EQ(Frame(second), 1);
    EXPECT_EQ(RealOf(second, "w_or_b_switch"), 1);

    // Standing on it does not switch it back; leaving it after the lock rearms it.
    Step(40);
    EXPECT_EQ(State(), 1);
    EXPECT_EQ(RealOf(orb, "switch_on"), 1);
    Leave();
    Step();
    EXPECT_EQ(RealOf(orb, "switch_on"), 0);
    Touch();
    Step();
    EXPECT_EQ(State(), 0);
    EXPECT_EQ(FramesWith("audio_play_sound", 64).size(), 2u);
}

TEST_F(SwitchOrbStage, ALeavingPlayerRearmsItOnlyAfterTwentyStepsAndACrouchingOnePassesUnder)
{
    const int32_t orb = Orb(orbX);
    Touch();
    Step();
    Leave();
    Step(19); // 19 steps counted: still locked
    EXPECT_EQ(RealOf(orb, "switch_on"), 1);
    Step();
    EXPECT_EQ(RealOf(orb, "switch_on"), 0);

    // Crouching under an orb whose origin lies 12 pixels or more above her feet: no switch.
    SetOf(orb, "y", py - 12);
    Press(KEY_DOWN, 30);
    Step(5);
    ASSERT_EQ(PlayerReal("crouchdown"), 1);
    Touch();
    Step(3);
    EXPECT_EQ(State(), 1);
    EXPECT_EQ(FramesWith("audio_play_sound", 64).size(), 1u);
}

TEST_F(SwitchOrbStage, InATimeStopOnlyANonstopOrbWorksAfterFortyStepsAndItsSwitchWaitsForTime)
{
    const int32_t plain = Orb(orbX - 40);
    const int32_t nonstop = Orb(orbX, true);
    const int32_t follower = Orb(orbX + 100, true);
    Step();
    EXPECT_EQ(RealOf(nonstop, "sprite_index"), 809);
    TapStop();
    Touch();
    // While pause_ivent_count is under 40 nothing switches.
    harness.RunUntil([&] { return PlayerReal("pause") == 1 && PlayerReal("pause_ivent_count") >= 38; }, 80,
                     "the stop's 38th step");
    EXPECT_EQ(State(), 0);
    harness.RunUntil([&] { return PlayerReal("pause_ivent_count") >= 40; }, 5, "the stop's 40th step");
    EXPECT_EQ(State(), 3) << "switched to state 1, pending, in the step the count reaches 40";
    RunPastStopOpening();
    EXPECT_EQ(RealOf(nonstop, "w_or_b_switch"), 1);
    EXPECT_EQ(RealOf(plain, "w_or_b_switch"), 0) << "the ordinary orb is held by the stop";
    Step(15);
    EXPECT_EQ(Frame(nonstop), 1);
    EXPECT_EQ(RealOf(follower, "w_or_b_switch"), 1) << "another nonstop orb shows the pending state";
    EXPECT_EQ(State(), 3);
    // The nonstop orb is drawn plainly with its additive glow between additive and normal
    // blending; the plain one through shader 1 (one shader less once it is nonstop too).
    const std::vector<GameHarnessCall> calls = Sequence({"gpu_set_blendmode", "draw_sprite_ext"});
    size_t glow = 0;
    while (glow < calls.size() &&
           !(calls[glow].name == "draw_sprite_ext" && calls[glow].args.at(0).real == 810))
        ++glow;
    ASSERT_GT(glow, 0u);
    ASSERT_LT(glow + 1, calls.size());
    EXPECT_EQ(calls[glow - 1].name, "gpu_set_blendmode");
    EXPECT_EQ(calls[glow - 1].args.at(0).real, 1);
    EXPECT_EQ(calls[glow + 1].name, "gpu_set_blendmode");
    EXPECT_EQ(calls[glow + 1].args.at(0).real, 0);
    const double clock = harness.Get("stage_task", "count").real;
    EXPECT_NEAR(calls[glow].args.at(8).real, 0.75 + 0.25 * std::sin(5 * clock * 0.0174532925199433), 1e-6);
    const int shaders = CountNow("shader_set", 1);
    SetOf(plain, "nonstop", 1);
    Step();
    EXPECT_EQ(CountNow("shader_set", 1), shaders - 1);
    SetOf(plain, "nonstop", 0);

    // Time runs again: the first orb step settles the state.
    TapStop();
    ASSERT_TRUE(harness.RunUntil([&] { return PlayerReal("pause") == 0; }, 120, "the stop's end"));
    Step();
    EXPECT_EQ(State(), 1);
    Step(12);
    EXPECT_EQ(Frame(plain), 1);
}

TEST_F(SwitchOrbStage, ASwitchBackInATimeStopWritesPendingZeroThatTheNonstopOrbsShowInBlue)
{
    harness.SetGlobal("w_or_b", 1);
    const int32_t nonstop = Orb(orbX, true);
    const int32_t follower = Orb(orbX + 100, true);
    Step();
    ASSERT_EQ(RealOf(nonstop, "w_or_b_switch"), 1);
    TapStop();
    Touch();
    RunPastStopOpening();
    EXPECT_EQ(State(), 2) << "switched to state 0, pending";
    Step();
    EXPECT_EQ(RealOf(nonstop, "w_or_b_switch"), 0);
    EXPECT_EQ(RealOf(follower, "w_or_b_switch"), 0);
    EXPECT_EQ(CountNow("make_colour_rgb", 100), 2) << "blue for state 0, both orbs";
    // An ordinary orb made now takes the pending value itself, held by the stop, and is blue.
    const int32_t late = Orb(orbX - 100);
    Step();
    EXPECT_EQ(RealOf(late, "w_or_b_switch"), 2);
    EXPECT_EQ(CountNow("make_colour_rgb", 100), 3);
}

TEST_F(SwitchOrbStage, TheRingGrowsAndFadesInTheStatesColourAndAFarOrbTakesUpTheStateLater)
{
    const int32_t orb = Orb(orbX);
    const int32_t far = Orb(orbX + 1200);
    Step(30);
    std::vector<GameHarnessCall> circles;
    for (const GameHarnessCall& call : CallsNow("draw_circle"))
        if (call.args.at(0).real == orbX - 1) circles.push_back(call);
    ASSERT_EQ(circles.size(), 1u);
    const double ring = RealOf(orb, "effect_ring");
    EXPECT_EQ(ring, 30);
    EXPECT_EQ(circles[0].args.at(1).real, orbY - 1);
    EXPECT_EQ(circles[0].args.at(2).real, 12 + ring * 0.25);
    EXPECT_EQ(circles[0].args.at(3).real, 1) << "outline";
    EXPECT_EQ(RealOf(far, "effect_ring"), 0) << "out of reach: the far orb does not run";
    EXPECT_EQ(CountNow("make_colour_rgb", 100), 2) << "blue for state 0, both orbs";

    harness.SetGlobal("w_or_b", 1);
    Step(12);
    EXPECT_EQ(Frame(orb), 1);
    EXPECT_EQ(RealOf(far, "w_or_b_switch"), 0);
    EXPECT_EQ(CountNow("make_colour_rgb", 255), 1) << "red for state 1";
    SetOf(far, "x", orbX + 200);
    Step();
    EXPECT_EQ(RealOf(far, "w_or_b_switch"), 1);
    EXPECT_EQ(RealOf(far, "rot"), 1);
    Step(17);
    EXPECT_EQ(RealOf(orb, "effect_ring"), 0) << "the ring starts again after 60 steps";
}

TEST_F(SwitchOrbStage, WhileTheGameIsPausedNothingSwitchesButTheOrbIsDrawn)
{
    const int32_t orb = Orb(orbX);
    TapPause();
    const double ring = RealOf(orb, "effect_ring");
    Touch();
    Step(3);
    EXPECT_EQ(State(), 0);
    EXPECT_EQ(RealOf(orb, "effect_ring"), ring);
    EXPECT_FALSE(CallsNow("draw_circle").empty()) << "still drawn";
    TapPause();
    Step();
    EXPECT_EQ(State(), 1);
}

} // namespace
#endif
