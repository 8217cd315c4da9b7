// The play-once effects on the test stage: how many steps each lasts at normal speed and in
// slow motion, the pause that freezes them (but not the item sparkle, which keeps rising),
// a sprite without frames, and the hit mark's look in the Chinese edition.
#include <gtest/gtest.h>

#include "tests/game/objects/effects/EffectStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class AnimateOnceStage : public EffectStage
{
  protected:
    void SetUp() override { BootEffects(); }
};

TEST_F(AnimateOnceStage, EachEffectEndsInTheStepItsFramePositionReachesTheEnd)
{
    // The stand-in's effect sprites have 4 frames at half a frame a step. The first advance,
    // before the first step, runs at the object's speed 1 whatever the slow-motion rate.
    struct
    {
        const char* object;
        double slow;
        int steps;
    } const cases[] = {
        {"smoke", 1, 7},
        {"smoke", 0.5, 13},
        {"sunabokori_ob", 1, 6},
        {"sunabokori_ob", 0.5, 11},
        {"bomb", 1, 7},
        {"big_bomb", 0.5, 13},
        {"arrow_ring", 1, 7},
        {"arrow_ring_big", 0.5, 13},
        {"thunder_effect", 1, 7},
        {"pemrith_bullet_ring_ob", 0.5, 13},
        {"damage", 0.5, 13},
        // These keep their own speed in slow motion.
        {"vertical_thunder", 0.5, 7},
        {"knife_stick_ob", 0.5, 7},
        {"item_particle_object", 0.5, 7},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.object) + " at " + std::to_string(c.slow));
        harness.SetGlobal("slow_speed", c.slow);
        const int32_t effect = harness.Create(c.object, 900, 800, 500);
        ASSERT_EQ(harness.Call("sprite_get_number", {Of(effect, "sprite_index")}).real, 4);
        EXPECT_EQ(StepsUntilGone(effect, 40), c.steps);
    }
}

TEST_F(AnimateOnceStage, ThePauseFreezesTheEffectsButTheSparkleRisesOn)
{
    const int32_t smoke = harness.Create("smoke", 900, 800);
    Step(2);
    SetPaused(true);
    const double frame = RealOf(smoke, "image_index");
    const int32_t sparkle = harness.Create("item_particle_object", 900, 800, 110);
    for (int step = 1; step <= 3; ++step)
    {
        Step();
        EXPECT_NEAR(RealOf(sparkle, "y"), 800 - 1.5 * step, 1e-9) << step;
    }
    EXPECT_EQ(StepsUntilGone(sparkle, 10), 4) << "the sparkle plays its 7 steps through the pause";
    const int32_t blast = harness.Create("end_big_bomb", 900, 800, 110);
    EXPECT_LT(StepsUntilGone(blast, 40), 40) << "the ending's blast plays through the pause too";
    Step(5);
    EXPECT_TRUE(Alive(smoke));
    EXPECT_EQ(RealOf(smoke, "image_index"), frame);
    EXPECT_EQ(RealOf(smoke, "image_speed"), 0);
    SetPaused(false);
    EXPECT_EQ(RealOf(smoke, "image_speed"), 1) << "the speed comes back";
    EXPECT_LE(StepsUntilGone(smoke, 10), 5);
}

TEST_F(AnimateOnceStage, AnEffectWithoutFramesEndsAtOnceAndOneThatDoesNotAnimateStays)
{
    const int32_t empty = harness.Create("smoke", 900, 800);
    SetOf(empty, "sprite_index", -1);
    EXPECT_EQ(StepsUntilGone(empty, 5), 1);
    const int32_t still = harness.Create("knife_stick_ob", 900, 800);
    SetOf(still, "image_speed", 0);
    Step(30);
    EXPECT_TRUE(Alive(still));
}

TEST_F(AnimateOnceStage, TheHitMarkShowsTheChineseLookFromItsFirstStep)
{
    for (bool chinese : {false, true})
    {
        harness.SetGlobal("steam_china", chinese ? 1 : 0);
        const int32_t mark = harness.Create("damage", 900, 800);
        const double own = RealOf(mark, "sprite_index");
        EXPECT_NE(own, 223);
        Step();
        EXPECT_EQ(RealOf(mark, "sprite_index"), chinese ? 223 : own) << chinese;
        harness.Destroy(mark);
    }
}
} // namespace
#endif
