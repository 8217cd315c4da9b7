// The orbiting knives on the test stage, made by their weapon (itself made as the skill makes
// it): the side each rides on, the growth and the slide out to the orbit, the sweep just
// beyond each knife with its own cool-down, the pause, and a missing weapon.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/game/objects/weapons/FamiliarStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class RotgiaKnifeStage : public FamiliarStage
{
  protected:
    void SetUp() override
    {
        BootWeapons();
        if (HasFatalFailure()) return;
        weapon = harness.Create("rotgia_weapon", PlayerX(), PlayerY() - 28);
        Step(11); // the knives are made in the weapon's 11th step
        const std::vector<GameHarnessCall> made = Made("rotgia_knife");
        ASSERT_EQ(made.size(), 2u);
        for (const GameHarnessCall& call : made)
            (RealOf(IdOf(call), "number") == 1 ? onAngle : opposite) = IdOf(call);
    }

    // The weapon as a knife's step finds it: the knives run before it in the step pass, so
    // they see it as the last step left it.
    struct KnifeOrbitCentre
    {
        double x, y, rot;
    };
    KnifeOrbitCentre KnifeOrbitWeapon() { return {RealOf(weapon, "x"), RealOf(weapon, "y"), RealOf(weapon, "rot_dir")}; }
    // Where the knife should stand: around that centre on its angle at the orbit radius.
    void KnifeOrbitExpectPlace(int32_t knife, double radius, const KnifeOrbitCentre& w)
    {
        const double rot = w.rot + (knife == onAngle ? 0 : 180);
        EXPECT_NEAR(RealOf(knife, "x"), w.x + Sin360(rot) * radius, 1e-3);
        EXPECT_NEAR(RealOf(knife, "y"), w.y + Cos360(rot) * radius, 1e-3);
        EXPECT_NEAR(RealOf(knife, "image_angle"), rot, 1e-3);
    }
    // The centre of the knife's sweep: 13 pixels beyond it on its angle.
    std::vector<double> KnifeOrbitSweepCentre(int32_t knife)
    {
        const double a = RealOf(knife, "image_angle");
        return {RealOf(knife, "x") + Sin360(a) * 13, RealOf(knife, "y") + Cos360(a) * 13};
    }

    int32_t weapon = -4, onAngle = -4, opposite = -4;
};

TEST_F(RotgiaKnifeStage, TheyGrowThenSlideOutFrom36To47PixelsOnTheWeaponsAngleAndOpposite)
{
    // Before the spin the weapon's angle is 90: number 1 to the right (image angle 90), even
    // though it was made on the left, and number 0 to the left (270).
    EXPECT_LT(RealOf(onAngle, "x"), RealOf(weapon, "x")) << "made at x - 45";
    for (int step = 1; step <= 12; ++step)
    {
        SCOPED_TRACE(step);
        const KnifeOrbitCentre w = KnifeOrbitWeapon();
        Step();
        const double size = step <= 5 ? 0.2 * step : 1;
        const double pos = step <= 5 ? 0 : step <= 10 ? 0.2 * (step - 5) : 1;
        for (const int32_t knife : {onAngle, opposite})
        {
            EXPECT_NEAR(RealOf(knife, "size"), size, 1e-9);
            EXPECT_NEAR(RealOf(knife, "image_xscale"), size, 1e-6);
            EXPECT_NEAR(RealOf(knife, "image_yscale"), size, 1e-6);
            EXPECT_NEAR(RealOf(knife, "pos"), pos, 1e-9);
            KnifeOrbitExpectPlace(knife, 36 + 11 * pos, w);
            EXPECT_EQ(RealOf(knife, "depth"), 45);
        }
        if (step <= 8) // the spin starts at the weapon's count 20
        {
            EXPECT_GT(RealOf(onAngle, "x"), RealOf(weapon, "x"));
            EXPECT_NEAR(RealOf(onAngle, "image_angle"), 90, 1e-3);
            EXPECT_NEAR(RealOf(opposite, "image_angle"), 270, 1e-3);
        }
    }
}

