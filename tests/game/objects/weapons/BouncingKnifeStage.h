// BouncingKnifeStage: the weapons' stage for the bouncing knife, booted in each test's set-up
// with the stopped sounds and the drawing built-ins the knife calls recorded as well. The HUD's
// `xx`, `yy` give the view's corner.
#pragma once

#include <cstdint>

#include "Files/Object/Instance_Class.h"
#include "tests/game/objects/weapons/WeaponStage.h"

#ifdef PONDREL_STANDIN_DIR
class BouncingKnifeStage : public WeaponStage
{
  protected:
    // The stage's open hall: walls at x 640-671 and 1248-1279, the floor's top at y 992, and a
    // ledge at x 800-895, y 928-959.
    static constexpr double HALL_RIGHT_WALL = 1248;
    static constexpr double HALL_FLOOR = 992;

    void SetUp() override
    {
        BootWeapons(
            {"audio_stop_sound", "draw_line_width", "draw_set_colour", "draw_set_alpha", "draw_self"});
        if (HasFatalFailure()) return;
        // The HUD has recorded the view in the first step.
        viewLeft = HudReal("xx");
        viewTop = HudReal("yy");
    }

    // A bouncing knife at (x, y) given its heading as the player's release gives it.
    int32_t BouncingKnife(double x, double y, double heading)
    {
        const int32_t knife = harness.Create("bounding_knife", x, y, -10);
        SetOf(knife, "set_dir", heading);
        return knife;
    }
    // An enemy of the stage's first kind at (x, y) with hit points.
    int32_t BouncingEnemy(double x, double y, double invincible = 0)
    {
        return EnemyWith("QVenemy_0_00", x, y, 100, invincible);
    }

    // The time stop switched by A, run past the player's start-up into stopped time.
    void StopTime()
    {
        Press(KEY_STOP);
        Step();
        ASSERT_TRUE(harness.RunUntil([&] { return PlayerReal("pause") == 1; }, 60, "the time stop"));
    }

    // The skill list holding only `entry`, as a slot load leaves it.
    void UseSkill(double entry)
    {
        ASSERT_NE(PlayerInstance(), nullptr);
        SetSkills({entry});
    }

    double viewLeft = 0;
    double viewTop = 0;
};
#endif
