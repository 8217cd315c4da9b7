// Stage 01's room as its blocks draw it: every place the stage's controllers name (the areas'
// objects, the exits, the entrances, the boss) lies in open space, the places where the player
// or a walking enemy stands have ground under them, and the player reaches all of them from
// the room's start by running and jumping.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/TestStandin.h"
#include "tools/gamedata/Standin_Tables.h"

namespace
{
constexpr int32_t STAGE01_CELL = 32;
// The room's start: where the room places the player.
constexpr int32_t STAGE01_START_X = 704, STAGE01_START_Y = 1695;
// Ground counts as under a place when it lies at most this far below it.
constexpr int32_t STAGE01_GROUND_REACH = 64;
// The player's body is two cells tall; a jump (with the second jump) rises at most three
// cells and carries at most four cells sideways.
constexpr int32_t STAGE01_JUMP_ROWS = 3, STAGE01_JUMP_COLUMNS = 4, STAGE01_DROP_ROWS = 4;

struct Stage01Places
{
    const char* area;
    const char* object;
    std::vector<std::pair<int32_t, int32_t>> at;
};

// The areas' objects as the stage-01 controller makes them.
const Stage01Places STAGE01_AREA_OBJECTS[] = {
    {"a", "QVenemy_0_18", {{1584, 1672}, {1232, 1672}, {1728, 1672}}},
    {"b", "QVenemy_0_20", {{3160, 1624}, {3240, 1672}}},
    {"b", "QVenemy_0_21", {{3792, 1624}, {3888, 1664}}},
    {"c", "QVenemy_0_11", {{5120, 1512}}},
    {"c", "QVenemy_0_20", {{4952, 1680}, {5016, 1744}}},
    {"c", "QVenemy_0_21", {{5272, 1664}, {5312, 1728}}},
    {"c", "QVenemy_0_25", {{5056, 1984}, {5184, 1984}}},
    {"d", "QVenemy_0_18", {{6096, 1640}, {5936, 1704}, {6224, 1704}}},
    {"d", "QVenemy_0_25", {{6192, 1280}, {5944, 1152}, {6088, 960}}},
    {"e", "QVenemy_0_20", {{4896, 824}, {4656, 1032}}},
    {"e", "QVenemy_0_21", {{4944, 864}, {4696, 1072}}},
    {"f", "QVenemy_0_27", {{3816, 1256}, {3864, 1216}, {3176, 1200}, {3216, 1264}, {2520, 1208}, {2600, 1240}, {2560, 1288}}},
    {"g", "QVenemy_0_25", {{1744, 1312}, {1448, 1312}}},
    {"g", "QVenemy_0_23l", {{1680, 1088}, {1648, 864}}},
    {"g", "QVenemy_0_23r", {{1440, 576}}},
    {"k", "QVenemy_0_25", {{3408, 2016}, {3632, 2016}}},
    {"l", "QVenemy_0_23l", {{2976, 2112}, {2560, 2368}}},
    {"l", "QVenemy_0_23r", {{2368, 1984}, {2144, 2240}, {2880, 2400}}},
    {"l", "QVenemy_0_27", {{2240, 2296}, {2192, 2368}, {2288, 2368}, {2848, 2200}, {2912, 2200}, {2880, 2248}, {2856, 1960}, {2904, 1920}, {2240, 1928}, {2240, 2000}}},
    {"n", "QVpoison_0_02", {{3584, 2320}, {3584, 2352}, {4352, 2416}, {4352, 2384}, {4448, 2384}, {4448, 2352}, {4736, 2416}, {4736, 2384}, {4832, 2384}, {4832, 2352}, {4832, 2320}, {3872, 2384}, {3872, 2352}}},
    {"n", "QVenemy_0_18", {{3584, 2408}, {4928, 2408}}},
    {"n", "QVenemy_0_27", {{3488, 2336}, {3440, 2312}, {4912, 2312}, {4952, 2336}, {4920, 2360}}},
    {"o", "QVenemy_0_20", {{5400, 2312}, {5464, 2344}, {5536, 2704}, {5584, 2752}}},
    {"o", "QVenemy_0_21", {{5360, 2536}, {5304, 2568}}},
    {"o", "QVenemy_0_25", {{5440, 3136}, {5592, 3104}}},
    {"q", "QVenemy_0_25", {{4064, 3168}, {4280, 3168}}},
    {"q", "QVenemy_0_40", {{3392, 3120}, {2912, 3120}}},
    {"r", "QVenemy_0_11", {{3296, 2600}, {3648, 2600}, {4416, 2600}}},
    {"r", "QVenemy_0_20", {{4736, 2656}, {4704, 2704}, {4152, 2736}, {4216, 2672}, {3432, 2712}, {3464, 2664}}},
    {"r", "QVenemy_0_21", {{4464, 2712}, {4424, 2664}, {3888, 2744}, {3816, 2672}, {3120, 2712}, {3016, 2664}}},
    {"s", "QVenemy_0_11", {{1600, 2600}}},
    {"t", "QVenemy_0_25", {{808, 2784}, {1096, 2784}}},
    {"u", "QVenemy_0_21", {{920, 2320}, {992, 2288}}},
    {"u", "QVenemy_0_20", {{992, 2168}, {936, 2128}}},
    {"b", "bat_machine_ob", {{2752, 1600}, {3008, 1600}, {3520, 1600}, {4032, 1600}, {4288, 1600}}},
    {"c", "move_platform", {{4896, 1760}, {4992, 1952}, {5248, 1888}, {5344, 1760}}},
    {"e", "bat_machine_ob", {{5120, 800}, {5120, 1184}}},
    {"e", "move_platform", {{5312, 896}, {4800, 896}, {5312, 1120}, {5568, 1280}, {5472, 1280}, {4672, 1280}, {4864, 1280}}},
    {"e", "QVenemy_a_00", {{4608, 1344}, {5248, 1344}, {5248, 960}}},
    {"f", "bat_machine_ob", {{3520, 1376}, {2880, 1208}, {2304, 1208}}},
    {"f", "move_platform", {{3968, 1296}, {3712, 1296}, {3328, 1296}, {2688, 1296}, {2176, 1296}}},
    {"f", "QVenemy_a_00", {{2112, 1344}, {2624, 1344}, {3264, 1344}, {3904, 1344}}},
    {"n", "rottoge_maker", {{4160, 2240}}},
};

// Where the player is placed or has to go: the three exits, the entrances of arrival codes 1,
// 2 and 5, and the start.
const std::pair<int32_t, int32_t> STAGE01_PLAYER_PLACES[] = {{574, 1662}, {5823, 2048}, {1984, 544}, {1920, 576},
                                                             {5760, 2080}, {1600, 2432}, {STAGE01_START_X, STAGE01_START_Y}};
// The boss's place in the boss room, and how far its floor may lie below it.
constexpr int32_t STAGE01_BOSS_X = 3744, STAGE01_BOSS_Y = 928, STAGE01_BOSS_FLOOR = 128;

class Stage01Room
{
  public:
    explicit Stage01Room(const StandinCells& cells) : m_cells(cells) {}

