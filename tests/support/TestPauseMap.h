// TestPauseMap: the stand-in's quick-test profile taken to stage 02's room (room 7) for the
// pause screen's map: the explored flags and the collection entries written as a loaded slot
// holds them, the pause screen opened with the pause key or held at an opening count, and the
// map's draws seen through the recorded built-ins.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Files/Object/Instance_Class.h"
#include "game/Game_Table.h"
#include "game/runtime/Game_Runtime.h"
#include "tests/support/TestAchievements.h"
#include "tests/support/TestHudStage.h"

#ifdef PONDREL_STANDIN_DIR
class TestPauseMap : public TestHudStage
{
  protected:
    static constexpr int32_t MAP_ROOM = 7;
    // Where room 7 places its player: in map cell (27, 11).
    static constexpr double MAP_PLAYER_X = 720;
    static constexpr double MAP_PLAYER_Y = 991;
    static constexpr int FIRST_FLAG = 301;
    static constexpr int LAST_FLAG = 963;

    // The draw built-ins the map makes.
    static std::vector<std::string> MapRecord()
    {
        return {"draw_sprite",        "draw_sprite_ext",      "draw_surface",
                "draw_text",          "draw_circle",          "draw_rectangle",
                "draw_line",          "draw_set_alpha",       "surface_create",
                "surface_set_target", "surface_reset_target", "show_debug_message"};
    }

    // Boots into the room (room 7 unless set) with every explored flag "0" and the given
    // cells (column, row) "1", as a loaded slot has them, before the room's first step.
    // With `withoutGate` the room's warp gate is taken away at its start.
    void BootMap(const std::vector<std::pair<int, int>>& explored = {}, bool withoutGate = false,
                 int32_t room = MAP_ROOM)
    {
        stageRoom = room;
        onStage = [this, explored, withoutGate]()
        {
            for (int i = FIRST_FLAG; i <= LAST_FLAG; ++i)
                Game_SetElement(Game_Global(VAR_save_temp), i, "0");
            for (const auto& [column, row] : explored)
                Explore(column, row);
            if (withoutGate)
                harness.DestroyAll("warp");
            if (onMapStage) onMapStage();
        };
        BootHud(MapRecord());
    }

    // The cell's explored flag, as the pause map's step writes it.
    void Explore(int column, int row)
    {
        Game_SetElement(Game_Global(VAR_save_temp), 300 + column + 39 * (row - 1), "1");
    }

    // Holds the pause screen at an opening count. The count belongs to the pause screen's own
    // step, which leaves it as it is in a room without a warp gate: the tests that hold it boot
    // with the gate taken away (BootMap's `withoutGate`).
    void HoldPauseCount(double count) { harness.Set("scroll", "pause_count", count); }

    // Opens the pause screen as a player does: the pause key, then the ten steps of the opening.
    void OpenPauseScreen()
    {
        TapPause();
        Step(9);
        ASSERT_EQ(Map("pause_count"), GameHarnessValue(10)) << "the pause screen's opening counts to 10";
    }

    CInstance* Scroll() { return Instance_FindByID(harness.FirstInstance("scroll")); }
    GameHarnessValue Map(const char* variable) { return harness.Get("scroll", variable); }
    double MapReal(const char* variable) { return harness.Get("scroll", variable).real; }
    void SetMap(const char* variable, const GameHarnessValue& value)
    {
        harness.Set("scroll", variable, value);
    }

    // Replaces the character of a grid of the object at (column, row).
    void SetGridChar(GameVariable grid, int column, int row, char c)
    {
        GameValue& rows = Game_Var(Scroll(), grid);
        std::string text = Game_Element(rows, row).Text();
        text[column] = c;
        Game_SetElement(rows, row, text.c_str());
    }

    // The recorded calls of a built-in made in a frame (the last frame when none is given).
    std::vector<GameHarnessCall> CallsIn(const char* builtin, int64_t frame = -1)
    {
        if (frame < 0) frame = harness.Frame();
        std::vector<GameHarnessCall> calls;
        for (const GameHarnessCall& call : harness.Calls(builtin))
            if (call.frame == frame) calls.push_back(call);
        return calls;
    }
    // The map cells (sprite 105) the last frame drew: frame, x, y, colour.
    struct DrawnCell
    {
        double frame, x, y, colour;
        bool operator==(const DrawnCell&) const = default;
    };
    std::vector<DrawnCell> CellsDrawn(int64_t frame = -1)
    {
        std::vector<DrawnCell> cells;
        for (const GameHarnessCall& call : CallsIn("draw_sprite_ext", frame))
            if (call.args.size() == 9 && call.args[0].real == 105)
                cells.push_back({call.args[1].real, call.args[2].real, call.args[3].real, call.args[7].real});
        return cells;
    }
    // The draw_sprite calls of one sprite in a frame: frame, x, y.
    std::vector<std::vector<double>> SpritesDrawn(double sprite, int64_t frame = -1)
    {
        std::vector<std::vector<double>> drawn;
        for (const GameHarnessCall& call : CallsIn("draw_sprite", frame))
            if (call.args.size() == 4 && call.args[0].real == sprite)
                drawn.push_back({call.args[1].real, call.args[2].real, call.args[3].real});
        return drawn;
    }

    static double Colour(int r, int g, int b) { return r + g * 256.0 + b * 65536.0; }

    // The achievement queue's newest id ("" when none), with the store's flag on.
    std::string NewestAchievement() { return TestNewestAchievement(); }

    // Runs before the room's first step, after the flags are written (set before BootMap).
    std::function<void()> onMapStage;
};
#endif
