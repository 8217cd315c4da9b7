// The weapon's spark on the test stage: the three line sparks of its first step, which the
// full graphics level and a count of at most 7 alive allow, thrown after a pause that held
// it, and a length that slow motion does not change.
#include <gtest/gtest.h>

#include "tests/game/objects/effects/EffectStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// Makes the weapon's spark under different graphics levels, particle counts, pauses and speeds,
// and counts the particles it throws. The count comes from the recorded creation calls, so a
// particle that has already gone is still seen. The recording has to be cleared just before the
// spark under test is made, or earlier creations would be counted with it.
class ImpactEffectStage : public EffectStage
{
  protected:
    void SetUp() override { BootEffects({"instance_create_depth"}); }

    // The recorded creations of sparks: their (x, y, depth).
    std::vector<GameHarnessCall> SparksMade()
    {
        std::vector<GameHarnessCall> made;
        for (const GameHarnessCall& call : harness.Calls("instance_create_depth"))
            if (call.args.size() == 4 && call.args[3].real == harness.ObjectIndex("particle"))
                made.push_back(call);
        return made;
    }
};

TEST_F(ImpactEffectStage, ItThrowsThreeSparksAtFullGraphicsWhileAtMostSevenAreAlive)
{
    struct
    {
        // Level 0 is the full graphics. The counts 7 and 8 stand on either side of the limit, and
        // levels 1 and 2 throw nothing even with none alive.
        int level, alive, made;
    } const cases[] = {{0, 0, 3}, {0, 7, 3}, {0, 8, 0}, {1, 0, 0}, {2, 0, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "level " << c.level << ", alive " << c.alive);
        // Particles left from the case before would add to the number alive and spoil the limit.
        DestroyAll("particle");
        harness.SetGlobal("graphic_level", c.level);
        for (int i = 0; i < c.alive; ++i)
            harness.Create("particle", 700, 700);
        harness.ClearCalls();
        const int32_t spark = harness.Create("impact_effect", 900, 800, -20);
        Step();
        EXPECT_EQ(RealOf(spark, "first_on"), 1);
        EXPECT_EQ(SparksMade().size(), static_cast<size_t>(c.made));
        for (const GameHarnessCall& call : SparksMade())
        {
            EXPECT_LE(std::abs(call.args[0].real - 900), 32);
            EXPECT_LE(std::abs(call.args[1].real - 800), 32);
            EXPECT_EQ(call.args[2].real, -20) << "at the spark's own depth";
        }
        Step(3);
        // The recording still holds the first step, so an unchanged total means that three more
        // steps threw nothing.
        EXPECT_EQ(SparksMade().size(), static_cast<size_t>(c.made)) << "the first step only";
        harness.Destroy(spark);
    }
}

TEST_F(ImpactEffectStage, SparksKeepTheirDefaults)
{
    harness.SetGlobal("graphic_level", 0);
    harness.Create("impact_effect", 900, 800);
    Step();
    for (int32_t spark : Instances("particle"))
    {
        EXPECT_EQ(RealOf(spark, "set_wide"), 1);
        EXPECT_EQ(RealOf(spark, "set_color1"), harness.Call("make_colour_rgb", {248, 248, 248}).real);
    }
    // Without this count the loop above would pass with no particles at all.
    EXPECT_EQ(Count("particle"), 3);
}

TEST_F(ImpactEffectStage, MadeDuringAPauseItThrowsThemAfterThePause)
{
    harness.SetGlobal("graphic_level", 0);
    SetPaused(true);
    harness.ClearCalls();
    const int32_t spark = harness.Create("impact_effect", 900, 800);
    Step(5);
    EXPECT_TRUE(SparksMade().empty());
    EXPECT_EQ(RealOf(spark, "first_on"), 0);
    SetPaused(false);
    // No step is asked for in between: the throw has to be done by the time SetPaused returns.
    EXPECT_EQ(SparksMade().size(), 3u);
}

TEST_F(ImpactEffectStage, SlowMotionDoesNotLengthenIt)
{
    for (double slow : {1.0, 0.5})
    {
        harness.SetGlobal("slow_speed", slow);
        const int32_t spark = harness.Create("impact_effect", 900, 800);
        // A life scaled by the speed would take about twice as many steps at 0.5.
        EXPECT_EQ(StepsUntilGone(spark, 40), 7) << slow;
    }
}
} // namespace
#endif
