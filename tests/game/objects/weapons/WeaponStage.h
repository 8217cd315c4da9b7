// WeaponStage: the test stage (room 15) through the quick-test profile with everything the
// rooms place kept but the two placed enemies: the HUD `gauge` and the camera `scroll`, the
// sound manager and the input object. Keys go through the window's intake: S is the skill
// button and A switches the time stop (unlocked by an item of set B). Sounds and new instances
// are recorded from the boot on; magic is plentiful. The weapons' stages build on it.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/TestHudStage.h"
#include "tests/support/TestInstanceAccess.h"
#include "tests/support/TestSkillButton.h"

#ifdef PONDREL_STANDIN_DIR
class WeaponStage : public TestSkillButton<TestInstanceAccess<TestHudStage>>
{
  protected:
    static constexpr int32_t KEY_LEFT = 37;
    static constexpr int32_t KEY_RIGHT = 39;

    // Boots to the stage, recording `record` besides the sounds and the new instances, and
    // runs its first step (the player stands on the floor).
    void BootWeapons(const std::vector<std::string>& record = {})
    {
        onStage = [this]
        {
            RemovePlacedEnemies();
            harness.SetGlobal("exitem_B", 1);
            if (beforeFirstStep) beforeFirstStep();
        };
        std::vector<std::string> recorded = {"audio_play_sound", "instance_create_depth"};
        recorded.insert(recorded.end(), record.begin(), record.end());
        BootHud(recorded);
        if (HasFatalFailure()) return;
        Step(); // the player stands on the floor
        harness.SetGlobal("mp", 100);
    }

    // The sine and cosine of an angle in degrees as the game's scripts give them: a cosine
    // within 0.00001 of zero is 0.
    static double Sin360(double degrees) { return std::sin(degrees * M_PI / 180); }
    static double Cos360(double degrees)
    {
        const double c = std::cos(degrees * M_PI / 180);
        return std::fabs(c) < 0.00001 ? 0 : c;
    }

    // The frames in which the sound was started.
    std::vector<int64_t> SoundFrames(double sound) { return FramesWith("audio_play_sound", sound); }

    // Runs after the start values, before the stage's first step.
    std::function<void()> beforeFirstStep;
};
#endif
