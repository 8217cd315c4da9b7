// SwordStage: the weapons' stage for the sword knife, booted with the built-ins a test names
// recorded besides the sounds and the new instances.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/game/objects/weapons/WeaponStage.h"

#ifdef PONDREL_STANDIN_DIR
class SwordStage : public WeaponStage
{
  protected:
    // The steps of a time stop's start-up, during which the blade is held.
    static constexpr int STOP_START_UP = 40;

    static constexpr double SWORD_PI = 3.14159265358979323846;

    // The sine and cosine of an angle in degrees.
    static double SwordSin(double degrees) { return std::sin(degrees * SWORD_PI / 180); }
    static double SwordCos(double degrees) { return std::cos(degrees * SWORD_PI / 180); }
    // The game angle from one point toward another (0 below, 90 to the right).
    static double SwordToward(double x1, double y1, double x2, double y2)
    {
        return std::atan2(-(y2 - y1), x2 - x1) * 180 / SWORD_PI + 90;
    }
    // The same angle in 0 to 360.
    static double SwordAngle(double x1, double y1, double x2, double y2)
    {
        double a = SwordToward(x1, y1, x2, y2);
        while (a > 360)
            a -= 360;
        while (a < 0)
            a += 360;
        return a;
    }

    void BootSword(const std::vector<std::string>& record = {}) { BootWeapons(record); }

    // A time stop started and run through the start-up that holds the blade.
    void StopTimePastStartUp()
    {
        Press(KEY_STOP);
        Step(STOP_START_UP + 1);
    }

    // A blade made where and as the player's skill makes it: above the player's feet, behind
    // the player, with no variable set afterwards.
    int32_t SwordAtPlayer()
    {
        return harness.Create("sord_knife", PlayerReal("x"), PlayerReal("y") - 28, PlayerReal("depth") + 10);
    }
    // A drifting spirit at (x, y) that any weapon may hit.
    int32_t SwordEnemy(double x, double y, double invincible = 0)
    {
        return EnemyWith("QVenemy_0_00", x, y, 100, invincible);
    }

    // The view's corner as the HUD stored it.
    double ViewX() { return HudReal("xx"); }
    double ViewY() { return HudReal("yy"); }
};
#endif
