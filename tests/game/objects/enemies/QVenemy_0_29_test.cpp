// The boss's falling drop on the time-stop stage: its record, the fall of 7 a step with its
// animation looping back 15 frames at its last, the impact on the floor (harmless, frame 0),
// its end animation in place and its removal at the end animation's last frame.
#include <vector>

#include "tests/support/TestShotStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double DROP_END_LOOK = 364;

class FallingDropStage : public TestShotStage
{
  protected:
    void SetUp() override { BootShots(); }
};

TEST_F(FallingDropStage, TheCreateSetsItsRecord)
{
    const int32_t drop = harness.Create("QVenemy_0_29", 960, 600, 400);
    struct
    {
        const char* variable;
        double value;
    } const cases[] = {
        {"enemy_hp", 20},  {"enemy_atk", 21}, {"experience", 2}, {"enemy_mp", 1},
        {"invincible", 3}, {"atk_on", 0},     {"des_anim", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RealOf(drop, c.variable), c.value) << c.variable;
}

TEST_F(FallingDropStage, ItFallsSevenAStepLoopingItsAnimationThenEndsOnTheFloorInPlace)
{
    const double x = SHOT_PLAYER_X;
    const int32_t drop = harness.Create("QVenemy_0_29", x, 800, 400);
    const double frames = RealOf(drop, "image_number");
    ASSERT_GE(frames, 16) << "the falling look loops back 15 frames";
    // Started on its last frame, its first step goes back 15 frames before the frame advances.
    SetOf(drop, "image_index", frames - 1);
    double backFrame = 0;
    double y = 800;
    int steps = 0;
    while (RealOf(drop, "des_anim") == 0 && steps < 60)
    {
        Step();
        ++steps;
        y += 7;
        ASSERT_EQ(RealOf(drop, "y"), y) << steps;
        if (steps == 1) backFrame = RealOf(drop, "image_index");
        if (steps == 2)
        {
            const double advance = RealOf(drop, "image_index") - backFrame;
            EXPECT_NEAR(backFrame, frames - 1 - 15 + advance, 1e-9);
        }
        EXPECT_LT(RealOf(drop, "image_index"), frames - 1 + 1e-9) << steps;
        EXPECT_GE(RealOf(drop, "image_index"), 0) << steps;
    }
    ASSERT_EQ(RealOf(drop, "des_anim"), 1);
    EXPECT_GE(y, FLOOR_TOP);
    EXPECT_LT(y, FLOOR_TOP + 7) << "at most 7 into the floor";
    EXPECT_EQ(RealOf(drop, "invincible"), 2);
    EXPECT_EQ(RealOf(drop, "image_index"), 0);
    Step();
    EXPECT_EQ(RealOf(drop, "sprite_index"), DROP_END_LOOK);
    EXPECT_EQ(RealOf(drop, "y"), y) << "in place";
    // Gone in the step its end look reaches its last frame.
    for (int step = 0; step < 20 && Alive(drop); ++step)
    {
        Step();
        if (Alive(drop))
        {
            EXPECT_LT(RealOf(drop, "image_index"), RealOf(drop, "image_number") - 1) << step;
            EXPECT_EQ(RealOf(drop, "y"), y) << step;
        }
    }
    EXPECT_FALSE(Alive(drop));
}
} // namespace
#endif
