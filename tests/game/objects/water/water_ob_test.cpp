// The pool on the test stage: the forcing the player's fall writes and how it fades and
// spreads, the points' springs, the player marked under water, the view test, the surface's
// points and picture size, the row of pieces a time stop lays, and the pool's picture.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Files/Object/Instance_Class.h"
#include "game/runtime/Game_Runtime.h"
#include "game/shapes/WaterSurface.h"
#include "tests/game/objects/water/WaterStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// The pool the standing player is 63 px deep in, and one to the right of her with nobody in it.
constexpr double POOL_PLAYER_X = 704, POOL_PLAYER_Y = 928;
// At a scale of 2 this pool covers x 1000 to 1128, clear of the player's pool, which ends at 960,
// so its points move only when a test disturbs them.
constexpr double POOL_STILL_X = 1000, POOL_STILL_Y = 900;

// Gives the tests two pools at once, one that marks the player and one left calm, and writes
// single points of a pool's arrays. The array names a variable: heights, speeds and forcings are
// separate arrays with the same numbering of points.
class WaterPoolStage : public WaterStage
{
  protected:
    void BootPools(const std::vector<std::string>& record = {})
    {
        // The order matters: the pools are told apart by their index in made, the player's first
        // and the calm one second.
        BootWater({{"water_ob", POOL_PLAYER_X, POOL_PLAYER_Y, 4, 1}, {"water_ob", POOL_STILL_X, POOL_STILL_Y, 2, 1}},
                  record);
    }
    // at() throws when the pools were not booted, so a test that uses BootWater directly has to
    // take its own pool from made instead.
    int32_t PlayerPool() { return made.at(0); }
    int32_t StillPool() { return made.at(1); }
    CInstance* PoolInstance(int32_t pool) { return Instance_FindByID(pool); }
    void SetPoint(int32_t pool, GameVariable var, int k, double value)
    {
        // A missing pool ends only this helper, not the test that called it.
        CInstance* instance = PoolInstance(pool);
        ASSERT_NE(instance, nullptr);
        Game_SetElement(Game_Var(instance, var), k, value);
    }
};

TEST_F(WaterPoolStage, FallingInWritesHalfTheFallUnderThePlayerAndItSpreadsAndFades)
{
    BootPools();
    Place(POOL_STILL_X + 50, POOL_STILL_Y - 80); // in the air above the still pool
    const int32_t pool = StillPool();
    // The wait ends in the very step that first notices her, when the forcing has been written and
    // spread once but not yet faded.
    ASSERT_TRUE(harness.RunUntil([&] { return RealOf(pool, "on_player") == 1; }, 60, "the fall into the pool"));
    const double fall = PlayerReal("gravity_C");
    ASSERT_GT(fall, 1);
    // Points lie 4 px apart and the position is cut down to a whole point: 50 px into the pool is
    // 12.5, so point 12.
    const size_t k = static_cast<size_t>((PlayerX() - POOL_STILL_X) / 4);
    std::vector<double> p = Points(pool, VAR_suimen_power);
    EXPECT_DOUBLE_EQ(p[k], 0.5 * fall);
    EXPECT_DOUBLE_EQ(p[k - 1], 0.99 * 0.5 * fall) << "spread in the same step";
    EXPECT_DOUBLE_EQ(p[k + 1], 0.99 * 0.5 * fall);
    // Spreading reaches one point further a step, so two points away there is still nothing.
    EXPECT_EQ(p[k - 2], 0);
    Step();
    // The existing forcing loses 2 % first and the faded value is what spreads, which is why the
    // outer points carry both 0.98 and a second 0.99.
    p = Points(pool, VAR_suimen_power);
    // At a fall of 6: 3 and 2.97, then 2.94, 2.9106 and 2.881494 one point further.
    EXPECT_NEAR(p[k], 0.98 * 0.5 * fall, 1e-12);
    EXPECT_NEAR(p[k + 1], 0.98 * 0.99 * 0.5 * fall, 1e-12);
    EXPECT_NEAR(p[k + 2], 0.99 * 0.98 * 0.99 * 0.5 * fall, 1e-12);
    EXPECT_NEAR(p[k - 2], 0.99 * 0.98 * 0.99 * 0.5 * fall, 1e-12);
}

