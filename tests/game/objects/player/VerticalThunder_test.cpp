// The vertical thunder on the test stage, made where the stun knife makes it: one strike in
// its second running step on every enemy its column overlaps, held by stopped time, kept
// below the view's top, and its end.
#include <gtest/gtest.h>

#include <vector>

#include "tests/game/objects/player/KnifeStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class VerticalThunderStage : public KnifeStage
{
  protected:
    void SetUp() override { BootKnives(); }

    int32_t Thunder(double x, double y) { return harness.Create("vertical_thunder_ob", x, y); }
    // Long enough an animation for the strike; the engine advances the frame by the speed.
    void ThunderLasts(int32_t thunder) { SetOf(thunder, "image_speed", 0); }
};

TEST_F(VerticalThunderStage, ItStrikesOnceInItsSecondRunningStepForTwiceTheAttack)
{
    // The stand-in figure's mask reaches 16 pixels from its origin: the one at x + 40 meets
    // the column with its origin outside it, the one at x + 60 does not; the one 200 below
    // is inside.
    const int32_t near = StandingFigure(1040, 900);
    const int32_t below = StandingFigure(1000, 1060);
    const int32_t beside = StandingFigure(1060, 900);
    const int32_t guarded = StandingFigure(990, 900, 2);
    const int32_t thunder = Thunder(1000, 860);
    ThunderLasts(thunder);
    harness.Run(1);
    EXPECT_EQ(RealOf(near, "enemy_hp"), 1000) << "not in its first step";
    harness.Run(1);
    const double power = PlayerReal("atk_power"); // as the player's step has it
    ASSERT_GT(power, 0);
    EXPECT_EQ(RealOf(thunder, "count"), 2);
    EXPECT_NEAR(RealOf(near, "enemy_hp"), 1000 - 2 * power, 1e-9);
    EXPECT_NEAR(RealOf(below, "enemy_hp"), 1000 - 2 * power, 1e-9);
    EXPECT_EQ(RealOf(near, "damage_type"), 5);
    EXPECT_EQ(RealOf(beside, "enemy_hp"), 1000);
    EXPECT_EQ(RealOf(guarded, "enemy_hp"), 1000);
    EXPECT_EQ(Made("counter_object").size(), 2u);
    EXPECT_EQ(Made("impact_effect").size(), 2u);
    harness.Run(6);
    EXPECT_NEAR(RealOf(near, "enemy_hp"), 1000 - 2 * power, 1e-9) << "once only";
}

TEST_F(VerticalThunderStage, StoppedTimeHoldsTheCountAndTheStrike)
{
    const int32_t figure = StandingFigure(1000, 900);
    SetPlayer("pause", 1);
    const int32_t thunder = Thunder(1000, 900);
    ThunderLasts(thunder);
    harness.Run(5);
    EXPECT_EQ(RealOf(thunder, "count"), 0);
    EXPECT_EQ(RealOf(figure, "enemy_hp"), 1000);
    SetPlayer("pause", 0);
    harness.Run(1);
    EXPECT_EQ(RealOf(figure, "enemy_hp"), 1000);
    harness.Run(1);
    EXPECT_LT(RealOf(figure, "enemy_hp"), 1000);
}

TEST_F(VerticalThunderStage, ItKeepsBelowTheViewsTop)
{
    struct
    {
        double y, kept;
    } const cases[] = {{VIEW_Y - 300, VIEW_Y + 180},
                       {VIEW_Y - 100, VIEW_Y + 60},
                       {VIEW_Y + 30, VIEW_Y + 60},
                       {VIEW_Y + 200, VIEW_Y + 200}};
    for (const auto& c : cases)
    {
        const int32_t thunder = Thunder(1000, c.y);
        ThunderLasts(thunder);
        harness.Run(1);
        EXPECT_NEAR(RealOf(thunder, "y"), c.kept, 1e-9) << c.y;
        harness.Destroy(thunder);
    }
}

TEST_F(VerticalThunderStage, ItIsGoneOnceItsAnimationReachesItsLastFrame)
{
    const int32_t thunder = Thunder(1000, 900);
    SetOf(thunder, "image_speed", 0);
    SetOf(thunder, "image_index", 3.5); // the stand-in bolt has 4 frames
    const int32_t figure = StandingFigure(1000, 900);
    harness.Run(1);
    EXPECT_EQ(harness.Call("instance_exists", {thunder}).real, 0);
    EXPECT_EQ(RealOf(figure, "enemy_hp"), 1000) << "gone in its first step, it never strikes";
}
TEST_F(VerticalThunderStage, TheStrikeListDiesInTheStepThatBuiltIt)
{
    const double before = FreeListIndex();
    const int32_t figure = StandingFigure(1000, 900);
    const int32_t thunder = Thunder(1000, 900);
    ThunderLasts(thunder);
    harness.Run(2);
    ASSERT_LT(RealOf(figure, "enemy_hp"), 1000);
    EXPECT_EQ(FreeListIndex(), before);
}

TEST_F(VerticalThunderStage, WithoutAPlayerOrAHudItStrikesForNothingAtTheRoomsCorner)
{
    // The player goes with the instances that need her.
    for (const char* object : {"player", "player_vision", "player_under"})
        harness.DestroyAll(object);
    harness.Destroy(harness.FirstInstance("gauge"));
    const int32_t inView = StandingFigure(300, 200);
    const int32_t offView = StandingFigure(1000, 900);
    const int32_t thunder = Thunder(300, 100);
    const int32_t other = Thunder(1000, 900);
    for (int32_t id : {thunder, other})
        ThunderLasts(id);
    harness.Run(2);
    EXPECT_EQ(RealOf(inView, "damage_flash"), 1);
    EXPECT_EQ(RealOf(inView, "enemy_hp"), 1000) << "the attack reads as 0";
    EXPECT_EQ(RealOf(offView, "damage_flash"), 0) << "off the corner's view";
    EXPECT_EQ(RealOf(thunder, "y"), 100) << "60 below the corner's top is above it";
}
TEST_F(VerticalThunderStage, AtItsOwnAnimationSpeedItIsGoneOnceTheAnimationHasPlayed)
{
    const int32_t thunder = Thunder(1000, 900);
    int steps = 0;
    while (harness.Call("instance_exists", {thunder}).real == 1 && steps < 200)
    {
        harness.Run(1);
        ++steps;
    }
    EXPECT_LT(steps, 200);
    EXPECT_GE(steps, 2) << "it lives to strike";
}
} // namespace
#endif
