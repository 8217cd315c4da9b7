// TestWarpStage: the stand-in's quick-test profile booted to stage 01's room (room 6) with its
// player and view put in the sealed chamber of the room's screen (1, 2), which has the stub
// stage rooms' ledge, slope and raised floor, beside the room's warp gate at (1216, 936) on
// that raised floor. Keys go through the window's intake; frames run by the frame loop.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Files/Object/Instance_Class.h"
#include "Files/Room/Room_Main.h"
#include "game/Game_Table.h"
#include "game/runtime/Game_Runtime.h"
#include "tests/support/GameHarness.h"
#include "tests/support/TestStageAreas.h"

#ifdef PONDREL_STANDIN_DIR
class TestWarpStage : public ::testing::Test
{
  public:
    static constexpr int32_t QUICK_TEST_ROOM = 15;
    static constexpr int32_t WARP_ROOM = 6;
    static constexpr int32_t NOONE = -4;
    static constexpr int32_t KEY_LEFT = 37, KEY_UP = 38, KEY_RIGHT = 39;
    static constexpr int32_t KEY_CONFIRM = 90; // Z, the done button (05)
    static constexpr int32_t KEY_CANCEL = 88;  // X, the cancel button (06)
    // The warp gate's place in the room, and the raised floor it stands on (the player's y
    // standing on it).
    static constexpr double GATE_X = 1216, GATE_Y = 936;
    static constexpr double RAISED_FLOOR_Y = 959;
    // Where the chamber has the player and the view start, as the stub stage rooms do.
    static constexpr double START_X = 720, START_Y = 991;
    static constexpr double START_VIEW_X = 640, START_VIEW_Y = 720;

  protected:
    // Boots to room 6 with the player and the view in the chamber; `onStage` runs before the
    // room's first step. The built-ins in `record` are recorded from the boot on.
    void BootWarpStage(const std::vector<std::string>& record = {})
    {
        GameHarnessOptions options;
        options.gameFile = std::string(PONDREL_STANDIN_DIR) + "/quick-test/data.win";
        options.install = Game_Install;
        options.record = record;
        harness.OnRoomStart(
            [this](int32_t room)
            {
                if (room != WARP_ROOM) return;
                for (const char* part : {"player", "player_under"})
                {
                    harness.Set(part, "x", START_X);
                    harness.Set(part, "y", START_Y);
                }
                harness.Call("camera_set_view_pos", {ViewCamera(), START_VIEW_X, START_VIEW_Y});
                if (onStage) onStage();
            });
        ASSERT_TRUE(harness.Boot(options));
        ASSERT_TRUE(harness.RunUntilRoom(QUICK_TEST_ROOM, 120));
        ASSERT_TRUE(harness.GotoRoom(WARP_ROOM));
        ASSERT_TRUE(harness.RunUntilRoom(WARP_ROOM, 5));
    }

    // The object's first live instance (null when none).
    CInstance* Instance(const char* object)
    {
        const int32_t id = harness.FirstInstance(object);
        return id == NOONE ? nullptr : Instance_FindByID(id);
    }
    int32_t ViewCamera()
    {
        CInstance* scroll = Instance("scroll");
        return scroll ? Game_Builtin(scroll, BV_view_camera, 0).Int() : -1;
    }

    // The player put at (x, y) and let land and stand there.
    void PutPlayer(double x, double y, int64_t settle = 20)
    {
        for (const char* part : {"player", "player_under"})
        {
            harness.Set(part, "x", x);
            harness.Set(part, "y", y);
        }
        harness.Run(settle);
    }
    // The player put at (x, y) and held there as a scene holds it (its step does nothing for
    // two steps), so it stays exactly where it is put.
    void HoldPlayer(double x, double y) { TestHoldPlayerAt(harness, x, y); }
    double PlayerX() { return harness.Get("player", "x").real; }
    double Input(const char* variable) { return harness.Get("input_task", variable).real; }

    // The sounds played from frame `from` on, in order.
    std::vector<int> SoundsFrom(int64_t from)
    {
        std::vector<int> sounds;
        for (const GameHarnessCall& call : harness.Calls("audio_play_sound"))
            if (call.frame >= from) sounds.push_back(static_cast<int>(call.args[0].real));
        return sounds;
    }

    GameHarness harness;
    std::function<void()> onStage;
};
#endif
