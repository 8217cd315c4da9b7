// The jet boss's bits and flyer on the time-stop stage, beside the boss held out of its fight
// and drifting one pixel left and down a step along the trail the test writes, with the facing
// the test gives it: each bit on the trail five places back on its
// side, in front of or behind the boss by the way it faces, the 40-step turn that swings the
// bits round and exchanges them, the barrel tilt, the muzzle trail drawn from the seventh step,
// the end without the boss; the flyer's crossing and its bombs over the middle of the view.
#include <cmath>
#include <utility>
#include <vector>

#include "tests/support/TestShotStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double BIT_DEG = 0.0174532925199433;
constexpr double BIT_BOSS_DEPTH = 200;
// Where the test boss's trail puts its entry 5 after n steps: (905 - n, 795 + n).
constexpr double BIT_TRAIL5_X = 905;
constexpr double BIT_TRAIL5_Y = 795;

class BitStage : public TestShotStage
{
  protected:
    void SetUp() override
    {
        BootShots();
        if (HasFatalFailure()) return;
        harness.Record("draw_line_width");
        harness.Record("draw_set_alpha");
    }
    // The boss with a trail of `entries` entries, entry i at (x + i, y - i), facing `facing`:
    // out of its entry and its fight, it neither turns nor steers nor falls nor stirs dust, and
    // drifts by (-1, +1) a step, so its own trail goes on along the same line.
    int32_t Boss(double x, double y, double facing, int entries = 16)
    {
        boss = harness.Create("QVenemy_0_60", x, y, BIT_BOSS_DEPTH);
        SetOf(boss, "invincible", 2);
        SetOf(boss, "image_xscale", facing);
        SetOf(boss, "appearance", 0);
        SetOf(boss, "first_gravity", 90);
        SetOf(boss, "free_move", 0);
        SetOf(boss, "free_dir", 0);
        SetOf(boss, "move_x", -1);
        SetOf(boss, "move_y", 1);
        SetOf(boss, "y_set_bottom", 100000);
        std::vector<double> xs, ys;
        for (int i = 0; i < entries; ++i)
        {
            xs.push_back(x + i);
            ys.push_back(y - i);
        }
        SetArray(boss, VAR_afterarray_x, xs);
        SetArray(boss, VAR_afterarray_y, ys);
        return boss;
    }
    int32_t Bit(double side)
    {
        const int32_t bit =
            harness.Create("tesvi_bit_ob", RealOf(boss, "x"), RealOf(boss, "y"), BIT_BOSS_DEPTH);
        SetOf(bit, "set_dir", side);
        return bit;
    }
    int32_t boss = NOONE;
};

TEST_F(BitStage, FacingOneWayTheRightBitIsInFrontAndLitTheLeftBehindAndDim)
{
    Boss(900, 800, 1);
    const int32_t right = Bit(0), left = Bit(1);
    Step();
    // The boss keeps itself behind the player.
    const double bossDepth = RealOf(boss, "depth");
    EXPECT_EQ(bossDepth, PlayerReal("depth") + 10);
    struct
    {
        int32_t bit;
        double x, depth, dark, anim, xscale;
    } const cases[] = {{right, BIT_TRAIL5_X - 1 + 26, bossDepth - 1, 1, 0, 1},
                       {left, BIT_TRAIL5_X - 1 - 26, bossDepth + 1, 0.5, 6, -1}};
    for (const auto& c : cases)
    {
        EXPECT_NEAR(RealOf(c.bit, "x"), c.x, 1e-9) << c.xscale;
        EXPECT_NEAR(RealOf(c.bit, "y"), BIT_TRAIL5_Y + 1, 1e-9) << c.xscale;
        EXPECT_EQ(RealOf(c.bit, "depth"), c.depth) << c.xscale;
        EXPECT_NEAR(RealOf(c.bit, "dark"), c.dark, 1e-9) << c.xscale;
        EXPECT_NEAR(RealOf(c.bit, "anim"), c.anim, 1e-9) << c.xscale;
        EXPECT_EQ(RealOf(c.bit, "image_xscale"), c.xscale) << c.xscale;
        // The muzzle 20 pixels to the left of the origin before any turn.
        EXPECT_NEAR(RealOf(c.bit, "juko_px"), c.x - 20, 1e-3) << c.xscale;
        EXPECT_NEAR(RealOf(c.bit, "juko_py"), BIT_TRAIL5_Y + 1, 1e-3) << c.xscale;
    }
    // Drawn in the grey of its brightness, at alpha 1 whatever the trail's alpha.
    const std::vector<GameHarnessCall> draws = SpriteDrawsIn(481, harness.Frame());
    ASSERT_EQ(draws.size(), 2u);
    for (const GameHarnessCall& draw : draws)
    {
        const double grey = draw.args.at(2).real == BIT_TRAIL5_X - 1 + 26 ? 255 : 127;
        EXPECT_EQ(draw.args.at(7).real, grey + grey * 256 + grey * 65536);
        EXPECT_EQ(draw.args.at(8).real, 1);
    }
}

