// The collapsing bridge segment on the time-stop stage: its frame from its neighbours, the
// trigger by the player's feet (from the right, or no further left than x - 64), the collapse's
// smoke, fragments, sound and shake, the fall that carries a rider and the landing's debris,
// smoke and fragments, and the time-reversible segment that collapses by itself, lies unseen and
// replays its collapse backwards in a time stop until it stands whole, then collapses anew.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/support/TestGimmickStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class BridgeStage : public TestGimmickStage
{
  protected:
    void SetUp() override { BootGimmicks(); }

    // A segment as the stage controller makes one, `reverse` written after.
    int32_t Segment(double x, double y, double reverse = 0)
    {
        const int32_t segment = harness.Create("break_bridge_ob", x, y, 90);
        EXPECT_NE(segment, NOONE);
        if (reverse) SetOf(segment, "reverse", reverse);
        return segment;
    }
    // The segment's own draw (sprite 774) in the last frame: its frame, or -1 when not drawn,
    // and whether the time-stop shader bracketed it.
    double DrawnFrame(bool* tinted = nullptr)
    {
        const std::vector<GameHarnessCall> calls = harness.Calls();
        for (size_t i = 0; i < calls.size(); ++i)
        {
            const GameHarnessCall& c = calls[i];
            if (c.frame != harness.Frame() || c.name != "draw_sprite_ext" || c.args[0].real != 774) continue;
            if (tinted)
                *tinted = i > 0 && calls[i - 1].name == "shader_set" && calls[i - 1].args[0].real == 1;
            return c.args[1].real;
        }
        return -1;
    }
    size_t GlowsDrawn() { return CallsIn("draw_sprite_ext", 777).size(); }
    std::vector<GameHarnessCall> CallsIn(const char* builtin, double first)
    {
        std::vector<GameHarnessCall> out;
        for (const GameHarnessCall& call : CallsWith(builtin, first))
            if (call.frame == harness.Frame()) out.push_back(call);
        return out;
    }
};

