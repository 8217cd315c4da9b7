// Tilemap drawing on the null device: the cells of a 200 x 200 map of 16 x 16 tiles that fall
// in a 640 x 360 view, written into the vertex batch, against a plain loop that writes the
// same vertices (two triangles per cell, texture corners from the tile index) into the same
// batch. Both flush the batch once per frame; the null device draws nothing.
//
// "ours" is the room's tilemap drawer: the visible range from the cull rectangle, each cell
// masked, looked up in the tile set's animation table, checked against the tile count and
// turned by its mirror, flip and rotate bits. The map's cells carry no such bits, so both
// sides write the same vertices.
//
// Recorded (release flags, a heavily loaded shared machine, interleaved repetitions, medians
// of 9, two runs; 984 cells a frame):
//   tilemap_draw/cells: ours/loop = 0.68 and 0.88 (about 55 million cells a second)
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "Files/Background/Background_Class.h"
#include "Files/Background/Background_Main.h"
#include "Files/Graphics/Graphics_TexturePage.h"
#include "Files/Graphics_API/DeviceTextureM.h"
#include "Files/Graphics_API/RenderStateM.h"
#include "Files/Graphics_API/StateManagerM.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Files/Graphics_API/VertexBuilderM.h"
#include "Files/Room/Room_Draw.h"
#include "Files/Room/Room_DrawTilemap.h"
#include "Files/Room/Room_Layers.h"
#include "Files/Runner/Runner_Reader.h"
#include "host/gfx/gfx_null.h"

