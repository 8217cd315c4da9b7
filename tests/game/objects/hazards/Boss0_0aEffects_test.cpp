// Boss 0_0a's star pieces and thrown lightning on the time-stop stage, made as the boss makes
// them (the boss itself is not needed: neither reads it): the pieces' fade-in, flicker, added
// draw at 65 % and their growing out at the boss's signal on the boss's own schedule, the
// lightning's shrinking life, and their fixed pace under the pause, the time stop and the slow
// motion.
#include <string>
#include <vector>

#include "tests/support/TestHazardStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double PIECE_SPRITE = 1179;
constexpr double PIECE_WHITE = 16777215;
constexpr double PIECE_BLUE = 186 + 201 * 256 + 255 * 65536;

class Boss0_0aEffectStage : public TestHazardStage
{
  protected:
    void SetUp() override { BootHazards(); }

    // A piece as the boss makes it: its mirroring and frame set after creation.
    int32_t Piece(double x, double y, double xscale, double yscale, double frame)
    {
        const int32_t piece = harness.Create("salwe_rokusei_effect", x, y, 50);
        SetOf(piece, "image_xscale", xscale);
        SetOf(piece, "image_yscale", yscale);
        SetOf(piece, "image_index", frame);
        return piece;
    }
    // The piece's draw in the frame between the additive and the normal blend mode: its
    // arguments, or none.
    std::vector<GameHarnessValue> PieceDraw(int64_t frame, double x)
    {
        std::vector<GameHarnessCall> calls;
        for (const GameHarnessCall& call : harness.Calls())
            if (call.frame == frame && (call.name == "gpu_set_blendmode" || call.name == "draw_sprite_ext"))
                calls.push_back(call);
        for (size_t i = 0; i + 2 < calls.size(); ++i)
            if (calls[i].name == "gpu_set_blendmode" && calls[i].args.at(0).real == 1 &&
                calls[i + 1].name == "draw_sprite_ext" && calls[i + 1].args.at(0).real == PIECE_SPRITE &&
                calls[i + 1].args.at(2).real == x && calls[i + 2].name == "gpu_set_blendmode" &&
                calls[i + 2].args.at(0).real == 0)
                return calls[i + 1].args;
        return {};
    }
};

TEST_F(Boss0_0aEffectStage, APieceFadesInOverTenStepsFlickersEveryTwoAndIsDrawnAddedAtItsMirroring)
{
    const double x = PlayerX() + 100, y = PlayerY() - 150;
    const int32_t piece = Piece(x - 1, y, -1, 1, 1);
    EXPECT_EQ(RealOf(piece, "alpha"), 0);
    EXPECT_EQ(RealOf(piece, "scale"), 1);
    EXPECT_EQ(RealOf(piece, "image_speed"), 0);
    for (int step = 1; step <= 16; ++step)
    {
        harness.ClearCalls();
        Step();
        const double alpha = step < 10 ? 0.1 * step : 1;
        ASSERT_NEAR(RealOf(piece, "alpha"), alpha, 1e-9) << step;
        // White in the 2nd and 3rd step of each cycle of four, pale blue in the 4th and 1st;
        // the first step keeps the tint it was made with.
        const double tint = step == 1 || step % 4 == 2 || step % 4 == 3 ? PIECE_WHITE : PIECE_BLUE;
        ASSERT_EQ(RealOf(piece, "image_blend"), tint) << step;
        ASSERT_EQ(RealOf(piece, "image_index"), 1) << "one fixed frame";
        const std::vector<GameHarnessValue> draw = PieceDraw(harness.Frame(), x - 1);
        ASSERT_EQ(draw.size(), 9u) << step;
        EXPECT_EQ(draw[1].real, 1);
        EXPECT_EQ(draw[3].real, y);
        EXPECT_EQ(draw[4].real, -1);
        EXPECT_EQ(draw[5].real, 1);
        EXPECT_EQ(draw[6].real, 0) << "unrotated";
        EXPECT_EQ(draw[7].real, tint);
        EXPECT_NEAR(draw[8].real, alpha * 0.65, 1e-9);
    }
}

