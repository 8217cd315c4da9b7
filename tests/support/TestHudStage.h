// TestHudStage: the stand-in's quick-test profile booted in the game harness and brought to its
// test stage (room 15) with everything the rooms place kept: the sound manager and the effect
// drawer from the boot room, the input object its boot controller makes, and the stage's
// player, pause map and HUD.
// The pause and time-stop buttons are pressed through the window's intake; the built-ins the
// sound manager, the effect drawer and the HUD call can be recorded from the boot on. Frames
// may be drawn through offscreen OpenGL.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/Game_Table.h"
#include "host/window/window.h"
#include "tests/support/GameHarness.h"
#include "tests/support/TestMadeCalls.h"
#include "tests/support/TestQuietStageController.h"

#ifdef PONDREL_STANDIN_DIR
class TestHudStage : public ::testing::Test
{
  protected:
    static constexpr int32_t STAGE_ROOM = 15;
    // A stub stage room with the test stage's cells and placements, and looks of its own.
    static constexpr int32_t LOOK_ROOM = 8;
    static constexpr int32_t KEY_PAUSE = 27; // Esc
    static constexpr int32_t KEY_STOP = 65;  // A, button 2: the time stop
    static constexpr int32_t NOONE = -4;

    // `frameMicroseconds` makes every frame take that long on the test clock (see the harness).
    // With `picture` the test is skipped without a video subsystem: check IsSkipped().
    void BootHud(const std::vector<std::string>& record = {}, int64_t frameMicroseconds = 0)
    {
        if (picture)
        {
            if (!hostwin::VideoInit()) GTEST_SKIP() << "no video subsystem";
            hostwin::VideoQuit();
        }
        GameHarnessOptions options;
        options.frameMicroseconds = frameMicroseconds;
        options.gameFile = std::string(PONDREL_STANDIN_DIR) + "/quick-test/data.win";
        // The stub stage-03 room stands in as a plain stage room: its controller is silenced
        // unless the test is about it.
        options.install =
            stageRoom == LOOK_ROOM && !liveStageController ? TestQuietStageController_Install : Game_Install;
        options.picture = picture;
        options.record = record;
        harness.OnRoomStart([this](int32_t room) {
            if (room == stageRoom && onStage) onStage();
        });
        ASSERT_TRUE(harness.Boot(options));
        ASSERT_TRUE(harness.RunUntilRoom(STAGE_ROOM, 120));
        if (stageRoom == STAGE_ROOM) return;
        ASSERT_TRUE(harness.GotoRoom(stageRoom));
        ASSERT_TRUE(harness.RunUntilRoom(stageRoom, 5));
    }

    GameHarnessValue Hud(const char* variable) { return harness.Get("gauge", variable); }
    double HudReal(const char* variable) { return harness.Get("gauge", variable).real; }
    void SetHud(const char* variable, const GameHarnessValue& value) { harness.Set("gauge", variable, value); }
    double PlayerReal(const char* variable) { return harness.Get("player", variable).real; }
    void SetPlayer(const char* variable, const GameHarnessValue& value) { harness.Set("player", variable, value); }
    double GlobalReal(const char* variable) { return harness.GetGlobal(variable).real; }

    // One step (frame) run.
    void Step(int64_t frames = 1) { ASSERT_EQ(harness.Run(frames), frames); }
    // Runs steps while `going` answers true (asked before each step), at most `budget`: how many ran.
    int StepsWhile(const std::function<bool()>& going, int budget)
    {
        int steps = 0;
        while (going() && steps < budget)
        {
            Step();
            ++steps;
        }
        return steps;
    }
    // The key is held from the next frame on for `frames` frames.
    void Press(int32_t key, int64_t frames = 1) { harness.PressKey(key, harness.Frame() + 1, frames); }
    // The pause button tapped in the next frame (which runs): the pause toggles.
    void TapPause()
    {
        // The input object that the boot room's controller made has had no step yet before the
        // stage's first one, and its hold counters start at 2 so that a key held since before
        // is no fresh press: it takes that step first.
        if (harness.Get("input_task", "button04_count") == GameHarnessValue(2)) Step();
        harness.PressKey(KEY_PAUSE, harness.Frame() + 1);
        Step();
    }

    // Button 2 tapped in the next frame, which runs; that frame.
    int64_t TapStop()
    {
        Press(KEY_STOP);
        Step();
        return harness.Frame();
    }

    // The recorded calls of a built-in whose first argument is `first`, and their frames.
    std::vector<GameHarnessCall> CallsWith(const char* builtin, double first)
    {
        std::vector<GameHarnessCall> calls;
        for (const GameHarnessCall& call : harness.Calls(builtin))
            if (!call.args.empty() && call.args[0].IsReal() && call.args[0].real == first) calls.push_back(call);
        return calls;
    }
    std::vector<int64_t> FramesWith(const char* builtin, double first)
    {
        std::vector<int64_t> frames;
        for (const GameHarnessCall& call : CallsWith(builtin, first))
            frames.push_back(call.frame);
        return frames;
    }

    // The recorded instance_create_depth calls (x, y, depth, object) that made the object
    // (record "instance_create_depth"), and those of one frame.
    std::vector<GameHarnessCall> Made(const char* object) { return MadeCalls(harness, object); }
    std::vector<GameHarnessCall> MadeIn(const char* object, int64_t frame)
    {
        return MadeCallsIn(harness, object, frame);
    }
    // The effects a boss's defeat makes in its frame: one each of the explosions' maker (depth
    // 0), the ring (-100) and the status box (-500), at x (and at y when it is given).
    void ExpectBossDefeatEffects(int64_t frame, double x, std::optional<double> y = std::nullopt)
    {
        const struct
        {
            const char* object;
            double depth;
        } effects[] = {{"bomb_maker", 0}, {"boss_destroy_ring", -100}, {"mini_status", -500}};
        for (const auto& effect : effects)
        {
            const std::vector<GameHarnessCall> made = MadeIn(effect.object, frame);
            ASSERT_EQ(made.size(), 1u) << effect.object;
            EXPECT_EQ(made[0].args.at(0).real, x) << effect.object;
            if (y)
            {
                EXPECT_EQ(made[0].args.at(1).real, *y) << effect.object;
            }
            EXPECT_EQ(made[0].args.at(2).real, effect.depth) << effect.object;
        }
    }
    // Takes the stage's two placed enemies away, for tests that place their own.
    void RemovePlacedEnemies()
    {
        for (const char* enemy : {"QVenemy_0_00", "QVenemy_0_01"})
            harness.DestroyAll(enemy);
    }

    // The draw_text calls at (x, y) of the HUD's anchor: their texts.
    std::vector<std::string> TextsAt(double dx, double dy)
    {
        const double x = HudReal("x"), y = HudReal("y");
        std::vector<std::string> texts;
        for (const GameHarnessCall& call : harness.Calls("draw_text"))
            if (call.args.size() == 3 && call.args[0].real == x + dx && call.args[1].real == y + dy)
                texts.push_back(call.args[2].text);
        return texts;
    }

    // Runs before the stage's first step (set before BootHud).
    std::function<void()> onStage;
    // The room the tests run in (set before BootHud): the test stage, or a stub stage room
    // with its cells and placements (rooms 7 to 11) for what only a stage room does, such as
    // the looks of the time stop and the slow motion.
    int32_t stageRoom = STAGE_ROOM;
    // With the stub stage-03 room as the stage: whether its controller runs (set before
    // BootHud; only the controller's own tests want it).
    bool liveStageController = false;
    // Draws the frames through offscreen OpenGL (set before BootHud).
    bool picture = false;
    GameHarness harness;
};
#endif
