// The bouncing roller on the shot stage, with an inert boss giving its arena and its gate: the
// fall and the bounce without loss, the roll with its turning sprite, the turn at the arena's
// walls; the piece it breaks, the count without pieces, the hang from 20
// and the glide home from 40; without the boss no walls and no glide; its own death in a red
// ring with no explosion; slow motion, which slows none of it.
#include <cmath>
#include <vector>

#include "tests/game/objects/bosses/TalismanBossStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double ROLLER_RED = 255;

class RollerStage : public TalismanBossStage
{
  protected:
    void SetUp() override { BootIceBoss(); }
    // A roller as the boss sends it: at depth 0, its side and speed written right after.
    int32_t Roller(double x, double y, double side, double speed)
    {
        const int32_t roller = harness.Create("QVenemy_0_1c", x, y, 0);
        SetOf(roller, "set_number", side);
        SetOf(roller, "x_velo", speed);
        return roller;
    }
    // A settled piece at (x, y) that keeps the roller rolling.
    int32_t StandingPiece(double x, double y) { return harness.Create("QVenemy_0_1b", x, y, 0); }
    // The boss with its arena's left edge and its gate.
    int32_t ArenaBoss(double left, double gateX, double gateY)
    {
        const int32_t boss = InertBoss(left + 320, gateY - 100, FLOOR_TOP - 32);
        SetOf(boss, "attack_00g", left);
        SetOf(boss, "torii_x", gateX);
        SetOf(boss, "torii_y", gateY);
        return boss;
    }
};

TEST_F(RollerStage, ItFallsBouncesWithoutLossRollsTurningAndTurnsBackAtTheArenaWalls)
{
    // The arena over the clear part of the hall.
    const double left = PlayerX() - 400;
    ArenaBoss(left, left + 320, viewY + 100);
    StandingPiece(viewX + 40, viewY + 40);
    const double x0 = left + 560, y0 = FLOOR_TOP - 80;
    const int32_t roller = Roller(x0, y0, 0, 2.2);
    EXPECT_EQ(RealOf(roller, "enemy_id"), 2);
    EXPECT_EQ(RealOf(roller, "experience"), 2.5);
    EXPECT_EQ(Of(roller, "enemy_name"), GameHarnessValue("nekomata"));
    double x = x0, v = 2.2, angle = 0, fall = 0;
    int bounces = 0, turns = 0;
    for (int step = 1; step <= 120; ++step)
    {
        Step();
        if (fall < 8) fall += 0.1;
        const double before = RealOf(roller, "gravity_C");
        if (std::fabs(before + fall) < 1e-6 && std::fabs(fall) > 1e-6)
        {
            // A bounce (on the floor, or on a solid met from below): the same speed turned back.
            fall = before;
            ++bounces;
        }
        ASSERT_NEAR(before, fall, 1e-6) << step;
        x += v;
        angle -= v * 4;
        if (x >= left + 628)
        {
            v = -v;
            x += v;
            ++turns;
        }
        if (x <= left + 12)
        {
            v = -v;
            x += v;
            ++turns;
        }
        ASSERT_NEAR(RealOf(roller, "x"), x, 1e-2) << step;
        ASSERT_NEAR(RealOf(roller, "image_angle"), angle, 1e-2) << step;
        ASSERT_EQ(RealOf(roller, "x_velo"), v) << step;
        ASSERT_EQ(RealOf(roller, "depth"), 110) << step;
    }
    EXPECT_GE(bounces, 2);
    EXPECT_EQ(turns, 1) << "at the right wall";
    EXPECT_EQ(RealOf(roller, "end_count"), 0) << "a piece is left";

    // At its top speed it falls on at 8 a step.
    const int32_t falling = Roller(x0, FLOOR_TOP - 200, 0, 0);
    SetOf(falling, "gravity_C", 8);
    Step(2);
    EXPECT_EQ(RealOf(falling, "gravity_C"), 8);
    EXPECT_EQ(RealOf(falling, "y"), FLOOR_TOP - 200 + 16);
}

