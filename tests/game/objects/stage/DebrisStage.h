// DebrisStage: the test stage (room 15) with everything the rooms place kept but the two placed
// enemies: the HUD (whose view edges the pieces read), the camera, the sound manager and the
// input object. Pieces are made as their creators make them and then given known speeds; the
// time stop is switched with "A" (unlocked by an item of set B) and the pause with Esc, both
// through the window's intake. Sounds and the draws of sprites are recorded from the boot on.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/TestHudStage.h"
#include "tests/support/TestInstanceAccess.h"

#ifdef PONDREL_STANDIN_DIR
class DebrisStage : public TestInstanceAccess<TestHudStage>
{
  protected:
    // The room's floor top, its open hall's walls and ceiling, and the block that stands on the
    // floor at x 800 to 895, y 928 to 959.
    static constexpr double FLOOR = 992;
    static constexpr double LEFT_WALL = 672;   // first free x
    static constexpr double RIGHT_WALL = 1248; // first solid x
    static constexpr double CEILING = 384;     // first free y
    static constexpr double SOUND_BOUNCE = 104;
    static constexpr double SOUND_SETTLE = 105;

    void BootDebris()
    {
        onStage = [this]
        {
            RemovePlacedEnemies();
            harness.SetGlobal("exitem_B", 1);
            if (beforeFirstStep) beforeFirstStep();
        };
        BootHud({"audio_play_sound", "draw_sprite_ext", "draw_sprite", "draw_self", "shader_set",
                 "shader_reset"});
        if (HasFatalFailure()) return;
        Step(); // the player stands on the floor, the HUD has stored the view's edges
    }

    // A piece of the object made at (x, y) and depth as its creator makes it, then given the
    // speeds and life a test wants (its own random draws replaced).
    int32_t Piece(const char* object, double x, double y, double fall, double drift, double extraLife = 60,
                  double depth = 0)
    {
        const int32_t piece = harness.Create(object, x, y, depth);
        SetOf(piece, "gravity_C", fall);
        SetOf(piece, "velocity_X", drift);
        SetOf(piece, "random_end", extraLife);
        return piece;
    }
    int32_t Can(double x, double y, double fall, double drift, double extraLife = 60)
    {
        return Piece("akikan_ob", x, y, fall, drift, extraLife);
    }

    // The time stop started by its button and in force (the player's `pause` set).
    void StopTime()
    {
        TapStop();
        harness.RunUntil([&] { return PlayerReal("pause") == 1; }, 60, "the time stop");
    }
    // The view's left and top edges as the HUD keeps them.
    double ViewX() { return HudReal("xx"); }
    double ViewY() { return HudReal("yy"); }

    int SoundCount(double sound) { return static_cast<int>(FramesWith("audio_play_sound", sound).size()); }

    // Runs after the start values, before the stage's first step.
    std::function<void()> beforeFirstStep;
};
#endif
