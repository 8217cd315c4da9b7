// The chainsaw knife on the test stage, made as the player's release makes it (its `dir` set
// before its first step): the arc and the spin, the grind and its cool-down, the pull and the
// hop, braking and the fall, leaving the view, and in stopped time the platform and the
// spreading of knives on one spot.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tests/game/objects/player/KnifeStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class ChainsawStage : public KnifeStage
{
  protected:
    void SetUp() override { BootKnives(); }

    // A chainsaw knife at (x, y) facing `dir` (+1 right, -1 left).
    int32_t Chainsaw(double x, double y, double dir) { return KnifeOf("player_bullet_chainsaw", x, y, dir); }
};

TEST_F(ChainsawStage, AKnifeThatHitsNothingRisesFortyStepsOnItsArcAndSpins)
{
    struct
    {
        double dir, slow;
    } const cases[] = {{1, 1}, {-1, 1}, {1, 0.5}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.dir * c.slow);
        harness.SetGlobal("slow_speed", c.slow);
        const int32_t knife = Chainsaw(960, 1000, c.dir);
        harness.Run(1);
        EXPECT_NEAR(RealOf(knife, "y"), 1000 - 8 * c.slow, 1e-3);
        EXPECT_NEAR(RealOf(knife, "x"), 960 + 2 * c.dir * c.slow, 1e-3);
        EXPECT_EQ(RealOf(knife, "image_xscale"), c.dir);
        EXPECT_EQ(RealOf(knife, "image_angle"), 0) << "the angle trails the spin by a step";
        EXPECT_EQ(RealOf(knife, "rot"), 2 * c.dir);
        harness.Run(1);
        EXPECT_EQ(RealOf(knife, "image_angle"), 2 * c.dir);
        if (c.slow == 1)
        {
            harness.Run(38);
            EXPECT_NEAR(RealOf(knife, "y"), 1000 - 164, 1e-3) << "its highest point";
            EXPECT_NEAR(RealOf(knife, "x"), 960 + 80 * c.dir, 1e-3);
            harness.Run(2); // the 41st step stands at the top with no vertical speed
            EXPECT_GT(RealOf(knife, "y"), 1000 - 164 + 0.1) << "falling again";
        }
        harness.Destroy(knife);
    }
}

TEST_F(ChainsawStage, AGrindBrakesTheKnifeHopsOnceAndComesEverySixthStep)
{
    const int32_t figure = StandingFigure(1000, 900);
    const int32_t knife = Chainsaw(978, 900, 1);
    std::vector<int> grinds;
    std::vector<double> speeds;
    double hp = 1000;
    for (int step = 1; step <= 13; ++step)
    {
        harness.Run(1);
        const double power = PlayerReal("atk_power"); // as the player's step has it
        ASSERT_GT(power, 0);
        if (RealOf(figure, "enemy_hp") < hp)
        {
            grinds.push_back(step);
            EXPECT_NEAR(hp - RealOf(figure, "enemy_hp"), power * 1.2, 1e-9) << step;
            hp = RealOf(figure, "enemy_hp");
        }
        speeds.push_back(RealOf(knife, "move_speed"));
        if (step == 1)
        {
            EXPECT_EQ(RealOf(figure, "damage_type"), 2);
            EXPECT_EQ(RealOf(knife, "move_stop"), 1);
            EXPECT_EQ(RealOf(knife, "hop"), 1);
            EXPECT_NEAR(RealOf(knife, "gravity_C"), -1, 1e-9) << "the hop restarts the arc";
            EXPECT_NEAR(RealOf(knife, "hit_friction"), 3.9, 1e-9);
            EXPECT_EQ(Made("counter_object").size(), 1u);
            EXPECT_EQ(Made("impact_effect").size(), 1u);
        }
    }
    EXPECT_EQ(grinds, (std::vector<int>{1, 7, 13}));
    EXPECT_EQ(speeds[0], 10);
    EXPECT_EQ(speeds[1], 5);
    EXPECT_EQ(speeds[2], 2.5);
    EXPECT_GT(RealOf(knife, "gravity_C"), -0.99) << "only the first grind hops";
    const std::vector<GameHarnessCall> numbers = Made("counter_object");
    ASSERT_EQ(numbers.size(), 3u);
}

