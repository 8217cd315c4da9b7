// SwordStage: the sword knife on the test stage, booted through the quick-test profile with
// everything the rooms place kept (the HUD, the camera, the sound manager and the input
// object) but the two placed enemies. S is the skill button and A the time-stop button,
// pressed through the window's intake; the time stop is unlocked and magic is plentiful.
// Sounds and new instances are recorded from the boot on.
#pragma once

#include <cstdint>
#include <vector>

#include "Files/Object/Instance_Class.h"
#include "game/runtime/Game_Runtime.h"
#include "tests/support/TestHudStage.h"
#include "tests/support/TestInstanceAccess.h"

#ifdef PONDREL_STANDIN_DIR
class SwordStage : public TestInstanceAccess<TestHudStage>
{
  protected:
    static constexpr int32_t KEY_SKILL = 83; // S, button 3
    static constexpr int32_t KEY_STOP = 65;  // A, button 2
    static constexpr int32_t KEY_LEFT = 37;
    static constexpr int SKILL_TAP_FRAMES = 3;
    // The steps of a time stop's start-up, during which the blade is held.
    static constexpr int STOP_START_UP = 40;

    void BootSword(const std::vector<std::string>& record = {})
    {
        onStage = [this]
        {
            for (const char* object : {"QVenemy_0_00", "QVenemy_0_01"})
                for (int32_t id = harness.FirstInstance(object); id != NOONE;
                     id = harness.FirstInstance(object))
                    harness.Destroy(id);
            harness.SetGlobal("exitem_B", 1);
        };
        std::vector<std::string> recorded = {"audio_play_sound", "instance_create_depth"};
        recorded.insert(recorded.end(), record.begin(), record.end());
        BootHud(recorded);
        if (HasFatalFailure()) return;
        harness.SetGlobal("mp", 100);
        Step(); // the player stands on the floor
    }

    // The key is held from the next frame on for `frames` frames.
    void Press(int32_t key, int64_t frames = 1) { harness.PressKey(key, harness.Frame() + 1, frames); }
    // The skill button held for three frames and let go: the frame it was let go in (run).
    int64_t TapSkill()
    {
        Press(KEY_SKILL, SKILL_TAP_FRAMES);
        Step(SKILL_TAP_FRAMES + 1);
        return harness.Frame();
    }
    // A time stop started and run through the start-up that holds the blade.
    void StopTimePastStartUp()
    {
        Press(KEY_STOP);
        Step(STOP_START_UP + 1);
    }

    // The skill list and its cursor, as a slot load leaves them.
    void SetSkills(const std::vector<double>& entries, int use = 0)
    {
        CInstance* player = Instance_FindByID(harness.FirstInstance("player"));
        GameValue list = Game_Array(player, player);
        for (size_t i = 0; i < entries.size(); ++i)
            Game_SetElement(list, static_cast<int32_t>(i), entries[i]);
        Game_Global(VAR_skill) = list;
        Game_Global(VAR_skill_total) = static_cast<double>(entries.size());
        Game_Global(VAR_skilluse) = use;
    }

    // A blade made where and as the player's skill makes it: above the player's feet, behind
    // the player, with no variable set afterwards.
    int32_t SwordAtPlayer()
    {
        return harness.Create("sord_knife", PlayerReal("x"), PlayerReal("y") - 28, PlayerReal("depth") + 10);
    }
    // A drifting spirit at (x, y) that any weapon may hit.
    int32_t SwordEnemy(double x, double y, double invincible = 0)
    {
        const int32_t enemy = harness.Create("QVenemy_0_00", x, y);
        SetOf(enemy, "enemy_hp", 100);
        SetOf(enemy, "invincible", invincible);
        return enemy;
    }
    bool Alive(int32_t id) { return harness.Call("instance_exists", {id}).real == 1; }

    // The view's corner as the HUD stored it.
    double ViewX() { return HudReal("xx"); }
    double ViewY() { return HudReal("yy"); }

    // The recorded instance_create_depth calls (x, y, depth, object) that made the object.
    std::vector<GameHarnessCall> Made(const char* object)
    {
        std::vector<GameHarnessCall> made;
        const double index = harness.ObjectIndex(object);
        for (const GameHarnessCall& call : harness.Calls("instance_create_depth"))
            if (call.args.size() == 4 && call.args[3].real == index) made.push_back(call);
        return made;
    }
    // The frames in which the sound was started.
    std::vector<int64_t> SoundFrames(double sound)
    {
        std::vector<int64_t> frames;
        for (const GameHarnessCall& call : harness.Calls("audio_play_sound"))
            if (!call.args.empty() && call.args[0].real == sound) frames.push_back(call.frame);
        return frames;
    }
};
#endif
