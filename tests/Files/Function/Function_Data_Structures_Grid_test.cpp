// The ds_grid built-ins through the built-in table, with the grid container's rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Base/Common.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/VM_Listing.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Function/Tobrin_Functions.h"
#include "Files/Javascript/Javascript_Function.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Files/Support/Support_Data_Structures_Grid.h"
#include "tests/support/TestAsmBytecode.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestScriptObjects.h"
#include "tests/support/TestValues.h"

using namespace testvalues;
using testbuiltins::CallBuiltin;
using testbuiltins::CallReal;
using testbuiltins::CallText;

namespace
{
const char* const MISSING = "Data structure with index does not exist.";

class DsGridBuiltins : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ReleaseMode_Set(false); // the mixed-kinds warnings are given outside release mode
        Function_Data_Structures_Register();
    }
    void TearDown() override
    {
        DS_FreeAll();
        Function_Clear();
        DsSetPrecision(0.00000001);
    }

    double NewGrid(int w, int h) { return CallReal("ds_grid_create", {Real(w), Real(h)}); }
    void Set(double g, int x, int y, ScriptValue v) { CallBuiltin("ds_grid_set", {Real(g), Real(x), Real(y), v}); }
    ScriptValue Get(double g, int x, int y) { return CallBuiltin("ds_grid_get", {Real(g), Real(x), Real(y)}); }
    double GetReal(double g, int x, int y) { return CallReal("ds_grid_get", {Real(g), Real(x), Real(y)}); }
    std::string GetText(double g, int x, int y) { return CallText("ds_grid_get", {Real(g), Real(x), Real(y)}); }
    // The grid's cells row by row as text ("." for 0, "1" for others), for comparing layouts.
    std::string Picture(double g)
    {
        std::string out;
        const int w = static_cast<int>(CallReal("ds_grid_width", {Real(g)}));
        const int h = static_cast<int>(CallReal("ds_grid_height", {Real(g)}));
        for (int y = 0; y < h; ++y)
        {
            for (int x = 0; x < w; ++x)
            {
                ScriptValue v = Get(g, x, y);
                if (v.Is(ValueKind::String))
                    out += ScriptValue_GetStringText(&v);
                else
                    out += v.real == 0 ? "." : std::to_string(static_cast<int>(v.real));
                ScriptValue_Release(&v);
            }
            out += "|";
        }
        return out;
    }

    RuntimeErrorTrap trap;
};
} // namespace

TEST_F(DsGridBuiltins, RegionsTakeTheirCornersInAnyOrderAndClipSilently)
{
    const double a = NewGrid(8, 8), b = NewGrid(8, 8);
    CallBuiltin("ds_grid_set_region", {Real(a), Real(5), Real(5), Real(2), Real(2), Real(1)});
    CallBuiltin("ds_grid_set_region", {Real(b), Real(2), Real(2), Real(5), Real(5), Real(1)});
    EXPECT_EQ(Picture(a), Picture(b));
    EXPECT_EQ(CallReal("ds_grid_get_sum", {Real(a), Real(0), Real(0), Real(7), Real(7)}), 16.0);
    // A region wholly outside the grid selects nothing: the minimum leaves its result undefined.
    ScriptValue min = CallBuiltin("ds_grid_get_min", {Real(a), Real(20), Real(20), Real(30), Real(30)});
    EXPECT_TRUE(min.Is(ValueKind::Undefined));
    EXPECT_EQ(CallReal("ds_grid_get_mean", {Real(a), Real(20), Real(20), Real(30), Real(30)}), 0.0);
    CallBuiltin("ds_grid_set_region", {Real(a), Real(-5), Real(-5), Real(0), Real(0), Real(3)});
    EXPECT_EQ(GetReal(a, 0, 0), 3.0);
    EXPECT_FALSE(trap.Reported());
    EXPECT_EQ(CallReal("ds_grid_value_x", {Real(a), Real(0), Real(0), Real(7), Real(7), Real(9)}), -1.0);
}

TEST_F(DsGridBuiltins, DisksCoverTheCellsWhoseCentresLieWithinTheRadius)
{
    struct Case
    {
        double xm, ym, r;
        const char* picture;
    };
    const Case cases[] = {
        {2, 3, 0, ".....|.....|.....|..1..|.....|"},
        {2.5, 3, 0, ".....|.....|.....|.....|.....|"},
        {2, 3, 1, ".....|.....|..1..|.111.|..1..|"},
        {2, 3, 1.5, ".....|.....|.111.|.111.|.111.|"}, // a real radius: the diagonal cells at 1.41 are in
    };
    for (const Case& c : cases)
    {
        const double g = NewGrid(5, 5);
        CallBuiltin("ds_grid_set_disk", {Real(g), Real(c.xm), Real(c.ym), Real(c.r), Real(1)});
        EXPECT_EQ(Picture(g), c.picture) << c.xm << "," << c.ym << " r " << c.r;
        CallBuiltin("ds_grid_destroy", {Real(g)});
    }
}

TEST_F(DsGridBuiltins, CellArithmeticJoinsTextsAndLeavesTextsUnmultiplied)
{
    const double g = NewGrid(4, 1);
    Set(g, 0, 0, Str("b"));
    Set(g, 1, 0, Str("b"));
    Set(g, 2, 0, Str("b"));
    CallBuiltin("ds_grid_add", {Real(g), Real(0), Real(0), Str("a")});
    CallBuiltin("ds_grid_add", {Real(g), Real(1), Real(0), Real(1)});
    CallBuiltin("ds_grid_multiply", {Real(g), Real(2), Real(0), Real(2)});
    CallBuiltin("ds_grid_add", {Real(g), Real(3), Real(0), Real(2)});
    EXPECT_EQ(GetText(g, 0, 0), "ba");
    EXPECT_EQ(GetReal(g, 1, 0), 1.0);
    EXPECT_EQ(GetText(g, 2, 0), "b");
    EXPECT_EQ(GetReal(g, 3, 0), 2.0);
    CallBuiltin("ds_grid_multiply", {Real(g), Real(3), Real(0), Real(4)});
    EXPECT_EQ(GetReal(g, 3, 0), 8.0);
    CallBuiltin("ds_grid_multiply", {Real(g), Real(3), Real(0), Str("2")}); // nor does a text multiply
    EXPECT_EQ(GetReal(g, 3, 0), 8.0);
    // Joined texts are kept whole, however long.
    const std::string half(800, 'q');
    Set(g, 0, 0, Str(half.c_str()));
    CallBuiltin("ds_grid_add", {Real(g), Real(0), Real(0), Str(half.c_str())});
    EXPECT_EQ(GetText(g, 0, 0), half + half);
    // Outside the grid the cell operations print the out-of-bounds line.
    CallBuiltin("ds_grid_add", {Real(g), Real(4), Real(0), Real(1)});
    EXPECT_TRUE(trap.console.Contains("Grid 0, index out of bounds writing [4,0] - size is [4,1]\n"));
}

TEST_F(DsGridBuiltins, ResizeKeepsTheCellsInsideBothSizes)
{
    const double g = NewGrid(3, 2);
    int n = 1;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            Set(g, x, y, Real(n++));
    CallBuiltin("ds_grid_resize", {Real(g), Real(2), Real(3)});
    EXPECT_EQ(Picture(g), "12|45|..|");
    CallBuiltin("ds_grid_resize", {Real(g), Real(3), Real(3)}); // a new column starts cleared
    EXPECT_EQ(Picture(g), "12.|45.|...|");
}

