// The bouncing knife's flight on the test stage: its release by the skill, the heading's
// motion and flight sound, reflections off walls with front tiles and off the view's edges
// (and none where a wall has no front tile), the flash, the fall's start after the seventh
// reflection or after 90 steps, the push apart in stopped time, and bad positions.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tests/game/objects/weapons/BouncingKnifeStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// sin and cos of 95 degrees, the level throw's heading to the right.
constexpr double BOUNCING_SIN_95 = 0.99619469809174555;
constexpr double BOUNCING_COS_95 = -0.087155742747658166;
// Positions are kept in single precision.
constexpr double BOUNCING_PLACE = 1e-3;

class BouncingFlightStage : public BouncingKnifeStage
{
  protected:
    // Runs steps until the knife's `bound` turns 1 (a reflection), at most `budget`; the
    // knife's x, y before that step, or a failure.
    bool StepsUntilReflection(int32_t knife, int budget, double* x = nullptr, double* y = nullptr)
    {
        for (int i = 0; i < budget; ++i)
        {
            const double bx = RealOf(knife, "x"), by = RealOf(knife, "y");
            Step();
            if (RealOf(knife, "bound") == 1)
            {
                if (x) *x = bx;
                if (y) *y = by;
                return true;
            }
        }
        ADD_FAILURE() << "no reflection in " << budget << " steps";
        return false;
    }
    // Clears the front tiles of the right wall (x 1248-1279) from y 768 to 927.
    void BouncingClearFrontWall()
    {
        const double front = harness.Call("layer_tilemap_get_id", {"tile_map1_front"}).real;
        for (double y = 784; y < 928; y += 32)
            harness.Call("tilemap_set_at_pixel", {front, 0, 1260, y});
    }
};

TEST_F(BouncingFlightStage, TheSkillsThrowMakesOneKnifeThatFliesAtItsHeadingWithTheFlightSound)
{
    UseSkill(7);
    TapSkill();
    ASSERT_TRUE(harness.RunUntil([&] { return !Made("bounding_knife").empty(); }, 20, "the release"));
    const GameHarnessCall made = Made("bounding_knife").at(0);
    EXPECT_EQ(made.args[2].real, -10);
    const int32_t knife = static_cast<int32_t>(made.result.real);
    ASSERT_EQ(RealOf(knife, "set_dir"), 95);
    const double x = RealOf(knife, "x"), y = RealOf(knife, "y");
    Step();
    EXPECT_NEAR(RealOf(knife, "x"), x + 10 * BOUNCING_SIN_95, BOUNCING_PLACE) << "9.96 to the right";
    EXPECT_NEAR(RealOf(knife, "y"), y + 10 * BOUNCING_COS_95, BOUNCING_PLACE) << "0.87 up";
    EXPECT_EQ(RealOf(knife, "depth"), 110);
    EXPECT_NEAR(RealOf(knife, "image_angle"), 275, 1e-9);
    EXPECT_EQ(SoundFrames(190), std::vector<int64_t>{harness.Frame()});
    int stops = 0;
    for (const GameHarnessCall& call : harness.Calls("audio_stop_sound"))
        stops += call.frame == harness.Frame() && call.args.at(0).real == 190 ? 1 : 0;
    EXPECT_EQ(stops, 1) << "the sound restarts";
    Step(3);
    EXPECT_EQ(SoundFrames(190).size(), 1u) << "once per leg";

    // Half speed moves half as far.
    harness.SetGlobal("slow_speed", 0.5);
    const double sx = RealOf(knife, "x");
    Step();
    EXPECT_NEAR(RealOf(knife, "x"), sx + 5 * BOUNCING_SIN_95, BOUNCING_PLACE);
}

