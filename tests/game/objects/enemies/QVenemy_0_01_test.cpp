// The pacing ground enemy on the test stage: standing on the raised floor, its fall and the
// floor's lift, the walk it chooses at its mark, the walk's length, ledges and walls, the
// attack with its sounds when the player is near, a new cycle when she is not, and the edges of
// the reach.
#include <cmath>
#include <vector>

#include "tests/support/TestEnemyStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double PACER_STAND_SPRITE = 252, PACER_RUN_SPRITE = 253, PACER_ATTACK_SPRITE = 254;
// Its origin stands 32 pixels above the floor: the raised floor's top is 960, the platform's
// 928, the lower floor's 992.
constexpr double PACER_ON_RAISED = 928, PACER_ON_PLATFORM = 896, PACER_ON_LOWER = 960;

class PacerStage : public TestEnemyStage
{
  protected:
    void SetUp() override { BootEnemiesAlone(); }
    // A pacer at (x, y) that decides nothing for a long while.
    int32_t Pacer(double x, double y)
    {
        const int32_t pacer = harness.Create("QVenemy_0_01", x, y, 500);
        SetOf(pacer, "system_random", 1000);
        return pacer;
    }
};

class PlacedPacerStage : public TestEnemyStage
{
};

TEST_F(PlacedPacerStage, ThePlacedPacerStandsOnTheRaisedFloorBehindAndFacingThePlayer)
{
    BootEnemies();
    const int32_t pacer = harness.FirstInstance("QVenemy_0_01");
    ASSERT_NE(pacer, NOONE);
    Step(10);
    EXPECT_EQ(RealOf(pacer, "y"), PACER_ON_RAISED);
    EXPECT_EQ(RealOf(pacer, "x"), PLACED_PACER_X);
    EXPECT_EQ(RealOf(pacer, "dir"), 1) << "she is on its left";
    EXPECT_EQ(RealOf(pacer, "image_xscale"), 1);
    EXPECT_EQ(RealOf(pacer, "depth"), PlayerReal("depth") + 10);
}

TEST_F(PacerStage, ItFallsUnderGravityCappedAtEightWithItsYRoundedEachStep)
{
    const int32_t pacer = Pacer(1152, 728);
    double y = 728, fall = 0;
    while (y + 0.37 + fall + 32 < 960)
    {
        if (fall < 8) fall += 0.37;
        y = std::nearbyint(y + fall);
        Step();
        ASSERT_EQ(RealOf(pacer, "y"), y);
        ASSERT_NEAR(RealOf(pacer, "gravity_C"), fall, 1e-9);
    }
    EXPECT_NEAR(fall, 8.14, 1e-9) << "the cap was reached";
    Step(3);
    EXPECT_EQ(RealOf(pacer, "y"), PACER_ON_RAISED);
}

TEST_F(PacerStage, AFloorLiftsItAtMostEightPixelsAStep)
{
    const int32_t pacer = Pacer(1152, PACER_ON_RAISED + 12);
    Step();
    EXPECT_EQ(RealOf(pacer, "y"), PACER_ON_RAISED + 4);
    EXPECT_EQ(RealOf(pacer, "gravity_C"), 0);
    Step();
    EXPECT_EQ(RealOf(pacer, "y"), PACER_ON_RAISED);
}

TEST_F(PacerStage, AtItsMarkItWalksTowardAFarPlayerAndAwayFromANearOne)
{
    struct
    {
        double offset; // its x less the player's
        double left, right, dir;
    } const cases[] = {
        {64, 0, 0, 1},    // exactly 64 away: no walk
        {-64, 0, 0, -1},
        {0, 1, 0, -1},    // straight above or below her: it walks left
        {100, 1, 0, 1},   // far on her right: toward her
        {30, 0, 1, 1},    // near on her right: away, still facing her
        {-100, 0, 1, -1}, // far on her left: toward her
        {-30, 1, 0, -1},
    };
    const int32_t pacer = Pacer(760, PACER_ON_LOWER);
    Step(5);
    const double px = PlayerReal("x");
    for (const auto& c : cases)
    {
        SetOf(pacer, "x", px + c.offset);
        SetOf(pacer, "y", PACER_ON_LOWER);
        for (const char* zero : {"left_move", "right_move", "move_count", "system_random"})
            SetOf(pacer, zero, 0);
        SetOf(pacer, "system_count", 29);
        SetOf(pacer, "sprite_index", PACER_STAND_SPRITE);
        Step();
        EXPECT_EQ(RealOf(pacer, "left_move"), c.left) << c.offset;
        EXPECT_EQ(RealOf(pacer, "right_move"), c.right) << c.offset;
        EXPECT_EQ(RealOf(pacer, "dir"), c.dir) << c.offset;
        EXPECT_EQ(RealOf(pacer, "image_xscale"), c.dir) << c.offset;
        EXPECT_EQ(RealOf(pacer, "sprite_index"), c.left + c.right > 0 ? PACER_RUN_SPRITE : PACER_STAND_SPRITE)
            << c.offset;
        SetOf(pacer, "system_random", 1000);
    }
}

