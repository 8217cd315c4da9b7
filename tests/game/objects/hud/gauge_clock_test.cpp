// The HUD's pendulum and charge ring in the stand-in's test stage: the pendulum grows and
// shrinks over 10 steps and swings with slow mode's count; holding the charge (the attack
// button, through the window's intake) pops the ring's frame in and fills its quarters.
#include <cmath>
#include <vector>

#include "tests/support/TestHudStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr int32_t KEY_ATTACK = 90; // Z

class GaugeClockStage : public TestHudStage
{
  protected:
    void SetUp() override { BootHud({"draw_sprite_ext"}); }

    // The frames of the ring's quarters drawn in the last frame, in drawing order.
    std::vector<double> Quarters()
    {
        std::vector<double> frames;
        for (const GameHarnessCall& call : CallsWith("draw_sprite_ext", 156))
            if (call.frame == harness.Frame()) frames.push_back(call.args[1].real);
        return frames;
    }
    std::vector<GameHarnessCall> RingFrames()
    {
        std::vector<GameHarnessCall> calls;
        for (const GameHarnessCall& call : CallsWith("draw_sprite_ext", 157))
            if (call.frame == harness.Frame()) calls.push_back(call);
        return calls;
    }
};

TEST_F(GaugeClockStage, ThePendulumGrowsAndShrinksOverTenStepsAndSwingsWithSlowMode)
{
    SetPlayer("slow", 1);
    for (int step = 1; step <= 12; ++step)
    {
        Step();
        EXPECT_EQ(HudReal("huriko_rot"), std::min(step, 10)) << step;
    }
    harness.ClearCalls();
    SetPlayer("slow_count", 60);
    Step();
    const double count = PlayerReal("slow_count");
    const std::vector<GameHarnessCall> rods = CallsWith("draw_sprite_ext", 103);
    const std::vector<GameHarnessCall> bobs = CallsWith("draw_sprite_ext", 104);
    ASSERT_EQ(rods.size(), 1u);
    ASSERT_EQ(bobs.size(), 1u);
    const double angle = 30 * std::cos(count * M_PI / 180);
    EXPECT_NEAR(rods[0].args[6].real, angle, 1e-6);
    EXPECT_EQ(rods[0].args[2].real, HudReal("x") + 288);
    EXPECT_EQ(rods[0].args[5].real, 1);
    EXPECT_EQ(bobs[0].args[1].real, std::floor(count * 0.138888888));
    EXPECT_NEAR(bobs[0].args[2].real, HudReal("x") + 288 + 58 * std::sin(angle * M_PI / 180), 1e-6);

    // Outside slow mode it hangs at the end of its swing, -30 degrees with the bob at frame
    // 24, while it shrinks; it is drawn down to size 1.
    SetPlayer("slow", 0);
    for (int step = 1; step <= 10; ++step)
    {
        harness.ClearCalls();
        Step();
        EXPECT_EQ(HudReal("huriko_rot"), 10 - step) << step;
        const std::vector<GameHarnessCall> shrinking = CallsWith("draw_sprite_ext", 103);
        ASSERT_EQ(shrinking.size(), step < 10 ? 1u : 0u) << step;
        if (step == 10) break;
        EXPECT_NEAR(shrinking[0].args[5].real, (10 - step) * 0.1, 1e-9) << step;
        EXPECT_NEAR(shrinking[0].args[6].real, -30, 1e-9) << step;
        EXPECT_EQ(CallsWith("draw_sprite_ext", 104).at(0).args[1].real, 24) << step;
    }
    harness.ClearCalls();
    Step();
    EXPECT_TRUE(CallsWith("draw_sprite_ext", 103).empty());
}

TEST_F(GaugeClockStage, HoldingTheChargePopsTheFrameInAndFillsTheQuarters)
{
    harness.PressKey(KEY_ATTACK, harness.Frame() + 1, 60);
    for (int step = 1; step <= 45; ++step)
    {
        Step();
        ASSERT_EQ(PlayerReal("tame"), 2 * step);
        const std::vector<double> quarters = Quarters();
        const std::vector<GameHarnessCall> frames = RingFrames();
        switch (step)
        {
        case 9:
            EXPECT_TRUE(frames.empty());
            break;
        case 10: // charge 20
            ASSERT_EQ(frames.size(), 1u);
            EXPECT_NEAR(frames[0].args[4].real, 0.2, 1e-9);
            EXPECT_NEAR(frames[0].args[5].real, 1.8, 1e-9);
            break;
        case 15: // charge 30
            EXPECT_TRUE(quarters.empty());
            break;
        case 16: // charge 32
            EXPECT_EQ(quarters, std::vector<double>{1});
            break;
        case 40: // charge 80
            EXPECT_EQ(quarters, (std::vector<double>{13, 13, 11}));
            break;
        case 45: // charge 90
            EXPECT_EQ(quarters, (std::vector<double>{13, 13, 13, 5}));
            ASSERT_EQ(frames.size(), 1u);
            EXPECT_NEAR(frames[0].args[4].real, 1, 1e-9);
            EXPECT_EQ(frames[0].args[2].real, PlayerReal("x") + 1);
            EXPECT_EQ(frames[0].args[3].real, PlayerReal("y") - 80);
            break;
        default:
            break;
        }
    }
}

// Let go as soon as the frame is fully shown (its fifth draw, charge 28), it still shows in full
// for 20 draws counting that one, then pops out over the next ones.
TEST_F(GaugeClockStage, ReleasedAtOnceTheFullFrameStaysTwentyDrawsBeforeItPopsOut)
{
    harness.PressKey(KEY_ATTACK, harness.Frame() + 1, 14);
    std::vector<double> widths;
    for (int step = 1; step <= 35; ++step)
    {
        Step();
        const std::vector<GameHarnessCall> frames = RingFrames();
        if (step >= 14) widths.push_back(frames.empty() ? 0 : frames[0].args[4].real);
    }
    ASSERT_EQ(PlayerReal("tame"), 0);
    std::vector<double> expected(20, 1);
    expected.push_back(0.8);
    expected.push_back(0.6);
    ASSERT_EQ(widths.size(), expected.size());
    for (size_t i = 0; i < widths.size(); ++i)
        EXPECT_NEAR(widths[i], expected[i], 1e-9) << "draw " << i + 14;
}
} // namespace
#endif
