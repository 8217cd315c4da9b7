// The sword knife on the test stage: called once through its skill and sent away again, and
// otherwise made where the skill makes it. Its hover behind the player on the drifting figure
// and its rocking rest, the aim at the enemy nearest the point ahead of the player, the rush
// and its cost (MP, or the time gauge in a stop), the swing around a near target it pointed
// away from, the end in a ring, the gates that hold it, the frames it shows and when the
// player may dismiss it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/game/objects/weapons/SwordStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class SwordKnifeStage : public SwordStage
{
  protected:
    void SetUp() override { BootSword(); }

    // A blade made at (x, y) behind the player, as the skill makes it.
    int32_t SwordAt(double x, double y)
    {
        return harness.Create("sord_knife", x, y, PlayerReal("depth") + 10);
    }

    double Mp() { return harness.GetGlobal("mp").real; }
};

TEST_F(SwordKnifeStage, CalledThroughItsSkillItHoversBehindThePlayerRocksAtRestAndIsSentAwayOnceItHasAppeared)
{
    SetSkills({6});
    const int64_t called = TapSkill();
    const std::vector<GameHarnessCall> made = Made("sord_knife");
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].frame, called);
    const int32_t sword = static_cast<int32_t>(made[0].result.real);
    EXPECT_EQ(RealOf(sword, "set_dir"), 180);
    EXPECT_EQ(RealOf(sword, "app"), 0);

    // Facing right: 5 percent of the way a step to the point 48 behind and 48 above the
    // player, which drifts 16 across and 24 up and down on the 2:3 figure.
    double x = RealOf(sword, "x"), y = RealOf(sword, "y");
    for (int step = 1; step <= 400; ++step)
    {
        Step();
        const double px = PlayerReal("x"), py = PlayerReal("y");
        x += (px - 48 + SwordSin(step * 2) * 16 - x) * 0.05;
        y += (py - 48 + SwordCos(step * 3) * 24 - y) * 0.05;
        ASSERT_NEAR(RealOf(sword, "x"), x, 1e-3) << step;
        ASSERT_NEAR(RealOf(sword, "y"), y, 1e-3) << step;
        ASSERT_EQ(RealOf(sword, "attack"), 0);
        ASSERT_EQ(RealOf(sword, "count"), 0) << "every step is an acquisition step";
        ASSERT_EQ(RealOf(sword, "depth"), PlayerReal("depth") + 10);
        if (step <= 2)
        {
            // The rest waits for the trail's second entry, then turns a degree a step.
            EXPECT_EQ(RealOf(sword, "set_dir"), step == 1 ? 180 : 181);
        }
        if (step == 29 || step == 30)
        {
            EXPECT_EQ(RealOf(sword, "app"), step == 30 ? 1 : 0) << "it has appeared on the 30th step";
        }
        if (step > 200)
        {
            // The rest rocks 15 degrees about -45: its angle reads 300 to 330 (one turn's
            // step either way), the image 390 to 420 on frame 0.
            ASSERT_GE(RealOf(sword, "set_dir"), 299) << step;
            ASSERT_LE(RealOf(sword, "set_dir"), 331) << step;
            ASSERT_EQ(RealOf(sword, "image_angle"), RealOf(sword, "set_dir") + 90);
            ASSERT_EQ(RealOf(sword, "image_index"), 0);
        }
    }
    EXPECT_EQ(RealOf(sword, "app_count"), 400) << "it keeps counting";

    // Facing left: 48 ahead of the player and rocking about 45, turned there the short way.
    Press(KEY_LEFT, 2);
    Step(3);
    ASSERT_EQ(harness.Get("player_vision", "image_xscale").real, -1);
    for (int step = 0; step < 200; ++step)
        Step();
    x = RealOf(sword, "x");
    y = RealOf(sword, "y");
    const double clock = RealOf(sword, "huwahuwa_round");
    Step();
    EXPECT_NEAR(RealOf(sword, "x"), x + (PlayerReal("x") + 48 + SwordSin((clock + 1) * 2) * 16 - x) * 0.05,
                1e-3);
    EXPECT_NEAR(RealOf(sword, "y"), y + (PlayerReal("y") - 48 + SwordCos((clock + 1) * 3) * 24 - y) * 0.05,
                1e-3);
    EXPECT_GE(RealOf(sword, "set_dir"), 29);
    EXPECT_LE(RealOf(sword, "set_dir"), 61);

    // A second tap sends it away: it bursts into its ring where it is, in the same step.
    const double lastX = RealOf(sword, "x");
    const int64_t sent = TapSkill();
    EXPECT_FALSE(Alive(sword));
    const std::vector<GameHarnessCall> rings = Made("pemrith_bullet_ring_ob");
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_EQ(rings[0].frame, sent);
    EXPECT_NEAR(rings[0].args[0].real, lastX, 2) << "where the blade hovered";
    EXPECT_EQ(rings[0].args[2].real, 0);
    EXPECT_EQ(Made("sord_knife").size(), 1u) << "the tap made no new blade";
}

