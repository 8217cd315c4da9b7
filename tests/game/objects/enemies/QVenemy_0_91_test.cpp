// The hovering shooter's bouncing shot on the time-stop stage: its record and start toward the
// player, its speed ramp, growth, tint cycle and trail, the bounce off the hall's floor (again
// on the next step while still at it), its red ring at the end of its life or when hit, the
// time stop's opening that holds it, its removal far off, its draw with the trail and the tint,
// and a room without a player.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/game/objects/enemies/WingBossStage.h"
#include "tests/support/TestInstanceArray.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double BOUNCER_SPRITE = 1051;
constexpr double BOUNCER_WHITE = 16777215;
// Colour numbers hold red in the low byte and blue in the third, so this is red 255 with blue 39,
// and the purple below is red 144 with blue 255.
constexpr double BOUNCER_RED = 255 + 39 * 65536;
constexpr double BOUNCER_PURPLE = 144 + 255 * 65536;
constexpr double BOUNCER_DEGREE = 0.0174532925199433;

// Fixture for the bouncing shot. It boots the stage, keeps the view corner read at that moment,
// and places shots relative to it. Most tests replace the random heading and life through
// BouncerHeading so that the expected path can be worked out step by step.
class BouncingShotStage : public WingBossStage
{
  protected:
    void SetUp() override
    {
        BootWingBoss();
        // A fatal assertion inside a called function returns from that function alone, so SetUp
        // has to stop here itself or it would read the HUD of a stage that failed to boot.
        if (HasFatalFailure()) return;
        viewX = HudReal("xx");
        viewY = HudReal("yy");
    }
    // A shot as the shooter makes it (narrow), then, for a test that needs one, a heading and a
    // life of its own in place of the random ones.
    int32_t Bouncer(double x, double y)
    {
        // The two scales are set after the create because the growth test counts up from exactly
        // 0.25 and 0.5.
        const int32_t shot = harness.Create("QVenemy_0_91", x, y, 400);
        SetOf(shot, "image_xscale", 0.25);
        SetOf(shot, "image_yscale", 0.5);
        return shot;
    }
    // Headings run with 0 down, 90 right, 180 up and 270 left, so 90 gives a flight along x with y
    // unchanged. The default life of 1000 is far above the 60 steps of the longest counted flight
    // here, so the shot does not run out of life in the middle of a check.
    int32_t BouncerHeading(double x, double y, double heading, double life = 1000)
    {
        const int32_t shot = Bouncer(x, y);
        SetOf(shot, "set_dir", heading);
        SetOf(shot, "life", life);
        return shot;
    }
    // In the air of the view.
    double AirX() { return viewX + 300; }
    double AirY() { return viewY + 100; }
    // Its draws of its own sprite in a frame.
    std::vector<GameHarnessCall> BouncerDraws(int64_t frame)
    {
        // The order of the calls is kept, and the draw test relies on that: trail copies come
        // first and the body is the last element.
        std::vector<GameHarnessCall> draws;
        for (const GameHarnessCall& call : CallsWith("draw_sprite_ext", BOUNCER_SPRITE))
            if (call.frame == frame) draws.push_back(call);
        return draws;
    }
    double viewX = 0, viewY = 0;
};

