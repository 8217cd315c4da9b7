// The pause screen's map in stage 02's room: the map surface pass (cells, frames, colours,
// markers, counts, warp gate cells), the surface's life, the quit confirmation, the collection
// chart, the completion, the player dot and the title.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Files/Graphics_API/DeviceTextureM.h"
#include "Files/Graphics_API/TexturesM.h"
#include "game/objects/stage/Scroll.h"
#include "game/shapes/SplitFlap.h"
#include "tests/support/TestPauseMap.h"
#include "tests/support/TestStageAreas.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// A cell's place in the map surface.
double ScrollMapCellX(int column)
{
    // Columns count from 1, so column 1 starts at 47 and column 27 at 47 + 14 * 26 = 411. Tests
    // that give pixel positions outright rely on the same steps.
    return 47 + 14 * (column - 1);
}
double ScrollMapCellY(int row)
{
    // Rows count from 1 as well: row 11 starts at 95 + 10 * 10 = 195 and ends before 205.
    return 95 + 10 * (row - 1);
}

// Adds the two ways the tests get a map pass. A surface that is current is only shown again, so a
// test which changes flags, grid or finds after the first pass has to call LoseSurface before it
// looks at the cells drawn; a plain Step would draw none.
class ScrollMap : public TestPauseMap
{
  protected:
    // The map drawn once: the pause screen held open in the room without its gate.
    void PaintMap(const std::vector<std::pair<int, int>>& explored)
    {
        BootMap(explored, true);
        // Ten is the count at which the title is complete and a fully explored map may read 100
        // percent; at 9 it still reads 99.
        HoldPauseCount(10);
        Step();
    }
    // Frees the map surface, as a lost surface goes, and runs the frame that makes it again.
    void LoseSurface()
    {
        // The id is read from the map object at the moment of the call, because each newly made
        // surface may carry another one. The step that follows finds the surface gone, makes a new
        // one and, while the pause screen shows, paints it.
        harness.Call("surface_free", {MapReal("map_surf")});
        Step();
    }
};

// ---- The map surface pass -------------------------------------------------------------------

TEST_F(ScrollMap, WithNoCellExploredTheMapCountsItsCellsAndDrawsNone)
{
    PaintMap({});
    // The total comes from the grid alone, so it is 348 whatever has been explored. The completion
    // test counts the same cells by hand.
    EXPECT_EQ(Map("maxmap"), GameHarnessValue(348));
    EXPECT_EQ(Map("truemap"), GameHarnessValue(0));
    EXPECT_EQ(Map("surf_true"), GameHarnessValue(1));
    EXPECT_TRUE(CellsDrawn().empty());
    // The pass draws into the map surface, and the chart hands the screen back.
    ASSERT_EQ(CallsIn("surface_set_target").size(), 1u);
    EXPECT_EQ(CallsIn("surface_set_target")[0].args[0].real, MapReal("map_surf"));
    EXPECT_EQ(CallsIn("surface_reset_target").size(), 1u);
    // The map view shows the surface at the view's corner.
    ASSERT_EQ(CallsIn("draw_surface").size(), 1u);
    EXPECT_EQ(CallsIn("draw_surface")[0].args[1].real, MapReal("x"));
    EXPECT_EQ(CallsIn("draw_surface")[0].args[2].real, MapReal("y"));

    // A current surface is only shown: no second pass.
    Step();
    // The pass ran in the step before and left surf_true at 1. Painting again in every frame would
    // also set the target again, which this would catch.
    EXPECT_TRUE(CallsIn("surface_set_target").empty());
    EXPECT_EQ(CallsIn("draw_surface").size(), 1u);
}

