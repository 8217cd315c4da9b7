// The thrown can on the test stage: thrown by the recovery point, its start, the push out of a wall on the
// spiral (also in stopped time), the limits of its sideways speed, its fall, rebounds and rolling with their
// sounds, the bounce sound's view test, water, its blinking and its end, and the pause.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/game/objects/stage/DebrisStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// Sprite index that tells the can's draws apart from the others recorded in the same frame.
constexpr double CAN_SPRITE = 923;

// Each test gets a new fixture, so SetUp boots the stage afresh and no can, water or recorded call
// carries over from one test to the next.
class ThrownCanStage : public DebrisStage
{
  protected:
    void SetUp() override { BootDebris(); }

    // The alphas of the can's draws in the frame.
    std::vector<double> CanAlphasIn(int64_t frame)
    {
        std::vector<double> alphas;
        // Argument 8 of draw_sprite_ext is the alpha, after sprite, frame, position, two scales,
        // rotation and colour. One entry per draw, so the size of the result also shows whether
        // the can was drawn at all, or twice.
        for (const GameHarnessCall& call : CallsWith("draw_sprite_ext", CAN_SPRITE))
            if (call.frame == frame) alphas.push_back(call.args.at(8).real);
        return alphas;
    }
};

TEST_F(ThrownCanStage, ItStartsUpwardsWithItsOwnDrawsAndStepsBehindThePlayer)
{
    const double px = PlayerReal("x"), py = PlayerReal("y");
    // The start values are checked as ranges, which a single can could meet by luck, so twelve are
    // made, each destroyed before the next.
    for (int i = 0; i < 12; ++i)
    {
        // As the recovery point makes it: at the player's feet less 24, 10 above its own depth.
        const int32_t can = harness.Create("akikan_ob", px, py - 24, 290);
        EXPECT_GE(RealOf(can, "gravity_C"), -2);
        EXPECT_LE(RealOf(can, "gravity_C"), -1);
        EXPECT_GE(RealOf(can, "velocity_X"), -1);
        EXPECT_LE(RealOf(can, "velocity_X"), 1);
        EXPECT_GE(RealOf(can, "random_end"), 0);
        EXPECT_LE(RealOf(can, "random_end"), 60);
        EXPECT_EQ(RealOf(can, "angle_range"), 7);
        for (const char* zero : {"kabe_out", "korogari", "dust_mode", "count", "flash", "flash_count",
                                 "angle", "image_speed", "image_index", "bound", "top"})
            EXPECT_EQ(RealOf(can, zero), 0) << zero;
        EXPECT_EQ(RealOf(can, "depth"), 290);
        Step();
        // The depth given at creation holds only until the first step, which replaces it with one
        // taken from the player.
        EXPECT_EQ(RealOf(can, "depth"), PlayerReal("depth") + 35);
        EXPECT_EQ(RealOf(can, "count"), 1);
        EXPECT_EQ(RealOf(can, "top"), 1) << "rising";
        harness.Destroy(can);
    }
}

TEST_F(ThrownCanStage, TheRecoveryPointThrowsOneCanFromThePlayersFeetWhichRisesAndStepsBehindHer)
{
    // Recording has to be on before the recovery point exists, or the creation call examined below
    // could be missed.
    harness.Record("instance_create_depth");
    const int32_t life = harness.Create("life_object", 760, 991);
    SetPlayer("x", 760);
    SetPlayer("y", 991);
    // The run ends as soon as the can exists and before its own first step, so its creation depth
    // and untouched fall speed can still be read.
    ASSERT_TRUE(harness.RunUntil([&] { return harness.FirstInstance("akikan_ob") != NOONE; }, 80, "the can"));
    const int32_t can = harness.FirstInstance("akikan_ob");
    const std::vector<GameHarnessCall> made = Made("akikan_ob");
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].args[0], GameHarnessValue(PlayerReal("x")));
    EXPECT_EQ(made[0].args[1], GameHarnessValue(PlayerReal("y") - 24));
    EXPECT_EQ(made[0].args[2], GameHarnessValue(RealOf(life, "depth") - 10));
    EXPECT_EQ(RealOf(can, "depth"), RealOf(life, "depth") - 10);
    const double fall = RealOf(can, "gravity_C"), y = RealOf(can, "y");
    EXPECT_GE(fall, -2);
    EXPECT_LE(fall, -1);
    Step();
    EXPECT_NEAR(RealOf(can, "gravity_C"), fall + 0.1, 1e-6);
    // The fall speed grows before it is applied: a can thrown at -1.5 moves by -1.4 in its first
    // step.
    EXPECT_NEAR(RealOf(can, "y"), y + fall + 0.1, 1e-3) << "thrown up";
    EXPECT_EQ(RealOf(can, "depth"), PlayerReal("depth") + 35);
}

