// The first boss of stage 5's attack objects on the test stage: their records; the eruption
// that plays its animation once; the shot that homes in speeding up, leaves its puffs and bursts
// on a solid, or falls straight down in drop mode; the talisman that flies, sticks to the player
// and keeps her stopped for 180 steps, then flutters off for good; the input lock that freezes
// the eruption and the shot but not the talisman; the talisman's one-hit death; and their draws.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/game/objects/bosses/PemrithStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class PemrithObjectsStage : public PemrithStage
{
  protected:
    void SetUp() override { BootPemrith(); }
};

TEST_F(PemrithObjectsStage, TheirCreatesSetTheirRecords)
{
    const double x = PlayerX() + 200, y = floorY - 100;
    const int32_t eruption = harness.Create("QVenemy_0_0b", x, y, 0);
    const int32_t shot = harness.Create("QVenemy_0_0c", x, y, 0);
    const int32_t talisman = harness.Create("QVenemy_0_0d", x, y, 0);
    const struct
    {
        int32_t id;
        const char* variable;
        double value;
    } cases[] = {
        {eruption, "enemy_hp", 1},    {eruption, "enemy_id", 3},   {eruption, "enemy_atk", 40},
        {eruption, "invincible", 3},  {eruption, "move_speed", 8}, {shot, "enemy_atk", 38},
        {shot, "invincible", 3},      {shot, "set_speed", 3},      {shot, "drop_mode", 0},
        {shot, "image_rot", 0},       {talisman, "enemy_atk", 25}, {talisman, "invincible", 1},
        {talisman, "move_speed", 10}, {talisman, "huuin", 0},      {talisman, "gravity_C", 1.5},
        {talisman, "drop_mode", 0},   {talisman, "experience", 0}, {shot, "image_blend", 16777215},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RealOf(c.id, c.variable), c.value) << c.id << " " << c.variable;
    const struct
    {
        int32_t id;
        double low, high;
    } mp[] = {{eruption, 10, 15}, {shot, 8, 9}, {talisman, 3, 7.2}};
    for (const auto& m : mp)
    {
        EXPECT_EQ(Of(m.id, "enemy_name"), GameHarnessValue("suiko"));
        EXPECT_GE(RealOf(m.id, "enemy_mp"), m.low);
        EXPECT_LT(RealOf(m.id, "enemy_mp"), m.high);
    }
    const GameHarnessValue map =
        harness.Call("layer_tilemap_get_id", {harness.Call("layer_get_id", {"collision_map"})});
    EXPECT_EQ(Of(eruption, "collision_Tiles"), map);
    EXPECT_EQ(Of(shot, "collision_Tiles"), map);
}

TEST_F(PemrithObjectsStage, TheShotHomesSpeedingUpLeavesItsPuffsAndBurstsOnTheFloorOrFallsStraightDown)
{
    // Released right of the player heading up, it turns towards her while it is slow.
    const int32_t shot = harness.Create("QVenemy_0_0c", PlayerX() + 250, floorY - 120, 0);
    SetOf(shot, "set_dir", 180);
    double speed = 3;
    for (int step = 1; step <= 12; ++step)
    {
        ShieldPlayer();
        const double dir = RealOf(shot, "set_dir");
        Step();
        speed += 0.1;
        ASSERT_NEAR(RealOf(shot, "set_speed"), speed, 1e-9) << step;
        // The rate, a fifth of the speed still missing, stays above 1: two 1-degree turns.
        const double turned = RealOf(shot, "set_dir") - dir;
        ASSERT_NEAR(std::fabs(turned), 2.0, 1e-9) << step;
        ASSERT_EQ(RealOf(shot, "image_rot"), step * 3) << step;
        ASSERT_EQ(RealOf(shot, "effect_count"), step % 6) << step;
    }
    // Puffs: a half-sized one at 2 and a large one at 6, 3 depths in front.
    EXPECT_EQ(Made("koveth_after_mist").size(), 4u);
    for (const GameHarnessCall& made : Made("koveth_after_mist")) EXPECT_EQ(made.args[2].real, -3);
    const std::vector<int32_t> puffs = Instances("koveth_after_mist");
    ASSERT_FALSE(puffs.empty());
    EXPECT_EQ(RealOf(puffs[0], "sprite_index"), 556);
    EXPECT_EQ(RealOf(puffs[0], "image_xscale"), 0.5);
    // It aims at the point 32 above her: level with her origin less 16, it turns up toward it.
    const int32_t level = harness.Create("QVenemy_0_0c", PlayerX() + 250, harness.Get("player", "y").real - 16, 0);
    SetOf(level, "set_dir", 270);
    ShieldPlayer();
    Step();
    EXPECT_NEAR(RealOf(level, "set_dir"), 268, 1e-9);
    harness.Destroy(level);
    // At 10 it neither speeds up nor turns any more.
    SetOf(shot, "set_speed", 10);
    const double heading = RealOf(shot, "set_dir");
    ShieldPlayer();
    Step();
    EXPECT_EQ(RealOf(shot, "set_speed"), 10);
    EXPECT_EQ(RealOf(shot, "set_dir"), heading);
    harness.Destroy(shot);

    // Dropped: straight down at 15 a step with its mask three times as wide, bursting on the floor
    // into a rising puff far behind.
    const double x = PlayerX() + 200;
    const int32_t drop = harness.Create("QVenemy_0_0c", x, floorY - 150, 0);
    SetOf(drop, "drop_mode", 1);
    Step();
    EXPECT_EQ(RealOf(drop, "y"), floorY - 135);
    EXPECT_EQ(RealOf(drop, "x"), x);
    EXPECT_EQ(RealOf(drop, "image_xscale"), 3);
    EXPECT_EQ(RealOf(drop, "set_speed"), 15);
    int steps = 1;
    for (; steps < 30 && Alive(drop); ++steps)
        Step();
    EXPECT_FALSE(Alive(drop));
    EXPECT_LE(steps, 12);
    const std::vector<GameHarnessCall> mists = Made("koveth_after_mist");
    const GameHarnessCall& burst = mists.back();
    EXPECT_EQ(burst.args[0].real, x);
    EXPECT_EQ(burst.args[2].real, 101);
    bool found = false;
    for (int32_t id : Instances("koveth_after_mist"))
        if (RealOf(id, "sprite_index") == 466)
        {
            found = true;
            EXPECT_EQ(RealOf(id, "y_ran"), -1.5);
        }
    EXPECT_TRUE(found);
}

