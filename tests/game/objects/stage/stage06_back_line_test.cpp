// The boss-rush stage's line backdrops in the stage's room: a cell starts on a random grid
// cell and phase, fades sprite 820 in and out at its cell of the "tile_map3" grid (image 1
// before the rush, 0 in it; the fade slowed by slow motion), and comes back towards the view
// one period a step; a walker starts on a grid point, runs 2 pixels a step along its heading,
// turns only on grid points, trails up to 37 points drawn as fading lines (black before the
// rush, white in it) and wraps like the cell. Pause and time stop hold both; both keep drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/game/objects/stage/Stage06BackdropStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class Stage06BackLineStage : public Stage06BackdropStage
{
  protected:
    void SetUp() override
    {
        BootStage06();
        if (HasFatalFailure()) return;
        // Only the pieces a test makes itself draw.
        for (const char* object : {"stage06_back_line", "stage06_back_line2"})
            for (int32_t id : Instances(object)) harness.Destroy(id);
        // The player lands and the camera settles before the tests look at the view.
        double lastY = -1;
        harness.RunUntil(
            [&] {
                const double y = HudReal("yy");
                const bool still = y == lastY;
                lastY = y;
                return still;
            },
            120, "the view at rest");
        ReadView();
        ReadGrid();
    }
    // The grid's origin: where the last frame put the "tile_map3" tiles.
    void ReadGrid()
    {
        const double tiles = harness.Call("layer_tilemap_get_id", {"tile_map3"}).real;
        tx = harness.Call("tilemap_get_x", {tiles}).real;
        ty = harness.Call("tilemap_get_y", {tiles}).real;
    }
    // A piece made as the controller makes it, then placed (as its first draw would place it)
    // inside the view's window.
    int32_t Make(const char* object)
    {
        const int32_t id = harness.Create(object, 0, 0, 720);
        SetOf(id, "x", vx + 100);
        SetOf(id, "y", vy + 100);
        return id;
    }
    std::vector<GameHarnessCall> CellDraws() { return SpriteDraws(820); }
    std::vector<GameHarnessCall> Lines() { return LastFrameCalls({"draw_line"}); }
    double Sin360(double a) { return RunScript(psl_Script_sin360, a).real; }
    double tx = 0, ty = 0;
};

TEST_F(Stage06BackLineStage, ACellFadesAtItsGridCellAndChangesItsImageOnceTheRushBegins)
{
    for (int i = 0; i < 20; ++i)
    {
        const int32_t id = harness.Create("stage06_back_line", 0, 0, 720);
        const double column = RealOf(id, "x_pos"), row = RealOf(id, "y_pos"), phase = RealOf(id, "random_alpha");
        EXPECT_EQ(column, std::floor(column));
        EXPECT_TRUE(column >= 0 && column <= 29) << column;
        EXPECT_EQ(row, std::floor(row));
        EXPECT_TRUE(row >= 0 && row <= 14) << row;
        EXPECT_TRUE(phase >= 0 && phase < 360) << phase;
        EXPECT_EQ(RealOf(id, "x_span"), 0);
        EXPECT_EQ(RealOf(id, "y_span"), 0);
        harness.Destroy(id);
    }

    const int32_t cell = Make("stage06_back_line");
    SetOf(cell, "x_pos", 10);
    SetOf(cell, "y_pos", 5);
    // One period right and down of the grid's origin: its cell (10, 5) lies in the window.
    SetOf(cell, "x_span", 1);
    SetOf(cell, "y_span", 1);
    const double cellX = 240 + 720, cellY = 120 + 408;
    ASSERT_TRUE(tx + cellX >= vx - 52 && tx + cellX <= vx + 668);
    ASSERT_TRUE(ty + cellY >= vy - 36 && ty + cellY <= vy + 372);
    struct
    {
        double phase, slow, frame;
        double phaseAfter, image;
    } const cases[] = {
        {90, 1, 0, 90.5, 1},    {90, 0.5, 0, 90.25, 1}, {10, 1, 1, 10.5, 0},
        {270, 1, 6, 270.5, 0},  {200, 1, 0.5, 200.5, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.phase);
        SetOf(cell, "random_alpha", c.phase);
        harness.SetGlobal("slow_speed", c.slow);
        SetTask("frame_x", c.frame);
        Step();
        ReadGrid();
        EXPECT_EQ(RealOf(cell, "random_alpha"), c.phaseAfter);
        const std::vector<GameHarnessCall> draws = CellDraws();
        ASSERT_EQ(draws.size(), 1u);
        const std::vector<GameHarnessValue>& a = draws[0].args;
        EXPECT_EQ(a.at(1).real, c.image);
        EXPECT_EQ(a.at(2).real, tx + cellX);
        EXPECT_EQ(a.at(3).real, ty + cellY);
        EXPECT_EQ(a.at(4).real, 1);
        EXPECT_EQ(a.at(5).real, 1);
        EXPECT_EQ(a.at(6).real, 0);
        EXPECT_EQ(a.at(7).real, WHITE);
        EXPECT_NEAR(a.at(8).real, std::max(0.0, 0.25 * Sin360(c.phaseAfter)), 1e-12);
        EXPECT_NEAR(RealOf(cell, "x"), tx + cellX, 1e-4);
        EXPECT_NEAR(RealOf(cell, "y"), ty + cellY, 1e-4);
        EXPECT_EQ(RealOf(cell, "image_speed"), 0);
    }
}

