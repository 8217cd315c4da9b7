// The ice boss's ice shard on the shot stage: its fields, the sideways flight speeding up to 15
// with its one launch effect and its fixed frame, the burst on the floor; a falling shard's
// burst on a block that makes the pillar beside the strike shudder, two bursts in one step, and
// its return from past a side of the view.
#include <cmath>
#include <vector>

#include "tests/game/objects/bosses/IceBossStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double ICE_SHARD_LIGHT_BLUE = 157 + 228 * 256 + 255 * 65536;

class IceShardStage : public IceBossStage
{
  protected:
    void SetUp() override { BootIceBoss(); }
    int32_t IceShard(double x, double y, double setDir, double depth = 90)
    {
        const int32_t shard = Attack("QVenemy_0_3g", x, y, depth);
        SetOf(shard, "set_dir", setDir);
        SetOf(shard, "image_angle", setDir + 90);
        return shard;
    }
};

TEST_F(IceShardStage, ASidewaysShardSpeedsUpToFifteenShowingFrameNineAndPassesBlocks)
{
    const int32_t fresh = harness.Create("QVenemy_0_3g", PlayerX() - 300, PlayerY() - 100, 90);
    const struct
    {
        const char* variable;
        double value;
    } cases[] = {
        {"y_set_bottom", 2464}, {"set_dir", 0},     {"set_speed", 5}, {"des", 0},
        {"image_index", 9},     {"image_speed", 9}, {"count", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RealOf(fresh, c.variable), c.value) << c.variable;
    harness.Destroy(fresh);

    const double x0 = viewX + 20, y = PlayerY() - 100;
    const int32_t shard = IceShard(x0, y, 90);
    // A block in its way: a sideways shard does not look for blocks.
    harness.Create("collision_viewout", x0 + 200, y);
    harness.ClearCalls();
    double x = x0, speed = 5;
    for (int step = 1; step <= 45; ++step)
    {
        Step();
        x += speed;
        if (speed < 15 - 1e-5) speed += 0.25;
        ASSERT_NEAR(RealOf(shard, "x"), x, 1e-3) << step;
        ASSERT_EQ(RealOf(shard, "y"), y) << step;
        ASSERT_NEAR(RealOf(shard, "set_speed"), speed, 1e-9) << step;
        ASSERT_EQ(RealOf(shard, "image_index"), 9) << step;
        ASSERT_EQ(RealOf(shard, "image_angle"), 180) << step;
        ASSERT_EQ(RealOf(shard, "count"), step) << step;
        if (step != 1) continue;
        // The launch flash, as it is made: half as wide, along the heading.
        const std::vector<GameHarnessCall> made = Made("koveth_after_mist");
        ASSERT_EQ(made.size(), 1u);
        const int32_t flash = MadeId(made[0]);
        ASSERT_TRUE(Alive(flash));
        EXPECT_EQ(RealOf(flash, "image_xscale"), 0.5);
        EXPECT_EQ(RealOf(flash, "image_angle"), 180);
    }
    EXPECT_EQ(speed, 15);
    const std::vector<GameHarnessCall> launches = Made("koveth_after_mist");
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].args[0].real, x0);
    EXPECT_EQ(launches[0].args[2].real, 89);
    const int32_t launch = MadeId(launches[0]);
    if (Alive(launch))
    {
        EXPECT_EQ(RealOf(launch, "sprite_index"), 226);
        EXPECT_EQ(RealOf(launch, "image_xscale"), 0.5);
        EXPECT_EQ(RealOf(launch, "image_angle"), 180);
    }
    EXPECT_TRUE(Made("white_ring").empty());
}

TEST_F(IceShardStage, OnTheFloorItBurstsWithoutSoundsAndOnABlockWithThemShakingThePillarBeside)
{
    // On the floor: a ring, a slight shake, no sound requests.
    const int32_t low = IceShard(PlayerX() + 200, FLOOR_TOP - 12, 0);
    ClearShake();
    ClearRequests();
    harness.ClearCalls();
    Step(3);
    EXPECT_FALSE(Alive(low));
    std::vector<GameHarnessCall> rings = Made("white_ring");
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_EQ(RealOf(MadeId(rings[0]), "color"), ICE_SHARD_LIGHT_BLUE);
    EXPECT_GT(Shake(), 0.5);
    EXPECT_EQ(Request("loop_audio_08"), 0);
    EXPECT_EQ(Request("loop_audio_34"), 0);

    // Reaching the floor line exactly (5 down in its first step) is a landing.
    const int32_t exact = IceShard(PlayerX() + 100, FLOOR_TOP - 100, 0);
    SetOf(exact, "y_set_bottom", FLOOR_TOP - 95);
    Step();
    EXPECT_FALSE(Alive(exact)) << "bursts on the floor line";

    // On a block, with a grown pillar (waiting its 30 steps at this x) beside the strike.
    const double pillarX = 904.5, top = FLOOR_TOP - 150;
    const int32_t pillar = Attack("QVenemy_0_3f", pillarX, top, 100);
    Step(50);
    ASSERT_NEAR(RealOf(pillar, "scale"), 1, 1e-9);
    harness.Create("collision_viewout", pillarX - 16, top);
    const int32_t shard = IceShard(pillarX - 16, top - 60, 0, 110);
    ClearRequests();
    harness.ClearCalls();
    int steps = 0;
    while (Alive(shard) && steps < 10)
    {
        Step();
        ++steps;
    }
    EXPECT_EQ(steps, 7);
    rings = Made("white_ring");
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_LT(rings[0].args[1].real, top) << "on the block, above the floor";
    const double shudder = RealOf(pillar, "collision_shake");
    EXPECT_GE(shudder, 29) << "set to 30 to 40, then counted down once it has landed";
    EXPECT_LE(shudder, 40);
    EXPECT_EQ(shudder, std::round(shudder));
    EXPECT_EQ(Request("loop_audio_08"), 1);
    EXPECT_EQ(Request("loop_audio_34"), 1);
}

TEST_F(IceShardStage, AFallingShardOnTheFloorAndABlockAtOnceBurstsTwiceAndComesBackFromPastASide)
{
    const double x = PlayerX() + 200;
    harness.Create("collision_viewout", x, FLOOR_TOP);
    const int32_t both = IceShard(x, FLOOR_TOP - 3, 0);
    harness.ClearCalls();
    Step();
    EXPECT_FALSE(Alive(both));
    EXPECT_EQ(Made("white_ring").size(), 2u);

    // Past the right line (16 beyond the view) it is moved back by 672, and past the left line
    // forward by 672; between them, and sideways, it keeps its x.
    struct
    {
        const char* name;
        double x, setDir, movedBy;
    } const cases[] = {
        {"past the right line", viewX + 640 + 30, 0, -672},
        {"past the left line", viewX - 30, 0, 672},
        {"between the lines", viewX + 640 + 10, 0, 0},
        {"sideways past the right line", viewX + 640 + 30, 180, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int32_t shard = IceShard(c.x, viewY + 20, c.setDir);
        Step();
        EXPECT_NEAR(RealOf(shard, "x"), c.x + c.movedBy, 1e-3);
        harness.Destroy(shard);
    }
}
} // namespace
#endif