TEST_F(ThrownCanStage, ACanInAWallMovesToTheFirstFreePointOfTheSpiralAlsoInStoppedTime)
{
    // With time stopped the can neither falls nor drifts, so any change of position comes from the
    // push alone.
    StopTime();
    struct
    {
        double x, y;     // where it is made
        double toX, toY; // where it ends
        double pushed;   // kabe_out after
    } const cases[] = {
        {671, 900, 675, 900, 1},   // 4 right, out of the left wall
        {900, 991, 900, 983, 1},   // 8 up, out of the floor
        {1246, 900, 1234, 900, 1}, // 12 left, out of the right wall
        {900, 385, 900, 401, 1},   // 16 down, out of the ceiling
        {300, 300, 300, 396, 0},   // deep in the rock: the last try, 96 below
        {900, 700, 900, 700, 0},   // in the open: nothing moves
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        const int32_t can = Can(c.x, c.y, 1, 1);
        Step();
        EXPECT_NEAR(RealOf(can, "x"), c.toX, 1e-3);
        EXPECT_NEAR(RealOf(can, "y"), c.toY, 1e-3);
        // The flag is set only when a free point was found. The can deep in the rock is moved to
        // the last point tried, but its flag stays 0.
        EXPECT_EQ(RealOf(can, "kabe_out"), c.pushed);
        EXPECT_EQ(RealOf(can, "count"), 0) << "nothing else runs in stopped time";
        EXPECT_EQ(RealOf(can, "gravity_C"), 1);
        if (c.pushed == 1)
        {
            // Pushed out once, never again.
            SetOf(can, "x", c.x);
            // Put back into the same wall, the can must stay there, because the flag set by the
            // first push bars a second search.
            SetOf(can, "y", c.y);
            Step();
            EXPECT_NEAR(RealOf(can, "x"), c.x, 1e-3);
            EXPECT_NEAR(RealOf(can, "y"), c.y, 1e-3);
        }
        else if (c.toY != c.y)
        {
            // With the flag still 0 the search repeats from the new place: 300 goes to 396, then
            // to 492.
            Step(); // searches again from where it stands
            EXPECT_NEAR(RealOf(can, "y"), c.toY + 96, 1e-3);
        }
        harness.Destroy(can);
    }
}

TEST_F(ThrownCanStage, ThePauseHoldsEverythingAndTheCanGoesOnAfterwards)
{
    // One can has a push due and the other is in free flight, so the pause is tested against both
    // kinds of movement.
    const int32_t walled = Can(671, 900, 0, 1);
    const int32_t flying = Can(900, 700, -1, 1);
    TapPause();
    ASSERT_EQ(harness.Get("input_task", "pause"), GameHarnessValue(1));
    // Read once the pause is confirmed, so the comparison covers just the five paused steps.
    const double x = RealOf(flying, "x"), y = RealOf(flying, "y"), count = RealOf(flying, "count");
    Step(5);
    EXPECT_EQ(RealOf(walled, "x"), 671) << "not even the push out";
    EXPECT_EQ(RealOf(walled, "kabe_out"), 0);
    EXPECT_EQ(RealOf(flying, "x"), x);
    EXPECT_EQ(RealOf(flying, "y"), y);
    EXPECT_EQ(RealOf(flying, "count"), count);
    TapPause();
    Step();
    EXPECT_EQ(RealOf(walled, "kabe_out"), 1);
    EXPECT_GT(RealOf(flying, "count"), count);
}

TEST_F(ThrownCanStage, TheSidewaysSpeedStaysBetweenAThirdAndOneAndThreeQuartersEitherWay)
{
    struct
    {
        // The size of the speed is held between 0.3 and 1.75 and its sign is kept; a speed of 0
        // counts as rightwards. The limit acts after the move, so a can with drift 2 still travels
        // 2 in this step and has 1.75 left for the next.
        double drift, after;
    } const cases[] = {{0, 0.3}, {0.1, 0.3}, {-0.2, -0.3}, {0.5, 0.5}, {-0.3, -0.3}, {2, 1.75}, {-2, -1.75}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.drift);
        const int32_t can = Can(900, 600, 0, c.drift);
        Step();
        EXPECT_NEAR(RealOf(can, "x"), 900 + c.drift, 1e-3) << "moved by the speed it had";
        EXPECT_NEAR(RealOf(can, "velocity_X"), c.after, 1e-6);
        harness.Destroy(can);
    }
}

