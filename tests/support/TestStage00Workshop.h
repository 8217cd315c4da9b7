// TestStage00Workshop: stage 00's story fixture set up for the workshop: a slot that has seen
// the opening, the flight, the conversation and save-point scene A, the player standing on the
// workshop floor, the area's enemies removed, and the sounds, shader switches and sprite draws
// recorded. It adds the pause and time-stop buttons and a frame-by-frame record of the
// workshop character's state.
#pragma once

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "tests/support/TestStage00Story.h"

#ifdef PONDREL_STANDIN_DIR
class TestStage00Workshop : public TestStage00Story
{
  protected:
    static constexpr int32_t KEY_STOP = 65; // A, button 2: the time stop
    // The workshop floor's standing line for the player.
    static constexpr double FLOOR_Y = 1055;

    // Boots into stage 00 with the given entries seen (on top of the opening, the flight, the
    // conversation and scene A), `exitem_B` as the slot holds it, and the player at x on the
    // workshop floor.
    void BootWorkshop(double playerX, std::initializer_list<int> seen = {}, double exitemB = 0)
    {
        onStage = [this, playerX, seen, exitemB]
        {
            for (int entry : {200, 201, 202, 205})
                SetEntry(entry, "1");
            for (int entry : seen)
                SetEntry(entry, "1");
            harness.SetGlobal("exitem_B", exitemB);
            PutPlayer(playerX, FLOOR_Y);
            RemoveAreaEnemies();
        };
        BootStory({"audio_play_sound", "draw_sprite_ext", "shader_set", "shader_reset"});
    }

    // The sounds asked for in frames first..last, in order.
    std::vector<int> SoundsIn(int64_t first, int64_t last)
    {
        std::vector<int> sounds;
        for (const GameHarnessCall& call : harness.Calls("audio_play_sound"))
            if (call.frame >= first && call.frame <= last && !call.args.empty())
                sounds.push_back(static_cast<int>(call.args[0].real));
        return sounds;
    }
    // The frames in which the sound was asked for.
    std::vector<int64_t> SoundFrames(int sound)
    {
        std::vector<int64_t> frames;
        for (const GameHarnessCall& call : harness.Calls("audio_play_sound"))
            if (!call.args.empty() && call.args[0].real == sound) frames.push_back(call.frame);
        return frames;
    }

    // The pause button tapped in the next frame, which runs.
    void TapPause()
    {
        Press(KEY_PAUSE);
        Step();
    }
    // The time stop's button tapped, then frames run until the stop is in force.
    void StopTime()
    {
        Press(KEY_STOP);
        Step();
        harness.RunUntil([&] { return harness.Get("player", "pause") == GameHarnessValue(1); }, 60,
                         "the time stop");
    }
    // The time stop's button tapped again, then frames run until it has ended.
    void ResumeTime()
    {
        Press(KEY_STOP);
        Step();
        harness.RunUntil([&] { return harness.Get("player", "pause") == GameHarnessValue(0); }, 60,
                         "the end of the time stop");
    }

    // The last frame's draw_sprite_ext calls of one sprite, and whether the time-stop shader
    // was set around them.
    std::vector<GameHarnessCall> LastFrameDraws(double sprite)
    {
        std::vector<GameHarnessCall> draws;
        for (const GameHarnessCall& call : harness.Calls("draw_sprite_ext"))
            if (call.frame == harness.Frame() && !call.args.empty() && call.args[0].real == sprite)
                draws.push_back(call);
        return draws;
    }
    // The shader calls of the last frame between the previous draw and the sprite's draw, and
    // right after it: "set 1" before and "reset" after when tinted.
    bool LastDrawTinted(double sprite)
    {
        std::vector<GameHarnessCall> calls;
        for (const GameHarnessCall& call : harness.Calls())
            if (call.frame == harness.Frame()) calls.push_back(call);
        for (size_t i = 0; i < calls.size(); ++i)
        {
            if (calls[i].name != "draw_sprite_ext" || calls[i].args.empty() ||
                calls[i].args[0].real != sprite)
                continue;
            const bool before = i > 0 && calls[i - 1].name == "shader_set" && calls[i - 1].args.size() == 1 &&
                                calls[i - 1].args[0].real == 1;
            const bool after = i + 1 < calls.size() && calls[i + 1].name == "shader_reset";
            return before && after;
        }
        return false;
    }

    // The workshop character's state after a frame.
    struct WorkshopSample
    {
        int64_t frame;
        double moveCount, x, y, sprite, imageIndex, wanted, xscale;
    };
    WorkshopSample Sample()
    {
        return {harness.Frame(),
                harness.Get("tesvi_room", "move_count").real,
                harness.Get("tesvi_room", "x").real,
                harness.Get("tesvi_room", "y").real,
                harness.Get("tesvi_room", "sprite_index").real,
                harness.Get("tesvi_room", "image_index").real,
                harness.Get("tesvi_room", "sprite_anim").real,
                harness.Get("tesvi_room", "image_xscale").real};
    }
};
#endif
