// The ice boss's falling ice pillar on the shot stage: its fields and the row's wave of delays;
// its life of growth, wait, release, fall and landing with its blocks; the landed wall that a
// knife can hit, with the hit's flash over both frames and the shake, and the shudder of frame
// 1; the death that takes away the blocks at its sides and bursts into ice, in a time stop too.
#include <cmath>
#include <vector>

#include "tests/game/objects/bosses/IceBossStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double ICE_PILLAR_LOOK = 1030;

class IcePillarStage : public IceBossStage
{
  protected:
    void SetUp() override { BootIceBoss(); }
    double Sin360(double d) { return std::sin(d * 0.0174532925199433); }
    double Cos360(double d) { return std::cos(d * 0.0174532925199433); }
    // A pillar as the boss sets it, behind the player; runs until it has landed (at most 200
    // steps): the steps run.
    int RunUntilLanded(int32_t pillar)
    {
        int steps = 0;
        while (RealOf(pillar, "ground_D") != 0 && steps < 200)
        {
            Step();
            ++steps;
        }
        return steps;
    }
    std::vector<GameHarnessCall> PillarDrawsIn(int64_t frame)
    {
        std::vector<GameHarnessCall> draws;
        for (const GameHarnessCall& call : CallsIn("draw_sprite_ext", frame))
            if (call.args[0].real == ICE_PILLAR_LOOK) draws.push_back(call);
        return draws;
    }
};

TEST_F(IcePillarStage, ItsFieldsAndTheRowsDelaysWhichRepeatEveryThirdPillar)
{
    const double left = PlayerX() - 300;
    std::vector<double> delays;
    for (int i = 0; i < 9; ++i)
    {
        const double x = left + 96 * i;
        const int32_t pillar = harness.Create("QVenemy_0_3f", x, PlayerY() - 250, PlayerReal("depth") + 10);
        const double delay = 15 + Sin360(x * 20) * 15;
        // Positions are kept in single precision, and the delay swings 5 a pixel.
        EXPECT_NEAR(RealOf(pillar, "interval"), delay, 1e-3);
        delays.push_back(RealOf(pillar, "interval"));
        if (i == 0)
        {
            const struct
            {
                const char* variable;
                double value;
            } cases[] = {
                {"y_set_bottom", 2464}, {"scale", 0},    {"image_yscale", 0}, {"image_xscale", 0.25},
                {"glavity_C", 0},       {"ground_D", 2}, {"drop", 0},         {"collision_shake", 0},
            };
            for (const auto& c : cases)
                EXPECT_EQ(RealOf(pillar, c.variable), c.value) << c.variable;
        }
    }
    for (int i = 3; i < 9; ++i)
        EXPECT_NEAR(delays[i], delays[i - 3], 1e-3) << i;
}

