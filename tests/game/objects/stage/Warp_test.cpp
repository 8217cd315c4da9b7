// The warp gate in stage 01's chamber: the walk-in that opens the warp map over ten steps, the
// warp cursor that skips unexplored gates and wraps, cancel, confirming the own gate, the warp
// to another gate's room behind the white fade, the map's cursor and guide lines, the gate that
// the player's screen names, sparks taken in, and the time stop.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/TestWarpStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr int WARP_GATE_SOUND_MOVE = 116, WARP_GATE_SOUND_CLOSE = 73, WARP_GATE_SOUND_WARP = 127,
              WARP_GATE_SOUND_ACCEPT = 112;
constexpr int WARP_GATE_SPRITE = 925, WARP_GATE_CURSOR_SPRITE = 149;
constexpr int32_t WARP_GATE_KEY_STOP = 65; // A, button 02: the time stop
// The gate cells (column, row) in gate order, and the explored flags' base in `save_temp`.
struct WarpGateCell
{
    int column, row;
};
constexpr WarpGateCell WARP_GATE_CELLS[] = {{4, 14}, {11, 2}, {20, 15}, {25, 9}, {30, 4}, {31, 16}};
constexpr int WARP_GATE_FLAG_BASE = 300;

class WarpGateStage : public TestWarpStage
{
  protected:
    void Boot()
    {
        BootWarpStage({"audio_play_sound", "draw_sprite", "draw_line", "draw_rectangle", "draw_set_alpha",
                       "shader_set", "shader_reset"});
        ASSERT_NE(Gate(), nullptr);
    }

    CInstance* Gate() { return Instance("warp"); }
    GameHarnessValue GateValue(const char* variable) { return harness.Get("warp", variable); }
    double GateReal(const char* variable) { return harness.Get("warp", variable).real; }
    double ScrollReal(const char* variable) { return harness.Get("scroll", variable).real; }

    // The explored flags of the gates' cells written into `save_temp`, as a loaded slot has
    // them (gate 1's is element 350).
    void SeedGates(std::initializer_list<int> gates)
    {
        CInstance* scroll = Instance("scroll");
        ASSERT_NE(scroll, nullptr);
        const GameValue rows = Game_Var(scroll, VAR_maps);
        const int width = Game_Call(scroll, scroll, FN_string_length, Game_Element(rows, 0)).Int() - 2;
        for (int gate : gates)
        {
            const WarpGateCell& cell = WARP_GATE_CELLS[gate];
            Game_SetElement(Game_Global(VAR_save_temp), WARP_GATE_FLAG_BASE + cell.column + width * (cell.row - 1),
                            "1");
        }
    }
    int FlagOf(int gate)
    {
        CInstance* scroll = Instance("scroll");
        const GameValue rows = Game_Var(scroll, VAR_maps);
        const int width = Game_Call(scroll, scroll, FN_string_length, Game_Element(rows, 0)).Int() - 2;
        return WARP_GATE_FLAG_BASE + WARP_GATE_CELLS[gate].column + width * (WARP_GATE_CELLS[gate].row - 1);
    }

    // The player beside the gate on the raised floor presses up and is walked in; the frame in
    // which the walk-in ended (`map_on` 1) has run when this returns.
    void WalkIn()
    {
        PutPlayer(GATE_X - 30, RAISED_FLOOR_Y);
        ASSERT_EQ(harness.Get("player", "ground_D"), GameHarnessValue(0));
        harness.PressKey(KEY_UP, harness.Frame() + 1);
        harness.Run(1);
        ASSERT_EQ(GateReal("kidou_on"), 1);
        ASSERT_TRUE(harness.RunUntil([&] { return GateReal("map_on") == 1; }, 120, "the walk-in"));
    }
    // WalkIn, then the map open (`pause_count` 10).
    void OpenMap()
    {
        WalkIn();
        ASSERT_TRUE(harness.RunUntil([&] { return ScrollReal("pause_count") == 10; }, 12, "the open map"));
    }
    // The keys pressed together in the next frame, which runs, and released in the frame after,
    // which runs too; `pressed` is the frame of the press.
    void Press(std::initializer_list<int32_t> keys)
    {
        pressed = harness.Frame() + 1;
        for (int32_t key : keys)
            harness.PressKey(key, pressed);
        harness.Run(1);
        pressedSelect = GateReal("select");
        harness.Run(1);
    }
    int64_t pressed = 0;
    double pressedSelect = -1;
    double ViewX() { return harness.Call("camera_get_view_x", {ViewCamera()}).real; }
    double ViewY() { return harness.Call("camera_get_view_y", {ViewCamera()}).real; }
    std::vector<GameHarnessCall> CallsIn(const char* builtin, int64_t frame)
    {
        std::vector<GameHarnessCall> calls;
        for (const GameHarnessCall& call : harness.Calls(builtin))
            if (call.frame == frame) calls.push_back(call);
        return calls;
    }
};

