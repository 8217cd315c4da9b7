// The stun knife on the test stage, made as the player's release makes it (its `dir` set
// before its first step): the flight by direction, rising and sinking, walls, stopped time
// (coasting, the foothold, spreading), the shock that strikes every 6 running steps until its
// end animation is over, the one thunder, the sparks and leaving the view.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tests/game/objects/player/KnifeStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// Stun knives are run through counted steps and compared with values worked out beside the loop.
// The tests place them through StunKnife, except one that lets the player release the knife, so
// that the `dir` she gives it is covered too. Setting `pause` on the player stops time, and the
// global `exaction` decides whether a hanging knife can be a foothold. Strikes are seen from
// outside, by the fall of enemy_hp and by the creation calls that Made returns.
class StunKnifeStage : public KnifeStage
{
  protected:
    void SetUp() override { BootKnives(); }

    int32_t StunKnife(double x, double y, double dir)
    {
        return KnifeOf("player_bullet_stanknife", x, y, dir);
    }
};

TEST_F(StunKnifeStage, ASidewaysKnifeFlies10PixelsAStepRisingThenSinkingAndTilting)
{
    const int32_t knife = StunKnife(700, 900, 0);
    double y = 900;
    double rise = -1;
    for (int step = 1; step <= 56; ++step)
    {
        harness.Run(1);
        y += rise;
        // The rise is added to y before it grows, so step 1 moves by -1 and step 2 by -0.925.
        // After 53 additions it is 2.975, still under 3, so a 54th makes it 3.05, and there it
        // stays. That is why gravity_C is checked from step 55 on.
        if (rise < 3) rise += 0.075;
        EXPECT_NEAR(RealOf(knife, "x"), 700 + 10 * step, 1e-3) << step;
        EXPECT_NEAR(RealOf(knife, "y"), y, 1e-2) << step; // positions are kept in single precision
        // The first step shows no tilt; step 2 shows 0.25 and step 56 shows 13.75.
        EXPECT_NEAR(RealOf(knife, "image_angle"), 0.25 * (step - 1), 1e-9) << step;
        if (step == 2)
        {
            EXPECT_NEAR(y, 900 - 1 - 0.925, 1e-9);
        }
        if (step >= 55)
        {
            EXPECT_NEAR(RealOf(knife, "gravity_C"), 3.05, 1e-6) << "the sinking stops growing";
        }
    }
}

// Directions 215 and 325 fly 35 degrees below the level, about 8.19 pixels across and 5.74 down in
// a step, yet the sprite is turned by 45. Look and flight therefore need separate columns. A knife
// going left is mirrored by its scale.
TEST_F(StunKnifeStage, TheDirectionsItKnowsGiveItsFacing)
{
    struct
    {
        double dir, scale, angle, dx, dy;
        bool sinks;
    } const cases[] = {
        {90, 1, 90, 0, -10, false},
        {180, -1, 0, -10, 0, true},
        {215, -1, 45, -10 * std::cos(35 * M_PI / 180), 10 * std::sin(35 * M_PI / 180), false},
        {325, 1, -45, 10 * std::cos(35 * M_PI / 180), 10 * std::sin(35 * M_PI / 180), false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.dir);
        const int32_t knife = StunKnife(960, 900, c.dir);
        harness.Run(1);
        EXPECT_EQ(RealOf(knife, "image_xscale"), c.scale);
        EXPECT_NEAR(RealOf(knife, "image_angle"), c.angle, 1e-9);
        EXPECT_NEAR(RealOf(knife, "x"), 960 + c.dx, 1e-4);
        // Of these four only the level flight at 180 has the rise of 1 pixel in its first step;
        // the other three keep to their straight line.
        EXPECT_NEAR(RealOf(knife, "y"), 900 + c.dy + (c.sinks ? -1 : 0), 1e-4);
        harness.Run(1);
        // The tilt follows the mirroring: 325 goes from -45 to -44.75, while 215 goes from 45 to
        // 44.75. A knife flying straight up does not tilt.
        const double tilt = c.dir == 90 ? 0 : 0.25 * c.scale;
        EXPECT_NEAR(RealOf(knife, "image_angle"), c.angle + tilt, 1e-9) << "the tilt shows a step later";
        harness.Destroy(knife);
    }
}