TEST_F(BitStage, ATurnTakesFortyStepsSwingsTheBitsOutAndExchangesThem)
{
    Boss(900, 800, -1);
    const int32_t right = Bit(0), left = Bit(1);
    for (int step = 1; step <= 45; ++step)
    {
        Step();
        const double turn = std::min(step, 40);
        const double c = std::sin(turn * 4.5 * BIT_DEG);
        EXPECT_NEAR(RealOf(right, "dir_count"), turn, 1e-9) << step;
        const double trailX = BIT_TRAIL5_X - step;
        const double bossDepth = RealOf(boss, "depth");
        EXPECT_NEAR(RealOf(right, "x"), trailX + 26 + c * 16, 1e-3) << step;
        EXPECT_NEAR(RealOf(left, "x"), trailX - 26 - c * 16, 1e-3) << step;
        EXPECT_EQ(RealOf(right, "depth"), bossDepth + (turn < 20 ? -1 : 1)) << step;
        EXPECT_EQ(RealOf(left, "depth"), bossDepth + (turn < 20 ? 1 : -1)) << step;
        EXPECT_NEAR(RealOf(right, "juko_px"), RealOf(right, "x") + (turn - 20), 1e-3) << step;
        if (HasFailure()) return;
    }
    EXPECT_NEAR(RealOf(right, "anim"), 40 * 0.174, 1e-9);
    EXPECT_NEAR(RealOf(right, "dark"), 0.5, 1e-9);
    EXPECT_NEAR(RealOf(left, "dark"), 1, 1e-9);
}

TEST_F(BitStage, TheBarrelTiltsByThreeQuartersOfADegreeAStepToFortyFiveAndBack)
{
    struct
    {
        double facing, most;
    } const cases[] = {{1, 45}, {-1, -45}};
    for (const auto& c : cases)
    {
        Boss(900, 800, c.facing);
        const int32_t bit = Bit(0);
        SetOf(bit, "angle_on", 1);
        Step(20);
        EXPECT_NEAR(RealOf(bit, "angle"), c.most / 3, 1e-9) << c.facing;
        Step(45);
        EXPECT_NEAR(RealOf(bit, "angle"), c.most, 1e-9) << c.facing;
        SetOf(bit, "angle_on", 0);
        Step(60);
        EXPECT_NEAR(RealOf(bit, "angle"), 0, 1e-9) << c.facing;
        harness.Destroy(bit);
        harness.Destroy(boss);
    }
}