TEST_F(WaterPoolStage, AStirOfTheContractIsReplacedFadedSpreadAndATinyOneGoesNowhere)
{
    BootPools();
    const int32_t pool = StillPool();
    // The points are far enough apart that one step of spreading from 10 cannot reach 19 to 21,
    // where the tiny forcing is watched.
    Game_WaterStir(pool, 10, 3);
    Game_WaterStir(pool, 20, 0.000005);
    Game_WaterStir(pool, -1, 9);                 // written nowhere
    Game_WaterStir(pool, std::nan(""), 9);       // nor this
    // Read before any step, so these are the values as written, with no fading or spreading in
    // them.
    std::vector<double> p = Points(pool, VAR_suimen_power);
    // Two units give N = 32, and the points run from 0 to N with both ends counted.
    ASSERT_EQ(p.size(), 33u) << "N = 16 * xscale";
    EXPECT_EQ(p[10], 3);
    EXPECT_EQ(p[0], 0);
    Step();
    p = Points(pool, VAR_suimen_power);
    EXPECT_NEAR(p[10], 2.94, 1e-12);
    EXPECT_NEAR(p[9], 2.9106, 1e-12);
    EXPECT_NEAR(p[11], 2.9106, 1e-12);
    // 0.000005 loses its 2 % like any other forcing and becomes 0.0000049; being tiny stops it
    // from spreading, not from fading.
    EXPECT_NEAR(p[20], 0.0000049, 1e-15);
    EXPECT_EQ(p[19], 0) << "a forcing within 0.00001 of 0 does not spread";
    EXPECT_EQ(p[21], 0);
    // Past the last point the surface only lengthens.
    Game_WaterStir(pool, 37, 5);
    Step();
    p = Points(pool, VAR_suimen_power);
    // Writing index 37 stretches the array to 38 entries, but the pool still works on its own 33,
    // so the value there stays 5 without fading.
    ASSERT_EQ(p.size(), 38u);
    EXPECT_EQ(p[37], 5);
    EXPECT_EQ(Points(pool, VAR_suimen_array)[32], 0) << "the last point never moves";
}

TEST_F(WaterPoolStage, AHalfPixelRestsInItsFourteenthStepTwoPixelsSwingForEver)
{
    BootPools();
    const int32_t pool = StillPool();
    SetPoint(pool, VAR_suimen_array, 5, 0.5);
    int rested = 0;
    for (int step = 1; step <= 20 && rested == 0; ++step)
    {
        Step();
        // Both have to be 0: a swinging point may pass through 0 with speed left, and one at its
        // turning point has no speed but is not level. If the loop runs out, rested stays 0.
        if (Points(pool, VAR_suimen_array)[5] == 0 && Points(pool, VAR_suimen_velo)[5] == 0) rested = step;
    }
    EXPECT_EQ(rested, 14);

    // The point is at rest again here, so the swing starts from the height alone. What remains
    // after 600 steps is about a tenth of the 2 px it began with.
    SetPoint(pool, VAR_suimen_array, 5, 2);
    Step(600); // the swing settles
    std::vector<double> swing;
    for (int step = 0; step < 16; ++step)
    {
        Step();
        swing.push_back(Points(pool, VAR_suimen_array)[5]);
    }
    const auto [low, high] = std::minmax_element(swing.begin(), swing.end());
    EXPECT_NEAR(*high, 0.21, 0.01);
    EXPECT_NEAR(*low, -0.21, 0.01);
    // Sixteen readings hold two periods of 8, and each one is compared with its counterpart a
    // period later; equal highs and lows alone would not prove a steady rhythm.
    for (int step = 0; step < 8; ++step)
        EXPECT_NEAR(swing[step], swing[step + 8], 1e-7) << "every 8 steps";

    // Below the pool's bottom a sinking point loses its downward speed.
    SetPoint(pool, VAR_suimen_array, 7, 1000);
    // The pool is 64 px deep, so a height of 1000 is far below its bottom, and the speed of 5
    // points further down.
    SetPoint(pool, VAR_suimen_velo, 7, 5);
    Step();
    EXPECT_EQ(Points(pool, VAR_suimen_velo)[7], 0);
}

