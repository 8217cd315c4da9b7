// The boss-rush controller's drawing and the stage's backdrop and record line, in the stage's
// room: the backdrop layer held at depth 700 on the view and the grid tiles at 0.3 of the
// view's position (with the Chinese edition's tile copy); the white cover and the leaving
// fade; the result window's frame opening with `window_size` and its texts and rank pictures
// once open; the pulsing white or grey backdrop behind the stage; and the record line with
// the running time in the arenas or the best record and its rank letter in the start area.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/game/objects/stage/Stage06BackdropStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class Stage06DisplayStage : public Stage06BackdropStage
{
  protected:
    void SetUp() override { BootStage06(); }

    // The last frame's filled view-sized rectangle at (left, top) and the draw alpha set just
    // before it; -1 when no such rectangle was drawn.
    double AlphaOfRectangle(double left, double top, double right, double bottom)
    {
        double alpha = -2, found = -1;
        for (const GameHarnessCall& call : LastFrameCalls({"draw_set_alpha", "draw_rectangle"}))
        {
            if (call.name == "draw_set_alpha") alpha = call.args.at(0).real;
            else if (call.args.at(0).real == left && call.args.at(1).real == top &&
                     call.args.at(2).real == right && call.args.at(3).real == bottom && call.args.at(4).real == 0)
                found = alpha;
        }
        return found;
    }
    // The parts the last frame drew of the result window's frame (sprite 238).
    std::vector<GameHarnessCall> WindowParts()
    {
        std::vector<GameHarnessCall> parts;
        for (const GameHarnessCall& call : LastFrameCalls({"draw_sprite_part_ext"}))
            if (call.args.at(0).real == 238) parts.push_back(call);
        return parts;
    }
    void ReadBackdropView()
    {
        for (const GameHarnessCall& call : LastFrameCalls({"draw_rectangle"}))
            if (call.args.at(2).real - call.args.at(0).real == 1280 && call.args.at(3).real - call.args.at(1).real == 720)
            {
                vx = call.args.at(0).real + 320;
                vy = call.args.at(1).real + 180;
            }
    }
    int32_t MakeBackWhite() { return harness.Create("stage06_back_white", 0, 0); }
    double Sin360(double a) { return RunScript(psl_Script_sin360, a).real; }
    double Cos360(double a) { return RunScript(psl_Script_cos360, a).real; }
};

TEST_F(Stage06DisplayStage, DrawBeginHoldsTheBackdropOnTheViewAndTheGridAtThreeTenthsOfIt)
{
    const double camera = harness.Call("view_get_camera", {0}).real;
    const double cx = harness.Call("camera_get_view_x", {camera}).real;
    const double cy = harness.Call("camera_get_view_y", {camera}).real;
    const double background = harness.Call("layer_get_id", {"Background"}).real;
    const double grid = harness.Call("layer_tilemap_get_id", {harness.Call("layer_get_id", {"tile_map3"})}).real;
    for (const auto& [builtin, target, value] :
         {std::tuple{"layer_depth", background, 700.0}, std::tuple{"layer_x", background, cx},
          std::tuple{"layer_y", background, cy}, std::tuple{"tilemap_x", grid, cx * 0.3},
          std::tuple{"tilemap_y", grid, cy * 0.3}})
    {
        SCOPED_TRACE(builtin);
        const std::vector<GameHarnessCall> calls = LastFrameCalls({builtin});
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].args.at(0).real, target);
        EXPECT_NEAR(calls[0].args.at(1).real, value, 1e-9);
    }
    EXPECT_TRUE(LastFrameCalls({"tilemap_set_at_pixel"}).empty()) << "the English edition copies no tile";

    // The Chinese edition copies the tile at (624, 654) of "tile_map1" to (687, 654), every frame.
    const double front = harness.Call("layer_tilemap_get_id", {harness.Call("layer_get_id", {"tile_map1"})}).real;
    harness.Call("tilemap_set_at_pixel", {front, 5, 624, 654});
    harness.Call("tilemap_set_at_pixel", {front, 0, 687, 654});
    harness.SetGlobal("steam_china", 1);
    for (int frame = 0; frame < 2; ++frame)
    {
        Step();
        EXPECT_EQ(LastFrameCalls({"tilemap_set_at_pixel"}).size(), 1u) << frame;
        EXPECT_EQ(harness.Call("tilemap_get_at_pixel", {front, 687, 654}).real, 5) << frame;
    }
}