TEST_F(Stage06BackLineStage, PiecesFarFromTheViewComeBackOnePeriodAStep)
{
    struct
    {
        const char* object;
        const char* span;
        double start;
        double periodX, periodY;
        double left, right, top, bottom;
    } const cases[] = {
        {"stage06_back_line", "x_span", -4, 720, 408, -52, 668, -36, 372},
        {"stage06_back_line", "y_span", 5, 720, 408, -52, 668, -36, 372},
        {"stage06_back_line2", "x_span", 4, 768, 504, -84, 700, -84, 420},
        {"stage06_back_line2", "y_span", -4, 768, 504, -84, 700, -84, 420},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.object) + " " + c.span);
        const int32_t id = Make(c.object);
        SetOf(id, c.span, c.start);
        Step(); // the first draw puts it far away
        double span = RealOf(id, c.span);
        EXPECT_EQ(span, c.start);
        for (int step = 0; step < 8; ++step)
        {
            const double x = RealOf(id, "x") - vx, y = RealOf(id, "y") - vy;
            const bool xin = x >= c.left && x <= c.right, yin = y >= c.top && y <= c.bottom;
            Step();
            const double now = RealOf(id, c.span);
            const bool inside = std::string(c.span) == "x_span" ? xin : yin;
            if (inside) EXPECT_EQ(now, span) << "a piece inside its window stays";
            else EXPECT_EQ(std::abs(now - span), 1) << "one period a step";
            span = now;
        }
        const double x = RealOf(id, "x") - vx, y = RealOf(id, "y") - vy;
        EXPECT_TRUE(x >= c.left && x <= c.right) << x;
        EXPECT_TRUE(y >= c.top && y <= c.bottom) << y;
        harness.Destroy(id);
    }
}

