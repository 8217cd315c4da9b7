// TestBreakableStage: the time-stop stage of TestHazardStage for the breakable props that the
// rooms place: a prop made near the player with the frame (and face) its room's creation code
// gives it, knives thrown and stuck at it, and its draws followed with the time-stop shader's
// state at each.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/support/TestHazardStage.h"

#ifdef PONDREL_STANDIN_DIR
class TestBreakableStage : public TestHazardStage
{
  protected:
    // Where the props stand: in the view, a little right of the player.
    static constexpr double PROP_DX = 96, PROP_DY = -16;

    void BootBreakables()
    {
        BootHazards();
        if (HasFatalFailure()) return;
        harness.Record("gpu_set_fog");
    }
    // The prop as the room places it: made at its depth, then its creation code's frame.
    int32_t Prop(const char* object, double frame, double dx = PROP_DX, double depth = 300)
    {
        const int32_t prop = harness.Create(object, PlayerX() + dx, PlayerY() + PROP_DY, depth);
        SetOf(prop, "image_index", frame);
        return prop;
    }
    // A thrown knife just left of the prop, flying at it.
    int32_t KnifeAt(int32_t prop)
    {
        const int32_t knife = harness.Create("player_bullet", RealOf(prop, "x") - 10, RealOf(prop, "y"));
        SetOf(knife, "dir", 0);
        return knife;
    }
    // Throws knives at the prop one after another until `hits` of them have hit (at most 5
    // steps each): the number that hit.
    int ThrowKnives(int32_t prop, int hits)
    {
        int hit = 0;
        for (int i = 0; i < hits && Alive(prop); ++i)
        {
            const double hp = RealOf(prop, "enemy_hp");
            KnifeAt(prop);
            for (int step = 0; step < 5 && Alive(prop) && RealOf(prop, "enemy_hp") == hp; ++step)
                Step();
            if (!Alive(prop) || RealOf(prop, "enemy_hp") < hp) ++hit;
            Step(8); // the flash is over
        }
        return hit;
    }

    struct PropDraw
    {
        double x, y;
        bool fogged; // inside gpu_set_fog(true) ... (false)
        bool shaded; // inside shader_set ... shader_reset
    };
    // The draw_sprite_ext calls of the sprite in the frame, in order, with the fog and the
    // shader as they stood at each.
    std::vector<PropDraw> DrawsOf(double sprite, int64_t frame)
    {
        std::vector<PropDraw> draws;
        bool fog = false, shader = false;
        for (const GameHarnessCall& call : harness.Calls())
        {
            if (call.frame != frame) continue;
            if (call.name == "gpu_set_fog") fog = call.args.at(0).real != 0;
            if (call.name == "shader_set") shader = call.args.at(0).real == 1;
            if (call.name == "shader_reset") shader = false;
            if (call.name == "draw_sprite_ext" && call.args.at(0).real == sprite)
                draws.push_back({call.args.at(2).real, call.args.at(3).real, fog, shader});
        }
        return draws;
    }
    // The draw_sprite_ext calls of the sprite in the frame, with all their arguments.
    std::vector<GameHarnessCall> SpriteCalls(double sprite, int64_t frame)
    {
        std::vector<GameHarnessCall> calls;
        for (const GameHarnessCall& call : harness.Calls("draw_sprite_ext"))
            if (call.frame == frame && call.args.at(0).real == sprite) calls.push_back(call);
        return calls;
    }
    double Channel(const char* flag) { return harness.Get("audio_task", flag).real; }
    void ClearChannels()
    {
        for (const char* flag : {"loop_audio_15", "loop_audio_66", "loop_audio_1006"})
            harness.Set("audio_task", flag, 0);
    }
};
#endif