TEST_F(WaterPoolStage, ThePlayerIsMarkedInWaterOnlyMoreThanThirtyTwoPixelsDown)
{
    BootWater({{"water_ob", POOL_PLAYER_X, POOL_PLAYER_Y, 4, 1}});
    Step();
    EXPECT_EQ(PlayerReal("in_water"), 1) << "63 px under the surface";
    harness.Destroy(made[0]);
    // Placed from her real position, the surface is exactly 32 px above her, the depth that must
    // not count yet.
    const int32_t shallow = harness.Create("water_ob", POOL_PLAYER_X, PlayerY() - 32, 500);
    SetOf(shallow, "xscale", 4);
    Step(3);
    EXPECT_EQ(PlayerReal("in_water"), 0) << "32 px under it";
    // The pool does notice her, so the missing mark comes from the depth and not from a pool that
    // failed to find her.
    EXPECT_EQ(RealOf(shallow, "on_player"), 1);
}

TEST_F(WaterPoolStage, OutOfViewNothingRunsTouchingTheViewsEdgeItRuns)
{
    BootWater({});
    const double left = ViewX();
    // At the default width of 64 px the right edges lie one pixel short of the view's left edge
    // and exactly on it.
    const int32_t out = harness.Create("water_ob", left - 64 - 1, POOL_STILL_Y, 500);
    const int32_t edge = harness.Create("water_ob", left - 64, POOL_STILL_Y, 500);
    for (int32_t pool : {out, edge})
        SetOf(pool, "yscale", 0.5);
    Step(3);
    EXPECT_EQ(RealOf(out, "notstop_count"), 0);
    EXPECT_EQ(RealOf(out, "firston"), 0);
    EXPECT_EQ(RealOf(out, "image_yscale"), 0.5) << "the scale is copied before the view test";
    // One count for each of the three steps shows that the pool at the edge ran from its first
    // step on.
    EXPECT_EQ(RealOf(edge, "notstop_count"), 3);
    EXPECT_EQ(RealOf(edge, "firston"), 1);
}

TEST_F(WaterPoolStage, ThePictureSurfaceFollowsThePoolsSize)
{
    BootWater({{"water_ob", 700, 800, 4, 0.75}, {"water_ob", 300, 800, 17, 1}, {"water_ob", 900, 800, 1, 1}},
              {"surface_create"});
    std::vector<std::pair<double, double>> sizes;
    // Sizes are taken from the latest frame and compared in the order the pools were booted in.
    for (const GameHarnessCall& call : harness.Calls("surface_create"))
        if (call.frame == harness.Frame()) sizes.emplace_back(call.args[0].real, call.args[1].real);
    // A width of 256 already takes the next size, 512, and the 1088 px pool gets 1024, less than
    // its own width. The 128 px of room above the surface is part of the height: 64 + 128 = 192
    // needs 512.
    const std::vector<std::pair<double, double>> expected = {{512, 512}, {1024, 512}, {128, 512}};
    EXPECT_EQ(sizes, expected) << "256 x 48 (176 high with the room above), 1088 wide, 64 x 64";
    EXPECT_EQ(Points(made[0], VAR_suimen_array).size(), 65u);
}