// Runs one pass per case with a single explored cell, so that the list of drawn cells has exactly
// one entry and a wrong frame, place or colour can be put down to that case.
TEST_F(ScrollMap, EachExploredCellShowsItsFrameAtItsPlaceInItsStageColour)
{
    struct Case
    {
        const char* what;
        int column, row;
        char door; // the door digit written over the grid's (0: the grid's own)
        double frame;
        double colour;
    };
    // The order matters: a written door digit is not taken back in the loop, so the cases that use
    // the grid's own digit at (20, 1) and (12, 1) stand before those that overwrite it. A one-cell
    // room shows frames 0, 3, 1 and 2 for doors 0 to 3, a left end shows 4 for doors 0 and 1 and 5
    // for doors 2 and 3, and a cell open on both sides shows 6 for each.
    const Case cases[] = {
        {"room 7's floor cell 'd'", 27, 11, 0, 25, Colour(255, 200, 200)},
        {"room 7's upper cell 'q'", 27, 10, 0, 33, Colour(200, 200, 255)},
        {"one-cell room, no door", 18, 2, 0, 0, Colour(200, 200, 200)},
        {"one-cell room, door 1", 27, 5, 0, 3, Colour(255, 255, 200)},
        {"one-cell room, door 2", 27, 6, 0, 1, Colour(200, 200, 255)},
        {"one-cell room, door 3", 23, 1, 0, 2, Colour(255, 255, 200)},
        {"left end, no door", 20, 1, 0, 4, Colour(255, 255, 200)},
        {"left end, door 1", 20, 1, '1', 4, Colour(255, 255, 200)},
        {"left end, door 2", 11, 1, 0, 5, Colour(200, 200, 200)},
        {"left end, door 3", 20, 1, '3', 5, Colour(255, 255, 200)},
        {"both sides, no door", 12, 1, 0, 6, Colour(200, 200, 200)},
        {"both sides, door 1", 12, 1, '1', 6, Colour(200, 200, 200)},
        {"both sides, door 2", 12, 1, '2', 6, Colour(200, 200, 200)},
        {"both sides, door 3", 12, 1, '3', 6, Colour(200, 200, 200)},
        {"stage digit 1", 12, 10, 0, 25, Colour(255, 255, 255)},
        {"stage digit 3", 32, 10, 0, 25, Colour(200, 255, 200)},
    };
    BootMap({}, true);
    // The room's sixth step marks the player's own cell; the cases start after it.
    Step(6);
    HoldPauseCount(10);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Clears the cell of the case before and the player's own cell marked by the sixth step;
        // with either left over, truemap would be 2 instead of 1.
        for (int i = FIRST_FLAG; i <= LAST_FLAG; ++i)
            Game_SetElement(Game_Global(VAR_save_temp), i, "0");
        Explore(c.column, c.row);
        // The cases hold the digit as a character, so '1' is not zero and gets written, while a
        // plain 0 skips the write and keeps the grid's digit.
        if (c.door) SetGridChar(VAR_map_door, c.column, c.row, c.door);
        LoseSurface();
        // For the first case this is frame 25 at (411, 195), from column 27 and row 11.
        const std::vector<DrawnCell> expected = {
            {c.frame, ScrollMapCellX(c.column), ScrollMapCellY(c.row), c.colour}};
        EXPECT_EQ(CellsDrawn(), expected);
        EXPECT_EQ(Map("truemap"), GameHarnessValue(1));
    }
}