TEST_F(ThrownCanStage, ItFallsBouncesWithSixtyPercentSettlesWithOneSoundAndRollsSilently)
{
    // From 3.5 the fall needs 25 steps to reach the limit of 6, covering about 120 pixels. That is
    // near y 880, still above the floor, so the limit is seen before the first landing.
    const int32_t can = Can(900, 760, 3.5, 0.5);
    harness.ClearCalls();
    int landings = 0, settledAt = -1;
    bool reachedTop = false;
    double spin = RealOf(can, "angle_range");
    for (int i = 0; i < 400 && settledAt < 0; ++i)
    {
        const double fall = RealOf(can, "gravity_C"), drift = RealOf(can, "velocity_X");
        Step();
        // The speed the can hits the floor with: this step's gain is added and limited before the
        // rebound is worked out.
        const double falling = std::min(fall + 0.1, 6.0);
        // An exact comparison is sound here, as reversing the spin changes only its sign and
        // flight through air leaves it alone.
        if (RealOf(can, "angle_range") == -spin) // a landing reverses the spin
        {
            ++landings;
            spin = -spin;
            // A landing at 6 would rebound with -3.6 and is held to -3; one at 4 gives -2.4.
            EXPECT_NEAR(RealOf(can, "gravity_C"), std::max(-0.6 * falling, -3.0), 1e-5);
            // Each landing keeps 80 percent of the drift: 0.5 becomes 0.4, then 0.32, then 0.3
            // instead of 0.256. The plain max works because this can drifts right throughout.
            EXPECT_NEAR(RealOf(can, "velocity_X"), std::max(drift * 0.8, 0.3), 1e-5);
            EXPECT_EQ(RealOf(can, "bound"), 1);
            EXPECT_LT(RealOf(can, "y") + 2, FLOOR) << "lifted out of the floor";
            const std::vector<int64_t> bounces = FramesWith("audio_play_sound", SOUND_BOUNCE);
            if (RealOf(can, "korogari") == 1)
            {
                settledAt = static_cast<int>(harness.Frame());
                // A rebound this weak means the can came down at less than about 0.83.
                EXPECT_GT(RealOf(can, "gravity_C"), -0.5);
                EXPECT_EQ(FramesWith("audio_play_sound", SOUND_SETTLE),
                          std::vector<int64_t>{harness.Frame()});
                EXPECT_TRUE(bounces.empty() || bounces.back() != harness.Frame()) << "silent as it settles";
            }
            else
            {
                ASSERT_FALSE(bounces.empty());
                EXPECT_EQ(bounces.back(), harness.Frame()) << "in view: the bounce sound";
            }
        }
        else
        {
            EXPECT_NEAR(RealOf(can, "gravity_C"), falling, 1e-5) << "0.1 a step, at most 6";
            reachedTop |= falling == 6;
        }
    }
    EXPECT_TRUE(reachedTop);
    ASSERT_GE(landings, 2);
    ASSERT_GT(settledAt, 0);
    // Rolling: the lying frame, unrotated, along the floor; no sound, the settling one not again.
    const int bounces = SoundCount(SOUND_BOUNCE);
    const double x = RealOf(can, "x");
    Step(40);
    EXPECT_EQ(RealOf(can, "image_index"), 1);
    EXPECT_EQ(RealOf(can, "image_angle"), 0);
    EXPECT_EQ(RealOf(can, "korogari"), 1);
    // Forty steps at the least speed of 0.3 make 12 pixels; one is allowed for tolerance.
    EXPECT_GT(RealOf(can, "x"), x + 40 * 0.3 - 1);
    EXPECT_GT(RealOf(can, "y"), FLOOR - 6);
    EXPECT_EQ(SoundCount(SOUND_BOUNCE), bounces);
    EXPECT_EQ(SoundCount(SOUND_SETTLE), 1);
}

TEST_F(ThrownCanStage, OnTheEdgeOfABlockItSpeedsUpTowardsWhereTheGroundFallsAway)
{
    // The block on the floor spans x 800 to 895 from y 928; a can lands on its left end.
    const int32_t can = Can(803, 920, 1, 0.3);
    // The can starts with a downward speed, so a negative one together with the bound flag marks
    // the step of the first rebound.
    harness.RunUntil([&] { return RealOf(can, "bound") == 1 && RealOf(can, "gravity_C") < 0; }, 30,
                     "landing");
    const double y = RealOf(can, "y"), x = RealOf(can, "x");
    int left = 0, right = 0;
    // Repeats the can's own probing: ten heights from y down, 5 pixels to either side, counting
    // the empty points. Each point of difference adds 0.2 towards the emptier side. With 4 empty
    // on the right and 10 on the left, 0.24 becomes 0.24 - 1.2 = -0.96.
    for (int i = 0; i < 10; ++i)
    {
        const bool onBlock = y + i >= 928;
        left += x - 5 < 800 || !onBlock;
        right += x + 5 < 800 || !onBlock;
    }
    // Confirms the can really overhangs the block's left end; otherwise the speed check would
    // prove little.
    EXPECT_EQ(left, 10);
    EXPECT_NEAR(RealOf(can, "velocity_X"), 0.3 * 0.8 + (right - left) * 0.2, 1e-4);
    EXPECT_LT(RealOf(can, "velocity_X"), 0);
}

