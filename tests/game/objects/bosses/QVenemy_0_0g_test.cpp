// The swinging chain on the shot stage, a head made as the boss makes it: its five segments in
// its first step with their frames, the wait, the damped swing from the 10th step with the
// body trailing the head's angle of 1, 3, 5, 7 and 9 steps before at 60-pixel links, the
// head's descent, stand, crossing and flight off, the volley of five stopped-time shots from
// the segments at its move count 130 and the removal at 200; the mirrored chain; the time stop
// that holds it all; slow motion, which halves its counters but not its pixel steps.
#include <cmath>
#include <map>
#include <vector>

#include "tests/game/objects/bosses/TalismanBossStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
double ChainSin(double d)
{
    return std::sin(d * M_PI / 180);
}
double ChainCos(double d)
{
    return std::cos(d * M_PI / 180);
}

class ChainStage : public TalismanBossStage
{
  protected:
    void SetUp() override { BootIceBoss(); }
    // A head as the boss makes it, at depth 0; the left-hand one gets `set_dir` 1.
    int32_t ChainHead(double x, double y, double side)
    {
        const int32_t head = harness.Create("QVenemy_0_0g", x, y, 0);
        if (side != 0) SetOf(head, "set_dir", side);
        return head;
    }
    std::vector<int32_t> Segments(int32_t head)
    {
        std::vector<int32_t> ids;
        for (const GameHarnessCall& call : Made("QVenemy_0_0g"))
            if (MadeId(call) != head) ids.push_back(MadeId(call));
        return ids;
    }
};

TEST_F(ChainStage, TheHeadLaysItsBodySwingsWithItTrailingMovesThroughItsPhasesFiresItsVolleyAndGoes)
{
    const double x0 = 1000, y0 = viewY + 40;
    harness.ClearCalls();
    const int32_t head = ChainHead(x0, y0, 0);
    EXPECT_EQ(RealOf(head, "set_rot"), 90);
    EXPECT_EQ(RealOf(head, "rot_velo"), -2.5);
    EXPECT_EQ(RealOf(head, "master_ob"), 1);
    Step();
    const std::vector<int32_t> segments = Segments(head);
    ASSERT_EQ(segments.size(), 5u);
    const std::vector<GameHarnessCall> made = Made("QVenemy_0_0g");
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(made[i + 1].args[0].real, x0);
        EXPECT_EQ(made[i + 1].args[1].real, y0);
        EXPECT_EQ(made[i + 1].args[2].real, i) << "one depth further each";
        EXPECT_EQ(RealOf(segments[i], "master_ob"), 0);
        EXPECT_EQ(RealOf(segments[i], "number"), i + 1);
    }
    Step(8);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(RealOf(segments[i], "x"), x0) << "waiting on the head's point";
        EXPECT_EQ(RealOf(segments[i], "image_index"), i + 1);
        EXPECT_NEAR(RealOf(segments[i], "image_angle"), 60.4, 1e-4);
    }
    EXPECT_EQ(RealOf(head, "move_on"), 0);

    // From the 10th step: the swing, the route, the body placed along the angle history.
    std::map<int, double> swing; // the head's angle after each moving step
    double x = x0, y = y0, rot = 90, velo = -2.5, sideways = 0, up = 0;
    for (int moving = 1; moving <= 199; ++moving)
    {
        harness.ClearCalls();
        Step();
        if (rot > 0) velo -= 0.125;
        if (rot < 0) velo += 0.125;
        rot += velo;
        velo *= 1 - 0.0175;
        swing[moving] = rot;
        if (moving < 40) x -= 1, y += 1.5;
        if (moving >= 45 && moving < 110) x += 2, y += 0.5;
        if (moving >= 110) sideways += 0.1, up += 0.2, x += sideways, y -= up;
        ASSERT_EQ(RealOf(head, "move_count"), moving);
        ASSERT_NEAR(RealOf(head, "set_rot"), rot, 1e-6) << moving;
        ASSERT_NEAR(RealOf(head, "x"), x, 1e-2) << moving;
        ASSERT_NEAR(RealOf(head, "y"), y, 1e-2) << moving;
        ASSERT_NEAR(RealOf(head, "image_angle"), rot - 29.6, 1e-3) << moving;
        double sx = RealOf(head, "x"), sy = RealOf(head, "y");
        for (int i = 0; i < 5; ++i)
        {
            // The head's angle 2i + 1 steps before (90 before it moved).
            const int back = moving - (2 * i + 1);
            const double a = back >= 1 ? swing[back] : 90;
            sx += ChainSin(a) * 60;
            sy += ChainCos(a) * 60;
            ASSERT_NEAR(RealOf(segments[i], "set_rot"), a, 1e-6) << moving << " " << i;
            ASSERT_NEAR(RealOf(segments[i], "x"), sx, 1e-2) << moving << " " << i;
            ASSERT_NEAR(RealOf(segments[i], "y"), sy, 1e-2) << moving << " " << i;
        }
        const std::vector<GameHarnessCall> shots = Made("QVenemy_0_1h");
        if (moving != 130)
        {
            ASSERT_TRUE(shots.empty()) << moving;
            continue;
        }
        ASSERT_EQ(shots.size(), 5u);
        for (int i = 0; i < 5; ++i)
        {
            const double shx = RealOf(segments[i], "x") + ChainSin(rot) * 42;
            const double shy = RealOf(segments[i], "y") + ChainCos(rot) * 42;
            EXPECT_NEAR(shots[i].args[0].real, shx, 1e-2) << i;
            EXPECT_NEAR(shots[i].args[1].real, shy, 1e-2) << i;
            EXPECT_EQ(shots[i].args[2].real, 20) << "behind the chain";
            EXPECT_NEAR(RealOf(MadeId(shots[i]), "set_dir"),
                        HeadingTo(shots[i].args[0].real, shots[i].args[1].real, PlayerX(), PlayerY()), 1e-3)
                << i;
        }
        EXPECT_EQ(RealOf(head, "bullet_on"), 0);
    }
    EXPECT_TRUE(Alive(head));
    Step();
    EXPECT_FALSE(Alive(head));
    for (int32_t segment : segments)
        EXPECT_FALSE(Alive(segment));
}

