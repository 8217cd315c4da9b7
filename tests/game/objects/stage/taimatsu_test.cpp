// The torch and its warp sparks in stage 01's room, whose warp gate takes the sparks in: the
// torch's spark rate (also in slow motion) and their place and depth, none paused, out of
// view or in the time stop, its flame through the time-stop shader in a stop; the spark's turn
// toward the gate, its speed growth, its steering, its freeze out of view, its end at the gate
// and its two shaded segments.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "game/runtime/Game_Runtime.h"
#include "tests/support/TestWarpStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// Each test boots the warp stage, creates torches or sparks by object name and steps the harness
// frame by frame. It then reads their variables back, or the engine calls recorded for the last
// frame run. Most tests overwrite a spark's variables first, so that one step has one predictable
// result. Boot has to come first in every test, since the fixture does not run it by itself.
constexpr int32_t TORCH_KEY_STOP = 65; // A: button 2, the time stop
constexpr int32_t TORCH_KEY_PAUSE = 27; // Esc: the pause button
constexpr double TORCH_X = 900, TORCH_Y = 850;
constexpr double TORCH_PI = 3.14159265358979323846;

class TorchStage : public TestWarpStage
{
  protected:
    // The hook is assigned before the boot call so that it is in place while the stage starts. The
    // listed names are the engine calls whose records the tests read later through Calls and
    // CallsIn.
    void Boot()
    {
        onStage = [this] { harness.SetGlobal("exitem_B", 1); };
        BootWarpStage({"draw_sprite", "shader_set", "shader_reset", "draw_line_width", "draw_set_colour"});
        harness.SetGlobal("mp", 100);
    }
    int Sparks()
    {
        return static_cast<int>(harness.Call("instance_number", {harness.ObjectIndex("warp_hinoko")}).real);
    }
    // Reads by instance id, not object name, because a test may have several torches or sparks
    // alive at once. Only the numeric part of the value is returned.
    double Of(int32_t id, const char* variable)
    {
        return harness.Call("variable_instance_get", {id, variable}).real;
    }
    void SetOf(int32_t id, const char* variable, double value)
    {
        harness.Call("variable_instance_set", {id, variable, value});
    }
    // Records build up over the whole run, so a check on one frame has to filter them. Passing
    // harness.Frame() after a Run selects the last frame run.
    std::vector<GameHarnessCall> CallsIn(const char* name, int64_t frame)
    {
        std::vector<GameHarnessCall> calls;
        for (const GameHarnessCall& call : harness.Calls(name))
            if (call.frame == frame) calls.push_back(call);
        return calls;
    }
};

TEST_F(TorchStage, ATorchInViewSparksInItsSeventhStepAndEverySeventhAfter)
{
    Boot();
    // Both speeds expect the same steps, 7 and 14, so the torch's counter must not scale with
    // slow_speed.
    for (double slow : {1.0, 0.5})
    {
        SCOPED_TRACE(slow);
        harness.SetGlobal("slow_speed", slow);
        const int32_t torch = harness.Create("taimatsu", TORCH_X, TORCH_Y, 0);
        // The torch is created with depth 0 and reads 100, so it sets its own depth.
        EXPECT_EQ(harness.Call("variable_instance_get", {torch, "depth"}).real, 100);
        // Sparks from the first pass may still be alive in the second, so counts are compared with
        // this starting value. Destroying the torch at the end of a pass leaves just one torch
        // making sparks.
        const int before = Sparks();
        harness.Run(6);
        EXPECT_EQ(Sparks(), before);
        harness.Run(1);
        ASSERT_EQ(Sparks(), before + 1);
        harness.Run(7);
        EXPECT_EQ(Sparks(), before + 2);
        harness.Destroy(torch);
    }
    // Destroying the spark just checked is what moves FirstInstance on to another; without it the
    // loop would not end.
    for (int32_t id = harness.FirstInstance("warp_hinoko"); id != NOONE;
         id = harness.FirstInstance("warp_hinoko"))
    {
        EXPECT_EQ(Of(id, "depth"), 100);
        EXPECT_LE(std::fabs(Of(id, "temp_x") - TORCH_X), 16);
        EXPECT_LE(std::fabs(Of(id, "temp_y") - TORCH_Y), 16);
        harness.Destroy(id);
    }
}