TEST_F(RotgiaKnifeStage, EachKnifeCutsForNineTenthsWithItsOwnCoolDown)
{
    SetHud("player_level", 20);
    Step(10); // full size on the orbit
    ASSERT_EQ(PlayerReal("atk_power"), 10);
    const std::vector<double> at = KnifeOrbitSweepCentre(onAngle);
    const int32_t enemy = StageEnemy(at[0], at[1]);
    std::vector<int> hits;
    double hp = 1000;
    double otherInterval = 0;
    for (int step = 1; step <= 13; ++step)
    {
        const std::vector<double> centre = KnifeOrbitSweepCentre(onAngle);
        SetOf(enemy, "x", centre[0]);
        SetOf(enemy, "y", centre[1]);
        Step();
        if (RealOf(enemy, "enemy_hp") < hp)
        {
            hits.push_back(step);
            EXPECT_NEAR(hp - RealOf(enemy, "enemy_hp"), 9, 1e-9) << step;
            hp = RealOf(enemy, "enemy_hp");
        }
        otherInterval += RealOf(opposite, "collision_interval");
    }
    EXPECT_EQ(hits, (std::vector<int>{1, 7, 13}));
    EXPECT_EQ(RealOf(enemy, "damage_type"), 7);
    EXPECT_EQ(otherInterval, 0) << "the other knife keeps its own cool-down";
    EXPECT_EQ(RealOf(weapon, "collision_interval"), 0) << "and so does the weapon";
    const std::vector<GameHarnessCall> numbers = Made("counter_object");
    ASSERT_EQ(numbers.size(), 3u);
    EXPECT_NEAR(RealOf(IdOf(numbers[0]), "counter_val"), 9, 1e-9);
}

TEST_F(RotgiaKnifeStage, WhilePausedAKnifeNeitherMovesNorGrows)
{
    Step(2);
    TapPause();
    ASSERT_EQ(harness.Get("input_task", "pause"), GameHarnessValue(1));
    const double x = RealOf(onAngle, "x"), size = RealOf(onAngle, "size");
    Step(10);
    EXPECT_EQ(RealOf(onAngle, "x"), x);
    EXPECT_EQ(RealOf(onAngle, "size"), size);
}

TEST_F(RotgiaKnifeStage, SentAwayItRetractsShrinksAndIsGoneOnTheEleventhStep)
{
    // The weapon sends the knives away in its step of count 300; the knives, which step before
    // it, see that from the next step on.
    Step(300 - 11);
    ASSERT_EQ(RealOf(weapon, "count"), 300);
    ASSERT_EQ(RealOf(onAngle, "des"), 1);
    ASSERT_EQ(RealOf(onAngle, "pos"), 1);
    for (int step = 1; step <= 11; ++step)
    {
        SCOPED_TRACE(step);
        const KnifeOrbitCentre w = KnifeOrbitWeapon();
        Step();
        if (step == 11)
        {
            EXPECT_FALSE(Alive(onAngle));
            EXPECT_FALSE(Alive(opposite));
            break;
        }
        const double pos = step <= 5 ? 1 - 0.2 * step : 0;
        const double size = step <= 5 ? 1 : 1 - 0.2 * (step - 5);
        EXPECT_NEAR(RealOf(onAngle, "pos"), pos, 1e-9);
        EXPECT_NEAR(RealOf(onAngle, "size"), size, 1e-9);
        KnifeOrbitExpectPlace(onAngle, 36 + 11 * std::max(pos, 0.0), w);
    }
    EXPECT_TRUE(Alive(weapon));
}

TEST_F(RotgiaKnifeStage, WithoutItsWeaponAKnifeGoes)
{
    harness.Destroy(weapon);
    Step();
    EXPECT_FALSE(Alive(onAngle));
    EXPECT_FALSE(Alive(opposite));
}
} // namespace
#endif
