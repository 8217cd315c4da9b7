// The boss destroy ring on the test stage, made as a boss makes it (at the boss's place, depth
// -100): its growth and the circles it draws on its surface at steps 20 and 40, its end in
// step 41 before drawing with the surface freed once, its stand in the pause, its rate in
// slow motion, a lost surface made again, and its additive draw.
#include <vector>

#include <gtest/gtest.h>

#include "tests/game/objects/effects/EffectStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
struct DestroyRingCircle
{
    double colour, radius, outline;
    bool operator==(const DestroyRingCircle&) const = default;
};

class DestroyRingStage : public EffectStage
{
  protected:
    void SetUp() override
    {
        BootEffects();
        for (const char* builtin : {"draw_circle", "draw_set_colour", "surface_create", "surface_free",
                                    "draw_surface", "gpu_set_blendmode"})
            harness.Record(builtin);
    }
    int32_t Ring() { return harness.Create("boss_destroy_ring", 900, 800, -100); }

    // The circles drawn in the frame, each with the colour set before it.
    std::vector<DestroyRingCircle> CirclesIn(int64_t frame)
    {
        std::vector<DestroyRingCircle> circles;
        double colour = -1;
        for (const GameHarnessCall& call : harness.Calls())
        {
            if (call.frame != frame) continue;
            if (call.name == "draw_set_colour") colour = call.args.at(0).real;
            if (call.name == "draw_circle")
            {
                EXPECT_EQ(call.args.at(0).real, 256);
                EXPECT_EQ(call.args.at(1).real, 256);
                circles.push_back({colour, call.args.at(2).real, call.args.at(3).real});
            }
        }
        return circles;
    }
    int CountIn(const char* name, int64_t from = 0)
    {
        int n = 0;
        for (const GameHarnessCall& call : harness.Calls(name))
            n += call.frame >= from ? 1 : 0;
        return n;
    }
};

constexpr double DR_BLACK = 0, DR_GREY = 8421504;

TEST_F(DestroyRingStage, TheRingGrowsAndIsHollowedFromItsTwentiethStep)
{
    const int32_t ring = Ring();
    EXPECT_EQ(CountIn("surface_create"), 1) << "made in its create event";
    EXPECT_EQ(RealOf(ring, "ring"), 0);
    Step(20);
    EXPECT_EQ(RealOf(ring, "ring"), 10);
    EXPECT_EQ(CirclesIn(harness.Frame()),
              (std::vector<DestroyRingCircle>{
                  {DR_BLACK, 110, 0}, {DR_GREY, 110, 1}, {DR_GREY, 100, 0}, {DR_BLACK, 0, 0}}));
    Step(20);
    EXPECT_EQ(RealOf(ring, "ring"), 20);
    EXPECT_EQ(CirclesIn(harness.Frame()),
              (std::vector<DestroyRingCircle>{
                  {DR_BLACK, 220, 0}, {DR_GREY, 220, 1}, {DR_GREY, 200, 0}, {DR_BLACK, 200, 0}}));
    // Nothing is ever drawn outside the eraser disc, and the largest fits the surface.
    for (const GameHarnessCall& call : harness.Calls("draw_circle"))
        EXPECT_LE(call.args.at(2).real, 220);
    EXPECT_EQ(CountIn("surface_free"), 0);
    Step();
    EXPECT_FALSE(Alive(ring)) << "gone in step 41";
    EXPECT_TRUE(CirclesIn(harness.Frame()).empty()) << "before drawing";
    EXPECT_EQ(CountIn("surface_free"), 1);
    Step(3);
    EXPECT_EQ(CountIn("surface_free"), 1) << "freed once";
}

TEST_F(DestroyRingStage, TheRingIsDrawnAdditivelyOnItsCentre)
{
    Ring();
    Step();
    std::vector<std::string> order;
    for (const GameHarnessCall& call : harness.Calls())
    {
        if (call.frame != harness.Frame()) continue;
        if (call.name == "gpu_set_blendmode")
            order.push_back("blend " + std::to_string(int(call.args.at(0).real)));
        if (call.name == "draw_surface")
        {
            order.push_back("surface");
            EXPECT_EQ(call.args.at(1).real, 900 - 256);
            EXPECT_EQ(call.args.at(2).real, 800 - 256);
        }
    }
    EXPECT_EQ(order, (std::vector<std::string>{"blend 1", "surface", "blend 0"}));
}

TEST_F(DestroyRingStage, PausedTheRingIsDrawnButDoesNotGrowAndSlowMotionDoesNotSlowIt)
{
    const int32_t ring = Ring();
    Step(4);
    SetPaused(true);
    Step(3);
    EXPECT_EQ(RealOf(ring, "ring"), 2);
    EXPECT_EQ(CirclesIn(harness.Frame()).size(), 3u) << "drawn at its size";
    EXPECT_EQ(CirclesIn(harness.Frame())[0].radius, 22);
    SetPaused(false);
    harness.SetGlobal("slow_speed", 0.5);
    const double resumed = RealOf(ring, "ring");
    Step(2);
    EXPECT_EQ(RealOf(ring, "ring"), resumed + 1) << "half a step each step in slow motion too";
}

TEST_F(DestroyRingStage, ALostSurfaceIsMadeAgainInTheDraw)
{
    const int32_t ring = Ring();
    Step();
    const int64_t from = harness.Frame() + 1;
    harness.Call("surface_free", {Of(ring, "boss_ring")});
    Step();
    EXPECT_EQ(CountIn("surface_create", from), 1);
    EXPECT_EQ(harness.Call("surface_exists", {Of(ring, "boss_ring")}).real, 1);
    EXPECT_EQ(CirclesIn(harness.Frame()).size(), 3u);
}
} // namespace
#endif