TEST_F(BitStage, TheMuzzleTrailIsDrawnFromTheSeventhStepInFadingPairsOfLines)
{
    Boss(900, 800, 1);
    const int32_t bit = Bit(0);
    SetOf(bit, "juko_alpha", 0.7);
    // The bit's lines of the frame (near the muzzle's path, which falls a pixel a step with the
    // boss from 796 to 802), each with the draw alpha set last before it.
    auto linesIn = [this](int64_t frame)
    {
        std::vector<std::pair<GameHarnessCall, double>> lines;
        double alpha = 1;
        for (const GameHarnessCall& call : harness.Calls())
        {
            if (call.frame != frame) continue;
            if (call.name == "draw_set_alpha") alpha = call.args.at(0).real;
            if (call.name == "draw_line_width" && std::fabs(call.args.at(1).real - 798) < 10)
                lines.emplace_back(call, alpha);
        }
        return lines;
    };
    Step(6);
    EXPECT_TRUE(linesIn(harness.Frame()).empty());
    Step();
    const auto lines = linesIn(harness.Frame());
    ASSERT_EQ(lines.size(), 14u);
    for (size_t i = 0; i < lines.size(); ++i)
    {
        // With the barrel level the two lines run 4.5 pixels below and above the muzzle's path
        // (one pixel above it): segment k starts where the muzzle was k steps before.
        const double path = BIT_TRAIL5_Y + 7 - static_cast<double>(i / 2) - 1;
        EXPECT_NEAR(lines[i].first.args.at(1).real, path + (i % 2 == 0 ? 4.5 : -4.5), 1e-3) << i;
        EXPECT_EQ(lines[i].first.args.at(4).real, 3) << i;
        EXPECT_NEAR(lines[i].second, 0.7 * (1 - static_cast<double>(i / 2) / 7), 1e-9) << i;
    }
}

TEST_F(BitStage, AShortBossTrailReadsAsZeroAndWithoutTheBossABitEnds)
{
    // Four entries, five once the boss's own step has added its position: still too short.
    Boss(900, 800, 1, 4);
    const int32_t bit = Bit(0);
    Step();
    EXPECT_NEAR(RealOf(bit, "x"), 26, 1e-9);
    EXPECT_NEAR(RealOf(bit, "y"), 0, 1e-9);
    harness.Destroy(boss);
    Step();
    EXPECT_FALSE(Alive(bit));
}

TEST_F(BitStage, TheFlyerCrossesTheViewAndBombsEverySixStepsOverItsMiddle)
{
    struct
    {
        double start, xscale;
    } const cases[] = {{688, -1}, {-48, 1}};
    for (const auto& c : cases)
    {
        const double left = HudReal("xx"), top = HudReal("yy");
        const size_t soundsBefore = FramesWith("audio_play_sound", 3).size();
        const int32_t flyer = harness.Create("tesvi_away_ob", left + c.start, top + 180, 630);
        SetOf(flyer, "image_xscale", c.xscale);
        EXPECT_EQ(RealOf(flyer, "depth"), 640);
        // Each bomb as the flyer left it (then taken away before it can fall on the player):
        // its step, position, depth, scale and turn.
        struct Bomb
        {
            int step;
            double x, y, depth, scale, angle;
        };
        std::vector<Bomb> bombs;
        int steps = 0;
        while (Alive(flyer) && steps < 300)
        {
            Step();
            ++steps;
            for (int32_t bomb : Instances("QVenemy_0_68"))
            {
                bombs.push_back({steps, RealOf(bomb, "x"), RealOf(bomb, "y"), RealOf(bomb, "depth"),
                                 RealOf(bomb, "image_xscale"), RealOf(bomb, "image_angle")});
                harness.Destroy(bomb);
            }
        }
        EXPECT_EQ(steps, 184) << c.xscale;
        // Over the middle 512 pixels: 129 steps, a bomb on each sixth.
        ASSERT_EQ(bombs.size(), 21u) << c.xscale;
        for (size_t i = 0; i < bombs.size(); ++i)
        {
            EXPECT_EQ(bombs[i].step, 33 + 6 * static_cast<int>(i)) << c.xscale << " " << i;
            EXPECT_EQ(bombs[i].x, left + c.start + c.xscale * 4 * bombs[i].step) << c.xscale << " " << i;
            EXPECT_EQ(bombs[i].depth, 639) << c.xscale;
            EXPECT_NEAR(bombs[i].scale, 0.2, 1e-5) << c.xscale;
            EXPECT_NEAR(bombs[i].angle, 4.0 * static_cast<double>(i), 1e-5) << c.xscale;
        }
        EXPECT_EQ(FramesWith("audio_play_sound", 3).size(), soundsBefore + 21) << c.xscale;
    }
}
} // namespace
#endif
