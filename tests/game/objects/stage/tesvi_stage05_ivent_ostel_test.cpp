// Stage 05's closing-scene craft on the test stage, made as the stage-5 controller makes it and
// sent off as it sends it off: the flight in with its turn, the drop to the ground line, the long
// animation and ostel beside it (made again when gone), the departure's climb with its frame
// sounds, the lift-off, the last turn and the end at clock step 1500.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/game/objects/bosses/DefeatStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class Flight5Stage : public DefeatStage
{
  protected:
    void SetUp() override { BootDefeat(); }
    std::vector<double> SoundsFrom(int64_t from)
    {
        std::vector<double> sounds;
        for (const GameHarnessCall& call : harness.Calls("audio_play_sound"))
            if (call.frame >= from) sounds.push_back(call.args.at(0).real);
        return sounds;
    }
    static bool Has(const std::vector<double>& sounds, double sound)
    {
        return std::find(sounds.begin(), sounds.end(), sound) != sounds.end();
    }
};

TEST_F(Flight5Stage, ItFliesInLandsPlaysItsWorkBesideOstelAndLeavesOnTheControllersSignal)
{
    const int64_t start = harness.Frame();
    const int32_t craft = harness.Create("tesvi_stage05_ivent_ostel", PlayerX() + 300, 316, 420);
    Step(10);
    EXPECT_EQ(RealOf(craft, "x_velo"), -5) << "the arrival's push; the -4 bound only stops more";
    EXPECT_TRUE(Has(SoundsFrom(start), 41));
    EXPECT_EQ(RealOf(craft, "tesvi_shake"), 1);
    Step(100);
    EXPECT_EQ(RealOf(craft, "image_xscale"), -1) << "the turn at 110";
    ASSERT_TRUE(harness.RunUntil([&] { return RealOf(craft, "landing") == 1; }, 600, "the landing"));
    EXPECT_EQ(RealOf(craft, "y"), 624);
    EXPECT_EQ(RealOf(craft, "move"), 0);
    const std::vector<double> landed = SoundsIn(harness.Frame());
    EXPECT_TRUE(Has(landed, 16) && Has(landed, 60));
    EXPECT_EQ(RealOf(craft, "tesvi_shake"), 0);

    const int64_t down = harness.Frame();
    ASSERT_TRUE(harness.RunUntil([&] { return !Made("ostel_stage05_ivent").empty(); }, 400, "ostel"));
    EXPECT_TRUE(Has(SoundsFrom(down), 59) && Has(SoundsFrom(down), 70) && Has(SoundsFrom(down), 14))
        << "the long animation's sounds";
    const GameHarnessCall made = Made("ostel_stage05_ivent")[0];
    EXPECT_EQ(made.args[0].real, RealOf(craft, "x") + 41);
    EXPECT_EQ(made.args[1].real, 624 + 16);
    EXPECT_EQ(made.args[2].real, RealOf(craft, "depth") - 10);
    const int32_t ostel = harness.FirstInstance("ostel_stage05_ivent");
    EXPECT_EQ(RealOf(ostel, "image_xscale"), -1);
    // Gone, ostel is made again the next step; never two.
    harness.Destroy(ostel);
    Step();
    EXPECT_EQ(Instances("ostel_stage05_ivent").size(), 1u);
    Step(20);
    EXPECT_EQ(Made("ostel_stage05_ivent").size(), 2u);

    // The controller's signal.
    SetOf(craft, "sprite_anim", 858);
    SetOf(craft, "move", 1);
    SetOf(craft, "move_count", 1000);
    const int64_t signal = harness.Frame();
    ASSERT_TRUE(harness.RunUntil([&] { return RealOf(craft, "landing") == 0; }, 200, "the lift-off"));
    const std::vector<double> climb = SoundsFrom(signal);
    EXPECT_EQ(std::count(climb.begin(), climb.end(), 69.0), 8) << "the climb's eight steps";
    EXPECT_TRUE(Has(climb, 60) && Has(climb, 67) && Has(climb, 9));
    EXPECT_EQ(RealOf(craft, "tesvi_shake"), 1);
    ASSERT_TRUE(harness.RunUntil([&] { return !Alive(craft); }, 600, "the end"));
    EXPECT_EQ(harness.Frame() - signal, 500) << "gone at clock step 1500";
}
} // namespace
#endif
