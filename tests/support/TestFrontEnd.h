// TestFrontEnd: the stand-in's `game` (or another) profile booted in the game harness for the
// front-end screens: the input object its boot room leaves behind (made here while nothing
// else makes it), a screen room entered, keys tapped through the window's intake, save slots
// written with the game's save script from a stage room, and instances looked up by object.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Files/Object/Instance_Class.h"
#include "Files/Room/Room_Main.h"
#include "game/Game_Table.h"
#include "game/runtime/Game_Runtime.h"
#include "tests/support/GameHarness.h"

#ifdef PONDREL_STANDIN_DIR
class TestFrontEnd : public ::testing::Test
{
  public:
    static constexpr int32_t NOONE = -4;
    static constexpr int32_t KEY_LEFT = 37, KEY_UP = 38, KEY_RIGHT = 39, KEY_DOWN = 40;
    static constexpr int32_t KEY_DONE = 90; // Z
    static constexpr int32_t ROOM_NEW_GAME = 1, ROOM_TITLE = 2, ROOM_SLOTS = 3, ROOM_STAGE00 = 5, ROOM_STAGE01 = 6;

    // Boots the profile with the built-ins in `record` recorded from the boot on; the seeded
    // config.ini is written unless `seedConfig` is false.
    void BootFrontEnd(const char* profile = "game", const std::vector<std::string>& record = {},
                      bool seedConfig = true)
    {
        GameHarnessOptions options;
        options.gameFile = std::string(PONDREL_STANDIN_DIR) + "/" + profile + "/data.win";
        options.install = Game_Install;
        options.record = record;
        options.seedConfig = seedConfig;
        ASSERT_TRUE(harness.Boot(options));
    }

    // The boot room's first step when this run has taken none (after a boot or a restart),
    // then the input object (made here when that step made none) and the room entered: its
    // instances are made, its first step has not run.
    void EnterRoom(int32_t room)
    {
        if (harness.Frame() == harness.BootFrame())
        {
            ASSERT_EQ(harness.Run(1), 1);
        }
        if (harness.FirstInstance("input_task") == NOONE) harness.Create("input_task", 0, 0);
        ASSERT_TRUE(harness.GotoRoom(room));
        ASSERT_TRUE(harness.RunUntilRoom(room, 5));
    }

    // Steps (frames) run.
    void Step(int64_t frames = 1) { ASSERT_EQ(harness.Run(frames), frames); }
    // The key pressed in the next frame, held for `frames`; the next frame runs.
    void Tap(int32_t key, int64_t frames = 1)
    {
        harness.PressKey(key, harness.Frame() + 1, frames);
        Step();
    }

    // The object's first live instance (null when none).
    CInstance* Instance(const char* object)
    {
        const int32_t index = harness.ObjectIndex(object);
        for (CInstance* i = RoomInstanceList.first; i; i = i->listNext)
            if (i->IsLive() && i->object_index == index) return i;
        return nullptr;
    }
    double Real(const char* object, const char* variable) { return harness.Get(object, variable).real; }

    // Slot `slot` saved by the game's save script in stage room `room` with the player at
    // (x, y); the game then stands in that room.
    void SaveSlotIn(int32_t room, int32_t slot, double x, double y)
    {
        EnterRoom(room);
        Step();
        CInstance* player = Instance("player");
        ASSERT_NE(player, nullptr);
        Game_Script(psl_Script_load_save_data, player, player, 1, slot, x, y);
    }
    // The save script's record of a slot as load mode reads it (nothing applied).
    GameValue SlotRecord(int32_t slot)
    {
        CInstance* input = Instance("input_task");
        return Game_Script(psl_Script_load_save_data, input, input, 0, slot, 0, 0, 0);
    }

    GameHarness harness;
};
#endif
