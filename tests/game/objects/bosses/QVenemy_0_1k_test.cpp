// The orbiting guard on the shot stage, made as the boss makes the two with its ring: the
// grow-in 320 pixels out, the close-in to 130 turning the other way from the ring with its
// rising speed, harmless until it holds and harmful then; it follows the boss; on the boss's
// word it flies back out harmless and is gone; its body and its white pulse; a time stop holds
// it where it is while the boss moves.
#include <cmath>
#include <vector>

#include "tests/game/objects/bosses/TalismanBossStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class GuardStage : public TalismanBossStage
{
  protected:
    void SetUp() override { BootIceBoss(); }
    // A guard as the boss makes it: at its place and depth - 10, then its number, zero scales
    // and the boss as its centre.
    int32_t Guard(int32_t boss, double number)
    {
        const int32_t guard = harness.Create("QVenemy_0_1k", RealOf(boss, "x"), RealOf(boss, "y"), 90);
        SetOf(guard, "number", number);
        SetOf(guard, "image_xscale", 0);
        SetOf(guard, "image_yscale", 0);
        SetOf(guard, "master_ob", boss);
        return guard;
    }
    static double GuardSin(double d) { return std::sin(d * M_PI / 180); }
    static double GuardCos(double d) { return std::cos(d * M_PI / 180); }
};

TEST_F(GuardStage, ItGrowsInClosesInToOneHundredThirtyHoldsHarmfulAndOnTheBossWordFliesOutAndGoes)
{
    const int32_t boss = InertBoss(950, viewY + 180, FLOOR_TOP - 32);
    const int32_t guards[] = {Guard(boss, 6), Guard(boss, 7)};
    EXPECT_EQ(RealOf(guards[0], "dis"), 320);
    EXPECT_EQ(RealOf(guards[0], "master_ob"), boss);
    double rot = 0, velo = 0, dis = 320, bx = 950, by = viewY + 180;
    for (int step = 1; step <= 60; ++step)
    {
        // The boss drifts right.
        bx += 1;
        SetOf(boss, "x", bx);
        SetOf(boss, "temp_x", bx); // the boss floats from its own anchor
        SetOf(boss, "move_dis_x", bx);
        harness.ClearCalls();
        Step();
        int invincible = 2;
        if (step > 10)
        {
            if (velo < 0.5) velo += 0.005;
            rot -= velo;
            if (dis > 130)
                dis -= 10;
            else
                invincible = 3;
        }
        const double scale = std::min(step, 10) * 0.1;
        for (int i = 0; i < 2; ++i)
        {
            const int32_t guard = guards[i];
            const double heading = rot + (6 + i) * 45;
            ASSERT_NEAR(RealOf(guard, "rot"), rot, 1e-9) << step;
            ASSERT_EQ(RealOf(guard, "dis"), dis) << step;
            ASSERT_EQ(RealOf(guard, "invincible"), invincible) << step;
            ASSERT_NEAR(RealOf(guard, "image_xscale"), scale, 1e-6) << step;
            ASSERT_NEAR(RealOf(guard, "image_angle"), 2 * step, 1e-4) << step;
            ASSERT_NEAR(RealOf(guard, "x"), bx + GuardSin(heading) * dis, 1e-2) << step;
            ASSERT_NEAR(RealOf(guard, "y"), by + GuardCos(heading) * dis, 1e-2) << step;
        }
        // Its body, then the white pulse of its turn in fog.
        const std::vector<GameHarnessCall> draws =
            SpriteDrawsIn(RealOf(guards[0], "sprite_index"), harness.Frame());
        ASSERT_EQ(draws.size(), 4u) << "two each";
        ASSERT_EQ(draws[0].args[8].real, 1);
        ASSERT_NEAR(draws[1].args[8].real, 0.25 + GuardSin(2 * step * 2) * 0.25, 1e-6) << step;
    }
    EXPECT_EQ(dis, 130) << "19 steps to close in";

    for (int32_t guard : guards)
        SetOf(guard, "end_on", 1);
    for (int step = 1; step <= 19; ++step)
    {
        Step();
        ASSERT_EQ(RealOf(guards[0], "dis"), 130 + 10 * step) << step;
        ASSERT_EQ(RealOf(guards[0], "invincible"), 2) << step;
        ASSERT_NEAR(RealOf(guards[0], "rot"), rot, 1e-9) << "it no longer turns";
    }
    EXPECT_TRUE(Alive(guards[0]));
    Step();
    EXPECT_FALSE(Alive(guards[0]));
    EXPECT_FALSE(Alive(guards[1]));
}

TEST_F(GuardStage, ATimeStopHoldsItWhereItIsWhileTheBossMovesAndWithoutTheBossItStaysButTurnsItsSprite)
{
    const int32_t boss = InertBoss(950, viewY + 180, FLOOR_TOP - 32);
    const int32_t guard = Guard(boss, 6);
    Step(15);
    StopPastStartUp();
    ASSERT_EQ(PlayerReal("pause"), 1);
    const double x = RealOf(guard, "x"), angle = RealOf(guard, "image_angle");
    SetOf(boss, "x", 1000);
    Step(10);
    EXPECT_EQ(RealOf(guard, "x"), x);
    EXPECT_EQ(RealOf(guard, "image_angle"), angle);
    harness.Destroy(boss);
    TapStop();
    Step(60);
    ASSERT_EQ(PlayerReal("pause"), 0);
    const double after = RealOf(guard, "x"), turned = RealOf(guard, "image_angle");
    Step(5);
    EXPECT_EQ(RealOf(guard, "x"), after) << "no centre to follow";
    EXPECT_NEAR(RealOf(guard, "image_angle"), turned + 10, 1e-4);
}
} // namespace
#endif
