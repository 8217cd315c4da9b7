// The chandelier's debris on the test stage: made as the chandelier makes it (its frame set
// right after), it flies as the can does, keeps its frame, never sounds, falls through water
// and is gone in the step after a landing whose rebound is weaker than half a pixel.
#include <gtest/gtest.h>

#include <vector>

#include "tests/game/objects/stage/DebrisStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class DebrisPieceStage : public DebrisStage
{
  protected:
    void SetUp() override { BootDebris(); }

    // A piece as the chandelier makes it, at depth 0 with its frame set, then given speeds.
    int32_t Debris(double x, double y, double frame, double fall, double drift)
    {
        const int32_t piece = Piece("drop_chandelier", x, y, fall, drift);
        SetOf(piece, "image_index", frame);
        return piece;
    }
};

TEST_F(DebrisPieceStage, ItBouncesSilentlyKeepsItsFrameAndGoesTheStepAfterSettling)
{
    for (double frame : {0.0, 1.0})
    {
        SCOPED_TRACE(frame);
        harness.ClearCalls();
        const int32_t piece = Debris(900, 940, frame, -1.5, 0.5);
        EXPECT_EQ(RealOf(piece, "angle_range"), 7);
        int landings = 0;
        double spin = 7;
        while (RealOf(piece, "korogari") == 0 && landings < 20)
        {
            Step();
            ASSERT_TRUE(Alive(piece));
            EXPECT_EQ(RealOf(piece, "image_index"), frame);
            EXPECT_EQ(RealOf(piece, "image_angle"), RealOf(piece, "angle") - RealOf(piece, "angle_range"));
            if (RealOf(piece, "angle_range") == -spin)
            {
                spin = -spin;
                ++landings;
            }
        }
        ASSERT_EQ(RealOf(piece, "korogari"), 1);
        EXPECT_GE(landings, 2) << "it rebounded before it settled";
        EXPECT_GT(RealOf(piece, "gravity_C"), -0.5);
        // Its last step runs whole; it is gone after it.
        Step();
        EXPECT_FALSE(Alive(piece));
        for (const GameHarnessCall& call : harness.Calls("audio_play_sound"))
            EXPECT_TRUE(call.args[0].real != SOUND_BOUNCE && call.args[0].real != SOUND_SETTLE)
                << "never a bounce or settling sound";
    }
}

TEST_F(DebrisPieceStage, ItFallsThroughWaterAsThroughAir)
{
    const int32_t water = harness.Create("water_dummy", 800, 640, 500);
    for (const char* scale : {"xscale", "yscale", "image_xscale", "image_yscale"})
        SetOf(water, scale, 4);
    const int32_t piece = Debris(900, 700, 0, 5.95, 1);
    const int32_t can = Piece("akikan_ob", 920, 700, 5.95, 1);
    Step();
    EXPECT_NEAR(RealOf(piece, "gravity_C"), 6, 1e-5);
    EXPECT_NEAR(RealOf(piece, "velocity_X"), 1, 1e-6);
    EXPECT_NEAR(RealOf(piece, "angle_range"), 7, 1e-6);
    EXPECT_NEAR(RealOf(can, "gravity_C"), 2, 1e-5) << "the can in the same water";
}
} // namespace
#endif