TEST_F(Stage06BackLineStage, AWalkerRunsTheGridTurnsOnGridPointsAndTrailsFadingLines)
{
    for (int i = 0; i < 20; ++i)
    {
        const int32_t id = harness.Create("stage06_back_line2", 0, 0, 720);
        const double x = RealOf(id, "temp_x"), y = RealOf(id, "temp_y"), dir = RealOf(id, "temp_dir");
        EXPECT_TRUE(std::fmod(x, 24) == 0 && x >= 0 && x <= 696) << x;
        EXPECT_TRUE(std::fmod(y, 24) == 0 && y >= 0 && y <= 336) << y;
        EXPECT_TRUE(dir == 0 || dir == 1 || dir == 2 || dir == 3) << dir;
        EXPECT_EQ(RealOf(id, "temp_len"), 0);
        harness.Destroy(id);
    }

    const int32_t walker = Make("stage06_back_line2");
    SetOf(walker, "temp_x", 240);
    SetOf(walker, "temp_y", 120);
    SetOf(walker, "temp_dir", 1);
    harness.SetGlobal("slow_speed", 0.5); // the walker keeps its speed
    Step();
    ReadGrid();
    EXPECT_EQ(RealOf(walker, "temp_x"), 242);
    EXPECT_NEAR(RealOf(walker, "temp_y"), 120, 1e-9);
    EXPECT_EQ(RealOf(walker, "temp_len"), 2);
    // The trail still holds its start point (0, 0): one line joins the walker to it.
    std::vector<GameHarnessCall> lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].args.at(0).real, tx + 242);
    EXPECT_NEAR(lines[0].args.at(1).real, ty + 120, 1e-9);
    EXPECT_EQ(lines[0].args.at(2).real, tx);
    EXPECT_EQ(lines[0].args.at(3).real, ty);
    EXPECT_NEAR(RealOf(walker, "x"), tx + 242, 1e-4);

    // Straight on to the next grid point, where it may turn a quarter either way.
    Step(11);
    EXPECT_EQ(RealOf(walker, "temp_x"), 264);
    EXPECT_EQ(RealOf(walker, "temp_len"), 0);
    const double turned = RealOf(walker, "temp_dir");
    EXPECT_TRUE(turned == 0 || turned == 1 || turned == 2) << turned;

    // The trail fills to 37 points: 36 lines, the newest at 0.25 fading by 0.25 / 37 each.
    Step(30);
    lines = Lines();
    ASSERT_EQ(lines.size(), 36u);
    // The alpha set before each line.
    std::vector<double> seen;
    double alpha = -1;
    for (const GameHarnessCall& call : LastFrameCalls({"draw_set_alpha", "draw_line"}))
        if (call.name == "draw_set_alpha") alpha = call.args.at(0).real;
        else seen.push_back(alpha);
    ASSERT_EQ(seen.size(), 36u);
    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_NEAR(seen[i], 0.25 - i * (0.25 / 37), 1e-12) << i;
    EXPECT_NEAR(lines[0].args.at(0).real, RealOf(walker, "x"), 1e-4);
    EXPECT_NEAR(lines[0].args.at(1).real, RealOf(walker, "y"), 1e-4);
    for (size_t i = 0; i + 1 < lines.size(); ++i)
    {
        EXPECT_EQ(lines[i].args.at(2).real, lines[i + 1].args.at(0).real) << i;
        EXPECT_EQ(lines[i].args.at(3).real, lines[i + 1].args.at(1).real) << i;
        EXPECT_NEAR(std::abs(lines[i].args.at(2).real - lines[i].args.at(0).real) +
                        std::abs(lines[i].args.at(3).real - lines[i].args.at(1).real),
                    2, 1e-9)
            << "segments of one 2-pixel move each";
    }

    // Black trails before the rush, white once it has begun; white and full alpha after.
    for (const auto& [frame, colour] : {std::pair{0.0, 0.0}, std::pair{1.0, WHITE}})
    {
        SetTask("frame_x", frame);
        Step();
        const auto calls = FirstArgs({"draw_set_colour", "draw_set_alpha", "draw_line"});
        size_t first = calls.size(), last = 0;
        for (size_t i = 0; i < calls.size(); ++i)
            if (calls[i].first == "draw_line")
            {
                first = std::min(first, i);
                last = i;
            }
        ASSERT_GE(first, 2u);
        EXPECT_EQ(calls[first - 2], Stage06DrawCall("draw_set_colour", colour));
        EXPECT_EQ(calls.at(last + 1), Stage06DrawCall("draw_set_colour", WHITE));
        EXPECT_EQ(calls.at(last + 2), Stage06DrawCall("draw_set_alpha", 1));
    }
}

