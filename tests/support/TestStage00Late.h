// TestStage00Late: the stand-in's "game" profile booted and taken from the new-game room into
// stage 00's room (room 5) with the English dialogue text loaded. Before the room's first step
// the test's entries of `save_temp` are set (by default every earlier scene of the stage as
// seen, so that only the later scenes can play) and the player is put where the test starts.
// Keys go through the window's intake; messages are read with the confirm key.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "Files/Object/Instance_Class.h"
#include "game/Game_Table.h"
#include "game/runtime/Game_Runtime.h"
#include "tests/support/TestHudStage.h"
#include "tests/support/TestInstanceAccess.h"

#ifdef PONDREL_STANDIN_DIR
class TestStage00Late : public TestInstanceAccess<TestHudStage>
{
  protected:
    static constexpr int32_t STAGE00_ROOM = 5;
    static constexpr int32_t KEY_LEFT = 37;
    static constexpr int32_t KEY_RIGHT = 39;
    static constexpr int32_t KEY_CONFIRM = 90; // Z, also the attack button
    // The entries of the stage's earlier scenes: the opening, the flight, the conversation,
    // the workshop, the save-point scenes A, B and C and the shop's first message.
    static constexpr int SEEN_BEFORE[] = {200, 201, 202, 203, 205, 206, 211, 212};

    // Boots into room 5 with the entries set and the player put at (x, y) (both parts of her)
    // before the room's first step, then runs until the controller has taken her area.
    void BootLate(double x, double y,
                  const std::vector<int>& entries = std::vector<int>(std::begin(SEEN_BEFORE),
                                                                     std::end(SEEN_BEFORE)),
                  const std::vector<std::string>& record = {})
    {
        GameHarnessOptions options;
        options.gameFile = std::string(PONDREL_STANDIN_DIR) + "/game/data.win";
        options.install = Game_Install;
        std::vector<std::string> recorded = {"instance_create_depth", "audio_play_sound"};
        recorded.insert(recorded.end(), record.begin(), record.end());
        options.record = recorded;
        harness.OnRoomStart(
            [this, x, y, entries](int32_t room)
            {
                if (room != STAGE00_ROOM) return;
                for (int entry : entries)
                    SetEntry(entry);
                Put(x, y);
                if (onStage) onStage();
            });
        ASSERT_TRUE(harness.Boot(options));
        harness.Run(1);
        ASSERT_TRUE(harness.GotoRoom("room_newgame"));
        ASSERT_TRUE(harness.RunUntilRoom(STAGE00_ROOM, 10));
        harness.SetGlobal("language", 1);
        CInstance* input = Input();
        ASSERT_NE(input, nullptr);
        Game_Script(psl_Script_load_text, input, input);
        ASSERT_TRUE(harness.RunUntil([&] { return Area() != ""; }, 10, "the first area"));
    }

    CInstance* Input() { return Instance_FindByID(harness.FirstInstance("input_task")); }
    std::string Area() { return harness.Get("stage00_task", "map_string_temp").text; }
    double Task(const char* variable) { return harness.Get("stage00_task", variable).real; }
    std::string Music() { return harness.GetGlobal("music_play").text; }
    double Locked() { return harness.Get("input_task", "ignore_A").real; }
    double Camera(const char* variable) { return harness.Get("scroll", variable).real; }

    // An entry of `save_temp`, and setting one as a scene does.
    GameHarnessValue Entry(int index)
    {
        const GameValue element = Game_Element(Game_Global(VAR_save_temp), index);
        return GameHarnessValue::From(&element.v);
    }
    bool EntrySet(int index) { return Entry(index) == GameHarnessValue("1"); }
    void SetEntry(int index) { Game_SetElement(Game_Global(VAR_save_temp), index, "1"); }

    // Both parts of the player put at (x, y).
    void Put(double x, double y)
    {
        for (const char* part : {"player", "player_under"})
        {
            harness.Set(part, "x", x);
            harness.Set(part, "y", y);
        }
    }
    // The player put at (x, y) and held there for the next step, as a scene holds her.
    void Hold(double x, double y)
    {
        Put(x, y);
        harness.Set("player", "stop", 1);
        harness.Set("player", "stop_count", 0);
    }

    // The message the dialogue box shows ("" without a box).
    std::string Box()
    {
        if (harness.FirstInstance("textbox") == NOONE) return "";
        return harness.Get("textbox", "stringserial_H").text;
    }
    bool Ended(const char* id) { return Game_Script(psl_Script_message_end, Input(), Input(), id).Bool(); }
    // Taps the confirm key every third frame until the message has been read to its end.
    bool ReadToEnd(const char* id, const std::function<void()>& each = {})
    {
        return harness.RunUntil(
            [&]
            {
                if (Ended(id)) return true;
                if (each) each();
                if (harness.Frame() % 3 == 0) harness.PressKey(KEY_CONFIRM, harness.Frame() + 1);
                return false;
            },
            600, std::string("reading ") + id);
    }
    // Confirms the last line: the box closes.
    bool CloseBox()
    {
        return harness.RunUntil(
            [&]
            {
                if (Box() == "") return true;
                if (harness.Frame() % 3 == 0) harness.PressKey(KEY_CONFIRM, harness.Frame() + 1);
                return false;
            },
            60, "closing the box");
    }
    // Holds the key down until `done` (each frame's press lasts that frame).
    bool Walk(int32_t key, const std::function<bool()>& done, int64_t budget, const std::string& what)
    {
        return harness.RunUntil(
            [&]
            {
                if (done()) return true;
                harness.PressKey(key, harness.Frame() + 1);
                return false;
            },
            budget, what);
    }
};
#endif
