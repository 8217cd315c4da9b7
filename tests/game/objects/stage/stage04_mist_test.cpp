// The sky stage's mist bands and white backdrop on the time-stop stage (room 8): each band's
// depth, parallax, height and drift (left for the front band and the near back band, right for
// the two farthest), the pause-map cells each is drawn in and how, the far mirrored band that
// stays unseen until its arena wakes and then fades in while time runs, green to red with the
// throne's red and grey in the time stop; and the backdrop drawn through the time-stop shader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TestGimmickStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class Stage04MistStage : public TestGimmickStage
{
  protected:
    void SetUp() override
    {
        BootGimmicks();
        if (HasFatalFailure()) return;
        harness.Record("draw_set_alpha");
    }

    std::vector<GameHarnessCall> DrawsOf(const char* builtin, double sprite)
    {
        std::vector<GameHarnessCall> out;
        for (const GameHarnessCall& call : CallsWith(builtin, sprite))
            if (call.frame == harness.Frame()) out.push_back(call);
        return out;
    }
    // Puts the player in the pause map's cell (column, row) from the next step on, through the
    // stage's start cell, which the map adds to the player's own cell.
    void MoveToCell(double column, double row)
    {
        Step();
        const double baseColumn = harness.Get("scroll", "map_point_x").real - harness.Get("stage03_task", "stage_start_x").real;
        const double baseRow = harness.Get("scroll", "map_point_y").real - harness.Get("stage03_task", "stage_start_y").real;
        harness.Set("stage03_task", "stage_start_x", column - baseColumn);
        harness.Set("stage03_task", "stage_start_y", row - baseRow);
        Step();
        ASSERT_EQ(harness.Get("scroll", "map_point_x").real, column);
        ASSERT_EQ(harness.Get("scroll", "map_point_y").real, row);
    }
};

TEST_F(Stage04MistStage, EachBandTakesItsDepthParallaxHeightAndDriftAndSettlesBesideTheView)
{
    struct Band
    {
        const char* object;
        double depth, y, drift;
        double anchorShare; // the band's x before wrapping moves by this much of the view's move
        int32_t id = NOONE;
    } bands[] = {{"stage04_mist", -600, 100 + 296, -0.25, -0.3},
                 {"stage04_mist_back", 600, 100 + 232, -0.25, 0.2},
                 {"stage04_mist_lastback", 651, 100 + 72, 0.25, 0.2},
                 {"stage04_mist_lastback2", 651, 100 + 240, 0.25, 0.2}};
    for (Band& b : bands)
    {
        b.id = harness.Create(b.object, 1000, 0, 0);
        SCOPED_TRACE(b.object);
        EXPECT_EQ(RealOf(b.id, "depth"), b.depth) << "its own depth, whatever its creator gave";
        EXPECT_EQ(RealOf(b.id, "image_speed"), 0);
        EXPECT_EQ(RealOf(b.id, "pos_x"), 1000);
    }
    StepAtView(1000, 100);
    StepAtView(5000, 100); // the settling, 4000 pixels away
    for (Band& b : bands)
    {
        SCOPED_TRACE(b.object);
        const double x = RealOf(b.id, "x");
        EXPECT_GT(x, 5000 - 320);
        EXPECT_LT(x, 5000);
        EXPECT_EQ(RealOf(b.id, "y"), b.y);
        EXPECT_NEAR(RealOf(b.id, "temp_x"), 1000 + 4000 * b.anchorShare, 1e-9);
        // A steady view: a quarter pixel a step its own way, and a jump of 320 at the edge it
        // drifts to (the band is put a tenth of a pixel from that edge first).
        int jumps = 0;
        for (int i = 0; i < 8; ++i)
        {
            double before = RealOf(b.id, "x");
            if (i == 4)
            {
                const double edge = b.drift < 0 ? 5000 - 320 + 0.1 : 5000 - 0.1;
                SetOf(b.id, "space", RealOf(b.id, "space") + edge - before);
                before = edge;
            }
            StepAtView(5000, 100);
            double expected = before + b.drift;
            if (expected <= 5000 - 320 + 1e-9) expected += 320, ++jumps;
            if (expected >= 5000 - 1e-9) expected -= 320, ++jumps;
            ASSERT_NEAR(RealOf(b.id, "x"), expected, 1e-3) << "step " << i;
        }
        EXPECT_EQ(jumps, 1);
    }
    // The pause holds them; the time stop holds only the drift.
    const double front = RealOf(bands[0].id, "x");
    TapPause();
    StepAtView(5100, 100);
    EXPECT_EQ(RealOf(bands[0].id, "x"), front);
    TapPause();
    TapStop();
    Step(2);
    ASSERT_EQ(PlayerReal("pause"), 1);
    for (int i = 0; i < 10; ++i)
        StepAtView(5000, 100); // back in its range after the steps at the camera's own view
    const double held = RealOf(bands[2].id, "x");
    StepAtView(5000, 100);
    EXPECT_EQ(RealOf(bands[2].id, "x"), held);
}

