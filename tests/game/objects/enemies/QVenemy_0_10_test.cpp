// The fast missile on the test stage: its record; 16 pixels a step through the wall without
// bursting until the view's margin removes it; the burst on touching the player, with the
// ring and the shake but no splash or sound over water; its smoke trail of sprite 232; its
// graze radius of 80 beside the 48 of the other shots.
#include <string>
#include <vector>

#include "tests/support/TestInstanceArray.h"
#include "tests/support/TestShotStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double FAST_MISSILE_BURST_SPRITE = 285;
constexpr double FAST_MISSILE_RING_SPRITE = 288;
constexpr double FAST_MISSILE_SMOKE_SPRITE = 232;

class FastMissileStage : public TestShotStage
{
  protected:
    void SetUp() override { BootShots(); }
};

TEST_F(FastMissileStage, TheCreateSetsTheShotLikeRecordWithoutATileMap)
{
    const int32_t missile = harness.Create("QVenemy_0_10", 1000, 900, 400);
    struct
    {
        const char* variable;
        double value;
    } const cases[] = {
        {"enemy_hp", 20}, {"enemy_id", 3}, {"enemy_atk", 52}, {"experience", 2},       {"invincible", 3},
        {"atk_on", 0},    {"set_dir", 0},  {"des_anim", 0},   {"smoke_anim_count", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RealOf(missile, c.variable), c.value) << c.variable;
    const double mp = RealOf(missile, "enemy_mp");
    EXPECT_GE(mp, 2);
    EXPECT_LT(mp, 4);
    EXPECT_EQ(TestInstanceArray(missile, VAR_damage_category), std::vector<double>(6, 0.0));
    EXPECT_EQ(harness.Call("variable_instance_exists", {missile, "collision_Tiles"}).real, 0);
}

TEST_F(FastMissileStage, ItFliesSixteenPixelsAStepThroughTheWallUntilTheViewsMarginRemovesIt)
{
    const int32_t missile = Shot("QVenemy_0_10", 1000, 900, 0);
    int steps = 0;
    while (Alive(missile) && steps < 100)
    {
        Step();
        ++steps;
        if (!Alive(missile)) break;
        ASSERT_EQ(RealOf(missile, "x"), 1000 - 16 * steps) << steps;
        ASSERT_EQ(RealOf(missile, "des_anim"), 0) << steps;
    }
    // The view's left edge is at 640: removed once its box's right edge (x + 15) lies more
    // than 320 to its left, tested before the move: at x 296 in step 45, long past the wall.
    EXPECT_EQ(steps, 45);
    EXPECT_TRUE(Made("pemrith_bullet_ring_ob").empty());
}

TEST_F(FastMissileStage, TouchingThePlayerBurstsItWithTheRingAndShakeButNoSplashOverWater)
{
    const int32_t water = WaterBody(672, 960, 4);
    const std::vector<double> surface = TestInstanceArray(water, VAR_suimen_power);
    harness.ClearCalls();
    // Level with the player's body, flying right toward her.
    const int32_t missile = Shot("QVenemy_0_10", 600, 975, 180);
    int steps = 0;
    while (RealOf(missile, "des_anim") == 0 && steps < 20)
    {
        Step();
        ++steps;
    }
    ASSERT_EQ(RealOf(missile, "des_anim"), 1);
    EXPECT_EQ(RealOf(missile, "atk_on"), 1);
    const int64_t burst = harness.Frame();
    EXPECT_EQ(RealOf(missile, "sprite_index"), FAST_MISSILE_BURST_SPRITE);
    const std::vector<GameHarnessCall> rings = MadeIn("pemrith_bullet_ring_ob", burst);
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_EQ(rings[0].args[0].real, RealOf(missile, "x"));
    EXPECT_EQ(rings[0].args[2].real, 400);
    EXPECT_EQ(RealOf(MadeId(rings[0]), "sprite_index"), FAST_MISSILE_RING_SPRITE);
    const double shake = harness.Get("scroll", "vertical_shake").real;
    EXPECT_TRUE(shake == 2 || shake == -1.7) << shake;
    EXPECT_TRUE(MadeIn("mizushibuki_collision", burst).empty());
    EXPECT_TRUE(CallsWith("audio_play_sound", 36).empty() ||
                FramesWith("audio_play_sound", 36).back() != burst);
    EXPECT_EQ(TestInstanceArray(water, VAR_suimen_power).size(), surface.size());
    const double x = RealOf(missile, "x");
    Step();
    EXPECT_EQ(RealOf(missile, "x"), x) << "it stands still while it bursts";
    EXPECT_EQ(RealOf(missile, "invincible"), 2);
}

TEST_F(FastMissileStage, ItTrailsTheSmokeOfSprite232)
{
    const int32_t missile = Shot("QVenemy_0_10", 1200, 600, 0);
    double count = 0;
    for (int step = 1; step <= 20; ++step)
    {
        Step();
        count += 0.5;
        if (count > 13) count -= 6;
        const std::vector<GameHarnessCall> draws = SpriteDrawsIn(FAST_MISSILE_SMOKE_SPRITE, harness.Frame());
        ASSERT_EQ(draws.size(), 1u) << step;
        ASSERT_EQ(draws[0].args[1].real, static_cast<int>(count)) << step;
        ASSERT_EQ(draws[0].args[2].real, RealOf(missile, "x") + 32) << step;
        ASSERT_EQ(draws[0].args[3].real, RealOf(missile, "y") + 32) << step;
    }
}
TEST_F(FastMissileStage, ItsGrazeReaches80PixelsWhereTheOtherShotsReach48)
{
    // Each shot ends its first step straight above the player, `gap` pixels above her box.
    struct
    {
        const char* object;
        double setDir, speed, radius;
    } const cases[] = {
        {"QVenemy_0_10", 0, -16, 80}, {"QVenemy_0_09", 0, -4, 48}, {"QVenemy_0_13", 90, 5, 48},
        {"QVenemy_0_14", 90, 4, 48},  {"QVenemy_0_22", 90, 5, 48},
    };
    const double top = harness.Get("player", "bbox_top").real;
    for (const auto& c : cases)
        for (double gap : {c.radius - 6, c.radius + 6})
        {
            SCOPED_TRACE(std::string(c.object) + " " + std::to_string(gap));
            const int32_t shot = Shot(c.object, PlayerX() - c.speed, top - gap, c.setDir);
            Step();
            ASSERT_EQ(RealOf(shot, "x"), PlayerX());
            EXPECT_EQ(RealOf(shot, "graze_on"), gap < c.radius ? 1 : 0);
            harness.Destroy(shot);
        }
}
} // namespace
#endif