TEST_F(SwordKnifeStage, ItAimsAtTheEnemyNearestThePointAheadOfThePlayerTurningAtMost20DegreesAStep)
{
    // The player stands at (720, 991) facing right: the point ahead is (848, 991). The enemy
    // near the blade is farther from that point than the one below.
    ASSERT_EQ(PlayerReal("x"), 720);
    ASSERT_EQ(PlayerReal("y"), 991);
    const int32_t sword = SwordAt(1000, 900);
    const int32_t nearBlade = SwordEnemy(1040, 900);
    const int32_t nearAhead = SwordEnemy(900, 1000);
    const double depth = RealOf(sword, "depth");
    Step();
    // The enemies step before the blade: it sees them where they are after the step.
    const double ex = RealOf(nearAhead, "x"), ey = RealOf(nearAhead, "y");
    EXPECT_EQ(RealOf(sword, "attack"), 1);
    EXPECT_NEAR(RealOf(sword, "dir"), SwordAngle(1000, 900, ex, ey), 1e-3)
        << "about 315: down and to the left";
    EXPECT_NEAR(RealOf(sword, "dis"), std::hypot(ex - 1000, ey - 900), 1e-3);
    EXPECT_EQ(RealOf(sword, "set_dir"), 180) << "no turn on the acquisition step";
    EXPECT_EQ(RealOf(sword, "depth"), depth) << "nor a new depth";
    EXPECT_EQ(RealOf(sword, "x"), 1000) << "nor a move";
    harness.Destroy(nearBlade);
    harness.Destroy(nearAhead);

    // 20 degrees a step the shorter way, up from 180, the last step short; the rush starts
    // in the step that reaches the aim.
    const std::vector<double> turns = {200, 220, 240, 260, 280, 300};
    for (double turn : turns)
    {
        Step();
        EXPECT_NEAR(RealOf(sword, "set_dir"), turn, 1e-9);
        EXPECT_EQ(RealOf(sword, "rush"), 0);
        EXPECT_EQ(RealOf(sword, "depth"), 90) << "the attack's depth";
    }
    Step();
    EXPECT_NEAR(RealOf(sword, "set_dir"), RealOf(sword, "dir"), 0.5);
    EXPECT_EQ(RealOf(sword, "rush"), 1);
}