TEST_F(ThrownCanStage, TheBounceSoundNeedsTheWholeCanInsideTheView)
{
    ASSERT_EQ(ViewY(), 720);
    struct
    {
        // One pixel decides: at 724 the rebound is silent, at 725 it sounds. The fall starts at 0
        // and adds no more than 0.1 in the step, so the height hardly shifts.
        double y;
        int sounds;
    } const cases[] = {{ViewY() + 4, 0}, {ViewY() + 5, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.y);
        harness.ClearCalls();
        const int32_t can = Can(LEFT_WALL + 3, c.y, 0, -1.5); // into the left wall this step
        Step();
        // A side wall returns the full speed, unlike the floor, which takes a fifth. It also
        // proves that the silent case did hit the wall.
        EXPECT_NEAR(RealOf(can, "velocity_X"), 1.5, 1e-6);
        EXPECT_EQ(SoundCount(SOUND_BOUNCE), c.sounds);
        harness.Destroy(can);
    }
    // Against the ceiling, far above the view: silent.
    harness.ClearCalls();
    const int32_t high = Can(900, CEILING + 3, -2, 0.3);
    Step();
    EXPECT_GT(RealOf(high, "gravity_C"), 0);
    EXPECT_EQ(SoundCount(SOUND_BOUNCE), 0);
}

TEST_F(ThrownCanStage, WaterCutsAFastFallToTwoAndLiftsTheCan)
{
    struct
    {
        const char* water;
        // In air a fall of 0 would become 0.1; in water it ends at -0.1, so the can starts to
        // rise. A fall near the limit comes out at exactly 2.
        double fall, after;
    } const cases[] = {
        {"water_dummy", 5.95, 2}, {"water_dummy", 0, -0.1}, {"water_ob", 5.95, 2}, {"water_ob", 0, -0.1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.water << " " << c.fall);
        const int32_t water = harness.Create(c.water, 800, 640, 500);
        // Both pairs of scales are set so that the same setup serves either water object,
        // stretched to cover the can at 900, 700.
        SetOf(water, "image_xscale", 4);
        SetOf(water, "image_yscale", 4);
        SetOf(water, "xscale", 4);
        SetOf(water, "yscale", 4);
        const int32_t can = Can(900, 700, c.fall, 1);
        Step();
        EXPECT_NEAR(RealOf(can, "gravity_C"), c.after, 1e-5);
        // Water also drags on the can in every step: a tenth off the drift and a twentieth off the
        // spin.
        EXPECT_NEAR(RealOf(can, "velocity_X"), 0.9, 1e-6);
        EXPECT_NEAR(RealOf(can, "angle_range"), 7 * 0.95, 1e-6);
        harness.Destroy(can);
        harness.Destroy(water);
    }
}

TEST_F(ThrownCanStage, ItBlinksTwoHundredStepsPastItsExtraLifeAndIsGoneAtThreeHundred)
{
    const int32_t can = Can(900, 980, 0, 0.3, 0);
    Step(200);
    EXPECT_EQ(RealOf(can, "flash"), 0);
    EXPECT_EQ(CanAlphasIn(harness.Frame()), std::vector<double>{1});
    // The alpha swings like a cosine in quarter turns, starting at 1 in step 201. It goes down to
    // -1 and is passed to the draw without being limited to 0.
    const double alphas[] = {1, 0, -1, 0, 1};
    for (double alpha : alphas)
    {
        Step();
        EXPECT_EQ(RealOf(can, "flash"), 1);
        const std::vector<double> drawn = CanAlphasIn(harness.Frame());
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_NEAR(drawn[0], alpha, 1e-9);
    }
    Step(300 - 205); // count 300
    // The limit itself is still survived: the can exists at count 300 and goes in step 301.
    EXPECT_TRUE(Alive(can));
    Step();
    EXPECT_FALSE(Alive(can)) << "gone in the step its count passed 300";
}
TEST_F(ThrownCanStage, ACanAtAPositionThatIsNoNumberStepsOnWithoutHanging)
{
    for (const char* axis : {"x", "y"})
    {
        SCOPED_TRACE(axis);
        const int32_t can = Can(900, 700, 1, 1);
        // Comparisons with NaN are false, so a search that waits for one to become true might
        // never end. Getting past the three steps is therefore part of the test, and the count of
        // 3 shows that each ran.
        SetOf(can, axis, std::nan(""));
        Step(3);
        EXPECT_EQ(RealOf(can, "kabe_out"), 0) << "no wall found at no place";
        EXPECT_EQ(RealOf(can, "count"), 3);
        harness.Destroy(can);
    }
}
} // namespace
#endif
