// Tilemaps: the cell-value helpers, setting cells through the two masks, pixel-to-cell with
// layer offsets and edges, clearing, and animation with the tile set's frames, on the cells
// of a tilemap element as the built-ins and the drawing reach them.
#include "Files/Room/Room_Tilemap.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <limits>
#include <vector>

#include "Files/Room/Room_Layers.h"
#include "Files/Runner/Runner_Reader.h"
#include "tests/support/TestConsole.h"

namespace
{
// A tile set: a version-2 background record (no page entry) read from bytes of its own.
struct TileSet
{
    std::vector<uint8_t> bytes;
    CBackground set;

    TileSet(int32_t tileWidth, int32_t tileHeight, int32_t count, int32_t frames = 1, int64_t frameLength = 0,
            std::vector<uint32_t> ids = {})
    {
        if (ids.empty())
            for (int32_t i = 0; i < count * frames; ++i)
                ids.push_back(static_cast<uint32_t>(100 + i));
        bytes.assign(64 + 4 * ids.size(), 0);
        Put(20, 2); // record format
        Put(24, static_cast<uint32_t>(tileWidth));
        Put(28, static_cast<uint32_t>(tileHeight));
        Put(40, 1); // columns
        Put(44, static_cast<uint32_t>(frames));
        Put(48, static_cast<uint32_t>(count));
        Put(56, static_cast<uint32_t>(frameLength));
        Put(60, static_cast<uint32_t>(static_cast<uint64_t>(frameLength) >> 32));
        for (size_t i = 0; i < ids.size(); ++i)
            Put(64 + 4 * i, ids[i]);
        const uint8_t* data = bytes.data();
        EXPECT_TRUE(set.LoadFromGameData(GameDataReader(data, bytes.size()), 0, true));
    }
    void Put(size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
};

// A tilemap element whose cells live in the test, reached through its grid and effective
// mask as the built-ins reach them.
struct Map
{
    std::vector<uint32_t> storage;
    CLayerTilemapElement e;

    Map(int32_t width, int32_t height, float x = 0, float y = 0)
    {
        if (width > 0 && height > 0) storage.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
        e.cells = storage.empty() ? nullptr : storage.data();
        e.width = width;
        e.height = height;
        e.x = x;
        e.y = y;
    }
    Map(const Map&) = delete;
    Map& operator=(const Map&) = delete;

