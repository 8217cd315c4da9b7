// Stage06BackdropStage: the boss-rush stage's room (room 11) booted with its drawing recorded,
// for the controller's draw events and the stage's backdrop, record line, line backdrops,
// glass cover and figures. The room's controller `stage06_task` runs its own create event and
// step. The entrance scene is marked as seen before the room's first step, so that step is an
// ordinary entrance that hands the input straight back (the pause and time-stop buttons work
// from the start) and no run is on. A test writes the controller's variables to draw a state;
// the controller's step runs before the frame is drawn and moves, outside a run, the white
// cover (down 1 a step while above 0), the result window (open 0.05 a step while it is up)
// and the leaving fade (up 0.5 a step while the player leaves).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/TestBossRushEntrance.h"
#include "tests/support/TestStage00Looks.h"

#ifdef PONDREL_STANDIN_DIR
// A recorded call as its built-in and first argument.
using Stage06DrawCall = std::pair<std::string, double>;

class Stage06BackdropStage : public Stage00LooksStage
{
  protected:
    static constexpr int32_t STAGE06_ROOM = TEST_BOSS_RUSH_ROOM;
    static constexpr double WHITE = 16777215;

    void BootStage06()
    {
        onStage = [] { TestBossRush_MarkSceneSeen(); };
        BootLooks(STAGE06_ROOM);
        if (HasFatalFailure()) return;
        for (const char* builtin : {"draw_text", "draw_line", "draw_set_font", "draw_set_halign", "layer_depth",
                                    "tilemap_set_at_pixel", "draw_sprite_part_ext", "audio_play_sound"})
            ASSERT_TRUE(harness.Record(builtin)) << builtin;
        Step();
        ASSERT_EQ(harness.Get("input_task", "ignore_A"), GameHarnessValue(0)) << "the entrance gave the input back";
        ReadView();
    }
    // The view's corner as the HUD holds it after the last frame.
    void ReadView()
    {
        vx = HudReal("xx");
        vy = HudReal("yy");
    }
    // The player's time stop started by its button (the item that unlocks it held) and in force.
    void StopTimeOnStage06()
    {
        harness.SetGlobal("exitem_B", 1);
        StopTime();
    }
    void SetTask(const char* variable, const GameHarnessValue& value)
    {
        harness.Set("stage06_task", variable, value);
    }
    // Element 236 of the saved progress, the best run time.
    void SetBest(const char* text) { Game_SetElement(Game_Global(VAR_save_temp), 236, text); }
    std::string Best()
    {
        const GameValue element = Game_Element(Game_Global(VAR_save_temp), 236);
        return element.Text() ? element.Text() : "";
    }
    // The texts the last frame drew at (x, y).
    std::vector<std::string> DrawnTexts(double x, double y)
    {
        std::vector<std::string> texts;
        for (const GameHarnessCall& call : LastFrameCalls({"draw_text"}))
            if (call.args.at(0).real == x && call.args.at(1).real == y) texts.push_back(call.args.at(2).text);
        return texts;
    }
    // The last frame's calls of the named built-ins as (name, first argument) pairs.
    std::vector<Stage06DrawCall> FirstArgs(const std::vector<std::string>& names)
    {
        std::vector<std::pair<std::string, double>> calls;
        for (const GameHarnessCall& call : LastFrameCalls(names))
            calls.emplace_back(call.name, call.args.empty() ? 0 : call.args[0].real);
        return calls;
    }
    double vx = 0, vy = 0;
};
#endif