// Explores one cell for each of the six marker frames and one without a marker, then compares the
// markers as a set, so the order in which the pass walks the map does not matter.
TEST_F(ScrollMap, MarkerCellsAddTheirMarkerOnePixelInside)
{
    struct Case
    {
        int column, row;
        double marker;
    };
    const Case cases[] = {{22, 1, 0}, {11, 2, 1}, {6, 11, 2}, {16, 3, 3}, {9, 6, 4}, {11, 7, 5}};
    std::vector<std::pair<int, int>> explored;
    for (const Case& c : cases)
        explored.push_back({c.column, c.row});
    explored.push_back({27, 11}); // a plain room cell: no marker
    PaintMap(explored);
    std::vector<std::vector<double>> expected;
    for (const Case& c : cases)
        expected.push_back({c.marker, ScrollMapCellX(c.column) + 1, ScrollMapCellY(c.row) + 1});
    std::vector<std::vector<double>> drawn = SpritesDrawn(117);
    // Both lists are sorted by marker frame first, then x and y; the cases are already written in
    // frame order.
    std::sort(drawn.begin(), drawn.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(drawn, expected);
    // A marker comes on top of its cell and does not replace it: six marker cells and the plain
    // one make seven cells drawn.
    EXPECT_EQ(CellsDrawn().size(), std::size(cases) + 1);
}

TEST_F(ScrollMap, CellsOutsideTheCountedMapAreNeitherCountedNorDrawn)
{
    // "*" (26, 1) and "[" (1, 17) and "]" (2, 17) explored; "#" (1, 1) too.
    PaintMap({{26, 1}, {1, 17}, {2, 17}, {1, 1}});
    // The four flags are set, yet none counts. These cells are left out of the total too, so
    // explored and total stay comparable and the share cannot pass the whole.
    EXPECT_EQ(Map("truemap"), GameHarnessValue(0));
    EXPECT_EQ(Map("maxmap"), GameHarnessValue(348));
    EXPECT_TRUE(CellsDrawn().empty());
}

TEST_F(ScrollMap, ACaretCellIsCountedAndExploredButNeverDrawn)
{
    // The shipped grid holds no "^": the explored cell (25, 9) is made one.
    onMapStage = [&]
    {
        // A reference, so the change goes into the map object's own grid and not into a copy.
        GameValue& maps = Game_Var(Scroll(), VAR_maps);
        std::string row = Game_Element(maps, 9).Text();
        // The column is used directly as the index into the row's text, so character 0 of a row
        // belongs to no column.
        row[25] = '^';
        Game_SetElement(maps, 9, row.c_str());
    };
    PaintMap({{25, 9}});
    EXPECT_EQ(Map("truemap"), GameHarnessValue(1));
    // The total does not move, because the caret takes the place of a cell that was counted
    // already.
    EXPECT_EQ(Map("maxmap"), GameHarnessValue(348));
    EXPECT_TRUE(CellsDrawn().empty());
}

TEST_F(ScrollMap, AnExploredGateCellMarksItsGateOnEveryWarpGate)
{
    // Booted without the second argument, so the room keeps its own warp gate, which FirstInstance
    // finds below.
    BootMap({{25, 9}});
    // Made before the pause screen shows: gates are marked during the pass, and one that comes
    // later gets nothing, as the next test shows.
    const int32_t second = harness.Create("warp", 400, 936);
    HoldPauseCount(10);
    Step();
    for (int32_t gate : {harness.FirstInstance("warp"), second})
    {
        const GameValue marks = Game_Var(Instance_FindByID(gate), VAR_warp_array);
        // Fatal on purpose, since the lines after it read elements and the length of this value.
        ASSERT_EQ(marks.Kind(), ValueKind::Array) << "gate " << gate;
        EXPECT_EQ(Game_Element(marks, 3).Real(), 1) << "gate " << gate;
        // Only gate 3 is marked (the gate may hold the others unset or 0).
        const int length = Game_Call(Scroll(), Scroll(), FN_array_length_1d, marks).Int();
        for (int other = 0; other < length; ++other)
        {
            if (other == 3) continue;
            EXPECT_FALSE(Game_Element(marks, other) == 1) << "gate " << gate << " element " << other;
        }
    }
}

TEST_F(ScrollMap, WithoutAWarpGateAnExploredGateCellMarksNothing)
{
    PaintMap({{25, 9}});
    EXPECT_EQ(CellsDrawn().size(), 1u) << "the cell itself is drawn";
    const int32_t gate = harness.Create("warp", 400, 936);
    // A gate made after the pass finds no mark (its own start values, if any, aside).
    const GameValue marks = Game_Var(Instance_FindByID(gate), VAR_warp_array);
    // The checks run from kind to length to element, so element 3 is read only from an array long
    // enough to have it.
    const bool marked = marks.Kind() == ValueKind::Array &&
                        Game_Call(Scroll(), Scroll(), FN_array_length_1d, marks).Real() > 3 &&
                        Game_Element(marks, 3) == 1;
    EXPECT_FALSE(marked);
}

// ---- The surface's life ---------------------------------------------------------------------

TEST_F(ScrollMap, ALostSurfaceIsMadeAgainAndRepainted)
{
    PaintMap({{27, 11}});
    ASSERT_EQ(CellsDrawn().size(), 1u);
    // harness.Calls keeps the calls of the whole test, while CallsIn covers the latest step.
    // Making a surface is therefore measured as a difference from here: one more after the first
    // loss, two more after the second.
    const size_t made = harness.Calls("surface_create").size();
    LoseSurface();
    ASSERT_EQ(harness.Calls("surface_create").size(), made + 1);
    EXPECT_EQ(harness.Call("surface_exists", {MapReal("map_surf")}), GameHarnessValue(1));
    EXPECT_EQ(CallsIn("surface_create")[0].args, (std::vector<GameHarnessValue>{1024, 1024}));
    EXPECT_EQ(CellsDrawn().size(), 1u) << "repainted at once";
    EXPECT_EQ(Map("surf_true"), GameHarnessValue(1));

    // Closed, a lost surface is made again too, and painted when the screen shows.
    HoldPauseCount(0);
    LoseSurface();
    EXPECT_EQ(harness.Calls("surface_create").size(), made + 2);
    // The new surface is still blank, so it must not pass for a painted one; otherwise the next
    // opening would show an empty map.
    EXPECT_EQ(Map("surf_true"), GameHarnessValue(0));
    EXPECT_TRUE(CellsDrawn().empty());
    // A count of 1 is enough for the pass: the cells are painted at the very start of the opening,
    // not when it is complete.
    HoldPauseCount(1);
    Step();
    EXPECT_EQ(CellsDrawn().size(), 1u);
}

TEST_F(ScrollMap, ASurfaceThatCannotBeMadeSkipsThePassUntilOneCan)
{
    PaintMap({{27, 11}});
    // Freed before the hooks go, so the next step has to ask for a new surface and fails to get
    // one.
    harness.Call("surface_free", {MapReal("map_surf")});
    // The device makes no texture for a frame.
    GR_Texture_SetDeviceHooks(GR_TextureDeviceHooks{});
    Step();
    GR_D3D_InstallTextureHooks();
    // After the failure the map object holds -1 and no stale id. The attempt is repeated in the
    // next step, once the hooks are back.
    EXPECT_EQ(MapReal("map_surf"), -1);
    EXPECT_EQ(Map("surf_true"), GameHarnessValue(0));
    EXPECT_TRUE(CallsIn("surface_set_target").empty());
    // Setting and resetting the target go together: a reset without its set would take away a
    // target that something else had put in place.
    EXPECT_TRUE(CallsIn("surface_reset_target").empty());
    EXPECT_TRUE(CellsDrawn().empty());

    Step();
    EXPECT_EQ(harness.Call("surface_exists", {MapReal("map_surf")}), GameHarnessValue(1));
    EXPECT_EQ(Map("surf_true"), GameHarnessValue(1));
    EXPECT_EQ(CellsDrawn().size(), 1u);
}

// Differs from the test before in that the screen opens with no surface at all, so the counts
// cannot stem from an earlier pass. Counting and painting are separate: the numbers are right at
// once, and surf_true stays 0 until the picture exists.
TEST_F(ScrollMap, WithoutASurfaceTheMapIsStillCountedButNotPainted)
{
    BootMap({{27, 11}}, true);
    // Set as in the tests that do expect an achievement, so that the unchanged newest entry below
    // means none was earned.
    harness.SetGlobal("steam_api", 1);
    const std::string before = NewestAchievement();
    harness.Call("surface_free", {MapReal("map_surf")});
    {
        // The device makes no texture while the pause screen shows.
        struct NoTextures
        {
            // Held by an object so that the hooks return at the end of the block however it is
            // left; a failing check would otherwise leave later tests without textures.
            NoTextures() { GR_Texture_SetDeviceHooks(GR_TextureDeviceHooks{}); }
            ~NoTextures() { GR_D3D_InstallTextureHooks(); }
        } noTextures;
        HoldPauseCount(10);
        Step();
    }
    EXPECT_EQ(MapReal("map_surf"), -1);
    EXPECT_EQ(Map("maxmap"), GameHarnessValue(348));
    EXPECT_EQ(Map("truemap"), GameHarnessValue(1));
    // One cell of 348 is about 0.29 percent, yet it reads 1 and not 0.
    const GameValue percent = Scroll_MapPercent(Scroll(), Scroll());
    EXPECT_EQ(GameHarnessValue::From(&percent.v), GameHarnessValue(1));
    EXPECT_EQ(Map("map100"), GameHarnessValue(0)) << "one cell explored is no complete map";
    EXPECT_EQ(NewestAchievement(), before);
    EXPECT_EQ(Map("surf_true"), GameHarnessValue(0)) << "the picture waits for a surface";
    EXPECT_TRUE(CallsIn("surface_set_target").empty());
    EXPECT_TRUE(CallsIn("surface_reset_target").empty());
    EXPECT_TRUE(CellsDrawn().empty());
    EXPECT_TRUE(SpritesDrawn(213).empty()) << "no chart either";
}

// ---- Closed, and the quit confirmation --------------------------------------------------------

TEST_F(ScrollMap, ClosedTheDrawShowsOnlyTheVeilAndPutsTheObjectAtTheOrigin)
{
    // No pause count is held here, so the screen stays closed throughout.
    BootMap({{27, 11}}, true);
    SetMap("area_move_count", 0.5);
    Step();
    // The veil's corner is the HUD's view corner as of its last draw.
    const double vx = HudReal("xx"), vy = HudReal("yy");
    bool veil = false;
    // The rectangle reaches five pixels past a 640 by 360 view on each side, from vx - 5 to vx +
    // 645, and the last 0 draws it filled. Other rectangles may be drawn in the same step, so one
    // exact match is enough.
    for (const GameHarnessCall& call : CallsIn("draw_rectangle"))
        veil |= call.args == std::vector<GameHarnessValue>{vx - 5, vy - 5, vx + 645, vy + 365, 0};
    EXPECT_TRUE(veil);
    EXPECT_TRUE(CallsIn("draw_surface").empty());
    EXPECT_TRUE(CallsIn("surface_set_target").empty());
    EXPECT_EQ(MapReal("x"), 0);
    EXPECT_EQ(MapReal("y"), 0);
    // The explored cell waits unpainted, which lets the first opening run the pass.
    EXPECT_EQ(Map("surf_true"), GameHarnessValue(0));
}

// Goes through the dialog, back to the map and into the other dialog on one boot, which shows that
// the caption and the pass are only put off while quit_mode is 1.
TEST_F(ScrollMap, TheQuitConfirmationHidesTheCaptionAndDrawsNoMap)
{
    BootMap({{27, 11}}, true);
    // The pause menu's caption, made as the pause screen's step makes it.
    const int32_t caption = SplitFlap_Make(Scroll(), Scroll(), 0, 0, 0, OBJ_patapata_anim_s, "back", 0);
    ASSERT_NE(caption, NOONE);
    HoldPauseCount(10);
    SetMap("quit_mode", 1);
    SetMap("quit_select", 1);
    Step();
    const double vx = harness.Call("camera_get_view_x", {harness.Call("view_get_camera", {0}).real}).real;
    const double vy = harness.Call("camera_get_view_y", {harness.Call("view_get_camera", {0}).real}).real;
    // The dialog's frame is the value of quit_select, here 1, and it stands in the middle of the
    // view: half of 640 and half of 360.
    EXPECT_EQ(SpritesDrawn(129), (std::vector<std::vector<double>>{{1, vx + 320, vy + 180}}));
    EXPECT_EQ(Game_BuiltinOf(caption, BV_visible).Real(), 0);
    EXPECT_TRUE(CallsIn("surface_set_target").empty()) << "a stale surface waits";
    EXPECT_TRUE(CallsIn("draw_surface").empty());
    EXPECT_TRUE(CellsDrawn().empty());
    for (const GameHarnessCall& call : CallsIn("draw_sprite_ext"))
        EXPECT_NE(call.args[0].real, 215) << "no map frame";

    SetMap("quit_mode", 0);
    Step();
    // Leaving the dialog brings the caption back and runs the pass that had been waiting, in the
    // same step.
    EXPECT_EQ(Game_BuiltinOf(caption, BV_visible).Real(), 1);
    EXPECT_EQ(CellsDrawn().size(), 1u);

    // The Chinese edition's dialog.
    harness.SetGlobal("steam_china", 1);
    SetMap("quit_mode", 1);
    SetMap("quit_select", 0);
    Step();
    // With steam_china set, sprite 130 takes the place of 129; the frame still follows
    // quit_select, now 0.
    EXPECT_EQ(SpritesDrawn(130), (std::vector<std::vector<double>>{{0, vx + 320, vy + 180}}));
    EXPECT_TRUE(SpritesDrawn(129).empty());
}

// ---- The collection chart -------------------------------------------------------------------

struct ScrollMapChartCase
{
    const char* what;
    // Runs after the progress, the found list and the skills have been emptied, so a case sets
    // only what it needs. The cases capture the test's helpers by reference and must not outlive
    // it.
    std::function<void()> collect;
    std::vector<std::vector<double>> icons; // frame, x, y (in any order)
    // Whether the chart's achievement has to be the newest entry after the pass; false demands
    // that it is not.
    bool achievement;
};

TEST_F(ScrollMap, TheChartShowsOneIconForEveryFind)
{
    // Takes a harness value and not a string, since the cases depend on the difference between the
    // number 21 and the text "21".
    auto setProgress = [](int index, const GameHarnessValue& value)
    {
        ScriptValue v;
        value.MakeInto(&v);
        Game_SetElement(Game_Global(VAR_save_temp), index, GameValue::Of(&v));
        ScriptValue_Release(&v);
    };
    auto setArray = [this](GameVariable global, const std::vector<GameHarnessValue>& elements)
    {
        // A fresh array each time: writing over the old one would leave its later elements
        // standing when the new list is shorter.
        Game_Global(global) = Game_Array(Scroll(), Scroll());
        for (size_t i = 0; i < elements.size(); ++i)
        {
            ScriptValue v;
            elements[i].MakeInto(&v);
            Game_SetElement(Game_Global(global), static_cast<int32_t>(i), GameValue::Of(&v));
            ScriptValue_Release(&v);
        }
    };
    std::vector<std::vector<double>> everything;
    // The row gives the icon's column and the place within the row its height. Id 100594 is row 2,
    // place 1, hence x = 62 + 18 = 80 and y = 142 + 9 = 151, as the case with the doubled id
    // expects.
    const int trashBoxes[5][3] = {{100221, 100220, 100219},
                                  {100273, 100272, 100275},
                                  {100468, 100594, 100472},
                                  {100619, 100782, 100684},
                                  {100818, 100816, 100814}};
    for (int s = 0; s < 5; ++s)
    {
        for (int t = 0; t < 3; ++t)
            everything.push_back({4, 62.0 + 9 * s, 142.0 + 9 * t});
        // These four rows belong to the progress entries from 20, 40, 60 and 70, one entry for
        // each of five columns. Entry 21 is the second of the first row: frame 0 at (71, 106).
        everything.push_back({0, 62.0 + 9 * s, 106});
        everything.push_back({1, 62.0 + 9 * s, 115});
        everything.push_back({2, 62.0 + 9 * s, 124});
        everything.push_back({3, 62.0 + 9 * s, 133});
    }
    // Skills are not listed in the order of their numbers: skill 1 sits in row 3 and skills 2 to 4
    // in rows 0 to 2. Skill 3 thus gives frame 12 + 1 = 13 at y = 106 + 9 = 115.
    const int skillRows[] = {3, 0, 1, 2, 4, 5, 6}; // skills 1 to 7
    for (int k = 0; k < 7; ++k)
    {
        everything.push_back({5.0 + k, 107, 106.0 + 9 * k});
        everything.push_back({12.0 + skillRows[k], 116, 106.0 + 9 * skillRows[k]});
        everything.push_back({19.0 + k, 125, 106.0 + 9 * k});
        // The last column has only six entries. With 35 icons on the left and 27 on the right the
        // full chart holds 62.
        if (k < 6) everything.push_back({26.0 + k, 134, 106.0 + 9 * k});
    }
    // Everything found, but for the last `missing` trash boxes.
    auto collectAllBut = [&](size_t missing)
    {
        std::vector<GameHarnessValue> found;
        for (const auto& stage : trashBoxes)
            for (int id : stage)
                found.push_back(std::to_string(id));
        // Cuts from the end, so leaving out two drops 100816 and 100814, the lower two boxes of
        // the last column.
        found.resize(found.size() - missing);
        setArray(VAR_extra_array_A, found);
        for (int s = 0; s < 5; ++s)
            for (int base : {20, 40, 60, 70})
                setProgress(base + s, std::to_string(base + s));
        for (int k = 0; k < 7; ++k)
        {
            setProgress(250 + k, 250 + k); // gem blocks store numbers
            setProgress(90 + k, std::to_string(90 + k));
            if (k < 6) setProgress(80 + k, std::to_string(80 + k));
        }
        // The 13 has no icon: it must neither draw anything nor disturb the seven before it.
        setArray(VAR_skill, {1, 2, 3, 4, 5, 6, 7, 13});
    };
    std::vector<std::vector<double>> sixty = everything;
    // The two boxes that collectAllBut(2) leaves out stand at x = 62 + 36 = 98 and y = 151 and
    // 160; without them 62 icons become 60.
    std::erase(sixty, std::vector<double>{4, 98, 151});
    std::erase(sixty, std::vector<double>{4, 98, 160});
    const ScrollMapChartCase cases[] = {
        {"nothing found", [] {}, {}, false},
        {"everything once", [&] { collectAllBut(0); }, everything, true},
        {"sixty icons earn the achievement", [&] { collectAllBut(2); }, sixty, true},
        {"skill 2 in the first row, skill 1 in the fourth",
         [&] {
             setArray(VAR_skill, {2, 1});
         },
         {{12, 116, 106}, {15, 116, 133}},
         false},
        {"an id twice counts twice",
         [&]
         {
             setArray(VAR_extra_array_A, {"100594", "100594"});
             setArray(VAR_skill, {3, 3});
         },
         {{4, 80, 151}, {4, 80, 151}, {13, 116, 115}, {13, 116, 115}},
         false},
        {"a stage item stored as a number", [&] { setProgress(21, 21); }, {{0, 71, 106}}, false},
        {"a gem block stored as its text", [&] { setProgress(252, "252"); }, {{7, 107, 124}}, false},
        {"skill elements that are no number count as no skill",
         [&] {
             setArray(VAR_skill, {"2", "x", 4.4});
         },
         {{14, 116, 124}},
         false},
        {"a found list that is no array counts nothing",
         [&] { Game_Global(VAR_extra_array_A) = "100221"; },
         {},
         false},
    };
    BootMap({}, true);
    harness.SetGlobal("steam_api", 1);
    HoldPauseCount(10);
    for (const ScrollMapChartCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < 300; ++i)
            setProgress(i, 0);
        setArray(VAR_extra_array_A, {});
        setArray(VAR_skill, {});
        setProgress(0, "none"); // the achievement queue's newest
        // Reset along with the progress, or the achievement earned by one case would still be the
        // newest in the next.
        Game_SetElement(Game_Global(VAR_steam_ach), 0, "none");
        c.collect();
        LoseSurface();
        std::vector<std::vector<double>> drawn = SpritesDrawn(213);
        std::vector<std::vector<double>> expected = c.icons;
        std::sort(drawn.begin(), drawn.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(drawn, expected);
        // Compared both ways, so an achievement that comes too early fails just as a missing one
        // does.
        EXPECT_EQ(NewestAchievement() == "morvane_21", c.achievement);
        size_t noted = 0;
        for (const GameHarnessCall& call : CallsIn("show_debug_message"))
            noted += call.args[0].text == "gomibako";
        size_t boxes = 0;
        // Frame 4 is the trash box icon. An id listed twice is drawn twice and noted twice, so the
        // numbers agree there as well.
        for (const auto& icon : expected)
            boxes += icon[0] == 4;
        EXPECT_EQ(noted, boxes) << "one console line per trash box icon";
    }
}

// ---- Completion, player dot and title -------------------------------------------------------

TEST_F(ScrollMap, TheCompletionFollowsTheExploredShare)
{
    // The counted cells in map order.
    std::vector<std::pair<int, int>> counted;
    {
        BootMap({}, true);
        const GameValue maps = Game_Var(Scroll(), VAR_maps);
        // Rows and columns both start at 1, in the grid's array as in its text, and each pair can
        // be handed to Explore as it is.
        for (int r = 1; r <= 17; ++r)
            for (int c = 1; c <= 39; ++c)
            {
                const char ch = Game_Element(maps, r).Text()[c];
                if (ch != '#' && ch != '*' && ch != '[' && ch != ']') counted.push_back({c, r});
            }
        // Fatal, because the cases below read up to counted[347].
        ASSERT_EQ(counted.size(), 348u);
    }
    harness.SetGlobal("steam_api", 1);
    struct Case
    {
        size_t explored;
        double pauseCount;
        double percent;
    };
    // The share is neither plainly rounded nor cut: 1 of 348 is 0.29 and reads 1, 174 is exactly
    // 50, and 347 is 99.7 but reads 99. The value 100 is kept for the complete map at a pause
    // count of 10, so at 9 all 348 cells still read 99.
    const Case cases[] = {{0, 10, 0}, {1, 10, 1}, {174, 10, 50}, {347, 10, 99}, {348, 9, 99}, {348, 10, 100}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.explored) + " explored at " + std::to_string(c.pauseCount));
        for (int i = FIRST_FLAG; i <= LAST_FLAG; ++i)
            Game_SetElement(Game_Global(VAR_save_temp), i, "0");
        for (size_t i = 0; i < c.explored; ++i)
            Explore(counted[i].first, counted[i].second);
        // Held before LoseSurface, since that runs the step whose pass counts the cells.
        HoldPauseCount(c.pauseCount);
        LoseSurface();
        EXPECT_EQ(Map("truemap"), GameHarnessValue(static_cast<double>(c.explored)));
        const GameValue percent = Scroll_MapPercent(Scroll(), Scroll());
        EXPECT_EQ(GameHarnessValue::From(&percent.v), GameHarnessValue(c.percent));
        EXPECT_EQ(Map("map100"), GameHarnessValue(c.percent == 100 ? 1 : 0));
    }
    EXPECT_EQ(NewestAchievement(), "morvane_12");
    // Only the newest entry is put back while the map stays complete, so an achievement sent again
    // in the following steps would show up here.
    Game_SetElement(Game_Global(VAR_steam_ach), 0, "none");
    Step(3);
    EXPECT_EQ(NewestAchievement(), "none") << "sent once";
}

