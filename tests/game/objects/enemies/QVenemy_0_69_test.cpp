// The mine's blast on the boss-shot stage: its short record, its stretch a twentieth a counted
// step while its animation plays once, the input lock it ignores, the pause and the time stop
// that hold it, and its removal far off.
#include <gtest/gtest.h>

#include "tests/game/objects/enemies/GunBossStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class MineBlastStage : public GunBossStage
{
  protected:
    int32_t Blast(double x = 1000, double y = 991) { return harness.Create("QVenemy_0_69", x, y, 0); }
    // The stretch of its last step alive.
    double lastStretch = 0;
    // The steps it lives, at most `budget`.
    int Lifetime(int32_t blast, int budget = 40)
    {
        int steps = 0;
        while (Alive(blast) && steps < budget)
        {
            Step();
            ++steps;
            if (Alive(blast))
            {
                EXPECT_NEAR(RealOf(blast, "image_yscale"), 1 + RealOf(blast, "count") * 0.05, 1e-6);
                lastStretch = RealOf(blast, "image_yscale");
            }
        }
        return steps;
    }
};

TEST_F(MineBlastStage, TheCreateSetsTheShortRecord)
{
    const int32_t blast = Blast();
    const struct
    {
        const char* variable;
        double value;
    } cases[] = {{"enemy_hp", 20},  {"enemy_id", 3}, {"enemy_atk", 37}, {"experience", 2},
                 {"invincible", 3}, {"atk_on", 0},   {"count", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(RealOf(blast, c.variable), c.value) << c.variable;
    EXPECT_GE(RealOf(blast, "enemy_mp"), 1);
    EXPECT_LE(RealOf(blast, "enemy_mp"), 2);
    for (const char* absent : {"enemy_name", "damage_flash", "collision_Tiles"})
        EXPECT_EQ(harness.Call("variable_instance_exists", {blast, absent}).real, 0) << absent;
}

TEST_F(MineBlastStage, ItStretchesWhileItsAnimationPlaysOnceAndSlowMotionStretchesBothAlike)
{
    const int32_t blast = Blast();
    const int steps = Lifetime(blast);
    EXPECT_FALSE(Alive(blast));
    // The stand-in's sprite: four images at half an image a step.
    EXPECT_EQ(steps, 7) << "its four images once";
    const double stretch = lastStretch;
    EXPECT_NEAR(stretch, 1.3, 1e-6);
    SlowOn();
    const int32_t slow = Blast();
    EXPECT_EQ(Lifetime(slow), 13) << "twice as long at half speed";
    EXPECT_NEAR(lastStretch, stretch, 1e-6) << "stretched as far at its last image";
}

TEST_F(MineBlastStage, TheInputLockLeavesItGoingWhileThePauseAndATimeStopHoldIt)
{
    harness.Set("input_task", "ignore_A", 1);
    const int32_t blast = Blast();
    Step();
    EXPECT_EQ(RealOf(blast, "count"), 1);
    harness.Set("input_task", "ignore_A", 0);
    SwitchTime(true);
    const double count = RealOf(blast, "count");
    Step(10);
    EXPECT_TRUE(Alive(blast));
    EXPECT_EQ(RealOf(blast, "count"), count);
    // A hit takes nothing: it has no death.
    SetOf(blast, "enemy_hp", 0);
    Step();
    EXPECT_TRUE(Alive(blast));
    EXPECT_TRUE(Made("bomb").empty());
}

TEST_F(MineBlastStage, FarOffTheViewItIsRemovedInItsFirstStep)
{
    const int32_t blast = Blast(1000, 400);
    Step();
    EXPECT_FALSE(Alive(blast));
}
} // namespace
#endif