TEST_F(DsGridBuiltins, LargeGridsStartClearedAndKeepTheirCellsThroughAResize)
{
    // Ten megabytes of cells, the size at which the cells' memory is handled apart.
    constexpr int W = 1024, H = 640;
    auto sum = [&](double g, int w, int h)
    { return CallReal("ds_grid_get_sum", {Real(g), Real(0), Real(0), Real(w - 1), Real(h - 1)}); };
    double g = NewGrid(W, H);
    EXPECT_EQ(sum(g, W, H), 0.0);
    CallBuiltin("ds_grid_add_region", {Real(g), Real(0), Real(0), Real(W - 1), Real(H - 1), Real(2)});
    Set(g, W - 1, H - 1, Real(5));
    Set(g, 0, 0, Str("x"));
    CallBuiltin("ds_grid_add_region", {Real(g), Real(0), Real(0), Real(W - 1), Real(H - 1), Real(1)});
    EXPECT_EQ(GetReal(g, 0, 0), 1.0);
    EXPECT_EQ(sum(g, W, H), 3.0 * W * H - 2 + 3);
    // A grid made where the last one was starts cleared all the same.
    CallBuiltin("ds_grid_destroy", {Real(g)});
    g = NewGrid(W, H);
    EXPECT_EQ(sum(g, W, H), 0.0);
    Set(g, 7, H - 1, Real(4));
    CallBuiltin("ds_grid_resize", {Real(g), Real(W + 3), Real(H + 1)});
    EXPECT_EQ(GetReal(g, 7, H - 1), 4.0);
    EXPECT_EQ(sum(g, W + 3, H + 1), 4.0);
    EXPECT_FALSE(trap.Reported());
}

TEST_F(DsGridBuiltins, RegionCopiesOntoThemselvesReadEveryCellBeforeWritingIt)
{
    const double g = NewGrid(5, 3), copy = NewGrid(5, 3), expected = NewGrid(5, 3);
    int n = 1;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            Set(g, x, y, Real(n++ % 10));
    CallBuiltin("ds_grid_copy", {Real(copy), Real(g)});
    CallBuiltin("ds_grid_copy", {Real(expected), Real(g)});
    CallBuiltin("ds_grid_set_grid_region",
                {Real(expected), Real(copy), Real(0), Real(0), Real(3), Real(2), Real(1), Real(0)});
    CallBuiltin("ds_grid_set_grid_region", {Real(g), Real(g), Real(0), Real(0), Real(3), Real(2), Real(1), Real(0)});
    EXPECT_EQ(Picture(g), Picture(expected));
    EXPECT_EQ(Picture(g), "11234|66789|11234|");
    // A region copied onto its own place changes nothing, texts included.
    Set(g, 0, 0, Str("kept"));
    CallBuiltin("ds_grid_set_grid_region", {Real(g), Real(g), Real(0), Real(0), Real(4), Real(2), Real(0), Real(0)});
    EXPECT_EQ(GetText(g, 0, 0), "kept");
    Set(g, 0, 0, Real(1));
    // And the other way, one column left and one row up.
    CallBuiltin("ds_grid_copy", {Real(copy), Real(g)});
    CallBuiltin("ds_grid_copy", {Real(expected), Real(g)});
    CallBuiltin("ds_grid_set_grid_region",
                {Real(expected), Real(copy), Real(1), Real(1), Real(4), Real(2), Real(0), Real(0)});
    CallBuiltin("ds_grid_set_grid_region", {Real(g), Real(g), Real(1), Real(1), Real(4), Real(2), Real(0), Real(0)});
    EXPECT_EQ(Picture(g), Picture(expected));
}

TEST_F(DsGridBuiltins, RegionCopiesClipToTheDestination)
{
    const double source = NewGrid(10, 10), g = NewGrid(10, 10);
    CallBuiltin("ds_grid_clear", {Real(source), Real(1)});
    CallBuiltin("ds_grid_set_grid_region",
                {Real(g), Real(source), Real(0), Real(0), Real(9), Real(2), Real(8), Real(0)});
    EXPECT_EQ(CallReal("ds_grid_get_sum", {Real(g), Real(0), Real(0), Real(9), Real(9)}), 6.0);
    EXPECT_EQ(CallReal("ds_grid_get_sum", {Real(g), Real(8), Real(0), Real(9), Real(2)}), 6.0);
    // Negative positions drop the first columns and rows; add and multiply apply per cell.
    CallBuiltin("ds_grid_add_grid_region",
                {Real(g), Real(source), Real(0), Real(0), Real(1), Real(1), Real(-1), Real(-1)});
    EXPECT_EQ(GetReal(g, 0, 0), 1.0);
    EXPECT_EQ(CallReal("ds_grid_get_sum", {Real(g), Real(0), Real(0), Real(9), Real(9)}), 7.0);
    CallBuiltin("ds_grid_copy", {Real(g), Real(-1)});
    EXPECT_TRUE(trap.LastReport().find(MISSING) != std::string::npos);
    EXPECT_EQ(CallReal("ds_grid_get_sum", {Real(g), Real(0), Real(0), Real(9), Real(9)}), 7.0);
    CallBuiltin("ds_grid_copy", {Real(g), Real(g)}); // a copy of itself keeps every cell
    EXPECT_EQ(CallReal("ds_grid_get_sum", {Real(g), Real(0), Real(0), Real(9), Real(9)}), 7.0);
}

TEST_F(DsGridBuiltins, StatisticsPassOverTextsOrConvertThem)
{
    const double g = NewGrid(1, 3);
    Set(g, 0, 0, Real(2));
    Set(g, 0, 1, Str("x"));
    Set(g, 0, 2, Real(4));
    EXPECT_EQ(CallReal("ds_grid_get_mean", {Real(g), Real(0), Real(0), Real(0), Real(2)}), 3.0);
    EXPECT_EQ(CallReal("ds_grid_get_disk_sum", {Real(g), Real(0), Real(1), Real(1)}), 6.0);
    EXPECT_EQ(CallReal("ds_grid_get_disk_mean", {Real(g), Real(0), Real(1), Real(1)}), 3.0);
    EXPECT_FALSE(trap.Reported());
    CallBuiltin("ds_grid_get_sum", {Real(g), Real(0), Real(0), Real(0), Real(2)});
    EXPECT_TRUE(trap.Reported());
    // A digit-led text counts as its number.
    trap.Next();
    Set(g, 0, 1, Str("3"));
    EXPECT_EQ(CallReal("ds_grid_get_sum", {Real(g), Real(0), Real(0), Real(0), Real(2)}), 9.0);
    EXPECT_FALSE(trap.Reported());
}

