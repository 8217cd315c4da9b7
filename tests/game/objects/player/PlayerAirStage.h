// PlayerAirStage: the player stage for the tests of jumping, landing and gliding. The crouch of
// `p_button_down` is cleared and the player's buttons are written directly; the overlay's
// animation starts at 0 where nothing set it yet. Built-in calls of sounds and new instances
// are recorded.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/TestPlayer.h"

#ifdef PONDREL_STANDIN_DIR
class PlayerAirStage : public TestPlayerStage
{
  protected:
    static constexpr double START_X = 720;
    static constexpr double START_Y = 991; // feet on the floor whose top is y 992

    void BootAir()
    {
        onStage = [this]
        {
            if (!harness.Get("player_vision", "sprite_anim").IsReal())
                harness.Set("player_vision", "sprite_anim", 0);
            SetPlayer("p_button_down", 0);
            if (beforeFirstStep) beforeFirstStep();
        };
        BootStage();
        for (const char* builtin : {"audio_play_sound", "instance_create_depth"})
            harness.Record(builtin);
    }

    // Puts the player at (x, y), standing or in the air as the landing check will find it.
    void PlacePlayer(double x, double y)
    {
        SetPlayer("x", x);
        SetPlayer("y", y);
    }

    // One step, and the player's y after it.
    double StepY()
    {
        harness.Run(1);
        return PlayerReal("y");
    }

    // The instances the recorded instance_create_depth calls made of one object, oldest first.
    std::vector<GameHarnessCall> Made(const char* object)
    {
        std::vector<GameHarnessCall> made;
        const int32_t index = harness.ObjectIndex(object);
        for (const GameHarnessCall& call : harness.Calls("instance_create_depth"))
            if (call.args.size() == 4 && call.args[3].real == index) made.push_back(call);
        return made;
    }

    // The frames in which the sound was started.
    std::vector<int64_t> SoundFrames(int sound)
    {
        std::vector<int64_t> frames;
        for (const GameHarnessCall& call : harness.Calls("audio_play_sound"))
            if (!call.args.empty() && call.args[0].real == sound) frames.push_back(call.frame);
        return frames;
    }

    // Takes the live instances of the object out of the room, reading x and the listed
    // variables of each before they go; sorted by x, left first.
    std::vector<std::vector<double>> TakeInstances(const char* object,
                                                   const std::vector<const char*>& variables)
    {
        std::vector<std::vector<double>> taken;
        for (int32_t id = harness.FirstInstance(object); id != -4; id = harness.FirstInstance(object))
        {
            std::vector<double> values{harness.Call("variable_instance_get", {id, "x"}).real};
            for (const char* variable : variables)
                values.push_back(harness.Call("variable_instance_get", {id, variable}).real);
            taken.push_back(values);
            harness.Destroy(id);
        }
        std::sort(taken.begin(), taken.end());
        return taken;
    }

    // Runs after the start values, before the stage's first step.
    std::function<void()> beforeFirstStep;
};
#endif
