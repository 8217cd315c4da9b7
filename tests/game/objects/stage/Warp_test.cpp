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

#include "Files/Graphics_API/DeviceTextureM.h"
#include "Files/Graphics_API/TexturesM.h"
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
                       "shader_set", "shader_reset", "room_goto"});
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
            Game_SetElement(Game_Global(VAR_save_temp),
                            WARP_GATE_FLAG_BASE + cell.column + width * (cell.row - 1), "1");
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
    for (const char* zero : {"kidou_on", "map_on", "select", "kiten_select", "left_move", "right_move",
                             "close", "transport", "trans_count", "trans_inval"})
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

TEST_F(WarpGateStage, CancelClosesTheMapOverTenStepsAndGivesBackTheControls)
{
    Boot();
    SeedGates({0, 1});
    OpenMap();
    Press({KEY_RIGHT});
    ASSERT_EQ(GateReal("select"), 1);
    const int64_t cancel = harness.Frame() + 1;
    harness.PressKey(KEY_CANCEL, cancel);
    std::vector<double> counts;
    for (int step = 0; step < 11; ++step)
    {
        harness.Run(1);
        counts.push_back(ScrollReal("pause_count"));
        if (step == 0)
        {
            EXPECT_EQ(Input("outpause"), 0);
            EXPECT_EQ(GateReal("close"), 1);
        }
        if (step == 8)
        {
            EXPECT_EQ(Input("ignore_A"), 1) << "held until the map has closed";
        }
    }
    EXPECT_EQ(counts, (std::vector<double>{9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0}));
    EXPECT_EQ(SoundsFrom(cancel), (std::vector<int>{WARP_GATE_SOUND_CLOSE}));
    for (const char* zero : {"kidou_on", "map_on", "close", "transport", "trans_count"})
        EXPECT_EQ(GateReal(zero), 0) << zero;
    EXPECT_EQ(Input("ignore_A"), 0);
    EXPECT_EQ(Input("pause"), 0) << "the game runs again";
    // Idle again: the player still beside the gate is asked for the prompt, and can use it again.
    Press({KEY_UP});
    EXPECT_EQ(GateReal("kidou_on"), 1);
}

TEST_F(WarpGateStage, ConfirmingTheOwnGateClosesWithoutAWarp)
{
    Boot();
    SeedGates({0, 1});
    OpenMap();
    Press({KEY_CONFIRM});
    EXPECT_EQ(SoundsFrom(pressed), (std::vector<int>{WARP_GATE_SOUND_CLOSE}));
    EXPECT_EQ(GateReal("transport"), 0);
    ASSERT_TRUE(harness.RunUntil([&] { return GateReal("map_on") == 0; }, 12, "the closed map"));
    EXPECT_EQ(Input("ignore_A"), 0);
    harness.Run(30);
    EXPECT_EQ(harness.Room(), WARP_ROOM);
    EXPECT_EQ(GateReal("trans_count"), 0);
}

TEST_F(WarpGateStage, WithoutAMapSurfaceTheCursorStillSkipsUnexploredGates)
{
    Boot();
    SeedGates({0, 3});
    harness.Call("surface_free", {ScrollReal("map_surf")});
    // The device makes no texture while the map is open: no map picture can be painted.
    struct NoTextures
    {
        NoTextures() { GR_Texture_SetDeviceHooks(GR_TextureDeviceHooks{}); }
        ~NoTextures() { GR_D3D_InstallTextureHooks(); }
    } noTextures;
    OpenMap();
    EXPECT_EQ(harness.Call("surface_exists", {ScrollReal("map_surf")}), GameHarnessValue(0));
    Press({KEY_RIGHT});
    EXPECT_EQ(GateReal("select"), 3) << "gates 1 and 2 were never explored";
}