TEST_F(WaterPoolStage, AStopLaysOneRowOfPiecesAlongTheSurface)
{
    BootPools();
    harness.ClearCalls();
    const int64_t stop = TapStop();
    std::vector<GameHarnessCall> pieces;
    // Both pools lay a row in the same stop; the range of x keeps the 256 px of the player's pool
    // and drops the other's pieces.
    for (const GameHarnessCall& call : Made("water_collision"))
        if (call.args[0].real >= POOL_PLAYER_X && call.args[0].real < POOL_PLAYER_X + 256) pieces.push_back(call);
    ASSERT_EQ(pieces.size(), 31u);
    for (size_t i = 0; i < pieces.size(); ++i)
    {
        EXPECT_EQ(pieces[i].frame, stop);
        // The 31 pieces start at the pool's left edge and the last one begins 240 px further on,
        // 16 px before the right edge.
        EXPECT_EQ(pieces[i].args[0].real, POOL_PLAYER_X + 8 * i);
        EXPECT_EQ(pieces[i].args[1].real, POOL_PLAYER_Y);
        EXPECT_EQ(pieces[i].args[2].real, 302) << "one behind the pool";
    }
    EXPECT_EQ(RealOf(PlayerPool(), "collision_on"), 1);
    EXPECT_EQ(PlayerReal("in_water"), 0);
    EXPECT_EQ(Points(PlayerPool(), VAR_suimen_array).size(), 65u) << "N 64";
    const double counted = RealOf(PlayerPool(), "notstop_count");
    const double wave = RealOf(PlayerPool(), "side_wave");
    Step(3);
    // The record has not been cleared since before the stop, so a row laid again in any of the
    // three steps would raise the total.
    EXPECT_EQ(Made("water_collision").size(), 31u + 15u) << "one row per pool for the whole stop";
    // The count goes on under the stop while side_wave stands still, so notstop_count cannot be
    // used to tell whether the pool is moving.
    EXPECT_EQ(RealOf(PlayerPool(), "notstop_count"), counted + 3) << "counted, then frozen";
    EXPECT_EQ(RealOf(PlayerPool(), "side_wave"), wave) << "frozen";
}

TEST_F(WaterPoolStage, APoolMadeDuringAStopRunsTwoStepsAndLaysItsRowInTheSecond)
{
    BootWater({});
    StopPastStartUp();
    harness.ClearCalls();
    const int32_t pool = harness.Create("water_ob", POOL_STILL_X, POOL_STILL_Y, 500);
    SetOf(pool, "xscale", 2);
    // Taken before stepping, this is the number of the pool's first frame, from which the second
    // is counted.
    const int64_t first = harness.Frame() + 1;
    Step(4);
    EXPECT_EQ(RealOf(pool, "firston"), 1);
    // Four steps pass but only two of them move the wave; the freeze sets in once the row is laid,
    // in the second.
    EXPECT_EQ(RealOf(pool, "side_wave"), 12) << "two running steps";
    const std::vector<GameHarnessCall> pieces = Made("water_collision");
    ASSERT_EQ(pieces.size(), 15u);
    EXPECT_EQ(pieces[0].frame, first + 1);
}