TEST_F(DsGridBuiltins, SumAddsColumnByColumnToTheBitWhateverTheRegionsWidth)
{
    // Values whose sum depends on the order of the additions: large ones that swallow small
    // ones until they cancel, and fractions.
    constexpr int W = 57, H = 13;
    const double g = NewGrid(W, H);
    std::vector<double> cells(W * H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
        {
            const int i = x * 7 + y * 11;
            const double v = i % 5 == 0 ? 1e16 * (i % 2 ? 1 : -1) : (i % 13) * 0.1 + 1.0 / (1 + i % 7);
            cells[x + y * W] = v;
            Set(g, x, y, Real(v));
        }
    // The sum over the clipped region, column by column, each from its top, as in the test.
    auto expected = [&](int x1, int y1, int x2, int y2)
    {
        double sum = 0;
        for (int x = std::max(0, std::min(x1, x2)); x <= std::min(W - 1, std::max(x1, x2)); ++x)
            for (int y = std::max(0, std::min(y1, y2)); y <= std::min(H - 1, std::max(y1, y2)); ++y)
                sum += cells[x + y * W];
        return sum;
    };
    struct Region
    {
        int x1, y1, x2, y2;
    } regions[] = {
        {0, 0, W - 1, H - 1},   // three whole strips of sixteen and a narrow last one
        {0, 0, 31, H - 1},      // exactly two strips
        {3, 2, 33, 9},          // thirty-one columns: the column walk
        {1, 1, 33, 11},         // two strips and one column
        {2, 0, 18, H - 1},      // seventeen columns: the column walk
        {0, 0, 47, 0},          // three whole strips of a single row
        {W - 1, H - 1, 2, 0},   // corners given the other way round
        {-5, -3, W + 9, H + 4}, // clipped to the grid
        {5, 4, 30, 4},          // one row
    };
    for (const Region& r : regions)
    {
        const double got =
            CallReal("ds_grid_get_sum", {Real(g), Real(r.x1), Real(r.y1), Real(r.x2), Real(r.y2)});
        const double want = expected(r.x1, r.y1, r.x2, r.y2);
        EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0)
            << r.x1 << "," << r.y1 << " " << r.x2 << "," << r.y2 << ": " << got << " against " << want;
    }
    // Cells that are not plain reals are converted where the column walk meets them, in the
    // second strip and in the narrow last one.
    Set(g, 20, 5, Str("3"));
    Set(g, 21, 6, Bool(true));
    Set(g, 50, 12, Str("2.5"));
    cells[20 + 5 * W] = 3;
    cells[21 + 6 * W] = 1;
    cells[50 + 12 * W] = 2.5;
    const double whole = CallReal("ds_grid_get_sum", {Real(g), Real(0), Real(0), Real(W - 1), Real(H - 1)});
    const double sum = expected(0, 0, W - 1, H - 1);
    EXPECT_EQ(std::memcmp(&whole, &sum, sizeof whole), 0) << whole << " against " << sum;
    EXPECT_FALSE(trap.Reported());
    Set(g, 30, 2, Str("x"));
    CallBuiltin("ds_grid_get_sum", {Real(g), Real(0), Real(0), Real(W - 1), Real(H - 1)});
    EXPECT_TRUE(trap.Reported());
}

TEST_F(DsGridBuiltins, RegionArithmeticTakesEachCellOnItsOwnWhateverItsNeighbours)
{
    // Reals, with texts and bools scattered among them: in a group of four or eight with
    // reals, at a group's first and last cell, alone at a row's end past the last whole
    // group, at a row's start where a region of whole rows runs on from the row before, and
    // at a region's edge. A real added to a text replaces it, a text is not multiplied, a bool
    // counts as its number and becomes a real.
    struct Odd
    {
        int x, y;
        bool text;
    };
    struct Layout
    {
        int w, h;
        std::vector<Odd> odds;
    } layouts[] = {
        {11, 3, {{2, 1, true}, {5, 1, false}, {9, 2, true}, {1, 0, false}, {10, 0, true}, {4, 2, true}}},
        {37, 4, {{7, 0, true}, {8, 0, false}, {15, 1, true}, {0, 2, false}, {36, 1, true}, {33, 3, true}, {20, 3, false}}},
    };
    struct Case
    {
        int layout;
        const char* builtin;
        int x1, y1, x2, y2;
        double v;
    } cases[] = {
        {0, "ds_grid_add_region", 0, 0, 10, 2, 1.5},          // whole rows: groups and a tail
        {0, "ds_grid_add_region", 1, 0, 9, 2, -0.25},         // groups shifted by one
        {0, "ds_grid_multiply_region", 0, 0, 10, 2, 3.0},     // whole rows
        {0, "ds_grid_multiply_region", 10, 2, 2, -4, 0.5},    // corners the other way, clipped
        {0, "ds_grid_add_region", 4, 1, 6, 1, 2.0},           // shorter than a group
        {1, "ds_grid_add_region", 0, 0, 36, 3, 1.5},          // whole rows, runs across rows
        {1, "ds_grid_multiply_region", -5, -5, 50, 50, -2.0}, // the same, clipped on all sides
        {1, "ds_grid_add_region", 3, 0, 35, 3, 0.75},         // groups shifted by three, a tail
        {1, "ds_grid_multiply_region", 36, 3, 8, 1, 0.5},     // corners the other way
        {1, "ds_grid_add_region", 9, 2, 16, 2, -1.0},         // one group's width in one row
        {1, "ds_grid_add_region", 0, 1, 36, 2, 4.0},          // whole rows inside the grid
        {1, "ds_grid_add_region", 0, 0, 35, 3, 1.5},          // one column short of whole rows
    };
    for (const Case& c : cases)
    {
        const int W = layouts[c.layout].w, H = layouts[c.layout].h;
        const std::vector<Odd>& odds = layouts[c.layout].odds;
        const double g = NewGrid(W, H);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                Set(g, x, y, Real(x * 0.5 + y * 100 + 0.125));
        for (const Odd& o : odds)
            Set(g, o.x, o.y, o.text ? Str("t") : Bool(true));
        CallBuiltin(c.builtin, {Real(g), Real(c.x1), Real(c.y1), Real(c.x2), Real(c.y2), Real(c.v)});
        const bool add = std::strcmp(c.builtin, "ds_grid_add_region") == 0;
        const int x1 = std::max(0, std::min(c.x1, c.x2)), x2 = std::min(W - 1, std::max(c.x1, c.x2));
        const int y1 = std::max(0, std::min(c.y1, c.y2)), y2 = std::min(H - 1, std::max(c.y1, c.y2));
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
            {
                const Odd* odd = nullptr;
                for (const Odd& o : odds)
                    if (o.x == x && o.y == y) odd = &o;
                const bool inside = x >= x1 && x <= x2 && y >= y1 && y <= y2;
                ScriptValue got = Get(g, x, y);
                SCOPED_TRACE(std::string(c.builtin) + " at " + std::to_string(x) + "," + std::to_string(y));
                if (odd && odd->text && !(inside && add))
                {
                    ASSERT_TRUE(got.Is(ValueKind::String));
                    EXPECT_STREQ(ScriptValue_GetStringText(&got), "t");
                }
                else if (odd && odd->text)
                {
                    ASSERT_TRUE(got.Is(ValueKind::Real));
                    EXPECT_EQ(got.real, c.v);
                }
                else if (odd && !inside)
                    EXPECT_TRUE(got.Is(ValueKind::Bool));
                else
                {
                    const double before = odd ? 1.0 : x * 0.5 + y * 100 + 0.125;
                    const double want = !inside ? before : add ? before + c.v : before * c.v;
                    ASSERT_TRUE(got.Is(ValueKind::Real));
                    EXPECT_EQ(got.real, want);
                }
                ScriptValue_Release(&got);
            }
        CallBuiltin("ds_grid_destroy", {Real(g)});
    }
    EXPECT_FALSE(trap.Reported());
}

