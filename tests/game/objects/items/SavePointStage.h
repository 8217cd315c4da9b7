// SavePointStage: the quick-test profile's test stage (room 15) with its placed save point and
// the stage's enemies taken away, the player put on the raised floor right of the point (the
// ledge left of the point bars the way from the player's own start), and the arrow keys,
// pause and time stop through the window's intake. Sounds, new instances and the points'
// draws are recorded from the boot on. Also a stage room of the front end's profile for the
// save and load round trip.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/TestHudStage.h"
#include "tests/support/TestInstanceAccess.h"

#ifdef PONDREL_STANDIN_DIR
class SavePointStage : public TestInstanceAccess<TestHudStage>
{
  protected:
    static constexpr int32_t KEY_LEFT = 37, KEY_RIGHT = 39;
    // The placed save point, and where the player is put: on the raised floor, outside the
    // point's surroundings circle.
    static constexpr double POINT_X = 960, POINT_Y = 991;
    static constexpr double START_X = 1150, START_Y = 959;
    static constexpr double SAVE_SOUND = 97;

    // Boots onto the test stage with the player put at the start, before the stage's first step.
    void BootSavePoint()
    {
        onStage = [this]
        {
            RemovePlacedEnemies();
            harness.Set("player", "x", START_X);
            harness.Set("player", "y", START_Y);
            if (onSavePointStage) onSavePointStage();
        };
        BootHud(
            {"audio_play_sound", "instance_create_depth", "draw_sprite_ext", "shader_set", "shader_reset"});
        point = harness.FirstInstance("save_object");
    }

    double Point(const char* variable) { return RealOf(point, variable); }
    // The left arrow held from the next frame on for `frames` frames.
    void WalkLeft(int64_t frames) { Press(KEY_LEFT, frames); }
    void WalkRight(int64_t frames) { Press(KEY_RIGHT, frames); }
    // Frames of the recorded plays of a sound.
    std::vector<int64_t> SoundFrames(double sound) { return FramesWith("audio_play_sound", sound); }

    // The recorded draws of a sprite at (x, y) in a frame.
    std::vector<GameHarnessCall> DrawsIn(int64_t frame, double sprite, double x, double y)
    {
        std::vector<GameHarnessCall> draws;
        for (const GameHarnessCall& call : harness.Calls("draw_sprite_ext"))
            if (call.frame == frame && call.args.size() == 9 && call.args[0].real == sprite &&
                call.args[2].real == x && call.args[3].real == y)
                draws.push_back(call);
        return draws;
    }

    // Whether the frame drew the sprite through the time-stop tint: the tint set, the sprite
    // drawn and the tint reset, in that order.
    bool DrawnTinted(int64_t frame, double sprite)
    {
        std::vector<std::string> order;
        for (const GameHarnessCall& call : harness.Calls())
        {
            if (call.frame != frame) continue;
            if (call.name == "shader_set")
                order.push_back("set " + std::to_string(static_cast<int>(call.args[0].real)));
            if (call.name == "shader_reset") order.push_back("reset");
            if (call.name == "draw_sprite_ext" && call.args[0].real == sprite) order.push_back("draw");
        }
        const std::vector<std::string> tinted = {"set 1", "draw", "reset"};
        return std::search(order.begin(), order.end(), tinted.begin(), tinted.end()) != order.end();
    }
    // Takes the player away (its body and shadow objects with it) and the HUD, which reads the
    // player's values every step.
    void RemovePlayer()
    {
        for (const char* gone : {"player", "player_vision", "player_under", "gauge"})
            harness.DestroyAll(gone);
    }

    std::function<void()> onSavePointStage;
    int32_t point = NOONE;
};
#endif