TEST_F(ChainStage, TheMirroredChainHangsToTheLeftWithItsOwnFramesAndATimeStopHoldsItAll)
{
    const int32_t head = ChainHead(900, viewY + 40, 1);
    Step();
    const std::vector<int32_t> segments = Segments(head);
    ASSERT_EQ(segments.size(), 5u);
    EXPECT_EQ(RealOf(head, "image_xscale"), -1);
    EXPECT_EQ(RealOf(head, "image_index"), 0);
    EXPECT_NEAR(RealOf(head, "image_angle"), 29.6 - 90, 1e-4);
    // Before the head moves its segments keep their own side: unmirrored frames 1 to 5.
    Step();
    EXPECT_EQ(RealOf(segments[2], "image_index"), 3);
    EXPECT_EQ(RealOf(segments[2], "image_xscale"), 1);
    Step(8);
    ASSERT_EQ(RealOf(head, "move_on"), 1);
    double sx = RealOf(head, "x");
    for (int i = 0; i < 5; ++i)
    {
        sx -= ChainSin(RealOf(segments[i], "set_rot")) * 60;
        EXPECT_NEAR(RealOf(segments[i], "x"), sx, 1e-2) << i;
        EXPECT_EQ(RealOf(segments[i], "set_dir"), 1);
        EXPECT_EQ(RealOf(segments[i], "image_index"), i + 6) << "the mirrored frames";
        EXPECT_EQ(RealOf(segments[i], "image_xscale"), -1);
        EXPECT_NEAR(RealOf(segments[i], "image_angle"), 29.6 - RealOf(segments[i], "set_rot"), 1e-3);
    }
    EXPECT_EQ(RealOf(head, "x"), 901) << "it came down to the right";

    TapStop();
    ASSERT_EQ(PlayerReal("pause"), 1);
    const double count = RealOf(head, "count"), rot = RealOf(head, "set_rot"), x = RealOf(segments[4], "x");
    Step(30);
    EXPECT_EQ(RealOf(head, "count"), count);
    EXPECT_EQ(RealOf(head, "set_rot"), rot);
    EXPECT_EQ(RealOf(segments[4], "x"), x);
}
TEST_F(ChainStage, InSlowMotionItsCountersRunAtHalfAStepWhileItsPixelStepsStayWhole)
{
    SlowMotionOn();
    RemoveKnives();
    const double x0 = 1000;
    const int32_t head = ChainHead(x0, viewY + 40, 0);
    Step(19);
    EXPECT_EQ(RealOf(head, "count"), 9.5);
    EXPECT_EQ(RealOf(head, "move_on"), 0);
    Step();
    EXPECT_EQ(RealOf(head, "move_on"), 1) << "its 20th step";
    EXPECT_EQ(RealOf(head, "move_count"), 0.5);
    // The first swing step at half speed: the pull and the damping halved, the swing whole.
    EXPECT_NEAR(RealOf(head, "set_rot"), 90 - 2.5625, 1e-9);
    EXPECT_NEAR(RealOf(head, "rot_velo"), -2.5625 * (1 - 0.00875), 1e-9);
    Step(9);
    EXPECT_EQ(RealOf(head, "move_count"), 5);
    EXPECT_EQ(RealOf(head, "x"), x0 - 10) << "a whole pixel a step";
}
} // namespace
#endif