    bool Solid(int32_t column, int32_t row) const
    {
        if (column < 0 || row < 0 || column >= m_cells.width || row >= m_cells.height) return true;
        return m_cells.cells[static_cast<size_t>(row) * static_cast<size_t>(m_cells.width) + static_cast<size_t>(column)] != 0;
    }
    // The row a body standing in this column from this row down comes to rest on.
    int32_t Land(int32_t column, int32_t row) const
    {
        while (!Solid(column, row + 1))
            ++row;
        return row;
    }
    // How far below the place the first solid cell starts, -1 when the place is solid itself.
    int32_t GroundBelow(int32_t x, int32_t y) const
    {
        const int32_t column = x / STAGE01_CELL, row = y / STAGE01_CELL;
        if (Solid(column, row)) return -1;
        return (Land(column, row) + 1) * STAGE01_CELL - y;
    }
    bool Stand(int32_t column, int32_t row) const
    {
        return !Solid(column, row) && !Solid(column, row - 1) && Solid(column, row + 1);
    }

    // Every standing cell the player reaches from the start: walking, falling and jumps.
    std::set<std::pair<int32_t, int32_t>> Reach(int32_t x, int32_t y) const
    {
        const std::pair<int32_t, int32_t> start{x / STAGE01_CELL, Land(x / STAGE01_CELL, y / STAGE01_CELL)};
        std::set<std::pair<int32_t, int32_t>> seen{start};
        std::deque<std::pair<int32_t, int32_t>> queue{start};
        while (!queue.empty())
        {
            const auto [c, r] = queue.front();
            queue.pop_front();
            std::vector<std::pair<int32_t, int32_t>> next;
            for (int32_t side : {-1, 1})
                if (!Solid(c + side, r) && !Solid(c + side, r - 1)) next.emplace_back(c + side, Land(c + side, r));
            for (int32_t up = STAGE01_JUMP_ROWS; up >= -STAGE01_DROP_ROWS; --up)
            {
                bool headroom = true;
                for (int32_t k = 0; k <= up; ++k)
                    headroom = headroom && !Solid(c, r - 1 - k);
                if (!headroom) continue;
                for (int32_t dc = -STAGE01_JUMP_COLUMNS; dc <= STAGE01_JUMP_COLUMNS; ++dc)
                {
                    const int32_t tc = c + dc, tr = r - up, top = std::min(r, tr), step = dc >= 0 ? 1 : -1;
                    bool open = !Solid(tc, top - 1) && !Solid(c, top - 1);
                    for (int32_t cc = c; open && cc != tc + step; cc += step)
                        open = !Solid(cc, top);
                    if (open && Stand(tc, tr)) next.emplace_back(tc, tr);
                }
            }
            for (const auto& n : next)
                if (seen.insert(n).second) queue.push_back(n);
        }
        return seen;
    }

