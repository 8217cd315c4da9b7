// The surface crawler on the test stage: its record and the knives passing through it,
// working free of a wall, settling along a flat floor, turning at a platform's end, at a wall
// and onto a floor it falls on, four turns in open air and straight flight, its removal off
// the view and after hurting the player, its drawing angle and sprite, and a position that
// is not a number.
#include <cmath>
#include <vector>

#include "tests/support/TestEnemyStage.h"
#include "tests/support/TestInstanceArray.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double CRAWLER_SPRITE_INDEX = 265;
// The stage's surfaces: the lower floor's top (x 672 to 991), the platform's top and right
// end, the raised floor's top (x from 1056) and the right wall's face.
constexpr double CRAWLER_LOWER_FLOOR = 992, CRAWLER_PLATFORM_TOP = 928, CRAWLER_PLATFORM_END = 896;
constexpr double CRAWLER_RAISED_FLOOR = 960, CRAWLER_RIGHT_WALL = 1248;
// Along a floor it rides this far above it: its probe's lowest point just clear.
constexpr double CRAWLER_RIDE = 6;

// The difference of two angles in degrees, whole turns removed (-180 to 180).
double CrawlerTurnBetween(double from, double to)
{
    // fmod keeps the sign of its first operand, so the remainder lies between -360 and 360 and one
    // correction is enough. From 0 to 351 gives 351, then -9, so an angle stored as 351 and one
    // stored as -9 compare alike.
    double d = std::fmod(to - from, 360);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return d;
}

class CrawlerStage : public TestEnemyStage
{
  protected:
    void SetUp() override { BootEnemiesAlone(); }
    // A crawler at (x, y) heading `moveDir` with the surface on the side `setDir` says.
    int32_t Crawler(double x, double y, double setDir, double moveDir)
    {
        // Headings are in degrees: 0 is down, 90 right, 180 up, 270 left. With set_dir 0 the
        // surface lies at move_dir - 90, with 1 at move_dir + 90: heading 90 with 0, or 270 with
        // 1, both put the floor below. The create event has already run with its own values, so
        // both are overwritten here, before the first step.
        const int32_t crawler = harness.Create("QVenemy_0_05", x, y, 400);
        SetOf(crawler, "set_dir", setDir);
        SetOf(crawler, "move_dir", moveDir);
        return crawler;
    }
    // This is the player's own stop, a different hold from the one TapPause makes. A test that
    // sets it has to clear it before it expects the crawler to move again.
    void StopTime(bool stopped) { SetPlayer("pause", stopped ? 1 : 0); }
};