TEST_F(BouncingFlightStage, AWallWithFrontTilesMirrorsTheHeadingAndTheKnifeFlashesFromTheStepsStart)
{
    const int32_t knife = BouncingKnife(1150, 880, 90);
    double x = 0, y = 0;
    ASSERT_TRUE(StepsUntilReflection(knife, 20, &x, &y));
    const int64_t reflected = harness.Frame();
    EXPECT_NEAR(RealOf(knife, "set_dir"), 270, 1e-3) << "straight back";
    EXPECT_EQ(RealOf(knife, "x"), x) << "back where the step began";
    EXPECT_EQ(RealOf(knife, "y"), y);
    EXPECT_LT(RealOf(knife, "temp_x"), HALL_RIGHT_WALL - 5) << "backed off the wall";
    EXPECT_EQ(RealOf(knife, "bound_count"), 1);
    // The reflection sound is asked of the sound manager, which plays 189.
    Step();
    bool played = false;
    for (int64_t frame : SoundFrames(189))
        played = played || frame == reflected || frame == reflected + 1;
    EXPECT_TRUE(played);

    // The flash: frames 1 (unturned), 2 and 3 over 7 steps, standing still; then flight.
    struct
    {
        double count, frame;
    } const flash[] = {{2, 1}, {3, 2}, {4, 2}, {5, 3}, {6, 3}};
    EXPECT_EQ(RealOf(knife, "bound_anim_count"), 1);
    EXPECT_EQ(RealOf(knife, "image_index"), 1);
    EXPECT_EQ(RealOf(knife, "image_angle"), 0);
    for (const auto& f : flash)
    {
        Step();
        EXPECT_EQ(RealOf(knife, "bound_anim_count"), f.count);
        EXPECT_EQ(RealOf(knife, "image_index"), f.frame) << f.count;
        EXPECT_EQ(RealOf(knife, "x"), x);
    }
    const size_t legs = SoundFrames(190).size();
    Step();
    EXPECT_EQ(RealOf(knife, "bound"), 0);
    EXPECT_EQ(RealOf(knife, "image_index"), 0);
    EXPECT_NEAR(RealOf(knife, "image_angle"), 450, 1e-3);
    EXPECT_EQ(RealOf(knife, "start_x"), RealOf(knife, "temp_x"));
    Step();
    EXPECT_NEAR(RealOf(knife, "x"), x - 10, 1e-3) << "the new leg leaves from there";
    EXPECT_EQ(SoundFrames(190).size(), legs + 1) << "a sound per leg";
}

TEST_F(BouncingFlightStage, AWallWithoutFrontTilesLetsItInAndTheViewsRightEdgeMirrorsIt)
{
    BouncingClearFrontWall();
    const int32_t knife = BouncingKnife(1150, 860, 95);
    double x = 0;
    ASSERT_TRUE(StepsUntilReflection(knife, 20, &x));
    EXPECT_GT(x, HALL_RIGHT_WALL) << "it flew into the wall";
    EXPECT_EQ(RealOf(knife, "temp_x"), viewLeft + 640) << "held on the edge";
    EXPECT_NEAR(RealOf(knife, "set_dir"), 265, 1e-9);
    Step(7);
    EXPECT_EQ(RealOf(knife, "bound"), 0);
    const double from = RealOf(knife, "x");
    Step();
    EXPECT_NEAR(RealOf(knife, "x"), from - 10 * BOUNCING_SIN_95, BOUNCING_PLACE) << "heading 265";
}

// Past an edge but heading back into the view, the knife is not reflected: each edge mirrors
// only a knife that heads across it. (Past the view's left and bottom edges lies the hall's
// rock, where the walls would reflect it.)
TEST_F(BouncingFlightStage, AKnifePastAnEdgeItHeadsAwayFromFliesBackIn)
{
    struct
    {
        double x, y, heading;
    } const cases[] = {{viewLeft + 650, 880, 265}, {1000, viewTop - 10, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.heading);
        const int32_t knife = BouncingKnife(c.x, c.y, c.heading);
        Step();
        EXPECT_EQ(RealOf(knife, "bound"), 0);
        EXPECT_EQ(RealOf(knife, "set_dir"), c.heading);
        harness.Destroy(knife);
    }
}

TEST_F(BouncingFlightStage, AtHalfSpeedTheFlashLasts14StepsWithAllThreeFrames)
{
    harness.SetGlobal("slow_speed", 0.5);
    const int32_t knife = BouncingKnife(1200, 880, 90);
    ASSERT_TRUE(StepsUntilReflection(knife, 30));
    std::vector<double> frames;
    int steps = 0;
    while (RealOf(knife, "bound") == 1 && steps < 30)
    {
        Step();
        ++steps;
        frames.push_back(RealOf(knife, "image_index"));
    }
    EXPECT_EQ(steps, 14);
    const std::vector<double> expected = {0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 0};
    EXPECT_EQ(frames, expected);
}