TEST_F(BouncingShotStage, ItStartsWithItsRecordTowardThePlayerWithinThirtyDegrees)
{
    // Frame, life, magic and heading are drawn at random, so six fresh shots are checked against
    // ranges rather than one shot against fixed values.
    for (int round = 0; round < 6; ++round)
    {
        // Created directly and not through Bouncer, so the values read below are the ones the
        // create event left.
        const int32_t shot = harness.Create("QVenemy_0_91", AirX(), AirY(), 400);
        const struct
        {
            const char* variable;
            double value;
        } cases[] = {
            {"enemy_hp", 1},   {"enemy_id", 2},     {"enemy_atk", 27},      {"experience", 2.5},
            {"invincible", 0}, {"damage_flash", 0}, {"dmage_shockwave", 0}, {"atk_on", 0},
            {"move_speed", 0}, {"des_anim", 0},     {"second_speed", 0},    {"effect_count", 0},
            {"count", 0},      {"round_len", 0},    {"xscale", 0.25},       {"yscale", 0.5},
            {"anim", 0},       {"image_speed", 0},
        };
        for (const auto& c : cases)
            EXPECT_EQ(RealOf(shot, c.variable), c.value) << c.variable;
        EXPECT_EQ(Of(shot, "enemy_name"), GameHarnessValue("nekomata"));
        const double mp = RealOf(shot, "enemy_mp");
        EXPECT_GE(mp, 5.7);
        EXPECT_LT(mp, 6.2);
        EXPECT_EQ(Of(shot, "collision_Tiles"),
                  harness.Call("layer_tilemap_get_id", {harness.Call("layer_get_id", {"collision_map"})}));
        const double frame = RealOf(shot, "image_index");
        EXPECT_TRUE(frame == 0 || frame == 1 || frame == 2) << frame;
        const double life = RealOf(shot, "life");
        EXPECT_GE(life, 250);
        EXPECT_LT(life, 400);
        for (GameVariable trail : {VAR_afterarray_x, VAR_afterarray_y, VAR_afterarray_xs, VAR_afterarray_ys})
            EXPECT_EQ(TestInstanceArray(shot, trail), std::vector<double>{0.0});
        // Screen y grows downward, hence the minus sign, and 90 turns the mathematical angle into
        // the shot's heading. A player straight to the right gives 0 + 360 + 90 = 450, the same
        // direction as 90.
        const double toward =
            std::atan2(-(PlayerY() - AirY()), PlayerX() - AirX()) / BOUNCER_DEGREE + 360 + 90;
        // The remainder folds the difference into -180 to 180, so headings of 359 and 1 count as 2
        // degrees apart and extra full turns do not matter.
        EXPECT_LE(std::fabs(std::remainder(RealOf(shot, "set_dir") - toward, 360)), 30 + 1e-3);
        harness.Destroy(shot);
    }
}

TEST_F(BouncingShotStage, ItSpeedsUpGrowsCyclesItsTintAndKeepsATrailOfThirtyOnePlaces)
{
    const int32_t shot = BouncerHeading(AirX(), AirY(), 90);
    // Index equals step: xs[0] is the start and xs[n] the place after step n, which is what the
    // trail comparison below looks up.
    std::vector<double> xs = {AirX()};
    double speed = 0, xscale = 0.25, yscale = 0.5;
    const double tints[] = {0.5, 1, 1.5, 2, 0};
    for (int step = 1; step <= 60; ++step)
    {
        Step();
        // The move comes before the speed's gain; the position is kept in single precision.
        ASSERT_NEAR(RealOf(shot, "x"), xs.back() + speed, 1e-4) << step;
        xs.push_back(RealOf(shot, "x"));
        // The small margin keeps rounding in the repeated sums from allowing one gain too many.
        // Speed reaches 1.5 after 30 gains of 0.05, and both scales reach 1 after 50, since 0.75 /
        // 0.015 and 0.5 / 0.01 are both 50.
        if (speed < 1.5 - 1e-5) speed += 0.05;
        if (xscale < 1 - 1e-5) xscale += 0.015;
        if (yscale < 1 - 1e-5) yscale += 0.01;
        ASSERT_NEAR(RealOf(shot, "y"), AirY(), 1e-4) << step;
        ASSERT_NEAR(RealOf(shot, "move_speed"), speed, 1e-9) << step;
        ASSERT_NEAR(RealOf(shot, "image_xscale"), xscale, 1e-6) << step;
        ASSERT_NEAR(RealOf(shot, "image_yscale"), yscale, 1e-6) << step;
        ASSERT_EQ(RealOf(shot, "anim"), tints[(step - 1) % 5]) << step;
        const std::vector<double> trail = TestInstanceArray(shot, VAR_afterarray_x);
        // The array starts with one zero entry from the create, so step 1 leaves two entries, and
        // from step 30 on the length stays at 31.
        ASSERT_EQ(trail.size(), static_cast<size_t>(std::min(step + 1, 31))) << step;
        // The zero from the create is still the oldest entry up to step 30, and it is no place the
        // shot has been. Past it, entry k is the place k steps ago, so at step 40 the trail runs
        // from xs[40] back to xs[10].
        if (step <= 31) continue;
        for (size_t k = 0; k < trail.size(); ++k)
            ASSERT_NEAR(trail[k], xs[step - k], 1e-6) << step << " " << k;
    }
    EXPECT_NEAR(RealOf(shot, "image_xscale"), 1, 1e-5) << "full size after 50 steps";
    EXPECT_EQ(RealOf(shot, "image_speed"), 1);
    EXPECT_EQ(RealOf(shot, "life"), 1000 - 60);
    const std::vector<double> xscales = TestInstanceArray(shot, VAR_afterarray_xs);
    ASSERT_EQ(xscales.size(), 31u);
    // After step 60 the last of the 31 entries dates from step 30, when the width was 0.25 + 0.45
    // = 0.7.
    EXPECT_NEAR(xscales[30], 0.25 + 0.015 * 30, 1e-6);
}

