// The knives' effects on the test stage: the trail's life by its speed and its fall for a
// second-jump knife, and the drill ring that freezes in stopped time.
#include <gtest/gtest.h>

#include "tests/game/objects/player/KnifeStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// Both effects are created directly on the stage, with no knife in flight. The tests set their
// variables through SetOf, advance the stage with harness.Run and read position and frame back.
// BootKnives runs before each test, so nothing set in one carries into the next.
class KnifeEffectStage : public KnifeStage
{
  protected:
    void SetUp() override { BootKnives(); }
};

TEST_F(KnifeEffectStage, ATrailLives28StepsFromSpeed10And14From5)
{
    struct
    {
        double speed;
        int steps;
    } const cases[] = {{10, 28}, {5, 14}, {2.6, 1}};
    for (const auto& c : cases)
    {
        const int32_t trail = harness.Create("player_bullet_effect", 900, 800);
        SetOf(trail, "move_speed", c.speed);
        int steps = 0;
        // The cap of 100 turns a trail that never dies into a wrong count instead of an endless
        // loop.
        while (Alive(trail) && steps < 100)
        {
            harness.Run(1);
            ++steps;
        }
        EXPECT_EQ(steps, c.steps) << c.speed;
    }
}

TEST_F(KnifeEffectStage, ASecondJumpTrailMovesStraightDown)
{
    const int32_t trail = harness.Create("player_bullet_effect", 900, 800);
    SetOf(trail, "dir", 0);
    SetOf(trail, "move_speed", 10);
    SetOf(trail, "second_jump_mode", 1);
    harness.Run(1);
    // With dir 0 the trail still keeps its x and falls by its speed, 800 + 10 = 810.
    EXPECT_EQ(RealOf(trail, "x"), 900);
    EXPECT_NEAR(RealOf(trail, "y"), 810, 1e-4);
}

TEST_F(KnifeEffectStage, TheDrillRingFreezesWhenTimeStops)
{
    const int32_t ring = harness.Create("player_bullet_effect2", 900, 800);
    const double sprite = RealOf(ring, "sprite_index");
    EXPECT_TRUE(sprite == 15 || sprite == 16);
    SetOf(ring, "move_speed", 10);
    SetPlayer("pause", 1);
    harness.Run(1);
    const double x = RealOf(ring, "x");
    const double frame = RealOf(ring, "image_index");
    harness.Run(3);
    EXPECT_EQ(RealOf(ring, "x"), x);
    EXPECT_EQ(RealOf(ring, "image_index"), frame);
    // The speed is held, not worn down, so the first step after the stop covers the full 10
    // pixels.
    EXPECT_EQ(RealOf(ring, "move_speed"), 10);
    SetPlayer("pause", 0);
    harness.Run(1);
    EXPECT_NEAR(RealOf(ring, "x"), x + 10, 1e-4);
}
} // namespace
#endif
