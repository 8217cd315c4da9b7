// The second stage's leaping swimmer on the test stage: its record, the still wait until it has
// been in the view, a burst slowed by friction in the coin's direction, the turn at a wall, the
// room a leap needs above it, and a whole leap: the rise to the surface, the splash, the arc 96
// high tilted along it, the drop back in with a second splash and the sink to the depth it left
// from.
#include <cmath>
#include <vector>

#include "tests/game/objects/enemies/LeaperStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double SWIMMER_STAND = 635, SWIMMER_CHANGE = 636, SWIMMER_LEAP = 637;
// Inside a pool 64 wide from (700, 928) whose column above is open to well past the leap's top.
constexpr double SWIMMER_X = 730, SWIMMER_Y = 975;

class SwimmerStage : public LeaperStage
{
  protected:
    // A swimmer past its first step, showing its swimming look (it keeps the object's own
    // sprite until a turn's animation ends, and only swims or leaps in its swimming look).
    int32_t Swimmer(double x = SWIMMER_X, double y = SWIMMER_Y)
    {
        const int32_t swimmer = harness.Create("QVenemy_0_2f", x, y, 500);
        Step();
        SetOf(swimmer, "sprite_index", SWIMMER_STAND);
        return swimmer;
    }
};

TEST_F(SwimmerStage, ItsRecordStartsStillInWaterWithACoinForItsWay)
{
    const int32_t swimmer = harness.Create("QVenemy_0_2f", SWIMMER_X, SWIMMER_Y, 500);
    struct
    {
        const char* variable;
        double value;
    } const cases[] = {
        {"enemy_hp", 200},
        {"enemy_atk", 27},
        {"experience", 6},
        {"invincible", 0},
        {"move_speed", 0},
        {"stand", SWIMMER_STAND},
        {"change", SWIMMER_CHANGE},
        {"jump", 0},
        {"jump_rot", 0},
        {"fall", 0},
        {"start_y", SWIMMER_Y},
        {"end_y", SWIMMER_Y},
        {"fall_rot", 0},
        {"water_in", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RealOf(swimmer, c.variable), c.value) << c.variable;
    const double coin = RealOf(swimmer, "random_dir");
    EXPECT_TRUE(coin == 0 || coin == 1);
    Step();
    EXPECT_EQ(RealOf(swimmer, "dir"), RealOf(swimmer, "image_xscale"));
    EXPECT_EQ(RealOf(swimmer, "x"), SWIMMER_X) << "no burst in its own sprite";
}

TEST_F(SwimmerStage, OutsideTheViewUntilSeenItWaitsStill)
{
    const int32_t swimmer = Swimmer(850, 650); // in the open air above the view
    Step(10);
    EXPECT_EQ(RealOf(swimmer, "frame_on"), 0);
    EXPECT_EQ(RealOf(swimmer, "system_count"), 0);
    EXPECT_EQ(RealOf(swimmer, "move_speed"), 0);
    EXPECT_EQ(RealOf(swimmer, "x"), 850);
}

TEST_F(SwimmerStage, ABurstGoesTheWayItFacesAndFrictionSlowsIt)
{
    const int32_t swimmer = Swimmer(850, SWIMMER_Y);
    SetOf(swimmer, "system_count", 0);
    Step();
    const double speed = RealOf(swimmer, "move_speed");
    EXPECT_GE(speed, 3 * 0.95);
    EXPECT_LE(speed, 6 * 0.95);
    const double dir = RealOf(swimmer, "dir");
    EXPECT_NEAR(RealOf(swimmer, "x"), 850 - dir * speed, 1e-3); // kept in single precision
    const double x = RealOf(swimmer, "x");
    Step();
    EXPECT_NEAR(RealOf(swimmer, "move_speed"), speed * 0.95, 1e-9);
    EXPECT_NEAR(RealOf(swimmer, "x"), x - dir * speed * 0.95, 1e-3);
}

TEST_F(SwimmerStage, AWallAheadTurnsItBackAPixelPastItsRoundedPlace)
{
    // Swimming left at 3 from 690: at 687 its left point (671) is in the stage's wall.
    const int32_t swimmer = Swimmer(690, SWIMMER_Y);
    SetOf(swimmer, "dir", 1);
    SetOf(swimmer, "move_speed", 3 / 0.95);
    SetOf(swimmer, "system_count", 2); // no burst, and too fast for the leap check
    Step();
    EXPECT_EQ(RealOf(swimmer, "x"), 691);
    EXPECT_EQ(RealOf(swimmer, "dir"), -1);
    EXPECT_EQ(RealOf(swimmer, "move_speed"), 0);
    EXPECT_EQ(RealOf(swimmer, "system_count"), -60);
    EXPECT_EQ(RealOf(swimmer, "sprite_index"), SWIMMER_CHANGE);
    EXPECT_EQ(RealOf(swimmer, "image_index"), 0);
    Step();
    EXPECT_EQ(RealOf(swimmer, "system_count"), 0) << "the still speed sets the clock going";
    EXPECT_EQ(RealOf(swimmer, "jump"), 0) << "no leap while it turns";
}

TEST_F(SwimmerStage, ASolidPointBesideItsColumnCallsTheLeapOff)
{
    // The points 16 to either side at its height and 32, 64, 96 and 128 above it; a block over
    // any one of them keeps it from leaping.
    struct
    {
        int row;
        double side;
    } const cases[] = {{0, 1}, {1, -1}, {2, 1}, {3, -1}, {4, 1}, {4, -1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " side " << c.side);
        const int32_t swimmer = Swimmer();
        // A block of 32 x 32 from its top left corner, 4 above and left of the point.
        const int32_t block =
            harness.Create("collision_static", SWIMMER_X + 16 * c.side - 4, SWIMMER_Y - 32 * c.row - 4);
        SetOf(swimmer, "move_speed", 0);
        SetOf(swimmer, "system_count", 5);
        Step();
        EXPECT_EQ(RealOf(swimmer, "jump"), 0);
        EXPECT_NE(RealOf(swimmer, "sprite_index"), SWIMMER_LEAP);
        harness.Destroy(block);
        harness.Destroy(swimmer);
    }
}

TEST_F(SwimmerStage, ALeapRisesLeavesTheWaterArcsNinetySixHighDropsBackAndSinksToItsDepth)
{
    PlayerAwayFromWater();
    Water(700, 928, 32);
    const int32_t swimmer = Swimmer();
    SetOf(swimmer, "move_speed", 0);
    SetOf(swimmer, "system_count", 5);
    harness.ClearCalls();
    Step();
    ASSERT_EQ(RealOf(swimmer, "jump"), 1);
    EXPECT_EQ(RealOf(swimmer, "sprite_index"), SWIMMER_LEAP);
    EXPECT_EQ(RealOf(swimmer, "end_y"), SWIMMER_Y);
    double top = SWIMMER_Y;
    int steps = 0;
    for (; steps < 200 && RealOf(swimmer, "jump") == 1; ++steps)
    {
        Step();
        top = std::min(top, RealOf(swimmer, "y"));
        EXPECT_EQ(RealOf(swimmer, "x"), SWIMMER_X);
        if (RealOf(swimmer, "water_in") == 0 && RealOf(swimmer, "fall") == 0)
        {
            EXPECT_NEAR(RealOf(swimmer, "image_angle"),
                        -RealOf(swimmer, "image_xscale") * RealOf(swimmer, "jump_rot"), 1e-3);
        }
    }
    ASSERT_EQ(RealOf(swimmer, "jump"), 0);
    // Seven a step up to 926 (out of the pool), then the arc from there.
    EXPECT_EQ(RealOf(swimmer, "start_y"), SWIMMER_Y);
    EXPECT_NEAR(top, 926 - 96, 1e-3);
    EXPECT_NEAR(RealOf(swimmer, "y"), SWIMMER_Y, 1e-3);
    EXPECT_EQ(RealOf(swimmer, "image_angle"), 0);
    EXPECT_EQ(RealOf(swimmer, "sprite_index"), SWIMMER_STAND);
    const std::vector<GameHarnessCall> splashes = Made("mizusibuki_maker");
    ASSERT_EQ(splashes.size(), 2u);
    EXPECT_EQ(splashes[0].args[0].real, SWIMMER_X);
    EXPECT_NEAR(splashes[0].args[1].real, 926, 1e-3);
    // 7 rising steps, 61 along the arc (to 183 degrees), 45 sinking and one to end.
    EXPECT_EQ(steps, 7 + 61 + 45 + 1);
}
} // namespace
#endif