TEST_F(StunKnifeStage, AKnifeFliesThroughWalls)
{
    // The stage's right wall stands from x 1248 on.
    const int32_t knife = StunKnife(1220, 900, 0);
    harness.Run(5);
    ASSERT_TRUE(Alive(knife));
    // Five steps of 10 take it from 1220 to 1270, well past the wall's face, and des_anim at 0
    // shows that the wall did not start the end animation.
    EXPECT_NEAR(RealOf(knife, "x"), 1270, 1e-3);
    EXPECT_EQ(RealOf(knife, "des_anim"), 0);
}

TEST_F(StunKnifeStage, InStoppedTimeAFlyingKnifeCoastsAndHangsThenFliesOn)
{
    const int32_t knife = StunKnife(800, 900, 0);
    // One running step comes first, so the stop catches the knife in full flight.
    harness.Run(1);
    SetPlayer("pause", 1);
    double expected = 10;
    for (int step = 1; step <= 5; ++step)
    {
        const double x = RealOf(knife, "x");
        const double y = RealOf(knife, "y");
        harness.Run(1);
        // The slowing comes before the move, so the first stopped step already covers 8 pixels,
        // then 6.4, 5.12, 4.096 and about 3.28.
        expected *= 0.8;
        EXPECT_NEAR(RealOf(knife, "x") - x, expected, 1e-3) << step;
        EXPECT_EQ(RealOf(knife, "y"), y) << "no fall in stopped time";
    }
    SetPlayer("pause", 0);
    const double x = RealOf(knife, "x");
    harness.Run(1);
    // The speed is back at 10 at once; it does not build up again from the slowed value.
    EXPECT_NEAR(RealOf(knife, "x") - x, 10, 1e-3);
}

TEST_F(StunKnifeStage, AtExaction3InStoppedTimeTheKnifeIsAFootholdForFeetAboveItsTop)
{
    for (double exaction : {3.0, 2.0})
    {
        SCOPED_TRACE(exaction);
        harness.SetGlobal("exaction", exaction);
        const int32_t knife = StunKnife(1000, 900, 0);
        // A knife at rest keeps its top at 896, so the marks below stay valid for the whole row of
        // feet positions.
        SetOf(knife, "move_speed", 0);
        SetPlayer("pause", 1);
        harness.Run(1);
        const double top = RealOf(knife, "bbox_top");
        EXPECT_EQ(top, 896) << "the stand-in knife's mask reaches 4 pixels above its origin";
        // The player's step runs before the knife's: the feet the knife reads are those the
        // player has after the step. Between the two marks the foothold keeps its value.
        double on = RealOf(knife, "collision_on");
        // If her step leaves the feet where they are set, 892 turns the foothold on, 896 and 900
        // keep it, 901 turns it off, 896 now keeps it off, 892.5 turns it on again and 936 ends
        // it. The same height of 896 thus gives both answers, depending on which mark was crossed
        // last.
        for (double feet : {top - 4, top, top + 4, top + 5, top, top - 3.5, top + 40})
        {
            SetPlayer("x", 1040);
            SetPlayer("y", feet);
            harness.Run(1);
            const double read = PlayerReal("y");
            // At exaction 2 neither line applies, so the value read before the loop must hold
            // throughout.
            if (exaction >= 3 && read < top - 3) on = 1;
            if (exaction >= 3 && read >= top + 5) on = 0;
            EXPECT_EQ(RealOf(knife, "collision_on"), on) << read - top;
        }
        if (exaction >= 3)
        {
            EXPECT_EQ(on, 0) << "the marks were crossed both ways";
        }
        SetPlayer("pause", 0);
        harness.Run(1);
        EXPECT_EQ(RealOf(knife, "collision_on"), 0) << "none while time runs";
        harness.Destroy(knife);
    }
}

