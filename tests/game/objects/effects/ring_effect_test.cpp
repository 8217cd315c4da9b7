// The player's ring and the water splash on the test stage: the ring through the pause with
// and without the player's slow motion, its look whatever its own; the splash's opacity, its stillness in the
// pause and its length in slow motion.
#include <vector>

#include <gtest/gtest.h>

#include "Files/Code/Code_Code.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Main.h"
#include "tests/game/objects/effects/EffectStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double RING_FX_WHITE = 16777215;

class RingEffectStage : public EffectStage
{
  protected:
    void SetUp() override
    {
        BootEffects();
        harness.Record("draw_sprite_ext");
    }
    // The player's ring as the player makes it: 32 above its origin at depth -10.
    int32_t Ring() { return harness.Create("ring_effect", PlayerReal("x"), PlayerReal("y") - 32, -10); }
    // The draws of the ring's sprite.
    std::vector<GameHarnessCall> RingDraws()
    {
        const double sprite = harness.Call("object_get_sprite", {harness.ObjectIndex("ring_effect")}).real;
        std::vector<GameHarnessCall> draws;
        for (const GameHarnessCall& call : harness.Calls("draw_sprite_ext"))
            if (call.args.at(0).real == sprite) draws.push_back(call);
        return draws;
    }
    // The colour of the ring's draw in the last frame (-1 when it was not drawn).
    double LastColour()
    {
        double colour = -1;
        for (const GameHarnessCall& call : RingDraws())
            if (call.frame == harness.Frame()) colour = call.args[7].real;
        return colour;
    }
};

TEST_F(RingEffectStage, PausedWithoutSlowMotionTheRingStopsAndResumes)
{
    const int32_t ring = Ring();
    Step();
    SetPaused(true);
    const double frame = RealOf(ring, "image_index");
    Step(6);
    EXPECT_TRUE(Alive(ring));
    EXPECT_EQ(RealOf(ring, "image_index"), frame);
    SetPaused(false);
    EXPECT_LE(StepsUntilGone(ring, 10), 8);
}

TEST_F(RingEffectStage, PausedInSlowMotionTheRingRunsAtFullSpeedAndCanEnd)
{
    const int32_t ring = Ring();
    SetOf(ring, "image_speed", 0.25);
    SetPaused(true);
    SetPlayer("slow", 1);
    Step();
    EXPECT_EQ(RealOf(ring, "image_speed"), 1);
    const double frame = RealOf(ring, "image_index");
    Step();
    EXPECT_EQ(RealOf(ring, "image_index"), frame + 0.5) << "the sprite plays half a frame a step";
    EXPECT_LE(StepsUntilGone(ring, 10), 5) << "it ends while paused";
    EXPECT_EQ(harness.Get("input_task", "pause"), GameHarnessValue(1));
}

TEST_F(RingEffectStage, TheRingIsDrawnUnscaledAndOpaqueWhateverItsOwnLook)
{
    const int32_t ring = Ring();
    SetOf(ring, "image_xscale", 3);
    SetOf(ring, "image_angle", 45);
    SetOf(ring, "image_alpha", 0.2);
    Step();
    const std::vector<GameHarnessCall> calls = RingDraws();
    ASSERT_FALSE(calls.empty());
    const GameHarnessCall* last = &calls.back();
    EXPECT_EQ(last->args[0].real, RealOf(ring, "sprite_index"));
    EXPECT_EQ(last->args[2].real, RealOf(ring, "x"));
    EXPECT_EQ(last->args[3].real, RealOf(ring, "y"));
    EXPECT_EQ(last->args[4].real, 1);
    EXPECT_EQ(last->args[5].real, 1);
    EXPECT_EQ(last->args[6].real, 0);
    EXPECT_EQ(last->args[8].real, 1);
}

TEST_F(RingEffectStage, TheSplashIsAtSixtyPercentFromItsFirstStep)
{
    const int32_t splash = harness.Create("mizusibuki_maker", 900, 800, -10);
    EXPECT_EQ(RealOf(splash, "image_alpha"), 1);
    Step();
    EXPECT_NEAR(RealOf(splash, "image_alpha"), 0.6, 1e-6) << "alpha is held in single precision";
}

// The loaded splash carries a create event of its own, bound to its compiled body, which
// leaves the splash as its creator made it.
TEST_F(RingEffectStage, TheSplashHasItsOwnCreateEventThatSetsNothing)
{
    EXPECT_EQ(harness.OwnEventFunction("mizusibuki_maker", EVENT_CREATE, 0), "psl_Object_mizusibuki_maker_Create_0");
    const int32_t splash = harness.Create("mizusibuki_maker", 900, 800, -10);
    EXPECT_EQ(RealOf(splash, "x"), 900);
    EXPECT_EQ(RealOf(splash, "y"), 800);
    EXPECT_EQ(RealOf(splash, "depth"), -10);
}

TEST_F(RingEffectStage, TheSplashLastsTwiceAsLongAtHalfSpeed)
{
    // The stand-in's 4 frames; it ends on reaching the last.
    const struct
    {
        double slow;
        int steps;
    } cases[] = {{1, 6}, {0.5, 11}};
    for (const auto& c : cases)
    {
        harness.SetGlobal("slow_speed", c.slow);
        const int32_t splash = harness.Create("mizusibuki_maker", 900, 800, -10);
        EXPECT_EQ(StepsUntilGone(splash, 30), c.steps) << c.slow;
    }
}

TEST_F(RingEffectStage, ThePausedSplashStandsStill)
{
    const int32_t splash = harness.Create("mizusibuki_maker", 900, 800, -10);
    Step(2);
    SetPaused(true);
    const double frame = RealOf(splash, "image_index");
    Step(10);
    EXPECT_TRUE(Alive(splash));
    EXPECT_EQ(RealOf(splash, "image_index"), frame);
    SetPaused(false);
    EXPECT_LE(StepsUntilGone(splash, 10), 5);
}
} // namespace
#endif