TEST_F(PemrithObjectsStage, TheTalismanSticksKeepsThePlayerStoppedFor180StepsThenFluttersOffForGood)
{
    const int32_t talisman = harness.Create("QVenemy_0_0d", PlayerX() + 100, PlayerY() - 20, 0);
    SetOf(talisman, "dir", -90);
    SetOf(talisman, "image_angle", -90);
    int steps = 0;
    for (; steps < 30 && RealOf(talisman, "huuin") == 0; ++steps)
    {
        ShieldPlayer();
        Step();
        if (RealOf(talisman, "huuin") == 0)
        {
            ASSERT_NEAR(RealOf(talisman, "x"), PlayerX() + 100 - 10 * (steps + 1), 1e-3);
        }
    }
    ASSERT_EQ(RealOf(talisman, "huuin"), 1);
    EXPECT_EQ(FramesWith("audio_play_sound", 170).size(), 1u);
    const double dx = RealOf(talisman, "huuin_x"), dy = RealOf(talisman, "huuin_y");
    EXPECT_GE(dx, -2);
    EXPECT_LE(dx, 2);
    EXPECT_GE(dy, -48);
    EXPECT_LE(dy, -40);
    EXPECT_GE(RealOf(talisman, "image_angle"), -5);
    EXPECT_LE(RealOf(talisman, "image_angle"), 5);
    // Held: on her, keeping her stopped, for 180 steps.
    for (int step = 1; step <= 179; ++step)
    {
        Step();
        ASSERT_EQ(PlayerReal("stop"), 1) << step;
        ASSERT_EQ(PlayerReal("stop_count"), 0) << step;
        ASSERT_NEAR(RealOf(talisman, "x"), PlayerX() + dx, 1e-3) << step;
        ASSERT_EQ(RealOf(talisman, "drop"), 0) << step;
    }
    Step();
    EXPECT_EQ(RealOf(talisman, "drop"), 1);
    // It flutters down through her and sticks no more.
    for (int step = 0; step < 40 && Alive(talisman); ++step)
    {
        Step();
        ASSERT_EQ(RealOf(talisman, "drop"), 1) << step;
        ASSERT_EQ(RealOf(talisman, "gravity_C"), 1.5) << "it starts at its top fall speed, " << step;
        ASSERT_EQ(FramesWith("audio_play_sound", 170).size(), 1u) << step;
    }
    EXPECT_GT(RealOf(talisman, "drop_count"), 0);
}

TEST_F(PemrithObjectsStage, ADroppedTalismanSticksWhileFlutteringAndOnAStoppedPlayerSitsLowerAndMoreTilted)
{
    const int32_t first = harness.Create("QVenemy_0_0d", PlayerX(), PlayerY() - 20, 0);
    Step(2);
    ASSERT_EQ(RealOf(first, "huuin"), 1);
    ASSERT_EQ(PlayerReal("stop"), 1);
    // Just above her head, fluttering down.
    const int32_t second = harness.Create("QVenemy_0_0d", PlayerX(), PlayerY() - 58, 0);
    SetOf(second, "drop_mode", 1);
    for (int step = 0; step < 20 && RealOf(second, "huuin") == 0; ++step)
    {
        Step();
        ASSERT_GT(RealOf(second, "drop_count"), 0) << step;
    }
    ASSERT_EQ(RealOf(second, "huuin"), 1);
    EXPECT_EQ(RealOf(second, "drop"), 0);
    EXPECT_EQ(RealOf(second, "drop_mode"), 0);
    EXPECT_EQ(RealOf(second, "image_xscale"), 1);
    const struct
    {
        const char* variable;
        double low, high;
    } ranges[] = {{"huuin_x", -10, 10}, {"huuin_y", -48, -16}, {"image_angle", -15, 15}};
    for (const auto& r : ranges)
    {
        EXPECT_GE(RealOf(second, r.variable), r.low) << r.variable;
        EXPECT_LE(RealOf(second, r.variable), r.high) << r.variable;
    }
}