TEST_F(DsGridBuiltins, RegionArithmeticWithARealRaisesTheFirstConversionErrorInColumnOrder)
{
    // An undefined cell at (1, 0) comes first in storage order, a null cell at (0, 1) first
    // column by column: the error that the region's arithmetic raises (the first report ends
    // the game) is the null's. Narrow grids, grids of a group's width and wider, whole rows
    // and part rows, both operations.
    struct Case
    {
        const char* builtin;
        int w, h, x2;
    } cases[] = {
        {"ds_grid_add_region", 3, 2, 2},      {"ds_grid_multiply_region", 3, 2, 2},
        {"ds_grid_add_region", 8, 2, 7},      {"ds_grid_multiply_region", 9, 3, 8},
        {"ds_grid_add_region", 17, 2, 12},    {"ds_grid_multiply_region", 17, 2, 16},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.builtin) + " on " + std::to_string(c.w) + " x " + std::to_string(c.h));
        const double g = NewGrid(c.w, c.h);
        Set(g, 1, 0, Undefined());
        Set(g, 0, 1, Kind(ValueKind::Null));
        Set(g, 2, 1, Real(3));
        trap.Next();
        CallBuiltin(c.builtin, {Real(g), Real(0), Real(0), Real(c.x2), Real(c.h - 1), Real(2)});
        ASSERT_TRUE(trap.Reported());
        EXPECT_NE(trap.LastReport().find("REAL argument incorrect type 12"), std::string::npos) << trap.LastReport();
        const bool add = std::strcmp(c.builtin, "ds_grid_add_region") == 0;
        EXPECT_EQ(GetReal(g, 2, 1), add ? 5.0 : 6.0);
        EXPECT_EQ(GetReal(g, 1, 0), add ? 2.0 : 0.0); // converted as 0
        EXPECT_EQ(GetReal(g, 0, 1), add ? 2.0 : 0.0);
        CallBuiltin("ds_grid_destroy", {Real(g)});
        trap.Next();
    }
}

TEST_F(DsGridBuiltins, GridRegionArithmeticReadsEverySourceCellBeforeItIsOverwritten)
{
    // Regions of one grid set, added or multiplied into another or into itself: apart, over
    // themselves shifted in every direction or not at all, clipped on either grid, and with a
    // text or a bool among the reals of the source or the destination. Every destination cell
    // takes the rule with its own value and its source cell's value from before the call.
    constexpr int W = 9, H = 7;
    struct Cell
    {
        int kind; // 0 real, 1 text, 2 bool
        double d;
        std::string s;
    };
    struct Case
    {
        const char* builtin;
        bool self;
        int x1, y1, x2, y2, xpos, ypos;
        int oddX, oddY; // a cell made odd before the call (-1: none)
        bool oddInSource, oddText;
    } cases[] = {
        {"ds_grid_add_grid_region", false, 1, 1, 4, 3, 4, 2, -1, -1, false, false},      // apart
        {"ds_grid_add_grid_region", true, 0, 0, 3, 2, 5, 4, -1, -1, false, false},       // same grid, apart
        {"ds_grid_add_grid_region", true, 0, 0, 7, 6, 1, 0, -1, -1, false, false},       // right
        {"ds_grid_add_grid_region", true, 1, 0, 8, 6, 0, 0, -1, -1, false, false},       // left
        {"ds_grid_add_grid_region", true, 0, 0, 8, 5, 0, 1, -1, -1, false, false},       // down
        {"ds_grid_add_grid_region", true, 0, 2, 8, 6, 0, 0, -1, -1, false, false},       // up
        {"ds_grid_add_grid_region", true, 1, 1, 6, 4, 3, 2, -1, -1, false, false},       // right and down
        {"ds_grid_add_grid_region", true, 2, 3, 7, 6, 1, 1, -1, -1, false, false},       // left and up
        {"ds_grid_add_grid_region", true, 0, 2, 5, 6, 1, 1, -1, -1, false, false},       // right and up
        {"ds_grid_add_grid_region", true, 2, 0, 8, 4, 0, 1, -1, -1, false, false},       // left and down
        {"ds_grid_add_grid_region", true, 0, 0, 8, 6, 0, 0, -1, -1, false, false},       // onto itself
        {"ds_grid_multiply_grid_region", true, 0, 0, 6, 5, 2, 1, -1, -1, false, false},  // right and down
        {"ds_grid_set_grid_region", true, 2, 0, 8, 5, 0, 1, -1, -1, false, false},       // left and down
        {"ds_grid_set_grid_region", false, 3, 2, 0, 0, 6, 5, -1, -1, false, false},      // corners swapped, clipped
        {"ds_grid_add_grid_region", false, -3, -2, 20, 20, 2, 3, -1, -1, false, false},  // both clipped
        {"ds_grid_multiply_grid_region", false, 4, 5, 8, 1, -2, -1, -1, -1, false, false}, // negative place
        {"ds_grid_add_grid_region", true, 0, 0, 4, 4, -1, -1, -1, -1, false, false},     // negative place, self
        {"ds_grid_add_grid_region", true, 0, 0, 7, 6, 1, 0, 3, 2, true, true},           // text in the source
        {"ds_grid_add_grid_region", true, 1, 1, 6, 4, 3, 2, 5, 4, false, true},          // text where both meet
        {"ds_grid_add_grid_region", false, 1, 1, 4, 3, 4, 2, 6, 3, false, false},        // bool in the destination
        {"ds_grid_add_grid_region", false, 1, 1, 4, 3, 4, 2, 2, 2, true, true},          // text in the source
        {"ds_grid_multiply_grid_region", true, 0, 0, 6, 5, 2, 1, 4, 3, true, false},     // bool in both
        {"ds_grid_multiply_grid_region", false, 0, 0, 6, 5, 2, 1, 4, 3, false, true},    // text in the destination
        {"ds_grid_set_grid_region", true, 2, 0, 8, 5, 0, 1, 4, 2, true, true},           // text moved onto itself
    };
    auto value = [](int x, int y, bool source) { return source ? x * 3.0 + y * 7 + 0.25 : x * 0.5 + y * 100 + 0.125; };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.builtin) + (c.self ? " self " : " other ") + std::to_string(c.xpos) + "," +
                     std::to_string(c.ypos) + " odd " + std::to_string(c.oddX) + "," + std::to_string(c.oddY));
        const double g = NewGrid(W, H);
        const double source = c.self ? g : NewGrid(W, H);
        std::vector<Cell> dst(W * H), src(W * H);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
            {
                dst[x + y * W] = {0, value(x, y, false), ""};
                Set(g, x, y, Real(dst[x + y * W].d));
                if (c.self) continue;
                src[x + y * W] = {0, value(x, y, true), ""};
                Set(source, x, y, Real(src[x + y * W].d));
            }
        if (c.oddX >= 0)
        {
            const Cell odd = c.oddText ? Cell{1, 0, "t"} : Cell{2, 1, ""};
            (c.oddInSource && !c.self ? src : dst)[c.oddX + c.oddY * W] = odd;
            Set(c.oddInSource ? source : g, c.oddX, c.oddY, c.oddText ? Str("t") : Bool(true));
        }
        if (c.self) src = dst;
        CallBuiltin(c.builtin, {Real(g), Real(source), Real(c.x1), Real(c.y1), Real(c.x2), Real(c.y2), Real(c.xpos),
                                Real(c.ypos)});
        // The rule on the values from before the call, at the clipped places.
        std::vector<Cell> want = dst;
        const int sx1 = std::max(0, std::min(c.x1, c.x2)), sx2 = std::min(W - 1, std::max(c.x1, c.x2));
        const int sy1 = std::max(0, std::min(c.y1, c.y2)), sy2 = std::min(H - 1, std::max(c.y1, c.y2));
        for (int sy = sy1; sy <= sy2; ++sy)
            for (int sx = sx1; sx <= sx2; ++sx)
            {
                const int dx = c.xpos + sx - sx1, dy = c.ypos + sy - sy1;
                if (dx < 0 || dy < 0 || dx >= W || dy >= H) continue;
                Cell& d = want[dx + dy * W];
                const Cell& s = src[sx + sy * W];
                const std::string mode = c.builtin;
                if (mode == "ds_grid_set_grid_region")
                    d = s;
                else if (mode == "ds_grid_add_grid_region")
                {
                    if (d.kind == 1 && s.kind == 1)
                        d.s += s.s;
                    else if (d.kind == 1 || s.kind == 1)
                        d = s;
                    else
                        d = {0, d.d + s.d, ""};
                }
                else if (d.kind != 1 && s.kind != 1)
                    d = {0, d.d * s.d, ""};
            }
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
            {
                SCOPED_TRACE("at " + std::to_string(x) + "," + std::to_string(y));
                const Cell& w = want[x + y * W];
                ScriptValue got = Get(g, x, y);
                if (w.kind == 1)
                {
                    ASSERT_TRUE(got.Is(ValueKind::String));
                    EXPECT_EQ(std::string(ScriptValue_GetStringText(&got)), w.s);
                }
                else
                {
                    ASSERT_TRUE(got.Is(w.kind == 2 ? ValueKind::Bool : ValueKind::Real));
                    if (w.kind == 0)
                    {
                        EXPECT_EQ(got.real, w.d);
                    }
                }
                ScriptValue_Release(&got);
            }
        CallBuiltin("ds_grid_destroy", {Real(g)});
        if (!c.self) CallBuiltin("ds_grid_destroy", {Real(source)});
    }
    EXPECT_FALSE(trap.Reported());
}