TEST_F(Stage06DisplayStage, TheWhiteCoverAndTheLeavingFadeFollowTheirLevels)
{
    struct
    {
        double white;
        double alpha; // -1: no cover
    } const covers[] = {{0, -1}, {-5, -1}, {50, 0.5}, {100, 1}, {150, 1}};
    for (const auto& c : covers)
    {
        SCOPED_TRACE(c.white);
        // Outside a run the controller's step lowers a cover above 0 by 1 before the frame is
        // drawn: the cover is set one above the level the frame shows.
        SetTask("bosslash_white", c.white > 0 ? c.white + 1 : c.white);
        Step();
        EXPECT_EQ(harness.Get("stage06_task", "bosslash_white").real, c.white);
        EXPECT_EQ(AlphaOfRectangle(vx, vy, vx + 640, vy + 360), c.alpha);
    }
    SetTask("bosslash_white", 0);

    // The leaving fade covers the whole screen in white over the GUI. While the player leaves
    // the controller's step raises it by 0.5 before the frame is drawn.
    SetTask("trans_count", 49.5);
    SetTask("transport", 1);
    Step();
    EXPECT_EQ(harness.Get("stage06_task", "trans_count").real, 50);
    // The calls of the frame from its white colour, its alpha, the screen-wide rectangle and
    // the alpha back to 1 (the stage's own fade draws the same rectangle in its own colours).
    const auto calls = FirstArgs({"draw_set_colour", "draw_set_alpha", "draw_rectangle"});
    const std::vector<Stage06DrawCall> fade = {
        {"draw_set_colour", WHITE}, {"draw_set_alpha", 0.5}, {"draw_rectangle", -1}, {"draw_set_alpha", 1}};
    EXPECT_NE(std::search(calls.begin(), calls.end(), fade.begin(), fade.end()), calls.end());
}

