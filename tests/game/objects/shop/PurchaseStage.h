// PurchaseStage: the shop `purchase` made on the HUD's test stage (no enemies) at (0, 0) with
// depth 0, as its openers make it, its Step runs counted from its creation, and keys pressed
// in a chosen run through the window's intake: arrows move, Z confirms.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/runtime/Game_Runtime.h"
#include "tests/support/TestHudStage.h"

#ifdef PONDREL_STANDIN_DIR
class PurchaseStage : public TestHudStage
{
  protected:
    static constexpr int32_t PURCHASE_KEY_LEFT = 37, PURCHASE_KEY_UP = 38, PURCHASE_KEY_RIGHT = 39,
                             PURCHASE_KEY_DOWN = 40;
    static constexpr int32_t PURCHASE_KEY_CONFIRM = 90; // Z, button 05
    // The Step run from which the menus take input.
    static constexpr int PURCHASE_FIRST_INPUT_RUN = 38;
    static constexpr double PURCHASE_SOUND_OPEN = 52, PURCHASE_SOUND_MOVE = 116, PURCHASE_SOUND_ACCEPT = 112,
                            PURCHASE_SOUND_BACK = 73, PURCHASE_SOUND_REFUSED = 39,
                            PURCHASE_SOUND_TRANSPORT = 127;
    static constexpr int32_t PURCHASE_BOSS_RUSH_ROOM = 11;

    // Boots the stage with the built-ins recorded and steps once so the input object has had
    // its first step.
    void BootPurchaseStage(const std::vector<std::string>& record)
    {
        BootHud(record);
        RemovePlacedEnemies();
        Step();
    }

    // The shop made as its openers make it; its Step runs are counted from here.
    void OpenPurchase()
    {
        shop = harness.Create("purchase", 0, 0, 0);
        ASSERT_NE(shop, NOONE);
        madeInFrame = harness.Frame();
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
    // The key pressed in the next run, which is made, and let go in the one after, which is made too.
    void TapKey(int32_t key)
    {
        PressInRun(key, Runs() + 1);
        Step(2);
    }
    // The shop opened and run to the first run that takes input: the next run takes a press.
    void OpenPurchaseForInput()
    {
        OpenPurchase();
        RunTo(PURCHASE_FIRST_INPUT_RUN - 1);
    }

    bool PurchaseAlive() { return harness.FirstInstance("purchase") != NOONE; }
    GameHarnessValue PurchaseValue(const char* variable) { return harness.Get("purchase", variable); }
    double PurchaseReal(const char* variable) { return harness.Get("purchase", variable).real; }
    GameHarnessValue InputValue(const char* variable) { return harness.Get("input_task", variable); }

    // Entry k of the saved progress array, as a loaded slot has it.
    static GameHarnessValue SavedEntry(int32_t k)
    {
        const GameValue entry = Game_Element(Game_Global(VAR_save_temp), k);
        return GameHarnessValue::From(&entry.v);
    }
    static void SetSavedEntry(int32_t k, const char* text)
    {
        Game_SetElement(Game_Global(VAR_save_temp), k, text);
    }

    // The frames of the recorded sounds of one kind since the last ClearCalls.
    std::vector<int64_t> SoundFrames(double sound) { return FramesWith("audio_play_sound", sound); }

    int32_t shop = NOONE;
    int64_t madeInFrame = 0;
};
#endif
