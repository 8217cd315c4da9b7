// FighterBossStage: the time-stop stage for the fighter boss and its defeat sequence, with the two
// placed enemies taken away. The boss is made as its creators make it, then given an arena in
// the test hall (its floor line 16 pixels below the hall's floor, so that it stands on the
// floor) and, for a fight, the boss rush's start (no entrance) with the HUD's fight on. The
// player is kept from harm where a test runs a long fight. Sounds, new instances, the draws and
// fog are recorded from the boot on.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "Files/Object/Instance_Class.h"
#include "game/runtime/Game_Runtime.h"
#include "tests/game/objects/player/TimeStopStage.h"

#ifdef PONDREL_STANDIN_DIR
class FighterBossStage : public TimeStopStage
{
  protected:
    static constexpr double HALL_FLOOR = 992;
    // The boss's floor line and the height at which it stands.
    static constexpr double ARENA_BOTTOM = HALL_FLOOR + 16;
    static constexpr double STANDING_Y = ARENA_BOTTOM - 32;
    static constexpr double ARENA_LEFT = 200;
    static constexpr double ARENA_RIGHT = 1100;
    static constexpr int32_t KEY_CONFIRM = 90; // Z, the dialogue's confirm button

    void BootPemrith()
    {
        onStage = [this]
        {
            RemovePlacedEnemies();
            harness.SetGlobal("exitem_B", 1);
        };
        BootHud({"audio_play_sound", "instance_create_depth", "draw_sprite_ext", "gpu_set_fog", "draw_self"});
        if (HasFatalFailure()) return;
        Step(); // the player stands on the floor, the HUD has stored the view's edges
        playerX = PlayerReal("x");
        playerY = PlayerReal("y");
        fullHealth = GlobalReal("hp");
    }

    // The boss as the stage controller makes it, with the test hall's arena.
    int32_t Boss(double x, double y)
    {
        boss = harness.Create("QVenemy_0_08", x, y, 400);
        EXPECT_NE(boss, NOONE);
        SetOf(boss, "x_set_left", ARENA_LEFT);
        SetOf(boss, "x_set_right", ARENA_RIGHT);
        SetOf(boss, "y_set_bottom", ARENA_BOTTOM);
        return boss;
    }
    // The boss standing at x as the boss-rush spawner starts it: no entrance, the fight on.
    int32_t FightingBoss(double x)
    {
        Boss(x, STANDING_Y);
        SetOf(boss, "appearance", 1);
        SetHud("boss_mode", 1);
        return boss;
    }
    // The boss's readiness to guard and its clock set as a fight of some length leaves them.
    double BossReal(const char* variable) { return RealOf(boss, variable); }
    void SetBoss(const char* variable, const GameHarnessValue& value) { SetOf(boss, variable, value); }

    // Keeps the player unharmed: her health full and her knock-back over (a long fight lets
    // the boss reach her).
    void KeepPlayerWell()
    {
        harness.SetGlobal("hp", fullHealth);
    }
    // Runs until the boss's attack state changes from `from` (at most `budget` steps, the player
    // kept well): the new state.
    double RunUntilStateLeaves(double from, int budget)
    {
        harness.RunUntil(
            [&]
            {
                KeepPlayerWell();
                return BossReal("attack_number") != from;
            },
            budget, "the boss's state to change");
        return BossReal("attack_number");
    }

    // The sounds started in a frame (in order) and whether one was.
    bool SoundIn(double sound, int64_t frame)
    {
        for (double s : SoundsIn(frame))
            if (s == sound) return true;
        return false;
    }
    // The calls of a built-in recorded in one frame.
    std::vector<GameHarnessCall> CallsIn(const char* builtin, int64_t frame)
    {
        std::vector<GameHarnessCall> calls;
        for (const GameHarnessCall& call : harness.Calls(builtin))
            if (call.frame == frame) calls.push_back(call);
        return calls;
    }
    double Shake() { return harness.Get("scroll", "vertical_shake").real; }
    // The player put at (x, her floor height) and held there.
    void PutPlayerAt(double x)
    {
        SetPlayer("x", x);
        SetPlayer("velocity_A", 0);
    }

    int32_t boss = NOONE;
    double playerX = 0, playerY = 0, fullHealth = 0;
};
#endif
