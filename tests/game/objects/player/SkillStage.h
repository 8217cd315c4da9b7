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
#include "tests/support/TestSkillButton.h"

#ifdef PONDREL_STANDIN_DIR
class SkillStage : public TestSkillButton<TimeStopStage>
{
  protected:
    void BootSkills()
    {
        BootStop();
        if (HasFatalFailure()) return;
        harness.SetGlobal("mp", 100);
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
