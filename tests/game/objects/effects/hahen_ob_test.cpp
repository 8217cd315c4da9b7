// Debris on the time-stop stage, made as its makers make it (an instance, then the values the
// bridge sets): a plain piece falls, spins and fades for 100 steps and goes in the next; a
// recorded piece rests unseen, and 40 steps into a time stop plays its fall backwards to its
// start and goes; a piece that bounces does so at 70 % and reports the end of its fall to its
// maker; the piece draws through the time-stop shader only during a stop.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/TestGimmickStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// Follows pieces of debris one game step at a time and compares their speed, place, counters and
// draw call with values worked out in the test. The random start values are read from the piece
// first, so the tests predict from them instead of fixing them. A piece with reverse set passes
// through three stages: count runs up to 100 while the fall is recorded, end_count grows while it
// rests, and a time stop then takes end_count and after it drop_count back down to 0. The fixture
// finds a piece's draw among the recorded calls, reads its recording and looks for the ground
// under it.
constexpr double DEBRIS_SPRITE = 775;

class DebrisStage : public TestGimmickStage
{
  protected:
    void SetUp() override { BootGimmicks(); }

    int32_t Piece(double x, double y) { return harness.Create("hahen_ob", x, y, -10); }
    // The piece's draw in the frame (sprite 775 at its place), and whether the time-stop
    // shader bracketed it; null when it drew nothing.
    const GameHarnessCall* DrawIn(int64_t frame, int32_t piece, bool* tinted = nullptr)
    {
        // The returned pointer points into this member, so it holds only until the next DrawIn
        // replaces the list.
        calls = harness.Calls();
        const double x = RealOf(piece, "x"), y = RealOf(piece, "y");
        for (size_t i = 0; i < calls.size(); ++i)
        {
            // A draw call does not name its instance, so the sprite and the place stand for it. Of
            // two pieces on the same spot, the first one drawn would be found for both.
            const GameHarnessCall& c = calls[i];
            if (c.frame != frame || c.name != "draw_sprite_ext" || c.args.at(0).real != DEBRIS_SPRITE ||
                std::fabs(c.args.at(2).real - x) > 1e-3 || std::fabs(c.args.at(3).real - y) > 1e-3)
                continue;
            // Written only when a draw is found; the caller's value stays as it was otherwise. The
            // index checks keep both neighbours inside the list.
            if (tinted)
                *tinted = i > 0 && i + 1 < calls.size() && calls[i - 1].name == "shader_set" &&
                          calls[i - 1].args.at(0).real == 1 && calls[i + 1].name == "shader_reset";
            return &c;
        }
        return nullptr;
    }
    double Recorded(int32_t piece, GameVariable array, int32_t index)
    {
        // An element that is not there becomes NAN, which equals nothing, so the caller's
        // comparison fails instead of reading a null.
        const GameValue* value = Game_ElementIn(Game_Var(InstanceOf(piece), array), index);
        return value ? value->Real() : NAN;
    }
    double FloorBelow(int32_t piece, double x, double from)
    {
        // Tries the piece's own collision one pixel at a time downwards, 400 places at most, and
        // gives the first y that is solid. NAN means no ground in that span, so the caller has to
        // check for it.
        CInstance* self = InstanceOf(piece);
        for (double y = from; y < from + 400; ++y)
            if (Game_Script(psl_Script_TestCollision, self, self, x, y).Bool()) return y;
        return NAN;
    }

    std::vector<GameHarnessCall> calls;
};

TEST_F(DebrisStage, APlainPieceFallsSpinsAndFadesFor100StepsAndGoesInTheNext)
{
    const int32_t piece = Piece(PlayerX() + 40, FLOOR_TOP - 200);
    const double vx = RealOf(piece, "velocity_X"), rotate = RealOf(piece, "rotate");
    double fall = RealOf(piece, "gravity_C");
    EXPECT_TRUE(vx >= -1.3 && vx <= 1.3) << vx;
    EXPECT_TRUE(fall >= -1.5 && fall <= 0.1) << fall;
    EXPECT_TRUE(rotate >= -1.5 && rotate <= 1.5) << rotate;
    const double anim = RealOf(piece, "anim");
    EXPECT_TRUE(anim >= 0 && anim <= 100) << anim;
    EXPECT_EQ(Recorded(piece, VAR_x_array, 0), RealOf(piece, "x"));
    // Creation fills x but leaves the speed at 0; in a recorded piece this same element holds the
    // start speed once it has fallen.
    EXPECT_EQ(Recorded(piece, VAR_grav_array, 0), 0);
    for (int step = 1; step <= 100; ++step)
    {
        SCOPED_TRACE(step);
        const double x = RealOf(piece, "x"), y = RealOf(piece, "y"), angle = RealOf(piece, "image_angle");
        Step();
        ASSERT_TRUE(Alive(piece));
        // The speed grows before the piece moves, so the move below uses the new value. The limit
        // is tested before adding, so it can be passed once: 7.9 becomes 8.1 and stays there.
        if (fall < 8) fall += 0.2;
        EXPECT_NEAR(RealOf(piece, "gravity_C"), fall, 1e-9) << "through the ground: it never bounces";
        EXPECT_NEAR(RealOf(piece, "x") - x, vx, 1e-3);
        EXPECT_NEAR(RealOf(piece, "y") - y, fall, 1e-3);
        // The remainder drops whole turns, so it does not matter whether the angle wraps: from
        // 359.5 to 0.5 with a spin of 1 gives -360, which counts as 0.
        EXPECT_NEAR(std::remainder(RealOf(piece, "image_angle") - angle - rotate, 360), 0, 1e-3);
        EXPECT_EQ(RealOf(piece, "count"), step);
        const GameHarnessCall* draw = DrawIn(harness.Frame(), piece);
        if (step == 100)
        {
            EXPECT_EQ(draw, nullptr) << "the fall is over: not drawn";
            continue;
        }
        ASSERT_NE(draw, nullptr);
        EXPECT_EQ(draw->args.at(1).real, RealOf(piece, "image_index"));
        EXPECT_EQ(draw->args.at(4).real, 0.5);
        EXPECT_EQ(draw->args.at(5).real, 0.5);
        EXPECT_EQ(draw->args.at(6).real, RealOf(piece, "image_angle"));
        EXPECT_EQ(draw->args.at(7).real, 16777215);
        // From 0.99 in step 1 down to 0.01 in step 99.
        EXPECT_NEAR(draw->args.at(8).real, 1 - step * 0.01, 1e-9);
    }
    Step();
    EXPECT_FALSE(Alive(piece)) << "no recording: it goes the step after its fall";
}