TEST_F(WarpGateStage, CreateSetsTheIdleGate)
{
    Boot();
    EXPECT_EQ(GateReal("depth"), 600);
    for (const char* zero :
         {"kidou_on", "map_on", "select", "kiten_select", "left_move", "right_move", "close", "transport",
          "trans_count", "trans_inval"})
        EXPECT_EQ(GateValue(zero), GameHarnessValue(0)) << zero;
    const GameValue gates = Game_Var(Gate(), VAR_warp_array);
    ASSERT_EQ(Game_Call(Gate(), Gate(), FN_array_length_1d, gates).Int(), 6);
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(Game_Element(gates, k), 0) << k;
    // It animates while the game runs.
    EXPECT_EQ(Game_Builtin(Gate(), BV_image_speed), 1);
}

TEST_F(WarpGateStage, TheWalkInPausesTheGameAndOpensTheMapOverTenSteps)
{
    Boot();
    SeedGates({0, 1});
    WalkIn();
    EXPECT_EQ(GateReal("kidou_on"), 1);
    EXPECT_LE(std::fabs(PlayerX() - GATE_X), 5);
    EXPECT_EQ(Input("outpause"), 1);
    EXPECT_EQ(Input("v_button_right"), 0);
    EXPECT_EQ(Input("v_button_left"), 0);
    EXPECT_EQ(Input("ignore_A"), 1);
    // The step of the arrival is the first of the opening.
    std::vector<double> counts{ScrollReal("pause_count")};
    for (int step = 0; step < 10; ++step)
    {
        harness.Run(1);
        counts.push_back(ScrollReal("pause_count"));
    }
    EXPECT_EQ(counts, (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10}));
    EXPECT_EQ(Input("pause"), 1) << "the game is paused";
    // The map pass the arrival asked for marked the explored gates.
    const GameValue gates = Game_Var(Gate(), VAR_warp_array);
    const double marked[] = {1, 1, 0, 0, 0, 0};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(Game_Element(gates, k), marked[k]) << k;
    EXPECT_EQ(FlagOf(1), 350);
}

// The animation stops in the first paused step and goes on in the others (the engine's pause
// counter is 1 only then), and stops in no running step.
TEST_F(WarpGateStage, TheAnimationHoldsInTheFirstPausedStep)
{
    Boot();
    WalkIn();
    ASSERT_TRUE(harness.RunUntil([&] { return Input("pauseon") == 1; }, 5, "the first paused step"));
    EXPECT_EQ(Game_Builtin(Gate(), BV_image_speed), 0);
    harness.Run(1);
    EXPECT_EQ(Input("pauseon"), 2);
    EXPECT_EQ(Game_Builtin(Gate(), BV_image_speed), 1);
}

TEST_F(WarpGateStage, InputWaitsUntilTheMapIsOpen)
{
    Boot();
    SeedGates({0, 1});
    WalkIn();
    // Pressed in the opening's steps 2 to 9: nothing moves.
    const int64_t opened = harness.Frame();
    for (int64_t frame = opened + 1; frame <= opened + 8; frame += 2)
        harness.PressKey(KEY_RIGHT, frame);
    harness.Run(8);
    EXPECT_EQ(ScrollReal("pause_count"), 9);
    EXPECT_EQ(GateReal("select"), 0);
    EXPECT_TRUE(SoundsFrom(opened).empty());
    // The step that reaches 10 takes input.
    harness.PressKey(KEY_RIGHT, harness.Frame() + 1);
    harness.Run(1);
    EXPECT_EQ(ScrollReal("pause_count"), 10);
    EXPECT_EQ(GateReal("select"), 1);
    EXPECT_EQ(GateReal("right_move"), 1);
    EXPECT_EQ(SoundsFrom(harness.Frame()), (std::vector<int>{WARP_GATE_SOUND_MOVE}));
    harness.Run(1);
    EXPECT_EQ(GateReal("right_move"), 0);
}

