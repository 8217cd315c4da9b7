// What ordinary enemies leave or carry, on the time-stop stage's hall floor: the gunners'
// spent case and the cat egg's shell piece, made as their enemies throw them (their first step
// launching them, the floor bounces that never rest, the clink of a case landing in view, the
// fade after the third landing and the end 21 steps later); the freezing wisp's inverting disc
// drawn through the time-stop shader while time is stopped.
#include <cmath>
#include <string>
#include <vector>

#include "tests/support/TestShotStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// Throws single pieces of debris onto the hall floor and checks their motion one step at a time,
// reading the instance's own variables after each step. The fixture boots the stage and adds two
// recorded built-ins; a piece gets its throw values between its creation and its first step, and
// sounds and draws are read back from the harness's record of calls. Expected positions are worked
// out here from the throw: direction 0 points down and 180 up, so the sine gives the sideways part
// and the cosine the vertical one.
constexpr double DEBRIS_DEG = 0.0174532925199433;
constexpr double DEBRIS_CLINK = 145;

class CasingShellStage : public TestShotStage
{
  protected:
    void SetUp() override
    {
        BootShots();
        // A fatal failure inside BootShots only returns from BootShots, so it has to be asked for
        // here before the harness is used further.
        if (HasFatalFailure()) return;
        for (const char* builtin : {"gpu_set_blendmode_ext", "draw_circle"})
            harness.Record(builtin);
    }
    int32_t Thrown(const char* object, double x, double y, double depth, double dir, double speed,
                   double spin)
    {
        // The values go in after Create and before any step, because the piece turns direction and
        // speed into motion in its first step.
        const int32_t piece = harness.Create(object, x, y, depth);
        SetOf(piece, "set_dir", dir);
        SetOf(piece, "set_speed", speed);
        SetOf(piece, "angle", spin);
        return piece;
    }
};

TEST_F(CasingShellStage, ACaseIsLaunchedOnItsFirstStepAndAWallTurnsItOnlyFromItsSecond)
{
    const double x = SHOT_PLAYER_X + 180, y = FLOOR_TOP - 60;
    const int32_t piece = Thrown("balkan_yakkyou", x, y, -1, 160, 1.5, -10);
    EXPECT_EQ(RealOf(piece, "alpha"), 1);
    EXPECT_EQ(RealOf(piece, "is_water"), 0);
    Step();
    // Negative means upward, as y grows downward: 1.5 * cos(160) is about -1.41, so the case
    // climbs 1.41 pixels in this step.
    const double rise = 1.5 * std::cos(160 * DEBRIS_DEG);
    EXPECT_NEAR(RealOf(piece, "x"), x + 1.5 * std::sin(160 * DEBRIS_DEG), 1e-3);
    EXPECT_NEAR(RealOf(piece, "y"), y + rise, 1e-3);
    // The move uses the bare launch speed and the fall of 0.1 is added after it: -1.41 moved,
    // -1.31 kept for the next step.
    EXPECT_NEAR(RealOf(piece, "gravity_C"), rise + 0.1, 1e-3);
    EXPECT_NEAR(RealOf(piece, "image_angle"), -10, 1e-5);
    EXPECT_EQ(RealOf(piece, "depth"), 110);
    EXPECT_EQ(RealOf(piece, "image_index"), 1);
    EXPECT_EQ(RealOf(piece, "set_dir"), 160);

    // Inside the hall's left wall: the first step keeps the direction, the second turns it.
    const int32_t walled = Thrown("balkan_yakkyou", 600, FLOOR_TOP - 200, -1, 160, 1.5, -10);
    Step();
    EXPECT_EQ(RealOf(walled, "set_dir"), 160);
    Step();
    // 160 - 180 = -20. The sine changes sign with it (0.342 to -0.342), so the sideways drift is
    // reversed.
    EXPECT_EQ(RealOf(walled, "set_dir"), -20);
}

