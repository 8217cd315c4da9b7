// TestPauseScreen: the stand-in's quick-test profile booted in the game harness and taken on to
// stage 01's room (room 6, which has a warp gate), the player and the view put in the sealed
// chamber of its screen (1, 2), away from every area that makes enemies. The pause button and
// the menu keys go through the window's intake; the pause screen's counters and its caption
// are read from the pause-map object and the caption objects.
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

#ifdef PONDREL_STANDIN_DIR
class TestPauseScreen : public ::testing::Test
{
  public:
    static constexpr int32_t NOONE = -4;
    static constexpr int32_t QUICK_TEST_ROOM = 15;
    static constexpr int32_t STAGE01_ROOM = 6;
    static constexpr int32_t TITLE_ROOM = 2;
    static constexpr int32_t KEY_PAUSE = 27; // Esc
    static constexpr int32_t KEY_LEFT = 37, KEY_UP = 38, KEY_RIGHT = 39, KEY_DOWN = 40;
    static constexpr int32_t KEY_CONFIRM = 90; // Z
    // The sealed chamber: the player's place and the view's corner.
    static constexpr double CHAMBER_X = 720;
    static constexpr double CHAMBER_Y = 991;
    static constexpr double CHAMBER_VIEW_X = 640;
    static constexpr double CHAMBER_VIEW_Y = 720;

    // Boots with the built-ins in `record` recorded from the boot on; `onStage` runs before
    // the room's first step, after the player is placed. The room's first step has not run.
    void BootPauseScreen(const std::vector<std::string>& record = {}, uint32_t storeAppId = 0)
    {
        GameHarnessOptions options;
        options.gameFile = std::string(PONDREL_STANDIN_DIR) + "/quick-test/data.win";
        options.install = Game_Install;
        options.record = record;
        options.storeAppId = storeAppId;
        harness.OnRoomStart(
            [this](int32_t room)
            {
                if (room != STAGE01_ROOM) return;
                for (const char* part : {"player", "player_under"})
                {
                    harness.Set(part, "x", CHAMBER_X);
                    harness.Set(part, "y", CHAMBER_Y);
                }
                const double camera = Game_Builtin(Instance("scroll"), BV_view_camera, 0).Real();
                harness.Call("camera_set_view_pos", {camera, CHAMBER_VIEW_X, CHAMBER_VIEW_Y});
                if (onStage) onStage();
            });
        ASSERT_TRUE(harness.Boot(options));
        ASSERT_TRUE(harness.RunUntilRoom(QUICK_TEST_ROOM, 120));
        ASSERT_TRUE(harness.GotoRoom(STAGE01_ROOM));
        ASSERT_TRUE(harness.RunUntilRoom(STAGE01_ROOM, 5));
    }

    // The object's first live instance (null when none).
    CInstance* Instance(const char* object)
    {
        const int32_t index = harness.ObjectIndex(object);
        for (CInstance* i = RoomInstanceList.first; i; i = i->listNext)
            if (i->IsLive() && i->object_index == index) return i;
        return nullptr;
    }
    int Count(const char* object)
    {
        return static_cast<int>(harness.Call("instance_number", {harness.ObjectIndex(object)}).real);
    }

    GameHarnessValue Scroll(const char* variable) { return harness.Get("scroll", variable); }
    double ScrollReal(const char* variable) { return harness.Get("scroll", variable).real; }
    void SetScroll(const char* variable, const GameHarnessValue& value)
    {
        harness.Set("scroll", variable, value);
    }
    double InputReal(const char* variable) { return harness.Get("input_task", variable).real; }

    void Step(int64_t frames = 1) { ASSERT_EQ(harness.Run(frames), frames); }
    // The key pressed in the next frame and held for `frames`; the next frame runs.
    void Tap(int32_t key, int64_t frames = 1)
    {
        harness.PressKey(key, harness.Frame() + 1, frames);
        Step();
    }
    // A key tapped, then one more step: the pause screen has taken it whichever of its step and
    // the input object's runs first.
    void MenuTap(int32_t key)
    {
        Tap(key);
        Step();
    }

    // The pause button tapped; the steps run until the screen's first opening step has run.
    // The frame of that step.
    int64_t PauseAndWaitFirstStep()
    {
        // The input object's hold counters start at 2 (no fresh press) until its first step.
        if (harness.Get("input_task", "button04_count") == GameHarnessValue(2)) Step();
        harness.PressKey(KEY_PAUSE, harness.Frame() + 1);
        harness.RunUntil([&] { return ScrollReal("pause_count") >= 1; }, 5, "the pause screen's first step");
        return harness.Frame();
    }
    // The pause screen opened and fully open (pause_count 10).
    void OpenPauseScreen()
    {
        PauseAndWaitFirstStep();
        harness.RunUntil([&] { return ScrollReal("pause_count") >= 10; }, 12, "the open pause screen");
    }

    std::function<void()> onStage;
    GameHarness harness;
};
#endif
