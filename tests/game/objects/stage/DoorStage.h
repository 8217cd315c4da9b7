// DoorStage: the time-stop stage (a stub stage room with the test stage's cells) with the
// player standing on the floor, for the stage's doors: they are placed by the tests as their
// stage controllers place them, near the player. Slow motion comes from holding the attack
// button, the time stop from its button; sounds, new instances, stopped sounds and the doors'
// draws are recorded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/game/objects/player/TimeStopStage.h"

#ifdef PONDREL_STANDIN_DIR
class DoorStage : public TimeStopStage
{
  protected:

    void BootDoors()
    {
        BootStop();
        if (HasFatalFailure()) return;
        for (const char* builtin : {"audio_stop_sound", "audio_sound_pitch", "draw_sprite", "draw_sprite_ext",
                                    "draw_rectangle", "draw_triangle", "draw_self", "shader_set",
                                    "shader_reset", "draw_set_colour", "draw_set_alpha"})
            harness.Record(builtin);
        harness.SetGlobal("mp", 100);
        px = PlayerX();
        py = PlayerY();
    }
    // A time stop started and run through its start-up.
    void TimeStopOn()
    {
        StopPastStartUp();
        ASSERT_EQ(PlayerReal("pause"), 1);
    }
    // An instance made as a stage controller makes it, with its settings.
    int32_t PlaceGimmick(const char* object, double x, double y, double depth,
                         const std::vector<std::pair<const char*, GameHarnessValue>>& settings = {})
    {
        const int32_t id = harness.Create(object, x, y, depth);
        for (const auto& [name, value] : settings)
            SetOf(id, name, value);
        return id;
    }
    // The recorded calls of the frame just run.
    std::vector<GameHarnessCall> CallsNow(const char* builtin)
    {
        std::vector<GameHarnessCall> now;
        for (const GameHarnessCall& call : harness.Calls(builtin))
            if (call.frame == harness.Frame()) now.push_back(call);
        return now;
    }
    int CountNow(const char* builtin, double first)
    {
        int n = 0;
        for (const GameHarnessCall& call : CallsNow(builtin))
            n += !call.args.empty() && call.args[0].IsReal() && call.args[0].real == first;
        return n;
    }
    // A knife of the player's in flight at (x, y).
    int32_t ThrownKnife(double x, double y)
    {
        const int32_t knife = harness.Create("player_bullet", x, y);
        SetOf(knife, "dir", 1);
        return knife;
    }

    double px = 0, py = 0; // where the player stands
};
#endif