TEST_F(ChainsawStage, TheGrindPullsTheKnifeTenPixelsTowardTheEnemy)
{
    const int32_t figure = StandingFigure(1000, 900);
    const int32_t knife = Chainsaw(978, 900, 1);
    harness.Run(1);
    // Before the grind the arc took it to (980, 892); the pull then goes 10 pixels toward
    // the figure, the vertical part aimed from the moved knife.
    const double a = std::atan2(900 - 892.0, 1000 - 980.0);
    const double x = 980 + 10 * std::cos(a);
    const double b = std::atan2(900 - 892.0, 1000 - x);
    EXPECT_NEAR(RealOf(knife, "x"), x, 1e-3);
    EXPECT_NEAR(RealOf(knife, "y"), 892 + 10 * std::sin(b), 1e-3);
    EXPECT_LT(RealOf(figure, "enemy_hp"), 1000);
}

TEST_F(ChainsawStage, TwoEnemiesInTheCircleAreBothGroundInOneStep)
{
    const int32_t a = StandingFigure(1000, 900);
    const int32_t b = StandingFigure(1004, 896);
    harness.Set("audio_task", "audio_03_overlap", 0);
    Chainsaw(978, 900, 1);
    harness.Run(1);
    const double power = PlayerReal("atk_power");
    EXPECT_NEAR(RealOf(a, "enemy_hp"), 1000 - power * 1.2, 1e-9);
    EXPECT_NEAR(RealOf(b, "enemy_hp"), 1000 - power * 1.2, 1e-9);
    EXPECT_EQ(Made("counter_object").size(), 2u);
    EXPECT_EQ(Made("impact_effect").size(), 2u);
    EXPECT_EQ(harness.Get("audio_task", "audio_03_overlap"), GameHarnessValue(2));
}

TEST_F(ChainsawStage, TheGrindPassesOverInvincibleAndOffScreenEnemiesAndOthers)
{
    struct
    {
        double y, invincible;
        bool hit;
    } const cases[] = {
        {900, 1.5, false},       // invincible above 1
        {900, 1, true},          // exactly 1 is hit
        {VIEW_Y - 10, 0, false}, // the view's edge less 10 is outside
        {VIEW_Y - 9.5, 0, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.y + c.invincible);
        const int32_t figure = StandingFigure(1000, c.y);
        SetOf(figure, "invincible", c.invincible);
        const int32_t knife = Chainsaw(978, c.y + 8, 1); // the arc lifts it to the figure
        harness.Run(1);
        EXPECT_EQ(RealOf(figure, "enemy_hp") < 1000, c.hit);
        EXPECT_EQ(RealOf(knife, "move_stop"), c.hit ? 1 : 0);
        harness.Destroy(figure);
        harness.Destroy(knife);
    }
    // Another chainsaw knife and the player in the circle stop nothing.
    const int32_t other = Chainsaw(1000, 900, 0);
    const int32_t knife = Chainsaw(978, 900, 1);
    harness.Run(1);
    EXPECT_EQ(RealOf(knife, "move_stop"), 0);
    harness.Destroy(other);
}

TEST_F(ChainsawStage, ABrakedKnifeFallsFromItsThirtyFirstCountedStep)
{
    // Thrown either way, it turns its own way as it drops.
    for (double dir : {1.0, -1.0})
    {
        SCOPED_TRACE(dir);
        const int32_t figure = StandingFigure(1000, 900);
        const int32_t knife = Chainsaw(1000 - 22 * dir, 900, dir);
        harness.Run(1);
        harness.Destroy(figure); // one grind only, so no pull moves it later
        harness.Run(29);
        EXPECT_EQ(RealOf(knife, "stop_count"), 30);
        EXPECT_EQ(RealOf(knife, "fall"), 0);
        const double y = RealOf(knife, "y");
        const double angle = RealOf(knife, "image_angle");
        harness.Run(1);
        EXPECT_EQ(RealOf(knife, "fall"), 1);
        EXPECT_NEAR(RealOf(knife, "fall_gravity"), 0.15, 1e-9);
        EXPECT_NEAR(RealOf(knife, "y") - y, 0.15, 1e-3) << "the arc has all but died away";
        EXPECT_NEAR(std::remainder(RealOf(knife, "image_angle") - (angle + 1.5 * dir), 360), 0, 1e-3);
        // The fall stops gaining once it has reached 8 pixels a step.
        SetOf(knife, "fall_gravity", 7.95);
        harness.Run(2);
        EXPECT_NEAR(RealOf(knife, "fall_gravity"), 8.1, 1e-9);
        harness.Destroy(knife);
    }
}