TEST_F(WaterPoolStage, ThePictureIsPaintedInItsSurfaceAndAddedAtTheRoomAboveTheSurface)
{
    BootWater({{"water_ob", POOL_STILL_X, POOL_STILL_Y, 2, 1}},
              {"draw_line_width", "draw_surface", "gpu_set_blendmode", "draw_sprite"});
    const int32_t pool = made[0];
    SetPoint(pool, VAR_suimen_array, 3, 1.5);
    SetPoint(pool, VAR_suimen_velo, 3, 0.5);
    harness.ClearCalls();
    Step();
    std::vector<double> widths;
    for (const GameHarnessCall& call : harness.Calls("draw_line_width"))
        if (call.args[0].real < 128) widths.push_back(call.args[4].real);
    ASSERT_EQ(widths.size(), 32u);
    EXPECT_EQ(widths[0], 1) << "a calm point";
    EXPECT_EQ(widths[3], 2) << "|d| + |v| of 2 or more";
    const std::vector<GameHarnessCall> surfaces = harness.Calls("draw_surface");
    ASSERT_EQ(surfaces.size(), 1u);
    EXPECT_EQ(surfaces[0].args[1].real, POOL_STILL_X);
    // The picture starts 128 px higher than the pool, which leaves room for points that swing up
    // above the surface.
    EXPECT_EQ(surfaces[0].args[2].real, POOL_STILL_Y - 128);
    std::vector<double> modes;
    for (const GameHarnessCall& call : harness.Calls("gpu_set_blendmode"))
        modes.push_back(call.args[0].real);
    bool added = false;
    // The two modes must follow each other directly: a 0 somewhere later in the frame would not
    // show that the pool itself put the blending back.
    for (size_t i = 0; i + 1 < modes.size(); ++i)
        added = added || (modes[i] == 1 && modes[i + 1] == 0);
    EXPECT_TRUE(added) << "added, then normal blending again";
    EXPECT_TRUE(CallsWith("draw_sprite", 868).empty()) << "no waterfall, no droplets";

    // A waterfall's pool builds its droplets in its first running step and draws all ten.
    const int32_t falls = harness.Create("water_ob", 650, 760, 500);
    SetOf(falls, "shibuki_on", 32);
    Step();
    harness.ClearCalls();
    // The record is cleared after the step that builds the droplets, so the ten draws counted are
    // those of a single frame.
    Step();
    EXPECT_EQ(CallsWith("draw_sprite", 868).size(), 10u);
    for (const GameHarnessCall& call : CallsWith("draw_sprite", 868))
    {
        EXPECT_GE(call.args[2].real, 64 - 12 - 1);
        EXPECT_LE(call.args[2].real, 64 + 12 + 1);
    }

    // Paused before its first running step, a pool draws nothing.
    TapPause();
    // Created once the pause already holds, the pool gets no running step at all, which firston
    // confirms at the end.
    const int32_t paused = harness.Create("water_ob", 900, 800, 500);
    harness.ClearCalls();
    Step(2);
    // The pause screen opening over the stage draws its map surface as well: not counted.
    const double map = harness.Get("scroll", "map_surf").real;
    size_t pools = 0;
    // The comparison adds 1 for each surface other than the map; two pools over two frames make 4.
    for (const GameHarnessCall& call : harness.Calls("draw_surface"))
        pools += call.args[0].real != map;
    EXPECT_EQ(pools, 4u) << "the two running pools in each frame, not the new one";
    EXPECT_EQ(RealOf(paused, "firston"), 0);
}
TEST_F(WaterPoolStage, DuringAStopTheColumnsTurnGreyAndTheLineStaysWhite)
{
    BootWater({{"water_ob", POOL_STILL_X, POOL_STILL_Y, 2, 1}}, {"draw_set_colour", "draw_line_width"});
    // Colours are gathered by frame because TapStop may leave draws from other frames in the
    // record.
    const auto coloursIn = [this](int64_t frame)
    {
        std::vector<double> colours;
        for (const GameHarnessCall& call : harness.Calls("draw_set_colour"))
            if (call.frame == frame) colours.push_back(call.args[0].real);
        return colours;
    };
    const auto has = [](const std::vector<double>& colours, double colour)
    { return std::find(colours.begin(), colours.end(), colour) != colours.end(); };
    Step();
    std::vector<double> colours = coloursIn(harness.Frame());
    EXPECT_TRUE(has(colours, 16776960)) << "aqua";
    EXPECT_FALSE(has(colours, 8421504));
    const int64_t stop = TapStop();
    // The change shows in the frame of the stop itself, not one later, so the stop has to be known
    // before the columns are drawn.
    colours = coloursIn(stop + 0);
    EXPECT_TRUE(has(colours, 8421504)) << "grey";
    EXPECT_FALSE(has(colours, 16776960));
    EXPECT_TRUE(has(colours, 16777215)) << "the line stays white";
}

TEST_F(WaterPoolStage, AScaleThatIsNoSixteenthTruncatesTheSurfaceAndItsRow)
{
    BootWater({{"water_ob", POOL_PLAYER_X, POOL_STILL_Y - 100, 4.03, 1}});
    EXPECT_EQ(Points(made[0], VAR_suimen_array).size(), 65u) << "N = 64.48 truncated";
    harness.ClearCalls();
    TapStop();
    // The same 31 pieces as for a scale of exactly 4, since the row is laid by whole points and
    // the extra 0.48 adds none.
    EXPECT_EQ(Made("water_collision").size(), 31u) << "the row ends where the surface's points end";
}

