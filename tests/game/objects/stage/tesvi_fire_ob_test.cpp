// The workshop character's shot on the test stage: it flies 9 right and 7 down a step, bursts
// into a small ring on the first solid tile, and on the first leaper (0_40) it touches takes 60
// hit points with a flash, a spark and the hit sound; other enemies do not stop it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TestEnemyStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class WorkshopFire : public TestEnemyStage
{
  protected:
    void SetUp() override { BootEnemiesAlone(); }
    int32_t Fire(double x, double y)
    {
        const int32_t fire = harness.Create("tesvi_fire_ob", x, y, 100);
        EXPECT_NE(fire, NOONE);
        return fire;
    }
    // The instance_create_depth calls that made the object since the calls were cleared.
    std::vector<GameHarnessCall> Made(const char* object)
    {
        const double index = harness.ObjectIndex(object);
        std::vector<GameHarnessCall> made;
        for (const GameHarnessCall& call : harness.Calls("instance_create_depth"))
            if (call.args.size() == 4 && call.args[3].real == index) made.push_back(call);
        return made;
    }
};

TEST_F(WorkshopFire, FliesDownToTheRightAndBurstsOnTheFirstSolidTile)
{
    const int32_t fire = Fire(720, 900);
    Step();
    EXPECT_EQ(RealOf(fire, "x"), 729);
    EXPECT_EQ(RealOf(fire, "y"), 907);
    EXPECT_EQ(RealOf(fire, "image_xscale"), -1);
    harness.ClearCalls();
    double x = 0, y = 0;
    for (int i = 0; i < 100 && Alive(fire); ++i)
    {
        x = RealOf(fire, "x") + 9;
        y = RealOf(fire, "y") + 7;
        Step();
    }
    ASSERT_FALSE(Alive(fire));
    // It burst where its probe met the floor (whose top is at y 992), with one ring there.
    EXPECT_GE(y + 5, 992);
    EXPECT_LT(y + 5 - 7, 992);
    const auto rings = Made("pemrith_bullet_ring_ob");
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_EQ(rings[0].args[0].real, x + 5);
    EXPECT_EQ(rings[0].args[1].real, y + 5);
    EXPECT_EQ(rings[0].args[2].real, 100 - 50);
}

TEST_F(WorkshopFire, TheFirstLeaperItTouchesTakesSixtyPointsAndOtherEnemiesDoNotStopIt)
{
    const int32_t leaper = harness.Create("QVenemy_0_40", 745, 735, 0);
    ASSERT_NE(leaper, NOONE);
    SetOf(leaper, "enemy_hp", 100);
    SetOf(leaper, "damage_flash", 0);
    SetOf(leaper, "dmage_shockwave", 0);
    const int32_t bystander = harness.Create("QVenemy_0_02", 718, 714, 0);
    ASSERT_NE(bystander, NOONE);
    harness.Set("audio_task", "loop_audio_03", 0);
    const int32_t fire = Fire(700, 700);
    harness.ClearCalls();
    for (int i = 0; i < 10 && Alive(fire); ++i)
        Step();
    ASSERT_FALSE(Alive(fire));
    EXPECT_EQ(RealOf(leaper, "enemy_hp"), 40);
    EXPECT_EQ(RealOf(leaper, "damage_flash"), 1);
    EXPECT_EQ(RealOf(leaper, "dmage_shockwave"), 6);
    EXPECT_EQ(harness.Get("audio_task", "loop_audio_03").real, 1);
    const auto sparks = Made("impact_effect");
    ASSERT_EQ(sparks.size(), 1u);
    EXPECT_GE(sparks[0].args[0].real, 745 - 16);
    EXPECT_LE(sparks[0].args[0].real, 745 + 16);
    EXPECT_EQ(Made("pemrith_bullet_ring_ob").size(), 1u);
}
} // namespace
#endif
