// The shrine backdrop: from world-map column 16 on its ten layers are drawn at their parallax
// places from the backdrop's own place (through shader 1 during the time stop), nothing before
// that column; its own x follows the view at a quarter rate, held by the pause.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/objects/stage/Stage05GateStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// Places a backdrop on the gate stage, brings the map column to a chosen value and compares the
// recorded sprite draws with the parallax formula. SetUp reads the view's centre once and the
// expected places are computed from it, so they hold only while the view stays put. StepInColumn
// runs a step, and LayerDraws then reads the draws of the step just run, so a test calls them in
// that order.
class ShrineBackdropStage : public Stage05GateStage
{
  protected:
    void SetUp() override
    {
        BootGates();
        if (HasFatalFailure()) return;
        centre = HudReal("xx") + 320;
    }
    // Shifts the stage's start, not the player: with the column at 5 and 16 wanted, stage_start_x
    // grows by 11. This relies on map_point_x rising one for one with stage_start_x, which the
    // assertion after the step checks.
    void StepInColumn(double column)
    {
        const char* task = "stage03_task";
        harness.Set(task, "stage_start_x",
                    harness.Get(task, "stage_start_x").real + column -
                        harness.Get("scroll", "map_point_x").real);
        Step();
        ASSERT_EQ(harness.Get("scroll", "map_point_x").real, column);
    }
    std::vector<GameHarnessCall> LayerDraws()
    {
        std::vector<GameHarnessCall> draws;
        for (const GameHarnessCall& call : CallsNow("draw_sprite_ext"))
            if (call.args.at(0).real == 806 || call.args.at(0).real == 807) draws.push_back(call);
        return draws;
    }
    double centre = 0;
};

TEST_F(ShrineBackdropStage, FromColumn16ItsTenLayersStandAtTheirParallaxPlaces)
{
    // Rows follow the draw order, since they are compared by index. With the start 1000 left of
    // the centre, the third row is expected at start + 350 + 50; at the centre the parallax term
    // is zero and just the offset remains.
    struct
    {
        double sprite, frame, parallax, offset, xscale;
    } const layers[] = {
        {807, 0, 0.5, 0, 1},     {807, 0, 0.5, 0, -1},   {807, 1, 0.35, 50, 1}, {807, 1, 0.35, -50, -1},
        {806, 2, 0.3, -192, 1},  {806, 1, 0.25, 180, 1}, {806, 0, 0.2, 0, 1},   {806, 3, 0.14, 206, 1},
        {806, 4, 0.12, -176, 1}, {806, 5, 0.09, 0, 1},
    };
    // Placed at the view's centre, and 1000 pixels left of it (as if the camera were 1000 right).
    for (const double start : {centre, centre - 1000})
    {
        SCOPED_TRACE(start);
        const int32_t backdrop = PlaceGimmick("tolmaze_background", start, 300, 0);
        EXPECT_EQ(RealOf(backdrop, "depth"), 670);
        StepInColumn(16);
        EXPECT_EQ(RealOf(backdrop, "x"), start - (start - centre) * 0.25);
        const std::vector<GameHarnessCall> draws = LayerDraws();
        ASSERT_EQ(draws.size(), 10u);
        for (size_t i = 0; i < draws.size(); ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(draws[i].args.at(0).real, layers[i].sprite);
            EXPECT_EQ(draws[i].args.at(1).real, layers[i].frame);
            EXPECT_NEAR(draws[i].args.at(2).real,
                        start - (start - centre) * layers[i].parallax + layers[i].offset, 1e-9);
            EXPECT_EQ(draws[i].args.at(3).real, 300);
            EXPECT_EQ(draws[i].args.at(4).real, layers[i].xscale);
        }
        StepInColumn(15);
        EXPECT_TRUE(LayerDraws().empty()) << "nothing before column 16";
        // Left alive, this backdrop would draw again in the next pass and make twenty layers
        // instead of ten.
        harness.Destroy(backdrop);
    }
}

TEST_F(ShrineBackdropStage, TheTimeStopDrawsItThroughTheShaderAndThePauseHoldsItsOwnX)
{
    const int32_t backdrop = PlaceGimmick("tolmaze_background", centre - 400, 300, 0);
    StepInColumn(17);
    TimeStopOn();
    if (HasFatalFailure()) return;
    Step();
    const std::vector<GameHarnessCall> calls = DrawsNow({"shader_set", "draw_sprite_ext", "shader_reset"});
    size_t first = 0;
    while (first < calls.size() &&
           !(calls[first].name == "draw_sprite_ext" && calls[first].args.at(0).real == 807))
        ++first;
    // These bounds keep first - 1 and first + 10 inside the list; a search that found no layer
    // ends at calls.size() and fails the second one.
    ASSERT_GT(first, 0u);
    ASSERT_LT(first + 10, calls.size());
    EXPECT_EQ(calls[first - 1].name, "shader_set");
    EXPECT_EQ(calls[first + 10].name, "shader_reset");
    TapPause();
    // Following the view would overwrite this x, so finding it unchanged two steps later shows
    // that the update is held.
    SetOf(backdrop, "x", 0);
    Step(2);
    EXPECT_EQ(RealOf(backdrop, "x"), 0);
    EXPECT_EQ(LayerDraws().size(), 10u) << "still drawn";
}

} // namespace
#endif
