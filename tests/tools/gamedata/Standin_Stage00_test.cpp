// Stage 00's room as its blocks draw it: its size and start view, the places where the room
// puts things or the player arrives standing on floor, area "g"'s way through (one column, open
// three cells high over solid ground, rock above), and area "w"'s pit under the drawbridge
// between its two banks, over the pool's floor.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "tests/support/TestStandin.h"
#include "tools/gamedata/Standin_Tables.h"

namespace
{
constexpr int32_t STAGE00_CELL = 32;
// Ground counts as under a standing place when it lies at most this far below it.
constexpr int32_t STAGE00_GROUND_REACH = 40;

class Stage00Layout : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(Standin_LoadTables(TestStandin_TablesDir(), &tables, &error)) << error;
        ASSERT_EQ(tables.cells.count("room05_stage00_blocks.tsv"), 1u);
    }
    const StandinCells& Cells() const { return tables.cells.at("room05_stage00_blocks.tsv"); }
    bool Solid(int32_t column, int32_t row) const
    {
        const StandinCells& c = Cells();
        if (column < 0 || row < 0 || column >= c.width || row >= c.height) return true;
        return c.cells[static_cast<size_t>(row) * static_cast<size_t>(c.width) +
                       static_cast<size_t>(column)] != 0;
    }
    bool SolidAt(int32_t x, int32_t y) const { return Solid(x / STAGE00_CELL, y / STAGE00_CELL); }
    // How far below the place the first solid cell starts, -1 when the place is solid itself.
    int32_t GroundBelow(int32_t x, int32_t y) const
    {
        if (SolidAt(x, y)) return -1;
        int32_t row = y / STAGE00_CELL;
        while (!Solid(x / STAGE00_CELL, row + 1))
            ++row;
        return (row + 1) * STAGE00_CELL - y;
    }
    int32_t ObjectIndex(const std::string& name) const
    {
        for (const StandinObjectRow& o : tables.objects)
            if (o.name == name) return o.index;
        return -1;
    }
    StandinTables tables;
};
} // namespace

TEST_F(Stage00Layout, TheRoomIsTwentyScreensByEightWithItsViewOnTheStartScreen)
{
    const StandinRoomRow& room = tables.rooms.at(5);
    EXPECT_EQ(room.name, "stage00");
    EXPECT_EQ(room.width, 12800);
    EXPECT_EQ(room.height, 2880);
    EXPECT_EQ(Cells().width, 400);
    EXPECT_EQ(Cells().height, 90);
    EXPECT_EQ(room.viewX, 640);
    EXPECT_EQ(room.viewY, 1440);
    for (const StandinViewRow& view : room.views)
    {
        EXPECT_EQ(view.viewX, 640);
        EXPECT_EQ(view.viewY, 1440);
    }
}

TEST_F(Stage00Layout, ArrivalsAndStandingPlacementsStandOnFloor)
{
    // Where the player arrives (the entrances and the exit) and where the room stands its
    // player, character and save points.
    const std::pair<int32_t, int32_t> arrivals[] = {
        {12160, 1696}, {2880, 2048}, {7360, 672}, {4285, 1055}, {12224, 1662}};
    for (const auto& [x, y] : arrivals)
    {
        const int32_t ground = GroundBelow(x, y - 1);
        EXPECT_GE(ground, 0) << x << ", " << y;
        EXPECT_LE(ground, STAGE00_GROUND_REACH) << x << ", " << y;
    }
    const StandinRoomRow& room = tables.rooms.at(5);
    int standing = 0;
    for (const StandinInstanceRow& placed : room.instances)
    {
        const std::string& name = tables.objects.at(static_cast<size_t>(placed.object)).name;
        if (name != "player" && name != "bessim_ob" && name != "save_object" && name != "player_under")
            continue;
        ++standing;
        const int32_t ground = GroundBelow(placed.x, placed.y);
        EXPECT_GE(ground, 0) << name << " " << placed.x << ", " << placed.y;
        EXPECT_LE(ground, STAGE00_GROUND_REACH) << name << " " << placed.x << ", " << placed.y;
    }
    EXPECT_EQ(standing, 6);
    // Its three trash boxes by their ids.
    int boxes = 0;
    for (const StandinInstanceRow& placed : room.instances)
        if (placed.object == ObjectIndex("dust_box"))
        {
            EXPECT_TRUE(placed.id >= 100219 && placed.id <= 100221) << placed.id;
            ++boxes;
        }
    EXPECT_EQ(boxes, 3);
}

TEST_F(Stage00Layout, AreaGsWayThroughAndAreaWsPitLieWhereTheStageWritesTiles)
{
    // Column 194: rows 47-49 open, 50-51 solid, rock above up to the floor of area "e".
    for (int32_t row = 43; row < 47; ++row)
        EXPECT_TRUE(Solid(194, row)) << row;
    for (int32_t row : {47, 48, 49})
        EXPECT_FALSE(Solid(194, row)) << row;
    for (int32_t row : {50, 51})
        EXPECT_TRUE(Solid(194, row)) << row;
    // Open on both sides of the way through, the basin's floor at 1728 on its right.
    EXPECT_FALSE(SolidAt(6190, 1590));
    EXPECT_EQ(GroundBelow(6400, 1700), 28);
    // The pit under the bridge: columns 355-364 open from row 53 to the pool's floor at 1824,
    // the banks at 1696 on both sides.
    for (int32_t column = 355; column <= 364; ++column)
    {
        EXPECT_EQ(GroundBelow(column * STAGE00_CELL + 16, 1696), 1824 - 1696) << column;
        EXPECT_FALSE(Solid(column, 52)) << column;
    }
    EXPECT_EQ(GroundBelow(11340, 1690), 6);
    EXPECT_EQ(GroundBelow(11700, 1690), 6);
}