TEST_F(DsGridBuiltins, ExtremesKeepTheFirstOfEqualCellsAndWarnOnceAboutMixes)
{
    const double g = NewGrid(1, 3);
    Set(g, 0, 0, Real(1));
    Set(g, 0, 1, Real(5));
    Set(g, 0, 2, Int64(5));
    ScriptValue max = CallBuiltin("ds_grid_get_max", {Real(g), Real(0), Real(0), Real(0), Real(2)});
    EXPECT_TRUE(max.Is(ValueKind::Real)); // the real 5 comes first in scan order
    EXPECT_EQ(max.real, 5.0);
    ScriptValue diskMin = CallBuiltin("ds_grid_get_disk_min", {Real(g), Real(0), Real(1), Real(1)});
    EXPECT_EQ(diskMin.real, 1.0);
    // Texts alone are no mix.
    const double texts = NewGrid(1, 2);
    Set(texts, 0, 0, Str("a"));
    Set(texts, 0, 1, Str("b"));
    EXPECT_EQ(CallText("ds_grid_get_max", {Real(texts), Real(0), Real(0), Real(0), Real(1)}), "b");
    EXPECT_FALSE(trap.console.Contains("Warning::"));
    Set(g, 0, 1, Str("a"));
    ScriptValue mixed = CallBuiltin("ds_grid_get_max", {Real(g), Real(0), Real(0), Real(0), Real(2)});
    ScriptValue_Release(&mixed);
    const std::string warning = "Warning:: ds_grid_get_max called on grid with mix of strings and numerical values\n";
    const std::string& text = trap.console.Text();
    const size_t first = text.find(warning);
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(text.find(warning, first + 1), std::string::npos);
    CallBuiltin("ds_grid_get_disk_max", {Real(g), Real(0), Real(1), Real(1)});
    EXPECT_TRUE(trap.console.Contains("ds_grid_get_disk_max called on grid with mix"));
}

TEST_F(DsGridBuiltins, SearchesFindTheFirstCellInColumnOrder)
{
    const double g = NewGrid(3, 3);
    Set(g, 2, 0, Real(7));
    Set(g, 1, 2, Real(7));
    EXPECT_EQ(CallReal("ds_grid_value_x", {Real(g), Real(0), Real(0), Real(2), Real(2), Real(7)}), 1.0);
    EXPECT_EQ(CallReal("ds_grid_value_y", {Real(g), Real(0), Real(0), Real(2), Real(2), Real(7)}), 2.0);
    EXPECT_EQ(CallReal("ds_grid_value_exists", {Real(g), Real(2), Real(0), Real(2), Real(0), Real(7)}), 1.0);
    EXPECT_EQ(CallReal("ds_grid_value_disk_exists", {Real(g), Real(0), Real(0), Real(1), Real(7)}), 0.0);
    EXPECT_EQ(CallReal("ds_grid_value_disk_x", {Real(g), Real(2), Real(0), Real(0.5), Real(7)}), 2.0);
    EXPECT_EQ(CallReal("ds_grid_value_disk_y", {Real(g), Real(1), Real(1), Real(0.5), Real(7)}), -1.0);
}

TEST_F(DsGridBuiltins, CellAccessChecksBoundsAndTruncatesCoordinates)
{
    const double g = NewGrid(3, 2);
    ScriptValue outside = Get(g, 3, 0);
    EXPECT_TRUE(outside.Is(ValueKind::Undefined));
    EXPECT_TRUE(trap.console.Contains("Grid 0, index out of bounds writing [3,0] - size is [3,2]\n"));
    CallBuiltin("ds_grid_set", {Real(g), Real(-0.5), Real(0), Real(9)});
    EXPECT_EQ(GetReal(g, 0, 0), 9.0);
    EXPECT_EQ(CallReal("ds_grid_set_pre", {Real(g), Real(1), Real(1), Real(4)}), 4.0);
    EXPECT_EQ(CallReal("ds_grid_set_post", {Real(g), Real(1), Real(1), Real(5)}), 4.0);
    EXPECT_EQ(GetReal(g, 1, 1), 5.0);
    EXPECT_FALSE(trap.Reported());

    CallBuiltin("ds_grid_destroy", {Real(g)});
    EXPECT_FALSE(trap.Reported());
    CallBuiltin("ds_grid_destroy", {Real(g)});
    EXPECT_TRUE(trap.LastReport().find(MISSING) != std::string::npos);
    trap.Next();
    EXPECT_EQ(CallReal("ds_grid_width", {Real(g)}), 0.0);
    EXPECT_TRUE(trap.Reported());
    trap.Next();
    EXPECT_TRUE(Get(g, 0, 0).Is(ValueKind::Undefined));
    EXPECT_TRUE(trap.Reported());
}

TEST_F(DsGridBuiltins, SizesThatNoGridCanHaveAreRefusedWithNoChange)
{
    struct Case
    {
        double w, h;
    };
    const Case cases[] = {{-1, 4}, {4, -1}, {65536, 65536}, {2147483647.0, 2}};
    for (const Case& c : cases)
    {
        trap.Next();
        EXPECT_EQ(NewGrid(static_cast<int>(c.w), static_cast<int>(c.h)), -1.0) << c.w << " x " << c.h;
        EXPECT_TRUE(trap.Reported()) << c.w << " x " << c.h;
    }
    EXPECT_EQ(DsGrid_CountLive(), 0);
    const double g = NewGrid(2, 2);
    Set(g, 1, 1, Real(3));
    for (const Case& c : cases)
    {
        trap.Next();
        CallBuiltin("ds_grid_resize", {Real(g), Real(c.w), Real(c.h)});
        EXPECT_TRUE(trap.Reported());
    }
    EXPECT_EQ(CallReal("ds_grid_width", {Real(g)}), 2.0);
    EXPECT_EQ(GetReal(g, 1, 1), 3.0);
    EXPECT_EQ(DsGrid_Create(-3, 2), -1);
    // The limit is on the cells, whatever the shape: a grid of 2^26 cells is allowed, one cell
    // more is not (a grid that large takes a gigabyte, so the rule is asked on its own).
    EXPECT_TRUE(DsGrid_SizeAllowed(8192, 8192));
    EXPECT_TRUE(DsGrid_SizeAllowed(int64_t{1} << 26, 1));
    EXPECT_FALSE(DsGrid_SizeAllowed(8193, 8192));
    EXPECT_FALSE(DsGrid_SizeAllowed((int64_t{1} << 26) + 1, 1));
}