TEST_F(IcePillarStage, ItGrowsWaitsFallsAndLandsAsAWallThatAKnifeCanHitAndThatFlashesAndShudders)
{
    // High enough for the fall to reach its top speed.
    const double x = PlayerX() + 200, y0 = FLOOR_TOP - 64 - 120;
    const int32_t pillar = Attack("QVenemy_0_3f", x, y0, 100);
    const double delay = RealOf(pillar, "interval");
    ClearRequests();
    harness.ClearCalls();
    const int64_t start = harness.Frame();
    for (int step = 1; step <= 50; ++step)
    {
        Step();
        ASSERT_NEAR(RealOf(pillar, "scale"), 0.02 * step, 1e-9) << step;
        ASSERT_NEAR(RealOf(pillar, "image_yscale"), 0.02 * step, 1e-6) << step;
        ASSERT_NEAR(RealOf(pillar, "image_xscale"), 0.25 + 0.015 * step, 1e-6) << step;
        ASSERT_EQ(RealOf(pillar, "drop"), 0) << step;
    }
    // The wait, then the release in the first step that finds it over.
    int waited = 0;
    while (RealOf(pillar, "drop") == 0 && waited < 40)
    {
        Step();
        ++waited;
    }
    EXPECT_EQ(waited, static_cast<int>(std::ceil(delay - 1e-5)) + 1);
    const int64_t released = harness.Frame();
    const std::vector<GameHarnessCall> fragments = MadeIn("brell_ice_hahen_ob", released);
    ASSERT_EQ(fragments.size(), 6u);
    for (const GameHarnessCall& fragment : fragments)
    {
        EXPECT_EQ(fragment.args[0].real, x);
        EXPECT_EQ(fragment.args[1].real, y0);
        EXPECT_EQ(fragment.args[2].real, 340);
    }
    EXPECT_EQ(Request("loop_audio_15"), 1);
    EXPECT_EQ(RealOf(pillar, "y"), y0) << "it falls from the next step";
    // Each fragment shows the frame the higher the slower it starts.
    for (int32_t fragment : Instances("brell_ice_hahen_ob"))
        EXPECT_NEAR(RealOf(fragment, "image_index") + RealOf(fragment, "gravity_C"), 4, 1e-4);

    // The fall: 0.5, 1, 1.5, ... 8 until the landing line 64 above the floor, put back on it.
    double y = y0, fall = 0;
    ClearShake();
    ClearRequests();
    while (true)
    {
        Step();
        if (fall < 8) fall += 0.5;
        y += fall;
        if (y >= FLOOR_TOP - 64) break;
        ASSERT_EQ(RealOf(pillar, "y"), y);
        ASSERT_LT(harness.Frame() - released, 30);
    }
    const int64_t landed = harness.Frame();
    EXPECT_EQ(RealOf(pillar, "y"), FLOOR_TOP - 64);
    EXPECT_EQ(RealOf(pillar, "ground_D"), 0);
    EXPECT_EQ(RealOf(pillar, "collision_shake"), 40);
    EXPECT_EQ(RealOf(pillar, "invincible"), 3) << "not hittable in its landing step";
    EXPECT_GT(Shake(), 4);
    EXPECT_EQ(Request("loop_audio_15"), 1);
    const std::vector<GameHarnessCall> blocks = MadeIn("collision_viewout", landed);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].args[0].real, x - 32);
    EXPECT_EQ(blocks[1].args[0].real, x);
    for (const GameHarnessCall& block : blocks)
    {
        EXPECT_EQ(block.args[1].real, FLOOR_TOP - 64 - 16);
        EXPECT_EQ(block.args[2].real, 0);
    }
    Step();
    EXPECT_EQ(RealOf(pillar, "invincible"), 1);
    EXPECT_EQ(RealOf(pillar, "collision_shake"), 39);
    // Frame 1 shudders by the counter; frame 0 stands.
    std::vector<GameHarnessCall> draws = PillarDrawsIn(harness.Frame());
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].args[1].real, 0);
    EXPECT_EQ(draws[0].args[2].real, x);
    EXPECT_EQ(draws[1].args[1].real, 1);
    EXPECT_NEAR(draws[1].args[2].real, x + Cos360(39 * 30) * 3.9, 1e-4);
    EXPECT_NEAR(draws[1].args[3].real, FLOOR_TOP - 64 + Sin360(39 * 90) * 1.95, 1e-4);
    EXPECT_EQ(draws[1].args[6].real, 0);

    // A knife's hit: the hit points fall by her attack power; the flash covers both frames for
    // six steps; the shake swings every second step.
    const double power = PlayerReal("atk_power");
    const int32_t knife = harness.Create("player_bullet", x - 40, FLOOR_TOP - 64 + 8);
    SetOf(knife, "dir", 0);
    int steps = 0;
    while (RealOf(pillar, "damage_flash") == 0 && steps < 10)
    {
        Step();
        ++steps;
    }
    ASSERT_EQ(RealOf(pillar, "damage_flash"), 1);
    EXPECT_EQ(RealOf(pillar, "enemy_hp"), 30 - power);
    std::vector<double> offsets;
    int flashSteps = 0;
    for (int step = 0; step < 50; ++step)
    {
        if (RealOf(pillar, "damage_flash") == 1)
        {
            ++flashSteps;
            const int64_t frame = harness.Frame();
            EXPECT_EQ(PillarDrawsIn(frame).size(), 4u) << step;
            EXPECT_EQ(PillarDrawsIn(frame)[0].args[2].real, x + RealOf(pillar, "dmage_shockwave")) << step;
        }
        offsets.push_back(RealOf(pillar, "dmage_shockwave"));
        Step();
    }
    // The knife's hit comes before or after the pillar's step in its frame: the flash shows in
    // five or six of the frames that follow, and the first swing may already have come.
    EXPECT_GE(flashSteps, 5);
    EXPECT_LE(flashSteps, 6);
    std::vector<double> changes;
    std::vector<size_t> at;
    for (size_t i = 0; i < offsets.size(); ++i)
        if (i == 0 || offsets[i] != offsets[i - 1])
        {
            changes.push_back(offsets[i]);
            at.push_back(i);
        }
    ASSERT_GE(changes.size(), 18u);
    EXPECT_TRUE(changes[0] == 6 || std::fabs(changes[0] + 4.8) < 1e-9) << changes[0];
    for (size_t k = 1; k + 1 < changes.size(); ++k)
    {
        EXPECT_NEAR(changes[k], changes[k - 1] * -0.8, 1e-9) << k;
        EXPECT_EQ(at[k] - at[k - 1], 2u) << "a swing every second step";
    }
    // The nineteenth swing, about -0.0865, is put to 0 at once.
    EXPECT_NEAR(std::fabs(changes[changes.size() - 2]), 6 * std::pow(0.8, 18), 1e-9);
    EXPECT_EQ(changes.back(), 0);
    EXPECT_EQ(offsets.back(), 0);
    EXPECT_EQ(RealOf(pillar, "collision_shake"), 0) << "the shudder ran out";
    (void)start;
}

