// The row piece on the shot stage, laid as the boss lays it: out of reach for its first 10
// steps and open after; the boss's signal while it is still protected, the overlay that
// brightens over 10 steps and the change into a dropping piece at its place, depth and angle,
// with the sway and fall its age gives; the draw of its first image; a time stop that holds
// both counters and the overlay's alpha.
#include <cmath>
#include <vector>

#include "tests/game/objects/bosses/TalismanBossStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double ROW_PIECE_GLOW = 575;

class RowPieceStage : public TalismanBossStage
{
  protected:
    void SetUp() override { BootIceBoss(); }
    // A piece of the row with direction `row`, at depth 300, its angle written right after.
    int32_t RowPiece(double x, double y, double row)
    {
        const int32_t piece = harness.Create("QVenemy_0_1i", x, y, 300);
        SetOf(piece, "image_angle", row + 29.2);
        return piece;
    }
    // The piece's draws and the overlay's in the frame.
    std::vector<GameHarnessCall> DrawsOf(double sprite, int64_t frame)
    {
        return SpriteDrawsIn(sprite, frame);
    }
};

TEST_F(RowPieceStage, ItOpensAtTenStepsAndOnTheSignalBrightensAndTurnsIntoADroppingPieceTenStepsLater)
{
    const double x = 900, y = viewY + 120;
    const int32_t piece = RowPiece(x, y, 133);
    const double sprite = RealOf(piece, "sprite_index");
    SetOf(piece, "image_index", 2);
    for (int step = 1; step <= 13; ++step)
    {
        // The boss's signal in the 5th step, while the piece is still protected.
        if (step == 5) SetOf(piece, "ohuda_on", 1);
        harness.ClearCalls();
        Step();
        const int64_t frame = harness.Frame();
        ASSERT_EQ(RealOf(piece, "count"), step);
        ASSERT_EQ(RealOf(piece, "invincible"), step < 10 ? 3 : 0) << step;
        const double change = step >= 5 ? step - 4 : 0;
        ASSERT_EQ(RealOf(piece, "ohuda_count"), change) << step;
        const std::vector<GameHarnessCall> bodies = DrawsOf(sprite, frame);
        ASSERT_EQ(bodies.size(), 1u) << step;
        ASSERT_EQ(bodies[0].args[1].real, 0) << "always its first image";
        ASSERT_NEAR(bodies[0].args[6].real, 162.2, 1e-4);
        const std::vector<GameHarnessCall> glows = DrawsOf(ROW_PIECE_GLOW, frame);
        if (step < 5)
        {
            ASSERT_TRUE(glows.empty()) << step;
            continue;
        }
        ASSERT_EQ(glows.size(), 1u) << step;
        ASSERT_EQ(glows[0].args[2].real, x);
        ASSERT_NEAR(glows[0].args[6].real, 162.2, 1e-4);
        ASSERT_NEAR(glows[0].args[8].real, change * 0.1, 1e-9) << step;
    }
    ClearShake();
    harness.ClearCalls();
    Step();
    EXPECT_FALSE(Alive(piece));
    const std::vector<GameHarnessCall> drops = Made("QVenemy_0_0d");
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0].args[0].real, x);
    EXPECT_EQ(drops[0].args[1].real, y);
    EXPECT_EQ(drops[0].args[2].real, 300);
    const int32_t drop = MadeId(drops[0]);
    EXPECT_EQ(RealOf(drop, "drop_mode"), 1);
    EXPECT_GE(RealOf(drop, "drop_rot"), -3);
    EXPECT_LT(RealOf(drop, "drop_rot"), 3);
    // The change came in its 14th step, the 10th since the signal.
    EXPECT_NEAR(RealOf(drop, "drop_random"), std::sin(14 * 65 * M_PI / 180) * 360, 1e-3);
    EXPECT_NEAR(RealOf(drop, "gravity_C"), std::sin(14 * 25 * M_PI / 180) * 1.5, 1e-5);
    EXPECT_NEAR(RealOf(drop, "image_angle"), 162.2, 1e-4);
    EXPECT_TRUE(Made("bomb").empty());
    EXPECT_LT(Shake(), 0.5);
}

TEST_F(RowPieceStage, ATimeStopHoldsItsProtectionItsChangeAndTheOverlaysAlpha)
{
    StopPastStartUp();
    ASSERT_EQ(PlayerReal("pause"), 1);
    const int32_t piece = RowPiece(900, viewY + 120, 10);
    SetOf(piece, "ohuda_on", 1);
    harness.ClearCalls();
    Step(30);
    EXPECT_EQ(RealOf(piece, "count"), 0);
    EXPECT_EQ(RealOf(piece, "ohuda_count"), 0);
    EXPECT_EQ(RealOf(piece, "invincible"), 3);
    const std::vector<GameHarnessCall> glows = DrawsOf(ROW_PIECE_GLOW, harness.Frame());
    ASSERT_EQ(glows.size(), 1u);
    EXPECT_EQ(glows[0].args[8].real, 0);
    EXPECT_TRUE(Made("QVenemy_0_0d").empty());
}
} // namespace
#endif
