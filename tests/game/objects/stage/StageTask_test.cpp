// The room controller of the stage rooms, through the stand-in's quick-test profile: each room
// it stands in starts black with its texture pages flushed and its design-mark layers hidden
// (their tiles still solid), fades in over 20 steps, places the arriving player by the
// room and arrival code or at the saved spot after a load, flashes white after a warp while
// the controls are held, asks the save point at two entrances to save, and on request fades
// out and switches rooms. The touch trigger sends the player to the ending.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/Game_Table.h"
#include "game/runtime/Game_Runtime.h"
#include "tests/support/GameHarness.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr int32_t STAGE_TASK_QUICK_ROOM = 15;
constexpr int32_t STAGE_TASK_STAGE01 = 6;
constexpr int32_t STAGE_TASK_NOONE = -4;
// Where stage 01's room places the player.
constexpr double STAGE_TASK_START_X = 704, STAGE_TASK_START_Y = 1695;

class StageTaskStage : public ::testing::Test
{
  protected:
    // Boots the quick-test profile and goes to the room with the arrival code and the load
    // flag set as the object that sends the player there sets them; returns before the room's
    // first step.
    void Enter(int32_t room, double arrival = 0, bool loaded = false)
    {
        GameHarnessOptions options;
        options.gameFile = std::string(PONDREL_STANDIN_DIR) + "/quick-test/data.win";
        options.install = Game_Install;
        options.record = {"draw_texture_flush", "draw_set_alpha", "draw_set_colour", "draw_rectangle",
                          "room_goto"};
        harness.OnRoomStart(
            [this, room](int32_t started)
            {
                if (started == room && onStage) onStage();
            });
        ASSERT_TRUE(harness.Boot(options));
        ASSERT_TRUE(harness.RunUntilRoom(STAGE_TASK_QUICK_ROOM, 120));
        harness.SetGlobal("mapchange_pos", arrival);
        harness.SetGlobal("isload", loaded ? 1 : 0);
        if (beforeSwitch) beforeSwitch();
        harness.ClearCalls();
        if (room == STAGE_TASK_QUICK_ROOM) return;
        ASSERT_TRUE(harness.GotoRoom(room));
        ASSERT_TRUE(harness.RunUntilRoom(room, 5));
        entered = harness.Frame();
    }

    double Task(const char* variable) { return harness.Get("stage_task", variable).real; }
    void SetTask(const char* variable, const GameHarnessValue& value)
    {
        harness.Set("stage_task", variable, value);
    }
    double PlayerReal(const char* variable) { return harness.Get("player", variable).real; }
    double Global(const char* variable) { return harness.GetGlobal(variable).real; }
    double IgnoreA() { return harness.Get("input_task", "ignore_A").real; }
    bool LayerVisible(const char* name)
    {
        return harness.Call("layer_get_visible", {harness.Call("layer_get_id", {name})}).real != 0;
    }

    // The full-screen rectangles drawn in the given frame, with the alpha and colour set last
    // before each.
    struct Veil
    {
        double alpha, colour;
    };
    std::vector<Veil> VeilsIn(int64_t frame)
    {
        std::vector<Veil> veils;
        double alpha = 1, colour = 16777215;
        for (const GameHarnessCall& call : harness.Calls())
        {
            if (call.frame != frame) continue;
            if (call.name == "draw_set_alpha") alpha = call.args[0].real;
            if (call.name == "draw_set_colour") colour = call.args[0].real;
            if (call.name == "draw_rectangle" && call.args.size() == 5 && call.args[0].real == -1 &&
                call.args[1].real == -1 && call.args[2].real == 642 && call.args[3].real == 362)
                veils.push_back({alpha, colour});
        }
        return veils;
    }
    // The game's own room switches since the room was entered (the harness's switch aside).
    std::vector<GameHarnessCall> RoomGotoCalls()
    {
        std::vector<GameHarnessCall> calls;
        for (const GameHarnessCall& call : harness.Calls("room_goto"))
            if (call.frame > entered) calls.push_back(call);
        return calls;
    }
    int RoomGotos() { return static_cast<int>(RoomGotoCalls().size()); }

