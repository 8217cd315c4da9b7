// The player's ring in the player's time stop: drawn black while time is stopped, and the
// ring the player makes as the stop ends is white from the frame the stop ends in.
#include <gtest/gtest.h>

#include "tests/game/objects/player/TimeStopStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class RingStopStage : public TimeStopStage
{
  protected:
    void SetUp() override
    {
        BootStop();
        harness.Record("draw_sprite_ext");
    }
    // The colours the rings were drawn in during the frame.
    std::vector<double> RingColoursIn(int64_t frame)
    {
        std::vector<double> colours;
        const double sprite = harness.Call("object_get_sprite", {harness.ObjectIndex("ring_effect")}).real;
        for (const GameHarnessCall& call : harness.Calls("draw_sprite_ext"))
            if (call.frame == frame && call.args.at(0).real == sprite)
                colours.push_back(call.args.at(7).real);
        return colours;
    }
};

TEST_F(RingStopStage, TheRingIsBlackInTheStopAndWhiteFromTheFrameItEnds)
{
    StopPastStartUp();
    ASSERT_EQ(PlayerReal("pause"), 1);
    harness.Create("ring_effect", PlayerX(), PlayerY() - 32, -10);
    Step();
    const std::vector<double> stopped = RingColoursIn(harness.Frame());
    ASSERT_FALSE(stopped.empty());
    for (double colour : stopped)
        EXPECT_EQ(colour, 0);
    const int64_t ended = TapStop();
    ASSERT_EQ(PlayerReal("pause"), 0);
    EXPECT_EQ(harness.Get("ring_effect", "x").real, PlayerX()) << "the player's own ring";
    const std::vector<double> after = RingColoursIn(ended);
    ASSERT_FALSE(after.empty());
    for (double colour : after)
        EXPECT_EQ(colour, 16777215);
}
} // namespace
#endif