TEST_F(WarpGateStage, ConfirmingGate1FadesToWhiteAndGoesToRoom10)
{
    Boot();
    SeedGates({0, 1});
    OpenMap();
    Press({KEY_RIGHT});
    ASSERT_EQ(GateReal("select"), 1);
    const int64_t confirm = harness.Frame() + 1; // step 1 of the warp
    harness.PressKey(KEY_CONFIRM, confirm);
    harness.Run(1);
    EXPECT_EQ(SoundsFrom(confirm), (std::vector<int>{WARP_GATE_SOUND_WARP, WARP_GATE_SOUND_ACCEPT}));
    EXPECT_EQ(GateReal("transport"), 1);
    EXPECT_EQ(GateReal("trans_count"), 0.5);
    EXPECT_EQ(Input("outpause"), 0);
    EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("0"));

    // The map closes over ten steps while the game runs again; the controls stay held.
    harness.Run(9);
    EXPECT_EQ(ScrollReal("pause_count"), 0);
    EXPECT_EQ(GateReal("map_on"), 0);
    EXPECT_EQ(GateReal("kidou_on"), 0);
    EXPECT_EQ(Input("ignore_A"), 1);
    EXPECT_EQ(Input("pause"), 0);
    EXPECT_EQ(GateReal("trans_count"), 5);

    // The white screen at half strength in step 100.
    harness.Run(90);
    ASSERT_EQ(harness.Frame(), confirm + 99);
    EXPECT_EQ(GateReal("trans_count"), 50);
    bool drawn = false;
    std::vector<GameHarnessCall> alphas = CallsIn("draw_set_alpha", harness.Frame());
    for (const GameHarnessCall& call : CallsIn("draw_rectangle", harness.Frame()))
        drawn = drawn || (call.args[0].real == -1 && call.args[1].real == -1 && call.args[2].real == 642 &&
                          call.args[3].real == 362 && call.args[4].real == 0);
    EXPECT_TRUE(drawn);
    bool half = false;
    for (const GameHarnessCall& call : alphas)
        half = half || call.args[0].real == 0.5;
    EXPECT_TRUE(half);
    ASSERT_FALSE(alphas.empty());
    EXPECT_EQ(alphas.back().args[0].real, 1);

    // Full white in step 200; the room change asked in step 210 and made at its end.
    harness.Run(99);
    EXPECT_EQ(GateReal("trans_count"), 99.5);
    harness.Run(1);
    EXPECT_EQ(GateReal("trans_count"), 100);
    EXPECT_EQ(GateReal("trans_inval"), 0);
    harness.Run(9);
    ASSERT_EQ(harness.Frame(), confirm + 208);
    EXPECT_EQ(GateReal("trans_inval"), 9);
    EXPECT_NE(harness.GetGlobal("mapchange_pos"), GameHarnessValue(5));
    EXPECT_EQ(harness.Room(), WARP_ROOM);
    const double gotoBefore = harness.Get("stage_task", "goto_room").real;
    EXPECT_NE(gotoBefore, 10);
    auto gotos = [&]
    {
        std::vector<GameHarnessCall> calls;
        for (const GameHarnessCall& call : harness.Calls("room_goto"))
            if (call.frame >= confirm) calls.push_back(call);
        return calls;
    };
    EXPECT_TRUE(gotos().empty());
    harness.Run(1);
    EXPECT_EQ(harness.GetGlobal("mapchange_pos"), GameHarnessValue(5));
    const std::vector<GameHarnessCall> gone = gotos();
    ASSERT_EQ(gone.size(), 1u);
    EXPECT_EQ(gone[0].frame, confirm + 209);
    EXPECT_EQ(gone[0].args, (std::vector<GameHarnessValue>{10}));
    EXPECT_EQ(harness.Room(), 10);
    EXPECT_EQ(harness.Get("stage_task", "goto_room"), GameHarnessValue(0)) << "room 10's own controller";
    EXPECT_EQ(Input("ignore_A"), 1) << "held into the next room";
}

TEST_F(WarpGateStage, CancelAndConfirmInOneStepStillWarpToAnotherGate)
{
    Boot();
    SeedGates({0, 3});
    OpenMap();
    Press({KEY_LEFT});
    ASSERT_EQ(GateReal("select"), 3);
    Press({KEY_CANCEL, KEY_CONFIRM});
    EXPECT_EQ(SoundsFrom(pressed),
              (std::vector<int>{WARP_GATE_SOUND_CLOSE, WARP_GATE_SOUND_WARP, WARP_GATE_SOUND_ACCEPT}));
    EXPECT_EQ(GateReal("transport"), 1);
    ASSERT_TRUE(harness.RunUntilRoom(8, 220));
    EXPECT_EQ(harness.GetGlobal("mapchange_pos"), GameHarnessValue(5));
}

