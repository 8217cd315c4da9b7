// TestPlayerStage: the stand-in's quick-test profile booted in the game harness and brought to
// its test stage (room 15), where the player stands; the inert `scroll` and `gauge`, the
// input object that the boot room's controller made, and the stage's placed enemies are removed before
// the stage's first step, so that the tests write the player's button copies themselves (a
// test that presses keys keeps the input object) and no enemy reaches the player; the stage's
// save point goes too, so that its draws and saves are not mixed with the player's. Player
// tests drive the player from there.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/Game_Table.h"
#include "host/window/window.h"
#include "tests/support/GameHarness.h"
#include "tests/support/TestPaths.h"

#ifdef PONDREL_STANDIN_DIR
class TestPlayerStage : public ::testing::Test
{
  protected:
    static constexpr int32_t STAGE_ROOM = 15;
    // A stub stage room with the test stage's cells and placements, and looks of its own.
    static constexpr int32_t LOOK_ROOM = 8;

    // Boots and runs until the stage's first step is about to run; picture draws through
    // offscreen OpenGL (skipped without a video subsystem).
    void BootStage(bool picture = false)
    {
        if (picture)
        {
            if (!hostwin::VideoInit()) GTEST_SKIP() << "no video subsystem";
            hostwin::VideoQuit();
        }
        GameHarnessOptions options;
        options.gameFile = std::string(PONDREL_STANDIN_DIR) + "/quick-test/data.win";
        options.install = Game_Install;
        options.picture = picture;
        harness.OnRoomStart([this](int32_t room) {
            if (room != stageRoom) return;
            for (const char* inert : {"scroll", "gauge", "input_task", "QVenemy_0_00", "QVenemy_0_01", "save_object"})
            {
                if (keepInput && std::string(inert) == "input_task") continue;
                harness.DestroyAll(inert);
            }
            if (onStage) onStage();
        });
        ASSERT_TRUE(harness.Boot(options));
        ASSERT_TRUE(harness.RunUntilRoom(STAGE_ROOM, 120));
        if (stageRoom == STAGE_ROOM) return;
        ASSERT_TRUE(harness.GotoRoom(stageRoom));
        ASSERT_TRUE(harness.RunUntilRoom(stageRoom, 5));
    }

    // Player variables by name.
    GameHarnessValue Player(const char* variable) { return harness.Get("player", variable); }
    void SetPlayer(const char* variable, const GameHarnessValue& value) { harness.Set("player", variable, value); }
    double PlayerReal(const char* variable) { return harness.Get("player", variable).real; }

    // Runs before the stage's first step, after the inert objects are gone (set before BootStage).
    std::function<void()> onStage;
    // Keeps the input object on the stage, for tests that press keys (set before BootStage).
    bool keepInput = false;
    // The room the tests run in (set before BootStage): the test stage, or a stub stage room
    // with its cells and placements (rooms 7 to 11) for what only a stage room does, such as
    // the looks of the time stop and the slow motion.
    int32_t stageRoom = STAGE_ROOM;
    GameHarness harness;
};
#endif
