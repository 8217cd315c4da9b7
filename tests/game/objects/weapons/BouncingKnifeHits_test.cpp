// The bouncing knife's sweeps on the test stage (the circle at 1.7 times the attack, the path
// along the leg at half of it, each resting three steps; none in stopped time or from `life`
// 60) and its beam (ten segments, their colours and widths; none in the fall).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/game/objects/weapons/BouncingKnifeStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// The tests read the sweeps from outside: damage from the enemy's `enemy_hp`, the beam from the
// recorded draw calls.
class BouncingHitsStage : public BouncingKnifeStage
{
  protected:
    // The steps (counted from 1) in which the enemy lost hit points, over `steps` steps.
    std::vector<int> BouncingHitSteps(int32_t enemy, int steps)
    {
        // A step counts as a hit when `enemy_hp` is lower after it than before it. Two sweeps
        // landing in the same step therefore give one entry, and the tests that tell them apart
        // compare the total loss instead.
        std::vector<int> hit;
        double hp = RealOf(enemy, "enemy_hp");
        for (int i = 1; i <= steps; ++i)
        {
            Step();
            const double now = RealOf(enemy, "enemy_hp");
            if (now < hp) hit.push_back(i);
            hp = now;
        }
        return hit;
    }
    // The index a list made and freed at once takes: the same before and after a step that
    // freed every list it made.
    double BouncingFreeListIndex()
    {
        // The probe list is destroyed straight away so that taking a reading does not itself shift
        // the next one. A list left behind by a step would hold its index, and a later probe would
        // get another.
        const double list = harness.Call("ds_list_create").real;
        harness.Call("ds_list_destroy", {list});
        return list;
    }
};

TEST_F(BouncingHitsStage, TheCircleDeals1Point7TimesTheAttackAndRestsThreeSteps)
{
    // Slow enough to keep the enemy in the circle; 20 pixels below the path, off its line.
    harness.SetGlobal("slow_speed", 0.1);
    const double power = PlayerReal("atk_power");
    ASSERT_GT(power, 0);
    // At a tenth of the speed the knife moves 1 pixel a step, so twelve steps take it from x 995
    // to 1007, past an enemy at 1000.
    const int32_t enemy = BouncingEnemy(1000, 900);
    const int32_t knife = BouncingKnife(995, 878, 90);
    const std::vector<int> hits = BouncingHitSteps(enemy, 12);
    // A hit is followed by three resting steps: hit in 1, rest in 2 to 4, hit again in 5, then in
    // 9. The next would come in step 13, outside the twelve, so the loss is three hits.
    EXPECT_EQ(hits, (std::vector<int>{1, 5, 9}));
    EXPECT_NEAR(RealOf(enemy, "enemy_hp"), 100 - 3 * power * 1.7, 1e-9);
    EXPECT_EQ(RealOf(enemy, "damage_type"), 2);
    const std::vector<GameHarnessCall> numbers = Made("counter_object");
    ASSERT_EQ(numbers.size(), 3u);
    EXPECT_NEAR(RealOf(static_cast<int32_t>(numbers[0].result.real), "counter_val"), power * 1.7, 1e-9);
    EXPECT_EQ(Made("impact_effect").size(), 3u);
    EXPECT_EQ(RealOf(knife, "interval_count2"), 0) << "the path never hit";
}

TEST_F(BouncingHitsStage, ThePathDealsHalfTheAttackOnce10PixelsFromTheLegsStart)
{
    const double power = PlayerReal("atk_power");
    const int32_t knife = BouncingKnife(700, 880, 90);
    // Ten steps at 10 pixels bring the knife from 700 to 800. The enemy is made after that, 60
    // pixels back on the leg already flown, so the loss can be put down to the path alone.
    Step(10);
    ASSERT_NEAR(RealOf(knife, "x"), 800, 1e-6);
    // Behind the knife on its leg, out of the circle.
    const int32_t enemy = BouncingEnemy(740, 880);
    const std::vector<int> hits = BouncingHitSteps(enemy, 9);
    EXPECT_EQ(hits, (std::vector<int>{1, 5, 9}));
    EXPECT_NEAR(RealOf(enemy, "enemy_hp"), 100 - 3 * power * 0.5, 1e-9);
    EXPECT_EQ(RealOf(enemy, "damage_type"), 2);
}

