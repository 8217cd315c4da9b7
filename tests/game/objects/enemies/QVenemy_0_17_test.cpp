// The impact pillar beside the waiting boss on the test stage: its record, the jump to the
// boss's floor line, the growth a tenth a step (half as fast in slow motion) while its sprite
// plays once, its end, the loss of the boss, the pause and time stop, and removal far off or
// at a position that is not a number.
#include <cmath>
#include <vector>

#include "tests/game/objects/enemies/BossShotStage.h"
#include "tests/support/TestInstanceArray.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// The stand-in's pillar sprite has four frames and plays at half a frame a step; the frame
// advances before the Step, which ends it once it reads 3.5: on its seventh step (at a quarter
// of a frame a step in slow motion, after its first half frame, the thirteenth).
constexpr int PILLAR_STEPS = 7;
constexpr int PILLAR_SLOW_STEPS = 13;

class PillarStage : public BossShotStage
{
  protected:
    void SetUp() override
    {
        BootHazards();
        if (HasFatalFailure()) return;
        HazardBossPose pose;
        pose.floor = 960;
        Boss(pose);
    }
    // Made where a diving shot bursts, at its place and depth.
    int32_t Pillar(double x = 900, double y = 900) { return harness.Create("QVenemy_0_17", x, y, 300); }
};

TEST_F(PillarStage, TheCreateSetsTheShotLikeRecord)
{
    const int32_t pillar = Pillar();
    struct
    {
        const char* variable;
        double value;
    } const cases[] = {
        {"enemy_hp", 20},  {"enemy_id", 3}, {"enemy_atk", 14}, {"experience", 2},
        {"invincible", 3}, {"atk_on", 0},   {"set_y", 0},      {"y_scale", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RealOf(pillar, c.variable), c.value) << c.variable;
    const double mp = RealOf(pillar, "enemy_mp");
    EXPECT_GE(mp, 1);
    EXPECT_LT(mp, 2);
    EXPECT_EQ(TestInstanceArray(pillar, VAR_damage_category), std::vector<double>(6, 0.0));
}

TEST_F(PillarStage, ItStandsOnTheBossFloorPlusThirtyTwoAndGrowsATenthAStepWhileItsSpritePlaysOnce)
{
    const int32_t pillar = Pillar(900, 870);
    int steps = 0;
    while (Alive(pillar) && steps < 20)
    {
        Step();
        ++steps;
        if (!Alive(pillar)) break;
        EXPECT_EQ(RealOf(pillar, "x"), 900) << steps;
        EXPECT_EQ(RealOf(pillar, "y"), 960 + 32) << steps;
        EXPECT_NEAR(RealOf(pillar, "image_yscale"), 1 + 0.1 * steps, 1e-6) << steps;
        // Its origin is at the bottom: it grows upwards from the floor line.
        EXPECT_NEAR(RealOf(pillar, "bbox_bottom"), 960 + 32, 1) << steps;
        EXPECT_NEAR(RealOf(pillar, "bbox_top"), 960 + 32 - 32 * (1 + 0.1 * steps), 1) << steps;
    }
    EXPECT_EQ(steps, PILLAR_STEPS) << "it lives as long as its animation";
}

TEST_F(PillarStage, InSlowMotionItGrowsAndPlaysAtHalfTheRate)
{
    SlowMotionOn();
    if (HasFatalFailure()) return;
    const int32_t pillar = Pillar();
    int steps = 0;
    while (Alive(pillar) && steps < 40)
    {
        Step();
        ++steps;
        if (Alive(pillar))
        {
            EXPECT_NEAR(RealOf(pillar, "image_yscale"), 1 + 0.05 * steps, 1e-6) << steps;
        }
    }
    EXPECT_EQ(steps, PILLAR_SLOW_STEPS);
}

TEST_F(PillarStage, TouchingItHurtsThePlayerAndItStays)
{
    SetOf(boss, "y_set_bottom", PlayerReal("y") - 32);
    const double hp = GlobalReal("hp");
    const int32_t pillar = Pillar(PlayerReal("x"), 900);
    Step(2);
    EXPECT_LT(GlobalReal("hp"), hp);
    ASSERT_TRUE(Alive(pillar));
    EXPECT_EQ(RealOf(pillar, "atk_on"), 1);
    EXPECT_EQ(RealOf(pillar, "enemy_hp"), 20) << "the weapons pass through it";
}

TEST_F(PillarStage, WithoutTheBossItGoesOnItsFirstStep)
{
    harness.Destroy(boss);
    const int32_t pillar = Pillar();
    Step();
    EXPECT_FALSE(Alive(pillar));
}

TEST_F(PillarStage, PausedOrInATimeStopItNeitherGrowsNorMoves)
{
    const int32_t pillar = Pillar();
    Step();
    SwitchTime(true);
    if (HasFatalFailure()) return;
    const double scale = RealOf(pillar, "image_yscale"), frame = RealOf(pillar, "image_index");
    SetOf(boss, "y_set_bottom", 900);
    Step(10);
    EXPECT_EQ(RealOf(pillar, "image_yscale"), scale);
    EXPECT_EQ(RealOf(pillar, "image_index"), frame);
    EXPECT_EQ(RealOf(pillar, "y"), 992);
    SwitchTime(false);
    if (HasFatalFailure()) return;
    TapPause();
    const double paused = RealOf(pillar, "image_yscale");
    Step(5);
    EXPECT_EQ(RealOf(pillar, "image_yscale"), paused);
    TapPause();
    Step();
    ASSERT_TRUE(Alive(pillar));
    EXPECT_EQ(RealOf(pillar, "y"), 932);
}

TEST_F(PillarStage, FarOffOrAtAPositionThatIsNotANumberItIsRemoved)
{
    // The floor line far below the view: on its second step it is more than 180 below.
    SetOf(boss, "y_set_bottom", 720 + 360 + 180 + 100);
    const int32_t far = Pillar();
    Step(2);
    EXPECT_FALSE(Alive(far));

    SetOf(boss, "y_set_bottom", std::nan(""));
    const int32_t lost = Pillar();
    Step(2);
    EXPECT_FALSE(Alive(lost));
}
} // namespace
#endif
