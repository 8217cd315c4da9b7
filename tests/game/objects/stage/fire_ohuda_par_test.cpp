// The fire talisman's flame: its first step puts it at its end point with a quarter of its
// size, bent onto the circle of 64 around the point 24 above the player when asked, and gives
// off its spark; its second step does it all once more and removes it; a time stop holds it.
#include <gtest/gtest.h>

#include <vector>

#include "tests/game/objects/stage/Stage05GateStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class TalismanFlameStage : public Stage05GateStage
{
  protected:
    void SetUp() override { BootGates(); }
    int32_t Flame(double endX, double endY, bool repel,
                  std::vector<std::pair<const char*, GameHarnessValue>> more = {})
    {
        more.insert(more.begin(), {{"end_x", endX},
                                   {"end_y", endY},
                                   {"xscale", 2},
                                   {"yscale", 1.2},
                                   {"player_repel", repel ? 1 : 0}});
        return PlaceGimmick("fire_ohuda_par", px - 200, py - 100, 151, more);
    }
};

TEST_F(TalismanFlameStage, ItsFirstStepPutsItAtItsEndAndItsSecondRemovesIt)
{
    const int32_t flame = Flame(px - 150, py - 80, false);
    EXPECT_EQ(RealOf(flame, "image_xscale"), 0.25) << "a quarter of the create event's size";
    Step();
    EXPECT_EQ(RealOf(flame, "x"), px - 150);
    EXPECT_EQ(RealOf(flame, "y"), py - 80);
    EXPECT_EQ(RealOf(flame, "image_xscale"), 0.5);
    EXPECT_FLOAT_EQ(RealOf(flame, "image_yscale"), 0.3f);
    EXPECT_EQ(RealOf(flame, "des"), 1);
    Step();
    EXPECT_FALSE(Alive(flame));
}

TEST_F(TalismanFlameStage, AFlameWithin64OfThePointAboveThePlayerGoesOntoTheCircleAQuarterTurnOn)
{
    const double cx = px, cy = py - 24;
    struct
    {
        double dx, dy; // the end point from the circle's centre
        double ex, ey; // where it lands, from the centre
    } const cases[] = {
        {64, 0, 0, 64},   // right of the centre: below it, at exactly 64
        {0, -30, 64, 0},  // above: to the right
        {-20, 0, 0, -64}, // left: above
        {0, 0, 0, 64},    // on the centre: direction 0, below
        {65, 0, 65, 0},   // outside: stays
    };
    std::vector<int32_t> flames;
    for (const auto& c : cases)
        flames.push_back(Flame(cx + c.dx, cy + c.dy, true));
    const int32_t plain = Flame(cx + 10, cy, false);
    Step();
    for (size_t i = 0; i < flames.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(RealOf(flames[i], "x"), cx + cases[i].ex, 1e-9);
        EXPECT_NEAR(RealOf(flames[i], "y"), cy + cases[i].ey, 1e-9);
    }
    EXPECT_EQ(RealOf(plain, "x"), cx + 10) << "player_repel 0 does not bend";
}

TEST_F(TalismanFlameStage, ASparkCarrierGivesOffItsSparkInEachOfItsTwoSteps)
{
    const int32_t large = Flame(px - 150, py - 80, false, {{"fire_on", 1}});
    const int32_t small = Flame(px - 120, py - 80, false, {{"fire_on_mini", 1}});
    (void)large;
    (void)small;
    for (int step = 0; step < 2; ++step)
    {
        SCOPED_TRACE(step);
        Step();
        const std::vector<GameHarnessCall> made = MadeIn("koveth_after_mist", harness.Frame());
        ASSERT_EQ(made.size(), 2u);
        EXPECT_EQ(made[0].args.at(0).real, px - 150);
        EXPECT_EQ(made[0].args.at(2).real, 148);
        EXPECT_EQ(made[1].args.at(0).real, px - 120);
        const int32_t big = static_cast<int32_t>(made[0].result.real);
        const int32_t little = static_cast<int32_t>(made[1].result.real);
        EXPECT_EQ(RealOf(big, "sprite_index"), 556);
        EXPECT_EQ(RealOf(big, "image_xscale"), 0.5);
        EXPECT_EQ(RealOf(little, "sprite_index"), 815);
        EXPECT_EQ(RealOf(little, "image_xscale"), 1);
    }
    Step();
    EXPECT_TRUE(MadeIn("koveth_after_mist", harness.Frame()).empty()) << "both flames are gone";
}

TEST_F(TalismanFlameStage, ATimeStopHoldsAFlameWhereItIsUntilTimeRunsAgain)
{
    TimeStopOn();
    if (HasFatalFailure()) return;
    const int32_t flame = Flame(px - 150, py - 80, false);
    Step(5);
    EXPECT_EQ(RealOf(flame, "x"), px - 200);
    EXPECT_EQ(RealOf(flame, "des"), 0);
}

} // namespace
#endif
