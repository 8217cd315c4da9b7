// TalismanBossStage: the shot stage of the ice boss's attack objects, for the attack objects of
// the talisman boss's second phase. The boss itself is held where it is made: past its entry,
// with its arena wide about it and its floating target on itself, carrying what the attack
// objects read of it (its floor reference and its side bars).
#pragma once

#include <cstdint>

#include "tests/game/objects/bosses/IceBossStage.h"

#ifdef PONDREL_STANDIN_DIR
class TalismanBossStage : public IceBossStage
{
  protected:
    // The boss held at (x, y) with its floor reference.
    int32_t InertBoss(double x, double y, double floor)
    {
        const int32_t boss = harness.Create("QVenemy_0_1a", x, y, 100);
        SetOf(boss, "y_set_bottom", floor);
        SetOf(boss, "appearance", 1);
        SetOf(boss, "x_set_left", x - 2000);
        SetOf(boss, "x_set_right", x + 2000);
        for (const char* var : {"move_dis_x", "temp_x"})
            SetOf(boss, var, x);
        for (const char* var : {"move_dis_y", "temp_y"})
            SetOf(boss, var, y);
        SetOf(boss, "dis_space_x", 0);
        return boss;
    }
    // The boss's side bars: their x and their shared height.
    void SideBars(int32_t boss, double left, double right, double height)
    {
        SetOf(boss, "sb_lx", left);
        SetOf(boss, "sb_rx", right);
        SetOf(boss, "sb_y", height);
    }
    // The recorded draw_self calls of the frame.
    int DrawSelfsIn(int64_t frame) { return static_cast<int>(CallsIn("draw_self", frame).size()); }
};
#endif