TEST_F(DebrisStage, ABouncingPieceReboundsAt70PercentAndReportsItsEndToItsMaker)
{
    const int32_t bridge = harness.Create("break_bridge_ob", PlayerX() - 100, FLOOR_TOP - 64, 0);
    const double x = PlayerX() + 60;
    // The plain piece is made first, so it steps first.
    const int32_t plain = Piece(x + 20, FLOOR_TOP - 40);
    const int32_t bouncing = Piece(x, FLOOR_TOP - 40);
    for (int32_t piece : {bouncing, plain})
    {
        SetOf(piece, "parent_ob", bridge);
        SetOf(piece, "reverse", 1);
        // Without sideways speed the bouncing piece stays in column x, where the ground is looked
        // for and the collision is asked.
        SetOf(piece, "velocity_X", 0);
        SetOf(piece, "gravity_C", -2.5);
    }
    // Apart from their places this is the one value that differs between the two pieces, so the
    // bounce and the report both hang on it.
    SetOf(bouncing, "second_hahen", 1);
    const double floor = FloorBelow(bouncing, x, FLOOR_TOP - 40);
    ASSERT_FALSE(std::isnan(floor));
    int bounces = 0;
    double plainLowest = 0;
    for (int step = 1; step <= 100; ++step)
    {
        SCOPED_TRACE(step);
        const double before = RealOf(bouncing, "gravity_C");
        // Asked before the step, because the piece decides on its bounce from the place it has
        // before it moves.
        const bool solid = Game_Script(psl_Script_TestCollision, InstanceOf(bouncing), InstanceOf(bouncing), x,
                                       RealOf(bouncing, "y"))
                               .Bool();
        Step();
        // The gain comes first and the rebound takes 70 % of the result: 5 becomes 5.2, and on
        // solid ground -3.64.
        const double gained = before < 8 ? before + 0.2 : before;
        EXPECT_NEAR(RealOf(bouncing, "gravity_C"), solid ? -gained * 0.7 : gained, 1e-9);
        bounces += solid;
        // y grows downwards, so the largest value is the lowest place.
        plainLowest = std::max(plainLowest, RealOf(plain, "y"));
    }
    EXPECT_GT(bounces, 0);
    EXPECT_GT(plainLowest, floor + 100) << "a piece that does not bounce falls through the ground";
    EXPECT_NE(RealOf(bridge, "ivent_end"), 1) << "not yet reported: the fall runs 100 steps";

    Step(); // both rest: the plain piece first, before the report, then the bouncing one reports
    EXPECT_EQ(RealOf(bridge, "ivent_end"), 1);
    EXPECT_EQ(RealOf(plain, "end_count"), 1);
    EXPECT_EQ(RealOf(bouncing, "end_count"), 1);
    Step(10);
    EXPECT_EQ(RealOf(plain, "end_count"), 1) << "no more rest is counted once the maker's event has ended";
    EXPECT_TRUE(Alive(plain) && Alive(bouncing));
    EXPECT_EQ(DrawIn(harness.Frame(), plain), nullptr) << "resting unseen";

    // A maker that is gone reads as still running and takes no report.
    harness.Destroy(bridge);
    Step(3);
    // The 1 from before the maker went, and one for each of the 3 steps since.
    EXPECT_EQ(RealOf(plain, "end_count"), 4);
}