TEST_F(ScrollMap, TheTitleIsSpeltOutWithTheOpening)
{
    BootMap({}, true);
    // The number of letters is half the count, with halves going to the even number: 3 gives 1.5
    // and shows two letters, 5 gives 2.5 and shows two again, 9 gives 4.5 and shows four.
    const char* titles[] = {"", "p", "pa", "pa", "pa", "pau", "paus", "paus", "paus", "pause"};
    for (int count = 1; count <= 10; ++count)
    {
        HoldPauseCount(count);
        Step();
        std::vector<std::string> texts;
        // Other texts may be drawn in the same step, so the title is picked out by its place.
        for (const GameHarnessCall& call : CallsIn("draw_text"))
            if (call.args[0].real == MapReal("x") + 290 && call.args[1].real == MapReal("y") + 49)
                texts.push_back(call.args[2].text);
        // Exactly one text is expected there, also at count 1, where the title is drawn as an
        // empty string.
        EXPECT_EQ(texts, std::vector<std::string>{titles[count - 1]}) << "pause_count " << count;
    }
}

TEST_F(ScrollMap, ThePlayerDotPulsesInsideThePlayersCell)
{
    BootMap({}, true);
    HoldPauseCount(10);
    std::vector<double> radii;
    // Forty-one steps cover one whole pulse and the start of the next: the radius grows by 0.1 up
    // to 3.9 in the 39th step, is 0 in the 40th and 0.1 again in the 41st.
    for (int i = 0; i < 41; ++i)
    {
        // Repeated before each step, so that the dot's centre cannot wander with the player and
        // only the radius changes.
        TestHoldPlayerAt(harness, MAP_PLAYER_X, MAP_PLAYER_Y);
        Step();
        const std::vector<GameHarnessCall> dots = CallsIn("draw_circle");
        ASSERT_EQ(dots.size(), 1u) << "step " << i;
        // Cell (27, 11) covers 411 to 425 across and 195 to 205 down, so the dot lies near its
        // upper left part horizontally and below its middle.
        EXPECT_NEAR(dots[0].args[0].real, MapReal("x") + 412.75, 1e-9);
        EXPECT_NEAR(dots[0].args[1].real, MapReal("y") + 202.53, 0.005);
        EXPECT_EQ(dots[0].args[3], GameHarnessValue(0)) << "filled";
        radii.push_back(dots[0].args[2].real);
    }
    for (int i = 0; i < 39; ++i)
        EXPECT_NEAR(radii[i], 0.1 * (i + 1), 1e-9) << "step " << i;
    EXPECT_EQ(radii[39], 0);
    EXPECT_NEAR(radii[40], 0.1, 1e-9);
    // Inside the player's cell (27, 11).
    EXPECT_GE(412.75, ScrollMapCellX(27));
    EXPECT_LT(412.75, ScrollMapCellX(27) + 14);
}

