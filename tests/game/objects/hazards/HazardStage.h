// HazardStage: the time-stop stage for the stage hazards. Hazards are made as their creators
// make them (an instance made, then what its creator sets written before its first step);
// the player touches them where she stands; the draws of a frame are read back by sprite.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/support/TestGimmickStage.h"

#ifdef PONDREL_STANDIN_DIR
class HazardStage : public TestGimmickStage
{
  protected:
    void SetUp() override { BootGimmicks(); }

    // The view's left and top edges as the HUD last set them.
    double ViewX() { return HudReal("xx"); }
    double ViewY() { return HudReal("yy"); }

    // The recorded calls of the built-in in the frame whose first argument is the sprite.
    std::vector<GameHarnessCall> DrawsIn(const char* builtin, double sprite, int64_t frame)
    {
        std::vector<GameHarnessCall> draws;
        for (const GameHarnessCall& call : CallsWith(builtin, sprite))
            if (call.frame == frame) draws.push_back(call);
        return draws;
    }

    // The player unharmed at her place, with the health given, ready to be touched again.
    void Unharmed(double x, double y, double hp)
    {
        for (const char* name : {"knock_back", "invincible", "invincible_count", "destroy",
                                 "skill_invincible", "down_ignore", "time_decrease"})
            SetPlayer(name, 0);
        Place(x, y);
        harness.SetGlobal("hp", hp);
    }
};
#endif
