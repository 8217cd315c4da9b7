// PemrithStage: the test stage (room 15) with everything the rooms place kept but the two placed
// enemies, for the first boss of stage 5 and its attack objects. The boss stands on the
// player's floor line with an arena round the player (as the boss-rush spawner sets other
// bounds right after creating it); the fight is started by the HUD's flag as the stage
// controller starts it. Sounds, new instances, debug messages and the draws are recorded.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/game/objects/player/TimeStopStage.h"

#ifdef PONDREL_STANDIN_DIR
class PemrithStage : public TimeStopStage
{
  protected:
    static constexpr double PEMRITH_ARENA_HALF = 600;

    void BootPemrith()
    {
        onStage = [this]
        {
            RemovePlacedEnemies();
            harness.SetGlobal("exitem_B", 1);
        };
        BootHud({"audio_play_sound", "instance_create_depth", "draw_sprite_ext", "draw_self", "gpu_set_fog",
                 "shader_set", "show_debug_message"});
        if (HasFatalFailure()) return;
        Step(); // the player stands on the floor, the HUD has stored the view's edges
        floorY = PlayerY();
        // The defeat's experience would otherwise raise a level, whose caption freezes the game.
        SetHud("player_level", 99);
    }

    // The boss `dx` pixels right of the player on her floor line, its arena 600 pixels to
    // either side of her.
    int32_t Pemrith(double dx)
    {
        const double x = PlayerX();
        boss = harness.Create("QVenemy_0_0a", x + dx, floorY, 0);
        SetOf(boss, "x_set_left", x - PEMRITH_ARENA_HALF);
        SetOf(boss, "x_set_right", x + PEMRITH_ARENA_HALF);
        SetOf(boss, "y_set_bottom", floorY);
        return boss;
    }
    // The fight under way and the idle wait over: the next step chooses the pattern at the
    // cycle's position and runs its first step.
    void ChooseNext(double position)
    {
        SetOf(boss, "attack_number", 1);
        SetOf(boss, "attack_number00", position);
        SetOf(boss, "attack_interval", 30);
    }
    // The player kept out of contact harm (the boss walks and dashes through her).
    void ShieldPlayer()
    {
        SetPlayer("invincible", 1);
        SetPlayer("invincible_count", 0);
    }
    // Steps, the player shielded, while the boss runs pattern `number` (at most `budget`):
    // how many steps it ran, counting the one that ended it.
    int RunPattern(double number, int budget, bool shield = true)
    {
        int steps = 0;
        while (steps < budget && Alive(boss) && RealOf(boss, "attack_number") == number)
        {
            if (shield) ShieldPlayer();
            Step();
            ++steps;
        }
        return steps;
    }
    // The sounds started in a frame span [from, to].
    std::vector<double> SoundsBetween(int64_t from, int64_t to)
    {
        std::vector<double> sounds;
        for (const GameHarnessCall& call : harness.Calls("audio_play_sound"))
            if (call.frame >= from && call.frame <= to) sounds.push_back(call.args.at(0).real);
        return sounds;
    }
    std::vector<GameHarnessCall> CallsIn(const char* builtin, int64_t frame)
    {
        std::vector<GameHarnessCall> calls;
        for (const GameHarnessCall& call : harness.Calls(builtin))
            if (call.frame == frame) calls.push_back(call);
        return calls;
    }

    int32_t boss = NOONE;
    double floorY = 0;
};
#endif
