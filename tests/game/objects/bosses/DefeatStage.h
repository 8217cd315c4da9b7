// DefeatStage: the test stage (room 15) with everything the rooms place kept but the two placed
// enemies, for the boss defeat objects. A defeat object is made as its boss makes it: created
// between frames (its first step is the next frame's) and given the boss's facing, arena
// bounds and boss-rush flag right after its create event. The test arena is the stage's hall
// (x 672 to 1248, floor line 992). Messages are read through by the confirm key; new
// instances, sounds and the draws of the defeat objects are recorded from the boot on; the
// English dialogue text is loaded.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Files/Object/Instance_Class.h"
#include "Files/Room/Room_Main.h"
#include "game/runtime/Game_Runtime.h"
#include "tests/support/TestHudStage.h"
#include "tests/support/TestInstanceAccess.h"

#ifdef PONDREL_STANDIN_DIR
struct DefeatHandOver
{
    double x = 960, y = 800, depth = 0, xscale = 1;
    double left = 672, right = 1248, bottom = 992;
    double bossRush = 0;
};

class DefeatStage : public TestInstanceAccess<TestHudStage>
{
  protected:
    static constexpr int32_t KEY_CONFIRM = 90; // Z
    static constexpr double HALL_FLOOR = 992;
    static constexpr double WHITE = 16777215;

    // `more`: built-ins recorded besides the usual ones.
    void BootDefeat(const std::vector<std::string>& more = {})
    {
        onStage = [this] { RemovePlacedEnemies(); };
        std::vector<std::string> record = {"instance_create_depth", "audio_play_sound", "draw_self", "draw_sprite_ext",
                                           "draw_sprite_part_ext", "draw_rectangle", "draw_set_alpha"};
        record.insert(record.end(), more.begin(), more.end());
        BootHud(record);
        if (HasFatalFailure()) return;
        Step(); // the player stands on the floor, the HUD has stored the view's corner
        // The achievement queue is kept while the store is there.
        harness.SetGlobal("steam_api", 1);
        harness.SetGlobal("language", 1);
        CInstance* input = Instance("input_task");
        ASSERT_NE(input, nullptr);
        Game_Script(psl_Script_load_text, input, input);
    }

    // The defeat object as its boss leaves it.
    int32_t Defeat(const char* object, const DefeatHandOver& hand = {})
    {
        const int32_t defeat = harness.Create(object, hand.x, hand.y, hand.depth);
        SetOf(defeat, "image_xscale", hand.xscale);
        SetOf(defeat, "x_set_left", hand.left);
        SetOf(defeat, "x_set_right", hand.right);
        SetOf(defeat, "y_set_bottom", hand.bottom);
        SetOf(defeat, "bosslash_mode", hand.bossRush);
        return defeat;
    }

    // The message the open box shows ("" when none is open).
    std::string BoxMessage()
    {
        if (harness.FirstInstance("textbox") == NOONE) return "";
        return harness.Get("textbox", "stringserial_H").text;
    }
    // Taps the confirm key every third frame until `done` (asked before each frame).
    bool ReadUntil(const std::function<bool()>& done, int64_t budget, const std::string& what)
    {
        return harness.RunUntil(
            [&]
            {
                if (done()) return true;
                if (harness.Frame() % 3 == 0) Press(KEY_CONFIRM);
                return false;
            },
            budget, what);
    }
    // Reads the open box through until it has gone.
    bool CloseBox()
    {
        return ReadUntil([&] { return BoxMessage() == ""; }, 600, "closing the box");
    }
    // Runs frames until the object's step count is n (the fight's title read through on the way).
    bool RunToCount(int32_t defeat, double n)
    {
        return ReadUntil([&] { return RealOf(defeat, "count") >= n; }, 2000, "count " + std::to_string(n));
    }

    // The newest entry of the achievement queue.
    std::string LastAchievement()
    {
        const GameValue first = Game_Element(Game_Global(VAR_steam_ach), 0);
        return first.Text() ? first.Text() : "";
    }
    // The calls of a recorded built-in in one frame.
    std::vector<GameHarnessCall> CallsIn(const char* builtin, int64_t frame)
    {
        std::vector<GameHarnessCall> calls;
        for (const GameHarnessCall& call : harness.Calls(builtin))
            if (call.frame == frame) calls.push_back(call);
        return calls;
    }
    // The frames in which the object was made.
    std::vector<int64_t> MadeFrames(const char* object)
    {
        std::vector<int64_t> frames;
        for (const GameHarnessCall& call : Made(object))
            frames.push_back(call.frame);
        return frames;
    }
    // The sounds played in one frame, in order.
    std::vector<double> SoundsIn(int64_t frame)
    {
        std::vector<double> sounds;
        for (const GameHarnessCall& call : CallsIn("audio_play_sound", frame))
            sounds.push_back(call.args.at(0).real);
        return sounds;
    }
    double PlayerX() { return PlayerReal("x"); }
    // The object's first live instance (null when none), for calling the game's scripts on it.
    CInstance* Instance(const char* object)
    {
        const int32_t index = harness.ObjectIndex(object);
        for (CInstance* i = RoomInstanceList.first; i; i = i->listNext)
            if (i->IsLive() && i->object_index == index) return i;
        return nullptr;
    }
    // A message opened as a game object opens one.
    void OpenMessage(const char* id)
    {
        CInstance* input = Instance("input_task");
        Game_Script(psl_Script_message_create, input, input, id);
    }
};
#endif