TEST_F(RollerStage, ItBreaksAPieceItTouchesThenCountsHangsFromTwentyAndGlidesBesideTheGateFromForty)
{
    const double left = viewX;
    const int32_t boss = ArenaBoss(left, viewX + 320, viewY + 120);
    const double x0 = left + 200, y0 = FLOOR_TOP - 60;
    // A piece still gliding in, right where the roller starts.
    const int32_t piece = harness.Create("QVenemy_0_1b", x0 + 2, y0, 0);
    SetOf(piece, "end_x", x0 + 2 + 64);
    SetOf(piece, "end_y", y0);
    const int32_t roller = Roller(x0, y0, 1, -2.2);
    harness.ClearCalls();
    Step(2);
    EXPECT_FALSE(Alive(piece)) << "broken in its entry";
    EXPECT_EQ(Made("QVenemy_0_1d").size(), 1u) << "its shot left";
    const double counted = RealOf(roller, "end_count");
    EXPECT_GE(counted, 0);
    EXPECT_LE(counted, 1);
    Step(static_cast<int64_t>(20 - counted));
    ASSERT_EQ(RealOf(roller, "end_count"), 20);
    const double hx = RealOf(roller, "x"), hy = RealOf(roller, "y");
    Step(19);
    EXPECT_EQ(RealOf(roller, "x"), hx) << "it hangs";
    EXPECT_EQ(RealOf(roller, "y"), hy);
    // From 40: a quarter of the way a step to 48 left of the gate (its number 1), 4 below it;
    // the boss draws its gate where it stands, held still.
    const double gateX = RealOf(boss, "torii_x"), gateY = RealOf(boss, "torii_y");
    double x = hx, y = hy;
    for (int step = 0; step < 12; ++step)
    {
        Step();
        x += (gateX - 48 - x) * 0.25;
        y += (gateY + 4 - y) * 0.25;
        ASSERT_NEAR(RealOf(roller, "x"), x, 1e-2) << step;
        ASSERT_NEAR(RealOf(roller, "y"), y, 1e-2) << step;
    }
    EXPECT_EQ(RealOf(roller, "end_count"), 51);
}

TEST_F(RollerStage, WithoutTheBossItKeepsRollingPastWhereWallsWouldBeAndItsOwnDeathLeavesARedRing)
{
    StandingPiece(viewX + 40, viewY + 40);
    const double x0 = viewX + 500, y0 = FLOOR_TOP - 40;
    // A sturdier piece where it starts loses 10 hit points to its first roll.
    const int32_t sturdy = StandingPiece(x0, y0);
    SetOf(sturdy, "enemy_hp", 100);
    const int32_t roller = Roller(x0, y0, 0, 2.2);
    Step();
    EXPECT_EQ(RealOf(sturdy, "enemy_hp"), 90);
    Step(59);
    EXPECT_NEAR(RealOf(roller, "x"), x0 + 60 * 2.2, 1e-2);
    EXPECT_EQ(RealOf(roller, "x_velo"), 2.2);

    SetOf(roller, "enemy_hp", 0);
    const double x = RealOf(roller, "x");
    ClearShake();
    ClearRequests();
    harness.ClearCalls();
    Step();
    EXPECT_FALSE(Alive(roller));
    const std::vector<GameHarnessCall> rings = Made("white_ring");
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_NEAR(rings[0].args[0].real, x, 1e-2) << "where it was before its last roll";
    EXPECT_EQ(rings[0].args[2].real, 110);
    EXPECT_EQ(RealOf(MadeId(rings[0]), "color"), ROLLER_RED);
    EXPECT_TRUE(Made("bomb").empty());
    EXPECT_EQ(Request("loop_audio_16"), 0);
    EXPECT_LT(Shake(), 0.5);
}
TEST_F(RollerStage, SlowMotionLeavesItsRollAndFallAndItsCountAlone)
{
    SlowMotionOn();
    RemoveKnives();
    const double x0 = 760, y0 = viewY + 60;
    const int32_t roller = Roller(x0, y0, 0, 2.2);
    Step(10);
    EXPECT_NEAR(RealOf(roller, "x"), x0 + 22, 1e-2);
    EXPECT_NEAR(RealOf(roller, "gravity_C"), 1, 1e-9);
    EXPECT_NEAR(RealOf(roller, "image_angle"), -88, 1e-2);
    EXPECT_EQ(RealOf(roller, "end_count"), 10) << "no piece: a whole count a step";
}
} // namespace
#endif
