// The bridge's debris pieces and smoke on the time-stop stage: each piece falls, lands with two
// puffs of smoke one depth step in front, turns to the angle its frame gives and stays; a piece
// of a time-reversible segment counts its rest while the segment's event runs and replays its
// rest and motion in a time stop, going at its start; smoke plays its 30 frames once, or for a
// time-reversible segment counts on unseen and plays back in the stop.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/support/TestGimmickStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class BridgeDebrisStage : public TestGimmickStage
{
  protected:
    void SetUp() override { BootGimmicks(); }

    // A piece as a landing segment makes one: its frame, maker and kind written after.
    int32_t Piece(double x, double y, double frame, int32_t parent = -1, double reverse = 0)
    {
        const int32_t piece = harness.Create("break_bridge_des_ob", x, y, 550);
        EXPECT_NE(piece, NOONE);
        SetOf(piece, "image_index", frame);
        // Made between frames, it would first be animated by the frame's start (a landing
        // segment makes it in a begin step, and its own step stops the animation).
        SetOf(piece, "image_speed", 0);
        SetOf(piece, "parent_ob", parent);
        SetOf(piece, "reverse", reverse);
        return piece;
    }
    int32_t Smoke(double x, double y, int32_t parent, double reverse)
    {
        const int32_t smoke = harness.Create("break_smoke", x, y, 10);
        SetOf(smoke, "parent_ob", parent);
        SetOf(smoke, "reverse", reverse);
        return smoke;
    }
    // An inert stand-in for the segment whose `ivent_end` the pieces read.
    int32_t Maker()
    {
        const int32_t maker = harness.Create("rotate_draw", 700, 400, 550);
        SetOf(maker, "ivent_end", 0);
        return maker;
    }
    std::vector<double> SmokeFramesDrawn()
    {
        std::vector<double> frames;
        for (const GameHarnessCall& call : CallsWith("draw_sprite", 861))
            if (call.frame == harness.Frame()) frames.push_back(call.args[1].real);
        return frames;
    }
};

TEST_F(BridgeDebrisStage, EachPieceFallsLandsAndTurnsToTheAngleItsFrameGives)
{
    struct Case
    {
        double frame, angle;
        int changes;
    } const cases[] = {{0, 64, 16}, {1, 20, 4}, {2, -38, 18}, {3, 22, 6}};
    std::vector<int32_t> pieces;
    // Over the open floor of the hall (x 672 to 800 and 896 to 992).
    const double xs[] = {690, 730, 770, 940};
    for (size_t i = 0; i < 4; ++i)
        pieces.push_back(Piece(xs[i], 900, cases[i].frame));
    for (int step = 1; step <= 20; ++step)
    {
        Step();
        for (size_t i = 0; i < 4; ++i)
        {
            SCOPED_TRACE(cases[i].frame);
            const double rot = RealOf(pieces[i], "rot");
            const double rate = (cases[i].angle - 16) / cases[i].changes;
            EXPECT_EQ(rot, step <= cases[i].changes ? 16 + rate * step : cases[i].angle) << "step " << step;
            EXPECT_EQ(RealOf(pieces[i], "image_angle"), rot);
            EXPECT_EQ(RealOf(pieces[i], "rot_end"), step > cases[i].changes ? 1 : 0) << "step " << step;
        }
    }
    // Landed on the floor (its point 22 below inside it), with two puffs one depth step in front.
    for (int32_t piece : pieces)
    {
        EXPECT_EQ(RealOf(piece, "drop_end"), 1);
        EXPECT_GE(RealOf(piece, "y") + 22, FLOOR_TOP);
        EXPECT_LT(RealOf(piece, "y") + 22, FLOOR_TOP + 9);
    }
    const std::vector<GameHarnessCall> smoke = Made("break_smoke");
    ASSERT_EQ(smoke.size(), 8u);
    for (const GameHarnessCall& made : smoke)
        EXPECT_EQ(made.args[2].real, 549);
    EXPECT_LE(std::fabs(smoke[0].args[0].real - (690 - 16)), 32);
    EXPECT_LE(std::fabs(smoke[1].args[0].real - (690 + 16)), 32);
    // An ordinary piece stays as rubble; the game's pause and the time stop freeze it.
    const double y = RealOf(pieces[0], "y");
    Step(30);
    EXPECT_TRUE(Alive(pieces[0]));
    EXPECT_EQ(RealOf(pieces[0], "y"), y);
    const int32_t falling = Piece(950, 500, 0);
    Step(2);
    TapPause();
    const double fy = RealOf(falling, "y"), frot = RealOf(falling, "rot");
    Step(5);
    EXPECT_EQ(RealOf(falling, "y"), fy);
    EXPECT_EQ(RealOf(falling, "rot"), frot);
    TapPause();
    TapStop();
    RunPastStopOpening();
    const double sy = RealOf(falling, "y");
    Step(5);
    EXPECT_EQ(RealOf(falling, "y"), sy) << "an ordinary piece freezes in a stop";
    EXPECT_EQ(RealOf(falling, "drop_count"), 0);
    // Once time runs again it falls on, at 8 a step at most.
    TapStop();
    ASSERT_TRUE(harness.RunUntil([&] { return RealOf(falling, "drop_end") == 1; }, 300, "the landing"));
    EXPECT_NEAR(RealOf(falling, "gravity_C"), 8, 1e-9);
}

