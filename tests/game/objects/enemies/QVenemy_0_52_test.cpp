// The flame boss's falling mist hazard on the time-stop stage, made as the boss makes it (at the
// boss's place, then its point above the arena, its floor line, a scale of 0 and its flag
// written): its flight out and growth, its fall and trail to the floor line, how a time stop
// treats it by its flags with the wind-back of a reverse one, and its glow.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/support/TestShotStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class MistHazardStage : public TestShotStage
{
  protected:
    void SetUp() override
    {
        BootShotsInView();
        if (HasFatalFailure()) return;
        harness.Record("gpu_set_blendmode");
    }
    int32_t Mist(const char* flag = nullptr)
    {
        const int32_t mist = harness.Create("QVenemy_0_52", startX(), startY(), 0);
        SetOf(mist, "set_x", setX());
        SetOf(mist, "set_y", setY());
        SetOf(mist, "bottom_pos", FLOOR_TOP);
        SetOf(mist, "image_xscale", 0);
        SetOf(mist, "image_yscale", 0);
        if (flag) SetOf(mist, flag, 1);
        return mist;
    }
    double startX() const { return viewX + 400; }
    double startY() const { return viewY + 200; }
    double setX() const { return viewX + 200; }
    double setY() const { return FLOOR_TOP - 300; }
};

TEST_F(MistHazardStage, ItFliesOutToItsPointGrowingThenFallsTrailingMistAndDissolvesAtTheFloor)
{
    const int32_t mist = Mist();
    EXPECT_EQ(RealOf(mist, "invincible"), 3);
    EXPECT_EQ(RealOf(mist, "enemy_atk"), 32);
    EXPECT_FALSE(harness.Call("variable_instance_exists", {mist, "damage_flash"}).real);
    harness.ClearCalls();
    Step(10);
    EXPECT_NEAR(RealOf(mist, "x"), (startX() + setX()) / 2, 1e-3);
    EXPECT_NEAR(RealOf(mist, "y"), (startY() + setY()) / 2, 1e-3);
    EXPECT_NEAR(RealOf(mist, "image_xscale"), 0.75, 1e-6);
    Step(10);
    EXPECT_NEAR(RealOf(mist, "x"), setX(), 1e-3);
    EXPECT_NEAR(RealOf(mist, "y"), setY(), 1e-3);
    EXPECT_NEAR(RealOf(mist, "image_yscale"), 1, 1e-6);
    // The fall: 0.2 more a step up to 5, so the 300 pixels take 72 more steps, and the next
    // step finds it on the line.
    const int steps = StepsUntilGone(mist, 200);
    EXPECT_GE(steps, 72);
    EXPECT_LE(steps, 74);
    const std::vector<GameHarnessCall> puffs = Made("koveth_after_mist");
    ASSERT_GE(puffs.size(), 25u) << "a trail puff every three counts";
    // The trail lies behind the player; the puff it dissolves into, on its own depth, at the line.
    std::vector<GameHarnessCall> own;
    for (const GameHarnessCall& puff : puffs)
        if (puff.args[2].real == 0)
            own.push_back(puff);
        else
            EXPECT_EQ(puff.args[2].real, PlayerReal("depth") + 10);
    ASSERT_EQ(own.size(), 1u);
    EXPECT_GE(own[0].args[1].real, FLOOR_TOP);
}

TEST_F(MistHazardStage, ATimeStopTreatsItByItsFlags)
{
    struct
    {
        const char* flag;
        bool movesRunning, movesOpening, movesLate;
    } const cases[] = {
        {nullptr, true, false, false},
        {"nonstop", true, false, true},
        {"green", false, false, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.flag ? c.flag : "plain");
        const int32_t mist = Mist(c.flag);
        auto moves = [&](int steps)
        {
            const double x = RealOf(mist, "x"), y = RealOf(mist, "y");
            Step(steps);
            return RealOf(mist, "x") != x || RealOf(mist, "y") != y;
        };
        EXPECT_EQ(moves(1), c.movesRunning);
        TapStop();
        EXPECT_EQ(moves(10), c.movesOpening);
        RunPastStopOpening();
        EXPECT_EQ(moves(1), c.movesLate);
        TapStop(); // the stop ends
        ASSERT_EQ(PlayerReal("pause"), 0);
        harness.Destroy(mist);
        Step(60);
    }
}

TEST_F(MistHazardStage, AReverseHazardWindsBackToWhereItWasMadeAtHalfSize)
{
    const int32_t mist = Mist("reverse");
    Step(12);
    EXPECT_EQ(RealOf(mist, "count"), 12);
    TapStop();
    Step(20);
    RunPastStopOpening();
    Step(20);
    EXPECT_EQ(RealOf(mist, "count"), 0);
    EXPECT_EQ(RealOf(mist, "x"), startX());
    EXPECT_EQ(RealOf(mist, "y"), startY());
    EXPECT_NEAR(RealOf(mist, "image_xscale"), 0.5, 1e-9);
}

TEST_F(MistHazardStage, EachFlagGlowsAdditivelyWithItsFrameBehindIt)
{
    const int32_t mist = Mist("green");
    SetOf(mist, "nonstop", 1);
    harness.ClearCalls();
    Step();
    std::vector<double> frames;
    for (const GameHarnessCall& draw : CallsWith("draw_sprite_ext", 441))
        if (draw.args[2].real == RealOf(mist, "x")) frames.push_back(draw.args[1].real);
    EXPECT_EQ(frames, (std::vector<double>{0, 1}));
    EXPECT_FALSE(CallsWith("gpu_set_blendmode", 1).empty());
}
} // namespace
#endif