TEST_F(DebrisStage, FortyStepsIntoAStopARecordedPieceRewindsToItsStartAndGoes)
{
    const int32_t bridge = harness.Create("break_bridge_ob", PlayerX() - 100, FLOOR_TOP - 64, 0);
    const int32_t piece = Piece(PlayerX() + 40, FLOOR_TOP - 300);
    SetOf(piece, "parent_ob", bridge);
    SetOf(piece, "reverse", 1);
    const double x0 = RealOf(piece, "x"), y0 = RealOf(piece, "y");
    const double vx0 = RealOf(piece, "velocity_X"), g0 = RealOf(piece, "gravity_C");
    Step(100);
    ASSERT_EQ(RealOf(piece, "drop_count"), 100);
    // Element 0 holds the values from before the first step's change, g0 and not g0 + 0.2, which
    // is why a rewind to 0 ends exactly at the start.
    EXPECT_NEAR(Recorded(piece, VAR_y_array, 0), y0, 1e-3);
    EXPECT_EQ(Recorded(piece, VAR_velo_array, 0), vx0);
    EXPECT_EQ(Recorded(piece, VAR_grav_array, 0), g0);
    Step(3);
    ASSERT_EQ(RealOf(piece, "end_count"), 3);
    bool tinted = true;
    EXPECT_EQ(DrawIn(harness.Frame(), piece, &tinted), nullptr) << "resting unseen";

    TapStop();
    ASSERT_EQ(PlayerReal("pause"), 1);
    const double rest = RealOf(piece, "end_count"); // the stop's own frame may have counted one more
    int rewinding = 0, steps = 0;
    while (Alive(piece) && steps < 300)
    {
        ASSERT_EQ(PlayerReal("pause"), 1) << "the stop lasts through the rewind";
        const double count = RealOf(piece, "count"), resting = RealOf(piece, "end_count");
        const double recorded = RealOf(piece, "drop_count");
        Step();
        ++steps;
        // The piece goes in the step after drop_count reached 0. That step belongs to the rewind
        // too and is the extra 1 in the final count.
        if (!Alive(piece))
        {
            ++rewinding;
            break;
        }
        // Neither counter moved: the piece is still waiting for the stop to grow old enough, which
        // may happen only before the rewind begins.
        if (RealOf(piece, "end_count") == resting && RealOf(piece, "drop_count") == recorded)
        {
            EXPECT_EQ(rewinding, 0) << "once begun, the rewind runs a step a step";
            EXPECT_EQ(RealOf(piece, "count"), count);
            continue;
        }
        if (++rewinding == 1)
        {
            const double into = PlayerReal("pause_ivent_count");
            EXPECT_TRUE(into == 40 || into == 41) << "it begins 40 steps into the stop: " << into;
        }
        // With a rest of 3, the first three steps take end_count to 2, 1 and 0 while the recording
        // stays whole.
        if (rewinding <= rest)
        {
            EXPECT_EQ(RealOf(piece, "end_count"), rest - rewinding) << "the rest is waited out first";
            EXPECT_EQ(RealOf(piece, "drop_count"), 100);
            continue;
        }
        const double now = RealOf(piece, "drop_count");
        // With a rest of 3, step 4 of the rewind leaves 99 and step 103 leaves 0; step 104 removes
        // the piece.
        EXPECT_EQ(now, 100 - (rewinding - rest));
        EXPECT_EQ(RealOf(piece, "count"), now);
        const GameHarnessCall* draw = DrawIn(harness.Frame(), piece, &tinted);
        ASSERT_NE(draw, nullptr) << rewinding;
        EXPECT_TRUE(tinted) << "drawn through the time-stop shader";
        EXPECT_NEAR(draw->args.at(8).real, 1 - now * 0.01, 1e-9) << "fading back in";
        if (now == 0)
        {
            EXPECT_NEAR(RealOf(piece, "x"), x0, 1e-3);
            EXPECT_NEAR(RealOf(piece, "y"), y0, 1e-3);
            EXPECT_EQ(RealOf(piece, "velocity_X"), vx0);
            EXPECT_EQ(RealOf(piece, "gravity_C"), g0);
        }
    }
    EXPECT_FALSE(Alive(piece));
    EXPECT_EQ(rewinding, rest + 100 + 1);
}

TEST_F(DebrisStage, AFallingPieceIsHeldByAStopAndDrawnThroughItsShader)
{
    const int32_t piece = Piece(PlayerX() + 40, FLOOR_TOP - 300);
    Step();
    // Set to the opposite of what is expected, so that the check shows DrawIn really wrote it.
    bool tinted = true;
    ASSERT_NE(DrawIn(harness.Frame(), piece, &tinted), nullptr);
    EXPECT_FALSE(tinted);
    TapStop();
    ASSERT_EQ(PlayerReal("pause"), 1);
    const double y = RealOf(piece, "y"), count = RealOf(piece, "count");
    // Longer than the 40 steps after which a recorded piece starts back, so a rewind would show
    // here.
    Step(50);
    EXPECT_EQ(RealOf(piece, "y"), y) << "no recording: nothing to rewind";
    EXPECT_EQ(RealOf(piece, "count"), count);
    ASSERT_NE(DrawIn(harness.Frame(), piece, &tinted), nullptr);
    EXPECT_TRUE(tinted);
}
} // namespace
#endif
