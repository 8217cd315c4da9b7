// The heavy leaper on the test stage: its record, the crouch of 30 steps, the leap with its
// raised contact damage, dust, shake and sound, the slam on landing with its two dust clouds
// and the recovery pose that holds off its cycle, and the defeat (large explosion, gems of
// grade 2) that pays no experience while it is held for a scene.
#include <vector>

#include "tests/support/TestEnemyStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double HEAVY_STAND = 397, HEAVY_ATTACK = 399;
// Its origin stands 48 pixels above the lower floor's top (992).
constexpr double HEAVY_ON_LOWER = 944;

class HeavyLeaperStage : public TestEnemyStage
{
  protected:
    void SetUp() override { BootEnemiesAlone(); }
    int32_t Heavy(double x, double y = HEAVY_ON_LOWER)
    {
        const int32_t heavy = harness.Create("QVenemy_0_40", x, y, 500);
        SetOf(heavy, "system_random", 1000);
        return heavy;
    }
};

TEST_F(HeavyLeaperStage, TheCreateSetsItsRecord)
{
    const int32_t heavy = harness.Create("QVenemy_0_40", 900, HEAVY_ON_LOWER, 500);
    struct
    {
        const char* variable;
        double value;
    } const cases[] = {
        {"enemy_hp", 300}, {"enemy_atk", 28}, {"experience", 5},       {"invincible", 0},  {"ysize", 96},
        {"hotspot", 0},    {"move_speed", 2}, {"player_distance", 64}, {"stand", 397},     {"run", 398},
        {"attack", 399},   {"absorber", 0},   {"absorber_count", 0},   {"ivent_freez", 0}, {"watar_in", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RealOf(heavy, c.variable), c.value) << c.variable;
    const double mp = RealOf(heavy, "enemy_mp");
    EXPECT_GE(mp, 10);
    EXPECT_LT(mp, 13);
}

TEST_F(HeavyLeaperStage, ItCrouchesLeapsAndSlamsThenRecoversForThirtySteps)
{
    const int32_t heavy = Heavy(PlayerReal("x") + 100);
    Step(3);
    ASSERT_EQ(RealOf(heavy, "y"), HEAVY_ON_LOWER);
    SetOf(heavy, "system_random", 0);
    SetOf(heavy, "system_count", 99);
    Step();
    ASSERT_EQ(RealOf(heavy, "attack_on"), 1);
    double x = 0;
    for (int count = 1; count < 30; ++count)
    {
        x = RealOf(heavy, "x");
        EXPECT_EQ(RealOf(heavy, "sprite_index"), HEAVY_ATTACK) << count;
        EXPECT_EQ(RealOf(heavy, "image_index"), 0) << count;
        EXPECT_EQ(RealOf(heavy, "left_dash"), 0) << count;
        Step();
    }
    EXPECT_EQ(RealOf(heavy, "x"), x - 8) << "the dash";
    EXPECT_EQ(RealOf(heavy, "attack_count"), 30);
    EXPECT_EQ(RealOf(heavy, "enemy_atk"), 40);
    EXPECT_EQ(RealOf(heavy, "left_dash"), 1);
    EXPECT_EQ(RealOf(heavy, "image_index"), 1) << "rising";
    EXPECT_EQ(SoundFrames(9), (std::vector<int64_t>{harness.Frame()}));
    std::vector<GameHarnessCall> dust = Made("sunabokori_ob");
    ASSERT_EQ(dust.size(), 1u);
    // At its feet, 8 pixels toward its back (the sprites face left at scale 1), before the dash
    // and the leap moved it.
    EXPECT_EQ(dust[0].args[0].real, x + 8);
    EXPECT_EQ(dust[0].args[1].real, HEAVY_ON_LOWER + 48);
    EXPECT_EQ(dust[0].args[2].real, RealOf(heavy, "depth") - 10);
    EXPECT_EQ(RealOf(static_cast<int32_t>(dust[0].result.real), "image_xscale"), 1);

    int steps = 0;
    while (RealOf(heavy, "attack_on") == 1 && steps < 60)
    {
        Step();
        ++steps;
    }
    ASSERT_EQ(RealOf(heavy, "attack_on"), 0);
    EXPECT_EQ(RealOf(heavy, "enemy_atk"), 28);
    EXPECT_EQ(RealOf(heavy, "absorber"), 1);
    EXPECT_EQ(RealOf(heavy, "sprite_index"), HEAVY_STAND);
    EXPECT_EQ(SoundFrames(16).front(), harness.Frame());
    dust = MadeIn("sunabokori_ob", harness.Frame());
    ASSERT_EQ(dust.size(), 2u);
    EXPECT_EQ(dust[0].args[0].real, RealOf(heavy, "x") + 8);
    EXPECT_EQ(dust[1].args[0].real, RealOf(heavy, "x") - 8);
    EXPECT_EQ(RealOf(static_cast<int32_t>(dust[1].result.real), "image_xscale"), -1);
    for (int step = 1; step < 30; ++step)
    {
        Step();
        EXPECT_EQ(RealOf(heavy, "sprite_index"), HEAVY_ATTACK) << step;
        EXPECT_EQ(RealOf(heavy, "image_index"), 0) << step;
        EXPECT_EQ(RealOf(heavy, "system_count"), 0) << step;
    }
    Step();
    EXPECT_EQ(RealOf(heavy, "absorber"), 0);
    EXPECT_EQ(RealOf(heavy, "sprite_index"), HEAVY_STAND);
}

TEST_F(HeavyLeaperStage, ItsDefeatIsLargeWithGemsOfGradeTwoAndPaysNoExperienceWhileHeld)
{
    for (double held : {0, 1})
    {
        const int32_t heavy = Heavy(900);
        SetOf(heavy, "ivent_freez", held);
        Step();
        const double experience = GlobalReal("experience");
        SetOf(heavy, "enemy_hp", 0);
        harness.ClearCalls();
        Step();
        EXPECT_FALSE(Alive(heavy)) << held;
        const std::vector<GameHarnessCall> blasts = Made("bomb_maker");
        ASSERT_EQ(blasts.size(), 1u) << held;
        EXPECT_EQ(RealOf(static_cast<int32_t>(blasts[0].result.real), "is_big"), 1) << held;
        EXPECT_EQ(Made("juel").size(), 4u) << held;
        EXPECT_EQ(Made("mini_status").size(), 1u) << held;
        EXPECT_EQ(GlobalReal("experience"), experience + (held ? 0 : 5)) << held;
    }
}
} // namespace
#endif
