// The ice boss's thrown shard on the shot stage: its fields, the ballistic arc, the landing with
// its one sound and the spike sprite, the growth held on its last frame that makes the spike
// harmful and hittable, and a knife's hit that breaks it.
#include <cmath>
#include <vector>

#include "tests/game/objects/bosses/IceBossStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double THROWN_SHARD_SPIKE = 666;
constexpr double THROWN_SHARD_LANDING_SOUND = 198;

class ThrownShardStage : public IceBossStage
{
  protected:
    void SetUp() override { BootIceBoss(); }
    // A shard as the boss throws it: at its depth less 10, with its speeds.
    int32_t ThrownShard(double x, double y, double velocityX, double gravity)
    {
        const int32_t shard = Attack("QVenemy_0_3d", x, y, 90);
        SetOf(shard, "velocity_X", velocityX);
        SetOf(shard, "gravity_C", gravity);
        return shard;
    }
};

TEST_F(ThrownShardStage, ItFliesItsArcLandsOnceAsASpikeThatGrowsAndThenHurtsAndCanBeBroken)
{
    const int32_t fresh = harness.Create("QVenemy_0_3d", PlayerX() + 200, PlayerY() - 100, 90);
    EXPECT_EQ(RealOf(fresh, "y_set_bottom"), 2464);
    EXPECT_EQ(RealOf(fresh, "gravity_C"), 0);
    EXPECT_EQ(RealOf(fresh, "velocity_X"), 0);
    EXPECT_EQ(RealOf(fresh, "toge_on"), 0);
    harness.Destroy(fresh);

    const double x0 = PlayerX() + 150, y0 = FLOOR_TOP - 60;
    const int32_t shard = ThrownShard(x0, y0, 2, -6);
    harness.ClearCalls();
    double x = x0, y = y0, fall = -6;
    int landed = 0;
    for (int step = 1; step <= 100 && !landed; ++step)
    {
        Step();
        if (fall < 8 - 1e-5) fall += 0.2;
        x += 2;
        y += fall;
        ASSERT_NEAR(RealOf(shard, "gravity_C"), fall, 1e-9) << step;
        if (y >= FLOOR_TOP)
        {
            landed = step;
            y = FLOOR_TOP;
        }
        ASSERT_NEAR(RealOf(shard, "x"), x, 1e-3) << step;
        ASSERT_NEAR(RealOf(shard, "y"), y, 1e-3) << step;
        if (step == 29)
        {
            EXPECT_LT(fall, 0) << "rising in its first 29 steps";
        }
        if (step == 30)
        {
            EXPECT_NEAR(fall, 0, 1e-9) << "hanging in the 30th";
        }
        ASSERT_EQ(RealOf(shard, "invincible"), 2) << step;
        ASSERT_EQ(RealOf(shard, "toge_on"), landed ? 1 : 0) << step;
    }
    ASSERT_GT(landed, 30);
    EXPECT_EQ(RealOf(shard, "sprite_index"), THROWN_SHARD_SPIKE);
    // On the floor it stays put; the landing sound plays once.
    Step(3);
    EXPECT_NEAR(RealOf(shard, "x"), x, 1e-3);
    EXPECT_EQ(RealOf(shard, "y"), FLOOR_TOP);
    EXPECT_EQ(CallsWith("audio_play_sound", THROWN_SHARD_LANDING_SOUND).size(), 1u);

    // The spike's four frames play once, then the last is held and it becomes open.
    int steps = 0;
    while (RealOf(shard, "invincible") != 0 && steps < 10)
    {
        EXPECT_EQ(RealOf(shard, "image_speed"), 1);
        Step();
        ++steps;
    }
    EXPECT_EQ(RealOf(shard, "invincible"), 0);
    EXPECT_EQ(RealOf(shard, "image_index"), 3.5);
    Step(5);
    EXPECT_EQ(RealOf(shard, "image_index"), 3.5);
    EXPECT_EQ(RealOf(shard, "image_speed"), 0);

    // A knife breaks it with the small death.
    harness.ClearCalls();
    const int32_t knife = harness.Create("player_bullet", RealOf(shard, "x") - 24, FLOOR_TOP - 8);
    SetOf(knife, "dir", 0);
    steps = 0;
    while (Alive(shard) && steps < 10)
    {
        Step();
        ++steps;
    }
    EXPECT_FALSE(Alive(shard));
    EXPECT_EQ(Made("bomb").size(), 1u);
}
} // namespace
#endif