// Moves of the cursor from the own gate 0: the keys of each step (pressed together), and the
// sounds of the last step.
struct WarpGateCursorCase
{
    const char* what;
    std::vector<int> explored;
    std::vector<std::vector<int32_t>> steps;
    double select;
    std::vector<int> sounds;
};
void PrintTo(const WarpGateCursorCase& c, std::ostream* out)
{
    *out << c.what;
}

class WarpGateCursor : public WarpGateStage, public ::testing::WithParamInterface<WarpGateCursorCase>
{
};

TEST_P(WarpGateCursor, SkipsUnexploredGatesAndWraps)
{
    const WarpGateCursorCase& c = GetParam();
    Boot();
    for (int gate : c.explored)
        SeedGates({gate});
    OpenMap();
    for (const std::vector<int32_t>& keys : c.steps)
    {
        pressed = harness.Frame() + 1;
        for (int32_t key : keys)
            harness.PressKey(key, pressed);
        harness.Run(2);
        const double select = GateReal("select");
        EXPECT_GE(select, 0);
        EXPECT_LE(select, 5);
    }
    EXPECT_EQ(GateReal("select"), c.select);
    EXPECT_EQ(SoundsFrom(pressed), c.sounds);
    EXPECT_EQ(GateReal("kiten_select"), 0);
}

const std::vector<int> WARP_GATE_MOVE{WARP_GATE_SOUND_MOVE};
constexpr int32_t WARP_GATE_LEFT = TestWarpStage::KEY_LEFT, WARP_GATE_RIGHT = TestWarpStage::KEY_RIGHT;
INSTANTIATE_TEST_SUITE_P(
    Table, WarpGateCursor,
    ::testing::Values(
        WarpGateCursorCase{"RightToTheNextExploredGate", {0, 1, 3}, {{WARP_GATE_RIGHT}}, 1, WARP_GATE_MOVE},
        WarpGateCursorCase{"RightPastAnUnexploredGate", {0, 1, 3}, {{WARP_GATE_RIGHT}, {WARP_GATE_RIGHT}}, 3, WARP_GATE_MOVE},
        WarpGateCursorCase{"RightFromTheLastExploredGateWraps", {0, 1, 3}, {{WARP_GATE_RIGHT}, {WARP_GATE_RIGHT}, {WARP_GATE_RIGHT}},
                           0, WARP_GATE_MOVE},
        WarpGateCursorCase{"LeftFromGate0WrapsPast5And4", {0, 1, 3}, {{WARP_GATE_LEFT}}, 3, WARP_GATE_MOVE},
        WarpGateCursorCase{"LeftToGate5", {0, 5}, {{WARP_GATE_LEFT}}, 5, WARP_GATE_MOVE},
        WarpGateCursorCase{"RightFromGate5WrapsTo0", {0, 5}, {{WARP_GATE_LEFT}, {WARP_GATE_RIGHT}}, 0, WARP_GATE_MOVE},
        WarpGateCursorCase{"OnlyTheOwnGateRightComesBack", {0}, {{WARP_GATE_RIGHT}}, 0, WARP_GATE_MOVE},
        WarpGateCursorCase{"OnlyTheOwnGateLeftComesBack", {0}, {{WARP_GATE_LEFT}}, 0, WARP_GATE_MOVE},
        WarpGateCursorCase{"LeftAndRightTogetherStay", {0, 1, 3}, {{WARP_GATE_LEFT, WARP_GATE_RIGHT}}, 0,
                           {WARP_GATE_SOUND_MOVE, WARP_GATE_SOUND_MOVE}},
        // With no gate explored the six passes end one past an end; the cursor stays on a gate.
        WarpGateCursorCase{"NothingExploredLeft", {}, {{WARP_GATE_LEFT}}, 5, WARP_GATE_MOVE},
        WarpGateCursorCase{"NothingExploredRight", {}, {{WARP_GATE_RIGHT}}, 1, WARP_GATE_MOVE},
        WarpGateCursorCase{"NothingExploredLeftTwice", {}, {{WARP_GATE_LEFT}, {WARP_GATE_LEFT}}, 4, WARP_GATE_MOVE}),
    [](const ::testing::TestParamInfo<WarpGateCursorCase>& info) { return std::string(info.param.what); });

} // namespace
#endif