TEST_F(WaterPoolStage, ALostSurfaceComesBackAtTheChosenSizeAndIsClearedWhole)
{
    BootWater({{"water_ob", POOL_STILL_X, 730, 1, 7}}, {"surface_create", "draw_rectangle"});
    const int32_t pool = made[0];
    // Freed from outside while the pool still holds its number, the surface has to be found
    // missing and made again in the next step.
    harness.Call("surface_free", {Of(pool, "water_surf")});
    harness.ClearCalls();
    Step();
    const std::vector<GameHarnessCall> remade = harness.Calls("surface_create");
    ASSERT_EQ(remade.size(), 1u);
    EXPECT_EQ(remade[0].args[0].real, 128);
    // 448 + 128 = 576 px no longer fits in 512, so the next size is taken.
    EXPECT_EQ(remade[0].args[1].real, 1024) << "448 deep and the room above";
    bool cleared = false;
    // The rectangle has to reach the full 1024 rows; clearing 512 would leave old or undefined
    // picture in the lower half.
    for (const GameHarnessCall& call : harness.Calls("draw_rectangle"))
        cleared = cleared || (call.args[0].real == 0 && call.args[1].real == 0 && call.args[2].real == 1024 &&
                              call.args[3].real == 1024);
    EXPECT_TRUE(cleared) << "every row of it";
}

TEST_F(WaterPoolStage, OnlyAWaterfallsPoolBlacksOutItsColumnsAndNoPoolDrawsOutOfView)
{
    BootWater({{"water_ob", POOL_STILL_X, POOL_STILL_Y, 2, 1}},
              {"draw_rectangle", "draw_surface", "draw_line_width", "draw_sprite"});
    // In the pool's own surface a calm column's block starts a pixel under the surface line
    // (128 down), the black one under a waterfall's droplets two pixels under it.
    const auto columnsFrom = [this](double top)
    {
        size_t n = 0;
        for (const GameHarnessCall& call : harness.Calls("draw_rectangle"))
            if (call.frame == harness.Frame() && call.args[1].real == top) ++n;
        return n;
    };
    struct
    {
        // The value -1 marks the booted pool, used as it is; 32 makes a pool with droplets.
        double shibukiOn;
        size_t black, droplets;
    } const cases[] = {{-1, 0, 0}, {32, 32, 10}};
    int32_t pool = made[0];
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.shibukiOn);
        if (c.shibukiOn != -1)
        {
            // A new pool replaces the old one, so that shibuki_on is set before the first running
            // step, the one that builds the droplets. Without the destroy two pools would draw and
            // double the counts.
            harness.Destroy(pool);
            pool = harness.Create("water_ob", POOL_STILL_X, POOL_STILL_Y, 500);
            SetOf(pool, "xscale", 2);
            SetOf(pool, "shibuki_on", c.shibukiOn);
            Step(); // its first running step builds the droplets
        }
        harness.ClearCalls();
        Step();
        // Two units have 32 columns, and each has its ordinary block in both cases; the black ones
        // come on top and do not replace it.
        EXPECT_EQ(columnsFrom(129), 32u) << "every column's block";
        EXPECT_EQ(columnsFrom(130), c.black) << "the black columns";
        EXPECT_EQ(CallsWith("draw_sprite", 868).size(), c.droplets);
        EXPECT_EQ(harness.Calls("draw_surface").size(), 1u);
    }

    // Moved a pixel left of the view, the pool that has run draws nothing at all.
    SetOf(pool, "x", ViewX() - 128 - 1);
    harness.ClearCalls();
    Step(2);
    EXPECT_TRUE(harness.Calls("draw_surface").empty());
    EXPECT_EQ(columnsFrom(129) + columnsFrom(130), 0u);
    EXPECT_TRUE(harness.Calls("draw_line_width").empty());
    EXPECT_TRUE(CallsWith("draw_sprite", 868).empty());
    SetOf(pool, "x", ViewX() - 128);
    harness.ClearCalls();
    Step();
    EXPECT_EQ(harness.Calls("draw_surface").size(), 1u) << "touching the view's edge it draws";
}

} // namespace
#endif