TEST_F(DsGridBuiltins, SortMovesWholeRowsAndStaysInBoundsWithALooseTolerance)
{
    const double g = NewGrid(2, 4);
    const double keys[] = {3, 1, 4, 2};
    for (int y = 0; y < 4; ++y)
    {
        Set(g, 0, y, Real(keys[y]));
        Set(g, 1, y, Real(keys[y] * 10));
    }
    CallBuiltin("ds_grid_sort", {Real(g), Real(0), Real(1)});
    EXPECT_EQ(Picture(g), "110|220|330|440|");
    CallBuiltin("ds_grid_sort", {Real(g), Real(0), Real(0)});
    EXPECT_EQ(Picture(g), "440|330|220|110|");
    CallBuiltin("ds_grid_sort", {Real(g), Real(2), Real(1)}); // a column outside: unchanged
    EXPECT_EQ(Picture(g), "440|330|220|110|");
    const double two = NewGrid(1, 2);
    Set(two, 0, 0, Real(2));
    Set(two, 0, 1, Real(1));
    CallBuiltin("ds_grid_sort", {Real(two), Real(0), Real(1)});
    EXPECT_EQ(Picture(two), "1|2|");

    // With a tolerance that makes neighbours equal but the ends different, the comparison is
    // not transitive; every row is still there once.
    const double big = NewGrid(1, 200);
    for (int y = 0; y < 200; ++y)
        Set(big, 0, y, Real((y * 37) % 200 * 0.5));
    CallBuiltin("ds_set_precision", {Real(0.75)});
    CallBuiltin("ds_grid_sort", {Real(big), Real(0), Real(1)});
    CallBuiltin("ds_set_precision", {Real(0.00000001)});
    EXPECT_EQ(CallReal("ds_grid_get_sum", {Real(big), Real(0), Real(0), Real(0), Real(199)}), 199 * 200 / 2 * 0.5);
    for (int v = 0; v < 200; ++v)
        ASSERT_EQ(CallReal("ds_grid_value_exists", {Real(big), Real(0), Real(0), Real(0), Real(199), Real(v * 0.5)}), 1.0);
}

// The shuffle draws x1, x2, y1 and y2 in that order, 8 x width x height times, and exchanges
// the two cells when they differ: with a seed set, the grid comes out as that walk of the same
// draws gives it, every value still there once.
TEST_F(DsGridBuiltins, ShuffleExchangesTheCellsOfEachDrawInTurn)
{
    constexpr int W = 3, H = 4;
    const double g = NewGrid(W, H);
    std::vector<int> want(W * H);
    for (int i = 0; i < W * H; ++i)
    {
        Set(g, i % W, i / W, Real(i));
        want[i] = i;
    }
    Set(g, 1, 1, Str("t")); // a text moves with its cell
    Random_SetSeed(1234);
    for (int n = 0; n < 8 * W * H; ++n)
    {
        const int xa = Random_Int(W), xb = Random_Int(W);
        const int ya = Random_Int(H), yb = Random_Int(H);
        std::swap(want[xa + ya * W], want[xb + yb * W]);
    }
    Random_SetSeed(1234);
    CallBuiltin("ds_grid_shuffle", {Real(g)});
    Random_Reset();
    bool moved = false;
    for (int i = 0; i < W * H; ++i)
    {
        SCOPED_TRACE("cell " + std::to_string(i));
        moved = moved || want[i] != i;
        if (want[i] == 1 + W)
            EXPECT_EQ(GetText(g, i % W, i / W), "t");
        else
            EXPECT_EQ(GetReal(g, i % W, i / W), want[i]);
    }
    EXPECT_TRUE(moved);
}

TEST_F(DsGridBuiltins, ShuffleKeepsEveryValue)
{
    const double g = NewGrid(4, 4);
    for (int i = 0; i < 16; ++i)
        Set(g, i % 4, i / 4, Real(i));
    CallBuiltin("ds_grid_shuffle", {Real(g)});
    EXPECT_EQ(CallReal("ds_grid_get_sum", {Real(g), Real(0), Real(0), Real(3), Real(3)}), 120.0);
    const double empty = NewGrid(0, 5);
    CallBuiltin("ds_grid_shuffle", {Real(empty)});
    EXPECT_FALSE(trap.Reported());
}

TEST_F(DsGridBuiltins, TextFormWritesColumnByColumnAndReadsEveryGeneration)
{
    const double g = NewGrid(2, 2);
    Set(g, 0, 0, Real(1));
    Set(g, 1, 0, Real(2));
    Set(g, 0, 1, Real(3));
    Set(g, 1, 1, Real(4));
    const std::string text = CallText("ds_grid_write", {Real(g)});
    const std::string value = "00000000", one = "000000000000F03F", three = "0000000000000840",
                      two = "0000000000000040", four = "0000000000001040";
    EXPECT_EQ(text, "5A020000" "02000000" "02000000" + value + one + value + three + value + two + value + four);
    const double back = NewGrid(1, 1);
    CallBuiltin("ds_grid_read", {Real(back), Str(text.c_str())});
    EXPECT_EQ(Picture(back), Picture(g));

    // The old header reads too; a bool (kind 13) has no payload in the old form.
    const std::string old = "59020000" "01000000" "01000000" "0D000000";
    CallBuiltin("ds_grid_read", {Real(back), Str(old.c_str())});
    ScriptValue b = Get(back, 0, 0);
    EXPECT_TRUE(b.Is(ValueKind::Bool));
    // The value after an old bool starts right after its kind.
    const std::string oldPair = "59020000" "01000000" "02000000" "0D000000" "00000000" "000000000000F03F";
    CallBuiltin("ds_grid_read", {Real(back), Str(oldPair.c_str())});
    EXPECT_EQ(GetReal(back, 0, 1), 1.0);
    // Legacy: each value is a kind, a real and a text, read as the text; only a third
    // argument that truncates to a non-zero integer asks for it.
    const std::string legacy = "5A020000" "01000000" "01000000" "00000000" "000000000000F03F" "02000000" "6869";
    CallBuiltin("ds_grid_read", {Real(back), Str(legacy.c_str()), Real(1)});
    EXPECT_EQ(GetText(back, 0, 0), "hi");
    CallBuiltin("ds_grid_read", {Real(back), Str(legacy.c_str()), Real(0.9)});
    EXPECT_EQ(GetReal(back, 0, 0), 1.0);
}

TEST_F(DsGridBuiltins, TextsWithImpossibleSizesChangeNothing)
{
    const double g = NewGrid(1, 1);
    Set(g, 0, 0, Real(7));
    const char* const bad[] = {
        "5A020000" "FFFFFFFF" "01000000",                 // negative width
        "5A020000" "01000000" "FFFFFFFF",                 // negative height
        "5A020000" "00000100" "00000100",                 // 65536 x 65536
        "5A020000" "FFFFFF7F" "FFFFFF7F",                 // the product overflows
        "5A020000" "02000000" "02000000" "00000000",      // more cells than the text holds
        "5A020000" "01000000" "01000000" "02000000" "05000000", // an array beyond the text
        "00000000",                                        // not a grid
    };
    for (const char* text : bad)
    {
        CallBuiltin("ds_grid_read", {Real(g), Str(text)});
        EXPECT_EQ(CallReal("ds_grid_width", {Real(g)}), 1.0) << text;
        EXPECT_EQ(GetReal(g, 0, 0), 7.0) << text;
    }
}

