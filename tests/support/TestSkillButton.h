// TestSkillButton: the skill button and the skill list, put on top of a stage that boots the
// game through the harness and presses keys through the window's intake. S is the skill
// button: a tap held for three frames is used in the first released step. The skill list is
// written as a slot load writes it.
#pragma once

#include <cstdint>
#include <vector>

#include "Files/Object/Instance_Class.h"
#include "game/runtime/Game_Runtime.h"

template <class Stage> class TestSkillButton : public Stage
{
  protected:
    static constexpr int32_t KEY_SKILL = 83; // S, button 3
    static constexpr int SKILL_TAP_FRAMES = 3;

    // The skill button held for three frames and let go: the frame it was let go in (run).
    int64_t TapSkill()
    {
        this->Press(KEY_SKILL, SKILL_TAP_FRAMES);
        this->Step(SKILL_TAP_FRAMES + 1);
        return this->harness.Frame();
    }

    CInstance* PlayerInstance() { return Instance_FindByID(this->harness.FirstInstance("player")); }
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
};