TEST_F(PacerStage, AWalkLastsSixtyOneStepsAtTwoPixelsAndStopsAtDeepLedgesAndWalls)
{
    struct
    {
        double x, y;
        const char* side;
        double endX;
    } const cases[] = {
        {1060, PACER_ON_RAISED, "right_move", 1060 + 61 * 2}, // open floor
        {820, PACER_ON_PLATFORM, "left_move", 814},           // the platform's edge, 64 deep
        {1220, PACER_ON_RAISED, "right_move", 1238},          // the stage's right wall
    };
    for (const auto& c : cases)
    {
        const int32_t pacer = Pacer(c.x, c.y);
        Step(3);
        ASSERT_EQ(RealOf(pacer, "y"), c.y) << c.x;
        SetOf(pacer, c.side, 1);
        int steps = 0;
        double furthest = c.x;
        while (RealOf(pacer, c.side) == 1 && steps < 100)
        {
            Step();
            ++steps;
            furthest = c.side[0] == 'r' ? std::max(furthest, RealOf(pacer, "x")) : furthest;
        }
        EXPECT_EQ(steps, 61) << c.x;
        EXPECT_EQ(RealOf(pacer, "x"), c.endX) << c.x;
        EXPECT_EQ(RealOf(pacer, "y"), c.y) << c.x << ": it did not fall";
        EXPECT_LE(furthest, 1240) << c.x;
        EXPECT_EQ(RealOf(pacer, "sprite_index"), PACER_STAND_SPRITE) << c.x;
        harness.Destroy(pacer);
    }
}

TEST_F(PacerStage, WithThePlayerNearAtTheCycleEndItAttacksWithItsSounds)
{
    const int32_t pacer = Pacer(770, PACER_ON_LOWER);
    Step(5);
    SetOf(pacer, "system_random", 0);
    SetOf(pacer, "system_count", 99);
    harness.ClearCalls();
    Step();
    const int64_t start = harness.Frame();
    EXPECT_EQ(RealOf(pacer, "attack_on"), 1);
    EXPECT_EQ(RealOf(pacer, "attack_count"), 1);
    EXPECT_EQ(RealOf(pacer, "sprite_index"), PACER_ATTACK_SPRITE);
    EXPECT_EQ(RealOf(pacer, "dir"), 1) << "it faces her";
    Step(36);
    EXPECT_EQ(SoundFrames(77), (std::vector<int64_t>{start + 6, start + 16, start + 26}));
    EXPECT_EQ(SoundFrames(19), (std::vector<int64_t>{start + 36}));
    EXPECT_EQ(RealOf(pacer, "system_count"), 100) << "the cycle waits for the attack";
    int steps = 37;
    while (RealOf(pacer, "attack_on") == 1 && steps < 60)
    {
        Step();
        ++steps;
    }
    EXPECT_EQ(RealOf(pacer, "attack_on"), 0);
    EXPECT_GE(steps, 38);
    EXPECT_LE(steps, 51);
    EXPECT_EQ(RealOf(pacer, "sprite_index"), PACER_STAND_SPRITE);
}

TEST_F(PacerStage, WithThePlayerFarAtTheCycleEndANewCycleBegins)
{
    const int32_t pacer = Pacer(1152, PACER_ON_RAISED);
    Step(5);
    SetOf(pacer, "system_random", 0);
    SetOf(pacer, "system_count", 99);
    Step();
    EXPECT_EQ(RealOf(pacer, "attack_on"), 0);
    EXPECT_EQ(RealOf(pacer, "system_count"), 0);
    const double delay = RealOf(pacer, "system_random");
    EXPECT_EQ(delay, std::nearbyint(delay));
    EXPECT_GE(delay, 0);
    EXPECT_LE(delay, 15);
}

TEST_F(PacerStage, AtTheCycleEndThePlayerIsInReachOnlyStrictlyWithinNinetySixAcrossAndFortyEightUpOrDown)
{
    // Far enough across that it never touches her.
    struct
    {
        double dx, dy; // its place less the player's
        double attack;
    } const cases[] = {
        {96, 0, 0}, {-96, 0, 0}, {95, 48, 0}, {-95, -48, 0}, {95, 47, 1}, {-95, -47, 1},
    };
    const int32_t pacer = Pacer(770, PACER_ON_LOWER);
    Step(5);
    for (const auto& c : cases)
    {
        SetOf(pacer, "x", PlayerReal("x") + c.dx);
        SetOf(pacer, "y", PlayerReal("y") + c.dy);
        SetOf(pacer, "attack_on", 0);
        SetOf(pacer, "system_random", 0);
        SetOf(pacer, "system_count", 99);
        Step();
        EXPECT_EQ(RealOf(pacer, "attack_on"), c.attack) << c.dx << " " << c.dy;
        EXPECT_EQ(RealOf(pacer, "system_count"), c.attack ? 100 : 0) << c.dx << " " << c.dy;
    }
}

TEST_F(PacerStage, ANotANumberPositionIsNeverSolidAndNeverHangs)
{
    for (const char* axis : {"x", "y"})
    {
        const int32_t pacer = Pacer(1152, PACER_ON_RAISED);
        Step(3);
        SetOf(pacer, axis, std::nan(""));
        SetOf(pacer, "right_move", 1);
        Step(5);
        EXPECT_TRUE(std::isnan(RealOf(pacer, axis))) << axis;
        harness.Destroy(pacer);
    }
}
} // namespace
#endif