TEST_F(DsGridBuiltins, AGridWithNoRowsOfAnyWidthHasNoCellsToVisit)
{
    // 2147483647 x 0 from a text, and 0 x 2147483647 made: nothing to read, write, clear,
    // walk or sum, whatever the other size (each visited every column before).
    const double g = NewGrid(1, 1);
    const std::string wide = "5A020000" "FFFFFF7F" "00000000";
    CallBuiltin("ds_grid_read", {Real(g), Str(wide.c_str())});
    EXPECT_EQ(CallReal("ds_grid_width", {Real(g)}), 2147483647.0);
    EXPECT_EQ(CallReal("ds_grid_height", {Real(g)}), 0.0);
    EXPECT_EQ(CallText("ds_grid_write", {Real(g)}), wide);
    const double tall = NewGrid(0, 2147483647);
    ASSERT_GE(tall, 0.0);
    const double far = 2147483647.0;
    for (double grid : {g, tall})
    {
        CallBuiltin("ds_grid_clear", {Real(grid), Real(5)});
        CallBuiltin("ds_grid_set_region", {Real(grid), Real(0), Real(0), Real(far), Real(far), Str("x")});
        CallBuiltin("ds_grid_add_region", {Real(grid), Real(0), Real(0), Real(far), Real(far), Real(1)});
        EXPECT_EQ(CallReal("ds_grid_get_sum", {Real(grid), Real(0), Real(0), Real(far), Real(far)}), 0.0);
        EXPECT_EQ(CallReal("ds_grid_get_mean", {Real(grid), Real(0), Real(0), Real(far), Real(far)}), 0.0);
        EXPECT_EQ(CallReal("ds_grid_value_exists", {Real(grid), Real(0), Real(0), Real(far), Real(far), Real(5)}), 0.0);
    }
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
}

TEST_F(DsGridBuiltins, ReleaseModeInstallsTheUncheckedAccessorsAndBack)
{
    GameFolder game{"DsGridGame"};
    Tobrin_Functions_Register();
    const double g = NewGrid(2, 2);
    Set(g, 1, 1, Real(6));
    CallBuiltin("psl_release_mode", {Real(1)});
    trap.console.Clear();
    EXPECT_EQ(GetReal(g, 1, 1), 6.0);
    Set(g, 0, 1, Real(2));
    EXPECT_EQ(GetReal(g, 0, 1), 2.0);
    EXPECT_TRUE(trap.console.Text().empty());
    // Invalid input takes the checked forms' answers.
    EXPECT_TRUE(Get(g, 5, 0).Is(ValueKind::Undefined));
    EXPECT_TRUE(trap.console.Contains("index out of bounds"));
    EXPECT_TRUE(Get(g + 9, 0, 0).Is(ValueKind::Undefined));
    EXPECT_TRUE(trap.LastReport().find(MISSING) != std::string::npos);
    trap.Next();
    Set(g + 9, 0, 0, Real(1));
    EXPECT_TRUE(trap.Reported());
    // A release-mode maximum keeps quiet about mixes.
    trap.console.Clear();
    Set(g, 0, 0, Str("s"));
    ScriptValue max = CallBuiltin("ds_grid_get_max", {Real(g), Real(0), Real(0), Real(1), Real(1)});
    ScriptValue_Release(&max);
    EXPECT_FALSE(trap.console.Contains("Warning::"));
    CallBuiltin("psl_release_mode", {Real(0)});
    trap.console.Clear();
    Get(g, 5, 0);
    EXPECT_TRUE(trap.console.Contains("index out of bounds"));
    Tobrin_Functions_Reset();
    ReleaseMode_Set(false);
}

// In release mode a coordinate that is a script object runs its valueOf while the unchecked
// ds_grid_get or ds_grid_set converts it, and that script destroys the grid: the accessor
// looks the grid up after the conversion and takes the checked form's answer, the missing
// structure's report, reaching no freed grid.
TEST_F(DsGridBuiltins, ReleaseModeAccessorsFindTheGridAgainAfterConvertingTheCoordinates)
{
    struct Case
    {
        const char* what;
        const char* later; // pushes the arguments after the object
        const char* call;  // pushes the arguments before it and calls the accessor
    };
    const Case cases[] = {
        {"ds_grid_get's x", "push.d 0\n conv.d.v", "push.d %G%\n conv.d.v\n call.i ds_grid_get 3"},
        {"ds_grid_get's y", "", "push.d 0\n conv.d.v\n push.d %G%\n conv.d.v\n call.i ds_grid_get 3"},
        {"ds_grid_set's x", "push.d 5\n conv.d.v\n push.d 0\n conv.d.v",
         "push.d %G%\n conv.d.v\n call.i ds_grid_set 4"},
    };
    GameFolder game{"DsGridGame"};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each game load clears the built-in table that the next one resolves names through.
        int32_t found = -1;
        if (!Function_Find("@@throw@@", &found)) JS_RegisterCompilerBuiltins();
        if (!Function_Find("ds_grid_create", &found)) Function_Data_Structures_Register();
        Tobrin_Functions_Register();
        const double g = NewGrid(64, 64);
        CallBuiltin("psl_release_mode", {Real(1)});
        const std::string source = ReplaceAll(R"(
.code convert
.script convert
    push.d %G%
    conv.d.v
    call.i ds_grid_destroy 1
    popz.v
    push.d 1
    conv.d.v
    ret.v
.code main
    )" + std::string(c.later) + "\n" + PushObjectWithMethod("valueOf") +
                                                  "    " + c.call + "\n    ret.v\n",
                                              "%G%", std::to_string(static_cast<int>(g)));
        {
            TestBytecode bc(source);
            ASSERT_TRUE(bc.loaded) << bc.error;
            trap.Next();
            ScriptValue r = bc.Run("main");
            EXPECT_TRUE(r.Is(ValueKind::Undefined));
            ScriptValue_Release(&r);
            EXPECT_NE(trap.LastReport().find(MISSING), std::string::npos) << trap.LastReport();
        }
        Tobrin_Functions_Reset();
        ReleaseMode_Set(false);
        TestScriptObjects_FreeAll();
        DS_FreeAll();
    }
}

