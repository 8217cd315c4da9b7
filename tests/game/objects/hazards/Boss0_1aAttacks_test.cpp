// Boss 0_1a's attack objects on the time-stop stage, made as the boss makes them (the boss
// itself is not needed: none of them reads it): the warp hole's growth, pulse, shrinking and
// sideways pull on the player, the talisman's flight and the hazard it raises where it last
// stood, the speck's fall and the centre flash's fade, and how the pause, the time stop and the
// slow motion meet them.
#include <cmath>
#include <string>
#include <vector>

#include "tests/support/TestHazardStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double ATTACKS_PI = 3.14159265358979323846;
constexpr double TALISMAN_SOUND = 9;

// Converts to radians for std::sin, since the expected curves below are written in degrees.
double SinDegrees(double d)
{
    return std::sin(d * ATTACKS_PI / 180);
}

class Boss0_1aAttackStage : public TestHazardStage
{
  protected:
    void SetUp() override { BootHazards(); }

    // A hole at (dx, dy) from the player's middle, 32 pixels above her origin.
    int32_t HoleNearHer(double dx, double dy)
    {
        // The 32 matches the point the pull is measured from, so dy = 0 makes the whole distance
        // horizontal: with dx = 80 the hole is exactly 80 pixels away.
        return harness.Create("salwe_warphole", PlayerX() + dx, PlayerY() - 32 + dy, 90);
    }
    // A talisman thrown from (x, y) to end_x over the floor at `floor`, as the boss throws it.
    int32_t Talisman(double x, double y, double endX, double floor)
    {
        // end_x and y_set_bottom are set after creation but before the first step. The starting
        // place comes from creation itself, so start_x and end_y can already be read when this
        // returns.
        const int32_t talisman = harness.Create("salwe_kaen_ohuda", x, y, 50);
        SetOf(talisman, "end_x", endX);
        SetOf(talisman, "y_set_bottom", floor);
        return talisman;
    }
    // Absolute, because the checks are on the strength of the shake and not on its sign.
    double Shake() { return std::fabs(harness.Get("scroll", "vertical_shake").real); }
    // Whether, in the frame, a draw by the built-in came between the additive blend mode and the
    // normal one.
    bool DrawnAdded(const char* draw, int64_t frame)
    {
        // Keeps just the blend mode changes and the named draw of that frame, in call order, so
        // unrelated calls between them can't break up the triple searched for below.
        std::vector<GameHarnessCall> calls;
        for (const GameHarnessCall& call : harness.Calls())
            if (call.frame == frame && (call.name == "gpu_set_blendmode" || call.name == draw))
                calls.push_back(call);
        // Written as i + 2 < size() because the size is unsigned: size() - 2 would wrap round with
        // fewer than two calls. Exactly one matching draw must stand between mode 1 and mode 0;
        // two in a row would not match.
        for (size_t i = 0; i + 2 < calls.size(); ++i)
            if (calls[i].name == "gpu_set_blendmode" && calls[i].args.at(0).real == 1 &&
                calls[i + 1].name == draw && calls[i + 2].name == "gpu_set_blendmode" &&
                calls[i + 2].args.at(0).real == 0)
                return true;
        return false;
    }
};

