// The icon popup on the test stage, made as an enemy's defeat makes it: its depth, the blink of
// its icon pair, full size to step 50, squashed after, gone in step 61; it runs through the
// pause, and the Chinese edition draws it from its own sprite.
#include <gtest/gtest.h>

#include "tests/game/objects/effects/EffectStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class MiniStatusStage : public EffectStage
{
  protected:
    void SetUp() override { BootEffects({"draw_sprite_ext"}); }

    // The popup's draws of the last frame (sprite 125 or 126 at its place).
    std::vector<GameHarnessCall> PopupDraws()
    {
        std::vector<GameHarnessCall> draws;
        for (const GameHarnessCall& call : harness.Calls("draw_sprite_ext"))
            if (call.frame == harness.Frame() && (call.args[0].real == 125 || call.args[0].real == 126) &&
                call.args[2].real == 900)
                draws.push_back(call);
        return draws;
    }
};

TEST_F(MiniStatusStage, FullSizeTo50SquashedAfterAndGoneInStep61)
{
    const int32_t popup = harness.Create("mini_status", 900, 800, 0);
    EXPECT_EQ(RealOf(popup, "depth"), -500) << "whatever the creator passed";
    EXPECT_EQ(RealOf(popup, "set_index"), 0);
    for (int step = 1; step <= 61; ++step)
    {
        SCOPED_TRACE(step);
        harness.ClearCalls();
        Step();
        if (step == 61)
        {
            EXPECT_FALSE(Alive(popup));
            break;
        }
        const std::vector<GameHarnessCall> draws = PopupDraws();
        ASSERT_EQ(draws.size(), 1u);
        const double squash = std::max(0, step - 50) * 0.1;
        EXPECT_NEAR(draws[0].args[4].real, 1 + squash, 1e-9);
        EXPECT_NEAR(draws[0].args[5].real, 1 - squash, 1e-9);
        EXPECT_EQ(draws[0].args[3].real, 800);
        EXPECT_EQ(draws[0].args[8].real, 1);
    }
}

TEST_F(MiniStatusStage, ItsPairBlinksOneStepOfFourOnTheFirstFrame)
{
    const int32_t a = harness.Create("mini_status", 900, 800, -500);
    SetOf(a, "set_index", 4);
    const int32_t b = harness.Create("mini_status", 900, 800, -500);
    SetOf(b, "set_index", 4);
    std::vector<double> frames;
    for (int step = 1; step <= 9; ++step)
    {
        harness.ClearCalls();
        Step();
        const std::vector<GameHarnessCall> draws = PopupDraws();
        ASSERT_EQ(draws.size(), 2u);
        EXPECT_EQ(draws[0].args[1].real, draws[1].args[1].real) << "two made together blink together";
        frames.push_back(draws[0].args[1].real);
    }
    EXPECT_EQ(frames, (std::vector<double>{4, 5, 5, 5, 4, 5, 5, 5, 4}));
}

TEST_F(MiniStatusStage, ItRunsThroughThePause)
{
    SetPaused(true);
    const int32_t popup = harness.Create("mini_status", 900, 800, -500);
    EXPECT_EQ(StepsUntilGone(popup, 100), 61);
}

TEST_F(MiniStatusStage, TheChineseEditionDrawsItsOwnSprite)
{
    harness.SetGlobal("steam_china", 1);
    harness.Create("mini_status", 900, 800, -500);
    harness.ClearCalls();
    Step();
    const std::vector<GameHarnessCall> draws = PopupDraws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].args[0].real, 126);
}
} // namespace
#endif
