// The leaping cat on the test stage: its record, the end of its decision cycle and the leap
// box, the crouch, take-off, dash and landing with their sounds and frames, the afterimages of
// the leap, the splash into water and the bad inputs: columns outside the surface, a position
// that is not a number, the trail's bound.
#include <cmath>
#include <vector>

#include "tests/game/objects/enemies/LeaperStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double CAT_ATTACK_SPRITE = 257, CAT_STAND_SPRITE = 255;
constexpr double CAT_TAKE_OFF_SOUND = 100;

class CatStage : public LeaperStage
{
};

TEST_F(CatStage, ItsRecordHoldsTheCatsStats)
{
    const int32_t cat = harness.Create("QVenemy_0_02", 780, LEAPER_ON_LOWER, 500);
    EXPECT_EQ(RealOf(cat, "enemy_hp"), 20);
    EXPECT_EQ(RealOf(cat, "enemy_id"), 2);
    EXPECT_EQ(RealOf(cat, "enemy_atk"), 18);
    EXPECT_EQ(RealOf(cat, "experience"), 2);
    EXPECT_EQ(Of(cat, "enemy_name"), GameHarnessValue("nekomata"));
    EXPECT_GE(RealOf(cat, "enemy_mp"), 5.7);
    EXPECT_LE(RealOf(cat, "enemy_mp"), 6.2);
    EXPECT_EQ(RealOf(cat, "gravity_P"), 0.37);
    for (const auto& [name, value] : {std::pair{"stand", 255.0}, {"run", 256.0}, {"attack", 257.0},
                                      {"move_speed", 2.0}, {"player_distance", 64.0}, {"gravity_MAX", 8.0}})
        EXPECT_EQ(RealOf(cat, name), value) << name;
    EXPECT_EQ(Trail(cat, VAR_afterarray_x), std::vector<double>{0});
    EXPECT_EQ(Of(cat, "water_object"), GameHarnessValue()) << "only the imp keeps its water";
}

TEST_F(CatStage, AtTheCycleEndItLeapsOnlyWithThePlayerInItsBoxAndTheClockRestartsEitherWay)
{
    const double px = PlayerReal("x"), py = PlayerReal("y");
    // The player `above` pixels higher than she stands, in the air at the cycle's end.
    struct
    {
        double x, above;
        bool leaps;
    } const cases[] = {{px + 191, 0, true}, {px + 192, 0, false}, {px + 60, 0, true}, {px + 60, 100, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.x);
        SCOPED_TRACE(c.above);
        const int32_t cat = Leaper("QVenemy_0_02", c.x);
        Step(3);
        EndCycleNextStep(cat);
        if (c.above != 0) SetPlayer("y", py - c.above);
        Step();
        SetPlayer("y", py);
        EXPECT_EQ(RealOf(cat, "attack_on"), c.leaps ? 1 : 0);
        EXPECT_EQ(RealOf(cat, "system_count"), 0);
        const double delay = RealOf(cat, "system_random");
        EXPECT_EQ(delay, std::nearbyint(delay));
        EXPECT_GE(delay, 0);
        EXPECT_LE(delay, 15);
        if (c.leaps)
        {
            // A second cycle end during the leap starts nothing new.
            Step(3);
            SetOf(cat, "system_count", 200);
            Step();
            EXPECT_EQ(RealOf(cat, "attack_count"), 5);
            EXPECT_EQ(RealOf(cat, "system_count"), 0);
        }
        harness.Destroy(cat);
    }
}

TEST_F(CatStage, ItCrouchesFifteenStepsTakesOffWithASoundDashesEightPixelsAndLandsWithASound)
{
    const int32_t cat = Leaper("QVenemy_0_02", 780);
    Step(3);
    ASSERT_EQ(RealOf(cat, "y"), LEAPER_ON_LOWER);
    EndCycleNextStep(cat);
    harness.ClearCalls();
    std::vector<double> xs, frames, falls;
    std::vector<int64_t> stepFrames;
    int steps = 0;
    do
    {
        Step();
        ++steps;
        xs.push_back(Trail(cat, VAR_afterarray_x)[0]);
        frames.push_back(Trail(cat, VAR_afterarray_image)[0]);
        falls.push_back(RealOf(cat, "gravity_C"));
        stepFrames.push_back(harness.Frame());
        ASSERT_EQ(Trail(cat, VAR_afterarray_index)[0], RealOf(cat, "attack_on") ? CAT_ATTACK_SPRITE : CAT_STAND_SPRITE);
    } while (RealOf(cat, "attack_on") == 1 && steps < 100);
    ASSERT_EQ(RealOf(cat, "attack_on"), 0) << "it landed";
    for (int s = 0; s < 14; ++s)
    {
        EXPECT_EQ(frames[s], 0) << "crouching, step " << s + 1;
        EXPECT_EQ(xs[s], 780) << "step " << s + 1;
    }
    // The take-off in the leap's 15th step: -4, then gravity's first 0.37.
    EXPECT_NEAR(falls[14], -4 + 0.37, 1e-9);
    EXPECT_EQ(RealOf(cat, "left_dash"), 0) << "the landing clears the dash";
    EXPECT_EQ(SoundFrames(CAT_TAKE_OFF_SOUND), std::vector<int64_t>{stepFrames[14]});
    EXPECT_EQ(xs[14], 772);
    for (size_t s = 15; s < xs.size() && xs[s] - 8 > 680; ++s)
        EXPECT_EQ(xs[s], xs[s - 1] - 8) << "dashing, step " << s + 1;
    EXPECT_EQ(frames[14], 1) << "rising from the take-off";
    for (size_t s = 15; s + 1 < frames.size(); ++s)
        EXPECT_EQ(frames[s], falls[s - 1] < 0 ? 1 : 2) << "rising 1, falling 2, step " << s + 1;
    EXPECT_EQ(SoundFrames(LEAPER_LANDING_SOUND), std::vector<int64_t>{stepFrames.back()});
    EXPECT_EQ(RealOf(cat, "sprite_index"), CAT_STAND_SPRITE);
    EXPECT_EQ(RealOf(cat, "y"), LEAPER_ON_LOWER);
    EXPECT_GT(steps, 20);
}

