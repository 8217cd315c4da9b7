// The player's body against the test stage's solid ground: slope following on rising ground,
// wall take-back and push-out, the ceiling and the floor.
#include <cmath>
#include <limits>

#include "tests/support/TestPlayerMotion.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class PlayerBodyStage : public PlayerMotionStage
{
  protected:
    // Runs right at a steady speed: acceleration and cap both `speed`.
    void RunAt(double speed)
    {
        SetPlayers({{"velocity_A", speed}, {"velocity_B", speed}, {"velocity_C", 1}, {"sloop", 0}});
        Hold(true);
    }
};

// The slope of columns 31-32 rises half a pixel per pixel. At 4 px a step it rises 2 px a step,
// which the slope following climbs; at 6 px a step it rises 3 px, which it gives up on.
TEST_F(PlayerBodyStage, SlopeFollowingClimbsTwoPixelsAStepAndSlowsTheNextStep)
{
    struct Case
    {
        double speed, sloop, nextMove;
        int steps;
        double y;
        bool dash = false;
    };
    // From x 961 the box's right edge reaches the slope's foot (x 992) in the step before.
    // At speed 4 the feet meet a rise of 2 px and climb it (sloop 2). At speed 6 the rise is
    // 3 px: the following lifts through all nine probes, so its feet go back where they were
    // (sloop 9 - 4 = 5), and only the floor test's lift then stands them on the slope. A dash
    // sinks them by 6: at 6 px a step it climbs the 3 px rise (sloop 9 - 6 = 3).
    for (const Case c :
         {Case{4, 2, 3.2, 7, FLOOR_Y - 2}, Case{6, 5, 3, 5, FLOOR_Y - 3}, Case{6, 3, 4.2, 5, FLOOR_Y - 3, true}})
    {
        SCOPED_TRACE(c.dash ? "dash" : "run");
        SCOPED_TRACE(c.speed);
        Place(961, FLOOR_Y);
        RunAt(c.speed);
        if (c.dash) SetPlayers({{"dash_count1", 2}, {"dash_xvelo", c.speed}});
        Step(c.steps - 1);
        EXPECT_EQ(PlayerReal("sloop"), 0);
        EXPECT_EQ(PlayerReal("y"), FLOOR_Y);
        Step();
        EXPECT_EQ(PlayerReal("sloop"), c.sloop);
        EXPECT_EQ(PlayerReal("y"), c.y);
        const double x = PlayerReal("x");
        Step();
        EXPECT_NEAR(PlayerReal("x") - x, c.nextMove, 1e-4);
    }
}

TEST_F(PlayerBodyStage, TheSlopeLeadsUpToTheRaisedFloor)
{
    Place(960, FLOOR_Y);
    Hold(true, false, true);
    double maxSloop = 0;
    for (int i = 0; i < 80 && PlayerReal("x") < 1080; ++i)
    {
        const double y = PlayerReal("y");
        Step();
        Hold(true);
        EXPECT_LE(PlayerReal("y"), y); // never sinks on the way up
        maxSloop = std::max(maxSloop, PlayerReal("sloop"));
    }
    EXPECT_GE(PlayerReal("x"), 1080);
    EXPECT_EQ(PlayerReal("y"), 959);
    EXPECT_GT(maxSloop, 0);
    EXPECT_GT(PlayerReal("velocity_A"), 3.2); // nothing stopped the run
}

// A wall hit takes the step's move back and stops the run; a body still in the wall is pushed
// out a whole pixel at a time, at most 10.
TEST_F(PlayerBodyStage, WallsTakeTheMoveBackAndPushOutAtMostTenPixels)
{
    struct Case
    {
        const char* what;
        double x, y, velocity, groundD, endX;
    };
    const Case cases[] = {
        // Left wall (column 20, up to x 671): the take-back alone frees the body; x keeps its fraction.
        {"take-back", 682.75, FLOOR_Y, -3.3, 0, 682.75},
        // 4 px inside at rest: pushed out pixel by pixel, each rounded.
        {"push-out", 676.4, FLOOR_Y, 0, 0, 680},
        // The ledge's left face (x 800) 15 px inside, in the air below the ledge's top probe:
        // 10 px out and still 6 px in.
        {"cap", 808, 965, 0, 2, 798},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Place(c.x, c.y);
        SetPlayers({{"velocity_A", c.velocity}, {"ground_D", c.groundD}, {"gravity_C", 0}, {"gravity_P", 0}});
        Hold(c.velocity > 0, c.velocity < 0);
        SetPlayers({{"velocity_B", 3.3}, {"velocity_C", 1e9}}); // no acceleration
        Step();
        EXPECT_NEAR(PlayerReal("x"), c.endX, 1e-4);
        EXPECT_EQ(PlayerReal("velocity_A"), 0);
        EXPECT_EQ(PlayerReal("y"), c.y);
    }
}