TEST_F(StunKnifeStage, TwoKnivesOnOneSpotDriftApartOnlyInStoppedTime)
{
    const int32_t a = StunKnife(1000, 900, 0);
    const int32_t b = StunKnife(1000, 900, 0);
    // With no speed of their own, any distance between the two comes from the spreading.
    for (int32_t knife : {a, b})
        SetOf(knife, "move_speed", 0);
    SetPlayer("pause", 1);
    harness.Run(2);
    const double first = std::hypot(RealOf(a, "x") - RealOf(b, "x"), RealOf(a, "y") - RealOf(b, "y"));
    EXPECT_GT(first, 0);
    harness.Run(20);
    // The distance may grow or stay, but the two must not close up again.
    EXPECT_GE(std::hypot(RealOf(a, "x") - RealOf(b, "x"), RealOf(a, "y") - RealOf(b, "y")), first);
    SetPlayer("pause", 0);
    harness.Run(1);

    // While time runs two knives on one spot fly on together.
    const int32_t c = StunKnife(800, 900, 0);
    const int32_t d = StunKnife(800, 900, 0);
    harness.Run(3);
    // Exact equality is meant here: both knives make the same moves from the same start, so the
    // smallest push apart would show.
    EXPECT_EQ(RealOf(c, "x"), RealOf(d, "x"));
    EXPECT_EQ(RealOf(c, "y"), RealOf(d, "y"));
}

TEST_F(StunKnifeStage, AnEnemyInTheCircleIsStruckEverySixRunningStepsUntilTheAnimationEnds)
{
    // Sprite 228 has 20 frames: the end animation runs 24 steps after the first strike, and
    // strikes fall on steps 1, 7, 13, 19 and 25, the last in the step the knife is gone.
    const int32_t figure = StandingFigure(1000, 900);
    // Its first flying step, 10 right and 1 up, leads to (985, 900), level with the figure and 15
    // pixels to its left.
    const int32_t knife = StunKnife(975, 901, 0);
    std::vector<int> strikes;
    double hp = 1000;
    int gone = 0;
    for (int step = 1; step <= 30 && gone == 0; ++step)
    {
        harness.Run(1);
        // The attack is read anew after every step, so the expected loss uses the value of that
        // step.
        const double power = PlayerReal("atk_power"); // as the player's step has it
        ASSERT_GT(power, 0);
        // The thunder has its own test: it goes before it strikes.
        if (step == 1)
        {
            EXPECT_EQ(Made("vertical_thunder_ob").size(), 1u);
        }
        // Were the thunder left alone, its own damage could be counted as a strike of the knife.
        // Made goes by the recorded calls, so the total of one thunder after the loop still
        // stands.
        harness.DestroyAll("vertical_thunder_ob");
        if (RealOf(figure, "enemy_hp") < hp)
        {
            strikes.push_back(step);
            // A strike takes one and a half times the attack: with an attack of 10 it would be 15.
            EXPECT_NEAR(hp - RealOf(figure, "enemy_hp"), power * 1.5, 1e-9) << step;
            hp = RealOf(figure, "enemy_hp");
        }
        if (step == 1)
        {
            EXPECT_EQ(RealOf(figure, "damage_type"), 3);
            EXPECT_EQ(RealOf(knife, "des_anim"), 1);
            EXPECT_EQ(RealOf(knife, "sprite_index"), 228);
            EXPECT_EQ(RealOf(knife, "first_attack"), 1);
            EXPECT_NEAR(RealOf(knife, "hit_friction"), 3.9, 1e-9);
        }
        // This comes after the strike is noted, so that step 25 counts both as a strike and as the
        // step of the end.
        if (!Alive(knife)) gone = step;
    }
    EXPECT_EQ(strikes, (std::vector<int>{1, 7, 13, 19, 25}));
    EXPECT_EQ(gone, 25);
    EXPECT_EQ(Made("vertical_thunder_ob").size(), 1u) << "one thunder per knife";
    // Five strikes on one figure make five counters.
    EXPECT_EQ(Made("counter_object").size(), 5u);
}

TEST_F(StunKnifeStage, TwoEnemiesAreBothStruckAndTheThunderStartsWithinTheView)
{
    const int32_t a = StandingFigure(1000, 900);
    const int32_t b = StandingFigure(1000, 908);
    StunKnife(975, 901, 0);
    harness.Run(1);
    EXPECT_LT(RealOf(a, "enemy_hp"), 1000);
    EXPECT_LT(RealOf(b, "enemy_hp"), 1000);
    const std::vector<GameHarnessCall> thunders = Made("vertical_thunder_ob");
    // Two enemies are struck, but the thunder belongs to the knife, so there is one.
    ASSERT_EQ(thunders.size(), 1u);
    EXPECT_EQ(thunders[0].args[2].real, -10);
    const int32_t thunder = harness.FirstInstance("vertical_thunder_ob");
    ASSERT_NE(thunder, NOONE);
    EXPECT_NEAR(RealOf(thunder, "y"), 900, 1.5) << "a knife well inside the view keeps its y";
}

