// TestStage00Story: the stand-in's game profile booted in the game harness and taken from the
// new-game room on to stage 00's room (room 5) with what the room places, the English dialogue
// text loaded before the room's first step. A start hook runs before that first step, where a
// test says what the save slot has seen (its progress entries) and where the player stands.
// Keys go through the window's intake; the dialogue is advanced with the confirm key; the
// instance_create_depth calls are recorded from the boot on.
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
#include "tests/support/TestMadeCalls.h"

#ifdef PONDREL_STANDIN_DIR
class TestStage00Story : public ::testing::Test
{
  protected:
    static constexpr int32_t STAGE00_ROOM = 5;
    static constexpr int32_t KEY_LEFT = 37, KEY_UP = 38, KEY_RIGHT = 39, KEY_DOWN = 40;
    static constexpr int32_t KEY_JUMP = 88;    // X, button 01
    static constexpr int32_t KEY_CONFIRM = 90; // Z, the dialogue's confirm button (05)
    static constexpr int32_t KEY_PAUSE = 27;   // Esc
    static constexpr int32_t NOONE = -4;

    // Boots the game profile into room 5; `onStage` runs before the room's first step, after the
    // English dialogue text is loaded. The built-ins in `record` are recorded from the boot on,
    // together with instance_create_depth.
    void BootStory(std::vector<std::string> record = {})
    {
        record.push_back("instance_create_depth");
        GameHarnessOptions options;
        options.gameFile = std::string(PONDREL_STANDIN_DIR) + "/game/data.win";
        options.install = Game_Install;
        options.record = record;
        harness.OnRoomStart(
            [this](int32_t room)
            {
                if (room != STAGE00_ROOM || started) return;
                started = true;
                harness.SetGlobal("language", 1);
                if (CInstance* input = Instance("input_task"))
                    Game_Script(psl_Script_load_text, input, input);
                if (onStage) onStage();
            });
        ASSERT_TRUE(harness.Boot(options));
        // The boot screen's first step makes the input object, which goes along to the stage;
        // the new-game room leads on to the profile's first stage room.
        harness.Run(1);
        ASSERT_TRUE(harness.GotoRoom("room_newgame"));
        ASSERT_TRUE(harness.RunUntilRoom(STAGE00_ROOM, 10));
        ASSERT_NE(harness.FirstInstance("input_task"), NOONE);
        ASSERT_NE(harness.FirstInstance("stage00_task"), NOONE);
    }

    // A progress entry of the save slot, and setting one ("1" marks a scene as seen).
    GameHarnessValue Entry(int index)
    {
        const GameValue element = Game_Element(Game_Global(VAR_save_temp), index);
        return GameHarnessValue::From(&element.v);
    }
    void SetEntry(int index, const char* text) { Game_SetElement(Game_Global(VAR_save_temp), index, text); }

    // The player (and the part that carries her feet) put at (x, y).
    void PutPlayer(double x, double y)
    {
        for (const char* part : {"player", "player_under"})
        {
            harness.Set(part, "x", x);
            harness.Set(part, "y", y);
        }
    }
    double PlayerX() { return harness.Get("player", "x").real; }
    double PlayerY() { return harness.Get("player", "y").real; }

    // Stage 00's controller's variables.
    GameHarnessValue Task(const char* variable) { return harness.Get("stage00_task", variable); }
    // The music request, as text.
    std::string Music() { return harness.GetGlobal("music_play").text; }
    bool InputLocked() { return harness.Get("input_task", "ignore_A") == GameHarnessValue(1); }

    void Step(int64_t frames = 1) { ASSERT_EQ(harness.Run(frames), frames); }
    // The key is held from the next frame on for `frames` frames.
    void Press(int32_t key, int64_t frames = 1) { harness.PressKey(key, harness.Frame() + 1, frames); }
    void HoldRight(int64_t frames) { Press(KEY_RIGHT, frames); }
    void HoldLeft(int64_t frames) { Press(KEY_LEFT, frames); }
    void Jump(int64_t frames = 12) { Press(KEY_JUMP, frames); }

    // The message id of the open dialogue box ("" when none is open).
    std::string BoxMessage()
    {
        if (harness.FirstInstance("textbox") == NOONE) return "";
        return harness.Get("textbox", "stringserial_H").text;
    }
    // Waits for the box to show `message`, then taps the confirm key every third frame until
    // the box is gone; false (and a failure reported) if either takes longer than `budget`
    // frames.
    bool ConfirmUntilClosed(const std::string& message, int64_t budget = 1200)
    {
        if (!harness.RunUntil([&] { return BoxMessage() == message; }, budget, "the box showing " + message))
            return false;
        return harness.RunUntil(
            [&]
            {
                if (harness.FirstInstance("textbox") == NOONE) return true;
                if (harness.Frame() % 3 == 0) Press(KEY_CONFIRM);
                return false;
            },
            budget, "reading " + message + " to its close");
    }

    // Destroys what the area set-up's enemy pass has made.
    void RemoveAreaEnemies()
    {
        for (const char* enemy :
             {"QVenemy_0_00", "QVenemy_0_01", "QVenemy_0_02", "QVenemy_0_03", "QVenemy_0_04", "QVenemy_0_06",
              "QVenemy_0_07", "QVenemy_0_25", "QVenemy_0_40", "collision_viewout"})
            harness.DestroyAll(enemy);
    }

    // The recorded instance_create_depth calls (x, y, depth, object) that made the object, and
    // those of one frame.
    std::vector<GameHarnessCall> Made(const char* object) { return MadeCalls(harness, object); }
    std::vector<GameHarnessCall> MadeIn(const char* object, int64_t frame)
    {
        return MadeCallsIn(harness, object, frame);
    }

    // The object's first live instance (null when none).
    CInstance* Instance(const char* object)
    {
        const int32_t index = harness.ObjectIndex(object);
        for (CInstance* i = RoomInstanceList.first; i; i = i->listNext)
            if (i->IsLive() && i->object_index == index) return i;
        return nullptr;
    }

    // Runs before room 5's first step (set before BootStory).
    std::function<void()> onStage;
    bool started = false;
    GameHarness harness;
};
#endif