TEST_F(Stage06BackLineStage, AHeadingActsAsItsRemainderOfFourQuarterTurns)
{
    const int32_t walker = Make("stage06_back_line2");
    struct
    {
        double dir, dx, dy;
    } const cases[] = {{0, 0, 2}, {1, 2, 0}, {2, 0, -2}, {3, -2, 0}, {-1, -2, 0}, {5, 2, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.dir);
        SetOf(walker, "temp_x", 240);
        SetOf(walker, "temp_y", 120);
        SetOf(walker, "temp_len", 0);
        SetOf(walker, "temp_dir", c.dir);
        Step();
        EXPECT_NEAR(RealOf(walker, "temp_x"), 240 + c.dx, 1e-9);
        EXPECT_NEAR(RealOf(walker, "temp_y"), 120 + c.dy, 1e-9);
        EXPECT_EQ(RealOf(walker, "temp_dir"), c.dir) << "no turn between grid points";
    }
}

TEST_F(Stage06BackLineStage, PauseAndTimeStopHoldThePiecesWhileTheyKeepDrawing)
{
    const int32_t cell = Make("stage06_back_line");
    const int32_t walker = Make("stage06_back_line2");
    SetOf(cell, "random_alpha", 45);
    Step();
    auto hold = [&](const char* what) {
        SCOPED_TRACE(what);
        const double phase = RealOf(cell, "random_alpha"), span = RealOf(cell, "x_span");
        const double wx = RealOf(walker, "temp_x"), wy = RealOf(walker, "temp_y");
        const size_t lines = Lines().size();
        SetOf(cell, "x_span", span - 3); // far to the left of the view: it would come back
        Step(3);
        EXPECT_EQ(RealOf(cell, "random_alpha"), phase);
        EXPECT_EQ(RealOf(cell, "x_span"), span - 3);
        EXPECT_EQ(RealOf(walker, "temp_x"), wx);
        EXPECT_EQ(RealOf(walker, "temp_y"), wy);
        EXPECT_EQ(CellDraws().size(), 1u);
        EXPECT_EQ(Lines().size(), lines);
        SetOf(cell, "x_span", span);
    };
    Step(3); // a trail of several points
    TapPause();
    ASSERT_TRUE(Paused());
    hold("paused");
    TapPause();
    ASSERT_FALSE(Paused());
    StopTimeOnStage06();
    hold("time stopped");
}
// The test stage, which has no boss-rush controller: its arena number reads as 0.
class Stage06BackLineAloneStage : public Stage06BackdropStage
{
  protected:
    void SetUp() override
    {
        BootLooks();
        if (HasFatalFailure()) return;
        for (const char* builtin : {"draw_line", "draw_text"}) ASSERT_TRUE(harness.Record(builtin)) << builtin;
        Step();
        ReadView();
    }
};

TEST_F(Stage06BackLineAloneStage, WithoutTheControllerThePiecesKeepTheirLookBeforeTheRush)
{
    ASSERT_EQ(harness.FirstInstance("stage06_task"), NOONE);
    const int32_t cell = harness.Create("stage06_back_line", vx + 100, vy + 100, 720);
    harness.Create("stage06_back_line2", vx + 100, vy + 100, 720);
    harness.Create("stage06_back_white", 0, 0);
    SetBest("21599");
    Step(2);
    ReadView();
    EXPECT_EQ(RealOf(cell, "image_index"), 1);
    const auto calls = FirstArgs({"draw_set_colour", "draw_line"});
    const auto first = std::find_if(calls.begin(), calls.end(), [](const Stage06DrawCall& call) {
        return call.first == "draw_line";
    });
    ASSERT_NE(first, calls.end());
    ASSERT_NE(first, calls.begin());
    EXPECT_EQ(*(first - 1), Stage06DrawCall("draw_set_colour", 0)) << "black trails";
    EXPECT_EQ(DrawnTexts(vx + 320, vy + 330), std::vector<std::string>{"BEST RECORD = 05.59.98 RANK = S"});
}
} // namespace
#endif