// The map's warp mode: the cursor waits at the view's centre while the map opens, then eases
// 0.4 of the way a step to the chosen gate's cell, with red guide lines beside it.
TEST_F(WarpGateStage, TheCursorEasesToTheChosenGatesCell)
{
    Boot();
    SeedGates({0, 1});
    WalkIn();
    ASSERT_TRUE(
        harness.RunUntil([&] { return ScrollReal("pause_count") == 9; }, 12, "step 9 of the opening"));
    const double vx = ViewX(), vy = ViewY();
    EXPECT_EQ(ScrollReal("map_select_x"), vx + 320);
    EXPECT_EQ(ScrollReal("map_select_y"), vy + 180);
    EXPECT_TRUE(CallsIn("draw_line", harness.Frame()).empty());

    struct Target
    {
        double x, y;
    };
    auto target = [&](int gate) {
        return Target{vx + 47 + 14 * WARP_GATE_CELLS[gate].column, vy + 95 + 10 * WARP_GATE_CELLS[gate].row};
    };
    double cx = vx + 320, cy = vy + 180;
    auto ease = [&](int gate)
    {
        cx += (target(gate).x - cx) * 0.4;
        cy += (target(gate).y - cy) * 0.4;
    };
    auto expectDrawn = [&](const char* what)
    {
        SCOPED_TRACE(what);
        EXPECT_NEAR(ScrollReal("map_select_x"), cx, 1e-9);
        EXPECT_NEAR(ScrollReal("map_select_y"), cy, 1e-9);
        bool cursor = false;
        for (const GameHarnessCall& call : CallsIn("draw_sprite", harness.Frame()))
            cursor = cursor ||
                     (call.args[0].real == WARP_GATE_CURSOR_SPRITE &&
                      std::fabs(call.args[2].real - cx) < 1e-9 && std::fabs(call.args[3].real - cy) < 1e-9);
        EXPECT_TRUE(cursor);
        std::vector<double> lines;
        for (const GameHarnessCall& call : CallsIn("draw_line", harness.Frame()))
        {
            EXPECT_EQ(call.args[0].real, call.args[2].real);
            EXPECT_EQ(call.args[1].real, vy);
            EXPECT_EQ(call.args[3].real, vy + 360);
            lines.push_back(call.args[0].real - cx);
        }
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_NEAR(lines[0], -18, 1e-9);
        EXPECT_NEAR(lines[1], 3, 1e-9);
    };
    harness.Run(1);
    ASSERT_EQ(ScrollReal("pause_count"), 10);
    ease(0);
    expectDrawn("the first open step, gate 0");
    harness.Run(1);
    ease(0);
    expectDrawn("gate 0 again");
    harness.PressKey(KEY_RIGHT, harness.Frame() + 1);
    harness.Run(1);
    ASSERT_EQ(GateReal("select"), 1);
    ease(1);
    expectDrawn("moved to gate 1");
    for (int step = 0; step < 40; ++step)
    {
        harness.Run(1);
        ease(1);
    }
    expectDrawn("settled on gate 1");
    EXPECT_NEAR(cx, target(1).x, 1e-6);
}

// Once the warp map is open the map view ends with the cursor (its frame a quarter of the
// pause-map object's count), the guide lines and the help line: no player dot, no title, the
// dot's pulse held, and the draw alpha back at 1.
TEST_F(WarpGateStage, TheOpenWarpMapEndsWithTheHelpLineAndShowsNoDotOrTitle)
{
    BootWarpStage({"draw_sprite", "draw_text", "draw_circle", "draw_set_alpha"});
    ASSERT_NE(Gate(), nullptr);
    SeedGates({0});
    OpenMap();
    const double pulse = ScrollReal("circle");
    for (int step = 0; step < 6; ++step)
    {
        harness.Run(1);
        SCOPED_TRACE("open step " + std::to_string(step));
        const int64_t frame = harness.Frame();
        const double vx = ViewX(), vy = ViewY();
        int helpLines = 0;
        for (const GameHarnessCall& call : CallsIn("draw_text", frame))
        {
            if (call.args[2].text == "WARP = DONE BUTTON   CANCEL = CANCEL BUTTON")
            {
                ++helpLines;
                EXPECT_EQ(call.args[0].real, vx + 320);
                EXPECT_EQ(call.args[1].real, vy + 300);
            }
            EXPECT_NE(call.args[0].real, vx + 290) << "no title";
        }
        EXPECT_EQ(helpLines, 1);
        EXPECT_TRUE(CallsIn("draw_circle", frame).empty()) << "no player dot";
        bool cursor = false;
        for (const GameHarnessCall& call : CallsIn("draw_sprite", frame))
            if (call.args[0].real == WARP_GATE_CURSOR_SPRITE)
            {
                cursor = true;
                EXPECT_EQ(call.args[1].real, std::trunc(ScrollReal("count") * 0.25));
            }
        EXPECT_TRUE(cursor);
        const std::vector<GameHarnessCall> alphas = CallsIn("draw_set_alpha", frame);
        ASSERT_FALSE(alphas.empty());
        EXPECT_EQ(alphas.back().args[0].real, 1);
        EXPECT_EQ(ScrollReal("circle"), pulse) << "the pulse waits";
    }
}