// Three different reasons for a missing place lead to the same result: no circle is drawn, while
// the pulse and the rest of the map carry on.
TEST_F(ScrollMap, NoDotWithoutAPlaceOnTheMap)
{
    struct Case
    {
        const char* what;
        int32_t room;
        bool nanPlayer;
    };
    const Case cases[] = {
        {"a player position that is no number", MAP_ROOM, true},
        {"stage 06's room", 11, false},
        {"the test stage, which has no stage controller", STAGE_ROOM, false},
    };
    BootMap({}, true);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (harness.Room() != c.room)
        {
            ASSERT_TRUE(harness.GotoRoom(c.room));
            ASSERT_TRUE(harness.RunUntilRoom(c.room, 5));
        }
        HoldPauseCount(10);
        if (c.nanPlayer)
        {
            TestHoldPlayer(harness);
            // A NaN compares false with every number, so a test that merely asks whether the
            // position is outside the map would let it through.
            harness.Set("player", "x", std::numeric_limits<double>::quiet_NaN());
        }
        const double before = MapReal("circle");
        Step();
        EXPECT_TRUE(CallsIn("draw_circle").empty());
        EXPECT_NEAR(MapReal("circle"), before + 0.1, 1e-9) << "the pulse goes on";
        EXPECT_EQ(CallsIn("draw_surface").size(), 1u) << "the rest of the map is drawn";
    }
}

