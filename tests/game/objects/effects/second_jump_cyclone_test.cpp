// The second jump's whirl on the test stage: its start look, the loop of its first sprite for
// at least 10 time-scaled steps (20 in slow motion), the switch at a loop's end, its end with
// the second sprite's last frame, and a whirl of another sprite that stays.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/objects/effects/EffectStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class SecondJumpWhirlStage : public EffectStage
{
  protected:
    void SetUp() override { BootEffects(); }

    int32_t Whirl() { return harness.Create("second_jump_cyclone", 900, 780, -1); }
};

TEST_F(SecondJumpWhirlStage, ItStartsFlatWithARandomWidthAndStartFrame)
{
    for (int i = 0; i < 8; ++i)
    {
        const int32_t whirl = Whirl();
        EXPECT_EQ(RealOf(whirl, "sprite_index"), 620);
        EXPECT_EQ(RealOf(whirl, "count"), 0);
        EXPECT_EQ(RealOf(whirl, "image_yscale"), 0.25);
        EXPECT_GE(RealOf(whirl, "image_xscale"), 0.3);
        EXPECT_LE(RealOf(whirl, "image_xscale"), 0.5);
        const double frame = RealOf(whirl, "image_index");
        EXPECT_EQ(frame, std::floor(frame));
        EXPECT_GE(frame, 0);
        EXPECT_LE(frame, 7);
        harness.Destroy(whirl);
    }
}

TEST_F(SecondJumpWhirlStage, ItLoopsTenScaledStepsThenEndsAtTheEndOfALoop)
{
    // Both sprites have 8 frames in the stand-in: the switch keeps the frame, so the whirl
    // switches and ends in the same step.
    for (double slow : {1.0, 0.5})
    {
        SCOPED_TRACE(slow);
        harness.SetGlobal("slow_speed", slow);
        const int32_t whirl = Whirl();
        const double last = RealOf(whirl, "image_number") - 0.5;
        const int minimum = static_cast<int>(10 / slow);
        int steps = 0;
        double frame = RealOf(whirl, "image_index"), advance = 0;
        bool ended = false;
        while (steps < 200)
        {
            Step();
            ++steps;
            if (!Alive(whirl))
            {
                ended = true;
                break;
            }
            const double now = RealOf(whirl, "image_index");
            EXPECT_EQ(RealOf(whirl, "sprite_index"), 620) << steps;
            EXPECT_NEAR(RealOf(whirl, "count"), slow * steps, 1e-9);
            if (steps >= minimum)
            {
                EXPECT_LT(now, last) << "past the loop time it goes at a loop's end";
            }
            if (now > frame) advance = now - frame;
            frame = now;
        }
        ASSERT_TRUE(ended);
        EXPECT_GE(steps, minimum);
        EXPECT_GE(frame + advance, last) << "it went at a loop's end";
        harness.SetGlobal("slow_speed", 1);
    }
}

TEST_F(SecondJumpWhirlStage, OnTheSecondSpriteItGoesAtThatSpritesEndAndAnotherSpriteStays)
{
    const int32_t whirl = Whirl();
    SetOf(whirl, "sprite_index", 621);
    SetOf(whirl, "count", 10);
    SetOf(whirl, "image_index", 0);
    const double last = RealOf(whirl, "image_number") - 0.5;
    int steps = 0;
    while (Alive(whirl) && steps < 60)
    {
        Step();
        ++steps;
        if (Alive(whirl))
        {
            EXPECT_LT(RealOf(whirl, "image_index"), last) << steps;
        }
    }
    EXPECT_FALSE(Alive(whirl));
    EXPECT_GT(steps, 5) << "it played the second sprite to its end";

    const int32_t other = Whirl();
    SetOf(other, "sprite_index", 153);
    Step(80);
    EXPECT_TRUE(Alive(other)) << "a whirl of another sprite never ends";
}
} // namespace
#endif