// While idle, the gate whose cell holds the player's screen becomes the cursor's start and the
// warp's own gate; a screen that is no gate's leaves both as they are.
TEST_F(WarpGateStage, ThePlayersScreenNamesTheOwnGate)
{
    Boot();
    // Gate 2's cell (20, 15) is the room's screen (2, 6): the row-15 corridor. The gate is moved
    // there beside the player, so that it stands in the view.
    const double x = 1400, y = 2463;
    harness.Set("warp", "x", x + 100);
    harness.Set("warp", "y", y - 23);
    ASSERT_TRUE(harness.RunUntil(
        [&]
        {
            HoldPlayer(x, y);
            return ScrollReal("map_point_x") == 20 && ScrollReal("map_point_y") == 15 &&
                   GateReal("select") == 2;
        },
        60, "gate 2's screen"));
    EXPECT_EQ(GateReal("kiten_select"), 2);
    // Back in the chamber (a screen of no gate): the values stay.
    harness.Set("warp", "x", GATE_X);
    harness.Set("warp", "y", GATE_Y);
    ASSERT_TRUE(harness.RunUntil(
        [&]
        {
            HoldPlayer(START_X, START_Y);
            return ScrollReal("map_point_y") == 11;
        },
        60, "the chamber"));
    harness.Run(5);
    EXPECT_EQ(GateReal("select"), 2);
    EXPECT_EQ(GateReal("kiten_select"), 2);
}

TEST_F(WarpGateStage, SparksReachingTheGateAreTakenInOneAStep)
{
    Boot();
    const int32_t near1 = harness.Create("warp_hinoko", GATE_X + 6, GATE_Y, 0);
    const int32_t near2 = harness.Create("warp_hinoko", GATE_X - 4, GATE_Y + 8, 0);
    const int32_t far = harness.Create("warp_hinoko", GATE_X - 60, GATE_Y, 0);
    harness.Run(1);
    const int left = (Instance_FindByID(near1) != nullptr) + (Instance_FindByID(near2) != nullptr);
    EXPECT_EQ(left, 1);
    harness.Run(1);
    EXPECT_EQ(Instance_FindByID(near1), nullptr);
    EXPECT_EQ(Instance_FindByID(near2), nullptr);
    harness.Run(5);
    EXPECT_NE(Instance_FindByID(far), nullptr);
}

