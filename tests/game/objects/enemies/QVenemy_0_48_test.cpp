// The flame boss's aimed shot on the time-stop stage, made as the boss makes it (created at a
// launch point, then its floor line and flags written): its record and aim, its speed ramp,
// its trail of pieces and ring flashes, its burst at the floor line, its exit far off, and
// how a time stop treats it by its flags, with the rewind of a reverse shot.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/support/TestInstanceArray.h"
#include "tests/support/TestShotStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// Follows single shots over a known number of steps and checks their place, speed and created
// objects against figures worked out in the test. Several tests overwrite set_dir after creation,
// swapping the computed aim for a plain direction: 0 is straight down and 90 is to the right.
// Whether a shot moves depends on its flag and on the phase of the stop: running time, the
// opening, or the late part after it. The trail and the burst make the same ring object, and its
// sprite tells them apart.
constexpr double AIMED_DEGREE = 0.0174532925199433;

class AimedShotStage : public TestShotStage
{
  protected:
    void SetUp() override { BootShotsInView(); }
    // A shot from a launch point above the hall, its floor line far below unless given.
    int32_t Aimed(double x, double y, const char* flag = nullptr, double floor = 5000)
    {
        const int32_t shot = harness.Create("QVenemy_0_48", x, y, 0);
        // Written after creation but before any step, so the first step already sees the floor
        // line and the flag.
        SetOf(shot, "bottom_pos", floor);
        if (flag) SetOf(shot, flag, 1);
        return shot;
    }
};

