// The talisman's floor burst on the shot stage: it stands where it was made and plays its
// animation once (the stand-in's sprite: 4 images at half an image a step), drawn as itself,
// and is gone in the step that finds it half-way through its last image; it hurts the player
// on contact; the pause and the time stop hold its animation, and slow motion makes it last
// about twice as long.
#include "tests/game/objects/bosses/TalismanBossStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class FloorBurstStage : public TalismanBossStage
{
  protected:
    void SetUp() override { BootIceBoss(); }
    // A burst on the hall's floor line, as a landing talisman leaves it.
    int32_t FloorBurst(double x) { return harness.Create("QVenemy_0_1m", x, FLOOR_TOP, 50); }
};

TEST_F(FloorBurstStage, ItStandsPlaysItsAnimationOnceAndIsGoneInTheStepThatFindsItHalfWayThroughItsLastImage)
{
    const double x = PlayerX() + 200;
    const int32_t burst = FloorBurst(x);
    harness.ClearCalls();
    int steps = 0;
    while (Alive(burst) && steps < 30)
    {
        Step();
        ++steps;
        if (!Alive(burst)) break;
        ASSERT_EQ(RealOf(burst, "x"), x) << steps;
        ASSERT_EQ(RealOf(burst, "y"), FLOOR_TOP) << steps;
        ASSERT_EQ(RealOf(burst, "image_index"), 0.5 * steps) << steps;
        ASSERT_EQ(DrawSelfsIn(harness.Frame()), 1) << steps;
    }
    // The animation moves on before the Step: its 7th step reads 3.5, half-way through the
    // 4th image.
    EXPECT_EQ(steps, 7);
    EXPECT_TRUE(Made("bomb").empty()) << "it just ends";

    // One under the player hurts her.
    const double hp = GlobalReal("hp");
    FloorBurst(PlayerX());
    Step(3);
    EXPECT_LT(GlobalReal("hp"), hp);
}

TEST_F(FloorBurstStage, PauseAndTimeStopHoldItsAnimationSoItDoesNotRunOut)
{
    const int32_t burst = FloorBurst(PlayerX() + 200);
    Step(2);
    TapPause();
    const double held = RealOf(burst, "image_index");
    Step(20);
    EXPECT_TRUE(Alive(burst));
    EXPECT_EQ(RealOf(burst, "image_index"), held) << "paused";
    TapPause();
    Step(2);
    harness.Destroy(burst);

    StopPastStartUp();
    ASSERT_EQ(PlayerReal("pause"), 1);
    const int32_t stopped = FloorBurst(PlayerX() + 200);
    // Its first image moves on at the speed it is made with, before its Step holds it.
    Step();
    EXPECT_EQ(RealOf(stopped, "image_index"), 0.5);
    Step(40);
    EXPECT_TRUE(Alive(stopped));
    EXPECT_EQ(RealOf(stopped, "image_index"), 0.5) << "time stopped";
}

TEST_F(FloorBurstStage, InSlowMotionItLastsAboutTwiceAsLong)
{
    SlowMotionOn();
    RemoveKnives();
    const int32_t burst = FloorBurst(PlayerX() + 200);
    // Half an image in its first step, at the speed it is made with; a quarter from then on:
    // 3.5 is read in its 13th step.
    EXPECT_EQ(StepsUntilGone(burst, 40), 13);
}
} // namespace
#endif