    int64_t entered = 0;

    std::function<void()> beforeSwitch;
    std::function<void()> onStage;
    GameHarness harness;
};
} // namespace

// ---- Room start ---------------------------------------------------------------------------------

TEST_F(StageTaskStage, ARoomStartsBlackFlushedWithItsDesignLayersHiddenAndFadesInOverTwentySteps)
{
    Enter(STAGE_TASK_STAGE01);
    EXPECT_EQ(harness.Calls("draw_texture_flush").size(), 1u);
    EXPECT_FALSE(LayerVisible("collision_map"));
    EXPECT_FALSE(LayerVisible("area_size"));
    EXPECT_EQ(Task("blackcount"), 100);
    // Nobody moved: the player stands where the room placed it.
    EXPECT_EQ(PlayerReal("x"), STAGE_TASK_START_X);
    EXPECT_EQ(PlayerReal("y"), STAGE_TASK_START_Y);

    harness.Run(1);
    EXPECT_EQ(Task("count"), 1);
    EXPECT_EQ(Task("depth"), -2000);
    EXPECT_EQ(Global("mapchange_pos"), 0);
    EXPECT_EQ(IgnoreA(), 0);
    auto veils = VeilsIn(harness.Frame());
    ASSERT_EQ(veils.size(), 1u);
    EXPECT_DOUBLE_EQ(veils[0].alpha, 0.95);
    EXPECT_EQ(veils[0].colour, 0);
    // The draw colour and alpha are put back.
    const auto alphas = harness.Calls("draw_set_alpha");
    EXPECT_EQ(alphas.back().args[0].real, 1);

    for (int step = 2; step <= 20; ++step)
    {
        harness.Run(1);
        EXPECT_EQ(Task("blackcount"), 100 - 5 * step) << step;
        EXPECT_EQ(VeilsIn(harness.Frame()).size(), step < 20 ? 1u : 0u) << step;
    }
    harness.Run(10);
    EXPECT_EQ(Task("blackcount"), 0);
    EXPECT_TRUE(VeilsIn(harness.Frame()).empty());
    EXPECT_EQ(Task("count"), 30);
    // The hidden collision layer still holds the player up: it stands on the floor.
    EXPECT_EQ(PlayerReal("y"), STAGE_TASK_START_Y);
    EXPECT_EQ(PlayerReal("ground_D"), 0);
}

TEST_F(StageTaskStage, ARoomMissingADesignLayerHidesTheOtherAndReportsNothing)
{
    Enter(STAGE_TASK_QUICK_ROOM);
    // The test stage holds both layers and no controller; one layer is taken away first.
    harness.Call("layer_destroy", {harness.Call("layer_get_id", {"area_size"})});
    ASSERT_TRUE(LayerVisible("collision_map"));
    const std::string before = harness.Output();
    ASSERT_NE(harness.Create("stage_task", 0, 0), STAGE_TASK_NOONE);
    EXPECT_FALSE(LayerVisible("collision_map"));
    EXPECT_EQ(harness.Output(), before);
}

// ---- Arrivals -----------------------------------------------------------------------------------