TEST_F(CatStage, TheAfterimagesShowOnlyRecordedLeapStepsAtEntriesFifteenTenAndFive)
{
    const int32_t cat = Leaper("QVenemy_0_02", 780);
    EndCycleNextStep(cat); // its first step ends a cycle: the leap starts with the trail
    for (int k = 1; k <= 18; ++k)
    {
        harness.ClearCalls();
        Step();
        ASSERT_EQ(RealOf(cat, "attack_on"), 1) << k;
        std::vector<double> alphas;
        for (const GameHarnessCall& call : harness.Calls("draw_sprite_ext"))
            if (call.args.size() == 9 && call.args[0].real == CAT_ATTACK_SPRITE && call.args[8].real < 1)
            {
                alphas.push_back(call.args[8].real);
                const int n = call.args[8].real == 0.25 ? 15 : call.args[8].real == 0.5 ? 10 : 5;
                EXPECT_EQ(call.args[2].real, Trail(cat, VAR_afterarray_x)[n]) << k;
                EXPECT_EQ(call.args[3].real, Trail(cat, VAR_afterarray_y)[n]) << k;
                EXPECT_EQ(call.args[4].real, Trail(cat, VAR_afterarray_xscale)[n]) << k;
                EXPECT_EQ(call.args[5].real, 1);
            }
        std::vector<double> expected;
        for (const auto& [n, alpha] : {std::pair{15, 0.25}, {10, 0.5}, {5, 0.75}})
            if (k > n) expected.push_back(alpha);
        EXPECT_EQ(alphas, expected) << "step " << k;
    }
    EXPECT_EQ(Trail(cat, VAR_afterarray_x).size(), 16u);
}

TEST_F(CatStage, EnteringWaterSplashesOnceAndLeavingIsSilent)
{
    PlayerAwayFromWater();
    const int32_t water = Water(700, 930, 32);
    Step(12); // the sound manager is idle
    harness.ClearCalls();
    const int32_t cat = Leaper("QVenemy_0_02", 730);
    Step();
    ExpectStirred(Surface(water), {{15, 2}}); // the live pool may have run steps since
    std::vector<GameHarnessCall> splashes = Made("mizusibuki_maker");
    ASSERT_EQ(splashes.size(), 1u);
    EXPECT_LE(std::abs(splashes[0].args[0].real - 730), 16);
    EXPECT_GE(splashes[0].args[1].real, 930);
    EXPECT_LE(splashes[0].args[1].real, 946);
    EXPECT_EQ(splashes[0].args[2].real, 0);
    EXPECT_EQ(RealOf(cat, "watar_in"), 1);
    Step(12);
    EXPECT_EQ(Made("mizusibuki_maker").size(), 1u) << "staying in gives none";
    EXPECT_EQ(SoundFrames(LEAPER_SPLASH_SOUND).size(), 1u);

    SetOf(water, "x", 100); // the water goes away
    Step();
    EXPECT_EQ(RealOf(cat, "watar_in"), 0);
    EXPECT_EQ(Made("mizusibuki_maker").size(), 1u);
    Step(12);
    EXPECT_EQ(SoundFrames(LEAPER_SPLASH_SOUND).size(), 1u);
    SetOf(water, "x", 700);
    Step();
    EXPECT_EQ(Made("mizusibuki_maker").size(), 2u) << "re-entering splashes again";
}