TEST_F(TorchStage, NoSparksOutOfViewOrPaused)
{
    Boot();
    const int32_t away = harness.Create("taimatsu", 100, 100, 0);
    harness.Run(10);
    EXPECT_EQ(Of(away, "count"), 0) << "out of view";
    // Argument 2 of draw_sprite is x, and 100 is where the torch out of view stands.
    for (const GameHarnessCall& call : CallsIn("draw_sprite", harness.Frame()))
        EXPECT_NE(call.args[2].real, 100) << "not drawn out of view";
    const int32_t torch = harness.Create("taimatsu", TORCH_X, TORCH_Y, 0);
    harness.Run(3);
    // The key is set for the coming frame, so the single Run below takes it in. The counter stays
    // at 3 through that frame and the ten after it; if it ran on it would pass 7 and a spark would
    // appear.
    harness.PressKey(TORCH_KEY_PAUSE, harness.Frame() + 1);
    harness.Run(1);
    ASSERT_EQ(harness.Get("input_task", "pause").real, 1);
    harness.Run(10);
    EXPECT_EQ(Of(torch, "count"), 3) << "paused";
    EXPECT_EQ(Sparks(), 0);
}

TEST_F(TorchStage, InTheTimeStopTheTorchIsDrawnThroughTheShaderAndMakesNoSparks)
{
    Boot();
    PutPlayer(TORCH_X - 100, RAISED_FLOOR_Y);
    harness.PressKey(TORCH_KEY_STOP, harness.Frame() + 1);
    harness.Run(1);
    ASSERT_TRUE(
        harness.RunUntil([&] { return harness.Get("player", "pause").real == 1; }, 60, "the time stop"));
    CInstance* player = Instance("player");
    // The player's pause flag alone is not enough: the torch is made only once the script reports
    // the stop as held. Its counter therefore starts inside the stop, and one stray step would
    // show as a count above 0.
    ASSERT_TRUE(harness.RunUntil([&] { return Game_Script(psl_Script_theworld, player, player).Bool(); }, 60,
                                 "the world held"));
    const int32_t torch = harness.Create("taimatsu", TORCH_X, TORCH_Y, 0);
    harness.Run(10);
    EXPECT_EQ(Of(torch, "count"), 0);
    EXPECT_EQ(Sparks(), 0);
    const double sprite = Of(torch, "sprite_index");
    std::vector<std::string> order;
    // Reduces the last frame's calls to shader changes and this torch's own draws, in call order.
    // The torch is picked out by both sprite and x; other sprites leave no entry.
    for (const GameHarnessCall& call : harness.Calls())
    {
        if (call.frame != harness.Frame()) continue;
        if (call.name == "shader_set") order.push_back("set " + std::to_string(int(call.args[0].real)));
        if (call.name == "shader_reset") order.push_back("reset");
        if (call.name == "draw_sprite" && call.args[0].real == sprite && call.args[2].real == TORCH_X)
            order.push_back("torch");
    }
    bool tinted = false;
    // The torch must have shader 1 set just before it and a reset just after. Writing the bound as
    // i + 1 < size keeps it correct for an empty list, where size() - 1 would wrap round.
    for (size_t i = 1; i + 1 < order.size(); ++i)
        tinted = tinted || (order[i] == "torch" && order[i - 1] == "set 1" && order[i + 1] == "reset");
    EXPECT_TRUE(tinted);
}

TEST_F(TorchStage, ASparkTurnsAtItsLifeAndItsSpeedGrowsTo10_05)
{
    Boot();
    harness.SetGlobal("slow_speed", 0); // it stays where it is; its age and speed run on
    const int32_t spark = harness.Create("warp_hinoko", TORCH_X, TORCH_Y, 100);
    SetOf(spark, "life", 5);
    harness.Run(4);
    EXPECT_EQ(Of(spark, "sweep"), 0);
    harness.Run(1);
    EXPECT_EQ(Of(spark, "sweep"), 1);
    // At the turn the spark leaves its starting depth of 100 for one 10 behind player_vision.
    EXPECT_EQ(Of(spark, "depth"),
              harness.Call("variable_instance_get", {harness.FirstInstance("player_vision"), "depth"}).real +
                  10);
    EXPECT_EQ(Of(spark, "sweep_speed"), 0);
    // Growth starts on the step after the turn: 133 steps of 0.075 give 9.975. That is still under
    // 10, so one more step is added and gives 10.05, where the speed then stays.
    harness.Run(133);
    EXPECT_NEAR(Of(spark, "sweep_speed"), 9.975, 1e-9);
    harness.Run(1);
    EXPECT_NEAR(Of(spark, "sweep_speed"), 10.05, 1e-9);
    harness.Run(3);
    EXPECT_NEAR(Of(spark, "sweep_speed"), 10.05, 1e-9);
}

