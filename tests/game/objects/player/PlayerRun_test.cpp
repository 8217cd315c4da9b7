// Running, dashing, standing, crouching and the horizontal move of the player on the test
// stage, step by step.
#include <algorithm>

#include "tests/support/TestPlayerMotion.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class PlayerRunStage : public PlayerMotionStage
{
};

// Positions are kept in single precision: moves compare within 1e-4.
TEST_F(PlayerRunStage, RightAcceleratesToTheCapThenBrakesToAStopOnFlatGround)
{
    // A fresh player's last facing is 0, so its very first run shows the turn; a step at rest
    // settles it.
    Hold(true, false, true);
    Step();
    EXPECT_EQ(Anim(), 27);
    Place(START_X, FLOOR_Y);
    SetPlayers({{"velocity_A", 0}, {"time_decrease", 0}});
    SetAnim(4);

    const double speeds[] = {1.1, 2.2, 3.3, 3.3, 2.2, 1.1, 0};
    double x = Player("x").real;
    Hold(true, false, true);
    for (int i = 0; i < 7; ++i)
    {
        if (i == 1) Hold(true);
        if (i == 4) Hold(false);
        Step();
        SCOPED_TRACE(i);
        EXPECT_NEAR(PlayerReal("velocity_A"), speeds[i], 1e-4);
        EXPECT_NEAR(PlayerReal("x") - x, speeds[i], 1e-4);
        // Flat ground: the slope following sinks and lifts back by the same pixels.
        EXPECT_EQ(PlayerReal("y"), FLOOR_Y);
        EXPECT_EQ(PlayerReal("sloop"), 0);
        EXPECT_EQ(PlayerReal("player_dir"), 1);
        x = PlayerReal("x");
        if (i == 0)
        {
            EXPECT_EQ(Anim(), 26);
        }
    }
    EXPECT_NEAR(PlayerReal("time_decrease"), 4 * 0.25, 1e-4);
    EXPECT_EQ(Anim(), 23); // a run that comes to rest shows the stop pose
}

TEST_F(PlayerRunStage, TurningShowsTheTurnAndAThrowKeepsTheFacing)
{
    struct Case
    {
        int attack;
        double dir, anim;
    };
    // During a throw the throw animation shows over the run: the first of a chain, moving.
    for (const Case c : {Case{0, -1, 27}, Case{1, 1, 60}})
    {
        SCOPED_TRACE(c.attack);
        SetPlayers({{"attack", 0}, {"velocity_A", 0}, {"player_dir", 1}, {"run_start_dir", 1}});
        Place(START_X, FLOOR_Y);
        SetAnim(4);
        Hold(true, false, true);
        Step(2);
        EXPECT_EQ(Anim(), 26);
        SetPlayer("attack", c.attack);
        Hold(false, true, true);
        Step();
        EXPECT_EQ(PlayerReal("player_dir"), c.dir);
        EXPECT_EQ(Anim(), c.anim);
        EXPECT_NEAR(PlayerReal("velocity_A"), 2.2 - 1.1, 1e-4); // left still brakes the run
    }
}

TEST_F(PlayerRunStage, CrouchingHoldsTheRunAndAFightingPoseReplacesStanding)
{
    // The fresh player's down copy is held: the first step still accelerates (the crouch is
    // decided after the run), then the crouch brakes the player to a stop and holds it.
    SetPlayer("p_button_down", 1);
    Hold(true, false, true);
    Step();
    EXPECT_EQ(PlayerReal("crouchdown"), 1);
    EXPECT_NEAR(PlayerReal("velocity_A"), 1.1, 1e-4);
    Step(3);
    EXPECT_EQ(PlayerReal("velocity_A"), 0);
    // Crouched and still since the last step: the end of the step snaps it to whole pixels.
    EXPECT_EQ(PlayerReal("x"), START_X + 1);
    EXPECT_EQ(Anim(), 7);

    SetPlayers({{"p_button_down", 0}, {"fighting_pose", 1}});
    Hold(false);
    Step();
    EXPECT_EQ(PlayerReal("crouchdown"), 0);
    EXPECT_EQ(Anim(), 67);

    // Down held during a throw does not crouch.
    SetPlayers({{"p_button_down", 1}, {"attack", 1}});
    Step();
    EXPECT_EQ(PlayerReal("crouchdown"), 0);
    EXPECT_EQ(Anim(), 10) << "the standing throw's pose";
}

