// TestStage01: the stand-in's play-test profile booted in the game harness and taken from the
// new-game room on to stage 01's room (room 6) with what the rooms place: the input object, the player, the
// pause map, the HUD, the room controller and stage 01's controller, and the dialogue text loaded. The player
// can be held at a point (as a scene holds it) so that the pause map reports that point's area; instances of
// an object are listed with their positions and depths.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "Files/Object/Instance_Class.h"
#include "Files/Room/Room_Main.h"
#include "game/Game_Table.h"
#include "game/runtime/Game_Runtime.h"
#include "tests/support/GameHarness.h"
#include "tests/support/TestStageAreas.h"

#ifdef PONDREL_STANDIN_DIR
class TestStage01 : public ::testing::Test
{
  public:
    static constexpr int32_t STAGE01_ROOM = 6;
    static constexpr int32_t KEY_PAUSE = 27; // Esc
    static constexpr int32_t NOONE = -4;
    static constexpr int32_t KEY_CONFIRM = 90; // Z

    // One instance as a test sees it.
    struct Made
    {
        int32_t id;
        double x;
        double y;
        double depth;
    };

    // Boots the profile, goes to room 6 and loads the English dialogue text; `onStage` runs
    // before the room's first step. The built-ins in `record` are recorded from the boot on.
    void BootStage01(const std::vector<std::string>& record = {})
    {
        GameHarnessOptions options;
        options.gameFile = std::string(PONDREL_STANDIN_DIR) + "/play-test/data.win";
        options.install = Game_Install;
        options.record = record;
        harness.OnRoomStart(
            [this](int32_t room)
            {
                if (room == STAGE01_ROOM && onStage) onStage();
            });
        ASSERT_TRUE(harness.Boot(options));
        // The boot screen's first step makes the input object, which goes along to the stage;
        // the new-game room leads on to the profile's first stage room.
        harness.Run(1);
        ASSERT_TRUE(harness.GotoRoom("room_newgame"));
        ASSERT_TRUE(harness.RunUntilRoom(STAGE01_ROOM, 10));
        harness.SetGlobal("language", 1);
        CInstance* input = Instance("input_task");
        ASSERT_NE(input, nullptr);
        Game_Script(psl_Script_load_text, input, input);
    }

    CInstance* Input() { return Instance("input_task"); }
    // Whether the message `id` has been read to its end.
    bool Ended(const char* id) { return Game_Script(psl_Script_message_end, Input(), Input(), id).Bool(); }
    // The open text box's text ("" when none is open).
    std::string BoxMessage()
    {
        if (harness.FirstInstance("textbox") == NOONE) return "";
        return harness.Get("textbox", "stringserial_H").text;
    }
    // Holds the player at (x, y) before every frame until `done`, tapping the confirm key every
    // third frame when `confirm`.
    bool RunHeldAt(double x, double y, const std::function<bool()>& done, int64_t budget,
                   const std::string& what, bool confirm = true)
    {
        return harness.RunUntil(
            [&]
            {
                if (done()) return true;
                HoldPlayer(x, y);
                if (confirm && harness.Frame() % 3 == 0) harness.PressKey(KEY_CONFIRM, harness.Frame() + 1);
                return false;
            },
            budget, what);
    }
    // Holds the player at (x, y) for `frames` steps.
    void StepAt(double x, double y, int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
        {
            HoldPlayer(x, y);
            Step();
        }
    }