TEST_F(SwordKnifeStage, OnlyEnemiesOnScreenAndNotInvincibleAreTargeted)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct
    {
        const char* what;
        double dx, dy, invincible;
        bool targeted;
    } const cases[] = {
        {"invincible 1", 400, 200, 1, true},
        {"invincible 2", 400, 200, 2, false},
        {"10 pixels left of the view", -10, 200, 0, false},
        {"9.5 pixels left of the view", -9.5, 200, 0, true},
        {"10 pixels below the view", 400, 370, 0, false},
        {"9.5 pixels below the view", 400, 369.5, 0, true},
        {"at no place", nan, 200, 0, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const int32_t sword = SwordAt(1000, 900);
        const int32_t enemy = SwordEnemy(ViewX() + c.dx, ViewY() + c.dy, c.invincible);
        Step();
        EXPECT_EQ(RealOf(sword, "attack"), c.targeted ? 1 : 0);
        EXPECT_EQ(RealOf(sword, "count"), c.targeted ? 1 : 0);
        harness.Destroy(sword);
        harness.Destroy(enemy);
    }
}

TEST_F(SwordKnifeStage, ARushPaysItsMagicAndEasesOutOverFiveStepsPastTheTargetsSpot)
{
    const int32_t sword = SwordAt(1000, 900);
    const int32_t enemy = SwordEnemy(1100, 900);
    Step();
    ASSERT_EQ(RealOf(sword, "attack"), 1);
    const double dir = SwordAngle(1000, 900, RealOf(enemy, "x"), RealOf(enemy, "y"));
    const double dis = std::hypot(RealOf(enemy, "x") - 1000, RealOf(enemy, "y") - 900);
    EXPECT_NEAR(RealOf(sword, "dir"), dir, 1e-3) << "to the right";
    EXPECT_NEAR(RealOf(sword, "dis"), dis, 1e-3) << "about 100";
    // A target gone after the acquisition changes nothing: the rush runs on what was stored.
    harness.Destroy(enemy);

    double mp = Mp(), refill = 0;
    for (double turn : {160, 140, 120, 100})
    {
        Step();
        EXPECT_NEAR(RealOf(sword, "set_dir"), turn, 1e-9);
        refill = Mp() - mp; // the HUD's own refill a step
        mp = Mp();
    }
    EXPECT_TRUE(SoundFrames(153).empty());
    Step();
    const int64_t start = harness.Frame();
    EXPECT_NEAR(RealOf(sword, "set_dir"), dir, 1);
    EXPECT_EQ(RealOf(sword, "rush"), 1);
    EXPECT_EQ(RealOf(sword, "rush_speed"), 48);
    EXPECT_NEAR(Mp() - mp, refill - 1.5, 1e-9);
    EXPECT_EQ(SoundFrames(153), std::vector<int64_t>{start});
    EXPECT_EQ(RealOf(sword, "x"), 1000) << "the starting step does not move it";
    EXPECT_EQ(RealOf(sword, "start_x"), 1000);
    const double endX = 1000 + SwordSin(dir) * (dis + 64), endY = 900 + SwordCos(dir) * (dis + 64);
    EXPECT_NEAR(RealOf(sword, "end_x"), endX, 1e-3) << "64 past the target";
    EXPECT_NEAR(RealOf(sword, "end_y"), endY, 1e-3);

    const double shares[] = {0, 0.309017, 0.587785, 0.809017, 0.951057};
    for (double share : shares)
    {
        Step();
        EXPECT_NEAR(RealOf(sword, "x"), 1000 + (endX - 1000) * share, 1e-3) << share;
        EXPECT_NEAR(RealOf(sword, "y"), 900 + (endY - 900) * share, 1e-3);
        EXPECT_EQ(RealOf(sword, "depth"), 90);
    }
    EXPECT_NEAR(RealOf(sword, "x") - 1000, 156, 0.5) << "never quite at the end point";
    EXPECT_EQ(RealOf(sword, "rush"), 0);
    EXPECT_EQ(RealOf(sword, "count"), 0) << "the next step is an acquisition step";
    EXPECT_EQ(RealOf(sword, "rush_speed"), 0);
    EXPECT_EQ(SoundFrames(153).size(), 1u);

    // No enemy left: it hovers again behind the player.
    Step();
    EXPECT_EQ(RealOf(sword, "attack"), 0);
    EXPECT_EQ(RealOf(sword, "depth"), PlayerReal("depth") + 10);
    EXPECT_LT(RealOf(sword, "x"), 1000 + 156);
}

