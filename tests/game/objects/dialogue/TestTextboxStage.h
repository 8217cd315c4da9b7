// TestTextboxStage: the stand-in's test stage (room 15) with the English dialogue text loaded
// through the game's own script, messages opened as the game opens them (message_create),
// fixture lines added to the end of `txt`, and the box's variables and draws read back.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "Files/Room/Room_Main.h"
#include "game/runtime/Game_Runtime.h"
#include "tests/support/TestHudStage.h"

#ifdef PONDREL_STANDIN_DIR
class TestTextboxStage : public TestHudStage
{
  protected:
    static constexpr int32_t KEY_CONFIRM = 90; // Z

    // Boots the stage (a pad plugged first when asked) and loads the English text.
    void BootDialogue(const std::vector<std::string>& record = {}, bool pad = false)
    {
        if (pad) harness.PlugPad();
        BootHud(record);
        harness.SetGlobal("language", 1);
        Game_Script(psl_Script_load_text, Instance("input_task"), Instance("input_task"));
    }

    // The object's first live instance (null when none), to run a game script as it would.
    CInstance* Instance(const char* object)
    {
        const int32_t index = harness.ObjectIndex(object);
        for (CInstance* i = RoomInstanceList.first; i; i = i->listNext)
            if (i->IsLive() && i->object_index == index) return i;
        return nullptr;
    }
    GameValue Script(GameScript script, std::initializer_list<GameValue> args)
    {
        CInstance* self = Instance("input_task");
        if (args.size() == 0) return Game_Script(script, self, self);
        return Game_Script(script, self, self, *args.begin());
    }

    // Lines added to the end of the dialogue text, as a dialogue file would hold them.
    static void AddLines(std::initializer_list<const char*> lines)
    {
        GameValue& txt = Game_Global(VAR_txt);
        for (const char* line : lines)
        {
            const int32_t at = Game_Call(nullptr, nullptr, FN_array_length_1d, txt).Int();
            Game_SetElement(txt, at, line);
        }
    }

    // Opens the message; the frame before the box's first step.
    int64_t Open(const char* id)
    {
        Script(psl_Script_message_create, {id});
        return harness.Frame();
    }
    bool BoxExists() { return harness.FirstInstance("textbox") != NOONE; }
    GameHarnessValue Box(const char* variable) { return harness.Get("textbox", variable); }
    double BoxReal(const char* variable) { return harness.Get("textbox", variable).real; }
    bool Ended(const char* id) { return Script(psl_Script_message_end, {id}).Bool(); }
    // Removes the box (as another message's start would) so that the next case opens afresh.
    void CloseBox()
    {
        if (BoxExists()) harness.Destroy(harness.FirstInstance("textbox"));
        Step();
    }
    double ViewX() { return HudReal("xx"); }
    double ViewY() { return HudReal("yy"); }
};
#endif