TEST_F(BouncingHitsStage, BothSweepsHitAnEnemyOnTheLegInTheCircleButThePathWaitsFor10Pixels)
{
    const double power = PlayerReal("atk_power");
    struct
    {
        // At full speed the first step covers 10 pixels, so circle and path both land: 1.7 + 0.5 =
        // 2.2 times the attack. At half speed it covers 5, the path is not yet due, and 1.7
        // remains.
        double slow, factor;
    } const cases[] = {{1, 1.7 + 0.5}, {0.5, 1.7}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.slow);
        harness.SetGlobal("slow_speed", c.slow);
        const int32_t enemy = BouncingEnemy(905, 800);
        const int32_t knife = BouncingKnife(900, 800, 90);
        Step();
        EXPECT_NEAR(RealOf(knife, "x"), 900 + 10 * c.slow, 1e-3);
        EXPECT_NEAR(RealOf(enemy, "enemy_hp"), 100 - power * c.factor, 1e-9);
        // Both go before the next case, whose knife and enemy are made at the same places and
        // would otherwise meet the old ones.
        harness.Destroy(knife);
        harness.Destroy(enemy);
    }
}

TEST_F(BouncingHitsStage, TheSweepsListsDieInTheStepThatBuiltThem)
{
    const double before = BouncingFreeListIndex();
    const double power = PlayerReal("atk_power");
    const int32_t enemy = BouncingEnemy(905, 800);
    BouncingKnife(900, 800, 90);
    Step();
    // A loss of 2.2 times the attack shows that both sweeps ran. Without this check the index
    // comparison would also pass if no list had been made.
    ASSERT_NEAR(RealOf(enemy, "enemy_hp"), 100 - power * 2.2, 1e-9) << "both sweeps built a list";
    EXPECT_EQ(BouncingFreeListIndex(), before);
}

TEST_F(BouncingHitsStage, NeitherSweepHitsInStoppedTimeNorFromLife60NorThroughTheHitWindow)
{
    // Invincible 2 and 11 pixels outside the view are passed over.
    const int32_t guarded = BouncingEnemy(1000, 880, 2);
    const int32_t outside = BouncingEnemy(1000, viewTop - 11);
    BouncingKnife(990, 880, 90);
    BouncingKnife(990, viewTop - 11, 90);
    Step(2);
    EXPECT_EQ(RealOf(guarded, "enemy_hp"), 100);
    EXPECT_EQ(RealOf(outside, "enemy_hp"), 100);

    StopTime();
    // A fatal assertion inside a helper returns from the helper alone, so the test has to leave by
    // itself.
    if (HasFatalFailure()) return;
    const int32_t enemy = BouncingEnemy(1100, 800);
    BouncingKnife(1095, 800, 90);
    Step(5);
    EXPECT_EQ(RealOf(enemy, "enemy_hp"), 100) << "stopped time";
}

TEST_F(BouncingHitsStage, TheFallHitsUntilLife60AndNotAfter)
{
    const int32_t knife = BouncingKnife(690, 850, 90);
    ASSERT_TRUE(harness.RunUntil([&] { return RealOf(knife, "life") == 1; }, 200, "the fall"));
    ASSERT_TRUE(harness.RunUntil([&] { return RealOf(knife, "life") == 58; }, 80, "life 58"));
    const int32_t early = BouncingEnemy(RealOf(knife, "x") + 3, RealOf(knife, "y"));
    Step();
    ASSERT_EQ(RealOf(knife, "life"), 59);
    EXPECT_LT(RealOf(early, "enemy_hp"), 100) << "the 59th falling step still sweeps";
    harness.Destroy(early);
    // A fresh enemy starts again from 100 hit points. The sweep at life 59 rests through 60 to 62
    // and would be due again at 63, so four steps reach past the rest and a missing hit is not
    // just the interval.
    const int32_t late = BouncingEnemy(RealOf(knife, "x") + 3, RealOf(knife, "y"));
    Step(4);
    EXPECT_EQ(RealOf(late, "enemy_hp"), 100) << "none from life 60";
}