// ---- Through the pause key ------------------------------------------------------------------
// These need the pause screen's step, which counts the opening: in a build without it the
// screen does not open.

TEST_F(ScrollMap, ThePauseKeyOpensTheMapWithTheCellExploredOnArrival)
{
    BootMap();
    // The room's sixth step marks the player's cell (27, 11).
    Step(6);
    OpenPauseScreen();
    EXPECT_EQ(Map("truemap"), GameHarnessValue(1));
    bool cell = false;
    // Looks through the calls of the whole test, because the pass ran once during the opening and
    // not in the latest step. The number of arguments is checked first, so the later indices
    // exist. The place (411, 195) is column 27, row 11.
    for (const GameHarnessCall& call : harness.Calls("draw_sprite_ext"))
        cell |= call.args.size() == 9 && call.args[0].real == 105 && call.args[1].real == 25 &&
                call.args[2].real == 411 && call.args[3].real == 195 &&
                call.args[7].real == Colour(255, 200, 200);
    EXPECT_TRUE(cell);
    std::vector<std::string> titles;
    for (const GameHarnessCall& call : CallsIn("draw_text"))
        titles.push_back(call.args[2].text);
    EXPECT_NE(std::find(titles.begin(), titles.end(), "pause"), titles.end());
}

// ---- The picture ------------------------------------------------------------------------------