TEST_F(BridgeDebrisStage, APieceOfATimeReversibleSegmentReplaysItsRestAndMotionAndGoesAtItsStart)
{
    const int32_t maker = Maker();
    const int32_t piece = Piece(900, 800, 3, maker, 1);
    ASSERT_TRUE(harness.RunUntil(
        [&] { return RealOf(piece, "drop_end") == 1 && RealOf(piece, "rot_end") == 1; }, 100, "the rest"));
    const double recorded = RealOf(piece, "drop_count");
    EXPECT_GT(recorded, 6);
    Step(10);
    EXPECT_EQ(RealOf(piece, "drop_count"), recorded) << "no recording at rest";
    EXPECT_EQ(RealOf(piece, "end_count"), 10);
    SetOf(maker, "ivent_end", 1);
    Step(5);
    EXPECT_EQ(RealOf(piece, "end_count"), 10)
        << "the rest stops counting once the segment's fragments are done";
    Step();
    EXPECT_EQ(CallsWith("draw_sprite_ext", 778).empty(), false) << "its glow";

    TapStop();
    Step(20);
    EXPECT_EQ(RealOf(piece, "end_count"), 10) << "still in the stop's opening";
    RunPastStopOpening();
    const double restLeft = RealOf(piece, "end_count");
    EXPECT_GT(restLeft, 5);
    int restSteps = 0, replaySteps = 0;
    while (Alive(piece) && restSteps + replaySteps < 200)
    {
        const double rest = RealOf(piece, "end_count");
        Step();
        if (!Alive(piece)) break;
        if (rest > 0)
            ++restSteps;
        else
            ++replaySteps;
    }
    EXPECT_FALSE(Alive(piece));
    EXPECT_EQ(restSteps, restLeft);
    EXPECT_EQ(replaySteps, recorded) << "one record a step, then gone";
}

TEST_F(BridgeDebrisStage, SmokePlaysItsThirtyFramesOnceOrBackwardsForATimeReversibleSegment)
{
    const int32_t maker = Maker();
    const int32_t plain = Smoke(800, 700, maker, 0);
    const int32_t kept = Smoke(900, 700, maker, 1);
    for (int step = 1; step <= 30; ++step)
    {
        Step();
        EXPECT_EQ(RealOf(plain, "count"), step);
        EXPECT_EQ(RealOf(kept, "count"), step);
    }
    EXPECT_TRUE(SmokeFramesDrawn().empty()) << "drawn while below 30";
    Step();
    EXPECT_FALSE(Alive(plain)) << "gone in the step it reaches 31";
    Step(9);
    EXPECT_EQ(RealOf(kept, "count"), 40);
    SetOf(maker, "ivent_end", 1);
    Step(3);
    EXPECT_EQ(RealOf(kept, "count"), 40);
    TapStop();
    Step(5);
    EXPECT_EQ(RealOf(kept, "count"), 40) << "still in the stop's opening";
    RunPastStopOpening();
    ASSERT_TRUE(harness.RunUntil([&] { return RealOf(kept, "count") < 30; }, 40, "back within its frames"));
    Step();
    EXPECT_EQ(SmokeFramesDrawn(), (std::vector<double>{RealOf(kept, "count")}));
    ASSERT_TRUE(harness.RunUntil([&] { return !Alive(kept); }, 40, "its end"));
}
} // namespace
#endif
