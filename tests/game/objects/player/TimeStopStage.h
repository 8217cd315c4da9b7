// TimeStopStage: a stub stage room with the test stage's cells and placements (room 8, whose
// time-stop backgrounds are those of room 6) with everything the rooms place kept but the two placed
// enemies: the HUD, the sound manager, the camera and the input object. Keys go through the
// window's intake: "A" is button 2, which switches the time stop (unlocked by an item of set B
// unless the test says otherwise). Sounds, new instances and the room's background changes
// are recorded from the boot on.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "tests/support/TestHudStage.h"
#include "tests/support/TestInstanceAccess.h"

#ifdef PONDREL_STANDIN_DIR
class TimeStopStage : public TestInstanceAccess<TestHudStage>
{
  protected:
    // Virtual-key codes of the default bindings.
    static constexpr int32_t KEY_JUMP = 88; // X, button 1
    static constexpr int32_t KEY_UP = 38;
    static constexpr int32_t KEY_DOWN = 40;
    static constexpr int32_t KEY_LEFT = 37;
    static constexpr int32_t KEY_RIGHT = 39;
    static constexpr int32_t KEY_ATTACK = 90; // Z, button 0
    // The steps of a stop's start-up, in which the player holds the start pose.
    static constexpr int START_UP_STEPS = 39;
    // The stand-in's background sprites of the room: normal and stopped.
    static constexpr double BACKGROUND_RUNNING = 722;
    static constexpr double BACKGROUND_STOPPED = 723;

    void BootStop(bool unlocked = true, bool withGauge = true)
    {
        onStage = [this, unlocked, withGauge]
        {
            RemovePlacedEnemies();
            if (!withGauge)
                harness.DestroyAll("gauge");
            harness.SetGlobal("exitem_B", unlocked ? 1 : 0);
            if (beforeFirstStep) beforeFirstStep();
        };
        stageRoom = LOOK_ROOM; // the time stop changes the look of a stage room only
        BootHud({"audio_play_sound", "instance_create_depth", "layer_background_change"});
        if (HasFatalFailure()) return;
        Step(); // the player stands on the floor
    }

    // A stop started and run through its start-up: the frame it started in.
    int64_t StopPastStartUp()
    {
        const int64_t started = TapStop();
        Step(START_UP_STEPS + 1);
        return started;
    }

    // Slow motion switched on by holding the attack button; `settle` steps run after it has
    // begun. Its start-up holds the game for a while: 30 steps see the hold over.
    void SlowMotionOn(int settle = 30)
    {
        Press(KEY_ATTACK, 45);
        Step(46);
        ASSERT_EQ(PlayerReal("slow"), 1);
        Step(settle);
        if (settle >= 30)
        {
            ASSERT_EQ(harness.Get("input_task", "pause").real, 0);
        }
        ASSERT_EQ(PlayerReal("slow"), 1);
    }

    // After a stop has begun: runs until the frame after the one whose step ended the stop's
    // opening (`pause_ivent_count` reached 40), and answers that frame, the first past it
    // (at most 80 frames).
    int64_t RunPastStopOpening()
    {
        int64_t opened = 0;
        harness.RunUntil(
            [&]
            {
                if (PlayerReal("pause") == 1 && PlayerReal("pause_ivent_count") >= 40 && !opened)
                    opened = harness.Frame() + 1;
                return opened && harness.Frame() >= opened;
            },
            80, "the end of the stop's opening");
        return opened;
    }

    // Takes away the knives in flight (those the held attack button threw, say).
    void RemoveKnives()
    {
        for (int32_t knife : Instances("player_bullet"))
            harness.Destroy(knife);
    }

    // The sounds started in the frame, in order.
    std::vector<double> SoundsIn(int64_t frame)
    {
        std::vector<double> sounds;
        for (const GameHarnessCall& call : harness.Calls("audio_play_sound"))
            if (call.frame == frame) sounds.push_back(call.args.at(0).real);
        return sounds;
    }
    // The time stop's own sounds (start 8, 92, 166; end 23, 167) started in the frame, in order.
    std::vector<double> StopSoundsIn(int64_t frame)
    {
        std::vector<double> sounds;
        for (double sound : SoundsIn(frame))
            for (double own : {8, 92, 166, 23, 167})
                if (sound == own) sounds.push_back(sound);
        return sounds;
    }
    // The backgrounds the room changed to in the frame.
    std::vector<double> BackgroundsIn(int64_t frame)
    {
        std::vector<double> backgrounds;
        for (const GameHarnessCall& call : harness.Calls("layer_background_change"))
            if (call.frame == frame) backgrounds.push_back(call.args.at(1).real);
        return backgrounds;
    }

    // The animation the overlay shows.
    double Anim() { return harness.Get("player_vision", "sprite_anim").real; }
    void Place(double x, double y)
    {
        SetPlayer("x", x);
        SetPlayer("y", y);
    }
    double PlayerX() { return PlayerReal("x"); }
    double PlayerY() { return PlayerReal("y"); }

    // Runs after the start values, before the stage's first step.
    std::function<void()> beforeFirstStep;
};
#endif