TEST_F(ChainsawStage, AKnifeIsGone48PixelsBesideOrBelowTheViewButNeverAbove)
{
    struct
    {
        double x, y;
        bool gone;
    } const cases[] = {
        {VIEW_X - 60, 900, true},       // left
        {VIEW_X + 640 + 47, 900, true}, // right once the arc's 2 pixels take it past 48
        {VIEW_X + 640 + 40, 900, false},
        {1000, VIEW_Y + 360 + 60, true}, // below
        {1000, VIEW_Y - 400, false},     // high above stays in play
        {std::numeric_limits<double>::quiet_NaN(), 900, true},
        {1000, std::numeric_limits<double>::quiet_NaN(), true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.x + c.y);
        const int32_t knife = Chainsaw(c.x, c.y, 1);
        harness.Run(1);
        EXPECT_EQ(!Alive(knife), c.gone);
        if (Alive(knife)) harness.Destroy(knife);
    }
}

TEST_F(ChainsawStage, InStoppedTimeAtExaction3TheKnifeMakesItsPlatformOnThe12thStep)
{
    for (double exaction : {3.0, 2.0})
    {
        SCOPED_TRACE(exaction);
        harness.SetGlobal("exaction", exaction);
        harness.ClearCalls();
        const int32_t knife = Chainsaw(960, 900, 1);
        harness.Run(1);
        SetPlayer("pause", 1);
        for (int step = 1; step <= 12; ++step)
        {
            const double rot = RealOf(knife, "rot");
            harness.Run(1);
            EXPECT_EQ(RealOf(knife, "rot"), rot) << "no spin while time stands";
            EXPECT_EQ(RealOf(knife, "image_index"), 0) << "it shows its first frame, " << step;
            EXPECT_EQ(Made("knife_collision").size(), exaction >= 3 && step >= 12 ? 1u : 0u) << step;
        }
        if (exaction >= 3)
        {
            const std::vector<GameHarnessCall> made = Made("knife_collision");
            ASSERT_EQ(made.size(), 1u);
            const int32_t platform = harness.FirstInstance("knife_collision");
            EXPECT_EQ(RealOf(platform, "xpos"), 0);
            EXPECT_EQ(RealOf(platform, "ypos"), 6);
            EXPECT_EQ(RealOf(platform, "fit_ob_id"), knife);
        }
        SetPlayer("pause", 0);
        harness.Run(1);
        EXPECT_EQ(RealOf(knife, "col_on"), 0);
        EXPECT_EQ(RealOf(knife, "move_speed"), 10) << "full speed at once";
        EXPECT_EQ(RealOf(knife, "collision_on"), 0) << "never a foothold itself";
        harness.Destroy(knife);
        harness.DestroyAll("knife_collision");
    }
}

TEST_F(ChainsawStage, TwoKnivesOnOneSpotDriftApartInStoppedTime)
{
    const int32_t a = Chainsaw(1000, 900, 0);
    const int32_t b = Chainsaw(1000, 900, 0);
    SetPlayer("pause", 1);
    // No spiral offset frees a knife whose box lies wholly within the other's mask: the push
    // away from the other, set in the first step, moves them from the second on.
    harness.Run(2);
    const double first = std::hypot(RealOf(a, "x") - RealOf(b, "x"), RealOf(a, "y") - RealOf(b, "y"));
    EXPECT_GT(first, 0);
    harness.Run(20);
    EXPECT_GT(std::hypot(RealOf(a, "x") - RealOf(b, "x"), RealOf(a, "y") - RealOf(b, "y")), first);
    SetPlayer("pause", 0);
    harness.Run(1);
}
// Two knives that overlap a little apart: no spiral offset frees either, and each still steps
// a tenth of their distance away from the other in the first stopped step.
TEST_F(ChainsawStage, TwoKnivesCloseTogetherStepAwayFromEachOtherInStoppedTime)
{
    const int32_t a = Chainsaw(1000, 900, 0);
    const int32_t b = Chainsaw(1004, 900, 0);
    SetPlayer("pause", 1);
    harness.Run(1);
    EXPECT_GT(RealOf(b, "x") - RealOf(a, "x"), 4);
    SetPlayer("pause", 0);
    harness.Run(1);
}
TEST_F(ChainsawStage, TheGrindListDiesInTheStepThatBuiltIt)
{
    const double before = FreeListIndex();
    StandingFigure(1000, 900);
    const int32_t knife = Chainsaw(978, 900, 1);
    harness.Run(1);
    ASSERT_EQ(RealOf(knife, "move_stop"), 1);
    EXPECT_EQ(FreeListIndex(), before);
}