TEST_F(Boss0_1aAttackStage, AHoleGrowsInOverTenStepsOfItsAgePulsesAndShrinksAwayOnceTheBossEndsIt)
{
    // Both rows cover the same ages: growing ends at age 10 (10 steps at full speed, 20 at half)
    // and the standing part runs to age 30.
    struct
    {
        double slow;
        int growSteps, standSteps;
    } const cases[] = {{1, 10, 30}, {0.5, 20, 60}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.slow);
        harness.SetGlobal("slow_speed", c.slow);
        // Far outside the 160 pixel reach of the pull, so the player stays put during this test.
        const int32_t hole = HoleNearHer(300, -300);
        EXPECT_EQ(RealOf(hole, "exit_ob"), -1);
        EXPECT_EQ(RealOf(hole, "set_dir"), 0);
        EXPECT_EQ(RealOf(hole, "image_xscale"), 0) << "unseen until its first step";
        EXPECT_EQ(RealOf(hole, "image_yscale"), 0);
        // The starting phase differs from hole to hole, so it is read back once and every expected
        // pulse and grey is computed from it.
        const double phase0 = RealOf(hole, "random_count");
        EXPECT_GE(phase0, 0);
        EXPECT_LT(phase0, 360);
        // The drawn size follows the pulse of the step before.
        double pulse = 1;
        for (int step = 1; step <= c.standSteps; ++step)
        {
            Step();
            const double age = step * c.slow, phase = phase0 + step * c.slow;
            // While growing, the size is a tenth per unit of age times the previous pulse: in step
            // 4 at full speed, 0.4 times the pulse left by step 3. From growSteps on, the pulse
            // alone is drawn.
            const double drawn = step < c.growSteps ? age * 0.1 * pulse : pulse;
            ASSERT_NEAR(RealOf(hole, "image_xscale"), drawn, 1e-6) << step;
            ASSERT_NEAR(RealOf(hole, "image_yscale"), drawn, 1e-6) << step;
            const double grey = 128 + SinDegrees(phase * 6) * 64;
            const int blend = static_cast<int>(RealOf(hole, "image_blend"));
            ASSERT_NEAR(blend & 255, grey, 1) << step;
            // 65793 is 1 + 256 + 65536, so the product repeats the low byte in all three colour
            // channels.
            ASSERT_EQ(blend, (blend & 255) * 65793) << "a grey";
            pulse = 0.75 + SinDegrees(phase * 4) * 0.25;
            ASSERT_NEAR(RealOf(hole, "xscale"), pulse, 1e-6) << step;
        }
        SetOf(hole, "end_on", 1);
        for (int step = 1; step <= c.growSteps; ++step)
        {
            ASSERT_TRUE(Alive(hole)) << step;
            // Must be read before the step, which draws with this pulse and then replaces it.
            const double drawnFrom = RealOf(hole, "xscale");
            Step();
            // 1 less the product, not the shrinking share of the pulse.
            if (step < c.growSteps)
            {
                // With a pulse of 0.5 in step 4 at full speed this gives 1 - 0.4 * 0.5 = 0.8,
                // where a share of the pulse would give 0.6 * 0.5 = 0.3.
                ASSERT_NEAR(RealOf(hole, "image_xscale"), 1 - step * c.slow * 0.1 * drawnFrom, 1e-6) << step;
            }
        }
        EXPECT_FALSE(Alive(hole)) << "gone in the last shrinking step";
    }
}

TEST_F(Boss0_1aAttackStage, AHolePullsHerSidewaysByItsNearnessToHerMiddleInItsFirstStepAlready)
{
    // The expected move is the sideways gap times (0.1 - distance * 0.000625). At 80 the share is
    // 0.05, so 4 pixels; at (24, -32) the distance is 40 and the share 0.075, so 1.8. At 160 the
    // share reaches 0; at 200 the formula would turn negative and push her 5 pixels away, so that
    // row pins the cut-off.
    struct
    {
        const char* what;
        double dx, dy, moved;
    } const cases[] = {
        {"80 to the right: 5 % of the gap", 80, 0, 4},
        {"80 to the left", -80, 0, -4},
        {"40 away, 24 of them sideways", 24, -32, 24 * (0.1 - 40 * 0.000625)},
        {"right above her: no gap", 0, -60, 0},
        {"at 160", 160, 0, 0},
        {"beyond 160", 200, 0, 0},
    };
    const double x0 = PlayerX(), y0 = PlayerY();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const int32_t hole = HoleNearHer(c.dx, c.dy);
        Step();
        EXPECT_NEAR(PlayerX() - x0, c.moved, 1e-4);
        EXPECT_EQ(PlayerY(), y0);
        harness.Destroy(hole);
        Place(x0, y0);
        Step();
    }
}