TEST_F(AimedShotStage, ItTakesAimAboveThePlayerAndCarriesTheShortRecord)
{
    const double x = viewX + 500, y = viewY + 40;
    const int32_t shot = Aimed(x, y);
    struct
    {
        const char* variable;
        double value;
    } const cases[] = {
        {"enemy_hp", 20}, {"enemy_id", 3},   {"enemy_atk", 26},   {"experience", 2}, {"invincible", 3},
        {"atk_on", 0},    {"move_speed", 0}, {"second_speed", 0}, {"anim", 0},       {"effect_count", 0},
        {"nonstop", 0},   {"green", 0},      {"reverse", 0},      {"count", 0},      {"move_end", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RealOf(shot, c.variable), c.value) << c.variable;
    // The variable must be absent altogether, not merely empty.
    EXPECT_FALSE(harness.Call("variable_instance_exists", {shot, "enemy_name"}).real);
    const double mp = RealOf(shot, "enemy_mp");
    EXPECT_GE(mp, 5);
    EXPECT_LE(mp, 7);
    EXPECT_EQ(TestInstanceArray(shot, VAR_x_array), std::vector<double>{x});
    EXPECT_EQ(TestInstanceArray(shot, VAR_y_array), std::vector<double>{y});
    EXPECT_EQ(TestInstanceArray(shot, VAR_move_speed_array), std::vector<double>{0});
    // Screen y grows downward, so the difference is negated to get an angle counted anticlockwise
    // from the right. The target lies 32 pixels above the player's origin. For a target straight
    // below, atan2 gives -90, and adding 90 makes set_dir 0.
    const double direction = std::atan2(-(PlayerReal("y") - 32 - y), PlayerReal("x") - x) / AIMED_DEGREE;
    // The remainder folds the difference into -180 to 180, so two angles a full turn apart count
    // as the same direction.
    EXPECT_NEAR(std::remainder(RealOf(shot, "set_dir") - (direction + 90), 360), 0, 1e-3);
}

TEST_F(AimedShotStage, ItSpeedsUpByHalfAPixelTo15AndShedsTwoPiecesAndARingEveryThreeSteps)
{
    const int32_t shot = Aimed(viewX + 500, viewY + 40);
    SetOf(shot, "set_dir", 0); // straight down, for the figures
    harness.ClearCalls();
    double y = viewY + 40, speed = 0;
    for (int step = 1; step <= 34; ++step)
    {
        Step();
        // The speed grows before the move, so step 1 already covers 0.5. It reaches 15 at step 30,
        // after 232.5 pixels, and four more steps make 292.5, far short of the floor line.
        if (speed < 15 - 1e-5) speed += 0.5;
        y += speed;
        ASSERT_NEAR(RealOf(shot, "move_speed"), speed, 1e-9) << step;
        ASSERT_NEAR(RealOf(shot, "y"), y, 1e-2) << step;
    }
    EXPECT_EQ(RealOf(shot, "move_speed"), 15);
    const std::vector<GameHarnessCall> pieces = Made("druskel_part");
    const std::vector<GameHarnessCall> rings = Made("pemrith_bullet_ring_ob");
    const int64_t first = pieces.at(0).frame;
    // 34 steps are eleven threes and one over: 11 * 2 + 1 = 23 pieces, and 11 rings on steps 3 to
    // 33.
    ASSERT_EQ(pieces.size(), 23u) << "steps 1 and 3 of each three";
    EXPECT_EQ(pieces[1].frame, first + 2);
    EXPECT_EQ(pieces[2].frame, first + 3);
    ASSERT_EQ(rings.size(), 11u);
    EXPECT_EQ(rings[0].frame, first + 2);
    EXPECT_EQ(rings[0].args[2].real, PlayerReal("depth") + 10);
    EXPECT_EQ(pieces[0].args[2].real, -5) << "behind the shot";
    // The newest ring is used, and below it the newest piece; their fields are read only while the
    // instance still exists.
    const int32_t ring = MadeId(rings.back());
    if (Alive(ring))
    {
        EXPECT_EQ(RealOf(ring, "sprite_index"), 449);
    }
    const int32_t piece = MadeId(pieces.back());
    if (Alive(piece))
    {
        EXPECT_EQ(RealOf(piece, "master_ob"), shot);
        EXPECT_EQ(RealOf(piece, "set_dir"), 0);
    }
}

TEST_F(AimedShotStage, AtItsFloorLineItBurstsInARingAndFarOffItLeavesSilently)
{
    // The floor line is the launch height itself, so the first step bursts the shot before it
    // moves, and the ring's place equals the launch point exactly.
    const int32_t shot = Aimed(viewX + 500, viewY + 40, "nonstop", viewY + 40);
    harness.ClearCalls();
    Step();
    EXPECT_FALSE(Alive(shot));
    const std::vector<GameHarnessCall> rings = Made("pemrith_bullet_ring_ob");
    ASSERT_FALSE(rings.empty());
    EXPECT_EQ(rings[0].args[0].real, viewX + 500);
    EXPECT_EQ(rings[0].args[1].real, viewY + 40);
    EXPECT_EQ(rings[0].args[2].real, 0);
    const int32_t burst = MadeId(rings[0]);
    if (Alive(burst))
    {
        // A burst ring carries sprite 227, where a trail ring carries 449.
        EXPECT_EQ(RealOf(burst, "sprite_index"), 227);
    }
    const int32_t far = Aimed(viewX - 700, viewY + 40);
    Step();
    EXPECT_FALSE(Alive(far));
    // The calls were last cleared before the burst, so this covers the steps of both shots.
    EXPECT_TRUE(FramesWith("audio_play_sound", 18).empty());
}

TEST_F(AimedShotStage, ATimeStopTreatsItByItsFlags)
{
    struct
    {
        const char* flag;
        // These stand for a step in running time, ten steps from the start of a stop, and a step
        // after its opening. The plain shot moves only in the first, green only in the last,
        // nonstop in both, and none of them in the opening.
        bool movesRunning, movesOpening, movesLate;
        double speedRunning;
    } const cases[] = {
        {nullptr, true, false, false, 1},
        {"nonstop", true, false, true, 2},
        {"green", false, false, true, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.flag ? c.flag : "plain");
        const int32_t shot = Aimed(viewX + 300, viewY + 20, c.flag);
        // Sideways flight makes a movement show in x, the one coordinate compared.
        SetOf(shot, "set_dir", 90); // across the view
        double x = RealOf(shot, "x");
        Step();
        EXPECT_EQ(RealOf(shot, "x") != x, c.movesRunning);
        EXPECT_EQ(RealOf(shot, "image_speed"), c.speedRunning);
        TapStop();
        x = RealOf(shot, "x");
        Step(10);
        EXPECT_EQ(RealOf(shot, "x") != x, c.movesOpening);
        RunPastStopOpening();
        x = RealOf(shot, "x");
        Step();
        EXPECT_EQ(RealOf(shot, "x") != x, c.movesLate);
        TapStop(); // the stop ends
        ASSERT_EQ(PlayerReal("pause"), 0);
        harness.Destroy(shot);
        Step(60);
    }
}

TEST_F(AimedShotStage, AReverseShotRecordsItsPathAndRunsItBackInALateStop)
{
    const int32_t shot = Aimed(viewX + 200, viewY + 20, "reverse");
    SetOf(shot, "set_dir", 90);
    const double x0 = RealOf(shot, "x");
    Step(6);
    // Each step stores the place it is leaving, so six steps give six entries with the launch
    // point first. The place finally reached is not among them.
    EXPECT_EQ(RealOf(shot, "count"), 6);
    const std::vector<double> path = TestInstanceArray(shot, VAR_x_array);
    ASSERT_EQ(path.size(), 6u);
    EXPECT_EQ(path[0], x0);
    const double reached = RealOf(shot, "x");
    TapStop();
    Step(20);
    EXPECT_EQ(RealOf(shot, "x"), reached) << "held through the opening";
    RunPastStopOpening();
    // One recorded step back per step, down to the first, where it stays.
    std::vector<double> back;
    // Eight steps are more than the six recorded, so the last ones show that it rests at the first
    // entry instead of running past it. That rest is why the comparison below allows equal places.
    for (int step = 0; step < 8; ++step)
    {
        back.push_back(RealOf(shot, "x"));
        Step();
    }
    EXPECT_EQ(RealOf(shot, "count"), 0);
    EXPECT_EQ(RealOf(shot, "x"), x0);
    for (size_t i = 1; i < back.size(); ++i)
        EXPECT_LE(back[i], back[i - 1]);
}
} // namespace
#endif