TEST_F(CasingShellStage, InSlowMotionAPieceMovesFallsAndSpinsAtHalfRateButAgesInFullSteps)
{
    SlowMotionOn();
    // The halves expected below are worked out for exactly this rate.
    ASSERT_EQ(GlobalReal("slow_speed"), 0.5);
    const double x = SHOT_PLAYER_X + 180, y = FLOOR_TOP - 60;
    const int32_t piece = Thrown("tamago_kakera", x, y, 300, 170, 2, 4);
    Step();
    const double rise = 2 * std::cos(170 * DEBRIS_DEG);
    EXPECT_NEAR(RealOf(piece, "x"), x + 2 * std::sin(170 * DEBRIS_DEG) * 0.5, 1e-3);
    EXPECT_NEAR(RealOf(piece, "y"), y + rise * 0.5, 1e-3);
    // Only the gain is halved, 0.1 to 0.05. The kept speed stays at full scale (about -1.97) and
    // is halved when it moves the piece, by about -0.98.
    EXPECT_NEAR(RealOf(piece, "gravity_C"), rise + 0.05, 1e-9);
    EXPECT_NEAR(RealOf(piece, "image_angle"), 2, 1e-5);
    // The age is not scaled: one step counts as 1 even at half rate.
    EXPECT_EQ(RealOf(piece, "count"), 1);
    EXPECT_EQ(RealOf(piece, "image_index"), 3);
    EXPECT_EQ(RealOf(piece, "image_speed"), 0);
}

TEST_F(CasingShellStage, CaseAndShellBounceOnTheFloorFadeAfterTheThirdLandingAndEnd)
{
    struct
    {
        const char* object;
        // probe is how far below the origin the floor is felt; fastestRise is the strongest
        // bounce, with -1e9 standing for no limit in the shell's row.
        double probe, frame, depth, fastestRise;
        bool clinks;
        double height; // thrown from this far above the floor
    } const cases[] = {{"balkan_yakkyou", 2, 1, 110, -3, true, 40},
                       {"tamago_kakera", 11, 3, 399, -1e9, false, 40},
                       {"balkan_yakkyou", 2, 1, 110, -3, true, 200}};
    for (const auto& c : cases)
    {
        // The record of calls runs on through the three cases, so each case counts only what it
        // adds.
        const size_t clinksBefore = FramesWith("audio_play_sound", DEBRIS_CLINK).size();
        // Direction 180 sends the piece straight up, since its sine is 0; set_speed still holds 2,
        // so the cut on landing can be read.
        const int32_t piece = Thrown(c.object, SHOT_PLAYER_X + 180, FLOOR_TOP - c.height, 399, 180, 2, 3);
        double landings = 0;
        int third = 0, steps = 0;
        bool clamped = false;
        // The cap of 3000 steps ends the loop for a piece that never goes; the checks on third and
        // steps then fail.
        while (Alive(piece) && steps < 3000)
        {
            // Read before the step, because a landing in that step already cuts it: 2, then 1.6,
            // 1.28 and 1.024 after three landings.
            const double drift = RealOf(piece, "set_speed");
            Step();
            ++steps;
            // The step in which the piece ends is counted, but its variables can no longer be
            // read.
            if (!Alive(piece)) break;
            EXPECT_EQ(RealOf(piece, "image_index"), c.frame) << c.object;
            EXPECT_EQ(RealOf(piece, "depth"), c.depth) << c.object;
            if (RealOf(piece, "landing_count") > landings)
            {
                landings = RealOf(piece, "landing_count");
                // Landed where the probe below the origin meets the floor, and off it again
                // at 0.6 a step or more.
                EXPECT_GE(RealOf(piece, "y") + c.probe, FLOOR_TOP - 1e-9) << c.object;
                EXPECT_LE(RealOf(piece, "gravity_C"), -0.6 + 1e-9) << c.object;
                EXPECT_GE(RealOf(piece, "gravity_C"), c.fastestRise - 1e-9) << c.object;
                // An exact match is meant: a bounce held at the limit has that very value, while a
                // weaker one lies between it and -0.6.
                clamped |= RealOf(piece, "gravity_C") == c.fastestRise;
                EXPECT_NEAR(RealOf(piece, "set_speed"), drift * 0.8, 1e-9) << "the drift cut on landing";
                if (landings == 3) third = steps;
            }
            // Leaves at the first failed step instead of repeating the same failure for the rest
            // of the flight.
            if (HasFailure()) return;
        }
        ASSERT_GT(third, 0) << c.object;
        // Only the throw from 200 falls fast enough to meet the limit; the two from 40 must stay
        // under it.
        EXPECT_EQ(clamped, c.height > 100) << "a case falling fast rises at 3 at most";
        EXPECT_EQ(steps, third + 21) << c.object;
        EXPECT_EQ(static_cast<double>(FramesWith("audio_play_sound", DEBRIS_CLINK).size() - clinksBefore),
                  c.clinks ? landings : 0)
            << c.object;
    }
}

