// The tinted ring on the test stage, made as its makers make it (the colour and scale set after
// creation): drawn fully opaque in its colour, white by default, and played once through pause
// and time stop.
#include <gtest/gtest.h>

#include <string>

#include "tests/game/objects/effects/EffectStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// Adds to the shared effect stage a lookup of recorded sprite draws, so the tests can judge a ring
// by what reached the screen.
class WhiteRingStage : public EffectStage
{
  protected:
    void SetUp() override { BootEffects({"draw_sprite_ext"}); }

    // Keeps the current frame's draws whose position equals x and y exactly, so callers pass whole
    // coordinates. The size check comes before the argument reads, which would otherwise run past
    // a shorter call.
    std::vector<GameHarnessCall> DrawnAt(double x, double y)
    {
        std::vector<GameHarnessCall> found;
        for (const GameHarnessCall& call : harness.Calls("draw_sprite_ext"))
            if (call.frame == harness.Frame() && call.args.size() == 9 && call.args[2].real == x &&
                call.args[3].real == y)
                found.push_back(call);
        return found;
    }
};

TEST_F(WhiteRingStage, ItIsDrawnOpaqueInItsColourAtItsScale)
{
    struct
    {
        // Red is the low byte, then green, then blue: 65280 is 255 * 256, pure green.
        double color; // < 0: left as made
        double xscale;
        double expected;
    } const cases[] = {
        {-1, 1, 16777215},
        {65280, 1, 65280},
        {255, 1, 255},
        {175 + 95 * 256 + 255 * 65536, 0.5, 175 + 95 * 256 + 255 * 65536},
    };
    double x = 900;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.expected);
        // Gives each case its own spot (940, 980, 1020, 1060), so one ring's draw can't be counted
        // for another.
        x += 40;
        const int32_t ring = harness.Create("white_ring", x, 800, -20);
        if (c.color >= 0) SetOf(ring, "color", c.color);
        SetOf(ring, "image_xscale", c.xscale);
        Step();
        const std::vector<GameHarnessCall> drawn = DrawnAt(x, 800);
        // Stops here on a miss, since drawn[0] is read below; a second draw fails too.
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].args[0].real, RealOf(ring, "sprite_index"));
        EXPECT_EQ(drawn[0].args[1].real, RealOf(ring, "image_index"));
        EXPECT_EQ(drawn[0].args[4].real, c.xscale);
        EXPECT_EQ(drawn[0].args[7].real, c.expected);
        EXPECT_EQ(drawn[0].args[8].real, 1) << "fully opaque";
        harness.Destroy(ring);
    }
}

TEST_F(WhiteRingStage, ItPlaysOnceThroughPauseAndTimeStop)
{
    const std::string conditions[] = {"running", "paused", "time stopped"};
    int lives[3] = {};
    int i = 0;
    for (const std::string& condition : conditions)
    {
        SCOPED_TRACE(condition);
        if (condition == "paused") SetPaused(true);
        if (condition == "time stopped")
        {
            harness.SetGlobal("exitem_B", 1);
            TapStop();
            // Without this check, a stop that didn't take hold would let the case pass as a plain
            // running one.
            ASSERT_EQ(PlayerReal("pause"), 1);
        }
        const int32_t ring = harness.Create("white_ring", 900, 800, -20);
        // With 8 images, for example, a living ring's index must stay below 7.5.
        const double last = RealOf(ring, "image_number") - 0.5;
        int steps = 0;
        // The cap turns a ring that never ends into a failure instead of a hang.
        while (Alive(ring) && steps < 60)
        {
            Step();
            ++steps;
            if (Alive(ring))
            {
                EXPECT_LT(RealOf(ring, "image_index"), last) << steps;
            }
        }
        EXPECT_FALSE(Alive(ring));
        lives[i++] = steps;
        // Undone so that the next condition doesn't start paused.
        if (condition == "paused") SetPaused(false);
        if (condition == "time stopped") TapStop();
    }
    EXPECT_GT(lives[0], 1);
    EXPECT_EQ(lives[1], lives[0]) << "the pause does not hold it";
    // A lower bound only; the 60-step cap limits the other side.
    EXPECT_GE(lives[2], lives[0]) << "the time stop does not hold it";
}
} // namespace
#endif