TEST_F(BouncingShotStage, InSlowModeItsFlightSpeedAndLifeAreHalvedButNotItsGrowthAndTint)
{
    SlowMotionOn();
    const int32_t shot = BouncerHeading(AirX(), AirY(), 90);
    double x = AirX(), speed = 0;
    for (int step = 1; step <= 20; ++step)
    {
        Step();
        // Slow mode halves both the move and the gain in speed, so the second step covers 0.025 *
        // 0.5 = 0.0125 pixels against 0.05 at normal pace. No speed cap is modelled because 20
        // gains reach just 0.5.
        ASSERT_NEAR(RealOf(shot, "x"), x + speed * 0.5, 1e-4) << step;
        x = RealOf(shot, "x");
        speed += 0.025;
        ASSERT_NEAR(RealOf(shot, "move_speed"), speed, 1e-9) << step;
    }
    EXPECT_EQ(RealOf(shot, "life"), 1000 - 10);
    EXPECT_NEAR(RealOf(shot, "image_xscale"), 0.25 + 0.015 * 20, 1e-6);
    EXPECT_NEAR(RealOf(shot, "image_yscale"), 0.5 + 0.01 * 20, 1e-6);
    EXPECT_EQ(RealOf(shot, "anim"), 0) << "four whole five-step tint cycles";
    EXPECT_EQ(RealOf(shot, "image_speed"), 0.5);
    // Confirms that slow mode lasted through all 20 steps, since the halved numbers above depend
    // on it.
    ASSERT_EQ(PlayerReal("slow"), 1);
}

TEST_F(BouncingShotStage, OnTheFloorItsHeadingIsMirroredAndStillAtItMirroredBackNextStep)
{
    const struct
    {
        // A bounce gives 180 minus the heading: 30 becomes 150, and -40 becomes 220. Mirroring 220
        // gives -40, which comes back as 320, so the exact number is compared here and not just
        // the direction.
        double heading, mirrored, back;
    } cases[] = {{30, 150, 30}, {0, 180, 0}, {-40, 220, 320}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.heading);
        // Speed starts at 0 and the move comes before the gain, so the shot moves 0 and then at
        // most 0.05 pixels in these two steps and is still at the floor for the second test.
        const int32_t shot = BouncerHeading(AirX(), FLOOR_TOP - 4, c.heading);
        Step();
        EXPECT_NEAR(RealOf(shot, "set_dir"), c.mirrored, 1e-9);
        Step();
        EXPECT_NEAR(RealOf(shot, "set_dir"), c.back, 1e-9) << "the bounce keeps no memory";
        harness.Destroy(shot);
    }
}

