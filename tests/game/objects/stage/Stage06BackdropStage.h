// Stage06BackdropStage: the boss-rush stage's room (room 11) booted with its drawing recorded,
// for the controller's draw events and the stage's backdrop, record line, line backdrops,
// glass cover and figures. The controller `stage06_task` is the one the room places; its
// create event is still a stub and it has no step yet, so the fixture writes the controller's
// variables as the running controller holds them (all 0 at the start, as its create event
// sets them) and nothing changes them between steps. Once the controller runs its own step
// here, a value it moves outside a run (the white cover fading by 1 a step) is read one step on.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/TestStage00Looks.h"

#ifdef PONDREL_STANDIN_DIR
// A recorded call as its built-in and first argument.
using Stage06DrawCall = std::pair<std::string, double>;

class Stage06BackdropStage : public Stage00LooksStage
{
  protected:
    static constexpr int32_t STAGE06_ROOM = 11;
    static constexpr double WHITE = 16777215;

    void BootStage06()
    {
        BootLooks(STAGE06_ROOM);
        if (HasFatalFailure()) return;
        for (const char* builtin : {"draw_text", "draw_line", "draw_set_font", "draw_set_halign", "layer_depth",
                                    "tilemap_set_at_pixel", "draw_sprite_part_ext", "audio_play_sound"})
            ASSERT_TRUE(harness.Record(builtin)) << builtin;
        for (const char* variable : {"bosslash_white", "frame_x", "time_count", "result_open", "window_size",
                                     "transport", "trans_count"})
            SetTask(variable, 0);
        Step();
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
