// The ambushing dasher on the test stage: hidden (deep, dim, closed to hits, never pacing)
// until the player comes near, the step it notices her, its emerging frames and brightening,
// and its dash: the crouch, the ten fast steps with their frames, contact damage, dust, shake
// and sound, the stop and the end on the ground with its sound.
#include <cmath>
#include <vector>

#include "tests/support/TestEnemyStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double DASHER_STAND = 400, DASHER_TAME = 403, DASHER_ATTACK = 404;
constexpr double DASHER_ON_LOWER = 960;

class DasherStage : public TestEnemyStage
{
  protected:
    void SetUp() override { BootEnemiesAlone(); }
    // The colour of its body's draw in the last frame (-1 when none).
    double BodyColour()
    {
        for (const GameHarnessCall& call : harness.Calls("draw_sprite_ext"))
            if (call.frame == harness.Frame() && call.args[8].real == 1 &&
                (call.args[0].real == DASHER_STAND || call.args[0].real == DASHER_TAME ||
                 call.args[0].real == DASHER_ATTACK))
                return call.args[7].real;
        return -1;
    }
    static double Grey(int v) { return v + v * 256.0 + v * 65536.0; }
};

TEST_F(DasherStage, HiddenItWaitsDeepAndDimUntilThePlayerIsNearThenEmergesAndBrightens)
{
    const double px = PlayerReal("x");
    const int32_t dasher = harness.Create("QVenemy_0_41", px + 150, DASHER_ON_LOWER, 500);
    EXPECT_EQ(RealOf(dasher, "invincible"), 2);
    EXPECT_EQ(RealOf(dasher, "move_on"), 0);
    EXPECT_EQ(RealOf(dasher, "enemy_hp"), 100);
    EXPECT_EQ(RealOf(dasher, "enemy_atk"), 21);
    SetOf(dasher, "system_random", 0);
    Step(120);
    EXPECT_EQ(RealOf(dasher, "move_on"), 0);
    EXPECT_EQ(RealOf(dasher, "system_count"), 0) << "it neither paces nor attacks";
    EXPECT_EQ(RealOf(dasher, "attack_on"), 0);
    EXPECT_EQ(RealOf(dasher, "depth"), 600);
    EXPECT_EQ(RealOf(dasher, "sprite_index"), DASHER_STAND);
    EXPECT_EQ(RealOf(dasher, "image_index"), 0);
    EXPECT_EQ(BodyColour(), Grey(128));

    SetOf(dasher, "x", px + 90);
    Step();
    EXPECT_EQ(RealOf(dasher, "move_on"), 0) << "her box still more than 64 away";
    SetOf(dasher, "x", px + 40);
    Step();
    EXPECT_EQ(RealOf(dasher, "move_on"), 1);
    EXPECT_EQ(RealOf(dasher, "invincible"), 0);
    EXPECT_EQ(RealOf(dasher, "depth"), 600) << "still hidden in the step it notices her";
    EXPECT_EQ(RealOf(dasher, "image_index"), 0);
    for (int n = 1; n <= 11; ++n)
    {
        Step();
        EXPECT_EQ(RealOf(dasher, "depth"), PlayerReal("depth") + 10) << n;
        EXPECT_EQ(RealOf(dasher, "image_index"), n < 5 ? 1 : 2) << n;
        EXPECT_EQ(BodyColour(), n < 10 ? Grey(static_cast<int>(std::trunc(128 + n * 12.8))) : 16777215) << n;
    }
}

TEST_F(DasherStage, ItsDashCrouchesThenRunsTenFastStepsWithItsFramesAndStopsOnTheGround)
{
    const double px = PlayerReal("x");
    const int32_t dasher = harness.Create("QVenemy_0_41", px + 40, DASHER_ON_LOWER, 500);
    SetOf(dasher, "system_random", 1000);
    Step(8);
    ASSERT_EQ(RealOf(dasher, "move_on"), 1);
    SetOf(dasher, "system_random", 0);
    SetOf(dasher, "system_count", 99);
    Step();
    ASSERT_EQ(RealOf(dasher, "attack_on"), 1);
    EXPECT_EQ(RealOf(dasher, "sprite_index"), DASHER_TAME);
    Step(23);
    EXPECT_EQ(RealOf(dasher, "attack_count"), 24);
    EXPECT_EQ(RealOf(dasher, "left_dash"), 0);
    harness.ClearCalls();
    for (int count = 25; count <= 36; ++count)
    {
        const double x = RealOf(dasher, "x");
        Step();
        EXPECT_EQ(RealOf(dasher, "sprite_index"), DASHER_ATTACK) << count;
        EXPECT_NEAR(RealOf(dasher, "image_index"), count < 35 ? (count - 25) * 0.4 : 4, 1e-6) << count;
        EXPECT_EQ(RealOf(dasher, "enemy_atk"), count < 35 ? 30 : 21) << count;
        // Twelve a step until the stage's left wall holds it, still from 35 on.
        if (count == 25 || count >= 35)
        {
            EXPECT_EQ(RealOf(dasher, "x"), count < 35 ? x - 12 : x) << count;
        }
        EXPECT_LE(RealOf(dasher, "x"), x) << count;
    }
    const std::vector<GameHarnessCall> dust = Made("sunabokori_ob");
    ASSERT_EQ(dust.size(), 1u);
    EXPECT_EQ(dust[0].args[1].real, DASHER_ON_LOWER + 48);
    EXPECT_EQ(SoundFrames(9).size(), 1u);
    int steps = 36;
    while (RealOf(dasher, "attack_on") == 1 && steps < 80)
    {
        Step();
        ++steps;
    }
    EXPECT_EQ(steps, 61) << "the first grounded step past 60";
    EXPECT_EQ(RealOf(dasher, "sprite_index"), DASHER_STAND);
    EXPECT_EQ(RealOf(dasher, "left_dash"), 0);
    EXPECT_EQ(SoundFrames(2).back(), harness.Frame());
}
} // namespace
#endif