TEST_F(StageTaskStage, AnArrivalCodePlacesThePlayerAtItsRoomsEntranceAndIsThenReset)
{
    struct Case
    {
        int32_t room;
        double code;
        bool placed;
        double x, y;
        bool left;
    };
    // Room 6 places its player at (704, 1695), room 5 at (960, 1695), the other stage rooms at
    // (720, 991).
    const Case cases[] = {
        {6, 1, true, 5760, 2080, true},
        {6, 2, true, 1920, 576, true},
        {7, 1, true, 3840, 640, false},
        {9, 1, true, 1280, 3808, false},
        {10, 6, false, 720, 991, false},
        {8, 2, false, 720, 991, false},
        {6, 3, false, STAGE_TASK_START_X, STAGE_TASK_START_Y, false},
        {5, 9, false, 960, 1695, false},
    };
    double placedX = 0, placedY = 0, facing = 0;
    int32_t wanted = -1;
    Enter(STAGE_TASK_QUICK_ROOM);
    harness.OnRoomStart(
        [&](int32_t started)
        {
            if (started != wanted) return;
            placedX = PlayerReal("x");
            placedY = PlayerReal("y");
            facing = PlayerReal("player_dir");
        });
    for (const Case& c : cases)
    {
        SCOPED_TRACE("room " + std::to_string(c.room) + " code " + std::to_string(c.code));
        wanted = c.room;
        harness.SetGlobal("mapchange_pos", c.code);
        harness.Set("input_task", "ignore_A", 1);
        ASSERT_TRUE(harness.GotoRoom(c.room));
        ASSERT_TRUE(harness.RunUntilRoom(c.room, 5));
        EXPECT_EQ(placedX, c.x);
        EXPECT_EQ(placedY, c.y);
        EXPECT_EQ(facing, c.left ? -1 : 1);
        // Codes other than the warps' are reset on arrival and the controls given back; a
        // warp's code stays for its flash, which ends it (in room 10 the portal's flash).
        const bool warp = c.code == 5 || c.code == 6 || c.code == 7;
        EXPECT_EQ(Global("mapchange_pos"), warp ? c.code : 0);
        EXPECT_EQ(IgnoreA(), warp ? 1 : 0);
        EXPECT_EQ(Task("stage04_auto_save"), 0);
        if (warp)
        {
            harness.Run(100);
            EXPECT_EQ(Global("mapchange_pos"), 0);
            EXPECT_EQ(IgnoreA(), 0);
        }
        // Leave the room with the player facing right again.
        harness.Set("player", "player_dir", 1);
        ASSERT_TRUE(harness.GotoRoom(STAGE_TASK_QUICK_ROOM));
        ASSERT_TRUE(harness.RunUntilRoom(STAGE_TASK_QUICK_ROOM, 5));
    }
}

TEST_F(StageTaskStage, TheStage04EntranceTellsTheSavePointThereToSaveInTheFifthStep)
{
    int32_t point = STAGE_TASK_NOONE;
    onStage = [&] { point = harness.Create("save_object", 2238, 670); };
    Enter(9, 2);
    ASSERT_NE(point, STAGE_TASK_NOONE);
    EXPECT_EQ(PlayerReal("x"), 2238);
    EXPECT_EQ(PlayerReal("y"), 670);
    EXPECT_EQ(PlayerReal("player_dir"), -1);
    EXPECT_EQ(Task("stage04_auto_save"), 1);
    for (int step = 1; step <= 4; ++step)
    {
        harness.Run(1);
        EXPECT_NE(harness.Call("variable_instance_get", {point, "auto_save"}).real, 1) << step;
    }
    harness.Run(1);
    EXPECT_EQ(Task("count"), 5);
    EXPECT_EQ(harness.Call("variable_instance_get", {point, "auto_save"}).real, 1);
    EXPECT_EQ(Task("stage04_auto_save"), 0);
}

TEST_F(StageTaskStage, WithoutASavePointInTheFifthStepTheArrivalSaveLapses)
{
    Enter(10, 2);
    EXPECT_EQ(PlayerReal("x"), 4864);
    EXPECT_EQ(PlayerReal("y"), 672);
    EXPECT_EQ(Task("stage05_auto_save"), 1);
    harness.Run(4);
    EXPECT_EQ(Task("stage05_auto_save"), 1);
    harness.Run(1);
    EXPECT_EQ(Task("stage05_auto_save"), 0);
}