TEST_F(CrawlerStage, TheCreateSetsTheShotLikeRecordAndItsPath)
{
    // Created directly and not through Crawler, which would overwrite the set_dir and move_dir
    // under test.
    const int32_t crawler = harness.Create("QVenemy_0_05", 900, 800, 400);
    struct
    {
        const char* variable;
        double value;
    } const cases[] = {
        {"enemy_hp", 20},  {"enemy_id", 3},      {"enemy_atk", 16}, {"experience", 2}, {"invincible", 3},
        {"atk_on", 0},     {"set_dir", 1},       {"move_dir", 0},   {"move_speed", 2}, {"not_collision", 0},
        {"angle", 0},      {"angle2", 0},        {"kabe_out", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RealOf(crawler, c.variable), c.value) << c.variable;
    const double mp = RealOf(crawler, "enemy_mp");
    EXPECT_GE(mp, 1);
    EXPECT_LT(mp, 2);
    // The path starts with one 0 entry in each array, not empty. The drawn angle test counts on
    // that 0 still being entry 1 after two steps.
    EXPECT_EQ(TestInstanceArray(crawler, VAR_afterarray_x), std::vector<double>{0});
    EXPECT_EQ(TestInstanceArray(crawler, VAR_afterarray_y), std::vector<double>{0});
    EXPECT_EQ(TestInstanceArray(crawler, VAR_damage_category), std::vector<double>(6, 0.0));
}

TEST_F(CrawlerStage, TheKnivesPassThroughIt)
{
    const int32_t crawler = Crawler(900, 800, 0, 0);
    harness.ClearCalls();
    for (int i = 0; i < 3; ++i)
    {
        // The crawler's place is read again for each knife, so that each starts 10 pixels left of
        // where it is now.
        const int32_t knife = harness.Create("player_bullet", RealOf(crawler, "x") - 10, RealOf(crawler, "y"));
        SetOf(knife, "dir", 0);
        Step(2);
    }
    EXPECT_EQ(RealOf(crawler, "enemy_hp"), 20);
    EXPECT_TRUE(Made("counter_object").empty());
    EXPECT_TRUE(Made("impact_effect").empty());
}

TEST_F(CrawlerStage, StuckInAWallItTriesPlacesFiveToOneHundredAndOnePixelsAwayEvenInATimeStop)
{
    struct
    {
        double x, y;
        double endX, endY, kabeOut;
    } const cases[] = {
        {900, 800, 900, 800, 1}, // clear: not moved
        {668, 900, 677, 900, 1}, // in the left wall: 5 down is solid, 9 right is clear
        {400, 800, 400, 901, 0}, // deep in the wall: left on the last try, 101 below
    };
    // With time stopped it neither turns nor moves forward, so the end position is the search's
    // result alone: 668 + 9 = 677 in x, 800 + 101 = 901 in y.
    StopTime(true);
    for (const auto& c : cases)
    {
        const int32_t crawler = Crawler(c.x, c.y, 1, 0);
        Step();
        EXPECT_EQ(RealOf(crawler, "x"), c.endX) << c.x;
        EXPECT_EQ(RealOf(crawler, "y"), c.endY) << c.x;
        EXPECT_EQ(RealOf(crawler, "kabe_out"), c.kabeOut) << c.x;
        // A failed search leaves kabe_out at 0 and the crawler at the last place tried, so the
        // next step searches from 901 and ends at 1002.
        if (c.kabeOut == 0)
        {
            Step();
            EXPECT_EQ(RealOf(crawler, "y"), c.endY + 101) << "it searches again from there";
        }
        harness.Destroy(crawler);
    }
    StopTime(false);
}

TEST_F(CrawlerStage, PausedInARoomTransitionOrATimeStopItHoldsStill)
{
    struct
    {
        const char* what;
        const char* object;
        const char* variable;
    } const cases[] = {
        {"time stop", "player", "pause"},
        {"transition", "input_task", "ignore_A"},
        {"paused", nullptr, nullptr},
    };
    // A null object selects the real pause, which is tapped on and off. The other rows set a
    // variable to 1 and back to 0.
    for (const auto& c : cases)
    {
        const int32_t crawler = Crawler(950, 800, 0, 0);
        Step();
        const double dir = RealOf(crawler, "move_dir");
        if (c.object)
            harness.Set(c.object, c.variable, 1);
        else
            TapPause();
        // Read after the hold is in place, so a turn made on the way into it does not count. The
        // heading is the telling value: in open air the first four steps only turn, so x and y
        // would stay at 950 and 800 even in running steps.
        const double held = RealOf(crawler, "move_dir");
        Step(3);
        EXPECT_EQ(RealOf(crawler, "move_dir"), held) << c.what;
        EXPECT_EQ(RealOf(crawler, "x"), 950) << c.what;
        EXPECT_EQ(RealOf(crawler, "y"), 800) << c.what;
        if (c.object)
            harness.Set(c.object, c.variable, 0);
        else
            TapPause();
        Step();
        // Compared with the heading from before the hold. The turns add up to at most four and are
        // not wrapped, so a further turn cannot bring the old value back.
        EXPECT_NE(RealOf(crawler, "move_dir"), dir) << c.what << ": it turns again";
        harness.Destroy(crawler);
    }
}

TEST_F(CrawlerStage, AlongAFlatFloorItSettlesThreePixelsTowardToFiveAwayFromIt)
{
    struct
    {
        double y; // its height above the floor on release
    } const cases[] = {{CRAWLER_RIDE + 3}, {CRAWLER_RIDE}, {CRAWLER_RIDE - 5}, {CRAWLER_RIDE - 2}};
    for (const auto& c : cases)
    {
        // The four releases are at y 983, 986, 991 and 988, and each must be at 986 after a single
        // step.
        const int32_t crawler = Crawler(900, CRAWLER_LOWER_FLOOR - c.y, 0, 90);
        // Marks the wall search as finished, so that the correction seen here is the surface
        // following and not an escape from the floor.
        SetOf(crawler, "kabe_out", 1);
        Step();
        EXPECT_EQ(RealOf(crawler, "y"), CRAWLER_LOWER_FLOOR - CRAWLER_RIDE) << c.y;
        for (int step = 2; step <= 20; ++step)
        {
            Step();
            ASSERT_EQ(RealOf(crawler, "y"), CRAWLER_LOWER_FLOOR - CRAWLER_RIDE) << c.y << " step " << step;
        }
        // 20 steps of 2 pixels from 900: the step that corrects the height moves forward as well.
        EXPECT_EQ(RealOf(crawler, "x"), 940) << c.y;
        EXPECT_EQ(RealOf(crawler, "move_dir"), 90) << c.y;
        EXPECT_EQ(RealOf(crawler, "not_collision"), 0) << c.y;
        harness.Destroy(crawler);
    }
}

TEST_F(CrawlerStage, AtAPlatformsEndItTurnsAQuarterTowardTheSurfaceAndGoesDownItsSide)
{
    const int32_t crawler = Crawler(880, CRAWLER_PLATFORM_TOP - CRAWLER_RIDE, 0, 90);
    double x = RealOf(crawler, "x");
    int steps = 0;
    while (RealOf(crawler, "move_dir") == 90 && steps < 20)
    {
        // Taken before each step, so after the loop x is the place from which the turning step
        // began. The limit of 20 steps allows 40 pixels, more than the 16 to the platform's end.
        x = RealOf(crawler, "x");
        Step();
        ++steps;
    }
    ASSERT_EQ(RealOf(crawler, "move_dir"), 0) << "a quarter toward the platform";
    EXPECT_EQ(RealOf(crawler, "x"), x) << "no forward move in the turning step";
    EXPECT_LT(x, CRAWLER_PLATFORM_END);
    // not_collision counts the turns made without a surface beside it. It is 1 after this turn and
    // back at 0 once the platform's side is found.
    EXPECT_EQ(RealOf(crawler, "not_collision"), 1);
    const double y = RealOf(crawler, "y");
    Step(10);
    EXPECT_EQ(RealOf(crawler, "move_dir"), 0);
    EXPECT_EQ(RealOf(crawler, "y"), y + 20) << "down the platform's side";
    EXPECT_GE(RealOf(crawler, "x"), CRAWLER_PLATFORM_END);
    EXPECT_LE(RealOf(crawler, "x"), CRAWLER_PLATFORM_END + 10);
    EXPECT_EQ(RealOf(crawler, "not_collision"), 0);
}

TEST_F(CrawlerStage, IntoAWallItTurnsAQuarterAwayFromTheFloorAndClimbs)
{
    const int32_t crawler = Crawler(1200, CRAWLER_RAISED_FLOOR - CRAWLER_RIDE, 0, 90);
    double x = RealOf(crawler, "x");
    int steps = 0;
    // 40 steps allow 80 pixels, more than the 48 to the wall, so the loop ends by the turn unless
    // the crawler fails to react.
    while (RealOf(crawler, "move_dir") == 90 && steps < 40)
    {
        x = RealOf(crawler, "x");
        Step();
        ++steps;
    }
    ASSERT_EQ(RealOf(crawler, "move_dir"), 180) << "a quarter away from the floor: up";
    EXPECT_EQ(RealOf(crawler, "x"), x);
    EXPECT_LT(x + 5, CRAWLER_RIGHT_WALL);
    const double y = RealOf(crawler, "y");
    Step(10);
    EXPECT_EQ(RealOf(crawler, "y"), y - 20) << "up the wall";
    // The same ride as on a floor, measured sideways: 5 pixels toward the wall is still clear
    // while 10 reaches it.
    EXPECT_LT(RealOf(crawler, "x") + 5, CRAWLER_RIGHT_WALL);
    EXPECT_GE(RealOf(crawler, "x") + 10, CRAWLER_RIGHT_WALL);
}

TEST_F(CrawlerStage, InOpenAirItTurnsFourTimesOnTheSpotFliesStraightAndTurnsOntoTheFloorItMeets)
{
    struct
    {
        double setDir;
        double quarter; // each turn in the air
        double onFloor; // its heading along the floor, whole turns removed
    } const cases[] = {{0, -90, 90}, {1, 90, 270}};
    for (const auto& c : cases)
    {
        const int32_t crawler = Crawler(950, 800, c.setDir, 0);
        for (int turn = 1; turn <= 4; ++turn)
        {
            Step();
            // The heading accumulates without wrapping: four turns end at -360 or 360, not 0. Both
            // point down, hence the 802 in the fifth step.
            EXPECT_EQ(RealOf(crawler, "move_dir"), turn * c.quarter) << c.setDir;
            EXPECT_EQ(RealOf(crawler, "not_collision"), turn) << c.setDir;
            EXPECT_EQ(RealOf(crawler, "x"), 950) << c.setDir;
            EXPECT_EQ(RealOf(crawler, "y"), 800) << c.setDir;
        }
        Step();
        EXPECT_EQ(RealOf(crawler, "move_dir"), 4 * c.quarter) << c.setDir << ": no fifth turn";
        EXPECT_EQ(RealOf(crawler, "y"), 802) << c.setDir;
        int steps = 0;
        while (RealOf(crawler, "move_dir") == 4 * c.quarter && steps < 200)
        {
            Step();
            ++steps;
        }
        // Adding 720 keeps fmod's result positive. With set_dir 0 the floor turns -360 into -270,
        // and 450 leaves 90; with 1 it turns 360 into 270, and 990 leaves 270.
        const double heading = std::fmod(RealOf(crawler, "move_dir") + 720, 360);
        EXPECT_EQ(heading, c.onFloor) << c.setDir;
        EXPECT_LE(RealOf(crawler, "y") + 5, CRAWLER_LOWER_FLOOR) << c.setDir;
        EXPECT_GT(RealOf(crawler, "y") + 10, CRAWLER_LOWER_FLOOR) << c.setDir;
        EXPECT_EQ(RealOf(crawler, "x"), 950) << c.setDir;
        harness.Destroy(crawler);
    }
}

TEST_F(CrawlerStage, ItIsRemovedOnceItsBoxIsWhollyOutsideTheViewAndWaitsFarOff)
{
    struct
    {
        double y;
        bool alive, moved;
    } const cases[] = {
        {STAGE_VIEW_Y + 80, true, true},   // in the view
        {STAGE_VIEW_Y - 10, true, true},   // its box reaches into the view
        {STAGE_VIEW_Y - 30, false, true},  // its box wholly above: gone after its step
        {STAGE_VIEW_Y - 220, true, false}, // beyond the margin: it waits
    };
    for (const auto& c : cases)
    {
        const int32_t crawler = Crawler(950, c.y, 0, 180);
        SetOf(crawler, "kabe_out", 1);
        // Past the four turns allowed in open air, so it flies straight up from its first step
        // instead of turning on the spot.
        SetOf(crawler, "not_collision", 5);
        Step();
        EXPECT_EQ(Alive(crawler), c.alive) << c.y;
        // Its variables are read only while it exists; the removed crawler has no position to
        // compare.
        if (c.alive)
        {
            EXPECT_EQ(RealOf(crawler, "y") != c.y, c.moved) << c.y;
            harness.Destroy(crawler);
        }
    }
}

TEST_F(CrawlerStage, OnceItsBodyHasHurtThePlayerItIsRemovedThoughNotInATimeStop)
{
    const int32_t crawler = Crawler(950, 800, 0, 0);
    Step();
    // Set by hand in place of a real hit, so the test needs no contact with the player. The flag
    // is kept through a time stop and acted on in the first running step.
    SetOf(crawler, "atk_on", 1);
    Step();
    EXPECT_FALSE(Alive(crawler));

    const int32_t stopped = Crawler(950, 800, 0, 0);
    Step();
    StopTime(true);
    SetOf(stopped, "atk_on", 1);
    Step(3);
    EXPECT_TRUE(Alive(stopped));
    StopTime(false);
    Step();
    EXPECT_FALSE(Alive(stopped));
}

TEST_F(CrawlerStage, ItsDrawnAngleTurnsAtMostNineDegreesAStepTowardItsPath)
{
    const int32_t crawler = Crawler(870, CRAWLER_PLATFORM_TOP - CRAWLER_RIDE, 0, 90);
    Step();
    EXPECT_EQ(RealOf(crawler, "angle2"), 0) << "one entry of path: no angle yet";
    Step();
    // Entry 1 is still the first 0: the angle points toward the room's origin.
    const double x = RealOf(crawler, "x"), y = RealOf(crawler, "y");
    EXPECT_NEAR(RealOf(crawler, "angle"), std::atan2(-x, -y) * 57.324840764 + 90, 1e-4) << "the engine works in single precision";
    // At about x 874, y 922 the wanted angle is near -47, so the drawn one moves from 0 by the
    // full limit of 9 in that direction.
    EXPECT_NEAR(CrawlerTurnBetween(0, RealOf(crawler, "angle2")), -9, 1e-9);
    double angle2 = RealOf(crawler, "angle2");
    bool turned = false;
    for (int step = 3; step <= 60; ++step)
    {
        Step();
        const double next = RealOf(crawler, "angle2");
        ASSERT_LE(std::abs(CrawlerTurnBetween(angle2, next)), 9 + 1e-9) << "step " << step;
        // Stays true once set. It shows that the limit was checked across a change of heading and
        // not only on the flat.
        turned = turned || RealOf(crawler, "move_dir") != 90;
        angle2 = next;
    }
    EXPECT_TRUE(turned) << "it went round the platform's end";
    // After 60 steps the path still holds five entries, so it is bounded and does not grow with
    // the crawler's life.
    EXPECT_EQ(TestInstanceArray(crawler, VAR_afterarray_x).size(), 5u);
}

TEST_F(CrawlerStage, ItDrawsItsSpriteFivePixelsAlongItsAngleTurnedByIt)
{
    const int32_t crawler = Crawler(950, 800, 0, 0);
    Step(2);
    // Cleared so that the single step after it accounts for the one draw expected. That third step
    // is still a turn on the spot, so the position read afterwards is the one drawn at.
    harness.ClearCalls();
    Step();
    const double x = RealOf(crawler, "x"), y = RealOf(crawler, "y"), angle = RealOf(crawler, "angle2");
    ASSERT_NE(angle, 0) << "it has turned";
    const double radians = angle * 3.14159265358979 / 180;
    const std::vector<GameHarnessCall> draws = CallsWith("draw_sprite_ext", CRAWLER_SPRITE_INDEX);
    ASSERT_EQ(draws.size(), 1u);
    const GameHarnessCall& draw = draws[0];
    ASSERT_EQ(draw.args.size(), 9u);
    // Sine goes with x and cosine with y because angle 0 points down. At -9 degrees the offset
    // would be about -0.78 across and 4.94 down.
    EXPECT_NEAR(draw.args[2].real, x + std::sin(radians) * 5, 1e-4);
    EXPECT_NEAR(draw.args[3].real, y + std::cos(radians) * 5, 1e-4);
    EXPECT_EQ(draw.args[4].real, 1);
    EXPECT_EQ(draw.args[5].real, 1);
    EXPECT_EQ(draw.args[6].real, angle);
    EXPECT_EQ(draw.args[7].real, 16777215);
    EXPECT_EQ(draw.args[8].real, 1);
}

TEST_F(CrawlerStage, APositionThatIsNotANumberIsNeverSolidAndNeverHangs)
{
    for (const char* axis : {"x", "y"})
    {
        const int32_t crawler = Crawler(400, 800, 0, 0); // in the wall, had it a number
        SetOf(crawler, axis, std::nan(""));
        // Stopped first, so that kabe_out shows the wall search alone. At x 400, y 800 with real
        // numbers the search fails and leaves 0.
        StopTime(true);
        Step();
        EXPECT_EQ(RealOf(crawler, "kabe_out"), 1) << axis << ": nothing solid around it";
        StopTime(false);
        // Eight running steps are enough for the four turns and some straight flight. Returning
        // from them is the check; whether the crawler is still alive afterwards is left open.
        Step(8);
        if (Alive(crawler)) harness.Destroy(crawler);
    }
}

} // namespace
#endif
