// IceBossStage: the shot stage (a stub stage room with the test stage's cells, the player on
// the hall's floor, HUD, camera, sound manager and input object; time stop by button 2, slow
// mode by holding the attack button) for the ice boss's attack objects. An attack object is
// made as the boss makes it: created, then what the boss sets on it written before its first
// step. The arena's floor line is put where the hall's floor is. Sounds, new instances, the
// sprite draws and the fog switches are recorded.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "tests/support/TestShotStage.h"

#ifdef PONDREL_STANDIN_DIR
class IceBossStage : public TestShotStage
{
  protected:
    static constexpr double ICE_WHITE = 16777215;

    void BootIceBoss()
    {
        BootShots();
        if (HasFatalFailure()) return;
        harness.Record("gpu_set_fog");
        harness.Record("gpu_set_blendmode");
        Step(); // the HUD has stored the view's edges
        viewX = HudReal("xx");
        viewY = HudReal("yy");
    }

    // An attack object at (x, y) and depth, with its floor line on the hall's floor top.
    int32_t Attack(const char* object, double x, double y, double depth = 100)
    {
        const int32_t id = harness.Create(object, x, y, depth);
        SetOf(id, "y_set_bottom", FLOOR_TOP);
        return id;
    }

    // The screen's shake strength as the last shake left it (the sign swings).
    double Shake() { return std::fabs(harness.Get("scroll", "vertical_shake").real); }
    void ClearShake() { harness.Set("scroll", "vertical_shake", 0); }
    // The sound manager's request flag of a channel.
    double Request(const char* flag) { return harness.Get("audio_task", flag).real; }
    void ClearRequests()
    {
        for (const char* flag : {"loop_audio_08", "loop_audio_15", "loop_audio_16", "loop_audio_34"})
            harness.Set("audio_task", flag, 0);
    }

    // The recorded calls of a built-in in one frame.
    std::vector<GameHarnessCall> CallsIn(const char* builtin, int64_t frame)
    {
        std::vector<GameHarnessCall> calls;
        for (const GameHarnessCall& call : harness.Calls(builtin))
            if (call.frame == frame) calls.push_back(call);
        return calls;
    }
    // The game's heading from (x, y) toward (tx, ty), as the attack objects aim (0 down, 90 right).
    static double HeadingTo(double x, double y, double tx, double ty)
    {
        double d = std::atan2(-(ty - y), tx - x) * 180 / M_PI;
        if (d < 0) d += 360;
        return static_cast<float>(static_cast<float>(d) + 90.0f);
    }
};
#endif