TEST_F(StageTaskStage, AWarpArrivalFlashesWhiteForAHundredFramesWhileTheControlsAreHeld)
{
    Enter(STAGE_TASK_STAGE01, 5);
    EXPECT_EQ(PlayerReal("x"), 1600);
    EXPECT_EQ(PlayerReal("y"), 2432);
    EXPECT_EQ(Global("mapchange_pos"), 5);
    for (int frame = 1; frame <= 100; ++frame)
    {
        harness.Run(1);
        const auto veils = VeilsIn(harness.Frame());
        ASSERT_FALSE(veils.empty()) << frame;
        EXPECT_EQ(veils.back().colour, 16777215) << frame;
        EXPECT_NEAR(veils.back().alpha, (100 - frame) * 0.01, 1e-9) << frame;
        EXPECT_GE(Task("warp_white"), 0);
        if (frame < 100)
        {
            EXPECT_EQ(IgnoreA(), 1) << frame;
            EXPECT_EQ(Global("mapchange_pos"), 5) << frame;
        }
    }
    EXPECT_EQ(Task("warp_white"), 0);
    EXPECT_EQ(Global("mapchange_pos"), 0);
    EXPECT_EQ(IgnoreA(), 0);
    harness.Run(1);
    // No more flash once the code is cleared.
    for (const Veil& v : VeilsIn(harness.Frame()))
        EXPECT_NE(v.colour, 16777215);
}

TEST_F(StageTaskStage, TheBossRushEntryFlashesWithoutClearingItsCode)
{
    Enter(11, 7);
    harness.Run(120);
    EXPECT_EQ(Task("warp_white"), 0);
    EXPECT_EQ(Global("mapchange_pos"), 7);
    EXPECT_EQ(IgnoreA(), 1);
}

TEST_F(StageTaskStage, ALoadedSlotPutsThePlayerAndThePauseMapAtTheSavedSpotWhateverTheCode)
{
    struct Case
    {
        const char* x;
        const char* y;
        double expectedX, expectedY;
    };
    // The whole-number part of the saved text: 0 when it holds no digit, never NaN.
    const Case cases[] = {
        {"900.7", "991", 900, 991},
        {"", "abc", 0, 0},
        {"x12y.5", "-40", 12, 40},
        {"123456789012345678901234567890", "7", 1.2345678901234568e29, 7},
    };
    Enter(STAGE_TASK_QUICK_ROOM);
    double playerX = 0, playerY = 0, scrollX = 0, scrollY = 0;
    harness.OnRoomStart(
        [&](int32_t started)
        {
            if (started != STAGE_TASK_STAGE01) return;
            playerX = PlayerReal("x");
            playerY = PlayerReal("y");
            scrollX = harness.Get("scroll", "x").real;
            scrollY = harness.Get("scroll", "y").real;
        });
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.x) + ", " + c.y);
        Game_SetElement(Game_Global(VAR_save_temp), 100, c.x);
        Game_SetElement(Game_Global(VAR_save_temp), 101, c.y);
        harness.SetGlobal("isload", 1);
        harness.SetGlobal("mapchange_pos", 2);
        ASSERT_TRUE(harness.GotoRoom(STAGE_TASK_STAGE01));
        ASSERT_TRUE(harness.RunUntilRoom(STAGE_TASK_STAGE01, 5));
        EXPECT_FALSE(std::isnan(playerX));
        // Positions are held in single precision.
        EXPECT_EQ(playerX, static_cast<float>(c.expectedX));
        EXPECT_EQ(playerY, static_cast<float>(c.expectedY));
        EXPECT_EQ(scrollX, static_cast<float>(c.expectedX));
        EXPECT_EQ(scrollY, static_cast<float>(c.expectedY));
        EXPECT_EQ(Global("isload"), 0);
        // The arrival code is left as it was: the load placed the player.
        EXPECT_EQ(Global("mapchange_pos"), 2);
        ASSERT_TRUE(harness.GotoRoom(STAGE_TASK_QUICK_ROOM));
        ASSERT_TRUE(harness.RunUntilRoom(STAGE_TASK_QUICK_ROOM, 5));
    }
}

// ---- Fade out -----------------------------------------------------------------------------------

