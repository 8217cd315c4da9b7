// TestEnemyStage: the stand-in's test stage (room 15) with everything the rooms place kept, the
// HUD at level 1 and the stage's two placed enemies, for the enemy and explosion tests. New
// instances and sounds are recorded from the boot on, with the enemies' draws and the fog.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/TestHudStage.h"
#include "tests/support/TestInstanceAccess.h"

#ifdef PONDREL_STANDIN_DIR
class TestEnemyStage : public TestInstanceAccess<TestHudStage>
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
    // BootEnemies, then the stage's two placed enemies taken away, for tests that place their own.
    void BootEnemiesAlone()
    {
        BootEnemies();
        RemovePlacedEnemies();
    }
    // Steps until the enemy's attack has begun (`attack_on` set), at most `budget` steps: how
    // many ran.
    int StepsUntilAttack(int32_t enemy, int budget)
    {
        return StepsWhile([&] { return RealOf(enemy, "attack_on") == 0; }, budget);
    }
    // The frames of the recorded plays of a sound.
    std::vector<int64_t> SoundFrames(double sound) { return FramesWith("audio_play_sound", sound); }
};
#endif
