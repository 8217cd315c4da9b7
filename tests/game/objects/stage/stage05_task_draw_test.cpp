// Stage 05's controller drawing, in stage 05's room: the backdrop held at the view and the
// far tiles at a fifth of its x and 0.85 of its y; the far tile layer shown only in its
// world-map cells; the closing fade drawn from `white_count`, black over the wash after 300.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/support/TestStage00Looks.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class Stage05LooksStage : public Stage00LooksStage
{
  protected:
    static constexpr int32_t STAGE05_ROOM = 10;
    void SetUp() override
    {
        BootLooks(STAGE05_ROOM);
        if (HasFatalFailure()) return;
        harness.Record("layer_set_visible");
        Step();
    }
    // The world-map cell the pause map finds for the player, moved by shifting the stage's
    // origin on the map (the player stays where she stands); one step run.
    void StepInCell(double column, double row)
    {
        const double startX = harness.Get("stage05_task", "stage_start_x").real;
        const double startY = harness.Get("stage05_task", "stage_start_y").real;
        harness.Set("stage05_task", "stage_start_x",
                    startX + column - harness.Get("scroll", "map_point_x").real);
        harness.Set("stage05_task", "stage_start_y",
                    startY + row - harness.Get("scroll", "map_point_y").real);
        Step();
        ASSERT_EQ(harness.Get("scroll", "map_point_x").real, column);
        ASSERT_EQ(harness.Get("scroll", "map_point_y").real, row);
    }
    double FarLayer() { return harness.Call("layer_get_id", {"tile_map3"}).real; }
};

TEST_F(Stage05LooksStage, TheBackdropStaysAtTheViewAndTheFarTilesScrollAtTheirOwnRate)
{
    const double camera = harness.Call("view_get_camera", {0}).real;
    const double vx = harness.Call("camera_get_view_x", {camera}).real;
    const double vy = harness.Call("camera_get_view_y", {camera}).real;
    const double background = harness.Call("layer_get_id", {"Background"}).real;
    const double tiles = harness.Call("layer_tilemap_get_id", {FarLayer()}).real;
    for (const auto& [builtin, target, value] :
         {std::tuple{"layer_x", background, vx}, std::tuple{"layer_y", background, vy},
          std::tuple{"tilemap_x", tiles, vx * 0.2}, std::tuple{"tilemap_y", tiles, vy * 0.85}})
    {
        SCOPED_TRACE(builtin);
        const std::vector<GameHarnessCall> moves = LastFrameCalls({builtin});
        ASSERT_EQ(moves.size(), 1u);
        EXPECT_EQ(moves[0].args.at(0).real, target);
        EXPECT_NEAR(moves[0].args.at(1).real, value, 1e-9);
    }
}

TEST_F(Stage05LooksStage, TheFarTileLayerShowsOnlyInItsWorldMapCells)
{
    struct
    {
        double column, row;
        int visible; // -1: no call, the layer is left as it was
    } const cases[] = {{12, 1, 1}, {16, 1, 0}, {16, 2, 1}, {17, 3, 1}, {18, 3, 0},
                       {12, 4, 0}, {12, 7, 0}, {10, 1, 1}, {9, 2, 0},  {12, 0, -1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.column) + ", " + std::to_string(c.row));
        StepInCell(c.column, c.row);
        const std::vector<GameHarnessCall> calls = LastFrameCalls({"layer_set_visible"});
        if (c.visible < 0)
        {
            EXPECT_TRUE(calls.empty());
            continue;
        }
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].args.at(0).real, FarLayer());
        EXPECT_EQ(calls[0].args.at(1).real, c.visible);
    }
}

TEST_F(Stage05LooksStage, TheClosingFadeGrowsWithWhiteCountAndTurnsBlackAfter300)
{
    // The fade's calls from the alpha before its first rectangle: (built-in, first argument),
    // a rectangle given as its left edge.
    using Calls = std::vector<std::pair<std::string, double>>;
    const double vx = HudReal("xx");
    struct
    {
        double count;
        Calls calls;
    } const cases[] = {
        {0, {}},
        {100, {{"draw_set_alpha", 0.5}, {"draw_rectangle", vx}, {"draw_set_alpha", 1}}},
        {250, {{"draw_set_alpha", 1}, {"draw_rectangle", vx}, {"draw_set_alpha", 1}}},
        {300, {{"draw_set_alpha", 1}, {"draw_rectangle", vx}, {"draw_set_alpha", 1}}},
        {400,
         {{"draw_set_alpha", 1},
          {"draw_rectangle", vx},
          {"draw_set_alpha", 1},
          {"draw_set_alpha", 0.5},
          {"draw_set_colour", 0},
          {"draw_rectangle", vx},
          {"draw_set_alpha", 1},
          {"draw_set_colour", 16777215}}},
        {600,
         {{"draw_set_alpha", 1},
          {"draw_rectangle", vx},
          {"draw_set_alpha", 1},
          {"draw_set_alpha", 1},
          {"draw_set_colour", 0},
          {"draw_rectangle", vx},
          {"draw_set_alpha", 1},
          {"draw_set_colour", 16777215}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.count);
        harness.Set("stage05_task", "white_count", c.count);
        Step();
        // The view sways up and down with the stage's counter: the fade covers it where it is.
        const double vy = HudReal("yy");
        const std::vector<GameHarnessCall> calls =
            LastFrameCalls({"draw_set_alpha", "draw_set_colour", "draw_rectangle"});
        size_t first = calls.size();
        for (size_t i = 1; i < calls.size(); ++i)
        {
            const GameHarnessCall& call = calls[i];
            if (call.name == "draw_rectangle" && call.args.at(0).real == vx && call.args.at(1).real == vy &&
                call.args.at(2).real == vx + 640 && call.args.at(3).real == vy + 360 &&
                call.args.at(4).real == 0)
            {
                first = i - 1;
                break;
            }
        }
        if (c.calls.empty())
        {
            EXPECT_EQ(first, calls.size()) << "no fade at 0";
        }
        Calls seen;
        for (size_t i = first; i < calls.size() && seen.size() < c.calls.size(); ++i)
            seen.emplace_back(calls[i].name, calls[i].args.at(0).real);
        EXPECT_EQ(seen, c.calls);
    }
}

} // namespace
#endif