TEST_F(CasingShellStage, InWaterACaseSinksAtHalfAPixelAStepAndLandsWithoutAClink)
{
    WaterBody(864, FLOOR_TOP - 60, 2);
    const size_t clinksBefore = FramesWith("audio_play_sound", DEBRIS_CLINK).size();
    const int32_t piece = Thrown("balkan_yakkyou", 900, FLOOR_TOP - 40, -1, 160, 1.5, -10);
    for (int step = 1; step <= 5; ++step)
    {
        const double y = RealOf(piece, "y");
        Step();
        EXPECT_EQ(RealOf(piece, "is_water"), 1) << step;
        EXPECT_NEAR(RealOf(piece, "y") - y, 0.5, 1e-3) << step;
        // The same value after each of the five steps shows that the fall does not build up in
        // water, and the upward throw at 160 degrees has no effect either.
        EXPECT_NEAR(RealOf(piece, "gravity_C"), 0.6, 1e-9) << step;
        EXPECT_NEAR(RealOf(piece, "set_speed"), 0.95, 1e-9) << step;
        EXPECT_NEAR(RealOf(piece, "angle"), 0.95, 1e-9) << step;
    }
    // The second condition ends the loop if the landing is missed and the case sinks on to the
    // floor line; the count below then fails.
    while (RealOf(piece, "landing_count") < 1 && RealOf(piece, "y") < FLOOR_TOP)
        Step();
    EXPECT_EQ(RealOf(piece, "landing_count"), 1);
    EXPECT_EQ(FramesWith("audio_play_sound", DEBRIS_CLINK).size(), clinksBefore);
}

TEST_F(CasingShellStage, TheDiscInvertsWhatLiesBehindItAndGoesThroughTheShaderInATimeStop)
{
    const int32_t disc = harness.Create("usagi_shader", SHOT_PLAYER_X + 60, FLOOR_TOP - 50, 0);
    EXPECT_EQ(RealOf(disc, "depth"), 650);
    EXPECT_EQ(RealOf(disc, "rud"), 0);
    // The disc starts with a rud of 0; 40 is written so that it can be found again as the circle's
    // radius.
    SetOf(disc, "rud", 40);
    const std::vector<std::string> names = {"shader_set", "gpu_set_blendmode_ext", "draw_circle",
                                            "gpu_set_blendmode", "shader_reset"};
    // The disc's own calls: from its blend change to the normal blend after its circle.
    auto discCalls = [&](int64_t frame)
    {
        const std::vector<std::string> all = CallNamesIn(frame, names);
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i] == "gpu_set_blendmode_ext" && i + 2 < all.size())
            {
                std::vector<std::string> around(all.begin() + static_cast<long>(i),
                                                all.begin() + static_cast<long>(i) + 3);
                around.insert(around.begin(), i > 0 ? all[i - 1] : "");
                around.push_back(i + 3 < all.size() ? all[i + 3] : "");
                return around;
            }
        // No blend change in the frame gives an empty list, which the size checks turn into a
        // failure before an index is used.
        return std::vector<std::string>{};
    };
    Step();
    const std::vector<std::string> flowing = discCalls(harness.Frame());
    ASSERT_EQ(flowing.size(), 5u);
    EXPECT_NE(flowing[0], "shader_set");
    EXPECT_NE(flowing[4], "shader_reset");
    std::vector<GameHarnessCall> blends;
    for (const GameHarnessCall& call : harness.Calls("gpu_set_blendmode_ext"))
        if (call.frame == harness.Frame()) blends.push_back(call);
    // Exactly one such blend change in the frame means that the five names found above belong to
    // the disc.
    ASSERT_EQ(blends.size(), 1u);
    EXPECT_EQ(blends[0].args.at(0).real, 10);
    EXPECT_EQ(blends[0].args.at(1).real, 1);
    const std::vector<GameHarnessCall> circles = CallsWith("draw_circle", SHOT_PLAYER_X + 60);
    ASSERT_FALSE(circles.empty());
    EXPECT_EQ(circles.back().args.at(2).real, 40);
    EXPECT_EQ(circles.back().args.at(3).real, 0);

    StopPastStartUp();
    // Without a running stop the second reading would only repeat the first.
    ASSERT_EQ(PlayerReal("pause"), 1);
    const std::vector<std::string> stopped = discCalls(harness.Frame());
    ASSERT_EQ(stopped.size(), 5u);
    EXPECT_EQ(stopped[0], "shader_set");
    EXPECT_EQ(stopped[4], "shader_reset");
}
} // namespace
#endif