TEST_F(IcePillarStage, ItsDeathTakesTheBlocksAtItsSidesAndBurstsIntoIceEvenInATimeStop)
{
    const double x = PlayerX() + 200, y = FLOOR_TOP - 200;
    const int32_t pillar = Attack("QVenemy_0_3f", x, y, 100);
    // Blocks lying on the two points its death looks at, and one beside them.
    const int32_t left = harness.Create("collision_viewout", x - 16, y);
    const int32_t right = harness.Create("collision_viewout", x + 16, y);
    const int32_t apart = harness.Create("collision_viewout", x + 100, y);
    Step(10);
    const double scale = RealOf(pillar, "scale");
    TapStop();
    ASSERT_EQ(PlayerReal("pause"), 1);
    Step(3);
    EXPECT_EQ(RealOf(pillar, "scale"), scale) << "it does not grow in a time stop";
    // The boss's order at the end of its attack.
    SetOf(pillar, "enemy_hp", -10);
    ClearShake();
    ClearRequests();
    harness.ClearCalls();
    Step();
    EXPECT_FALSE(Alive(pillar));
    EXPECT_FALSE(Alive(left));
    EXPECT_FALSE(Alive(right));
    EXPECT_TRUE(Alive(apart));
    const std::vector<GameHarnessCall> explosions = Made("bomb_maker");
    ASSERT_EQ(explosions.size(), 1u);
    EXPECT_EQ(explosions[0].args[0].real, x);
    EXPECT_TRUE(Made("bomb").empty());
    EXPECT_EQ(Request("loop_audio_15"), 1);
    EXPECT_GT(Shake(), 2);
    const std::vector<GameHarnessCall> chips = Made("brell_ice_kakera");
    const std::vector<GameHarnessCall> fragments = Made("brell_ice_hahen_ob");
    ASSERT_EQ(chips.size(), 3u);
    ASSERT_EQ(fragments.size(), 8u);
    for (const GameHarnessCall& chip : chips)
    {
        EXPECT_LE(std::fabs(chip.args[0].real - x), 24);
        EXPECT_GE(chip.args[1].real, y - 16);
        EXPECT_LE(chip.args[1].real, y + 32);
        EXPECT_EQ(chip.args[2].real, 99);
        const int32_t id = MadeId(chip);
        if (!Alive(id)) continue;
        EXPECT_LE(std::fabs(RealOf(id, "set_dir") - 180), 20);
        EXPECT_LE(std::fabs(RealOf(id, "angle")), 5);
        EXPECT_GE(RealOf(id, "set_speed"), 2);
        EXPECT_LE(RealOf(id, "set_speed"), 3);
    }
    for (const GameHarnessCall& fragment : fragments)
    {
        EXPECT_LE(std::fabs(fragment.args[0].real - x), 24);
        EXPECT_EQ(fragment.args[2].real, 340);
        const int32_t id = MadeId(fragment);
        if (!Alive(id)) continue;
        EXPECT_LE(std::fabs(RealOf(id, "velocity_X")), 2);
    }
}
} // namespace
#endif