TEST_F(SwordKnifeStage, ANearTargetItPointedAwayFromIsCircledAQuarterTurnBeforeTheRush)
{
    // Pointing up (180) at an enemy 50 pixels straight below (360).
    const int32_t sword = SwordAt(1000, 900);
    const int32_t enemy = SwordEnemy(1000, 950);
    const size_t before = harness.Output().size();
    Step();
    const double tx = RealOf(enemy, "x"), ty = RealOf(enemy, "y");
    const double dis = std::hypot(tx - 1000, ty - 900);
    EXPECT_EQ(RealOf(sword, "rot_mode"), 1);
    EXPECT_EQ(RealOf(sword, "over_170"), 0) << "the swing uses the turn-away up";
    EXPECT_EQ(RealOf(sword, "t_x"), tx);
    EXPECT_EQ(RealOf(sword, "t_y"), ty);
    EXPECT_NEAR(RealOf(sword, "dis"), dis, 1e-3) << "about 50";
    EXPECT_EQ(harness.Output().substr(before), "1\n") << "the turn-away's count is printed";
    harness.Destroy(enemy);

    // 9 degrees a step around the enemy's spot, counter-clockwise from the blade's own place,
    // the blade turning 9 the other way; the tenth step starts the rush along its own
    // direction, to the right.
    const double tdir = RealOf(sword, "t_dir");
    for (int step = 1; step <= 10; ++step)
    {
        Step();
        const double seen = tdir + 9 * step - 180;
        EXPECT_NEAR(RealOf(sword, "x"), tx + SwordSin(seen) * dis, 1e-3) << step;
        EXPECT_NEAR(RealOf(sword, "y"), ty + SwordCos(seen) * dis, 1e-3) << step;
        if (step < 10)
        {
            EXPECT_NEAR(RealOf(sword, "set_dir"), 180 - 9 * step, 1e-9) << step;
            EXPECT_EQ(RealOf(sword, "rot_mode"), 1);
            EXPECT_EQ(RealOf(sword, "rush"), 0);
        }
    }
    EXPECT_EQ(RealOf(sword, "rot_mode"), 0);
    EXPECT_EQ(RealOf(sword, "rot_count"), 0);
    EXPECT_NEAR(RealOf(sword, "dir"), 90, 1e-9);
    EXPECT_NEAR(RealOf(sword, "set_dir"), 90, 1e-9);
    EXPECT_EQ(RealOf(sword, "rush"), 1);
    EXPECT_EQ(SoundFrames(153), std::vector<int64_t>{harness.Frame()});
    EXPECT_NEAR(RealOf(sword, "end_x"), RealOf(sword, "x") + dis + 64, 1e-3)
        << "from the quarter point, on to the right";
}

TEST_F(SwordKnifeStage, ATurnAwayAtAFarTargetLeadsToASwingAtTheNextNearOne)
{
    const int32_t sword = SwordAt(1000, 760);
    const int32_t far = SwordEnemy(1000, 960);
    Step();
    EXPECT_EQ(RealOf(sword, "over_170"), 1);
    EXPECT_EQ(RealOf(sword, "rot_mode"), 0) << "200 pixels is not near";
    harness.Destroy(far);
    // It aims down (nine steps of 20) and rushes 0.951 of 264 pixels.
    for (int step = 0; step < 9 + 5 && RealOf(sword, "count") != 0; ++step)
        Step();
    ASSERT_EQ(RealOf(sword, "count"), 0);
    EXPECT_NEAR(RealOf(sword, "y"), 760 + 264 * 0.951057, 0.1);
    // Beside the blade, not away from it: the stored turn-away still makes a swing.
    const double y = RealOf(sword, "y");
    const int32_t near = SwordEnemy(1060, y);
    Step();
    EXPECT_EQ(RealOf(sword, "rot_mode"), 1);
    EXPECT_EQ(RealOf(sword, "over_170"), 0);
    harness.Destroy(near);
}