    // The object's first live instance (null when none).
    CInstance* Instance(const char* object)
    {
        const int32_t index = harness.ObjectIndex(object);
        for (CInstance* i = RoomInstanceList.first; i; i = i->listNext)
            if (i->IsLive() && i->object_index == index) return i;
        return nullptr;
    }
    // Every live instance of the object, in the room's order.
    std::vector<Made> InstancesOf(const char* object)
    {
        const int32_t index = harness.ObjectIndex(object);
        std::vector<Made> made;
        for (CInstance* i = RoomInstanceList.first; i; i = i->listNext)
            if (i->IsLive() && i->object_index == index)
                made.push_back({i->id, Game_BuiltinOf(i->id, BV_x).Real(), Game_BuiltinOf(i->id, BV_y).Real(),
                                Game_BuiltinOf(i->id, BV_depth).Real()});
        return made;
    }
    int CountOf(const char* object) { return static_cast<int>(InstancesOf(object).size()); }
    // The objects a table's entries name (their `object`), each once, in the order they first
    // stand in.
    template <class Entry> static std::vector<std::string> KindsOf(const std::vector<Entry>& entries)
    {
        std::vector<std::string> kinds;
        for (const Entry& e : entries)
            if (std::find(kinds.begin(), kinds.end(), e.object) == kinds.end()) kinds.push_back(e.object);
        return kinds;
    }
    // Checks a variable's value against a setting's text: a number, or when `list` the numbers
    // "a,b,c" element by element and then the array's length.
    static void ExpectSetting(const GameValue& got, const std::string& value, bool list,
                              const std::string& what)
    {
        if (!list)
        {
            EXPECT_EQ(got.Real(), std::stod(value)) << what;
            return;
        }
        std::istringstream numbers(value);
        std::string number;
        int i = 0;
        while (std::getline(numbers, number, ','))
        {
            EXPECT_EQ(Game_Element(got, i).Real(), std::stod(number)) << what << "[" << i << "]";
            ++i;
        }
        EXPECT_EQ(Game_Call(nullptr, nullptr, FN_array_length_1d, got).Real(), i) << what;
    }
    // An instance with its object's name.
    struct MadeOf
    {
        std::string object;
        Made made;
    };
    // Every live instance of the objects, in creation order (by id).
    std::vector<MadeOf> InstancesInCreationOrder(const std::vector<std::string>& objects)
    {
        std::vector<MadeOf> seen;
        for (const std::string& object : objects)
            for (const Made& m : InstancesOf(object.c_str()))
                seen.push_back({object, m});
        std::sort(seen.begin(), seen.end(),
                  [](const MadeOf& a, const MadeOf& b) { return a.made.id < b.made.id; });
        return seen;
    }
    // Every live instance of the room.
    int CountAll()
    {
        int n = 0;
        for (CInstance* i = RoomInstanceList.first; i; i = i->listNext)
            n += i->IsLive();
        return n;
    }

    GameHarnessValue Task(const char* variable) { return harness.Get("stage01_task", variable); }
    double TaskReal(const char* variable) { return harness.Get("stage01_task", variable).real; }
    std::string Area() { return Task("map_string_temp").text; }

    // The player put at (x, y) and held there, as a scene holds it (its step does nothing for
    // two steps), so it stays where it is put.
    void HoldPlayer(double x, double y) { TestHoldPlayerAt(harness, x, y); }
    // Holds the player at (x, y) before every frame until the controller has taken the area
    // `letter`; the change's frame has run when this returns.
    bool EnterArea(const std::string& letter, double x, double y)
    {
        return TestEnterArea(harness, "stage01_task", letter, x, y);
    }

    // An element of the global progress array, and setting one.
    GameHarnessValue Progress(int index)
    {
        const GameValue element = Game_Element(Game_Global(VAR_save_temp), index);
        return GameHarnessValue::From(&element.v);
    }
    void SetProgress(int index, const char* text)
    {
        Game_SetElement(Game_Global(VAR_save_temp), index, text);
    }

    void Step(int64_t frames = 1) { ASSERT_EQ(harness.Run(frames), frames); }
    // The pause button tapped in the next frame (which runs): the pause toggles.
    void TapPause()
    {
        harness.PressKey(KEY_PAUSE, harness.Frame() + 1);
        Step();
    }

    std::function<void()> onStage;
    GameHarness harness;
};
#endif