namespace
{
constexpr int32_t SIZE = 200, TILE = 16, COLUMNS = 16, TILES = 256, PAGE = 256;
// The view: 640 x 360 at (1000, 1000) of the room.
constexpr int32_t VIEW_X = 1000, VIEW_Y = 1000, VIEW_W = 640, VIEW_H = 360;

void Put(std::vector<uint8_t>& bytes, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put16(std::vector<uint8_t>& bytes, size_t at, int32_t v)
{
    bytes[at] = static_cast<uint8_t>(v);
    bytes[at + 1] = static_cast<uint8_t>(v >> 8);
}

// A null device, a 256 x 256 texture holding a tile set of 16 x 16 tiles, and the tilemap.
struct Scene
{
    std::unique_ptr<gfx::GfxDevice> device;
    std::vector<uint8_t> bytes = std::vector<uint8_t>(2048, 0);
    CLayerTilemapElement* tilemap = nullptr;
    DeviceTexture* texture = nullptr;
    RoomCullRect cull;

    Scene()
    {
        device.reset(gfx::CreateNullDevice(gfx::NullDeviceOptions{}));
        const int32_t levels[] = {gfx::kFeatureLevel_11_0};
        device->CreateDevice(gfx::GfxDriver::Hardware, levels, 1, nullptr);
        GR_Render_SetDevice(device.get());
        GR_VertexBuilder_CreateDeviceObjects();
        GR_RenderState_SetDefaults();
        GR_RenderState_ApplyAll();
        GR_D3D_InstallTextureHooks();
        std::vector<uint32_t> pixels(PAGE * PAGE, 0xFFFFFFFFu);
        const int32_t id = GR_Texture_CreateFromData(PAGE, PAGE, pixels.data(), PAGE * PAGE * 4);
        texture = GR_Texture_Get(id);

        // The background record: a page entry at 1024 covering the whole texture, and the
        // tile set with an identity animation table.
        Put(bytes, 16, 1024);
        Put(bytes, 20, 2);
        Put(bytes, 24, TILE);
        Put(bytes, 28, TILE);
        Put(bytes, 40, COLUMNS);
        Put(bytes, 44, 1);
        Put(bytes, 48, TILES);
        for (uint32_t t = 0; t < TILES; ++t) Put(bytes, 64 + 4 * t, t);
        const int32_t entry[11] = {0, 0, PAGE, PAGE, 0, 0, PAGE, PAGE, PAGE, PAGE, id};
        for (int i = 0; i < 11; ++i) Put16(bytes, 1024 + 2 * i, entry[i]);
        const int32_t set = Background_AppendSlot();
        Background_Data(set)->LoadFromGameData(GameDataReader(bytes.data(), bytes.size()), 0, true);

        tilemap = Layer_NewTilemapElement();
        tilemap->tileSet = set;
        tilemap->width = tilemap->height = SIZE;
        tilemap->cells = new uint32_t[SIZE * SIZE];
        std::mt19937 rng(5);
        for (int32_t i = 0; i < SIZE * SIZE; ++i) tilemap->cells[i] = 1 + rng() % (TILES - 1);
        cull.left = VIEW_X;
        cull.top = VIEW_Y;
        cull.right = VIEW_X + VIEW_W;
        cull.bottom = VIEW_Y + VIEW_H;
    }
    ~Scene()
    {
        Layer_FreeElement(tilemap);
        Background_ClearTable();
        GR_Texture_ClearTable();
        GR_VertexBuilder_ReleaseDeviceObjects();
        StateManager_Release();
        GR_Render_SetDevice(nullptr);
        GR_VertexBuilder_Reset();
        device->ReleaseDevice();
    }
    int64_t VisibleCells() const
    {
        const int64_t c0 = VIEW_X / TILE, c1 = std::min<int64_t>(SIZE, (VIEW_X + VIEW_W + TILE) / TILE);
        const int64_t r0 = VIEW_Y / TILE, r1 = std::min<int64_t>(SIZE, (VIEW_Y + VIEW_H + TILE) / TILE);
        return (c1 - c0) * (r1 - r0);
    }
};

void BM_TilemapDrawOurs(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state)
    {
        Tilemap_Draw(&scene.cull, nullptr, scene.tilemap, 0.0f, 0.0f, 0.0f);
        GR_Batch_Flush();
        GR_Batch_EndFrame();
    }
    state.SetItemsProcessed(state.iterations() * scene.VisibleCells());
}
BENCHMARK(BM_TilemapDrawOurs)->Name("tilemap_draw/cells/ours");

// The same range and vertices with the plainest arithmetic: the tile index straight from the
// cell, no masks, table or bits.
void BM_TilemapDrawLoop(benchmark::State& state)
{
    Scene scene;
    const float uSize = static_cast<float>(TILE) / PAGE, vSize = uSize;
    const int32_t c0 = VIEW_X / TILE, c1 = std::min(SIZE, (VIEW_X + VIEW_W + TILE) / TILE);
    const int32_t r0 = VIEW_Y / TILE, r1 = std::min(SIZE, (VIEW_Y + VIEW_H + TILE) / TILE);
    constexpr int32_t perReservation = GR_Batch_GetMaxVertices() / 6;
    const uint32_t* cells = scene.tilemap->cells;
    DeviceTexture* texture = scene.texture;
    for (auto _ : state)
    {
        int32_t remaining = (c1 - c0) * (r1 - r0);
        GR_VertexTextured* v = nullptr;
        int32_t room = 0;
        for (int32_t r = r0; r < r1; ++r)
            for (int32_t c = c0; c < c1; ++c, --remaining)
            {
                if (room == 0)
                {
                    room = std::min(remaining, perReservation);
                    v = static_cast<GR_VertexTextured*>(
                        GR_Batch_Reserve(GR_PRIM_TRIANGLELIST, texture, GR_FORMAT_TEXTURED, room * 6));
                }
                const uint32_t tile = cells[r * SIZE + c];
                const float u = static_cast<float>(tile % COLUMNS) * uSize, t = static_cast<float>(tile / COLUMNS) * vSize;
                const float x0 = static_cast<float>(c * TILE), y0 = static_cast<float>(r * TILE);
                const float x1 = x0 + TILE, y1 = y0 + TILE;
                v[0] = {u, t, 0xFFFFFFFFu, x0, y0, 0.0f};
                v[1] = {u + uSize, t, 0xFFFFFFFFu, x1, y0, 0.0f};
                v[2] = {u, t + vSize, 0xFFFFFFFFu, x0, y1, 0.0f};
                v[3] = v[2];
                v[4] = v[1];
                v[5] = {u + uSize, t + vSize, 0xFFFFFFFFu, x1, y1, 0.0f};
                v += 6;
                --room;
            }
        GR_Batch_Flush();
        GR_Batch_EndFrame();
    }
    state.SetItemsProcessed(state.iterations() * scene.VisibleCells());
}
BENCHMARK(BM_TilemapDrawLoop)->Name("tilemap_draw/cells/peer-loop");
} // namespace

PONDREL_BENCHMARK_MAIN();
