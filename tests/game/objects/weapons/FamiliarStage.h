// FamiliarStage: the weapons' stage for the familiars. A tap of the skill button held for
// three frames is used in the first released step; a time stop's start-up holds the player
// in the start pose.
#pragma once

#include <cstdint>

#include "tests/game/objects/weapons/WeaponStage.h"

#ifdef PONDREL_STANDIN_DIR
class FamiliarStage : public WeaponStage
{
  protected:
    // The steps of a stop's start-up, in which the player holds the start pose.
    static constexpr int STOP_START_UP_STEPS = 39;

    // The skill button pressed so that its release is used in frame `frame` (a later frame).
    void TapSkillFor(int64_t frame) { harness.PressKey(KEY_SKILL, frame - SKILL_TAP_FRAMES, SKILL_TAP_FRAMES); }
    // A stop started and run through its start-up, with time to spare: the frame it started in.
    int64_t StopPastStartUp()
    {
        const int64_t started = TapStop();
        Step(STOP_START_UP_STEPS + 1);
        SetHud("maxstop", 400);
        SetHud("time_stop_count", 400);
        return started;
    }

    static int32_t IdOf(const GameHarnessCall& made) { return static_cast<int32_t>(made.result.real); }

    double PlayerX() { return PlayerReal("x"); }
    double PlayerY() { return PlayerReal("y"); }
    double Global(const char* variable) { return harness.GetGlobal(variable).real; }

    // An enemy of the stage's first kind at (x, y) with plenty of hit points.
    int32_t StageEnemy(double x, double y, double invincible = 0)
    {
        return EnemyWith("QVenemy_0_00", x, y, 1000, invincible);
    }
};
#endif
