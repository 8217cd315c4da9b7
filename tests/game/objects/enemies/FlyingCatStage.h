// FlyingCatStage: the winged boss's time-stop stage for the flying cats and their shots: a cat
// is made in the open air to the player's right, and its death is checked with its reward.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/game/objects/enemies/WingBossStage.h"

#ifdef PONDREL_STANDIN_DIR
class FlyingCatStage : public WingBossStage
{
  protected:
    void SetUp() override { BootWingBoss(); }

    // To the player's right, in the view and in the open.
    double AirX() { return PlayerX() + 150; }
    double AirY() { return PlayerY() - 150; }

    // The frames of the recorded creations of an object.
    std::vector<int64_t> MadeFrames(const char* object)
    {
        std::vector<int64_t> frames;
        for (const GameHarnessCall& call : Made(object))
            frames.push_back(call.frame);
        return frames;
    }

    // A cat of the object made in the air and awake, then given `hp` hit points: the step that
    // finds them spent shakes the screen by `shake` and leaves one explosion, one status popup,
    // four gems and `experience` more for the player.
    void ExpectDeathWithReward(const char* object, double hp, double shake, double experience)
    {
        const int32_t cat = harness.Create(object, AirX(), AirY(), 0);
        Step();
        const double before = GlobalReal("experience");
        SetOf(cat, "enemy_hp", hp);
        harness.ClearCalls();
        ClearShake();
        Step();
        EXPECT_FALSE(Alive(cat)) << object;
        EXPECT_DOUBLE_EQ(Shake(), shake * SHAKE_AFTER_SCROLL) << object;
        EXPECT_EQ(Made("bomb_maker").size(), 1u) << object;
        EXPECT_EQ(Made("mini_status").size(), 1u) << object;
        EXPECT_EQ(Made("juel").size(), 4u) << object;
        EXPECT_EQ(GlobalReal("experience"), before + experience) << object;
    }
};
#endif