TEST_F(StunKnifeStage, TheThunderOfAKnifeNearOrAboveTheViewTopStartsBelowIt)
{
    struct
    {
        // Both knives give a thunder 60 pixels below the view's top. A fixed distance from the
        // knife would not fit both: 40 below it suits the first, but would put the second at 35.
        double knifeY, thunderY;
    } const cases[] = {{VIEW_Y + 20, VIEW_Y + 60}, {VIEW_Y - 5, VIEW_Y + 60}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.knifeY);
        harness.ClearCalls();
        const int32_t figure = StandingFigure(1000, c.knifeY);
        const int32_t knife = StunKnife(975, c.knifeY + 1, 0);
        harness.Run(1);
        const int32_t thunder = harness.FirstInstance("vertical_thunder_ob");
        ASSERT_NE(thunder, NOONE);
        EXPECT_NEAR(RealOf(thunder, "y"), c.thunderY, 1e-9);
        // All three must go before the next case, or FirstInstance could return the old thunder
        // and the old figure could be struck again.
        for (int32_t id : {figure, knife, thunder})
            harness.Destroy(id);
    }
}

TEST_F(StunKnifeStage, SparksComeOnTheSeventhRunningStepThenEverySeventh)
{
    const int64_t start = harness.Frame();
    StunKnife(700, 900, 90);
    harness.Run(14);
    std::vector<int64_t> frames;
    for (const GameHarnessCall& call : Made("thunder_effect"))
    {
        // Frames are counted from the one before the knife's first step, so step 7 reads as 7.
        frames.push_back(call.frame - start);
        EXPECT_EQ(call.args[2].real, 10);
    }
    EXPECT_EQ(frames, (std::vector<int64_t>{7, 14}));
}

// The first step's move counts: 678 + 10 = 688 is the limit itself and stays, 688.5 is past it,
// and 40 above the view becomes 50. NaN compares false with any bound, so a plain check for being
// past one would keep such a knife for good; the last two cases require it to go.
TEST_F(StunKnifeStage, AKnifeIsGone48PixelsOutsideTheView)
{
    struct
    {
        double x, y, dir;
        bool gone;
    } const cases[] = {
        {VIEW_X + 678, 900, 0, false}, // at 688 it stays
        {VIEW_X + 678.5, 900, 0, true},
        {1000, VIEW_Y - 40, 90, true},
        {std::numeric_limits<double>::quiet_NaN(), 900, 90, true},
        {1000, std::numeric_limits<double>::quiet_NaN(), 0, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.x + c.y);
        const int32_t knife = StunKnife(c.x, c.y, c.dir);
        harness.Run(1);
        EXPECT_EQ(!Alive(knife), c.gone);
        if (Alive(knife)) harness.Destroy(knife);
    }
}
TEST_F(StunKnifeStage, AKnifeReleasedFacingLeftFliesLeftMirrored)
{
    Press(KEY_LEFT, 2);
    harness.Run(3);
    ASSERT_EQ(PlayerReal("player_dir"), -1);
    Tap();
    SetPlayer("skill01", 1);
    int32_t knife = NOONE;
    // The release takes some steps to bring the knife out, so the loop looks for it after each one
    // and gives up after 6.
    for (int step = 0; step < 6 && knife == NOONE; ++step)
    {
        harness.Run(1);
        knife = harness.FirstInstance("player_bullet_stanknife");
    }
    ASSERT_NE(knife, NOONE);
    EXPECT_EQ(RealOf(knife, "dir"), 180);
    const double x = RealOf(knife, "x");
    harness.Run(1);
    EXPECT_EQ(RealOf(knife, "image_xscale"), -1);
    EXPECT_NEAR(RealOf(knife, "x"), x - 10, 1e-3);
}

TEST_F(StunKnifeStage, TheStrikeListDiesInTheStepThatBuiltIt)
{
    const double before = FreeListIndex();
    StandingFigure(1000, 900);
    // This knife makes the circle hold something that has to be passed over while the list is
    // built.
    StunKnife(1004, 900, 90); // a knife that is no enemy in the circle too
    const int32_t knife = StunKnife(975, 901, 0);
    harness.Run(1);
    // Without a strike there might be no list to free, and the equal index below would prove
    // nothing.
    ASSERT_EQ(RealOf(knife, "des_anim"), 1);
    EXPECT_EQ(FreeListIndex(), before);
}

