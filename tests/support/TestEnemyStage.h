// TestEnemyStage: the stand-in's test stage (room 15) with everything the rooms place kept, the
// HUD at level 1 and the stage's two placed enemies, for the enemy and explosion tests. New
// instances and sounds are recorded from the boot on, with the enemies' draws and the fog.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/TestHudStage.h"

#ifdef PONDREL_STANDIN_DIR
class TestEnemyStage : public TestHudStage
{
  protected:
    // The placed enemies.
    static constexpr double PLACED_SPIRIT_X = 1184, PLACED_SPIRIT_Y = 800;
    static constexpr double PLACED_PACER_X = 1152, PLACED_PACER_Y = 927;
    // The view's corner while the player stands at her start.
    static constexpr double STAGE_VIEW_X = 640, STAGE_VIEW_Y = 720;

    void BootEnemies()
    {
        BootHud({"instance_create_depth", "audio_play_sound", "draw_sprite", "draw_sprite_ext", "gpu_set_fog"});
    }
    // Takes the placed enemies away, for tests that place their own.
    void RemovePlacedEnemies()
    {
        for (const char* enemy : {"QVenemy_0_00", "QVenemy_0_01"})
            for (int32_t id = harness.FirstInstance(enemy); id != NOONE; id = harness.FirstInstance(enemy))
                harness.Destroy(id);
    }

    // Variables of one instance by name (built-in ones included).
    GameHarnessValue Of(int32_t id, const char* variable)
    {
        return harness.Call("variable_instance_get", {id, variable});
    }
    double RealOf(int32_t id, const char* variable) { return Of(id, variable).real; }
    void SetOf(int32_t id, const char* variable, const GameHarnessValue& value)
    {
        harness.Call("variable_instance_set", {id, variable, value});
    }
    bool Alive(int32_t id) { return harness.Call("instance_exists", {id}).real == 1; }

    // The recorded instance_create_depth calls (x, y, depth, object) that made the object.
    std::vector<GameHarnessCall> Made(const char* object)
    {
        std::vector<GameHarnessCall> made;
        const double index = harness.ObjectIndex(object);
        for (const GameHarnessCall& call : harness.Calls("instance_create_depth"))
            if (call.args.size() == 4 && call.args[3].real == index) made.push_back(call);
        return made;
    }
    // The frames of the recorded plays of a sound.
    std::vector<int64_t> SoundFrames(double sound) { return FramesWith("audio_play_sound", sound); }
};
#endif
