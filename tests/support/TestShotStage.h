// TestShotStage: the time-stop stage of TestGimmickStage (a stub stage room with the test
// stage's cells, its player at (720, 991), HUD, camera and input object; time stop by button 2,
// slow mode by holding the attack button) for the shots and missiles that bosses and fliers
// launch: a shot is made as its launcher makes it (created, then its `set_dir` written before
// its first step); water bodies are laid as a room lays them. Sounds, new instances and draws
// are recorded.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "tests/support/TestGimmickStage.h"
#include "tests/support/TestInstanceArray.h"

#ifdef PONDREL_STANDIN_DIR
class TestShotStage : public TestGimmickStage
{
  protected:
    // The player's start on the hall's floor.
    static constexpr double SHOT_PLAYER_X = 720, SHOT_PLAYER_Y = 991;

    void BootShots()
    {
        BootGimmicks();
        if (HasFatalFailure()) return;
        harness.Record("draw_sprite_ext");
    }
    // BootShots, then the view's top-left corner as the HUD stored it by then (`viewX`, `viewY`).
    void BootShotsInView()
    {
        BootShots();
        if (HasFatalFailure()) return;
        viewX = HudReal("xx");
        viewY = HudReal("yy");
    }

    // The star shots' shot-like record as their Create leaves it; they differ in their contact
    // damage, speed and magic (a real in [mp, mp + 1)).
    void ExpectStarShotRecord(const char* object, double attack, double speed, double mp)
    {
        const int32_t shot = harness.Create(object, 960, 600, 400);
        struct
        {
            const char* variable;
            double value;
        } const cases[] = {
            {"enemy_hp", 20},      {"enemy_id", 3},       {"enemy_atk", attack}, {"experience", 2},
            {"invincible", 3},     {"atk_on", 0},         {"set_dir", 0},        {"des_anim", 0},
            {"move_speed", speed}, {"second_speed", 0},   {"effect_count", 0},
        };
        for (const auto& c : cases)
            EXPECT_EQ(RealOf(shot, c.variable), c.value) << object << " " << c.variable;
        const double magic = RealOf(shot, "enemy_mp");
        EXPECT_GE(magic, mp) << object;
        EXPECT_LT(magic, mp + 1) << object;
        EXPECT_EQ(TestInstanceArray(shot, VAR_damage_category), std::vector<double>(6, 0.0)) << object;
        EXPECT_EQ(Of(shot, "collision_Tiles"),
                  harness.Call("layer_tilemap_get_id", {harness.Call("layer_get_id", {"collision_map"})}))
            << object;
    }

    // A shot of the object at (x, y), depth 400, with its launcher's `set_dir`.
    int32_t Shot(const char* object, double x, double y, double setDir)
    {
        const int32_t shot = harness.Create(object, x, y, 400);
        SetOf(shot, "set_dir", setDir);
        return shot;
    }
    // Steps until the instance is gone (at most `budget`): how many ran.
    int StepsUntilGone(int32_t id, int budget)
    {
        return StepsWhile([&] { return Alive(id); }, budget);
    }
    // A water body at (x, y), `xscale` units of 64 pixels wide with its surface springs
    // `waveScale` pixels apart (its own 4 unless given), run through its first step so that its
    // surface has its points.
    int32_t WaterBody(double x, double y, double xscale, double waveScale = 4)
    {
        const int32_t water = harness.Create("water_ob", x, y, 500);
        SetOf(water, "xscale", xscale);
        SetOf(water, "wave_scale", waveScale);
        Step();
        return water;
    }
    // The recorded draw_sprite_ext calls of the sprite in the frame.
    std::vector<GameHarnessCall> SpriteDrawsIn(double sprite, int64_t frame)
    {
        std::vector<GameHarnessCall> draws;
        for (const GameHarnessCall& call : CallsWith("draw_sprite_ext", sprite))
            if (call.frame == frame) draws.push_back(call);
        return draws;
    }
    // The instance an instance_create_depth call made.
    static int32_t MadeId(const GameHarnessCall& call) { return static_cast<int32_t>(call.result.real); }

    // The view's top-left corner (see BootShotsInView).
    double viewX = 0, viewY = 0;
};
#endif