// Until its turn the sway widens by a quarter pixel a step toward its size and its phase runs
// 2 degrees a step; after it the sway narrows by half a pixel and the drift settles toward 0.
TEST_F(TorchStage, ASparkSwaysWiderUntilItsTurnThenNarrowsAndItsDriftSettles)
{
    Boot();
    const int32_t spark = harness.Create("warp_hinoko", TORCH_X, TORCH_Y, 100);
    // A life of 100 keeps the spark from turning by itself during these few steps, and a size of
    // 20 leaves the sway room to widen from 4.
    SetOf(spark, "life", 100);
    SetOf(spark, "x_size", 4);
    SetOf(spark, "size_random", 20);
    SetOf(spark, "sin_count", 10);
    harness.Run(1);
    EXPECT_NEAR(Of(spark, "x_size"), 4.25, 1e-9);
    EXPECT_NEAR(Of(spark, "sin_count"), 12, 1e-9);
    // Both signs are tried because the drift has to shrink toward 0 from either side: 0.5 becomes
    // 0.45 and -0.5 becomes -0.45. The sway is set back to 4 on each pass, as the step before has
    // changed it.
    for (const double drift : {0.5, -0.5})
    {
        SCOPED_TRACE(drift);
        SetOf(spark, "sweep", 1);
        SetOf(spark, "x_size", 4);
        SetOf(spark, "velo_y", drift);
        harness.Run(1);
        EXPECT_NEAR(Of(spark, "x_size"), 3.5, 1e-9);
        EXPECT_NEAR(Of(spark, "velo_y"), drift * 0.9, 1e-9);
    }
}

TEST_F(TorchStage, ASparkSteersTowardTheGateByTheGamesOwnDegrees)
{
    Boot();
    const int32_t spark = harness.Create("warp_hinoko", TORCH_X, TORCH_Y, 100);
    SetOf(spark, "sweep", 1);
    SetOf(spark, "sweep_speed", 5);
    // With no drift and no sway, steering alone moves the spark in this step.
    SetOf(spark, "velo_y", 0);
    SetOf(spark, "x_size", 0);
    // The position is read before the step because the heading is worked out from where the spark
    // was.
    const double tx = Of(spark, "temp_x"), ty = Of(spark, "temp_y");
    harness.Run(1);
    // The angle is measured from the vertical axis, hence sine for x and cosine for y. The factor
    // 57.324840764 is slightly more than 180/pi (about 57.29578), which makes the heading about
    // 0.05% larger. For a quarter turn at speed 5 that shifts y by about 0.004 pixels, well beyond
    // the 1e-4 tolerance, so the exact factor would not do here. The move uses the old speed of 5;
    // the growth to 5.075 shows only afterwards.
    const double d = std::atan2(GATE_X - tx, GATE_Y - ty) * 57.324840764 * TORCH_PI / 180;
    EXPECT_NEAR(Of(spark, "temp_x"), tx + std::sin(d) * 5, 1e-4);
    EXPECT_NEAR(Of(spark, "temp_y"), ty + std::cos(d) * 5, 1e-4);
    EXPECT_NEAR(Of(spark, "sweep_speed"), 5.075, 1e-9);
    // Two segments, the newest in the head colour, the next a third of the way to amber.
    const std::vector<GameHarnessCall> lines = CallsIn("draw_line_width", harness.Frame());
    // Counts every wide line of the frame, so it also requires that nothing else draws one. It
    // stops the test before lines[0] is read from an empty list.
    ASSERT_EQ(lines.size(), 2u);
    std::vector<double> colours;
    for (const GameHarnessCall& call : CallsIn("draw_set_colour", harness.Frame()))
        colours.push_back(call.args[0].real);
    // Colours are packed as red + green * 256 + blue * 65536, so these are (255, 250, 211) and
    // (255, 230, 148). The checks below ask only that each was set during the frame, not in which
    // order.
    const double head = 255 + 250 * 256 + 211 * 65536, next = 255 + 230 * 256 + 148 * 65536;
    EXPECT_NE(std::find(colours.begin(), colours.end(), head), colours.end());
    EXPECT_NE(std::find(colours.begin(), colours.end(), next), colours.end());
    EXPECT_EQ(lines[0].args[0].real, Of(spark, "x"));
    EXPECT_EQ(lines[0].args[4].real, 1);
}

TEST_F(TorchStage, ASparkOutOfViewIsFrozenAndTheGateEndsOneThatReachesIt)
{
    Boot();
    const int32_t away = harness.Create("warp_hinoko", 100, 100, 100);
    harness.Run(5);
    EXPECT_EQ(Of(away, "count"), 0);
    EXPECT_EQ(Of(away, "y"), 100);
    // The spark starts 40 pixels left of the gate, already turned. At 8 pixels a step, growing by
    // 0.075, it covers 32.45 in four steps and 40.75 in five, so the limit of 8 leaves some slack.
    // The cap of 20 ends the loop if the spark never disappears, and the check then fails.
    const int32_t spark = harness.Create("warp_hinoko", GATE_X - 40, GATE_Y, 100);
    SetOf(spark, "sweep", 1);
    SetOf(spark, "sweep_speed", 8);
    SetOf(spark, "velo_y", 0);
    SetOf(spark, "x_size", 0);
    int steps = 0;
    while (Instance_FindByID(spark) && steps < 20)
    {
        harness.Run(1);
        ++steps;
    }
    EXPECT_LE(steps, 8) << "taken in by the gate";
}
} // namespace
#endif