TEST_F(Stage04MistStage, EachBandIsDrawnOnlyInItsOwnCellsOfThePauseMap)
{
    for (const char* object : {"stage04_mist", "stage04_mist_back", "stage04_mist_lastback", "stage04_mist_lastback2"})
        harness.Create(object, 600, 0, 0);
    struct Cell
    {
        double column, row;
        size_t faint;   // draw_sprite of the near bands' sprite
        size_t far;     // draw_sprite_ext of the far bands' sprite
    } cells[] = {{21, 1, 2, 2}, {22, 1, 1, 0}, {25, 2, 1, 0}, {25, 3, 0, 0},
                 {26, 3, 1, 0}, {28, 3, 1, 0}, {28, 4, 0, 0}, {29, 0, 0, 0}};
    for (const Cell& cell : cells)
    {
        SCOPED_TRACE(testing::Message() << "cell " << cell.column << ", " << cell.row);
        MoveToCell(cell.column, cell.row);
        if (HasFatalFailure()) return;
        EXPECT_EQ(DrawsOf("draw_sprite", 726).size(), cell.faint);
        EXPECT_EQ(DrawsOf("draw_sprite_ext", 798).size(), cell.far);
    }
    MoveToCell(21, 1);
    // The two near bands at their alphas, the back band first; the black far band at 2 by 1.5.
    std::vector<double> alphas;
    for (const GameHarnessCall& call : harness.Calls("draw_set_alpha"))
        if (call.frame == harness.Frame() && (call.args[0].real == 0.2 || call.args[0].real == 0.4))
            alphas.push_back(call.args[0].real);
    EXPECT_EQ(alphas, (std::vector<double>{0.4, 0.2}));
    const std::vector<GameHarnessCall> far = DrawsOf("draw_sprite_ext", 798);
    ASSERT_EQ(far.size(), 2u);
    const GameHarnessCall& black = far[0].args[5].real > 0 ? far[0] : far[1];
    EXPECT_EQ(black.args[4].real, 2);
    EXPECT_EQ(black.args[5].real, 1.5);
    EXPECT_EQ(black.args[7].real, 0);
    EXPECT_EQ(black.args[8].real, 1);
}

TEST_F(Stage04MistStage, TheMirroredFarBandFadesInOnceWokenWhileTimeRunsRedWithTheThrone)
{
    const int32_t band = harness.Create("stage04_mist_lastback2", 600, 0, 0);
    EXPECT_EQ(RealOf(band, "move_on"), 0);
    EXPECT_EQ(RealOf(band, "alpha"), 0);
    MoveToCell(10, 0);
    Step(5);
    EXPECT_EQ(RealOf(band, "alpha"), 0) << "unseen until the arena wakes";
    auto last = [&] {
        const std::vector<GameHarnessCall> draws = DrawsOf("draw_sprite_ext", 798);
        EXPECT_EQ(draws.size(), 1u);
        return draws.empty() ? GameHarness_NoCall() : draws[0];
    };
    EXPECT_EQ(last().args[5].real, -2) << "mirrored and twice as tall";
    EXPECT_EQ(last().args[7].real, 140 << 8) << "dark green before the red";
    EXPECT_EQ(last().args[8].real, 0);

    // Woken in the time stop: the fade waits for the time to run, and the band is grey.
    TapStop();
    Step(2);
    ASSERT_EQ(PlayerReal("pause"), 1);
    SetOf(band, "move_on", 1);
    Step(3);
    EXPECT_EQ(RealOf(band, "alpha"), 0);
    EXPECT_EQ(last().args[7].real, 128 | 128 << 8 | 128 << 16);
    RunPastStopOpening();
    EXPECT_EQ(RealOf(band, "alpha"), 0);
    TapStop();
    Step(3);
    ASSERT_EQ(PlayerReal("pause"), 0);
    const double start = RealOf(band, "alpha");
    EXPECT_GT(start, 0);
    Step(25);
    EXPECT_GE(RealOf(band, "alpha"), 1 - 1e-9);
    EXPECT_LT(RealOf(band, "alpha"), 1.05 - 1e-9) << "the fade stops at 1";

    const int32_t throne = harness.Create("stone_gyokuza_ob", 200, 200, 0);
    SetOf(throne, "red_count", 0.5);
    SetOf(throne, "red", 0);
    Step();
    EXPECT_EQ(last().args[7].real, 127 | 70 << 8) << "half way from green to red";
    EXPECT_NEAR(last().args[8].real, RealOf(band, "alpha"), 1e-12);
}

TEST_F(Stage04MistStage, TheWhiteBackdropIsStillAtDepth650AndDrawnThroughTheTimeStopShader)
{
    const int32_t back = harness.Create("stage04_back_w_ob", 700, 300, 0);
    EXPECT_EQ(RealOf(back, "depth"), 650);
    Step();
    EXPECT_TRUE(CallNamesIn(harness.Frame(), {"shader_set"}).empty());
    TapStop();
    Step(2);
    ASSERT_EQ(PlayerReal("pause"), 1);
    bool drawnTinted = false;
    const std::vector<std::string> names = CallNamesIn(harness.Frame(), {"shader_set", "draw_self", "shader_reset"});
    for (size_t i = 0; i + 2 < names.size(); ++i)
        drawnTinted |= names[i] == "shader_set" && names[i + 1] == "draw_self" && names[i + 2] == "shader_reset";
    EXPECT_TRUE(drawnTinted);
}
} // namespace
#endif