TEST_F(Stage06DisplayStage, TheResultWindowOpensWithItsSizeAndShowsTheRunOnceFullyOpen)
{
    SetTask("time_count", 3723);
    SetBest("#");
    SetTask("window_size", 0.5);
    Step();
    EXPECT_TRUE(WindowParts().empty()) << "no window while the result is not open";

    // While the window is up the controller's results section opens it by 0.05 before the
    // frame is drawn: 0.45 is drawn as 0.5.
    SetTask("window_size", 0.45);
    SetTask("result_open", 1);
    Step();
    EXPECT_EQ(harness.Get("stage06_task", "window_size").real, 0.5);
    std::vector<GameHarnessCall> parts = WindowParts();
    ASSERT_FALSE(parts.empty());
    EXPECT_EQ(parts[0].args.at(6).real, vx - 16);
    EXPECT_EQ(parts[0].args.at(7).real, vy + 180 - 32);
    EXPECT_TRUE(DrawnTexts(vx + 320, vy + 134).empty()) << "no texts while the window opens";
    EXPECT_EQ(Best(), "#") << "the best record is not read before the window is open";

    // 0.999995 counts as open.
    SetTask("window_size", 0.999995);
    Step();
    EXPECT_EQ(WindowParts().size(), parts.size());
    EXPECT_EQ(DrawnTexts(vx + 320, vy + 134), std::vector<std::string>{"SUCCESS!"});
    EXPECT_EQ(DrawnTexts(vx + 320, vy + 158), std::vector<std::string>{"TIME = 01.02.05 RANK =     "});
    EXPECT_EQ(DrawnTexts(vx + 320, vy + 182), std::vector<std::string>{"BEST RECORD = 00.00.00"});
    EXPECT_EQ(Best(), "0") << "an unset best record is written as 0";
    const auto font = LastFrameCalls({"draw_set_font"});
    ASSERT_FALSE(font.empty());
    EXPECT_EQ(font.back().args.at(0).real, GlobalReal("font7"));

    // The rank mark and picture of the run's rank, and the Chinese edition's texts.
    struct
    {
        bool china;
        double time;
        const char* best;
        std::vector<std::string> texts;
        double mark, markX, picture, rank;
    } const cases[] = {
        {false, 3723, "0", {"SUCCESS!", "TIME = 01.02.05 RANK =     ", "BEST RECORD = 00.00.00"}, 168, 389, 170, 0},
        {true, 30000, "25000", {"成功了!", "时间=08.20.00 排名=  ", "最佳成绩=06.56.66"}, 169, 409, 171, 3},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.time);
        harness.SetGlobal("steam_china", c.china ? 1 : 0);
        SetTask("time_count", c.time);
        SetBest(c.best);
        Step();
        std::vector<std::string> texts;
        for (double y : {134, 158, 182})
            for (const std::string& text : DrawnTexts(vx + 320, vy + y)) texts.push_back(text);
        EXPECT_EQ(texts, c.texts);
        const std::vector<GameHarnessCall> mark = SpriteDraws(c.mark), picture = SpriteDraws(c.picture);
        ASSERT_EQ(mark.size(), 1u);
        ASSERT_EQ(picture.size(), 1u);
        EXPECT_EQ(mark[0].args.at(1).real, c.rank);
        EXPECT_EQ(mark[0].args.at(2).real, vx + c.markX);
        EXPECT_EQ(mark[0].args.at(3).real, vy + 161);
        EXPECT_EQ(picture[0].args.at(1).real, c.rank);
        EXPECT_EQ(picture[0].args.at(2).real, vx + 320);
        EXPECT_EQ(picture[0].args.at(3).real, vy + 206);
    }
}

TEST_F(Stage06DisplayStage, TheRecordLineShowsTheRunningTimeInTheArenas)
{
    MakeBackWhite();
    SetTask("frame_x", 1);
    struct
    {
        double time;
        const char* text;
    } const cases[] = {{0, "00.00.00"},     {59, "00.00.98"},     {60, "00.01.00"},
                       {3723, "01.02.05"},  {21599, "05.59.98"},  {21600, "06.00.00"},
                       {360000, "00.00.00"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.time);
        SetTask("time_count", c.time);
        Step();
        EXPECT_EQ(DrawnTexts(vx + 320, vy + 330), std::vector<std::string>{std::string("TIME = ") + c.text});
    }
    // Black text at the pulse's alpha, then white and full alpha again.
    const double pulse = 0.5 + 0.1 * Cos360(harness.Get("stage06_back_white", "alpha").real);
    const auto calls = FirstArgs({"draw_set_alpha", "draw_set_colour", "draw_text"});
    size_t at = calls.size();
    for (size_t i = 0; i < calls.size(); ++i)
        if (calls[i].first == "draw_text" && calls[i].second == vx + 320) at = i;
    ASSERT_GE(at, 2u);
    ASSERT_LT(at + 3, calls.size());
    EXPECT_EQ(calls[at - 2].first, "draw_set_alpha");
    EXPECT_NEAR(calls[at - 2].second, pulse, 1e-12);
    EXPECT_EQ(calls[at - 1], Stage06DrawCall("draw_set_colour", 0));
    EXPECT_EQ(calls[at + 1], Stage06DrawCall("draw_set_colour", WHITE));
    EXPECT_EQ(calls[at + 2], Stage06DrawCall("draw_set_alpha", 1));

    harness.SetGlobal("steam_china", 1);
    SetTask("time_count", 3723);
    Step();
    EXPECT_EQ(DrawnTexts(vx + 320, vy + 330), std::vector<std::string>{"时间=01.02.05"});
}

