// The ending's breakable scenery and its gems on the test stage: a triggered piece whitens and
// shakes over 20 steps and bursts into gems on the 21st; the gears turn and the boar sways; a
// gem hops on the floor for ever and flashes at each bounce, a background gem falls through,
// and a swept gem waits its delay, glides in 30 steps and is gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "tests/game/objects/effects/EffectStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// Checks scenery and gems by setting an instance's variables directly, stepping the game a counted
// number of times, then reading the variables back or searching the recorded engine calls. SetUp
// boots the effect stage with the list of calls the tests look up, and runs one step before a test
// places its objects. Now narrows the recording to the current frame, so it has to be asked right
// after the step of interest. Above reads the player's height afresh at each call, giving a spot
// 40 pixels over it.
class EndingBreakStage : public EffectStage
{
  protected:
    void SetUp() override
    {
        BootEffects({"instance_create_depth", "draw_sprite", "draw_sprite_ext", "gpu_set_fog", "draw_set_alpha", "audio_play_sound"});
        // A fatal assertion inside BootEffects only leaves that function, so without this return
        // the step would run on a stage that failed to boot.
        if (HasFatalFailure()) return;
        Step();
    }
    std::vector<GameHarnessCall> Now(const char* builtin)
    {
        std::vector<GameHarnessCall> calls;
        for (const GameHarnessCall& call : harness.Calls(builtin))
            if (call.frame == harness.Frame()) calls.push_back(call);
        return calls;
    }
    double Above() { return PlayerReal("y") - 40; }
};

TEST_F(EndingBreakStage, ATriggeredPieceWhitensOver20StepsThenBurstsIntoGems)
{
    const double x = PlayerReal("x") + 40, y = Above();
    const int32_t lantern = harness.Create("ending_tourou_A_ob", x, y, 100);
    const int32_t other = harness.Create("ending_tourou_A_ob", x + 80, y, 100);
    SetOf(other, "number", 1);
    Step();
    // Two lanterns are drawn already, so the fog calls are compared with the frame before the
    // trigger: the whitening piece must add exactly two.
    const size_t fogBefore = Now("gpu_set_fog").size();
    SetOf(lantern, "white_on", 1);
    Step();
    EXPECT_NEAR(RealOf(lantern, "white_count"), 0.05, 1e-9);
    EXPECT_EQ(Now("gpu_set_fog").size(), fogBefore + 2) << "the white copy under fog";
    // white_count gains 0.05 a step, so 1 + 19 steps bring it to 1 with no gem made yet; the next
    // step is the burst.
    Step(19);
    EXPECT_NEAR(RealOf(lantern, "white_count"), 1, 1e-5);
    EXPECT_TRUE(Made("juel_ending").empty());
    Step();
    const std::vector<GameHarnessCall> gems = MadeIn("juel_ending", harness.Frame());
    ASSERT_EQ(gems.size(), 10u);
    for (const GameHarnessCall& gem : gems)
    {
        // The recorded arguments are x, y and depth. The gems spread 4 to each side and 24 up and
        // down, at depth 0 although the lantern stood at 100.
        EXPECT_LE(std::fabs(gem.args[0].real - x), 4 + 1e-9);
        EXPECT_LE(std::fabs(gem.args[1].real - y), 24 + 1e-9);
        EXPECT_EQ(gem.args[2].real, 0);
    }
    EXPECT_FALSE(Alive(lantern));
    EXPECT_TRUE(Alive(other)) << "the other lantern stands on";
    for (int32_t gem : Instances("juel_ending"))
    {
        EXPECT_GE(RealOf(gem, "juel_number"), 0);
        EXPECT_LE(RealOf(gem, "juel_number"), 6);
    }
}

