// BouncingKnifeStage: the test stage (room 15) through the quick-test profile with everything
// the rooms place kept but the two placed enemies: the HUD (whose `xx`, `yy` give the view's
// corner), the camera, the sound manager and the input object. Keys go through the window's
// intake: S uses the skill, A switches the time stop (unlocked). Sounds, stopped sounds, new
// instances and the drawing built-ins the knife calls are recorded from the boot on.
#pragma once

#include <cstdint>
#include <vector>

#include "Files/Object/Instance_Class.h"
#include "game/runtime/Game_Runtime.h"
#include "tests/support/TestHudStage.h"
#include "tests/support/TestInstanceAccess.h"

#ifdef PONDREL_STANDIN_DIR
class BouncingKnifeStage : public TestInstanceAccess<TestHudStage>
{
  protected:
    static constexpr int32_t KEY_SKILL = 83; // S
    static constexpr int32_t KEY_STOP = 65;  // A
    static constexpr int SKILL_TAP_FRAMES = 3;
    // The stage's open hall: walls at x 640-671 and 1248-1279, the floor's top at y 992, and a
    // ledge at x 800-895, y 928-959.
    static constexpr double HALL_RIGHT_WALL = 1248;
    static constexpr double HALL_FLOOR = 992;

    void SetUp() override
    {
        onStage = [this]
        {
            for (const char* enemy : {"QVenemy_0_00", "QVenemy_0_01"})
                for (int32_t id = harness.FirstInstance(enemy); id != NOONE;
                     id = harness.FirstInstance(enemy))
                    harness.Destroy(id);
            harness.SetGlobal("exitem_B", 1);
        };
        BootHud({"audio_play_sound", "audio_stop_sound", "instance_create_depth", "draw_line_width",
                 "draw_set_colour", "draw_set_alpha", "draw_self"});
        if (HasFatalFailure()) return;
        Step(); // the player stands on the floor, and the HUD has recorded the view
        harness.SetGlobal("mp", 100);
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
        const int32_t enemy = harness.Create("QVenemy_0_00", x, y);
        SetOf(enemy, "enemy_hp", 100);
        SetOf(enemy, "invincible", invincible);
        return enemy;
    }
    bool Alive(int32_t id) { return harness.Call("instance_exists", {id}).real == 1; }

    // The key held from the next frame on for `frames` frames.
    void Press(int32_t key, int64_t frames = 1) { harness.PressKey(key, harness.Frame() + 1, frames); }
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
        CInstance* player = Instance_FindByID(harness.FirstInstance("player"));
        ASSERT_NE(player, nullptr);
        GameValue list = Game_Array(player, player);
        Game_SetElement(list, 0, entry);
        Game_Global(VAR_skill) = list;
        Game_Global(VAR_skill_total) = 1;
        Game_Global(VAR_skilluse) = 0;
    }
    // S held for three frames and let go.
    void TapSkill()
    {
        Press(KEY_SKILL, SKILL_TAP_FRAMES);
        Step(SKILL_TAP_FRAMES + 1);
    }

    // The frames in which the sound was started.
    std::vector<int64_t> SoundFrames(double sound)
    {
        std::vector<int64_t> frames;
        for (const GameHarnessCall& call : harness.Calls("audio_play_sound"))
            if (!call.args.empty() && call.args[0].real == sound) frames.push_back(call.frame);
        return frames;
    }
    // The recorded instance_create_depth calls that made the object.
    std::vector<GameHarnessCall> Made(const char* object)
    {
        std::vector<GameHarnessCall> made;
        const double index = harness.ObjectIndex(object);
        for (const GameHarnessCall& call : harness.Calls("instance_create_depth"))
            if (call.args.size() == 4 && call.args[3].real == index) made.push_back(call);
        return made;
    }

    double viewLeft = 0;
    double viewTop = 0;
};
#endif
