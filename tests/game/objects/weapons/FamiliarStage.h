// FamiliarStage: the test stage (quick-test) with everything the rooms place kept but the two
// placed enemies: the HUD `gauge` and the camera `scroll`, the sound manager and the input
// object. Keys go through the window's intake: S is the skill button (a tap held for three
// frames is used in the first released step) and A switches the time stop (unlocked by an
// item of set B). Sounds and new instances are recorded from the boot on; magic is plentiful.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "Files/Object/Instance_Class.h"
#include "game/runtime/Game_Runtime.h"
#include "tests/support/TestHudStage.h"
#include "tests/support/TestInstanceAccess.h"

#ifdef PONDREL_STANDIN_DIR
class FamiliarStage : public TestInstanceAccess<TestHudStage>
{
  protected:
    // Virtual-key codes of the default bindings.
    static constexpr int32_t KEY_SKILL = 83; // S, button 3
    static constexpr int32_t KEY_STOP = 65;  // A, button 2
    static constexpr int32_t KEY_LEFT = 37;
    static constexpr int32_t KEY_RIGHT = 39;
    static constexpr int SKILL_TAP_FRAMES = 3;
    // The steps of a stop's start-up, in which the player holds the start pose.
    static constexpr int STOP_START_UP_STEPS = 39;

    void BootWeapons()
    {
        onStage = [this]
        {
            for (const char* object : {"QVenemy_0_00", "QVenemy_0_01"})
                for (int32_t id = harness.FirstInstance(object); id != NOONE; id = harness.FirstInstance(object))
                    harness.Destroy(id);
            harness.SetGlobal("exitem_B", 1);
            if (beforeFirstStep) beforeFirstStep();
        };
        BootHud({"audio_play_sound", "instance_create_depth"});
        if (HasFatalFailure()) return;
        Step(); // the player stands on the floor
        harness.SetGlobal("mp", 100);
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
    // The skill button pressed so that its release is used in frame `frame` (a later frame).
    void TapSkillFor(int64_t frame) { harness.PressKey(KEY_SKILL, frame - SKILL_TAP_FRAMES, SKILL_TAP_FRAMES); }
    // Button 2 tapped in the next frame, which runs; that frame.
    int64_t TapStop()
    {
        Press(KEY_STOP);
        Step();
        return harness.Frame();
    }
    // A stop started and run through its start-up, with time to spare: the frame it started in.
    int64_t StopPastStartUp()
    {
        const int64_t started = TapStop();
        Step(STOP_START_UP_STEPS + 1);
        SetHud("maxstop", 400);
        SetHud("time_stop_count", 400);
        return started;
    }

    CInstance* PlayerInstance() { return Instance_FindByID(harness.FirstInstance("player")); }
    // The skill list and its cursor, as a slot load leaves them.
    void SetSkills(const std::vector<double>& entries, int use = 0)
    {
        CInstance* player = PlayerInstance();
        GameValue list = Game_Array(player, player);
        for (size_t i = 0; i < entries.size(); ++i)
            Game_SetElement(list, static_cast<int32_t>(i), entries[i]);
        Game_Global(VAR_skill) = list;
        Game_Global(VAR_skill_total) = static_cast<double>(entries.size());
        Game_Global(VAR_skilluse) = use;
    }

    // The recorded instance_create_depth calls (x, y, depth, object) that made the object, and
    // those of one frame.
    std::vector<GameHarnessCall> Made(const char* object)
    {
        std::vector<GameHarnessCall> made;
        const double index = harness.ObjectIndex(object);
        for (const GameHarnessCall& call : harness.Calls("instance_create_depth"))
            if (call.args.size() == 4 && call.args[3].real == index) made.push_back(call);
        return made;
    }
    std::vector<GameHarnessCall> MadeIn(const char* object, int64_t frame)
    {
        std::vector<GameHarnessCall> made;
        for (const GameHarnessCall& call : Made(object))
            if (call.frame == frame) made.push_back(call);
        return made;
    }
    static int32_t IdOf(const GameHarnessCall& made) { return static_cast<int32_t>(made.result.real); }
    // The frames in which the sound was started.
    std::vector<int64_t> SoundFrames(double sound) { return FramesWith("audio_play_sound", sound); }

    bool Alive(int32_t id) { return harness.Call("instance_exists", {id}).real == 1; }
    double PlayerX() { return PlayerReal("x"); }
    double PlayerY() { return PlayerReal("y"); }
    double Global(const char* variable) { return harness.GetGlobal(variable).real; }

    // An enemy of the stage's first kind at (x, y) with plenty of hit points.
    int32_t StageEnemy(double x, double y, double invincible = 0)
    {
        const int32_t enemy = harness.Create("QVenemy_0_00", x, y);
        SetOf(enemy, "enemy_hp", 1000);
        SetOf(enemy, "invincible", invincible);
        return enemy;
    }

    // Runs after the start values, before the stage's first step.
    std::function<void()> beforeFirstStep;
};
#endif