TEST_F(BridgeStage, ASegmentShowsWhichSidesHaveANeighbour)
{
    // The hall runs from x 672 to 1248; its walls and any solid instance count as neighbours.
    struct Case
    {
        const char* what;
        std::vector<double> segments, solids;
        std::vector<double> anims;
    } const cases[] = {
        {"a pair", {864, 1056}, {}, {1, 2}},
        {"alone", {960}, {}, {3}},
        {"against the hall's left wall", {768}, {}, {2}},
        {"solid on both sides", {960}, {832, 1088}, {0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<int32_t> made;
        for (double x : c.segments)
            made.push_back(Segment(x, 600));
        for (double x : c.solids)
            made.push_back(harness.Create("gear_ob", x, 600 - 16, 400));
        Step();
        for (size_t i = 0; i < c.anims.size(); ++i)
            EXPECT_EQ(RealOf(made[i], "anim"), c.anims[i]) << i;
        if (c.segments.size() == 1)
        {
            EXPECT_EQ(DrawnFrame(), c.anims[0]);
        }
        EXPECT_EQ(RealOf(made[0], "image_index"), 4);
        EXPECT_EQ(RealOf(made[0], "depth"), 550) << "above the player";
        EXPECT_EQ(RealOf(made[0], "drop_on"), 0);
        EXPECT_EQ(GlowsDrawn(), 0u);
        for (int32_t id : made)
            harness.Destroy(id);
    }
}

TEST_F(BridgeStage, TheFeetTriggerItFromTheRightOrNoFurtherLeftThanSixtyFourAndItBreaksWhereItLands)
{
    const double x = 1000, y = FLOOR_TOP + 16;
    // Level with the floor, the player 70 pixels left of its centre: the feet meet the trigger's
    // box (which reaches 96 left), but the player is too far left.
    const int32_t segment = Segment(x, y);
    Place(x - 70, FLOOR_TOP);
    Step(5);
    ASSERT_EQ(RealOf(segment, "drop_on"), 0);
    EXPECT_TRUE(Made("break_smoke").empty());
    harness.Set("scroll", "vertical_shake", 0);
    harness.ClearCalls();
    Place(x + 10, FLOOR_TOP);
    Step();
    const int64_t triggered = harness.Frame();
    EXPECT_EQ(RealOf(segment, "drop_on"), 1);
    std::vector<GameHarnessCall> smoke = MadeIn("break_smoke", triggered);
    ASSERT_EQ(smoke.size(), 2u) << "at the ends";
    EXPECT_EQ(smoke[0].args[0].real, x - 96);
    EXPECT_EQ(smoke[1].args[0].real, x + 96);
    EXPECT_EQ(smoke[0].args[2].real, 10);
    EXPECT_EQ(RealOf(static_cast<int32_t>(smoke[0].result.real), "parent_ob"), segment);
    std::vector<GameHarnessCall> fragments = MadeIn("hahen_ob", triggered);
    ASSERT_EQ(fragments.size(), 10u);
    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        const double s = std::sin(33.5 * i * M_PI / 180) * 3 * i, c = std::cos(33.5 * i * M_PI / 180) * 6 * i;
        EXPECT_NEAR(fragments[2 * i].args[0].real, x - 96 + s, 1e-3);
        EXPECT_NEAR(fragments[2 * i].args[1].real, y + c, 1e-3);
        EXPECT_NEAR(fragments[2 * i + 1].args[0].real, x + 96 + s, 1e-3);
        EXPECT_EQ(fragments[2 * i].args[2].real, 0);
    }
    EXPECT_NEAR(std::fabs(harness.Get("scroll", "vertical_shake").real), 2, 0.5) << "a shake of 2, easing";
    EXPECT_FALSE(CallsIn("audio_play_sound", 16).empty());
    // Its first fall step meets the floor: four pieces with their frames and depths, smoke
    // under it and fifteen bouncing fragments.
    Step();
    const int64_t landed = harness.Frame();
    const std::vector<GameHarnessCall> pieces = MadeIn("break_bridge_des_ob", landed);
    smoke.clear();
    for (const GameHarnessCall& made : MadeIn("break_smoke", landed))
        if (made.args[2].real == 10) smoke.push_back(made);
    ASSERT_EQ(smoke.size(), 1u);
    EXPECT_EQ(smoke[0].args[0].real, x);
    EXPECT_NEAR(smoke[0].args[1].real, RealOf(segment, "y") + 53, 1e-3);
    fragments = MadeIn("hahen_ob", landed);
    ASSERT_EQ(fragments.size(), 15u);
    ASSERT_EQ(pieces.size(), 4u);
    const double dy = RealOf(segment, "y") - y;
    const double expected[4][4] = {{-4, 33, 550, 3}, {57, -15, 549, 2}, {-8, -25, 548, 1}, {-62, 11, 547, 0}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(pieces[i].args[0].real, x + expected[i][0], 1e-3);
        EXPECT_NEAR(pieces[i].args[1].real, y + dy + expected[i][1], 1e-3);
        EXPECT_EQ(pieces[i].args[2].real, expected[i][2]);
        EXPECT_EQ(RealOf(static_cast<int32_t>(pieces[i].result.real), "image_index"), expected[i][3]);
    }
    const int32_t bouncing = static_cast<int32_t>(fragments[3].result.real);
    EXPECT_EQ(RealOf(bouncing, "second_hahen"), 1);
    EXPECT_EQ(RealOf(bouncing, "parent_ob"), segment);
    EXPECT_EQ(RealOf(segment, "drop_end"), 1);
    EXPECT_EQ(RealOf(segment, "collision_on"), 0);
    EXPECT_EQ(DrawnFrame(), -1) << "broken: not drawn";
    EXPECT_NEAR(std::fabs(harness.Get("scroll", "vertical_shake").real), 4, 1) << "a shake of 4, easing";
    Step();
    EXPECT_FALSE(Alive(segment)) << "an ordinary segment goes in the running step after it lands";
    Step(5);
    EXPECT_EQ(Instances("break_bridge_des_ob").size(), 4u) << "its rubble stays";
}

TEST_F(BridgeStage, ASegmentFallsWithTheRiderOnItTiltingAsItGathersSpeed)
{
    const double x = 960;
    const int32_t segment = Segment(x, 700);
    Place(x, 684);
    Step();
    int carried = 0;
    for (int i = 0; i < 200 && Alive(segment) && RealOf(segment, "drop_end") == 0; ++i)
    {
        const double top = RealOf(segment, "y");
        Step();
        if (!Alive(segment) || RealOf(segment, "drop_end") == 1) break;
        // Positions are kept in single precision.
        EXPECT_NEAR(RealOf(segment, "image_angle"), RealOf(segment, "gravity_C") * 2, 1e-5);
        EXPECT_NEAR(RealOf(segment, "y") - top, RealOf(segment, "y_move"), 1e-3);
        if (PlayerReal("platform_move") != 1) continue;
        ++carried;
        // The segment drops before the player's step, so the player keeps falling onto it.
        EXPECT_NEAR(PlayerY(), RealOf(segment, "y") - 16, 24) << "step " << i << ": riding its top";
    }
    EXPECT_GT(carried, 5);
    EXPECT_EQ(RealOf(segment, "drop_on"), 1);
    EXPECT_LE(RealOf(segment, "gravity_C"), 8.2);
}

TEST_F(BridgeStage, ATimeReversibleSegmentCollapsesByItselfAndReplaysItsCollapseInAStop)
{
    const double x = 960, y = 600;
    const int32_t segment = Segment(x, y, 1);
    Step();
    EXPECT_EQ(RealOf(segment, "drop_on"), 1) << "collapses in its first running step";
    const std::vector<GameHarnessCall> smoke = Made("break_smoke");
    ASSERT_EQ(smoke.size(), 2u);
    EXPECT_EQ(RealOf(static_cast<int32_t>(smoke[0].result.real), "reverse"), 1);
    const std::vector<GameHarnessCall> fragments = Made("hahen_ob");
    ASSERT_EQ(fragments.size(), 10u);
    for (const GameHarnessCall& fragment : fragments)
        EXPECT_EQ(RealOf(static_cast<int32_t>(fragment.result.real), "reverse"), 0) << "plain fragments";
    Step();
    EXPECT_EQ(GlowsDrawn(), 1u);
    // It falls to the floor, recording each step, and lies unseen until its fragments are done.
    ASSERT_TRUE(harness.RunUntil([&] { return RealOf(segment, "drop_end") == 1; }, 200, "the landing"));
    const double recorded = RealOf(segment, "drop_count");
    EXPECT_GT(recorded, 30);
    ASSERT_TRUE(
        harness.RunUntil([&] { return RealOf(segment, "ivent_end") == 1; }, 200, "the fragments' end"));
    Step(20);
    const double idle = RealOf(segment, "end_count");
    EXPECT_GT(idle, 90);
    EXPECT_EQ(RealOf(segment, "drop_count"), recorded);
    EXPECT_TRUE(Alive(segment));
    EXPECT_EQ(DrawnFrame(), -1);
    EXPECT_EQ(Instances("break_bridge_des_ob").size(), 4u);

    // The stop: nothing moves in its opening; then the idle time and the fall are played back.
    TapStop();
    Step(10);
    EXPECT_EQ(RealOf(segment, "end_count"), idle);
    RunPastStopOpening();
    ASSERT_TRUE(harness.RunUntil([&] { return RealOf(segment, "drop_on") == 0; }, 400, "the replay's end"));
    EXPECT_EQ(RealOf(segment, "x"), x);
    EXPECT_EQ(RealOf(segment, "y"), y);
    EXPECT_EQ(RealOf(segment, "collision_on"), 1);
    EXPECT_EQ(RealOf(segment, "drop_end"), 0);
    EXPECT_EQ(RealOf(segment, "image_angle"), 0);
    EXPECT_EQ(RealOf(segment, "end_count"), 0) << "every idle step played back";
    Step(3);
    bool tinted = false;
    EXPECT_EQ(DrawnFrame(&tinted), 3);
    EXPECT_TRUE(tinted);
    EXPECT_EQ(GlowsDrawn(), 0u);
    EXPECT_EQ(RealOf(segment, "y"), y) << "it stays whole while time stays stopped";
    EXPECT_TRUE(Instances("break_bridge_des_ob").empty()) << "the pieces replayed back into it";
    EXPECT_TRUE(Instances("break_smoke").empty());
    // Time runs again: it collapses anew.
    TapStop();
    ASSERT_TRUE(harness.RunUntil([&] { return PlayerReal("pause") == 0; }, 10, "the stop's end"));
    Step();
    EXPECT_EQ(RealOf(segment, "drop_on"), 1);
}
TEST_F(BridgeStage, ThePauseHoldsAFallingSegmentButItsFrameIsStillSetTo4)
{
    const int32_t segment = Segment(960, 500, 1);
    Step(5);
    ASSERT_EQ(RealOf(segment, "drop_on"), 1);
    TapPause();
    const double y = RealOf(segment, "y"), records = RealOf(segment, "drop_count");
    SetOf(segment, "image_index", 0);
    Step(3);
    EXPECT_EQ(RealOf(segment, "image_index"), 4);
    EXPECT_EQ(RealOf(segment, "y"), y);
    EXPECT_EQ(RealOf(segment, "drop_count"), records);
    TapPause();
    Step(2);
    EXPECT_GT(RealOf(segment, "y"), y);
    EXPECT_GT(RealOf(segment, "drop_count"), records) << "a record a falling step";
}
} // namespace
#endif
