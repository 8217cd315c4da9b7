// EffectStage: the stand-in's test stage (room 15) with everything the rooms place, for the
// effects, particles, gems and popups that the game's objects make. Instances are made as
// their creators make them (instance_create_depth, then the variables the creator sets);
// the pause goes through the window's intake and the player's time stop through its flag.
// The placed enemies are taken away, so that nothing but the test makes effects.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/TestHudStage.h"
#include "tests/support/TestInstanceAccess.h"

#ifdef PONDREL_STANDIN_DIR
class EffectStage : public TestInstanceAccess<TestHudStage>
{
  protected:
    void BootEffects(const std::vector<std::string>& record = {})
    {
        onStage = [this] { RemovePlacedEnemies(); };
        BootHud(record);
    }

    // Runs steps until the instance is gone (at most `budget`); how many ran.
    int StepsUntilGone(int32_t id, int budget)
    {
        return StepsWhile([&] { return Alive(id); }, budget);
    }

    int Count(const char* object)
    {
        return static_cast<int>(harness.Call("instance_number", {harness.ObjectIndex(object)}).real);
    }
    void DestroyAll(const char* object)
    {
        harness.DestroyAll(object);
    }

    // Pauses or resumes the game through the pause button (one frame runs).
    void SetPaused(bool paused)
    {
        TapPause();
        ASSERT_EQ(harness.Get("input_task", "pause"), GameHarnessValue(paused ? 1 : 0));
    }
};
#endif