// Rising into the ceiling (underside y 383) pushes the body down by up to 33 px and keeps the
// upward speed; the floor lifts a body moving down by up to 17 px and stops its fall.
TEST_F(PlayerBodyStage, TheCeilingPushesDownAndTheFloorLifts)
{
    struct Case
    {
        const char* what;
        double y, gravityC, endTop, endGravityC;
    };
    const Case cases[] = {
        {"ceiling", 384 - 10 + 47, -1, 384, -1},
        {"ceiling cap", 384 - 35 + 47, 0, 384 - 35 + 33, 0},
        {"floor", FLOOR_Y + 5, 2, FLOOR_Y - 47, 0},
        // 18 px into the floor: lifted 17 px and still in by one, which the end of the step's
        // fix-up leaves on its spiral, 2.1213 px up and right.
        {"floor cap", FLOOR_Y + 18, 0, FLOOR_Y + 1 - 2.1213 - 47, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Place(START_X, c.y);
        SetPlayers({{"velocity_A", 0},
                    {"ground_D", c.gravityC < 0 ? 1 : 2},
                    {"gravity_C", c.gravityC},
                    {"gravity_P", 0}});
        Hold(false);
        Step();
        EXPECT_NEAR(PlayerReal("y") - 47, c.endTop, 1e-4);
        EXPECT_EQ(PlayerReal("gravity_C"), c.endGravityC);
    }
}

// While `scroll` locks the screen, x stays 8 px inside the view whose left edge `gauge` holds.
TEST_F(PlayerBodyStage, TheScreenLockKeepsTheBodyInsideTheView)
{
    struct Case
    {
        int wallMode;
        double viewX, x, endX;
    };
    const int32_t scroll = harness.Create("scroll", 960, 900);
    harness.Create("input_task", 0, 0); // the HUD reads its flags
    harness.Create("gauge", 0, 0);
    for (const Case c : {Case{1, 700, 703, 708}, Case{1, 100, 750, 732}, Case{0, 700, 703, 703}})
    {
        SCOPED_TRACE(c.x * 10 + c.wallMode);
        harness.Set("scroll", "wall_mode", c.wallMode);
        harness.Set("gauge", "xx", c.viewX);
        Place(c.x, FLOOR_Y);
        SetPlayer("velocity_A", 0);
        Hold(false);
        Step();
        EXPECT_EQ(PlayerReal("x"), c.endX);
    }
    harness.Destroy(scroll);
}

// Positions that are not numbers, or far outside the room, meet only bounded loops: the step
// ends and nothing there is solid.
TEST_F(PlayerBodyStage, PositionsOutsideAnyRoomNeverHoldTheStep)
{
    for (const double x : {std::numeric_limits<double>::quiet_NaN(), 1e300, -1e12})
    {
        SCOPED_TRACE(x);
        Place(x, FLOOR_Y);
        SetPlayers({{"velocity_A", 3.3}, {"ground_D", 0}, {"gravity_C", 0}});
        Hold(true);
        Step(2);
        // Nothing there is solid: the landing test found no floor under the feet, no floor
        // or push-out lifted the player, and gravity has taken it below where it stood.
        EXPECT_EQ(PlayerReal("ground_D"), 2);
        EXPECT_GT(PlayerReal("gravity_C"), 0);
        EXPECT_GT(PlayerReal("y"), FLOOR_Y);
    }
}
} // namespace
#endif