TEST_F(SwordKnifeStage, TheRushStartsWhenTheAimSettlesAcrossTheTurnFromTheStoredDirection)
{
    // At rest facing left (45), an enemy straight below is at 360; the aim settles on 0,
    // within a degree of 360 across the turn. (Above the player, the enemy heads straight
    // down.)
    const int32_t sword = SwordAt(720, 700);
    SetOf(sword, "set_dir", 45);
    const int32_t enemy = SwordEnemy(720, 800);
    Step();
    ASSERT_EQ(RealOf(enemy, "x"), 720) << "straight below";
    EXPECT_NEAR(RealOf(sword, "dir"), 360, 1e-9);
    harness.Destroy(enemy);
    for (double turn : {25, 5})
    {
        Step();
        EXPECT_NEAR(RealOf(sword, "set_dir"), turn, 1e-9);
    }
    const double mp = Mp();
    Step();
    EXPECT_NEAR(RealOf(sword, "set_dir"), 0, 1e-9);
    EXPECT_EQ(RealOf(sword, "rush"), 1);
    EXPECT_LT(Mp(), mp - 1.4);
    EXPECT_NEAR(RealOf(sword, "end_y"), 700 + RealOf(sword, "dis") + 64, 1e-3) << "straight down";
    EXPECT_NEAR(RealOf(sword, "end_x"), 720, 1e-3);
}