TEST_F(StunKnifeStage, WithoutAPlayerTimeRunsAndAStrikeTakesNothing)
{
    // At this level a stopped knife could be a foothold, so collision_on at 0 below really says
    // that time is not taken as stopped.
    harness.SetGlobal("exaction", 3);
    // The player goes with the instances that need her, the HUD among them: the view is at
    // the room's corner.
    for (const char* object : {"player", "player_vision", "player_under", "gauge"})
        harness.DestroyAll(object);
    const int32_t figure = StandingFigure(300, 200);
    const int32_t knife = StunKnife(275, 201, 0);
    harness.Run(1);
    EXPECT_EQ(RealOf(knife, "des_anim"), 1);
    EXPECT_EQ(RealOf(figure, "enemy_hp"), 1000) << "the attack reads as 0";
    // The flash proves that the strike took place and that the unchanged enemy_hp is a strike of
    // 0, not a miss.
    EXPECT_EQ(RealOf(figure, "damage_flash"), 1);
    EXPECT_EQ(RealOf(knife, "collision_on"), 0);
    const int32_t flying = StunKnife(100, 300, 90);
    harness.Run(1);
    EXPECT_NEAR(RealOf(flying, "y"), 290, 1e-3) << "full speed: time counts as running";
}

TEST_F(StunKnifeStage, WithoutAHudTheViewIsAtTheRoomsCorner)
{
    harness.Destroy(harness.FirstInstance("gauge"));
    const int32_t figure = StandingFigure(1000, 900);
    // The view's right limit is now 640 + 48 = 688. This knife's first step would take it to 985,
    // past that, while the one from 600 reaches 610 and stays.
    const int32_t far = StunKnife(975, 901, 0);
    const int32_t near = StunKnife(600, 300, 0);
    harness.Run(1);
    EXPECT_FALSE(Alive(far)) << "48 pixels past the corner's view";
    EXPECT_EQ(RealOf(figure, "enemy_hp"), 1000) << "an enemy off that view is not struck";
    EXPECT_TRUE(Alive(near));
}
TEST_F(StunKnifeStage, TheKnifeIsDrawnTremblingAfterAStrike)
{
    harness.Record("draw_sprite_ext");
    // Keeps the draws of one sprite made in the current step, so that other objects and earlier
    // steps do not count.
    auto stunDraw = [this](double sprite)
    {
        std::vector<GameHarnessCall> draws;
        for (const GameHarnessCall& call : harness.Calls("draw_sprite_ext"))
            if (call.frame == harness.Frame() && call.args.at(0).real == sprite) draws.push_back(call);
        return draws;
    };
    const int32_t flying = StunKnife(800, 900, 215);
    harness.Run(1);
    std::vector<GameHarnessCall> draws = stunDraw(933);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_NEAR(draws[0].args.at(2).real, RealOf(flying, "x"), 1e-9);
    EXPECT_NEAR(draws[0].args.at(3).real, RealOf(flying, "y"), 1e-9);
    // In draw_sprite_ext the arguments 2 and 3 are the position, 4 is the horizontal scale and 6
    // the angle. Direction 215 gives the mirrored look at 45.
    EXPECT_EQ(draws[0].args.at(4).real, -1);
    EXPECT_EQ(draws[0].args.at(6).real, 45);
    EXPECT_EQ(draws[0].args.at(7).real, 16777215);
    harness.Destroy(flying);

    StandingFigure(1000, 900);
    const int32_t knife = StunKnife(975, 901, 0);
    harness.ClearCalls();
    harness.Run(1);
    draws = stunDraw(228);
    ASSERT_EQ(draws.size(), 1u);
    // The strike leaves hit_friction at 3.9, and the knife is drawn 3.9 * 0.7071, about 2.76
    // pixels, left of its real x. Its x variable itself is not shaken.
    EXPECT_NEAR(draws[0].args.at(2).real, RealOf(knife, "x") - 3.9 * std::sqrt(0.5), 1e-3);
    EXPECT_NEAR(draws[0].args.at(3).real, RealOf(knife, "y"), 1e-3);
}
} // namespace
#endif
