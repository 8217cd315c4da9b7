// The recorded instance_create_depth calls (x, y, depth, object) that made an object, and those
// of one frame (record "instance_create_depth" when booting the harness).
#pragma once

#include <cstdint>
#include <vector>

#include "tests/support/GameHarness.h"

inline std::vector<GameHarnessCall> MadeCalls(GameHarness& harness, const char* object)
{
    std::vector<GameHarnessCall> made;
    const double index = harness.ObjectIndex(object);
    for (const GameHarnessCall& call : harness.Calls("instance_create_depth"))
        if (call.args.size() == 4 && call.args[3].real == index) made.push_back(call);
    return made;
}

inline std::vector<GameHarnessCall> MadeCallsIn(GameHarness& harness, const char* object, int64_t frame)
{
    std::vector<GameHarnessCall> made;
    for (const GameHarnessCall& call : MadeCalls(harness, object))
        if (call.frame == frame) made.push_back(call);
    return made;
}