TEST_F(EndingBreakStage, TheRackBurstsByItsFrameTheGearsTurnAndTheBoarSways)
{
    const double x = PlayerReal("x"), y = Above();
    // The rack's gems spread about its middle (16 right, 32 down), narrower and lower by frame.
    struct Case
    {
        const char* object;
        double frame;
        size_t gems;
        double halfWidth, above, below; // the rack's spread; 0 wide: not checked
    };
    // The last two numbers are offsets from y + 32, with y growing downward. Frame 1 with 5 and 32
    // therefore allows y + 37 to y + 64, and 12 to either side of x + 16.
    for (const Case c : {Case{"ending_bessi_ob", 0, 25, 16, -32, 32}, Case{"ending_bessi_ob", 1, 10, 12, 5, 32},
                         Case{"ending_bessi_ob", 2, 10, 8, 16, 32}, Case{"ending_bessi_ob", 3, 10, 8, 16, 32},
                         Case{"ending_haguruma2", 0, 25, 0, 0, 0}})
    {
        SCOPED_TRACE(std::string(c.object) + " " + std::to_string(c.frame));
        const int32_t rack = harness.Create(c.object, x, y, 100);
        SetOf(rack, "image_index", c.frame);
        SetOf(rack, "white_on", 1);
        // The recording keeps the gems of the earlier cases, so each case counts and checks only
        // those from this index on.
        const size_t before = Made("juel_ending").size();
        Step(21);
        const std::vector<GameHarnessCall> gems = Made("juel_ending");
        EXPECT_EQ(gems.size() - before, c.gems);
        if (c.halfWidth != 0)
            for (size_t i = before; i < gems.size(); ++i)
            {
                EXPECT_LE(std::abs(gems[i].args[0].real - (x + 16)), c.halfWidth) << i;
                EXPECT_GE(gems[i].args[1].real, y + 32 + c.above) << i;
                EXPECT_LE(gems[i].args[1].real, y + 32 + c.below) << i;
            }
        EXPECT_FALSE(Alive(rack));
    }
    const int32_t gear = harness.Create("ending_haguruma", x, y, 100);
    const int32_t back = harness.Create("ending_haguruma2", x, y, 100);
    const int32_t boar = harness.Create("ending_inoshishi", x, y, 100);
    const int32_t fairy = harness.Create("ending_yousei_A", x, y, 100);
    Step(3);
    // Three steps give 18 and -15, so the gears turn 6 and -5 degrees a step, in opposite
    // directions.
    EXPECT_EQ(RealOf(gear, "image_angle"), 18);
    EXPECT_EQ(RealOf(gear, "image_index"), 0);
    EXPECT_EQ(RealOf(back, "image_angle"), -15);
    // The boar's angle grows one degree a step: after 3 steps it stands 8 * sin(3 degrees), about
    // 0.42 pixels, right of its start.
    EXPECT_NEAR(RealOf(boar, "x"), x + 8 * std::sin(3 * 3.14159265358979 / 180), 1e-3);
    // The phase comes from the fairy's own huwa_rot, so the expected height fits whatever angle it
    // has reached.
    const double phase = RealOf(fairy, "huwa_rot") * 1.5 * 3.14159265358979 / 180;
    EXPECT_NEAR(RealOf(fairy, "y"), y + 12 * std::sin(phase), 1e-3) << "the fairy sways 12 up and down";
}

TEST_F(EndingBreakStage, AGemHopsForEverOnTheFloorAndFlashesAtEachBounce)
{
    const int32_t gem = harness.Create("juel_ending", PlayerReal("x") + 60, Above(), 0);
    // The depth of 1000 is what sets this gem apart from the one at depth 0; the other 60 pixels
    // only keep them on opposite sides of the player.
    const int32_t background = harness.Create("juel_ending", PlayerReal("x") - 60, Above(), 1000);
    EXPECT_LT(RealOf(gem, "gravity_C"), -1 + 1e-9) << "an upward kick";
    int bounces = 0;
    double lowest = -1e9;
    for (int i = 0; i < 300; ++i)
    {
        Step();
        // Negative gravity_C means upward movement. A step with bound at 1 and an upward speed
        // counts as a bounce, and must carry a kick of at least 1.2.
        if (RealOf(gem, "bound") == 1 && RealOf(gem, "gravity_C") < 0)
        {
            ++bounces;
            EXPECT_LE(RealOf(gem, "gravity_C"), -1.2 + 1e-9);
        }
        // The lowest point on screen is the largest y, hence the maximum; the start value of -1e9
        // gives way to the first y read.
        lowest = std::max(lowest, RealOf(gem, "y"));
    }
    EXPECT_GE(bounces, 3) << "it never settles";
    EXPECT_LT(lowest, PlayerReal("y") + 40) << "the floor holds it";
    EXPECT_FALSE(CallsWith("audio_play_sound", 96).empty()) << "the bounce sound, outside the ending";
    EXPECT_GT(RealOf(background, "y"), PlayerReal("y") + 400) << "the background gem falls through";
    EXPECT_EQ(RealOf(background, "gravity_C"), 6);
}

TEST_F(EndingBreakStage, ASweptGemWaitsItsDelayThenGlidesIn30StepsAndIsGone)
{
    const int32_t gem = harness.Create("juel_ending", PlayerReal("x"), Above(), 0);
    SetOf(gem, "number", 5);
    SetOf(gem, "end_x", PlayerReal("x") + 100);
    SetOf(gem, "end_y", Above() - 100);
    SetOf(gem, "sweep", 1);
    // number is the delay in steps: with 5, sweep_count still holds 0 after five steps and moves
    // on the sixth.
    Step(5);
    EXPECT_EQ(RealOf(gem, "sweep_count"), 0) << "waiting";
    Step();
    EXPECT_EQ(RealOf(gem, "sweep_count"), 3);
    // The count rises by 3 a step, so the 3 already reached plus 29 * 3 makes 90, the end of the
    // glide after 30 moving steps.
    Step(29);
    EXPECT_EQ(RealOf(gem, "sweep_count"), 90);
    EXPECT_NEAR(RealOf(gem, "x"), PlayerReal("x") + 100, 1e-3) << "without the boss it glides to its last end point";
    // The gem still exists on the step that reaches the end point and is removed on the following
    // one.
    Step();
    EXPECT_FALSE(Alive(gem));
    Step();
    EXPECT_FALSE(CallsWith("audio_play_sound", 78).empty()) << "the arrival's sound";
}
} // namespace
#endif
