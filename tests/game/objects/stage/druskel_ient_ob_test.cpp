// The black-fade dialogue scene, stood on the test stage as its room stands it: black for 60
// steps with the music fading, the black lifting over 200 steps while the figure grows to full
// size, the dialogue at step 250, and after it the fade back to black and room 5.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/objects/bosses/DefeatStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class BlackFadeSceneStage : public DefeatStage
{
  protected:
    void SetUp() override { BootDefeat(); }
    // The black over the window drawn this frame, as its alpha (0 when none).
    double BlackNow()
    {
        double alpha = 0;
        const std::vector<GameHarnessCall> alphas = CallsIn("draw_set_alpha", harness.Frame());
        for (const GameHarnessCall& call : CallsIn("draw_rectangle", harness.Frame()))
            if (call.args[0].real == 0 && call.args[1].real == 0 && call.args[4].real == 0)
                for (const GameHarnessCall& set : alphas)
                    if (set.args[0].real < 1) alpha = set.args[0].real;
        return alpha;
    }
};

TEST_F(BlackFadeSceneStage, ItLiftsTheBlackGrowsTheFigureTalksThenFadesOutToRoom5)
{
    harness.SetGlobal("music_play", "bgm00");
    const int32_t scene = harness.Create("druskel_ient_ob", PlayerX(), PlayerReal("y") - 64, 0);
    EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("2")) << "the music fades out";
    Step(60);
    EXPECT_EQ(RealOf(scene, "blackcount"), 100) << "black for 60 steps";
    EXPECT_EQ(RealOf(scene, "count"), 120);
    Step();
    EXPECT_EQ(RealOf(scene, "blackcount"), 99.5);
    EXPECT_NEAR(RealOf(scene, "image_xscale"), 0.75 + 0.25 * std::sin(0.45 * 3.14159265358979 / 180), 1e-5);
    EXPECT_NEAR(BlackNow(), 0.995, 1e-9);
    // The dialogue opens at step 250, ten steps before the lift is done.
    Step(188);
    EXPECT_EQ(BoxMessage(), "");
    Step();
    EXPECT_EQ(BoxMessage(), "#s0a");
    Step(10);
    EXPECT_EQ(RealOf(scene, "blackcount"), 0);
    EXPECT_EQ(RealOf(scene, "image_xscale"), 1);
    EXPECT_EQ(BlackNow(), 0) << "no black drawn";

    ASSERT_TRUE(CloseBox());
    ASSERT_TRUE(harness.RunUntil([&] { return RealOf(scene, "room_end") == 1; }, 10, "the dialogue's end"));
    ASSERT_TRUE(harness.RunUntil([&] { return RealOf(scene, "blackcount") >= 100; }, 420, "black again"));
    ASSERT_TRUE(harness.RunUntilRoom(5, 70));
}
} // namespace
#endif
