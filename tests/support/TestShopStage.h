// TestShopStage: the shop `purchase` opened on the HUD stage as its openers make it (at (0, 0),
// depth 0), its Step runs counted from its creation, run until its menus take input, and
// driven by the menu keys through the window's intake: arrows move, Z confirms. The text table
// is the language's dialogue file, read by the game's own script. The money, the gem counters,
// the saved progress entries and the skill list are written as a loaded slot has them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Files/Object/Instance_Class.h"
#include "game/runtime/Game_Runtime.h"
#include "tests/support/TestHudStage.h"
#include "tests/support/TestSkillButton.h"

#ifdef PONDREL_STANDIN_DIR
class TestShopStage : public TestSkillButton<TestHudStage>
{
  protected:
    static constexpr int32_t KEY_LEFT = 37, KEY_UP = 38, KEY_RIGHT = 39, KEY_DOWN = 40;
    static constexpr int32_t KEY_CONFIRM = 90; // Z, button 05
    // The Step run from which the menus take input.
    static constexpr int SHOP_MENUS_FROM_RUN = 38;
    static constexpr int SHOP_SOUND_OPEN = 52, SHOP_SOUND_MOVE = 116, SHOP_SOUND_ACCEPT = 112,
                         SHOP_SOUND_BACK = 73, SHOP_SOUND_REFUSED = 39, SHOP_SOUND_TRANSPORT = 127;
    static constexpr int32_t SHOP_BOSS_RUSH_ROOM = 11;

    // Boots the stage with the built-ins recorded, without its placed enemies, and steps once so
    // the input object has had its first step.
    void BootShopStage(const std::vector<std::string>& record)
    {
        BootHud(record);
        RemovePlacedEnemies();
        Step();
    }

    // The shop made as its openers make it; its Step runs are counted from here.
    void MakeShop()
    {
        shop = harness.Create("purchase", 0, 0, 0);
        ASSERT_NE(shop, NOONE);
        madeInFrame = harness.Frame();
    }
    // Makes the shop and runs it until the next frame's Step run is the first that takes a press.
    void OpenShop()
    {
        MakeShop();
        RunTo(SHOP_MENUS_FROM_RUN - 1);
    }
    // The Step runs of the shop so far (its first runs in the frame after its creation).
    int64_t Runs() const { return harness.Frame() - madeInFrame; }
    // Steps until `run` Step runs have been made.
    void RunTo(int64_t run)
    {
        ASSERT_GE(run, Runs());
        Step(run - Runs());
    }
    // The key is pressed (held for `frames` frames) from the frame of the shop's Step run `run`.
    void PressInRun(int32_t key, int64_t run, int64_t frames = 1)
    {
        harness.PressKey(key, madeInFrame + run, frames);
    }

    // The dialogue text of the language, read afresh by the game's own script as the options
    // screen reads it after a change of language.
    void LoadShopText(int language)
    {
        harness.SetGlobal("language", language);
        CInstance* input = Instance_FindByID(harness.FirstInstance("input_task"));
        ASSERT_NE(input, nullptr);
        Game_Global(VAR_txt) = Game_Array(input, input);
        Game_Script(psl_Script_load_text, input, input);
    }

    bool ShopAlive() { return harness.FirstInstance("purchase") != NOONE; }
    GameHarnessValue ShopValue(const char* variable) { return harness.Get("purchase", variable); }
    double ShopReal(const char* variable) { return harness.Get("purchase", variable).real; }
    void SetShop(const char* variable, const GameHarnessValue& value)
    {
        harness.Set("purchase", variable, value);
    }
    GameHarnessValue InputValue(const char* variable) { return harness.Get("input_task", variable); }

    // The key pressed in the next frame, which runs, and let go in the one after, which runs too.
    void Tap(int32_t key, int times = 1)
    {
        for (int i = 0; i < times; ++i)
        {
            Press(key);
            Step(2);
        }
    }
    // The keys pressed together in the next frame, which runs; they are let go in the one after
    // (which does not run yet).
    void PressTogether(const std::vector<int32_t>& keys)
    {
        for (int32_t key : keys)
            Press(key);
        Step();
    }
    // The key held from the next frame on for `frames` frames, which run.
    void Hold(int32_t key, int64_t frames)
    {
        Press(key, frames);
        Step(frames);
    }

    // From the top menu of two entries: the gem list, or the item list with item k chosen.
    void ToGemList() { Tap(KEY_CONFIRM); }
    void ToItemList()
    {
        Tap(KEY_RIGHT);
        Tap(KEY_CONFIRM);
    }
    // From the top menu: the quantity dialog selling gem kind k (7: all gems), or buying item k.
    void ToSale(int kind)
    {
        ToGemList();
        Tap(KEY_RIGHT, kind);
        Tap(KEY_CONFIRM);
    }
    void ToPurchase(int item)
    {
        ToItemList();
        Tap(KEY_RIGHT, item);
        Tap(KEY_CONFIRM);
    }

    // The saved progress entries, and as texts.
    static GameHarnessValue SavedValue(int index)
    {
        const GameValue element = Game_Element(Game_Global(VAR_save_temp), index);
        return GameHarnessValue::From(&element.v);
    }
    std::string Saved(int index) { return SavedValue(index).text; }
    void SetSaved(int index, const char* text) { Game_SetElement(Game_Global(VAR_save_temp), index, text); }
    // Every gem counter 0 but those given.
    void SetGems(const std::vector<std::pair<int, GameHarnessValue>>& counts)
    {
        for (int k = 0; k < 7; ++k)
            harness.SetGlobal(("juel0" + std::to_string(k)).c_str(), 0);
        for (const auto& [kind, count] : counts)
            harness.SetGlobal(("juel0" + std::to_string(kind)).c_str(), count);
    }
    // The gem counters of kinds 0, 1, ... as listed; the others as they are.
    void SetGemCounts(const std::vector<double>& counts)
    {
        for (size_t kind = 0; kind < counts.size(); ++kind)
            harness.SetGlobal(("juel0" + std::to_string(kind)).c_str(), counts[kind]);
    }
    double Gems(int kind) { return GlobalReal(("juel0" + std::to_string(kind)).c_str()); }

    // The frames of the recorded sounds of one number (record "audio_play_sound").
    std::vector<int64_t> Sounds(int sound) { return FramesWith("audio_play_sound", sound); }

    int32_t shop = NOONE;
    int64_t madeInFrame = 0;
};
#endif
