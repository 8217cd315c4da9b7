// Tilemap cell look-ups by pixel, as the game's collision scripts make them many times a
// step, against reading the same cells from a plain array with the plainest arithmetic.
//
// Both sides get the same 4,096 pixels (a few outside the map) on a 200 x 200 map of
// 16 x 16 tiles placed at (40, 24) on a layer offset by (-8, 8), and sum the cells found.
//
// "ours" is the look-up the built-ins make once they hold the element: the tilemap element's
// cells at the pixel, with the element's position, its layer's offsets and the tile set's
// tile size passed to every call (what the look-up derives from them it may make once for
// the loop).
//
// Recorded (release flags, a heavily loaded shared machine, interleaved repetitions, medians
// of 5):
//   tilemap/get_at_pixel: ours/array = 2.4
//
// The same look-ups through the built-in entry (argument reading, room and element look-ups,
// result value), in a live room whose layer holds 64 other elements so that the element-id
// map is not trivially small:
//   tilemap_builtin/get_at_pixel: ours/array = about 5.8 (80 million calls a second)
//   tilemap_builtin/layer_tilemap_get_id: about 8 ns a call
// With the room's last-hit element tried in place and no out-of-line look-up on the found
// path (a busier machine, CPU time, medians of 5, three runs):
//   tilemap_builtin/get_at_pixel: ours/array = 5.7 (was 7.2 on the same machine before;
//   about 97 million calls a second). What is left is the built-in's own entry and result,
//   the background-table call for the tile set and the caller's handling of the result.
// Later (15-core Xeon shared with six other helpers, load 14 to 25, bench/compare with 5
// repetitions, three runs): tilemap/get_at_pixel 1.73 to 1.80 (was 1.82 to 1.94),
// tilemap_builtin/get_at_pixel 3.55 to 3.92 (was 4.21 to 4.38); at load 1.5, two runs: the
// look-up 1.71 and 1.75, the built-in 3.27 and 3.33. A power-of-two tile size's
// reciprocal is made from its exponent (no division; the division was off the critical path,
// so this gained little), the cell index is clamped only at the right and bottom edges (the
// pixel test already rules out negative cells), the built-in keeps the tile set it found last
// while no resource slot changes, and its common case makes no call, so it saves no
// registers. The look-up is still about twice the peer's instructions: the single-precision
// origin and offset, the map's extent as float from the tile size and the grid size, and the
// reciprocal product, all reloaded from the records for every call, against the peer's
// constant division by 16. The built-in adds the argument-kind and id checks, the room and
// element tests and the result value.
// Later still (the same 15-core machine, load 15 to 25 with six helpers, the neighbouring
// cores busy, the same binary's bench/compare ratio moving from 1.15 to 2.1 between runs):
// binaries before and after run alternately, 3 repetitions a run, the least time of 15 each,
// two comparisons. A power-of-two tile size's cell is the offset's whole part shifted down
// (no reciprocal, no float product) and needs no edge clamp (one test that both sizes are
// powers of two), the pixel arithmetic is always inline, and the built-in compares the id
// with the element's exactly (no range test and conversion): the look-up 1.71 -> 1.54 and
// 1.70 -> 1.59, the built-in 3.61 -> 3.20 and 3.38 -> 3.28. What is left in the look-up:
// the double-precision offset from the single-precision origin and its rounding to single
// precision, the extents as floats from the tile size and the grid size, the power-of-two
// tests and shifts, all on values read again at every call, against the peer's constants.
// In the built-in: its checks (live room and last-hit element, argument kinds, result kind,
// id, layer, type, cells, the tile set at hand), about 30 instructions, and one saved
// register.
// Then (the same 15-core machine, load 8 to 21 with five helpers, pinned to one core,
// bench/compare with 5 repetitions, three runs, and the program's own interleaved medians of
// 7): the look-up's derived values (the origin widened to double, the extents as floats, the
// reciprocals, the last column and row) are one block made without a branch (the grid's
// sizes and the extents masked rather than selected), so the loop of look-ups makes it once,
// before the loop; and the built-in keeps the block of the tilemap it found last, used while
// the element is still the room's last-hit one with the same id and layer, the count of
// placement and resource slot changes has not moved and the tile set's tile sizes are the
// same. Before, at load 15 to 20: the look-up 1.98 and 2.12, the built-in 4.11 and 4.05.
// After, at load 8 to 10: the look-up 0.99, 1.01, 0.99 (the program's medians 0.97 to 1.02),
// the built-in 2.52, 2.52, 2.52 (2.5 to 2.6); earlier builds of the same change at load 20
// gave 1.06 to 1.46 and 2.36 to 2.6. What is left in the look-up: the double-precision
// offset and its rounding to single precision, the float product, truncation and clamp of
// each axis, about as much as the peer's double division by a constant. In the built-in: its
// checks (live room, last-hit element, argument and result kinds, id, layer, the change
// counts' sum, the tile sizes), about 40 instructions, then the look-up on the kept block.
// On the 15-core EPYC VM (first-generation cores at about 2 GHz: two loads a cycle, a load
// queue of 44), pinned to one core, load 5 to 10 with other helpers, binaries before and
// after run in turn, 7 rounds of 3 repetitions, CPU time (median, least): before, the
// look-up 26.3 / 23.7 us against the array's 23.9 / 21.1 (1.1), the built-in 68.6 to 93.1 /
// 58.2 to 65.2 us against 23 to 27 (2.9 to 3.3; the whole run at higher load gave 3.99).
// The profile put about half the built-in's samples on the cell load and the conversion
// after it: each call held some 35 loads (the checks alone 22), so few calls were in flight
// at once behind each cell read. After: the two axes' arithmetic in one pair of SSE2 lanes
// (one subtraction, rounding, comparison pair, product and truncation for both, the same
// operations lane by lane), the element's id and layer and the tile set's tile sizes no
// longer tested at each call (their changes move the placement count: an element linked into
// a layer, a background cleared), the id compared as bits, the general path handed the
// registers as they came and -1 made only outside; 22 loads a call. The look-up 21.3 /
// 17.3 us (0.75 to 0.9 of the array), the built-in 67.0 / 51.3 us against 24.5 / 21.9
// (2.3 to 2.7; bench/compare at load 10: 0.89 and 2.67); at load 11, 9 rounds, the built-in
// 111.9 / 66.3 us before and 89.8 / 54.5 after, against about 29 / 23 (medians 3.85 -> 3.01):
// the figure still moves with the machine's load more than the array's does. Instructions a
// call (callgrind): 82 before, 64 after. What is left in the built-in: the
// call and the result through memory (the caller's sum too, across the call), about a third;
// the look-up on the kept block, its cell read mostly missing the first-level cache, another
// third; the checks (live room, target room, last-hit element, three argument kinds, the
// result's kind, the id, two change counts), the rest.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include <cstdint>
#include <random>
#include <vector>