TEST_F(SwordKnifeStage, ATurnStillUnderWayAcrossZeroWaitsForThePlainTestButASettledOneRushes)
{
    // After an acquisition the stored direction and the blade's own are set as given; each
    // step turns the blade (at most 20 degrees) and the rush starts in the step the turn
    // brings it within a degree of the stored direction as plain numbers. A turn that has
    // settled a whole turn away (a swing leaves an unwrapped -45, which the turn writes as
    // 315) also starts it.
    struct
    {
        const char* what;
        double dir, facing;
        std::vector<double> turns; // set_dir after each step; the rush starts on the last
    } const cases[] = {
        {"359.8 is not within a degree of 0.3", 0.3, 319.8, {339.8, 359.8, -0.2}},
        {"359.5 is not within a degree of 0", 0, 339.5, {359.5, -0.5}},
        {"settled on 315 for -45", -45, -45, {315}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const int32_t sword = SwordAt(720, 700);
        SetOf(sword, "set_dir", 45);
        const int32_t enemy = SwordEnemy(720, 800);
        Step();
        ASSERT_EQ(RealOf(sword, "attack"), 1);
        ASSERT_EQ(RealOf(sword, "rot_mode"), 0);
        harness.Destroy(enemy);
        SetOf(sword, "dir", c.dir);
        SetOf(sword, "set_dir", c.facing);
        for (size_t i = 0; i < c.turns.size(); ++i)
        {
            Step();
            EXPECT_NEAR(RealOf(sword, "set_dir"), c.turns[i], 1e-9) << i;
            EXPECT_EQ(RealOf(sword, "rush"), i + 1 == c.turns.size() ? 1 : 0) << i;
        }
        harness.Destroy(sword);
        Step();
    }
}

TEST_F(SwordKnifeStage, AnAcquisitionStepWithTooLittleMagicOrADismissalEndsItInARing)
{
    struct
    {
        const char* what;
        double mp, des;
        bool gone;
    } const cases[] = {
        {"magic 0.9", 0.9, 0, true},
        {"dismissed", 100, 1, true},
        {"magic 1.1", 1.1, 0, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        harness.ClearCalls();
        harness.SetGlobal("mp", c.mp);
        const int32_t sword = SwordAt(1000, 900);
        SetOf(sword, "des", c.des);
        const int32_t enemy = SwordEnemy(1100, 900);
        Step();
        EXPECT_EQ(!Alive(sword), c.gone);
        const std::vector<GameHarnessCall> rings = Made("pemrith_bullet_ring_ob");
        ASSERT_EQ(rings.size(), c.gone ? 1u : 0u);
        if (c.gone)
        {
            EXPECT_EQ(rings[0].args[0].real, 1000);
            EXPECT_EQ(rings[0].args[1].real, 900);
            EXPECT_EQ(rings[0].args[2].real, 0);
            EXPECT_EQ(RealOf(static_cast<int32_t>(rings[0].result.real), "sprite_index"), 227);
        }
        if (Alive(sword)) harness.Destroy(sword);
        harness.Destroy(enemy);
    }
}

TEST_F(SwordKnifeStage, AnAttackingBladeFinishesItsRushBeforeTooLittleMagicEndsIt)
{
    harness.SetGlobal("mp", 1.4);
    const int32_t sword = SwordAt(1000, 900);
    const int32_t enemy = SwordEnemy(1100, 900);
    Step();
    harness.Destroy(enemy);
    Step(5); // the aim: 160, 140, 120, 100, 90 and the rush starts
    EXPECT_EQ(RealOf(sword, "rush"), 1);
    EXPECT_LT(Mp(), 1) << "paid from 1.4";
    Step(5);
    EXPECT_TRUE(Alive(sword)) << "the rush runs to its end";
    EXPECT_TRUE(Made("pemrith_bullet_ring_ob").empty());
    Step();
    EXPECT_FALSE(Alive(sword)) << "gone at the next acquisition step";
    EXPECT_EQ(Made("pemrith_bullet_ring_ob").size(), 1u);
}

TEST_F(SwordKnifeStage, InATimeStopItIsHeldForTheStartUpAndThenPaysItsRushFromTheTimeGauge)
{
    Press(KEY_STOP);
    Step();
    ASSERT_EQ(PlayerReal("pause"), 1);
    const int32_t sword = SwordAt(1000, 900);
    const int32_t enemy = SwordEnemy(1100, 900);
    for (int step = 1; step < STOP_START_UP; ++step)
    {
        Step();
        ASSERT_LT(PlayerReal("pause_ivent_count"), STOP_START_UP);
        EXPECT_EQ(RealOf(sword, "count"), 0) << step;
        EXPECT_EQ(RealOf(sword, "app_count"), 0) << step;
        EXPECT_EQ(RealOf(sword, "huwahuwa_round"), 0) << step;
    }
    Step();
    ASSERT_EQ(PlayerReal("pause_ivent_count"), STOP_START_UP);
    EXPECT_EQ(RealOf(sword, "attack"), 1) << "from the 40th count it acts";
    EXPECT_EQ(RealOf(sword, "app_count"), 1);
    harness.Destroy(enemy);

    Step(4);
    EXPECT_EQ(RealOf(sword, "rush"), 0);
    const double mp = Mp();
    const double time = HudReal("time_stop_count");
    Step();
    EXPECT_EQ(RealOf(sword, "rush"), 1) << "at full speed: the same five aiming steps";
    EXPECT_EQ(PlayerReal("time_decrease"), 4);
    EXPECT_EQ(Mp(), mp) << "no magic in a stop";
    EXPECT_EQ(SoundFrames(153), std::vector<int64_t>{harness.Frame()});
    Step();
    EXPECT_LT(HudReal("time_stop_count"), time - 4) << "the gauge took the drain";
}

TEST_F(SwordKnifeStage, WhileTheGameIsPausedNothingChangesNotEvenItsAge)
{
    const int32_t sword = SwordAtPlayer();
    Step(3);
    TapPause();
    ASSERT_EQ(harness.Get("input_task", "pause").real, 1);
    const double x = RealOf(sword, "x"), y = RealOf(sword, "y");
    const double age = RealOf(sword, "app_count"), clock = RealOf(sword, "huwahuwa_round");
    Step(10);
    EXPECT_EQ(RealOf(sword, "x"), x);
    EXPECT_EQ(RealOf(sword, "y"), y);
    EXPECT_EQ(RealOf(sword, "app_count"), age);
    EXPECT_EQ(RealOf(sword, "huwahuwa_round"), clock);
    TapPause();
    ASSERT_EQ(harness.Get("input_task", "pause").real, 0);
    Step();
    EXPECT_GT(RealOf(sword, "app_count"), age);
}

TEST_F(SwordKnifeStage, WhileTheGameIgnoresThePlayersActionsItLooksForNoTarget)
{
    harness.Set("input_task", "ignore_A", 1);
    const int32_t sword = SwordAt(1000, 900);
    const int32_t enemy = SwordEnemy(1100, 900);
    Step(3);
    EXPECT_EQ(RealOf(sword, "attack"), 0);
    EXPECT_LT(RealOf(sword, "x"), 1000) << "it hovers toward the player";
    harness.Set("input_task", "ignore_A", 0);
    Step();
    EXPECT_EQ(RealOf(sword, "attack"), 1);
    harness.Destroy(enemy);

    // A rush that ends while actions are ignored leaves the blade where it stopped, neither
    // hovering nor attacking.
    for (int step = 0; step < 20 && RealOf(sword, "rush") == 0; ++step)
        Step();
    ASSERT_EQ(RealOf(sword, "rush"), 1);
    harness.Set("input_task", "ignore_A", 1);
    Step(5);
    ASSERT_EQ(RealOf(sword, "rush"), 0);
    const double x = RealOf(sword, "x"), y = RealOf(sword, "y");
    Step(3);
    EXPECT_EQ(RealOf(sword, "x"), x);
    EXPECT_EQ(RealOf(sword, "y"), y);
    EXPECT_EQ(RealOf(sword, "attack"), 1);
    harness.Set("input_task", "ignore_A", 0);
    Step(2);
    EXPECT_EQ(RealOf(sword, "attack"), 0) << "no enemy left: it hovers again";
}

TEST_F(SwordKnifeStage, ItsFrameShowsTheQuarterItsUnwrappedAngleFaces)
{
    struct
    {
        double angle;
        int frame;
    } const cases[] = {
        {0, 0},     {44.9, 0}, {45, 3},    {134.9, 3}, {135, 2},
        {224.9, 2}, {225, 1},  {314.9, 1}, {315, 0},   {450, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.angle);
        // No enemy and a single trail entry: the first step leaves the angle as it is.
        const int32_t sword = SwordAtPlayer();
        SetOf(sword, "set_dir", c.angle - 90);
        Step();
        EXPECT_NEAR(RealOf(sword, "image_angle"), c.angle, 1e-4);
        EXPECT_EQ(RealOf(sword, "image_index"), c.frame);
        harness.Destroy(sword);
    }
}

TEST_F(SwordKnifeStage, WithoutTheHudTheSearchWindowLiesAtTheRoomsCorner)
{
    harness.Destroy(harness.FirstInstance("gauge"));
    const int32_t sword = SwordAt(1000, 900);
    const int32_t inTheView = SwordEnemy(1100, 900);
    Step();
    EXPECT_EQ(RealOf(sword, "attack"), 0);
    const double x = RealOf(sword, "x"), y = RealOf(sword, "y");
    const int32_t atTheCorner = SwordEnemy(300, 200);
    Step();
    EXPECT_EQ(RealOf(sword, "attack"), 1);
    EXPECT_NEAR(RealOf(sword, "dir"), SwordAngle(x, y, RealOf(atTheCorner, "x"), RealOf(atTheCorner, "y")),
                1e-3);
    harness.Destroy(inTheView);
    harness.Destroy(atTheCorner);
}
} // namespace
#endif
