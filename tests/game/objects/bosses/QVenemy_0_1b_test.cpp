// The settling piece and its shot on the shot stage: the piece's 20-step glide from the boss
// to its cell with its turn and unfolding, out of reach meanwhile and open once settled, its
// wobbling draw; its death that leaves an aimed shot; the shot's growth, its speeding flight
// and its red burst on the ground; in slow motion the glide and the flight slow down, the
// shot's growth does not.
#include <cmath>
#include <vector>

#include "tests/game/objects/bosses/TalismanBossStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double SETTLING_PIECE_SPRITE = 937;
constexpr double SETTLING_PIECE_RED = 255;

double SettlingSin(double d)
{
    return std::sin(d * M_PI / 180);
}
double SettlingCos(double d)
{
    return std::cos(d * M_PI / 180);
}

class SettlingPieceStage : public TalismanBossStage
{
  protected:
    void SetUp() override { BootIceBoss(); }
    // A piece as the boss lays it: made at the boss's place at depth 0, then its cell and half
    // scales written.
    int32_t Piece(double x, double y, double endX, double endY)
    {
        const int32_t piece = harness.Create("QVenemy_0_1b", x, y, 0);
        SetOf(piece, "end_x", endX);
        SetOf(piece, "end_y", endY);
        SetOf(piece, "image_xscale", 0.5);
        SetOf(piece, "image_yscale", 0.5);
        return piece;
    }
};

TEST_F(SettlingPieceStage, APieceGlidesTurnsAndUnfoldsIntoItsCellInTwentyStepsThenOpensAndWobbles)
{
    const double x0 = PlayerX() + 100, y0 = PlayerY() - 250, x1 = x0 + 160, y1 = y0 + 64;
    const int32_t piece = Piece(x0, y0, x1, y1);
    EXPECT_EQ(RealOf(piece, "start_x"), x0);
    EXPECT_EQ(RealOf(piece, "start_y"), y0);
    EXPECT_EQ(RealOf(piece, "first_count"), 0);
    EXPECT_EQ(RealOf(piece, "huwahuwa_rot"), 0);
    for (int step = 1; step <= 22; ++step)
    {
        harness.ClearCalls();
        Step();
        const double k = std::min(step, 20);
        // Positions are kept in single precision.
        ASSERT_NEAR(RealOf(piece, "x"), x0 + 160 * 0.05 * k, 1e-3) << step;
        ASSERT_NEAR(RealOf(piece, "y"), y0 + 64 * 0.05 * k, 1e-3) << step;
        ASSERT_NEAR(RealOf(piece, "image_angle"), 18 * k, 1e-4) << step;
        ASSERT_NEAR(RealOf(piece, "image_xscale"), (k * 0.1 - 1) * 0.5 + k * 0.025, 1e-6) << step;
        ASSERT_NEAR(RealOf(piece, "image_yscale"), 0.5 + k * 0.025, 1e-6) << step;
        ASSERT_EQ(RealOf(piece, "invincible"), step <= 20 ? 2 : 0) << step;
        ASSERT_EQ(RealOf(piece, "huwahuwa_rot"), 5 * step) << step;
        // Drawn with its wobble, within 2.5 pixels.
        const std::vector<GameHarnessCall> draws = SpriteDrawsIn(SETTLING_PIECE_SPRITE, harness.Frame());
        ASSERT_EQ(draws.size(), 1u) << step;
        const double h = 5 * step;
        ASSERT_NEAR(draws[0].args[2].real,
                    RealOf(piece, "x") + SettlingSin(h * 1.2) * 2.5 * SettlingCos(h * 1.4), 1e-3)
            << step;
        ASSERT_NEAR(draws[0].args[3].real, RealOf(piece, "y") + SettlingCos(h * 1.6) * 2.5 * SettlingSin(h),
                    1e-3)
            << step;
        ASSERT_EQ(draws[0].args[6].real, RealOf(piece, "image_angle")) << step;
    }
    EXPECT_EQ(RealOf(piece, "first_count"), 20);
    EXPECT_EQ(RealOf(piece, "depth"), 0);
}