TEST_F(PemrithObjectsStage, TheInputLockFreezesTheEruptionAndTheShotButNotTheTalismanWhichOneHitDestroys)
{
    const double x = PlayerX() + 200, y = floorY - 150;
    const int32_t eruption = harness.Create("QVenemy_0_0b", x, y, 0);
    const int32_t shot = harness.Create("QVenemy_0_0c", x, y + 30, 0);
    SetOf(shot, "drop_mode", 1);
    const int32_t talisman = harness.Create("QVenemy_0_0d", x, y - 40, 0);
    SetOf(talisman, "dir", 90);
    // Locked for longer than the eruption's animation: its step never ends it.
    for (int step = 0; step < 12; ++step)
    {
        harness.Set("input_task", "ignore_A", 1);
        Step();
    }
    EXPECT_TRUE(Alive(eruption));
    EXPECT_EQ(RealOf(shot, "y"), y + 30);
    EXPECT_NEAR(RealOf(talisman, "x"), x + 120, 1e-3) << "it flew 12 steps of 10";

    harness.Set("input_task", "ignore_A", 0);
    // The eruption plays its four frames once at its sprite's pace and goes in the step that
    // finds its last one.
    SetOf(eruption, "image_index", 0);
    int lived = 0;
    for (; lived < 20 && Alive(eruption); ++lived)
    {
        const double frameBefore = RealOf(eruption, "image_index");
        Step();
        if (Alive(eruption))
        {
            ASSERT_LT(RealOf(eruption, "image_index"), 3) << lived;
            ASSERT_GT(RealOf(eruption, "image_index"), frameBefore) << lived;
        }
    }
    EXPECT_FALSE(Alive(eruption));
    EXPECT_GE(lived, 4);

    // One hit: an explosion, sound 18 from the manager, a shake of 3.
    const double tx = RealOf(talisman, "x");
    SetOf(talisman, "enemy_hp", 0);
    harness.Set("scroll", "vertical_shake", 0);
    Step();
    EXPECT_FALSE(Alive(talisman));
    const std::vector<GameHarnessCall> bombs = Made("bomb");
    ASSERT_EQ(bombs.size(), 1u);
    EXPECT_EQ(bombs[0].args[0].real, tx);
    EXPECT_GT(std::fabs(harness.Get("scroll", "vertical_shake").real), 2);
    Step(2);
    EXPECT_EQ(FramesWith("audio_play_sound", 18).size(), 1u);
}
TEST_F(PemrithObjectsStage, TheShotDrawsItsFirstFrameSpunWithAPulsingWhiteGlowAndTheTalismanFlashesWhenHit)
{
    const double x = PlayerX() + 200, y = floorY - 150;
    const int32_t shot = harness.Create("QVenemy_0_0c", x, y, 0);
    SetOf(shot, "drop_mode", 1);
    const double shotSprite = RealOf(shot, "sprite_index");
    Step(3);
    std::vector<GameHarnessCall> draws;
    for (const GameHarnessCall& call : CallsIn("draw_sprite_ext", harness.Frame()))
        if (call.args.at(0).real == shotSprite) draws.push_back(call);
    ASSERT_EQ(draws.size(), 2u);
    for (const GameHarnessCall& call : draws)
    {
        EXPECT_EQ(call.args[1].real, 0) << "always its first frame";
        EXPECT_EQ(call.args[4].real, 1) << "drawn unscaled, the mask three times as wide";
        EXPECT_EQ(call.args[6].real, 9) << "spun by three times its age";
    }
    EXPECT_EQ(draws[0].args[8].real, 1);
    EXPECT_NEAR(draws[1].args[8].real, 0.5 + 0.5 * std::sin(90 * 0.0174532925199433), 1e-6);
    const std::vector<GameHarnessCall> fog = CallsIn("gpu_set_fog", harness.Frame());
    ASSERT_GE(fog.size(), 2u);
    harness.Destroy(shot);

    const int32_t talisman = harness.Create("QVenemy_0_0d", x, y, 0);
    SetOf(talisman, "dir", 180); // straight up, away from everything
    const double look = RealOf(talisman, "sprite_index");
    auto drawnTimes = [&]
    {
        int n = 0;
        for (const GameHarnessCall& call : CallsIn("draw_sprite_ext", harness.Frame()))
            n += call.args.at(0).real == look;
        return n;
    };
    Step();
    EXPECT_EQ(drawnTimes(), 1);
    SetOf(talisman, "damage_flash", 1);
    Step();
    EXPECT_EQ(drawnTimes(), 2);
}
} // namespace
#endif