TEST_F(BouncingHitsStage, TheBeamIsTenSegmentsOfACoreAndTwoEdgesAndNoneInTheFall)
{
    const int32_t knife = BouncingKnife(900, 850, 90);
    Step();
    // The leg is now 10 pixels long, which makes each of the ten segments 1 pixel.
    ASSERT_EQ(RealOf(knife, "x"), 910);
    // The knife's own calls of the frame, from its first segment's alpha to its draw_self.
    std::vector<GameHarnessCall> calls;
    for (const GameHarnessCall& call : harness.Calls())
        if (call.frame == harness.Frame()) calls.push_back(call);
    size_t first = 0;
    while (first < calls.size() &&
           !(calls[first].name == "draw_line_width" && calls[first].args.at(0).real == 900 &&
             calls[first].args.at(1).real == 850))
        ++first;
    // This also keeps the subtraction below from wrapping round, as `first` is unsigned. If no
    // core line was found, `first` equals the size and the next assertion stops the test.
    ASSERT_GE(first, 2u) << "the first core line, after its alpha and colour";
    first -= 2;
    // Five calls a segment (alpha, colour, three lines) and three closing calls make 53. They are
    // read through plain pointers below, so the length must be checked first.
    ASSERT_GE(calls.size(), first + 10 * 5 + 3);
    struct
    {
        int r, g, b;
    } const colours[] = {{39, 0, 12},  {60, 1, 20},  {82, 2, 28},  {103, 3, 36}, {125, 4, 44},
                         {147, 5, 52}, {168, 6, 60}, {190, 7, 68}, {211, 8, 76}, {233, 9, 84}};
    for (int i = 0; i < 10; ++i)
    {
        SCOPED_TRACE(i);
        const GameHarnessCall* segment = &calls[first + 5 * i];
        ASSERT_EQ(segment[0].name, "draw_set_alpha");
        EXPECT_NEAR(segment[0].args.at(0).real, 0.5 + 0.05 * i, 1e-9);
        ASSERT_EQ(segment[1].name, "draw_set_colour");
        // Red sits in the low byte and blue in the high one: the first segment's 39, 0, 12 gives
        // 39 + 12 * 65536 = 786471.
        EXPECT_EQ(segment[1].args.at(0).real, colours[i].r + colours[i].g * 256 + colours[i].b * 65536);
        // The core from 900 + i to 901 + i, width 7; the edges 8 pixels above and below, width 2.
        const double widths[] = {7, 2, 2}, offsets[] = {0, -8, 8};
        for (int line = 0; line < 3; ++line)
        {
            const std::vector<GameHarnessValue>& a = segment[2 + line].args;
            ASSERT_EQ(segment[2 + line].name, "draw_line_width");
            EXPECT_NEAR(a.at(0).real, 900 + i, 1e-9);
            EXPECT_NEAR(a.at(1).real, 850 + offsets[line], 1e-9);
            EXPECT_NEAR(a.at(2).real, 901 + i, 1e-9);
            EXPECT_NEAR(a.at(3).real, 850 + offsets[line], 1e-9);
            EXPECT_EQ(a.at(4).real, widths[line]);
        }
    }
    // Ten segments of five calls put the closing calls at offset 50. Alpha and colour are back at
    // 1 and white before the knife draws itself.
    const GameHarnessCall* tail = &calls[first + 50];
    EXPECT_EQ(tail[0].name, "draw_set_alpha");
    EXPECT_EQ(tail[0].args.at(0).real, 1);
    EXPECT_EQ(tail[1].name, "draw_set_colour");
    EXPECT_EQ(tail[1].args.at(0).real, 16777215);
    EXPECT_EQ(tail[2].name, "draw_self");
    // A knife still in flight would add its own core lines to the count below.
    harness.Destroy(knife);

    // In the fall only the knife is drawn.
    const int32_t falling = BouncingKnife(690, 850, 90);
    ASSERT_TRUE(harness.RunUntil([&] { return RealOf(falling, "life") == 1; }, 200, "the fall"));
    Step();
    size_t lines = 0, selves = 0;
    for (const GameHarnessCall& call : harness.Calls())
        if (call.frame == harness.Frame())
        {
            lines += call.name == "draw_line_width" && call.args.at(4).real == 7 ? 1 : 0;
            selves += call.name == "draw_self" ? 1 : 0;
        }
    EXPECT_EQ(lines, 0u);
    EXPECT_GE(selves, 1u);
}
TEST_F(BouncingHitsStage, DuringTheFlashTheBeamLosesASeventhAStepFromItsTail)
{
    const int32_t knife = BouncingKnife(1150, 880, 90);
    ASSERT_TRUE(harness.RunUntil([&] { return RealOf(knife, "bound") == 1; }, 20, "the reflection"));
    // The position is read once, at the reflection, and serves all six steps: the knife stays
    // there during the flash while the beam shortens towards it.
    const double sx = RealOf(knife, "start_x"), x = RealOf(knife, "x");
    ASSERT_EQ(sx, 1150) << "the finished leg's start";
    for (int count = 1; count <= 6; ++count)
    {
        SCOPED_TRACE(count);
        Step();
        ASSERT_EQ(RealOf(knife, "bound_anim_count"), count);
        std::vector<GameHarnessCall> cores;
        // Width 7 at the knife's own height picks out the core lines and leaves out the edges 8
        // pixels above and below.
        for (const GameHarnessCall& call : harness.Calls("draw_line_width"))
            if (call.frame == harness.Frame() && call.args.at(4).real == 7 && call.args.at(1).real == 880)
                cores.push_back(call);
        ASSERT_EQ(cores.size(), 10u);
        // The tail moves on by a seventh of the leg a step: at count 3 it starts three sevenths
        // along, and at count 6 a seventh is left, still drawn as ten segments.
        EXPECT_NEAR(cores.front().args[0].real, sx + (x - sx) / 7 * count, 1e-3);
        EXPECT_NEAR(cores.back().args[2].real, x, 1e-3) << "the beam still ends at the knife";
    }
}
} // namespace
#endif
