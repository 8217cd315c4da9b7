// The cyclone on the test stage, made as the game data places it: it plays its sprite once at
// its own speed, slow motion or not, and is gone in the first step that finds its frame within
// half a frame of the end; the pause holds it.
#include <gtest/gtest.h>

#include <vector>

#include "tests/game/objects/weapons/FamiliarStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class CycloneStage : public FamiliarStage
{
  protected:
    void SetUp() override { BootWeapons(); }

    // Steps until the cyclone is gone (at most `budget`), keeping its frame after each step
    // it lived through.
    std::vector<double> CycloneFramesUntilGone(int32_t cyclone, int budget)
    {
        std::vector<double> frames;
        for (int s = 0; s < budget && Alive(cyclone); ++s)
        {
            Step();
            if (Alive(cyclone)) frames.push_back(RealOf(cyclone, "image_index"));
        }
        return frames;
    }
};

TEST_F(CycloneStage, ItIsGoneInTheFirstStepThatFindsItHalfAFrameFromItsEndWhateverTheSlowMotion)
{
    // The stand-in's sprite has 4 frames at half a frame a step: 0.5, 1, ... 3 in the steps it
    // lives through, and 3.5 in its seventh, which ends it. A slow-motion rate changes nothing.
    for (const double slow : {1.0, 0.5})
    {
        SCOPED_TRACE(slow);
        harness.SetGlobal("slow_speed", slow);
        const int32_t cyclone = harness.Create("cyclone", 900, 800);
        ASSERT_EQ(RealOf(cyclone, "image_number"), 4);
        const std::vector<double> frames = CycloneFramesUntilGone(cyclone, 100);
        EXPECT_FALSE(Alive(cyclone));
        EXPECT_EQ(frames, (std::vector<double>{0.5, 1, 1.5, 2, 2.5, 3}));
    }
}

TEST_F(CycloneStage, ThePauseMenuHoldsItAndItsAnimation)
{
    const int32_t cyclone = harness.Create("cyclone", 900, 800);
    Step();
    TapPause();
    ASSERT_EQ(harness.Get("input_task", "pause"), GameHarnessValue(1));
    const double frame = RealOf(cyclone, "image_index");
    Step(60);
    EXPECT_TRUE(Alive(cyclone));
    EXPECT_EQ(RealOf(cyclone, "image_index"), frame);
    TapPause();
    CycloneFramesUntilGone(cyclone, 100);
    EXPECT_FALSE(Alive(cyclone)) << "plays on to its end once the menu closes";
}
} // namespace
#endif
