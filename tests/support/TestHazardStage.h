// TestHazardStage: the time-stop stage of TestGimmickStage for the hazards that the stage's
// creators make (clouds, bombs, shots, shards, breakable props): each test makes the object as
// its creator does and reads what the game's own path does with it. The player is touched by
// a cloud when, after a step, her `time_paralyze_on` is still set: the clouds step after her
// (they are made later), so the flag a cloud sets waits for her next step.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/support/TestGimmickStage.h"

#ifdef PONDREL_STANDIN_DIR
class TestHazardStage : public TestGimmickStage
{
  protected:
    void BootHazards()
    {
        BootGimmicks();
        if (HasFatalFailure()) return;
        harness.Record("collision_circle");
    }

    // The frames of the recorded plays of a sound.
    std::vector<int64_t> SoundFrames(double sound) { return FramesWith("audio_play_sound", sound); }

    // Whether a cloud touched the player in the step just run.
    bool PlayerTouched() { return PlayerReal("time_paralyze_on") == 1; }
    // The player's paralysis undone, so that the next touch is seen afresh.
    void ClearParalysis()
    {
        for (const char* name :
             {"time_paralyze", "time_paralyze_on", "time_paralyze_count", "time_paralize_eguri"})
            SetPlayer(name, 0);
    }

    // Jumps and runs to the top of the jump, where she hardly moves: false when she never left
    // the ground.
    bool JumpToTop()
    {
        Press(KEY_JUMP, 30);
        Step();
        double y = PlayerY();
        for (int i = 0; i < 60; ++i)
        {
            Step();
            if (PlayerY() >= y - 0.5) return PlayerReal("ground_D") != 0;
            y = PlayerY();
        }
        return false;
    }
    // Crouches with down held for `frames` frames; true once she is crouching.
    bool Crouch(int frames = 200)
    {
        Press(KEY_DOWN, frames);
        Step(3);
        return PlayerReal("crouchdown") == 1;
    }
};
#endif
