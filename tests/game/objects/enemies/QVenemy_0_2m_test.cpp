// A full-height column segment on the test stage: its record with its own start frame and
// width, its stand of 60 counts, the closing frames from the end of a loop, and its end.
#include <cmath>
#include <vector>

#include "tests/game/objects/enemies/LeaperStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double PILLAR_LOOP = 620;

class FullPillarStage : public LeaperStage
{
};

TEST_F(FullPillarStage, EachStartsOnItsOwnFrameAndWidth)
{
    for (int i = 0; i < 4; ++i)
    {
        const int32_t pillar = harness.Create("QVenemy_0_2m", 900, 750 + 30 * i, 400);
        EXPECT_EQ(RealOf(pillar, "enemy_atk"), 34);
        EXPECT_EQ(RealOf(pillar, "invincible"), 3);
        EXPECT_EQ(RealOf(pillar, "sprite_index"), PILLAR_LOOP);
        const double width = RealOf(pillar, "image_xscale"), frame = RealOf(pillar, "image_index");
        EXPECT_GE(width, 0.6 - 1e-6);
        EXPECT_LE(width, 1 + 1e-6);
        EXPECT_EQ(frame, std::floor(frame));
        EXPECT_GE(frame, 0);
        EXPECT_LE(frame, 7);
    }
}

TEST_F(FullPillarStage, ItLoopsSixtyCountsThenAtALoopsEndSwitchesToItsClosingFramesAndLeaves)
{
    // The stand-in's closing sprite has as many frames as the loop: the frame kept at the switch
    // already shows its last half, so the segment leaves on the step of the switch.
    const int32_t pillar = harness.Create("QVenemy_0_2m", 900, 800, 400);
    SetOf(pillar, "image_index", 0);
    Step(59);
    EXPECT_EQ(RealOf(pillar, "count"), 59);
    double frame = 0;
    int steps = 59;
    while (steps < 400)
    {
        Step();
        ++steps;
        if (!Alive(pillar)) break;
        EXPECT_EQ(RealOf(pillar, "sprite_index"), PILLAR_LOOP) << steps;
        frame = RealOf(pillar, "image_index");
        EXPECT_LT(frame, 7.5) << steps;
    }
    EXPECT_FALSE(Alive(pillar));
    EXPECT_GT(steps, 60);
    EXPECT_TRUE(Made("bomb").empty());
}

TEST_F(FullPillarStage, BeforeSixtyCountsItNeverClosesAndFromTheSixtiethALoopsEndEndsIt)
{
    // A loop's end in the step of count 59 is passed by; in the step of count 60 it closes, and
    // the stand-in's closing frames end at once. The frame set before a step has advanced half a
    // frame when the step reads it: 7.1 shows the last half.
    for (const int count : {59, 60})
    {
        SCOPED_TRACE(count);
        const int32_t pillar = harness.Create("QVenemy_0_2m", 900, 800, 400);
        Step(count - 1);
        SetOf(pillar, "image_index", 7.1);
        Step();
        EXPECT_EQ(Alive(pillar), count < 60);
        if (Alive(pillar))
        {
            EXPECT_EQ(RealOf(pillar, "sprite_index"), PILLAR_LOOP);
            harness.Destroy(pillar);
        }
    }
}

} // namespace
#endif