TEST_F(Boss0_1aAttackStage, TwoHolesPullInTurnAndNoHolePullsWhileSheIsHeldFrozen)
{
    const double x0 = PlayerX();
    HoleNearHer(80, 0);
    HoleNearHer(80, 0);
    Step();
    // The second measures from where the first left her: 76 pixels off.
    EXPECT_NEAR(PlayerX() - x0, 4 + 76 * (0.1 - 76 * 0.000625), 1e-4);
    // Both holes are still there and well within reach, so an unchanged x in the next step comes
    // from the freeze.
    const double x1 = PlayerX();
    SetPlayer("stop", 1);
    SetPlayer("stop_count", 0);
    Step();
    EXPECT_EQ(PlayerReal("stop"), 1);
    EXPECT_EQ(PlayerX(), x1) << "held frozen";
}

TEST_F(Boss0_1aAttackStage, PausedOrInATimeStopNothingMovesCountsOrPulls)
{
    for (const bool pause : {true, false})
    {
        SCOPED_TRACE(pause ? "pause" : "time stop");
        if (pause)
            TapPause();
        else
            StopPastStartUp();
        const double x0 = PlayerX(), y0 = PlayerY();
        // All four are created while the hold is already on, so every value checked after five
        // steps must still be the one from creation.
        const int32_t hole = HoleNearHer(80, 0);
        const int32_t talisman = Talisman(x0 - 400, y0 - 200, x0 - 200, y0 - 100);
        const int32_t speck = harness.Create("salwe_kona", x0 + 200, y0 - 200, 100);
        const int32_t flash = harness.Create("salwe_nusa_9", x0, y0 - 200, 0);
        Step(5);
        EXPECT_EQ(PlayerX(), x0);
        EXPECT_EQ(RealOf(hole, "count"), 0);
        EXPECT_EQ(RealOf(hole, "image_xscale"), 0);
        EXPECT_EQ(RealOf(talisman, "drop_count"), 0);
        EXPECT_EQ(RealOf(talisman, "x"), x0 - 400);
        EXPECT_EQ(RealOf(speck, "y"), y0 - 200);
        EXPECT_EQ(RealOf(flash, "alpha"), 1);
        if (pause)
            TapPause();
        else
            TapStop();
        Step(3);
        EXPECT_GT(RealOf(hole, "count"), 0) << "on again";
        EXPECT_GT(RealOf(talisman, "drop_count"), 0);
        EXPECT_LT(RealOf(flash, "alpha"), 1);
        for (int32_t id : {hole, talisman, speck, flash})
            if (Alive(id)) harness.Destroy(id);
        // The hole has pulled her during the three running steps, so she is put back before the
        // next kind of hold is tried.
        Place(x0, y0);
        Step(40);
    }
}

