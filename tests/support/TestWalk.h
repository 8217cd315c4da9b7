// TestWalk: what the stage walks share, put on top of any stage that owns a `harness` with the
// player in its room: whether the player stands on ground, and running frames until she has
// stood for five steps in a row.
#pragma once

#include <cstdint>
#include <string>

#include "tests/support/GameHarness.h"

template <class Stage> class TestWalk : public Stage
{
  protected:
    bool OnGround() { return this->harness.Get("player", "ground_D") == GameHarnessValue(0); }
    // Runs until the player has stood for 5 steps in a row; false (and a failure naming
    // `what`) when she has not within `budget` frames.
    bool Land(const std::string& what, int64_t budget = 180)
    {
        int standing = 0;
        return this->harness.RunUntil(
            [&]
            {
                standing = OnGround() ? standing + 1 : 0;
                return standing >= 5;
            },
            budget, what);
    }
};