// Two taps of a direction within the window start a dash when the dash is unlocked.
TEST_F(PlayerRunStage, DashNeedsTheUnlockAndTwoTaps)
{
    struct Case
    {
        int exaction, exMode;
        bool dashes;
    };
    for (const Case c : {Case{5, 0, true}, Case{4, 0, false}, Case{0, 1, true}})
    {
        SCOPED_TRACE(c.exaction * 10 + c.exMode);
        harness.SetGlobal("exaction", c.exaction);
        harness.SetGlobal("ex_mode", c.exMode);
        SetPlayers({{"velocity_A", 0}, {"dash_count1", 0}, {"dash_count2", 0}, {"dash_xvelo", 0}});
        Place(START_X, FLOOR_Y);
        Hold(true, false, true);
        Step();
        Hold(false);
        Step(2);
        Hold(true, false, true);
        Step();
        EXPECT_EQ(PlayerReal("dash_mode"), c.dashes ? 1 : 0);
        Hold(true);
        Step(3);
        const double speed = c.dashes ? 2 : 3.3;
        EXPECT_NEAR(PlayerReal("velocity_A"), speed, 1e-4);
        Hold(false);
        Step();
        EXPECT_EQ(PlayerReal("dash_mode"), 0);
        EXPECT_EQ(PlayerReal("velocity_A"), c.dashes ? 0 : 2.2);
    }
}

// The double-tap window, the direction let go at once after the first tap: it counts up by
// two a step and closes once it reaches 20, but a tap is counted before the window is
// tested, so a second tap 10 steps after the first still dashes and one 11 steps after it
// starts the count anew.
TEST_F(PlayerRunStage, ASecondTapTenStepsAfterTheFirstDashesAndElevenDoesNot)
{
    harness.SetGlobal("exaction", 5);
    struct Case
    {
        int gap; // steps from the first tap to the second
        bool dashes;
        double taps; // dash_count1 after the second tap
    };
    for (const Case c : {Case{9, true, 2}, Case{10, true, 2}, Case{11, false, 1}})
    {
        SCOPED_TRACE(c.gap);
        SetPlayers({{"velocity_A", 0}, {"dash_count1", 0}, {"dash_count2", 0}, {"dash_xvelo", 0}, {"dash_mode", 0}});
        Place(START_X, FLOOR_Y);
        Hold(true, false, true);
        Step();
        Hold(false);
        Step(c.gap - 1);
        Hold(true, false, true);
        Step();
        EXPECT_EQ(PlayerReal("dash_mode"), c.dashes ? 1 : 0);
        EXPECT_EQ(PlayerReal("dash_count1"), c.taps);
        Hold(false);
        Step(25); // every window closed, the dash ended
    }
}

TEST_F(PlayerRunStage, ADashGrowsByHalfToSixAndShowsTheDashForms)
{
    harness.SetGlobal("exaction", 5);
    SetPlayers({{"dash_count1", 1}, {"dash_count2", 3}});
    double x = START_X;
    for (int i = 1; i <= 14; ++i)
    {
        Hold(true, false, i == 1);
        Step();
        const double speed = std::min(0.5 * i, 6.0);
        SCOPED_TRACE(i);
        EXPECT_EQ(PlayerReal("dash_xvelo"), speed);
        EXPECT_EQ(PlayerReal("velocity_A"), speed);
        EXPECT_NEAR(PlayerReal("x") - x, speed, 1e-4);
        x = PlayerReal("x");
        if (x > 760) Place(START_X, FLOOR_Y), x = START_X; // stay clear of the ledge
    }
    // The run animations become their dash forms; turning left drops the speed to 0 first.
    struct Case
    {
        double before;
        bool left;
        double after;
    };
    for (const Case c : {Case{5, false, 75}, Case{26, false, 76}, Case{4, false, 76}, Case{75, true, 77}})
    {
        SCOPED_TRACE(c.before);
        SetAnim(c.before);
        Place(START_X, FLOOR_Y);
        Hold(!c.left, c.left);
        Step();
        EXPECT_EQ(Anim(), c.after);
        if (c.left)
        {
            EXPECT_EQ(PlayerReal("dash_xvelo"), -0.5);
            Hold(true);
            Step();
        }
    }
}

// While the afterimage spacing allows them, a dash leaves a half-transparent copy of the
// player's picture every third step, from its first step on; crouching stops the dash's move
// but not its afterimages.
TEST_F(PlayerRunStage, ADashLeavesAnAfterimageEveryThirdStep)
{
    harness.SetGlobal("exaction", 5);
    SetPlayers({{"dash_count1", 1}, {"dash_count2", 3}, {"after_span", 0}});
    const GameHarnessValue afterimage = harness.ObjectIndex("after_effect_ob");
    const double counts[] = {1, 1, 1, 2, 2, 2, 3};
    for (int i = 1; i <= 7; ++i)
    {
        Hold(true, false, i == 1);
        if (i == 5) SetPlayer("p_button_down", 1);
        const GameHarnessValue shown = harness.Get("player_vision", "sprite_index");
        Step();
        SCOPED_TRACE(i);
        EXPECT_EQ(harness.Call("instance_number", {afterimage}).real, counts[i - 1]);
        if (i == 1)
        {
            EXPECT_EQ(harness.Get("after_effect_ob", "x").real, START_X); // made before the move
            EXPECT_EQ(harness.Get("after_effect_ob", "y").real, FLOOR_Y - 32);
            EXPECT_EQ(harness.Get("after_effect_ob", "image_alpha").real, 0.5);
            EXPECT_EQ(harness.Get("after_effect_ob", "sprite_index"),
                      harness.Get("player_vision", "sprite_index"));
        }
    }
    EXPECT_EQ(PlayerReal("dash_mode"), 1);
    EXPECT_EQ(PlayerReal("velocity_A"), 0);
}

