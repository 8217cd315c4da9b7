// A column segment on the test stage: its record, its life of 40 counts narrowing from count
// 30, and the ground mark drawn only by a segment in the band above the mark's height.
#include <vector>

#include "tests/game/objects/enemies/LeaperStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double SEGMENT_MARK = 602;

class SegmentStage : public LeaperStage
{
  protected:
    void SetUp() override
    {
        // The step checks below read back what these two calls recorded: creations for the bomb,
        // draws for the mark.
        BootHud({"instance_create_depth", "draw_sprite"});
        RemovePlacedEnemies();
        Step();
    }
};

TEST_F(SegmentStage, ItStandsFortyCountsNarrowingFromThirtyKnivesPassingThrough)
{
    const int32_t segment = harness.Create("QVenemy_0_2k", 900, 900, 400);
    struct
    {
        const char* variable;
        double value;
    } const cases[] = {{"enemy_hp", 1},   {"enemy_atk", 39},     {"experience", 0},
                       {"invincible", 3}, {"y_set_bottom", 640}, {"count", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(RealOf(segment, c.variable), c.value) << c.variable;
    // The life is walked as 30 + 5 + 4 + 1 = 40 steps: full width at 30, half at 35 after five
    // narrowing counts, still alive at 39, gone at 40.
    Step(30);
    EXPECT_EQ(RealOf(segment, "image_xscale"), 1);
    Step(5);
    EXPECT_NEAR(RealOf(segment, "image_xscale"), 0.5, 1e-6);
    Step(4);
    EXPECT_TRUE(Alive(segment));
    Step();
    EXPECT_FALSE(Alive(segment));
    EXPECT_TRUE(Made("bomb").empty());
}

TEST_F(SegmentStage, OnlyASegmentInTheBandAboveTheMarkDrawsIt)
{
    // The mark's height is 672: a segment exactly 128 above it (544) still draws the mark, one 132
    // above (540) does not, nor does one level with it.
    struct
    {
        double y;
        bool marks;
    } const cases[] = {{560, true}, {544, true}, {540, false}, {672, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.y);
        const int32_t segment = harness.Create("QVenemy_0_2k", 900, c.y, 400);
        Step(3);
        // Clearing leaves just the fourth step's draws, so one mark is expected, showing frame 4.
        harness.ClearCalls();
        Step();
        const std::vector<GameHarnessCall> marks = CallsWith("draw_sprite", SEGMENT_MARK);
        ASSERT_EQ(marks.size(), c.marks ? 1u : 0u);
        if (c.marks)
        {
            EXPECT_EQ(marks[0].args[1].real, 4);
            EXPECT_EQ(marks[0].args[2].real, 900);
            EXPECT_EQ(marks[0].args[3].real, 672);
        }
        // A marking segment left alive would add its own mark to the next case's count.
        harness.Destroy(segment);
    }
}
} // namespace
#endif