TEST_F(BouncingFlightStage, TheSeventhReflectionStartsTheFallAfterItsFlash)
{
    // Between the floor and the ledge above it the legs are short.
    const int32_t knife = BouncingKnife(850, 975, 0);
    double counted = 0;
    for (int reflection = 1; reflection <= 7; ++reflection)
    {
        ASSERT_TRUE(StepsUntilReflection(knife, 20));
        EXPECT_EQ(RealOf(knife, "bound_count"), reflection);
        EXPECT_EQ(RealOf(knife, "bound_end"), reflection == 7 ? 1 : 0) << reflection;
        counted = RealOf(knife, "bound_end_count");
        if (reflection < 7) Step(7);
    }
    ASSERT_LT(counted, 90) << "the count, not the age, ended the flight";
    // The fall's speeds: 3 along the last heading (straight up or down).
    const double heading = RealOf(knife, "set_dir");
    EXPECT_NEAR(RealOf(knife, "gravity_C"), 3 * std::cos(heading * M_PI / 180), 1e-9);
    EXPECT_NEAR(RealOf(knife, "x_velo"), 0, 1e-9);
    Step(6);
    EXPECT_EQ(RealOf(knife, "bound"), 1) << "the flash plays";
    Step();
    EXPECT_EQ(RealOf(knife, "bound"), 0);
    Step();
    EXPECT_EQ(RealOf(knife, "life"), 1) << "the fall has begun";
}

TEST_F(BouncingFlightStage, AReflectionAfter90StepsStartsTheFallEvenTheSecond)
{
    const int32_t knife = BouncingKnife(690, 880, 90);
    ASSERT_TRUE(StepsUntilReflection(knife, 80));
    EXPECT_EQ(RealOf(knife, "bound_end"), 0);
    Step(7);
    ASSERT_TRUE(StepsUntilReflection(knife, 80));
    EXPECT_EQ(RealOf(knife, "bound_count"), 2);
    EXPECT_GE(RealOf(knife, "bound_end_count"), 90);
    EXPECT_EQ(RealOf(knife, "bound_end"), 1);
    EXPECT_NEAR(RealOf(knife, "x_velo"), 3, 1e-3) << "3 pixels along the mirrored heading";
}

TEST_F(BouncingFlightStage, InStoppedTimeTheKnifeStandsAndOverlappingKnivesDriftApart)
{
    StopTime();
    if (HasFatalFailure()) return;
    const int32_t a = BouncingKnife(1000, 880, 90);
    const int32_t b = BouncingKnife(1002, 880, 90);
    Step(20);
    const double ax = RealOf(a, "x"), bx = RealOf(b, "x");
    EXPECT_GT(std::abs(ax - bx) + std::abs(RealOf(a, "y") - RealOf(b, "y")), 2) << "pushed apart";
    EXPECT_TRUE(std::abs(ax - bx) >= 28 || std::abs(RealOf(a, "y") - RealOf(b, "y")) >= 3)
        << "their boxes no longer meet";
    EXPECT_EQ(RealOf(a, "bound_end_count"), 0) << "nothing else runs";
    EXPECT_EQ(RealOf(a, "image_angle"), 270);
    EXPECT_TRUE(SoundFrames(190).empty());
    const int32_t alone = BouncingKnife(900, 800, 90);
    Step(3);
    EXPECT_EQ(RealOf(alone, "x"), 900) << "a knife overlapping none stays put";
    EXPECT_EQ(RealOf(alone, "y"), 800);
}

TEST_F(BouncingFlightStage, APositionThatIsNotANumberCountsAsOffTheViewAndTheKnifeStillEnds)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct
    {
        const char* axis;
        double heading;
    } const cases[] = {{"x", 265}, {"x", 95}, {"y", 180}, {"y", 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.heading);
        const int32_t knife = BouncingKnife(1000, 880, c.heading);
        SetOf(knife, c.axis, nan);
        Step();
        EXPECT_EQ(RealOf(knife, "bound"), 1) << "reflected at the edge it heads toward";
        const double edge = RealOf(knife, std::string(c.axis) == "x" ? "temp_x" : "temp_y");
        EXPECT_TRUE(edge == viewLeft || edge == viewLeft + 640 || edge == viewTop || edge == viewTop + 360)
            << edge;
        int steps = 1;
        while (Alive(knife) && steps < 400)
        {
            Step();
            ++steps;
        }
        EXPECT_FALSE(Alive(knife)) << "ended in the fall";
        if (Alive(knife)) harness.Destroy(knife);
    }
}

TEST_F(BouncingFlightStage, AKnifeInsideSolidRockStillStepsEveryBoundedSearchAndEnds)
{
    const int32_t knife = BouncingKnife(300, 300, 95);
    Step();
    EXPECT_EQ(RealOf(knife, "bound"), 1) << "every point solid: it reflects";
    int steps = 1;
    while (Alive(knife) && steps < 400)
    {
        Step();
        ++steps;
    }
    EXPECT_FALSE(Alive(knife));
}
} // namespace
#endif
