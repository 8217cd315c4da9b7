// BossShotStage: the test stage (room 15) with everything the rooms place kept but the two placed
// enemies, the time stop unlocked (button 2) and slow mode reached by holding the attack
// button, both through the window's intake. For the ring boss's attack objects the boss is
// placed as the boss-rush spawner leaves it, past its entrance, but holding its anchor and
// waiting for a fight that never starts: the values its attack objects read are written by the
// test, and it is out of the weapons' reach. It floats round its anchor, so what follows it is
// measured from where it is drawn. Sounds, new instances, screen shakes and the sprite draws
// are recorded from the boot on.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/game/objects/player/TimeStopStage.h"

#ifdef PONDREL_STANDIN_DIR
// The boss: what its attack objects read of it, as it would stand mid-fight (its anchor at x, y).
struct HazardBossPose
{
    double x = 960, y = 800, depth = 100, xscale = 1;
    double attackNumber = 0, attack04a = 0, attack05c = 0, attack05d = 0;
    double floor = 1024, tempX = 960;
};

class BossShotStage : public TimeStopStage
{
  protected:
    // The hall's floor top, and the view's top while the player stands at her start.
    static constexpr double HALL_FLOOR = 992;
    static constexpr double HALL_VIEW_TOP = 720;

    void BootHazards()
    {
        onStage = [this]
        {
            RemovePlacedEnemies();
            harness.SetGlobal("exitem_B", 1);
        };
        BootHud({"audio_play_sound", "instance_create_depth", "draw_self", "draw_sprite_ext",
                 "draw_sprite_part_ext"});
        if (HasFatalFailure()) return;
        Step(); // the player stands on the floor, the HUD has stored the view's edges
    }

    // The boss placed in the pose, its entrance skipped and its own movement off; its attack
    // state stays as the pose gives it while the HUD's boss mode is off.
    int32_t Boss(const HazardBossPose& pose = {})
    {
        boss = harness.Create("QVenemy_0_12", pose.x, pose.y, pose.depth);
        SetOf(boss, "appearance", 1);
        SetOf(boss, "temp_y", pose.y);
        SetOf(boss, "image_xscale", pose.xscale);
        SetOf(boss, "attack_number", pose.attackNumber);
        SetOf(boss, "attack_04a", pose.attack04a);
        SetOf(boss, "attack_05c", pose.attack05c);
        SetOf(boss, "attack_05d", pose.attack05d);
        SetOf(boss, "y_set_bottom", pose.floor);
        SetOf(boss, "temp_x", pose.tempX);
        SetOf(boss, "invincible", 2);
        return boss;
    }

    // Sets the boss's anchor so that its next step, at normal speed, draws it at (x, y): the
    // anchor plus its wobble of 3 pixels across and 4 down at twice the pace.
    void PlaceBoss(double x, double y)
    {
        const double round = (RealOf(boss, "huwahuwa_round") + 1) * 0.017453292519943295;
        SetOf(boss, "temp_x", x - 3 * std::sin(round));
        SetOf(boss, "temp_y", y - 4 * std::cos(2 * round));
    }

    // The screen's shake strength as the last shake left it (the sign swings); the scroll's
    // own step, later in the frame, has already let a new shake fade by this much.
    static constexpr double SHAKE_AFTER_SCROLL = 0.85;
    double Shake() { return std::fabs(harness.Get("scroll", "vertical_shake").real); }
    void ClearShake() { harness.Set("scroll", "vertical_shake", 0); }

    // The time stop switched by its button: it is in force from the frame of the press; a
    // press during its start-up is not heard, so ending it waits for that to be over.
    void SwitchTime(bool stopped)
    {
        if (!stopped) Step(START_UP_STEPS + 1);
        TapStop();
        ASSERT_EQ(PlayerReal("pause"), stopped ? 1 : 0);
    }

    // The recorded calls of a built-in in one frame.
    std::vector<GameHarnessCall> CallsIn(const char* builtin, int64_t frame)
    {
        std::vector<GameHarnessCall> calls;
        for (const GameHarnessCall& call : harness.Calls(builtin))
            if (call.frame == frame) calls.push_back(call);
        return calls;
    }

    int32_t boss = NOONE;
};
#endif
