// KnifeStage: the player stage for the attack button and the knives. The input object stays
// and the tests press keys through the window's intake; a HUD stands in with the view's
// corner at (640, 720) and magic is plentiful (the player stage has taken the placed enemies
// away). Sounds, new instances and stopped sounds are recorded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/game/objects/player/PlayerAirStage.h"
#include "tests/support/TestInstanceAccess.h"

#ifdef PONDREL_STANDIN_DIR
class KnifeStage : public TestInstanceAccess<PlayerAirStage>
{
  protected:
    // Virtual-key codes of the default bindings: the attack button, and the arrows.
    static constexpr int32_t KEY_ATTACK = 90; // Z
    static constexpr int32_t KEY_UP = 38;
    static constexpr int32_t KEY_DOWN = 40;
    static constexpr int32_t KEY_LEFT = 37;
    static constexpr int32_t KEY_RIGHT = 39;
    static constexpr double VIEW_X = 640;
    static constexpr double VIEW_Y = 720;
    static constexpr int32_t NOONE = -4;

    void BootKnives()
    {
        keepInput = true;
        onStage = [this]
        {
            const int32_t gauge = harness.Create("gauge", 0, 0);
            SetOf(gauge, "xx", VIEW_X);
            SetOf(gauge, "yy", VIEW_Y);
            harness.SetGlobal("mp", 100);
            if (beforeFirstStep) beforeFirstStep();
        };
        BootStage();
        for (const char* builtin : {"audio_play_sound", "instance_create_depth", "audio_stop_sound"})
            harness.Record(builtin);
    }

    // The key is held from the next frame on for `frames` frames.
    void Press(int32_t key, int64_t frames = 1) { harness.PressKey(key, harness.Frame() + 1, frames); }
    // One tap of the attack button in the next frame, and that frame run.
    void Tap()
    {
        Press(KEY_ATTACK);
        harness.Run(1);
    }


    // A knife of kind `object` made by the harness at (x, y) flying in `dir`, its `dir` set
    // before its first step as the player's release sets it.
    int32_t KnifeOf(const char* object, double x, double y, double dir)
    {
        const int32_t knife = harness.Create(object, x, y);
        SetOf(knife, "dir", dir);
        return knife;
    }
    // A plain knife at (x, y) flying in `dir`.
    int32_t Knife(double x, double y, double dir) { return KnifeOf("player_bullet", x, y, dir); }
    // An enemy of the stage's first kind at (x, y) with hit points and no invincibility.
    int32_t Enemy(double x, double y, double invincible = 0)
    {
        return EnemyWith("QVenemy_0_00", x, y, 100, invincible);
    }
    // A figure that stands still and takes hits, with plenty of hit points.
    int32_t StandingFigure(double x, double y, double invincible = 0)
    {
        return EnemyWith("QVenemy_0_07", x, y, 1000, invincible);
    }

    // The index a list made and freed at once takes: the same before and after a step that
    // freed every list it made.
    double FreeListIndex()
    {
        const double list = harness.Call("ds_list_create").real;
        harness.Call("ds_list_destroy", {list});
        return list;
    }

    // The frames of the recorded calls of a built-in whose first argument is `first`.
    std::vector<int64_t> FramesOf(const char* builtin, double first)
    {
        std::vector<int64_t> frames;
        for (const GameHarnessCall& call : harness.Calls(builtin))
            if (!call.args.empty() && call.args[0].real == first) frames.push_back(call.frame);
        return frames;
    }
};
#endif