  private:
    const StandinCells& m_cells;
};

class Stage01Layout : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(Standin_LoadTables(TestStandin_TablesDir(), &tables, &error)) << error;
        ASSERT_EQ(tables.cells.count("room06_stage01_blocks.tsv"), 1u);
    }
    const StandinCells& Cells() const { return tables.cells.at("room06_stage01_blocks.tsv"); }
    StandinTables tables;
};
} // namespace

TEST_F(Stage01Layout, TheRoomIsTheSizeOfItsMapCells)
{
    const StandinRoomRow& room = tables.rooms.at(6);
    EXPECT_EQ(room.name, "stage01");
    // Ten screens across and nine down, a screen being 640 x 360.
    EXPECT_EQ(room.width, 10 * 640);
    EXPECT_EQ(room.height, 9 * 360);
    EXPECT_EQ(Cells().width, 200);
    EXPECT_EQ(Cells().height, 102);
    // The first screen row is rock: no stage-01 map cell lies there.
    const Stage01Room grid(Cells());
    for (int32_t c = 0; c < Cells().width; ++c)
        for (int32_t r = 0; r < 360 / STAGE01_CELL; ++r)
            ASSERT_TRUE(grid.Solid(c, r)) << c << ", " << r;
}

TEST_F(Stage01Layout, EveryPlaceTheControllersNameLiesInOpenSpaceWithGroundWhereOneStands)
{
    const Stage01Room grid(Cells());
    for (const Stage01Places& places : STAGE01_AREA_OBJECTS)
        for (const auto& [x, y] : places.at)
        {
            SCOPED_TRACE(std::string(places.area) + " " + places.object + " (" + std::to_string(x) + ", " +
                         std::to_string(y) + ")");
            const int32_t ground = grid.GroundBelow(x, y);
            EXPECT_GE(ground, 0) << "inside rock";
            // The walking enemies stand; the others fly, cling or hang.
            const std::string object = places.object;
            if (object == "QVenemy_0_18" || object == "QVenemy_0_40")
            {
                EXPECT_LE(ground, STAGE01_GROUND_REACH);
            }
        }
    for (const auto& [x, y] : STAGE01_PLAYER_PLACES)
    {
        const int32_t ground = grid.GroundBelow(x, y);
        EXPECT_GE(ground, 0) << x << ", " << y;
        EXPECT_LE(ground, STAGE01_GROUND_REACH) << x << ", " << y;
    }
    const int32_t bossFloor = grid.GroundBelow(STAGE01_BOSS_X, STAGE01_BOSS_Y);
    EXPECT_GE(bossFloor, 0);
    EXPECT_LE(bossFloor, STAGE01_BOSS_FLOOR);
}

TEST_F(Stage01Layout, ThePlayerReachesEveryPlaceAndEveryAreaFromTheStart)
{
    const Stage01Room grid(Cells());
    const auto reached = grid.Reach(STAGE01_START_X, STAGE01_START_Y);
    auto reaches = [&](int32_t x, int32_t y) {
        const int32_t c = x / STAGE01_CELL;
        return !grid.Solid(c, y / STAGE01_CELL) && reached.count({c, grid.Land(c, y / STAGE01_CELL)}) == 1;
    };
    for (const auto& [x, y] : STAGE01_PLAYER_PLACES)
        EXPECT_TRUE(reaches(x, y)) << x << ", " << y;
    EXPECT_TRUE(reaches(STAGE01_BOSS_X, STAGE01_BOSS_Y));
    for (const Stage01Places& places : STAGE01_AREA_OBJECTS)
    {
        const std::string object = places.object;
        if (object != "QVenemy_0_18" && object != "QVenemy_0_40") continue;
        for (const auto& [x, y] : places.at)
            EXPECT_TRUE(reaches(x, y)) << places.area << " " << object << " " << x << ", " << y;
    }
    // Each area has a standing place the player reaches in one of the screens its objects are in.
    std::set<std::string> areas, standing;
    for (const Stage01Places& places : STAGE01_AREA_OBJECTS)
        for (const auto& [x, y] : places.at)
        {
            areas.insert(places.area);
            const int32_t sc = x / 640, sr = y / 360;
            for (const auto& [c, r] : reached)
                if (c * STAGE01_CELL / 640 == sc && r * STAGE01_CELL / 360 == sr) standing.insert(places.area);
        }
    EXPECT_EQ(standing, areas);
}