TEST_F(StageTaskStage, AFadeOutFromClearSwitchesRoomsOnceInTheTwentyNinthStep)
{
    Enter(STAGE_TASK_STAGE01);
    harness.Run(20);
    ASSERT_EQ(Task("blackcount"), 0);
    // The request is made again in every step, as an exit the player stands in makes it.
    int steps = 0;
    while (harness.Room() == STAGE_TASK_STAGE01 && steps < 60)
    {
        SetTask("blackfade", 1);
        SetTask("goto_room", 7);
        harness.Run(1);
        ++steps;
        if (harness.Room() == STAGE_TASK_STAGE01)
        {
            EXPECT_LE(Task("blackcount"), 100);
            EXPECT_GE(Task("blackcount"), 0);
        }
    }
    EXPECT_EQ(steps, 29);
    EXPECT_EQ(harness.Room(), 7);
    ASSERT_EQ(RoomGotos(), 1);
    EXPECT_EQ(RoomGotoCalls()[0].args[0].real, 7);
}

TEST_F(StageTaskStage, AFadeOutWithoutARoomStaysBlackAndFadesInWhenLetGo)
{
    Enter(STAGE_TASK_STAGE01);
    harness.Run(20);
    SetTask("blackfade", 1);
    harness.Run(100);
    EXPECT_EQ(Task("blackcount"), 100);
    EXPECT_EQ(Task("black_inval"), 0);
    EXPECT_EQ(RoomGotos(), 0);
    EXPECT_EQ(harness.Room(), STAGE_TASK_STAGE01);
    const auto veils = VeilsIn(harness.Frame());
    ASSERT_EQ(veils.size(), 1u);
    EXPECT_EQ(veils[0].alpha, 1);
    SetTask("blackfade", 0);
    harness.Run(20);
    EXPECT_EQ(Task("blackcount"), 0);
    EXPECT_TRUE(VeilsIn(harness.Frame()).empty());
}

TEST_F(StageTaskStage, ASlowFadeOutRisesAQuarterAStepAndSwitchesRoomsAsLongAfterFullBlackAsTheFastOne)
{
    Enter(STAGE_TASK_STAGE01);
    harness.Run(20);
    ASSERT_EQ(Task("blackcount"), 0);
    EXPECT_EQ(Task("fade_slow"), 0);
    SetTask("blackfade", 1);
    SetTask("goto_room", 7);
    SetTask("fade_slow", 1);
    harness.Run(1);
    EXPECT_EQ(Task("blackcount"), 0.25);
    harness.Run(398);
    EXPECT_EQ(Task("blackcount"), 99.75);
    int steps = 0;
    while (harness.Room() == STAGE_TASK_STAGE01 && steps < 20)
    {
        harness.Run(1);
        ++steps;
    }
    // Full black in the 400th step, the room change in the 409th, as the fast fade's in its 29th.
    EXPECT_EQ(steps, 10);
    EXPECT_EQ(harness.Room(), 7);
    EXPECT_EQ(RoomGotos(), 1);
}

// ---- The trigger to the ending ------------------------------------------------------------------

TEST_F(StageTaskStage, TouchingTheEndingTriggerGoesToTheEndingAtOnce)
{
    Enter(STAGE_TASK_QUICK_ROOM);
    harness.Run(30);
    // Away from the player it does nothing.
    ASSERT_NE(harness.Create("testman", PlayerReal("x") + 200, PlayerReal("y") - 16), STAGE_TASK_NOONE);
    harness.Run(3);
    EXPECT_EQ(harness.Room(), STAGE_TASK_QUICK_ROOM);
    EXPECT_EQ(RoomGotos(), 0);
    ASSERT_NE(harness.Create("testman", PlayerReal("x"), PlayerReal("y") - 16), STAGE_TASK_NOONE);
    harness.Run(1);
    EXPECT_EQ(harness.Room(), 13);
    EXPECT_EQ(Global("mapchange_pos"), 1);
    ASSERT_EQ(RoomGotos(), 1);
    EXPECT_EQ(RoomGotoCalls()[0].args[0].real, 13);
}
#endif
