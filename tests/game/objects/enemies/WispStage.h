// WispStage: the time-stop stage (room 8 with the test stage's cells, its player, HUD, camera and
// input object; button 2 stops time) for the dashing wisps: a wisp placed in or beyond the view,
// a knife laid in one of its watch bands, and the glow's draws of a frame. Sounds, new
// instances and the wisps' draws are recorded from the boot on.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "tests/game/objects/player/TimeStopStage.h"

#ifdef PONDREL_STANDIN_DIR
class WispStage : public TimeStopStage
{
  protected:
    static constexpr double WISP_DRIFT_LOOK = 360, WISP_DASH_LOOK = 361;

    void SetUp() override
    {
        BootStop();
        if (HasFatalFailure()) return;
        for (const char* builtin :
             {"draw_sprite_ext", "gpu_set_fog", "draw_surface", "draw_set_alpha", "gpu_set_blendmode"})
            harness.Record(builtin);
        viewX = HudReal("xx");
        viewY = HudReal("yy");
    }

    // A wisp of the object at (x, y), as the room places it.
    int32_t Wisp(const char* object, double x, double y) { return harness.Create(object, x, y, 0); }
    // A knife thrown to the right, `dy` pixels below the wisp (above it when negative) and 200
    // pixels left of it.
    int32_t KnifeBeside(int32_t wisp, double dy)
    {
        const int32_t knife =
            harness.Create("player_bullet", RealOf(wisp, "x") - 200, RealOf(wisp, "y") + dy);
        SetOf(knife, "dir", 0);
        return knife;
    }
    // The player taken away, with the stage objects that read her every step: her overlay and
    // under-layer, the HUD and the camera (the view stays where it is).
    void RemovePlayer()
    {
        for (const char* object : {"player", "player_vision", "player_under", "gauge", "scroll"})
            harness.DestroyAll(object);
    }
    // The point the wisps drift toward: 24 pixels above the player.
    double AimX() { return PlayerReal("x"); }
    double AimY() { return PlayerReal("y") - 24; }

    // The recorded calls of a built-in in one frame.
    std::vector<GameHarnessCall> CallsIn(const char* builtin, int64_t frame)
    {
        std::vector<GameHarnessCall> calls;
        for (const GameHarnessCall& call : harness.Calls(builtin))
            if (call.frame == frame) calls.push_back(call);
        return calls;
    }

    // The view's corner as the HUD stored it after the first step.
    double viewX = 0, viewY = 0;
};
#endif
