// Stage05GateStage: the time-stop stage with the player standing on the floor, for the fifth
// stage's gate mechanism (switch orbs, talisman gates, their blocks and the fire talismans):
// the gate state `w_or_b` starts at 0 as the stage-5 controller's create event sets it, and the
// tests place the objects as that controller does (made, then their settings written before
// their first step). Draw calls, shaders, blend modes and circles are recorded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/game/objects/stage/DoorStage.h"

#ifdef PONDREL_STANDIN_DIR
class Stage05GateStage : public DoorStage
{
  protected:
    void BootGates()
    {
        BootDoors();
        if (HasFatalFailure()) return;
        for (const char* builtin : {"draw_circle", "gpu_set_blendmode", "make_colour_rgb"})
            harness.Record(builtin);
        harness.SetGlobal("w_or_b", 0);
    }
    double State() { return GlobalReal("w_or_b"); }

    // The draw calls of one instance's draw in the frame just run, by the built-ins named.
    std::vector<GameHarnessCall> DrawsNow(const std::vector<std::string>& names)
    {
        std::vector<GameHarnessCall> out;
        for (const GameHarnessCall& call : harness.Calls())
        {
            if (call.frame != harness.Frame()) continue;
            for (const std::string& name : names)
                if (call.name == name) out.push_back(call);
        }
        return out;
    }
};
#endif