TEST_F(SettlingPieceStage,
       ABrokenPieceLeavesAShotThatGrowsInFliesFasterAtTheAimAboveThePlayerAndBurstsRedOnTheGround)
{
    const double x = PlayerX() + 200, y = PlayerY() - 150;
    const int32_t piece = Piece(x, y, x, y);
    SetOf(piece, "depth", 0);
    Step(21);
    ASSERT_EQ(RealOf(piece, "invincible"), 0);
    SetOf(piece, "enemy_hp", 0);
    ClearShake();
    ClearRequests();
    harness.ClearCalls();
    Step();
    EXPECT_FALSE(Alive(piece));
    ASSERT_EQ(Made("bomb").size(), 1u);
    EXPECT_EQ(Request("loop_audio_16"), 1);
    EXPECT_GT(Shake(), 2) << "a shake of 3";
    const std::vector<GameHarnessCall> shots = Made("QVenemy_0_1d");
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].args[0].real, x);
    EXPECT_EQ(shots[0].args[1].real, y);
    EXPECT_EQ(shots[0].args[2].real, 0) << "the piece's depth";
    const int32_t shot = MadeId(shots[0]);
    const double heading = HeadingTo(x, y, PlayerX(), PlayerY() - 32);
    EXPECT_NEAR(RealOf(shot, "set_dir"), heading, 1e-4);

    double sx = RealOf(shot, "x"), sy = RealOf(shot, "y"), speed = 1, scale = 0;
    int steps = 0;
    harness.ClearCalls();
    while (Alive(shot) && steps < 200)
    {
        Step();
        ++steps;
        sx += SettlingSin(heading) * speed;
        sy += SettlingCos(heading) * speed;
        speed = std::min(speed + 0.1, 10.0 + 1e-9);
        if (speed > 10) speed = 10;
        const bool grown = scale >= 1 - 1e-9;
        if (!grown) scale += 0.05;
        if (!Alive(shot)) break;
        ASSERT_NEAR(RealOf(shot, "x"), sx, 1e-2) << steps;
        ASSERT_NEAR(RealOf(shot, "y"), sy, 1e-2) << steps;
        ASSERT_NEAR(RealOf(shot, "image_xscale"), std::min(scale, 1.0), 1e-6) << steps;
        ASSERT_EQ(RealOf(shot, "invincible"), grown ? 0 : 3) << steps;
    }
    EXPECT_FALSE(Alive(shot));
    const std::vector<GameHarnessCall> rings = Made("white_ring");
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_EQ(RealOf(MadeId(rings[0]), "color"), SETTLING_PIECE_RED);
    // Where its last step took it, just above the hall's floor.
    EXPECT_NEAR(rings[0].args[0].real, sx, 1e-2);
    EXPECT_NEAR(rings[0].args[1].real, sy, 1e-2);
    EXPECT_GT(rings[0].args[1].real, FLOOR_TOP - 16);
    EXPECT_TRUE(Made("QVenemy_0_1d").empty()) << "the shot leaves no shot";
}

TEST_F(SettlingPieceStage, InSlowMotionTheGlideTakesFortyStepsAndTheShotFliesSlowerButGrowsAsFast)
{
    SlowMotionOn();
    RemoveKnives();
    const double x0 = PlayerX() + 100, y0 = PlayerY() - 250;
    const int32_t piece = Piece(x0, y0, x0 + 160, y0);
    Step(39);
    EXPECT_NEAR(RealOf(piece, "first_count"), 19.5, 1e-9);
    EXPECT_EQ(RealOf(piece, "invincible"), 2);
    Step();
    EXPECT_NEAR(RealOf(piece, "x"), x0 + 160, 1e-3);
    Step();
    EXPECT_EQ(RealOf(piece, "invincible"), 0);
    EXPECT_EQ(RealOf(piece, "huwahuwa_rot"), 41 * 2.5);

    SetOf(piece, "enemy_hp", 0);
    harness.ClearCalls();
    Step();
    const std::vector<GameHarnessCall> shots = Made("QVenemy_0_1d");
    ASSERT_EQ(shots.size(), 1u);
    const int32_t shot = MadeId(shots[0]);
    Step(20);
    EXPECT_NEAR(RealOf(shot, "scale"), 1, 1e-9) << "grown in 20 steps all the same";
    EXPECT_NEAR(RealOf(shot, "set_speed"), 2, 1e-9) << "a twentieth a step";
}
} // namespace
#endif