    bool Set(uint32_t value, int32_t cx, int32_t cy, const CBackground* set)
    {
        return Tilemap_SetCell(e.Grid(), e.EffectiveMask(), set, value, cx, cy);
    }
    bool Get(int32_t cx, int32_t cy, uint32_t* out) const { return Tilemap_GetCell(e.Grid(), cx, cy, out); }
    // Pixel look-ups with the tilemap on a layer with offsets (layerX, layerY).
    bool GetAtPixel(const CBackground& set, float layerX, float layerY, double px, double py, uint32_t* out) const
    {
        return Tilemap_GetAtPixel(e.Grid(), set, e.x + layerX, e.y + layerY, px, py, out);
    }
    bool SetAtPixel(const CBackground& set, float layerX, float layerY, double px, double py, uint32_t value)
    {
        return Tilemap_SetAtPixel(e.Grid(), e.EffectiveMask(), set, e.x + layerX, e.y + layerY, px, py, value);
    }
    int32_t CellXAtPixel(const CBackground& set, float layerX, float layerY, double px, double py) const
    {
        return Tilemap_CellXAtPixel(e.Grid(), set, e.x + layerX, e.y + layerY, px, py);
    }
    int32_t CellYAtPixel(const CBackground& set, float layerX, float layerY, double px, double py) const
    {
        return Tilemap_CellYAtPixel(e.Grid(), set, e.x + layerX, e.y + layerY, px, py);
    }
    // What the drawing takes for cell (cx, cy) (0 outside the grid).
    uint32_t TileIdAt(const CBackground* set, int32_t cx, int32_t cy) const
    {
        uint32_t cell = 0;
        if (!Get(cx, cy, &cell)) return 0;
        return Tilemap_CellTileId(set, cell, e.EffectiveMask(), e.Frame());
    }
};

// A tilemap element whose cell (cx, cy) holds 1 + cx + 100 * cy.
void Number(Map& map)
{
    for (int32_t cy = 0; cy < map.e.height; ++cy)
        for (int32_t cx = 0; cx < map.e.width; ++cx)
            EXPECT_TRUE(map.Set(static_cast<uint32_t>(1 + cx + 100 * cy), cx, cy, nullptr));
}

// A tile size for the tables of odd tile sets.
struct TilemapOddSize
{
    int32_t w, h;
};

struct GlobalMaskGuard
{
    ~GlobalMaskGuard() { Tilemap_ResetGlobalMask(); }
};
} // namespace

TEST(Tilemap, CellValueHelpers)
{
    EXPECT_EQ(Tile_GetIndex(static_cast<uint32_t>(int32_t{-1})), 524287u);

    uint32_t v = 5 | TILE_MIRROR_BIT | TILE_FLIP_BIT;
    EXPECT_EQ(Tile_GetIndex(v), 5u);
    EXPECT_EQ(Tile_GetFlip(v), 1);
    EXPECT_EQ(Tile_GetMirror(v), 1);
    EXPECT_EQ(Tile_GetRotate(v), 0);
    EXPECT_EQ(Tile_GetEmpty(v), 0);
    uint32_t empty = Tile_SetEmpty(v);
    EXPECT_EQ(empty, TILE_MIRROR_BIT | TILE_FLIP_BIT);
    EXPECT_EQ(Tile_GetEmpty(empty), 1);

    // The index is or-ed in unmasked; bits 19 and up of the old value stay.
    EXPECT_EQ(Tile_SetIndex(0, 0x80001), 0x80001u);
    EXPECT_EQ(Tile_SetIndex(0xFFFFFFFF, 3), 0xFFF80003u);

    struct Case
    {
        uint32_t (*set)(uint32_t, double);
        uint32_t bit;
    } bits[] = {{Tile_SetMirror, TILE_MIRROR_BIT}, {Tile_SetFlip, TILE_FLIP_BIT}, {Tile_SetRotate, TILE_ROTATE_BIT}};
    for (const Case& c : bits)
    {
        EXPECT_EQ(c.set(7, 0.51), 7u | c.bit);
        EXPECT_EQ(c.set(7 | c.bit, 0.5), 7u);
        EXPECT_EQ(c.set(7 | c.bit, std::nan("")), 7u);
        EXPECT_EQ(c.set(7, 1), 7u | c.bit);
    }
    EXPECT_EQ(Tile_GetRotate(TILE_ROTATE_BIT), 1);
}

TEST(Tilemap, SetChecksTheMaskedIndexAndStoresTheValueAsGiven)
{
    CapturedConsole console;
    GlobalMaskGuard guard;
    TileSet tiles(16, 16, 8);
    Map map(4, 3);

    map.e.mask = 0x7FFFFFF8;
    EXPECT_FALSE(map.Set(9, 1, 1, &tiles.set)); // masked index 8 is not below 8
    EXPECT_EQ(console.Text(), "tilemap_set() - tile index outside tile set size\n");
    uint32_t got = 1;
    ASSERT_TRUE(map.Get(1, 1, &got));
    EXPECT_EQ(got, 0u);
    EXPECT_TRUE(map.Set(7, 1, 1, &tiles.set)); // masked index 0, stored unmasked
    ASSERT_TRUE(map.Get(1, 1, &got));
    EXPECT_EQ(got, 7u);

    // The global mask takes part as well.
    map.e.mask = TILE_DEFAULT_MASK;
    Tilemap_GlobalMask = 0x7FFFFFF8;
    EXPECT_EQ(map.e.EffectiveMask(), 0x7FFFFFF8u);
    console.Clear();
    EXPECT_FALSE(map.Set(9, 0, 0, &tiles.set));
    EXPECT_TRUE(console.Contains("tile index outside tile set size"));
    Tilemap_ResetGlobalMask();

    // Bit 31 is stored and read back; the default masks clear it for the check.
    EXPECT_TRUE(map.Set(0x80000003u, 2, 0, &tiles.set));
    ASSERT_TRUE(map.Get(2, 0, &got));
    EXPECT_EQ(got, 0x80000003u);
    EXPECT_EQ(Tilemap_CellTileId(&tiles.set, got, map.e.EffectiveMask(), 0), 103u);

    // Without a tile set nothing is checked.
    EXPECT_TRUE(map.Set(100000, 3, 2, nullptr));
    ASSERT_TRUE(map.Get(3, 2, &got));
    EXPECT_EQ(got, 100000u);

    // Outside the grid nothing is read or written, silently.
    console.Clear();
    const int32_t outside[][2] = {{-1, 0}, {4, 0}, {0, -1}, {0, 3}};
    for (const auto& [cx, cy] : outside)
    {
        EXPECT_FALSE(map.Set(1, cx, cy, &tiles.set));
        EXPECT_FALSE(map.Get(cx, cy, &got));
    }
    EXPECT_EQ(console.Text(), "");

    Map none(0, 5);
    EXPECT_FALSE(none.e.Grid().HasCells());
    EXPECT_FALSE(none.Set(1, 0, 0, nullptr));
    EXPECT_EQ(console.Text(), "tilemap_set() - tilemap is 0 by 0, not setting anything\n");
}

TEST(Tilemap, PixelToCellFollowsPositionLayerOffsetAndEdges)
{
    TileSet tiles(16, 8, 1000);
    Map map(4, 3, 100, 20); // 64 x 24 pixels
    Number(map);
    const float layerX = 50, layerY = -10;  // so the map covers x 150..214, y 10..34

    struct Case
    {
        double x, y;
        int32_t cx, cy; // -1, -1 outside
    } cases[] = {
        {150, 10, 0, 0},      {149.99, 10, -1, -1},   {165.99, 17.9, 0, 0}, {166, 18, 1, 1},
        {213.99, 33.99, 3, 2}, {214, 20, -1, -1},     {200, 34, -1, -1},    {200, 9.99, -1, -1},
        {std::nan(""), 20, -1, -1}, {160, std::numeric_limits<double>::infinity(), -1, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        EXPECT_EQ(map.CellXAtPixel(tiles.set, layerX, layerY, c.x, c.y), c.cx);
        EXPECT_EQ(map.CellYAtPixel(tiles.set, layerX, layerY, c.x, c.y), c.cy);
        uint32_t got = 0xDEAD;
        EXPECT_EQ(map.GetAtPixel(tiles.set, layerX, layerY, c.x, c.y, &got), c.cx >= 0);
        if (c.cx >= 0)
        {
            EXPECT_EQ(got, static_cast<uint32_t>(1 + c.cx + 100 * c.cy));
        }
    }
    // Without the layer offset the same pixel is elsewhere.
    EXPECT_EQ(map.CellXAtPixel(tiles.set, 0, 0, 170, 20), -1);
    EXPECT_EQ(map.CellXAtPixel(tiles.set, 0, 0, 116, 20), 1);
}

TEST(Tilemap, PixelJustInsideTheRightEdgeReadsTheLastColumn)
{
    // With 3-pixel tiles the single-precision reciprocal is a little above 1/3: the pixel
    // just below 30 computes column 10 of a 10-column map, which the look-up clamps.
    TileSet tiles(3, 3, 1000);
    Map map(10, 2);
    Number(map);
    double px = std::nextafter(30.0f, 0.0f);
    EXPECT_EQ(map.CellXAtPixel(tiles.set, 0, 0, px, 4), 10);
    uint32_t got = 0;
    ASSERT_TRUE(map.GetAtPixel(tiles.set, 0, 0, px, 4, &got));
    EXPECT_EQ(got, 110u);
    EXPECT_TRUE(map.SetAtPixel(tiles.set, 0, 0, px, 4, 7));
    ASSERT_TRUE(map.Get(9, 1, &got));
    EXPECT_EQ(got, 7u);
}

TEST(Tilemap, PixelToCellAgreesWithTheSinglePrecisionFloorFormula)
{
    // The cell is floor((1 / tile width) * px) with the reciprocal and the product in single
    // precision, the floor in double, then truncated through single precision; checked
    // around every cell border of maps of several tile widths.
    const int32_t widths[] = {1, 3, 7, 10, 16, 24, 33, 100};
    for (int32_t tile : widths)
    {
        const int32_t columns = 50;
        float rx = 1.0f / static_cast<float>(tile);
        for (int32_t border = 0; border <= columns * tile; ++border)
        {
            float at = static_cast<float>(border);
            for (float px : {std::nextafter(at, -1.0f), at, std::nextafter(at, 1e9f), at + 0.5f})
            {
                int32_t cx = -5, cy = -5;
                bool inside = Tilemap_PixelToCell(0, 0, tile, tile, columns, 1, px, 0, &cx, &cy);
                ASSERT_EQ(inside, px >= 0 && px < static_cast<float>(columns * tile)) << tile << " " << px;
                if (!inside) continue;
                int32_t expected = static_cast<int32_t>(static_cast<float>(std::floor(static_cast<double>(rx * px))));
                ASSERT_EQ(cx, expected) << tile << " " << px;
                ASSERT_EQ(cy, 0);
            }
        }
    }
}

TEST(Tilemap, PowerOfTwoTilesReadTheLastColumnWhereTheRightEdgeIsRounded)
{
    // A map of one-pixel tiles wider than 2^24 columns, whose right edge is not a float:
    // rounded down (2^24 + 1: the edge is 2^24) and up (2^24 + 3: the edge is 2^24 + 4). The
    // last pixels inside read the cells of their whole part, the last ones inside the map.
    TileSet tiles(1, 1, 1000);
    struct Case
    {
        int32_t width;
        float lastInside;
        uint32_t lastCell;
    };
    const Case cases[] = {{(1 << 24) + 1, std::nextafter(16777216.0f, 0.0f), (1u << 24) - 1},
                          {(1 << 24) + 3, 16777218.0f, (1u << 24) + 2}};
    for (const Case& c : cases)
    {
        std::vector<uint32_t> cells(static_cast<size_t>(c.width));
        for (size_t i = 0; i < cells.size(); ++i)
            cells[i] = static_cast<uint32_t>(i);
        TilemapGrid grid{cells.data(), c.width, 1};
        uint32_t got = 0;
        ASSERT_TRUE(Tilemap_GetAtPixel(grid, tiles.set, 0, 0, c.lastInside, 0.5, &got)) << c.width;
        EXPECT_EQ(got, c.lastCell) << c.width;
        EXPECT_FALSE(
            Tilemap_GetAtPixel(grid, tiles.set, 0, 0, std::nextafter(c.lastInside, 1e30f), 0.5, &got))
            << c.width;
        ASSERT_TRUE(Tilemap_GetAtPixel(grid, tiles.set, 0, 0, 100.75, 0.5, &got));
        EXPECT_EQ(got, 100u);
    }
}

TEST(Tilemap, CellOfAnOffsetIsTheSinglePrecisionProductForEveryTileSize)
{
    // Every power of two (shifted whole part) and a few other sizes (reciprocal product),
    // against floor((1 / size) * p) in single precision: offsets around each multiple of the
    // size, offsets far out (a map of 2^24 cells or more, where floats are sparse and whole),
    // the smallest floats (a product below the normal range) and 0.
    auto expected = [](float p, int32_t size)
    {
        const float rx = 1.0f / static_cast<float>(size);
        return static_cast<int32_t>(static_cast<float>(std::floor(static_cast<double>(rx * p))));
    };
    std::vector<int32_t> sizes = {3, 7, 24, 100, 1000003};
    for (int shift = 0; shift <= 30; ++shift)
        sizes.push_back(int32_t{1} << shift);
    for (int32_t size : sizes)
    {
        std::vector<float> offsets = {0.0f, std::numeric_limits<float>::denorm_min(),
                                      std::numeric_limits<float>::min(), 0.5f, 1.0f};
        for (int64_t cell : {int64_t{0}, int64_t{1}, int64_t{2}, int64_t{37}, int64_t{1} << 20,
                             int64_t{1} << 24, (int64_t{1} << 30) - 1})
        {
            const float at = static_cast<float>(cell * size);
            offsets.insert(offsets.end(),
                           {std::nextafter(at, 0.0f), at, std::nextafter(at, 1e30f), at * 1.5f});
        }
        for (float p : offsets)
        {
            if (static_cast<double>(p) / size >= 2147483647.0) continue; // beyond any grid's cells
            ASSERT_EQ(Tilemap_CellOf(p, size), expected(p, size)) << size << " " << p;
        }
    }
}

TEST(Tilemap, SetAtPixelChecksTheIndex)
{
    CapturedConsole console;
    TileSet tiles(16, 16, 8);
    Map map(2, 2);
    EXPECT_FALSE(map.SetAtPixel(tiles.set, 0, 0, 32, 0, 1)); // outside
    EXPECT_FALSE(map.SetAtPixel(tiles.set, 0, 0, 20, 20, 8 | TILE_FLIP_BIT));
    EXPECT_EQ(console.Text(), "tilemap_set_at_pixel() - tile index outside tile set count\n");
    EXPECT_TRUE(map.SetAtPixel(tiles.set, 0, 0, 20, 20, 7 | TILE_FLIP_BIT));
    uint32_t got = 0;
    ASSERT_TRUE(map.Get(1, 1, &got));
    EXPECT_EQ(got, 7u | TILE_FLIP_BIT);
}

TEST(Tilemap, AnimationPicksFramesAndSkipsTilesOutsideTheSet)
{
    // Three tiles of two frames, 0.1 s a frame; at 10 steps a second one frame a step.
    TileSet tiles(8, 8, 3, 2, 100000, {0, 0, 11, 12, 21, 22});
    Map map(4, 1);
    map.storage = {1, 2 | TILE_MIRROR_BIT, 3, 0};
    map.e.cells = map.storage.data();

    EXPECT_EQ(map.TileIdAt(&tiles.set, 0, 0), 11u);
    EXPECT_EQ(map.TileIdAt(&tiles.set, 1, 0), 21u);
    EXPECT_EQ(map.TileIdAt(&tiles.set, 2, 0), 0u); // index 3 of a 3-tile set: skipped
    EXPECT_EQ(map.TileIdAt(&tiles.set, 3, 0), 0u); // empty
    EXPECT_EQ(map.TileIdAt(&tiles.set, 4, 0), 0u); // outside the grid
    EXPECT_EQ(map.TileIdAt(nullptr, 0, 0), 0u);

    map.e.frameTime = Tilemap_AdvanceFrame(&tiles.set, map.e.frameTime, 10);
    EXPECT_EQ(map.e.Frame(), 1);
    EXPECT_EQ(map.TileIdAt(&tiles.set, 0, 0), 12u);
    map.e.frameTime = Tilemap_AdvanceFrame(&tiles.set, map.e.frameTime, 10); // wraps at the frame count
    EXPECT_EQ(map.e.Frame(), 0);

    // The tilemap mask applies to what is drawn: index 2 masked to 0 draws nothing.
    map.e.mask = 0x7FFFFFFD;
    EXPECT_EQ(map.TileIdAt(&tiles.set, 1, 0), 0u);

    // A frame length of 0 does not animate (and divides by nothing).
    TileSet still(8, 8, 3, 2, 0);
    EXPECT_EQ(Tilemap_AdvanceFrame(&still.set, 1.5f, 60), 0.0f);
    EXPECT_EQ(Tilemap_AdvanceFrame(nullptr, 1.5f, 60), 0.0f);
}

TEST(Tilemap, GridOperationsWorkOnCellsHeldElsewhere)
{
    // A record that keeps its cells in an array of its own uses the same operations.
    CapturedConsole console;
    TileSet tiles(10, 10, 4);
    uint32_t cells[6] = {1, 2, 3, 0, 0, 0};
    TilemapGrid grid;
    grid.cells = cells;
    grid.width = 3;
    grid.height = 2;
    uint32_t got = 0;
    ASSERT_TRUE(Tilemap_GetAtPixel(grid, tiles.set, 5.0f, 5.0f, 25, 5, &got));
    EXPECT_EQ(got, 3u);
    EXPECT_TRUE(Tilemap_SetAtPixel(grid, TILE_DEFAULT_MASK, tiles.set, 5.0f, 5.0f, 5, 15, 2));
    EXPECT_EQ(cells[3], 2u);
    EXPECT_FALSE(Tilemap_SetCell(grid, TILE_DEFAULT_MASK, &tiles.set, 4, 1, 1));
    EXPECT_TRUE(Tilemap_SetCell(grid, 0x7FFFFFFB, &tiles.set, 4, 1, 1)); // masked index 0
    EXPECT_EQ(cells[4], 4u);
    EXPECT_EQ(Tilemap_CellYAtPixel(grid, tiles.set, 5.0f, 5.0f, 5, 25), -1);

    uint32_t bigger[8] = {};
    TilemapGrid to;
    to.cells = bigger;
    to.width = 4;
    to.height = 2;
    Tilemap_CopyCells(grid, to);
    EXPECT_EQ(std::vector<uint32_t>(bigger, bigger + 8), (std::vector<uint32_t>{1, 2, 3, 0, 2, 4, 0, 0}));
    Tilemap_ClearCells(grid, 9);
    EXPECT_EQ(std::vector<uint32_t>(cells, cells + 6), std::vector<uint32_t>(6, 9u));

    TilemapGrid none;
    EXPECT_FALSE(Tilemap_GetCell(none, 0, 0, &got));
    EXPECT_FALSE(Tilemap_GetAtPixel(none, tiles.set, 0, 0, 1, 1, &got));
    Tilemap_ClearCells(none, 1);
    EXPECT_EQ(Tilemap_AdvanceFrame(nullptr, 3.0f, 60), 0.0f);
}

TEST(Tilemap, TheGlobalMaskResetsToItsStartValue)
{
    GlobalMaskGuard guard;
    Tilemap_GlobalMask = 5;
    Tilemap_ResetGlobalMask();
    EXPECT_EQ(Tilemap_GlobalMask, 0x7FFFFFFFu);
}

TEST(Tilemap, ReciprocalOfATileSizeIsTheSinglePrecisionDivision)
{
    // Powers of two are made from their exponent, other sizes divided: every size gives the
    // bits of 1.0f / size.
    auto same = [](int32_t size)
    {
        return std::bit_cast<uint32_t>(Tilemap_Reciprocal(size)) ==
               std::bit_cast<uint32_t>(1.0f / static_cast<float>(size));
    };
    for (int32_t size = 1; size <= 70000; ++size)
        ASSERT_TRUE(same(size)) << size;
    for (int shift = 0; shift <= 30; ++shift)
    {
        const int32_t power = int32_t{1} << shift;
        ASSERT_TRUE(same(power)) << power;
        ASSERT_TRUE(same(power + 1)) << power + 1;
        ASSERT_TRUE(same(power - 1 > 0 ? power - 1 : 1)) << power - 1;
    }
    EXPECT_TRUE(same(INT32_MAX));
}

TEST(Tilemap, PixelLookUpsAgreeWithTheCellArithmeticAtEdgePixels)
{
    // The look-up by pixel against the cell arithmetic it stands for: the offset from the
    // single-precision origin taken in double precision and rounded to single, the extents,
    // the cell of each axis clamped to the last column and row. Pixels around every cell
    // edge (just before, on, just after, fractional), negative ones, ones outside, and
    // coordinates that are not finite, for tile sizes that are and are not powers of two
    // and origins that are whole, fractional and negative.
    struct Size
    {
        int32_t tileWidth, tileHeight;
    };
    const Size sizes[] = {{16, 16}, {24, 10}, {1, 1}, {7, 32}, {32, 3}};
    const float origins[][2] = {{0.0f, 0.0f}, {40.5f, -24.25f}, {-8.3f, 8.7f}, {1e6f + 0.5f, -3e5f}};
    const int32_t width = 5, height = 3;
    std::vector<uint32_t> cells(width * height);
    for (size_t i = 0; i < cells.size(); ++i)
        cells[i] = static_cast<uint32_t>(100 + i);
    const TilemapGrid grid{cells.data(), width, height};
    const double nan = std::numeric_limits<double>::quiet_NaN(),
                 inf = std::numeric_limits<double>::infinity();

    auto coordinates = [&](float origin, int32_t tile, int32_t count)
    {
        std::vector<double> out = {nan, inf, -inf, -1e300, 1e300, origin - 0.0, origin - 1e-300};
        for (int32_t k = 0; k <= count; ++k)
        {
            const double edge = static_cast<double>(origin) + static_cast<double>(k) * tile;
            for (double d : {-0.5, -1e-4, -1e-9, 0.0, 1e-9, 1e-4, 0.5, tile / 2.0, tile - 1e-6})
                out.push_back(edge + d);
            const float f = static_cast<float>(edge);
            out.push_back(std::nextafter(f, -1e30f));
            out.push_back(std::nextafter(f, 1e30f));
        }
        return out;
    };
    size_t inside = 0, outside = 0;
    for (const Size& size : sizes)
    {
        TileSet tiles(size.tileWidth, size.tileHeight, 8);
        for (const auto& origin : origins)
        {
            const std::vector<double> xs = coordinates(origin[0], size.tileWidth, width);
            const std::vector<double> ys = coordinates(origin[1], size.tileHeight, height);
            for (double x : xs)
                for (double y : ys)
                {
                    int32_t cx = -1, cy = -1;
                    const bool expectInside = Tilemap_PixelToCell(
                        origin[0], origin[1], size.tileWidth, size.tileHeight, width, height, x, y, &cx, &cy);
                    uint32_t got = 7;
                    const bool gotInside =
                        Tilemap_GetAtPixel(grid, tiles.set, origin[0], origin[1], x, y, &got);
                    ASSERT_EQ(gotInside, expectInside)
                        << size.tileWidth << "x" << size.tileHeight << " at " << origin[0] << "," << origin[1]
                        << ": " << x << "," << y;
                    if (!expectInside)
                    {
                        EXPECT_EQ(got, 7u); // nothing written outside
                        ++outside;
                        continue;
                    }
                    ++inside;
                    if (cx >= width) cx = width - 1;
                    if (cy >= height) cy = height - 1;
                    ASSERT_EQ(got, cells[static_cast<size_t>(cx + cy * width)])
                        << size.tileWidth << "x" << size.tileHeight << " at " << origin[0] << "," << origin[1]
                        << ": " << x << "," << y;
                }
        }
    }
    // Both sides of the table are exercised.
    EXPECT_GT(inside, 1000u);
    EXPECT_GT(outside, 1000u);
}

TEST(Tilemap, PixelLookUpsFindNothingWithoutCellsOrWithoutTileSizes)
{
    // A grid whose cells are missing (whatever sizes it claims), and tile sets whose tile size
    // is 0 or negative, have no pixel inside; nothing is read or written.
    std::vector<uint32_t> cells(6, 9);
    TileSet tiles(16, 16, 8);
    uint32_t got = 7;
    EXPECT_FALSE(Tilemap_GetAtPixel(TilemapGrid{nullptr, 3, 2}, tiles.set, 0, 0, 1, 1, &got));
    EXPECT_FALSE(Tilemap_GetAtPixel(TilemapGrid{cells.data(), 0, 2}, tiles.set, 0, 0, 1, 1, &got));
    EXPECT_FALSE(Tilemap_GetAtPixel(TilemapGrid{cells.data(), 3, 0}, tiles.set, 0, 0, 1, 1, &got));
    const TilemapOddSize oddSizes[] = {{0, 16}, {16, 0}, {-16, 16}, {16, -16}};
    for (const TilemapOddSize& size : oddSizes)
    {
        TileSet odd(size.w, size.h, 8);
        for (double p : {0.0, 0.5, 1.0, 15.0})
            EXPECT_FALSE(Tilemap_GetAtPixel(TilemapGrid{cells.data(), 3, 2}, odd.set, 0, 0, p, p, &got))
                << size.w << "x" << size.h << " " << p;
    }
    EXPECT_EQ(got, 7u);
    // The same grid with a usable tile set finds its cells.
    ASSERT_TRUE(Tilemap_GetAtPixel(TilemapGrid{cells.data(), 3, 2}, tiles.set, 0, 0, 47.5, 31.5, &got));
    EXPECT_EQ(got, 9u);
}
