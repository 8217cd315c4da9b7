// SkillStage: the test stage with the HUD, the pause map and the input object kept (the time
// stop's stage). S is the skill button: a tap held for three frames is used in the first
// released step. The skill list is written as a slot load writes it, or picked up from items
// made on the player.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Files/Object/Instance_Class.h"
#include "game/runtime/Game_Runtime.h"
#include "tests/game/objects/player/TimeStopStage.h"

#ifdef PONDREL_STANDIN_DIR
class SkillStage : public TimeStopStage
{
  protected:
    static constexpr int32_t KEY_SKILL = 83; // S, button 3
    static constexpr int SKILL_TAP_FRAMES = 3;

    void BootSkills()
    {
        BootStop();
        if (HasFatalFailure()) return;
        harness.SetGlobal("mp", 100);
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
    std::vector<double> Skills()
    {
        std::vector<double> entries;
        const GameValue list = Game_Global(VAR_skill);
        const int total = Game_Global(VAR_skill_total).Int();
        for (int i = 0; i < total; ++i)
            entries.push_back(Game_Element(list, i).Real());
        return entries;
    }
    // An entry of `save_temp` as text ("" for a number).
    std::string Saved(int index)
    {
        const GameValue entry = Game_Element(Game_Global(VAR_save_temp), index);
        return entry.Text() ? entry.Text() : "";
    }
    void SetSaved(int index, const char* text) { Game_SetElement(Game_Global(VAR_save_temp), index, text); }
    double Global(const char* variable) { return harness.GetGlobal(variable).real; }

    // The skill button held for three frames and let go: the frame it was let go in (run).
    int64_t TapSkill()
    {
        Press(KEY_SKILL, SKILL_TAP_FRAMES);
        Step(SKILL_TAP_FRAMES + 1);
        return harness.Frame();
    }
    // Instances made in the frame.
    std::vector<GameHarnessCall> MadeIn(const char* object, int64_t frame)
    {
        std::vector<GameHarnessCall> made;
        for (const GameHarnessCall& call : Made(object))
            if (call.frame == frame) made.push_back(call);
        return made;
    }
    // How many times the sound started in the frame.
    int SoundCount(int64_t frame, double sound)
    {
        int n = 0;
        for (double s : SoundsIn(frame))
            n += s == sound ? 1 : 0;
        return n;
    }
    double Depth() { return PlayerReal("depth"); }
};
#endif