TEST_F(CatStage, AColumnOutsideTheSurfaceChangesNothingAndNeverGrowsIt)
{
    struct
    {
        double catX, waterX;
        int columns;
        int pushed; // the column set to 2, -1 none
    } const cases[] = {
        {730, 740, 32, -1}, // 10 left of the water: column -5
        {739, 740, 32, 0},  // 1 left: -0.5 becomes column 0
        {730, 700, 4, -1},  // column 15 of a four-column surface
        {730, 700, 16, 15}, // the last column
        {730, 700, 1, -1},  // a surface of one point
    };
    PlayerAwayFromWater();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.catX - c.waterX + 1000 * c.columns);
        const int32_t water = Water(c.waterX, 930, c.columns);
        Step(); // the live pool lays its surface out
        const int32_t cat = Leaper("QVenemy_0_02", c.catX);
        harness.ClearCalls();
        Step();
        EXPECT_EQ(Made("mizusibuki_maker").size(), 1u);
        const std::vector<double> surface = Surface(water);
        EXPECT_EQ(surface.size(), static_cast<size_t>(c.columns));
        if (c.pushed >= 0)
            ExpectStirred(surface, {{static_cast<size_t>(c.pushed), 2}}); // the live pool may have run steps since
        else
            EXPECT_EQ(surface, std::vector<double>(c.columns, 0));
        harness.Destroy(cat);
        harness.Destroy(water);
    }
}

TEST_F(CatStage, APositionThatIsNotANumberIsNeverSolidAndNeverHangs)
{
    for (const char* axis : {"x", "y"})
    {
        SCOPED_TRACE(axis);
        const int32_t cat = Leaper("QVenemy_0_02", 780);
        Step(3);
        SetOf(cat, "attack_on", 1);
        SetOf(cat, "attack_count", 20);
        SetOf(cat, "gravity_C", -3); // rising: the ceiling is probed too
        SetOf(cat, "left_dash", 1);
        SetOf(cat, axis, std::nan(""));
        Step(5);
        EXPECT_TRUE(std::isnan(RealOf(cat, axis)));
        EXPECT_TRUE(Alive(cat));
        harness.Destroy(cat);
    }
}

TEST_F(CatStage, WithTimeStoppedTheLeapHoldsAndRecordsNothingThenGoesOn)
{
    const int32_t cat = Leaper("QVenemy_0_02", 780);
    Step(3);
    EndCycleNextStep(cat);
    Step(17); // airborne, two steps after the take-off
    const double x = RealOf(cat, "x"), y = RealOf(cat, "y"), fall = RealOf(cat, "gravity_C");
    const size_t recorded = Trail(cat, VAR_afterarray_x).size();
    ASSERT_EQ(RealOf(cat, "left_dash"), 1);
    SetPlayer("pause", 1);
    Step(5);
    EXPECT_EQ(RealOf(cat, "x"), x);
    EXPECT_EQ(RealOf(cat, "y"), y);
    EXPECT_EQ(RealOf(cat, "gravity_C"), fall);
    EXPECT_EQ(RealOf(cat, "attack_count"), 17);
    EXPECT_EQ(Trail(cat, VAR_afterarray_x).size(), recorded);
    SetPlayer("pause", 0);
    Step();
    EXPECT_EQ(RealOf(cat, "x"), x - 8);
    EXPECT_EQ(RealOf(cat, "attack_count"), 18);
}

TEST_F(CatStage, ACeilingPushesItDownAtMostEightPixelsAStep)
{
    // Rising at 3 with its head in the platform's underside (x 800 to 895, y 928 to 959) and
    // its feet on the floor: the ceiling's 16 half-pixel passes push it down 8, into the
    // floor, whose own 16 passes lift it back onto its top. Without a ceiling it rises.
    struct
    {
        double x;
        double y, fall;
    } const cases[] = {{850, LEAPER_ON_LOWER, 0}, {750, LEAPER_ON_LOWER - 3, -3 + 0.37}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.x);
        const int32_t cat = Leaper("QVenemy_0_02", c.x);
        SetOf(cat, "gravity_C", -3);
        Step();
        EXPECT_EQ(RealOf(cat, "y"), c.y);
        EXPECT_NEAR(RealOf(cat, "gravity_C"), c.fall, 1e-9);
        EXPECT_EQ(RealOf(cat, "x"), c.x);
        harness.Destroy(cat);
    }
}

TEST_F(CatStage, InItsDeathStepItStillRunsItsStepOnceAndIsGone)
{
    PlayerAwayFromWater();
    const int32_t water = Water(700, 930, 32);
    Step(); // the live pool lays its surface out
    const int32_t cat = Leaper("QVenemy_0_02", 730);
    SetOf(cat, "enemy_hp", 0);
    harness.ClearCalls();
    Step();
    EXPECT_FALSE(Alive(cat));
    EXPECT_EQ(Made("bomb_maker").size(), 1u);
    EXPECT_EQ(Made("mizusibuki_maker").size(), 1u) << "the rest of the step ran after the death";
    ExpectStirred(Surface(water), {{15, 2}}); // the live pool may have run steps since
}
} // namespace
#endif