TEST_F(PlayerRunStage, KnockBackPushesAgainstTheFacingAndFullSlopeStopsTheMove)
{
    struct Case
    {
        double dir, knockBack, sloop, velocity, move;
    };
    for (const Case c :
         {Case{1, 1, 0, 3.3, -4}, Case{-1, 1, 0, 0, 4}, Case{1, 0, 5, 3.3, 1.65}, Case{1, 0, 10, 3.3, 0}})
    {
        SCOPED_TRACE(c.dir * 100 + c.sloop);
        Place(START_X, FLOOR_Y);
        SetPlayers({{"player_dir", c.dir},
                    {"run_start_dir", c.dir},
                    {"knock_back", c.knockBack},
                    {"sloop", c.sloop},
                    {"velocity_A", c.velocity},
                    // A knocked-back player on the ground gets up at the end of the step: the
                    // next case starts from a standing player again.
                    {"down_ignore", 0},
                    {"invincible", 0}});
        SetAnim(4);
        Hold(c.velocity > 0);
        Step();
        EXPECT_NEAR(PlayerReal("x") - START_X, c.move, 1e-4);
    }
}

TEST_F(PlayerRunStage, TheGetUpPushesBackUntilItsAnimationEnds)
{
    struct Case
    {
        double anim, frame, velocity, downIgnore;
    };
    for (const Case c : {Case{58, 1, -2, 1}, Case{58, 6, 0, 1}, Case{4, 1, 0, 0}})
    {
        SCOPED_TRACE(c.anim * 100 + c.frame);
        // The overlay takes the animation on first (it starts new animations at frame 0).
        SetPlayers({{"down_ignore", 0}, {"velocity_A", 0}});
        SetAnim(c.anim);
        Step();
        SetPlayers({{"down_ignore", 1}, {"velocity_A", 3}});
        harness.Set("player_vision", "image_index", c.frame);
        Place(START_X, FLOOR_Y);
        Step();
        EXPECT_EQ(PlayerReal("down_ignore"), c.downIgnore);
        EXPECT_NEAR(PlayerReal("x") - START_X, c.velocity, 1e-4);
    }
}

// A standing player runs into the ledge: only its upper wall probe (y - 43) meets it, and each
// hit takes the step's move back; the slide's lowered probes pass under it.
// The ledge's block spans y 928 to 959 above the floor at 991: of the four right-hand probes
// only the one at the box's top + 4 (y - 43) meets it. Lowered by 11 that probe still ends in
// the block's last row; by 12 it passes just under it, as every lowered profile does.
TEST_F(PlayerRunStage, RunningRightStopsAtTheLedgeUnlessTheProbesAreLowered)
{
    for (const double lowered : {0.0, 11.0, 12.0, 28.0})
    {
        SCOPED_TRACE(lowered);
        const bool stops = lowered < 12;
        Place(START_X, FLOOR_Y);
        SetPlayers({{"velocity_A", 0}, {"sliding_box2", lowered}});
        Hold(true, false, true);
        int hits = 0;
        double maxRight = 0;
        for (int i = 0; i < 60; ++i)
        {
            const double before = PlayerReal("x");
            Step();
            Hold(true);
            maxRight = std::max(maxRight, Player("bbox_right").real);
            if (PlayerReal("velocity_A") == 0)
            {
                ++hits;
                EXPECT_LT(PlayerReal("x") - before, 3.3);
            }
        }
        if (stops)
        {
            EXPECT_LT(maxRight, 800);
            EXPECT_GT(maxRight, 795);
            EXPECT_GT(hits, 5);
        }
        else
        {
            EXPECT_GT(PlayerReal("x"), 903);
            EXPECT_EQ(hits, 0);
        }
    }
}

TEST_F(PlayerRunStage, TheRightWallOfTheRaisedFloorHoldsTheRunner)
{
    Place(1180, 959);
    Hold(true, false, true);
    int hits = 0;
    for (int i = 0; i < 40; ++i)
    {
        Step();
        Hold(true);
        EXPECT_LT(Player("bbox_right").real, 1248);
        if (PlayerReal("velocity_A") == 0) ++hits;
    }
    EXPECT_GT(hits, 5);
    EXPECT_GT(Player("bbox_right").real, 1243);
    EXPECT_EQ(PlayerReal("y"), 959);
}
} // namespace
#endif
