// The water imp on the test stage: the cat's leaper with its own record, a high and silent
// take-off whose dash is no faster than its walk, and a splash both into and out of water,
// the exit's read through the water's object.
#include <cmath>
#include <vector>

#include "tests/game/objects/enemies/LeaperStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double IMP_ATTACK_SPRITE = 260, IMP_STAND_SPRITE = 258;

class ImpStage : public LeaperStage
{
};

TEST_F(ImpStage, ItsRecordHoldsTheImpsStatsAndNoWaterYet)
{
    const int32_t imp = harness.Create("QVenemy_0_03", 780, LEAPER_ON_LOWER, 500);
    EXPECT_EQ(RealOf(imp, "enemy_hp"), 32);
    EXPECT_EQ(RealOf(imp, "enemy_id"), 3);
    EXPECT_EQ(RealOf(imp, "enemy_atk"), 20);
    EXPECT_EQ(RealOf(imp, "experience"), 2);
    EXPECT_EQ(Of(imp, "enemy_name"), GameHarnessValue("suiko"));
    EXPECT_GE(RealOf(imp, "enemy_mp"), 3);
    EXPECT_LE(RealOf(imp, "enemy_mp"), 7.2);
    EXPECT_EQ(RealOf(imp, "gravity_P"), 0.25);
    EXPECT_EQ(RealOf(imp, "stand"), 258);
    EXPECT_EQ(RealOf(imp, "run"), 259);
    EXPECT_EQ(RealOf(imp, "attack"), 260);
    EXPECT_EQ(RealOf(imp, "water_object"), -1);
}

TEST_F(ImpStage, ItTakesOffSilentlyAtMinusEightRisesAboutThirtyOneStepsAndDashesTwoPixels)
{
    const int32_t imp = Leaper("QVenemy_0_03", 690);
    // She stands in its path: her skill's invincibility keeps her from being knocked back, so
    // that her own landing sound stays out of the leap's.
    SetPlayer("skill_invincible", 1);
    Step(3);
    ASSERT_EQ(RealOf(imp, "y"), LEAPER_ON_LOWER);
    EndCycleNextStep(imp);
    harness.ClearCalls();
    std::vector<double> xs, frames;
    int steps = 0;
    do
    {
        Step();
        ++steps;
        xs.push_back(Trail(imp, VAR_afterarray_x)[0]);
        frames.push_back(Trail(imp, VAR_afterarray_image)[0]);
        ASSERT_EQ(Trail(imp, VAR_afterarray_index)[0], RealOf(imp, "attack_on") ? IMP_ATTACK_SPRITE : IMP_STAND_SPRITE);
        if (steps == 15)
        {
            EXPECT_NEAR(RealOf(imp, "gravity_C"), -8 + 0.25, 1e-9) << "the take-off";
        }
    } while (RealOf(imp, "attack_on") == 1 && steps < 200);
    ASSERT_EQ(RealOf(imp, "attack_on"), 0) << "it landed";
    EXPECT_TRUE(SoundFrames(100).empty()) << "no take-off sound";
    EXPECT_EQ(SoundFrames(LEAPER_LANDING_SOUND).size(), 1u);
    int rising = 0;
    for (size_t s = 14; s < frames.size(); ++s)
        if (frames[s] == 1) ++rising;
    EXPECT_GE(rising, 31);
    EXPECT_LE(rising, 33);
    // The player is on its right: it dashes right at the walk's 2 pixels a step, until the
    // platform at x 800 is near.
    for (size_t s = 14; s + 1 < xs.size() && xs[s] < 790; ++s)
        EXPECT_EQ(xs[s], 690 + 2 * static_cast<double>(s - 13)) << "step " << s + 1;
    EXPECT_GT(xs.size(), 60u);
    EXPECT_EQ(RealOf(imp, "sprite_index"), IMP_STAND_SPRITE);
}

TEST_F(ImpStage, EnteringPushesTheSurfaceByFourAndLeavingByMinusFourEachWithASplashAndItsSound)
{
    PlayerAwayFromWater();
    const int32_t water = Water(700, 930, 32);
    Step(12);
    harness.ClearCalls();
    const int32_t imp = Leaper("QVenemy_0_03", 730);
    Step();
    ExpectStirred(Surface(water), {{15, 4}}); // the live pool may have run steps since
    EXPECT_EQ(RealOf(imp, "water_object"), harness.ObjectIndex("water_ob"));
    EXPECT_EQ(Made("mizusibuki_maker").size(), 1u);
    Step(12);
    EXPECT_EQ(SoundFrames(LEAPER_SPLASH_SOUND).size(), 1u);

    // The water moves 40 to the right of it: the box no longer overlaps, the exit reads the
    // water's new place.
    SetOf(water, "x", 790);
    SetOf(water, "y", 900);
    Step();
    EXPECT_EQ(RealOf(imp, "watar_in"), 0);
    const std::vector<GameHarnessCall> splashes = Made("mizusibuki_maker");
    ASSERT_EQ(splashes.size(), 2u);
    EXPECT_LE(std::abs(splashes[1].args[0].real - 730), 16);
    EXPECT_GE(splashes[1].args[1].real, 900);
    EXPECT_LE(splashes[1].args[1].real, 916);
    for (double entry : Surface(water))
        EXPECT_GE(entry, 0) << "a column before the surface's start changes nothing: no exit push landed";
    Step(12);
    EXPECT_EQ(SoundFrames(LEAPER_SPLASH_SOUND).size(), 2u);
    EXPECT_EQ(Made("mizusibuki_maker").size(), 2u) << "out of the water nothing more";
}

TEST_F(ImpStage, TheExitSplashTakesTheFirstWatersPlaceAndPushesTheColumnInEveryWater)
{
    PlayerAwayFromWater();
    const int32_t first = Water(700, 930, 32);
    const int32_t second = Water(2000, 500, 40); // far away, a longer surface
    Step();                                     // the live pool's first running step
    const int32_t imp = Leaper("QVenemy_0_03", 730);
    Step();
    ASSERT_EQ(RealOf(imp, "watar_in"), 1);
    // The first water now lies left of the imp, out of its box.
    SetOf(first, "x", 600);
    SetOf(first, "y", 880);
    harness.ClearCalls();
    Step();
    const std::vector<GameHarnessCall> splashes = Made("mizusibuki_maker");
    ASSERT_EQ(splashes.size(), 1u);
    EXPECT_GE(splashes[0].args[1].real, 880);
    EXPECT_LE(splashes[0].args[1].real, 896);
    // Column (730 - 600) / 2 = 65: past the first surface's 32 columns and the second's 40.
    EXPECT_TRUE(Surface(second).empty()) << "out of view the second pool never lays its surface out";
    ExpectStirred(Surface(first), {{15, 4}}); // the live pool may have run steps since
    harness.Destroy(imp);

    // Within both surfaces the column is pushed in both.
    const int32_t again = Leaper("QVenemy_0_03", 730);
    SetOf(first, "x", 700);
    SetOf(first, "y", 930);
    Step();
    ASSERT_EQ(RealOf(again, "watar_in"), 1);
    SetOf(first, "x", 680);
    SetOf(first, "y", 800); // above its box now
    Step();
    // (730 - 680) / 2 = 25; column 15 was pushed again on entering, its first push spread on.
    ExpectStirred(Surface(first), {{15, 4}, {25, -4}}, false);
    EXPECT_TRUE(Surface(second).empty()) << "the write never grows a surface";
}
} // namespace
#endif