// ds_grid_get_sum converts a cell that is a script object, whose valueOf destroys or shrinks
// the grid and gives 1: the sum ends with that cell (the first in column order, the others
// holding 5), reading no cell of the freed block, whether the region takes the column walk
// (narrow) or the strips (wide). A valueOf that destroys another grid lets the sum go on.
TEST_F(DsGridBuiltins, SumEndsAtACellWhoseConversionFreesTheGridsCells)
{
    struct Case
    {
        const char* what;
        int width;
        const char* change; // what valueOf does to grid 0 or grid 1
        double sum;
    };
    const char* const destroy = "push.d 0\n conv.d.v\n call.i ds_grid_destroy 1";
    const char* const shrink =
        "push.d 1\n conv.d.v\n push.d 1\n conv.d.v\n push.d 0\n conv.d.v\n call.i ds_grid_resize 3";
    const Case cases[] = {
        {"narrow, destroyed", 2, destroy, 1},
        {"wide, destroyed", 40, destroy, 1},
        {"narrow, shrunk", 2, shrink, 1},
        {"wide, shrunk", 40, shrink, 1},
        {"narrow, another grid destroyed", 2, "push.d 1\n conv.d.v\n call.i ds_grid_destroy 1", 26},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each game load clears the built-in table that the next one resolves names through.
        int32_t found = -1;
        if (!Function_Find("@@throw@@", &found)) JS_RegisterCompilerBuiltins();
        if (!Function_Find("ds_grid_create", &found)) Function_Data_Structures_Register();
        ASSERT_EQ(NewGrid(c.width, 3), 0.0);
        ASSERT_EQ(NewGrid(1, 1), 1.0);
        const std::string source = ReplaceAll(std::string(R"(
.code convert
.script convert
    )") + c.change + R"(
    popz.v
    push.d 1
    conv.d.v
    ret.v
.code main
    push.d 5
    conv.d.v
    push.d 0
    conv.d.v
    call.i ds_grid_clear 2
    popz.v
)" + PushObjectWithMethod("valueOf") + R"(    push.d 0
    conv.d.v
    push.d 0
    conv.d.v
    push.d 0
    conv.d.v
    call.i ds_grid_set 4
    popz.v
    push.d 2
    conv.d.v
    push.d %X2%
    conv.d.v
    push.d 0
    conv.d.v
    push.d 0
    conv.d.v
    push.d 0
    conv.d.v
    call.i ds_grid_get_sum 5
    ret.v
)",
                                              "%X2%", std::to_string(c.width - 1));
        {
            TestBytecode bc(source);
            ASSERT_TRUE(bc.loaded) << bc.error;
            ScriptValue r = bc.Run("main");
            EXPECT_TRUE(r.Is(ValueKind::Real));
            EXPECT_EQ(r.real, c.sum);
            ScriptValue_Release(&r);
        }
        TestScriptObjects_FreeAll();
        DS_FreeAll();
    }
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
}

TEST_F(DsGridBuiltins, EveryArgumentIsConvertedBeforeTheGridIsLookedUp)
{
    // No grid exists: the lookups fail, yet a text that converts to no number is reported
    // first, as the conversion's own (fatal) runtime error.
    struct Case
    {
        const char* name;
        int args;
        int text; // the argument that holds the text
    };
    const Case cases[] = {
        {"ds_grid_resize", 3, 2},        {"ds_grid_add", 4, 1},
        {"ds_grid_copy", 2, 1},          {"ds_grid_add_region", 6, 3},
        {"ds_grid_multiply_disk", 5, 2}, {"ds_grid_set_grid_region", 8, 7},
        {"ds_grid_get_max", 5, 4},       {"ds_grid_get_disk_sum", 4, 3},
        {"ds_grid_value_x", 6, 2},       {"ds_grid_value_disk_y", 5, 1},
        {"ds_grid_sort", 3, 1},
    };
    for (const Case& c : cases)
    {
        trap.Next();
        const size_t before = trap.dialog.Shown().size();
        std::vector<ScriptValue> args(static_cast<size_t>(c.args), Real(0));
        args[static_cast<size_t>(c.text)] = Str("north");
        ScriptValue r = CallBuiltin(c.name, args);
        ScriptValue_Release(&r);
        const std::vector<std::string>& shown = trap.dialog.Shown();
        ASSERT_GT(shown.size(), before) << c.name;
        EXPECT_NE(shown[before].find("argument " + std::to_string(c.text + 1) + " "), std::string::npos)
            << c.name << ": " << shown[before];
    }
}

namespace
{
// The grid built-ins handed one value fewer than they read, in a block of exactly that many (as a
// function value's call hands them over): the call reports the count and leaves the result
// undefined. Before, they read past the block for the last value.
TEST_F(DsGridBuiltins, CallsWithTooFewArgumentsReportTheCountAndDoNothing)
{
    RuntimeErrorTrap trap;
    EXPECT_TRUE(testbuiltins::ShortCallsAreReported(
        trap, nullptr,
        "ds_grid_add_grid_region ds_grid_copy ds_grid_create ds_grid_destroy ds_grid_get "
        "ds_grid_get_disk_max ds_grid_get_disk_mean ds_grid_get_disk_min ds_grid_get_disk_sum "
        "ds_grid_get_max ds_grid_get_mean ds_grid_get_min ds_grid_get_sum ds_grid_height "
        "ds_grid_multiply_grid_region ds_grid_read ds_grid_resize ds_grid_set_grid_region ds_grid_shuffle "
        "ds_grid_sort ds_grid_width ds_grid_write",
        testvalues::Real(0)));
}
} // namespace

namespace
{
// The grid built-ins handed, for one that exists, one value fewer than they read, in a block of
// exactly that many (as a function value's call hands them over): the call reports the count and
// leaves the result undefined. Before, they read past the block for the last value.
TEST_F(DsGridBuiltins, CallsOnALiveOneWithTooFewArgumentsReportTheCountAndDoNothing)
{
    const double id = testbuiltins::CallReal("ds_grid_create", {testvalues::Real(2), testvalues::Real(2)});
    RuntimeErrorTrap trap;
    EXPECT_TRUE(testbuiltins::ShortCallsAreReported(
        trap, nullptr,
        "ds_grid_add ds_grid_add_region ds_grid_clear ds_grid_multiply ds_grid_multiply_region ds_grid_set "
        "ds_grid_set_post ds_grid_set_pre ds_grid_set_region ds_grid_value_exists ds_grid_value_x "
        "ds_grid_value_y",
        testvalues::Real(id)));
}
} // namespace

namespace
{
// The disk built-ins handed, for a grid that exists, one value fewer than they read, in a block of exactly
// that many (as a function value's call hands them over): the call reports the count, changes no cell and
// leaves the result undefined. Before, they read past the block for the value or the radius.
TEST_F(DsGridBuiltins, DiskCallsOnALiveOneWithTooFewArgumentsReportTheCountAndDoNothing)
{
    const double id = testbuiltins::CallReal("ds_grid_create", {testvalues::Real(2), testvalues::Real(2)});
    RuntimeErrorTrap trap;
    EXPECT_TRUE(testbuiltins::ShortCallsAreReported(
        trap, nullptr,
        "ds_grid_set_disk ds_grid_add_disk ds_grid_multiply_disk "
        "ds_grid_value_disk_exists ds_grid_value_disk_x ds_grid_value_disk_y",
        testvalues::Real(id)));
    EXPECT_EQ(testbuiltins::CallReal("ds_grid_get",
                                     {testvalues::Real(id), testvalues::Real(0), testvalues::Real(0)}),
              0.0);
}
} // namespace

namespace
{
// In release mode ds_grid_get and ds_grid_set handed, for a grid that exists, one value fewer than they read,
// in a block of exactly that many (as a function value's call hands them over): the call reports the count,
// changes no cell and leaves the result undefined. Before, the release-mode forms read the coordinate or the
// value past the block.
TEST_F(DsGridBuiltins, ReleaseModeAccessorsWithTooFewArgumentsReportTheCountAndDoNothing)
{
    GameFolder game{"DsGridGame"};
    Tobrin_Functions_Register();
    const double g = NewGrid(2, 2);
    CallBuiltin("psl_release_mode", {Real(1)});
    EXPECT_TRUE(testbuiltins::ShortCallsAreReported(trap, nullptr, "ds_grid_get ds_grid_set", Real(g)));
    EXPECT_EQ(GetReal(g, 0, 0), 0.0);
    CallBuiltin("psl_release_mode", {Real(0)});
    Tobrin_Functions_Reset();
    ReleaseMode_Set(false);
}
} // namespace
