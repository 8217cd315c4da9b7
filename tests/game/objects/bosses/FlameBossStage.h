// FlameBossStage: the boss-shot stage for the flame boss itself. The boss is made as its two
// makers make it: as the stage controller does (created, then waiting for its flame
// apparition to hand it its body) or as the boss-rush spawner does (its entry under way from
// count 15, its body shown and open to the weapons). Its arena is laid round the test hall:
// 1216 pixels wide, its floor the hall's floor. Draws, fog, sounds, new instances and debug
// messages are recorded.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "tests/game/objects/enemies/BossShotStage.h"
#include "tests/support/TestInstanceArray.h"

#ifdef PONDREL_STANDIN_DIR
class FlameBossStage : public BossShotStage
{
  protected:
    static constexpr double DEG = 0.0174532925199433;
    static constexpr double WHITE = 16777215;
    static constexpr double ARENA_LEFT = 400, ARENA_RIGHT = 1616, ARENA_FLOOR = HALL_FLOOR;
    // The boss's usual height above the floor, and its place in the hall.
    static constexpr double USUAL_HEIGHT = 208;
    static constexpr double BOSS_X = 960, BOSS_Y = ARENA_FLOOR - USUAL_HEIGHT;
    static constexpr double BEAM_SOUND = 139;

    void SetUp() override
    {
        BootHazards();
        if (HasFatalFailure()) return;
        for (const char* builtin : {"gpu_set_fog", "show_debug_message", "audio_pause_sound", "audio_resume_sound",
                                    "audio_stop_sound"})
            harness.Record(builtin);
    }

    // The boss as the stage controller makes it, in the test hall's arena.
    int32_t WaitingBoss(double x = BOSS_X, double y = BOSS_Y)
    {
        boss = harness.Create("QVenemy_0_46", x, y, 500);
        SetArena(boss);
        return boss;
    }
    void SetArena(int32_t id)
    {
        SetOf(id, "x_set_left", ARENA_LEFT);
        SetOf(id, "x_set_right", ARENA_RIGHT);
        SetOf(id, "y_set_bottom", ARENA_FLOOR);
    }
    // The boss as the boss-rush spawner makes it (with its arena here and, unless the test
    // says otherwise, the titles of stage 03).
    int32_t RushBoss(double bosslash = 0, double x = BOSS_X, double y = BOSS_Y)
    {
        boss = harness.Create("QVenemy_0_46", x, y, PlayerReal("depth") + 10);
        const struct
        {
            const char* variable;
            double value;
        } writes[] = {
            {"appearance", 1},      {"appearance_count", 15}, {"x_set_left", ARENA_LEFT},
            {"x_set_right", ARENA_RIGHT}, {"y_set_bottom", ARENA_FLOOR}, {"move_dis_y", y},
            {"move_dis_x", x},      {"bosslash_mode", bosslash}, {"camera_vs", 1},
            {"temp_x", x},          {"temp_y", y},            {"sprite_anim", 439},
            {"sprite_index", 439},  {"hontai_on", 1},         {"hontai_visible", 1},
            {"invincible", 1},
        };
        for (const auto& w : writes)
            SetOf(boss, w.variable, w.value);
        return boss;
    }
    // A fighting boss: made for the boss rush, its entry run to its end and on to its first
    // attack, attack 00, which has run its first step when this returns. The player is kept
    // from harm by her skill's invincibility, so that the long attacks never end her run.
    int32_t FightingBoss(double hp = 6000)
    {
        SetPlayer("skill_invincible", 1);
        RushBoss();
        SetOf(boss, "enemy_hp", hp);
        harness.RunUntil([&] { return RealOf(boss, "attack_number") == 2; }, 200, "the first attack");
        return boss;
    }
    // Runs on through the cycle to the attack with that number (2 for attack 00, ...): every
    // other attack chosen meanwhile is ended after its second step as its own last step ends it.
    // The frame in which the attack was chosen (and ran its first step).
    int64_t SkipToAttack(double number)
    {
        for (int picks = 0; picks < 8; ++picks)
        {
            harness.RunUntil([&] { return RealOf(boss, "attack_number") >= 2; }, 700, "an attack");
            if (RealOf(boss, "attack_number") == number) return harness.Frame();
            Step();
            SetOf(boss, "attack_number", 1);
        }
        ADD_FAILURE() << "attack " << number << " never came";
        return 0;
    }
    // The attack's counter after the frame: runs until it stands on the step.
    void RunAttackTo(const char* counter, double step)
    {
        harness.RunUntil([&] { return RealOf(boss, counter) >= step - 1e-6; }, 1000, counter);
    }

    static int32_t IdOf(const GameHarnessCall& call) { return static_cast<int32_t>(call.result.real); }
    size_t SoundsOf(double sound, int64_t frame)
    {
        size_t n = 0;
        for (const GameHarnessCall& call : CallsIn("audio_play_sound", frame))
            if (call.args[0].real == sound) ++n;
        return n;
    }
    // The draws of a sprite in the frame.
    std::vector<GameHarnessCall> DrawsOf(double sprite, int64_t frame)
    {
        std::vector<GameHarnessCall> draws;
        for (const GameHarnessCall& call : CallsIn("draw_sprite_ext", frame))
            if (call.args[0].real == sprite) draws.push_back(call);
        return draws;
    }
    bool ShakenBy(double strength)
    {
        const double shake = Shake();
        return std::fabs(shake - strength) < 1e-9 || std::fabs(shake - strength * SHAKE_AFTER_SCROLL) < 1e-9;
    }
    double History(const char* axis, int k)
    {
        const std::vector<double> values =
            TestInstanceArray(boss, axis[0] == 'x' ? VAR_afterarray_x : VAR_afterarray_y);
        return k < static_cast<int>(values.size()) ? values[k] : NAN;
    }

};
#endif