TEST_F(ScrollMap, TheMapSurfaceInAPicture)
{
    // Set before the boot, which may skip the test.
    picture = true;
    // Room 7's two cells, a two-cell room of stage 00, marker and gate cells, and a few finds.
    BootMap({{27, 11}, {27, 10}, {1, 13}, {2, 13}, {22, 1}, {25, 9}, {6, 11}, {32, 10}}, true);
    // A skip raised inside a helper ends only the helper, so the test has to return by itself.
    if (IsSkipped()) return;
    // The finds mix the forms the chart accepts, a text and a number, and give four icons: entry
    // 20 at (62, 106), entry 252 at (107, 124), and skills 1 and 2 in rows 3 and 0 at x = 116.
    Game_SetElement(Game_Global(VAR_save_temp), 20, "20");
    Game_SetElement(Game_Global(VAR_save_temp), 252, 252);
    Game_Global(VAR_skill) = Game_Array(Scroll(), Scroll(), 1, 2);
    HoldPauseCount(10);
    Step();
    ASSERT_EQ(CellsDrawn().size(), 8u);
    const double surface = MapReal("map_surf");
    // The surface was never cleared: where nothing was painted it is as it was made, fully
    // transparent (cell (10, 1) is "#", the chart's stage 4 column holds nothing).
    for (const auto& [px, py] :
         std::vector<std::pair<int, int>>{{53, 100}, {102, 110}, {600, 300}, {1000, 1000}})
        EXPECT_EQ(harness.Call("surface_getpixel_ext", {surface, px, py}), GameHarnessValue(0))
            << px << ", " << py;
    EXPECT_NE(harness.Call("surface_getpixel_ext", {surface, 417, 200}), GameHarnessValue(0))
        << "a painted cell";
    // Saved into the save area, as the game saves a file.
    harness.Call("surface_save_part", {surface, "map.png", 40, 90, 560, 190});
    // The saved part runs from (40, 90) to (600, 280) and holds the whole map: column 39 ends at
    // 593 and row 17 at 265.
    const std::string saved = harness.SaveArea() + "map.png";
    const std::string expected =
        std::string(PONDREL_SOURCE_DIR) + "/tests/game/objects/stage/ScrollMap_surface.png";
    // With PONDREL_UPDATE_PICTURES=1 the picture is written from the surface instead (failing).
    const char* update = std::getenv("PONDREL_UPDATE_PICTURES");
    if (update && std::string(update) == "1")
    {
        std::filesystem::copy_file(saved, expected, std::filesystem::copy_options::overwrite_existing);
        // Ends the test here, since comparing the picture with its own fresh copy would pass
        // whatever it shows.
        FAIL() << "written " << expected;
    }
    EXPECT_TRUE(GameHarness::PngMatches(saved, expected));
}

} // namespace
#endif