TEST_F(BouncingShotStage, ItLeavesARedRingForEachDeathThatHoldsAndNothingElse)
{
    const struct
    {
        const char* name;
        double hp, life;
        size_t rings;
    } cases[] = {
        {"life below zero", 1, 0.5, 1},
        {"life exactly zero", 1, 1, 0},
        {"hit", 0, 1000, 1},
        {"hit as its life runs out", 0, 0.5, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const double experience = GlobalReal("experience");
        const int32_t shot = BouncerHeading(AirX(), AirY(), 90, c.life);
        SetOf(shot, "enemy_hp", c.hp);
        harness.ClearCalls();
        Step();
        const std::vector<GameHarnessCall> rings = Made("white_ring");
        ASSERT_EQ(rings.size(), c.rings);
        EXPECT_EQ(Alive(shot), c.rings == 0);
        for (const GameHarnessCall& ring : rings)
        {
            EXPECT_EQ(ring.args[2].real, 110);
            // The result of the create call is the ring's instance id, so its colour is read from
            // the instance itself, right after the step that made it.
            EXPECT_EQ(RealOf(static_cast<int32_t>(ring.result.real), "color"), 255);
        }
        EXPECT_TRUE(Made("bomb_maker").empty());
        EXPECT_TRUE(Made("juel").empty());
        EXPECT_TRUE(Made("mini_status").empty());
        // The record carries 2.5 experience, yet even the death by a hit must pay nothing out.
        EXPECT_EQ(GlobalReal("experience"), experience);
        if (c.rings == 0)
        {
            EXPECT_EQ(RealOf(shot, "life"), 0);
            Step();
            EXPECT_FALSE(Alive(shot)) << "the next step is below zero";
        }
    }
}

TEST_F(BouncingShotStage, TheTimeStopHoldsItOnlyThroughItsOpeningWhileItsHitStillCounts)
{
    const int32_t shot = BouncerHeading(AirX(), AirY(), 90);
    const int32_t target = BouncerHeading(AirX(), AirY() + 40, 90);
    // Five steps first give the shot some speed, so that an unchanged x during the stop really
    // shows it being held.
    Step(5);
    TapStop();
    const double x = RealOf(shot, "x"), life = RealOf(shot, "life");
    Step(10);
    ASSERT_EQ(PlayerReal("pause"), 1);
    // The opening lasts while this count is below 40. Without this check the two comparisons below
    // could be made in the wrong phase.
    ASSERT_LT(PlayerReal("pause_ivent_count"), 40);
    EXPECT_EQ(RealOf(shot, "x"), x);
    EXPECT_EQ(RealOf(shot, "life"), life);
    SetOf(target, "enemy_hp", 0);
    Step();
    EXPECT_FALSE(Alive(target)) << "its death comes before the stop's test";
    RunPastStopOpening();
    Step(2);
    ASSERT_EQ(PlayerReal("pause"), 1);
    EXPECT_GT(RealOf(shot, "x"), x) << "past the opening it flies in stopped time";
    EXPECT_LT(RealOf(shot, "life"), life);
}

TEST_F(BouncingShotStage, FarOffItIsDestroyedAfterItsStep)
{
    // At 500 pixels left of the view the shot is removed, while the shot 200 pixels left in the
    // later draw test stays alive. No ring may appear, which sets this removal apart from a death.
    const int32_t shot = BouncerHeading(viewX - 500, AirY(), 90);
    harness.ClearCalls();
    Step();
    EXPECT_FALSE(Alive(shot));
    EXPECT_TRUE(Made("white_ring").empty());
}

TEST_F(BouncingShotStage, ItIsDrawnWithItsTrailThenTintedEveryFiveStepsWithItsFlash)
{
    const int32_t shot = BouncerHeading(AirX(), AirY(), 90);
    // Paired with the tint counter of the flight test: 0.5 and 0 draw white, 1 draws red, 1.5 and
    // 2 draw purple.
    const double tints[] = {BOUNCER_WHITE, BOUNCER_RED, BOUNCER_PURPLE, BOUNCER_PURPLE, BOUNCER_WHITE};
    for (int step = 1; step <= 40; ++step)
    {
        harness.ClearCalls();
        Step();
        const std::vector<GameHarnessCall> draws = BouncerDraws(harness.Frame());
        // One copy is drawn for every third trail entry, rounded up: 2 entries give 1 copy, and
        // the full 31 give 11, from entries 0, 3 and so on to 30.
        const size_t trail = (std::min(step + 1, 31) + 2) / 3;
        ASSERT_EQ(draws.size(), trail + 1) << step;
        const std::vector<double> xs = TestInstanceArray(shot, VAR_afterarray_x);
        const std::vector<double> xscales = TestInstanceArray(shot, VAR_afterarray_xs);
        for (size_t k = 0; k < trail; ++k)
        {
            const GameHarnessCall& draw = draws[k];
            ASSERT_EQ(draw.args[1].real, 0) << step;
            ASSERT_NEAR(draw.args[2].real, xs[3 * k], 1e-4) << step;
            ASSERT_NEAR(draw.args[4].real, xscales[3 * k], 1e-6) << step;
            ASSERT_EQ(draw.args[6].real, 0) << step;
            ASSERT_EQ(draw.args[7].real, BOUNCER_WHITE) << step;
            // Opacity falls by 0.2 a copy, so it is 0 at the sixth and -1 at the eleventh. Those
            // copies are still drawn and counted.
            ASSERT_NEAR(draw.args[8].real, 1 - 3.0 * k / 15, 1e-6) << step;
        }
        const GameHarnessCall& body = draws.back();
        ASSERT_EQ(body.args[7].real, tints[(step - 1) % 5]) << step;
        ASSERT_NEAR(body.args[2].real, RealOf(shot, "x"), 1e-4) << step;
        ASSERT_NEAR(body.args[4].real, RealOf(shot, "image_xscale"), 1e-6) << step;
        ASSERT_EQ(body.args[8].real, 1) << step;
    }
    // This is step 41, a white one, so the step after the flash is set is the 42nd, which is red.
    Step(); // to a red step
    SetOf(shot, "damage_flash", 1);
    harness.ClearCalls();
    Step();
    std::vector<std::string> order;
    for (const GameHarnessCall& call : harness.Calls())
    {
        if (call.frame != harness.Frame()) continue;
        if (call.name == "gpu_set_fog") order.push_back(call.args[0].real ? "fog on" : "fog off");
        // The newest trail copy also has opacity 1, so the red tint is what tells the body from
        // the trail. The flash is a second drawing of the body between fog on and fog off.
        if (call.name == "draw_sprite_ext" && call.args[0].real == BOUNCER_SPRITE && call.args[8].real == 1 &&
            call.args[6].real == RealOf(shot, "image_angle") && call.args[7].real == BOUNCER_RED)
            order.push_back("body");
    }
    order.resize(std::min<size_t>(order.size(), 4)); // the fog of the draws after its own
    EXPECT_EQ(order, (std::vector<std::string>{"body", "fog on", "body", "fog off"}));
}

TEST_F(BouncingShotStage, FarBeyondTheViewItIsNotDrawn)
{
    const int32_t shot = BouncerHeading(viewX - 200, AirY(), 270);
    harness.ClearCalls();
    Step();
    // A removed shot would not be drawn either, so the empty result below means something only
    // while the shot is alive.
    ASSERT_TRUE(Alive(shot));
    EXPECT_TRUE(BouncerDraws(harness.Frame()).empty());
}

TEST_F(BouncingShotStage, WithoutAPlayerItsCreateReportsTheMissingInstance)
{
    for (const char* object : {"player", "player_vision", "player_under", "gauge", "scroll"})
        harness.DestroyAll(object);
    harness.Create("QVenemy_0_91", 100, 100, 400);
    // The macro passes on exactly one non-fatal failure containing this text, so a second report
    // in the same step would fail the test. The report is expected from the step, not from the
    // create call above it.
    EXPECT_NONFATAL_FAILURE(Step(), "Unable to find any instance for object index");
}
} // namespace
#endif