TEST_F(Stage06DisplayStage, TheRecordLineShowsTheBestRecordAndItsRankInTheStartArea)
{
    MakeBackWhite();
    SetTask("frame_x", 0.5); // below 1: still the start area
    SetTask("time_count", 100);
    struct
    {
        bool china;
        const char* best;
        std::vector<std::string> texts;
        const char* kept;
    } const cases[] = {
        {false, "#", {}, "0"},
        {false, "0", {}, "0"},
        {false, "21599", {"BEST RECORD = 05.59.98 RANK = S"}, "21599"},
        {false, "21600", {"BEST RECORD = 06.00.00 RANK = A"}, "21600"},
        {false, "79200", {"BEST RECORD = 22.00.00 RANK = G"}, "79200"},
        {true, "21599", {"最佳成绩=05.59.98 排名=超"}, "21599"},
        {true, "30000", {"最佳成绩=08.20.00 排名=丙"}, "30000"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.best);
        harness.SetGlobal("steam_china", c.china ? 1 : 0);
        SetBest(c.best);
        Step();
        EXPECT_EQ(DrawnTexts(vx + 320, vy + 330), c.texts);
        EXPECT_EQ(Best(), c.kept);
    }
}

TEST_F(Stage06DisplayStage, TheBackdropPulsesWhiteOrGreyAndItsCounterStopsOnlyWhilePaused)
{
    const int32_t backdrop = MakeBackWhite();
    SetBest("21599");
    Step();
    EXPECT_EQ(RealOf(backdrop, "depth"), 730);
    EXPECT_EQ(RealOf(backdrop, "alpha"), 1);
    struct
    {
        double frame;
        double colour;
    } const looks[] = {{0, WHITE}, {0.5, WHITE}, {1, 64 + 64 * 256 + 64 * 65536}, {6, 64 + 64 * 256 + 64 * 65536}};
    for (const auto& look : looks)
    {
        SCOPED_TRACE(look.frame);
        SetTask("frame_x", look.frame);
        Step();
        const double counter = RealOf(backdrop, "alpha");
        EXPECT_NEAR(AlphaOfRectangle(vx - 320, vy - 180, vx + 960, vy + 540), 0.8 + 0.18 * Sin360(counter), 1e-12);
        const auto calls = FirstArgs({"draw_set_colour", "draw_set_alpha", "draw_rectangle"});
        size_t at = 0;
        for (size_t i = 0; i < calls.size(); ++i)
            if (calls[i] == Stage06DrawCall("draw_rectangle", vx - 320)) at = i;
        ASSERT_GE(at, 2u);
        EXPECT_EQ(calls[at - 2], Stage06DrawCall("draw_set_colour", look.colour));
        EXPECT_EQ(calls.at(at + 2), Stage06DrawCall("draw_set_colour", WHITE));
    }

    // The time stop does not hold the counter.
    SetTask("frame_x", 0);
    StopTimeOnStage06();
    const double stopped = RealOf(backdrop, "alpha");
    Step(2);
    EXPECT_EQ(RealOf(backdrop, "alpha"), stopped + 2);

    // Paused: the counter holds, the backdrop keeps its alpha and the line is left out.
    TapPause();
    ASSERT_TRUE(Paused());
    const double held = RealOf(backdrop, "alpha");
    Step(3);
    EXPECT_EQ(RealOf(backdrop, "alpha"), held);
    // The time stop's camera may still move the view: the frame's corner is taken from the
    // backdrop, which reaches half a view past it on every side.
    ReadBackdropView();
    EXPECT_NEAR(AlphaOfRectangle(vx - 320, vy - 180, vx + 960, vy + 540), 0.8 + 0.18 * Sin360(held), 1e-12);
    EXPECT_TRUE(DrawnTexts(vx + 320, vy + 330).empty());
    for (const GameHarnessCall& call : LastFrameCalls({"draw_text"}))
        EXPECT_NE(call.args.at(2).text, "BEST RECORD = 05.59.98 RANK = S") << "not drawn anywhere";
    TapPause();
    ASSERT_FALSE(Paused());
    ReadBackdropView();
    EXPECT_EQ(DrawnTexts(vx + 320, vy + 330), std::vector<std::string>{"BEST RECORD = 05.59.98 RANK = S"});
}
} // namespace
#endif