TEST_F(Boss0_0aEffectStage, OnTheBossScheduleTheSixPiecesAreOpaqueAtItsSignalAndGrowOutTogether)
{
    struct
    {
        int at;
        double dx, xscale, yscale, frame;
    } const figure[] = {
        {15, 0, 1, -1, 0}, {20, -1, -1, -1, 1}, {25, -1, -1, 1, 1},
        {30, 0, 1, 1, 0},  {35, 0, 1, 1, 1},    {40, 0, 1, -1, 1},
    };
    const double x = PlayerX() + 100, y = PlayerY() - 150;
    std::vector<int32_t> pieces;
    int32_t late = NOONE;
    // The boss's attack counter, at full speed: a piece in its step 15, 20, ... 40; a late one
    // (no part of the figure) at 55 to see a piece grow out before it has faded in.
    for (int count = 1; count < 60; ++count)
    {
        for (const auto& f : figure)
            if (f.at == count) pieces.push_back(Piece(x + f.dx, y, f.xscale, f.yscale, f.frame));
        if (count == 55) late = Piece(x + 50, y, 1, 1, 0);
        Step();
    }
    ASSERT_EQ(pieces.size(), 6u);
    for (int32_t piece : pieces)
        EXPECT_NEAR(RealOf(piece, "alpha"), 1, 1e-5) << "fully opaque, the last for 20 steps";
    EXPECT_NEAR(RealOf(late, "alpha"), 0.5, 1e-9);
    for (int32_t piece : Instances("salwe_rokusei_effect"))
        SetOf(piece, "big_on", 1);
    for (int step = 1; step <= 10; ++step)
    {
        harness.ClearCalls();
        Step();
        if (step == 10) break;
        for (int32_t piece : pieces)
        {
            ASSERT_NEAR(RealOf(piece, "scale"), 1 + 0.1 * step, 1e-9) << step;
            ASSERT_NEAR(RealOf(piece, "alpha"), 1 - 0.1 * step, 1e-9) << step;
        }
        ASSERT_NEAR(RealOf(late, "alpha"), 0.5 - 0.1 * step, 1e-9) << "from what it had reached";
        // The first piece: not mirrored sideways, upside down, frame 0, at its grown size.
        const std::vector<GameHarnessValue> draw = PieceDraw(harness.Frame(), x);
        ASSERT_EQ(draw.size(), 9u) << step;
        EXPECT_NEAR(draw[4].real, 1 + 0.1 * step, 1e-9);
        EXPECT_NEAR(draw[5].real, -(1 + 0.1 * step), 1e-9);
    }
    EXPECT_TRUE(Instances("salwe_rokusei_effect").empty()) << "all gone in the 10th step";
}

TEST_F(Boss0_0aEffectStage, PausedOrInATimeStopThePiecesAndTheLightningHoldAndSlowMotionLeavesTheirPace)
{
    for (const char* when : {"pause", "time stop", "slow motion"})
    {
        SCOPED_TRACE(when);
        const std::string hold = when;
        if (hold == "pause") TapPause();
        if (hold == "time stop") StopPastStartUp();
        if (hold == "slow motion") harness.SetGlobal("slow_speed", 0.5);
        const int32_t piece = Piece(PlayerX() + 100, PlayerY() - 150, 1, 1, 0);
        const int32_t bolt = harness.Create("salwe_nage_thunder", PlayerX() + 20, PlayerY() - 60, 10);
        Step(5);
        const bool held = hold != "slow motion";
        EXPECT_NEAR(RealOf(piece, "alpha"), held ? 0 : 0.5, 1e-9);
        EXPECT_EQ(RealOf(piece, "color_count"), held ? 0 : 1);
        EXPECT_EQ(RealOf(piece, "image_blend"), held ? PIECE_WHITE : PIECE_BLUE);
        EXPECT_EQ(RealOf(bolt, "count"), held ? 0 : 5);
        if (hold == "pause") TapPause();
        if (hold == "time stop") TapStop();
        harness.SetGlobal("slow_speed", 1);
        for (int32_t id : {piece, bolt})
            if (Alive(id)) harness.Destroy(id);
        Step(40);
    }
}

TEST_F(Boss0_0aEffectStage, TheLightningShrinksByATenthAStepAndIsGoneInItsTenthStep)
{
    for (const double slow : {1.0, 0.5})
    {
        SCOPED_TRACE(slow);
        harness.SetGlobal("slow_speed", slow);
        const int32_t bolt = harness.Create("salwe_nage_thunder", PlayerX() + 20, PlayerY() - 60, 10);
        EXPECT_EQ(RealOf(bolt, "count"), 0);
        for (int step = 1; step <= 9; ++step)
        {
            Step();
            ASSERT_NEAR(RealOf(bolt, "image_xscale"), 1 - 0.1 * step, 1e-6) << step;
            ASSERT_NEAR(RealOf(bolt, "image_yscale"), 1 - 0.1 * step, 1e-6) << step;
        }
        Step();
        EXPECT_FALSE(Alive(bolt));
    }
}
} // namespace
#endif