#include "Files/Background/Background_Class.h"
#include "Files/Background/Background_Main.h"
#include "Files/Code/Code_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_ElementFunctions.h"
#include "Files/Room/Room_Layers.h"
#include "Files/Room/Room_Tilemap.h"
#include "Files/Runner/Runner_Reader.h"

namespace
{
constexpr int32_t SIZE = 200;
constexpr int32_t TILE = 16;
constexpr float MAP_X = 40, MAP_Y = 24, LAYER_X = -8, LAYER_Y = 8;
constexpr int QUERIES = 4096;

struct Query
{
    double x, y;
};

const std::vector<Query>& Queries()
{
    static std::vector<Query> queries = []
    {
        std::vector<Query> q(QUERIES);
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> across(-20.0, SIZE * TILE + 20.0);
        for (Query& one : q)
            one = {MAP_X + LAYER_X + across(rng), MAP_Y + LAYER_Y + across(rng)};
        return q;
    }();
    return queries;
}

std::vector<uint32_t> Cells()
{
    std::vector<uint32_t> cells(static_cast<size_t>(SIZE) * SIZE);
    std::mt19937 rng(3);
    for (uint32_t& c : cells)
        c = rng() % 256;
    return cells;
}

void BM_GetAtPixelArray(benchmark::State& state)
{
    std::vector<uint32_t> cells = Cells();
    const std::vector<Query>& queries = Queries();
    const double ox = MAP_X + LAYER_X, oy = MAP_Y + LAYER_Y;
    for (auto _ : state)
    {
        uint64_t sum = 0;
        for (const Query& q : queries)
        {
            double px = q.x - ox, py = q.y - oy;
            if (px < 0 || py < 0 || px >= SIZE * TILE || py >= SIZE * TILE) continue;
            sum += cells[static_cast<size_t>(px / TILE) + static_cast<size_t>(py / TILE) * SIZE];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * QUERIES);
}
BENCHMARK(BM_GetAtPixelArray)->Name("tilemap/get_at_pixel/peer-array");
BENCHMARK(BM_GetAtPixelArray)->Name("tilemap_builtin/get_at_pixel/peer-array");

ScriptValue Real(double d)
{
    ScriptValue v;
    ScriptValue_SetReal(&v, d);
    return v;
}

// A live room with a layer "Walls" holding a tilemap named like it, over a tile set of 256
// tiles in the background table.
struct World
{
    std::vector<uint8_t> bytes = std::vector<uint8_t>(64 + 4 * 256, 0);
    CRoom room;
    CLayer* layer = nullptr;
    int32_t tilemapId = -1;

    World()
    {
        auto put = [this](size_t at, uint32_t v)
        {
            for (int i = 0; i < 4; ++i)
                bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
        };
        put(20, 2);    // record format
        put(24, TILE); // tile width
        put(28, TILE); // tile height
        put(40, 16);   // columns
        put(44, 1);    // frames per tile
        put(48, 256);  // tile count
        int32_t set = Background_AppendSlot();
        Background_Data(set)->LoadFromGameData(GameDataReader(bytes.data(), bytes.size()), 0, true);

        CurrentRoom = &room;
        layer = Layer_Create(&room, 0, "Walls");
        layer->xoffset = LAYER_X;
        layer->yoffset = LAYER_Y;
        for (int i = 0; i < 64; ++i)
            Layer_AddElement(&room, layer, Layer_NewSpriteElement(), true);
        ScriptValue args[6] = {Real(layer->id), Real(MAP_X), Real(MAP_Y), Real(set), Real(SIZE), Real(SIZE)};
        ScriptValue result;
        ScriptValue_SetUndefined(&result);
        F_layer_tilemap_create(&result, nullptr, nullptr, 6, args);
        tilemapId = static_cast<int32_t>(result.real);
        CLayerElementBase* e = Room_FindLayerElement(&room, tilemapId, nullptr);
        e->name = layer->name;
        auto* tm = static_cast<CLayerTilemapElement*>(e);
        std::vector<uint32_t> cells = Cells();
        for (size_t i = 0; i < cells.size(); ++i)
            tm->cells[i] = cells[i];
    }
    ~World()
    {
        Room_DestroyLayers(&room);
        CurrentRoom = nullptr;
        Background_ClearTable();
    }
};

// The look-up the built-in makes once it has the element, its layer and the tile set: the
// element's cells at the pixel, with the element's position and the layer's offsets.
void BM_GetAtPixelOurs(benchmark::State& state)
{
    World world;
    const auto* tm = static_cast<const CLayerTilemapElement*>(Room_FindLayerElement(&world.room, world.tilemapId, nullptr));
    const CBackground* set = Background_Data(tm->tileSet);
    const std::vector<Query>& queries = Queries();
    for (auto _ : state)
    {
        uint64_t sum = 0;
        for (const Query& q : queries)
        {
            uint32_t value = 0;
            if (Tilemap_GetAtPixel(tm->Grid(), *set, tm->x + world.layer->xoffset, tm->y + world.layer->yoffset, q.x,
                                   q.y, &value))
                sum += value;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * QUERIES);
}
BENCHMARK(BM_GetAtPixelOurs)->Name("tilemap/get_at_pixel/ours");

void BM_GetAtPixelBuiltin(benchmark::State& state)
{
    World world;
    const std::vector<Query>& queries = Queries();
    ScriptValue args[3] = {Real(world.tilemapId), Real(0), Real(0)};
    ScriptValue result;
    ScriptValue_SetUndefined(&result);
    for (auto _ : state)
    {
        double sum = 0;
        for (const Query& q : queries)
        {
            args[1].real = q.x;
            args[2].real = q.y;
            F_tilemap_get_at_pixel(&result, nullptr, nullptr, 3, args);
            if (result.real >= 0) sum += result.real;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * QUERIES);
}
BENCHMARK(BM_GetAtPixelBuiltin)->Name("tilemap_builtin/get_at_pixel/ours");

// The layer-name look-up the collision scripts make before their cell reads.
void BM_LayerTilemapGetId(benchmark::State& state)
{
    World world;
    ScriptValue args[1] = {Real(world.layer->id)};
    ScriptValue result;
    ScriptValue_SetUndefined(&result);
    for (auto _ : state)
    {
        F_layer_tilemap_get_id(&result, nullptr, nullptr, 1, args);
        benchmark::DoNotOptimize(result.real);
    }
}
BENCHMARK(BM_LayerTilemapGetId)->Name("tilemap_builtin/layer_tilemap_get_id");
} // namespace

PONDREL_BENCHMARK_MAIN()