TEST_F(ChainsawStage, WithoutAPlayerTheKnifeFliesAsWithTimeRunningAndGrindsForNothing)
{
    harness.SetGlobal("exaction", 3);
    // The player goes with the instances that need her, the HUD among them: the view is at
    // the room's corner.
    for (const char* object : {"player", "player_vision", "player_under", "gauge"})
        harness.DestroyAll(object);
    const int32_t figure = StandingFigure(300, 200);
    const int32_t knife = Chainsaw(278, 200, 1);
    harness.Run(1);
    EXPECT_NEAR(RealOf(knife, "rot"), 2, 1e-9);
    EXPECT_EQ(RealOf(knife, "move_stop"), 1);
    EXPECT_EQ(RealOf(figure, "enemy_hp"), 1000) << "the attack reads as 0";
    EXPECT_EQ(RealOf(figure, "damage_flash"), 1);
    EXPECT_EQ(Made("knife_collision").size(), 0u);
}

TEST_F(ChainsawStage, WithoutAHudTheViewIsAtTheRoomsCorner)
{
    harness.Destroy(harness.FirstInstance("gauge"));
    const int32_t figure = StandingFigure(1000, 900);
    const int32_t far = Chainsaw(978, 900, 1);
    const int32_t near = Chainsaw(600, 300, 1);
    harness.Run(1);
    EXPECT_FALSE(Alive(far));
    EXPECT_EQ(RealOf(figure, "enemy_hp"), 1000) << "an enemy off that view is not ground";
    EXPECT_TRUE(Alive(near));
}
TEST_F(ChainsawStage, TheKnifeIsDrawnTremblingAfterAGrind)
{
    harness.Record("draw_sprite_ext");
    auto chainsawDraw = [this]
    {
        std::vector<GameHarnessCall> draws;
        for (const GameHarnessCall& call : harness.Calls("draw_sprite_ext"))
            if (call.frame == harness.Frame() && call.args.at(0).real == 932) draws.push_back(call);
        return draws;
    };
    const int32_t knife = Chainsaw(900, 1000, -1);
    harness.Run(1);
    std::vector<GameHarnessCall> draws = chainsawDraw();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_NEAR(draws[0].args.at(2).real, RealOf(knife, "x"), 1e-9);
    EXPECT_NEAR(draws[0].args.at(3).real, RealOf(knife, "y"), 1e-9);
    EXPECT_EQ(draws[0].args.at(4).real, -1);
    EXPECT_EQ(draws[0].args.at(5).real, 1);
    EXPECT_EQ(draws[0].args.at(7).real, 16777215);
    EXPECT_EQ(draws[0].args.at(8).real, 1);
    harness.Destroy(knife);

    StandingFigure(1000, 900);
    const int32_t grinding = Chainsaw(978, 900, 1);
    harness.ClearCalls();
    harness.Run(1);
    draws = chainsawDraw();
    ASSERT_EQ(draws.size(), 1u);
    // The tremble of 3.9: sin of 1755 degrees across, cos of 3510 degrees down.
    EXPECT_NEAR(draws[0].args.at(2).real, RealOf(grinding, "x") - 3.9 * std::sqrt(0.5), 1e-3);
    EXPECT_NEAR(draws[0].args.at(3).real, RealOf(grinding, "y"), 1e-3);
}
} // namespace
#endif
