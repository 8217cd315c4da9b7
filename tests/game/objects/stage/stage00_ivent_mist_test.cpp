// One mist layer of stage 00's opening on the test stage: its offset wraps from -320 to 320
// in the same step, it drifts and fades on while the game is paused (it has no gate), a
// picture whose strength is spent is no longer drawn, and the layer goes when its front
// picture is spent.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/TestHudStage.h"
#include "tests/support/TestInstanceAccess.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class Stage00MistStage : public TestInstanceAccess<TestHudStage>
{
  protected:
    void SetUp() override { BootHud({"draw_sprite_ext"}); }

    bool Mist00WaitFor(int32_t layer, const char* variable, double value, int64_t budget)
    {
        return harness.RunUntil([&] { return RealOf(layer, variable) == value; }, budget, variable);
    }
    // The pictures (sprites) drawn in this frame.
    std::vector<double> Mist00Pictures()
    {
        std::vector<double> pictures;
        for (const GameHarnessCall& call : harness.Calls("draw_sprite_ext"))
            if (call.frame == harness.Frame() && (call.args[0].real == 738 || call.args[0].real == 739))
                pictures.push_back(call.args[0].real);
        return pictures;
    }
};

TEST_F(Stage00MistStage, ItWrapsDriftsAndFadesThroughThePauseAndDrawsOnlyWhatIsLeft)
{
    const int32_t layer = harness.Create("stage00_ivent_mist", 500, 500, -600);
    SetOf(layer, "set_speed", 1);
    ASSERT_TRUE(Mist00WaitFor(layer, "x_pos", -319, 400));
    Step();
    EXPECT_EQ(RealOf(layer, "x_pos"), 320) << "-320 wraps to 320 in the same step";
    EXPECT_EQ(RealOf(layer, "timer"), 1000000 - 320) << "the default timer runs on";
    EXPECT_EQ(RealOf(layer, "destroy"), 0);
    EXPECT_EQ(Mist00Pictures(), (std::vector<double>{739, 738}));

    // Paused, it drifts on; its timer runs out and the fade goes on.
    TapPause();
    ASSERT_EQ(harness.Get("input_task", "pause"), GameHarnessValue(1));
    SetOf(layer, "timer", 1);
    const double offset = RealOf(layer, "x_pos");
    Step(10);
    EXPECT_EQ(RealOf(layer, "x_pos"), offset - 10);
    EXPECT_EQ(RealOf(layer, "des_count"), 10);
    EXPECT_EQ(RealOf(layer, "back_alpha"), 94);
    TapPause();

    // The back picture spent at fade step 104: only the front one is drawn.
    ASSERT_TRUE(Mist00WaitFor(layer, "des_count", 104, 120));
    EXPECT_EQ(RealOf(layer, "back_alpha"), 0);
    EXPECT_EQ(RealOf(layer, "front_alpha"), 70);
    EXPECT_EQ(Mist00Pictures(), (std::vector<double>{738}));
    ASSERT_TRUE(Mist00WaitFor(layer, "des_count", 173, 80));
    EXPECT_TRUE(Alive(layer));
    Step();
    EXPECT_FALSE(Alive(layer));
}
} // namespace
#endif