TEST_F(WarpGateStage, TheGateIsDrawnAtItsPlaceAndThroughTheTimeStopShaderInAStop)
{
    // The time stop's power and the magic for it, as a loaded slot has them.
    onStage = [this] { harness.SetGlobal("exitem_B", 1); };
    Boot();
    harness.SetGlobal("mp", 100);
    PutPlayer(GATE_X - 30, RAISED_FLOOR_Y);
    // Running: the sprite plainly.
    harness.Run(1);
    auto gateDraws = [&]
    {
        std::vector<GameHarnessCall> draws;
        for (const GameHarnessCall& call : CallsIn("draw_sprite", harness.Frame()))
            if (call.args[0].real == WARP_GATE_SPRITE) draws.push_back(call);
        return draws;
    };
    std::vector<GameHarnessCall> draws = gateDraws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].args[1].real, Game_Builtin(Gate(), BV_image_index).Real());
    EXPECT_EQ(draws[0].args[2].real, GATE_X);
    EXPECT_EQ(draws[0].args[3].real, GATE_Y);
    EXPECT_TRUE(CallsIn("shader_set", harness.Frame()).empty());

    // In the player's time stop: the step does nothing (up in contact leaves the gate idle) and
    // the sprite is drawn between shader 1 and the reset.
    harness.PressKey(WARP_GATE_KEY_STOP, harness.Frame() + 1);
    harness.Run(1);
    ASSERT_TRUE(
        harness.RunUntil([&] { return harness.Get("player", "pause").real == 1; }, 60, "the time stop"));
    ASSERT_TRUE(harness.RunUntil([&] { return Game_Script(psl_Script_theworld, Gate(), Gate()).Bool(); }, 60,
                                 "the world held"));
    harness.Run(1);
    Press({KEY_UP});
    EXPECT_EQ(GateReal("kidou_on"), 0);
    EXPECT_EQ(Input("ignore_A"), 0);
    bool shaded = false;
    for (const GameHarnessCall& call : harness.Calls())
    {
        if (call.frame != harness.Frame()) continue;
        if (call.name == "shader_set" && call.args[0].real == 1) shaded = true;
        if (call.name == "draw_sprite" && call.args[0].real == WARP_GATE_SPRITE)
        {
            EXPECT_TRUE(shaded) << "drawn after shader 1 was set";
            shaded = false;
        }
    }
    ASSERT_EQ(gateDraws().size(), 1u);
    int resets = 0;
    for (const GameHarnessCall& call : harness.Calls())
        if (call.frame == harness.Frame() && call.name == "shader_reset") ++resets;
    EXPECT_GE(resets, 1);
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
        WarpGateCursorCase{"RightPastAnUnexploredGate",
                           {0, 1, 3},
                           {{WARP_GATE_RIGHT}, {WARP_GATE_RIGHT}},
                           3,
                           WARP_GATE_MOVE},
        WarpGateCursorCase{"RightFromTheLastExploredGateWraps",
                           {0, 1, 3},
                           {{WARP_GATE_RIGHT}, {WARP_GATE_RIGHT}, {WARP_GATE_RIGHT}},
                           0,
                           WARP_GATE_MOVE},
        WarpGateCursorCase{"LeftFromGate0WrapsPast5And4", {0, 1, 3}, {{WARP_GATE_LEFT}}, 3, WARP_GATE_MOVE},
        WarpGateCursorCase{"LeftToGate5", {0, 5}, {{WARP_GATE_LEFT}}, 5, WARP_GATE_MOVE},
        WarpGateCursorCase{
            "RightFromGate5WrapsTo0", {0, 5}, {{WARP_GATE_LEFT}, {WARP_GATE_RIGHT}}, 0, WARP_GATE_MOVE},
        WarpGateCursorCase{"OnlyTheOwnGateRightComesBack", {0}, {{WARP_GATE_RIGHT}}, 0, WARP_GATE_MOVE},
        WarpGateCursorCase{"OnlyTheOwnGateLeftComesBack", {0}, {{WARP_GATE_LEFT}}, 0, WARP_GATE_MOVE},
        WarpGateCursorCase{"LeftAndRightTogetherStay",
                           {0, 1, 3},
                           {{WARP_GATE_LEFT, WARP_GATE_RIGHT}},
                           0,
                           {WARP_GATE_SOUND_MOVE, WARP_GATE_SOUND_MOVE}},
        // With no gate explored the six passes end one past an end; the cursor stays on a gate.
        WarpGateCursorCase{"NothingExploredLeft", {}, {{WARP_GATE_LEFT}}, 5, WARP_GATE_MOVE},
        WarpGateCursorCase{"NothingExploredRight", {}, {{WARP_GATE_RIGHT}}, 1, WARP_GATE_MOVE},
        WarpGateCursorCase{
            "NothingExploredLeftTwice", {}, {{WARP_GATE_LEFT}, {WARP_GATE_LEFT}}, 4, WARP_GATE_MOVE}),
    [](const ::testing::TestParamInfo<WarpGateCursorCase>& info) { return std::string(info.param.what); });

} // namespace
#endif