TEST_F(Boss0_1aAttackStage, ATalismanFliesTwentyStepsOfItsAgeAndRaisesTheHazardWhereItLastStood)
{
    // The flight covers 200 pixels in 20 units of age, 10 per unit. The hazard rises at the place
    // of the step before arrival: age 19 gives 190 at full speed, age 19.5 gives 195 at half.
    struct
    {
        double slow;
        int arrival;
        double hazardDx;
    } const cases[] = {{1, 20, 190}, {0.5, 40, 195}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.slow);
        harness.SetGlobal("slow_speed", c.slow);
        harness.ClearCalls();
        // Cleared so that a shake left by the previous round can't spoil the check that there is
        // none before arrival.
        harness.Set("scroll", "vertical_shake", 0);
        const double x0 = PlayerX() - 500, y0 = PlayerY() - 200, floor = PlayerY() - 120;
        const int32_t talisman = Talisman(x0, y0, x0 + 200, floor);
        EXPECT_EQ(RealOf(talisman, "start_x"), x0);
        EXPECT_EQ(RealOf(talisman, "end_y"), y0);
        const double spin = RealOf(talisman, "drop_rot");
        EXPECT_GE(spin, -3);
        EXPECT_LE(spin, 3);
        for (int step = 1; step < c.arrival; ++step)
        {
            Step();
            const double age = step * c.slow;
            ASSERT_NEAR(RealOf(talisman, "x"), x0 + 200.0 / 20 * age, 1e-3) << step;
            ASSERT_EQ(RealOf(talisman, "y"), y0) << "level";
            // The angle counts steps while place and width follow age: at half speed, step 10 has
            // turned 10 * spin but flown only 50 pixels.
            ASSERT_NEAR(RealOf(talisman, "image_angle"), step * spin, 1e-4) << "full-speed spin";
            ASSERT_NEAR(RealOf(talisman, "image_xscale"), std::cos(age * 4 * ATTACKS_PI / 180), 1e-6);
        }
        ASSERT_TRUE(Made("QVenemy_0_1m").empty());
        EXPECT_LT(Shake(), 1);
        Step();
        EXPECT_FALSE(Alive(talisman));
        const std::vector<GameHarnessCall> hazards = Made("QVenemy_0_1m");
        ASSERT_EQ(hazards.size(), 1u);
        EXPECT_EQ(hazards[0].frame, harness.Frame());
        EXPECT_NEAR(hazards[0].args[0].real, x0 + c.hazardDx, 1e-3);
        // The height comes from y_set_bottom, not from the flight, which stayed level at y0.
        EXPECT_EQ(hazards[0].args[1].real, floor + 32);
        EXPECT_EQ(hazards[0].args[2].real, 50) << "its own depth";
        EXPECT_EQ(SoundFrames(TALISMAN_SOUND), std::vector<int64_t>{harness.Frame()});
        EXPECT_GT(Shake(), 5) << "a shake of 7";
        for (int32_t hazard : Instances("QVenemy_0_1m"))
            harness.Destroy(hazard);
    }
}

TEST_F(Boss0_1aAttackStage, TheSpeckFallsHalfAPixelAStepAndEndsWithItsAnimationAtAnySlowMotion)
{
    // The stand-in's sprite has 4 frames at half a frame a step: 3.5 is reached in step 7.
    for (const double slow : {1.0, 0.5})
    {
        SCOPED_TRACE(slow);
        harness.SetGlobal("slow_speed", slow);
        const int32_t speck = harness.Create("salwe_kona", 900, 700, 100);
        int steps = 0;
        double y = 700;
        while (Alive(speck) && steps < 20)
        {
            // Read before each step, so after the loop it holds the last height seen alive: 700 +
            // 6 * 0.5 = 703. The limit of 20 ends the loop if the speck never goes.
            y = RealOf(speck, "y");
            Step();
            ++steps;
            if (Alive(speck))
            {
                ASSERT_EQ(RealOf(speck, "y"), 700 + 0.5 * steps);
            }
        }
        EXPECT_EQ(steps, 7);
        EXPECT_EQ(y, 703) << "it fell in each step before its last";
    }
}

TEST_F(Boss0_1aAttackStage, TheCentreFlashWidensWhileItFadesOverTwentyStepsAndIsDrawnAdded)
{
    for (const double slow : {1.0, 0.5})
    {
        SCOPED_TRACE(slow);
        harness.SetGlobal("slow_speed", slow);
        const int32_t flash = harness.Create("salwe_nusa_9", PlayerX(), PlayerY() - 100, 0);
        EXPECT_EQ(RealOf(flash, "alpha"), 1);
        for (int step = 1; step <= 20; ++step)
        {
            harness.ClearCalls();
            Step();
            // Alpha reaches 0 in step 20, yet the flash is still alive and drawn then, at its full
            // width of 1.5; it goes one step later. Slow motion changes none of these numbers.
            const double alpha = 1 - 0.05 * step;
            ASSERT_NEAR(RealOf(flash, "image_alpha"), alpha, 1e-6) << step;
            ASSERT_NEAR(RealOf(flash, "image_xscale"), 1.5 - alpha * 0.5, 1e-6) << step;
            ASSERT_NEAR(RealOf(flash, "image_yscale"), 1.5 - alpha * 0.5, 1e-6) << step;
            ASSERT_TRUE(DrawnAdded("draw_self", harness.Frame())) << step;
        }
        Step();
        EXPECT_FALSE(Alive(flash)) << "gone in the 21st step";
    }
}
} // namespace
#endif
