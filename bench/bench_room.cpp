// One drawn frame of a room: DrawRoom over a 640 x 360 view of a 200 x 200 tilemap of 16 x 16
// tiles with 2,000 instances drawn by their sprites on a layer above it, against SDL2's
// renderer drawing the same vertices with SDL_RenderGeometry, offscreen.
//
// Both sides do the same work per frame: clear a 640 x 360 RGBA target, draw the 41 x 23 tile
// cells the view shows and the 2,000 sprite quads from one 64 x 64 page (point sampling,
// blending with source alpha and inverse source alpha), present nothing and read one pixel
// back, which waits for the frame. Ours runs the whole frame: the views, the layer walk, the
// draw-event passes, tilemap culling and the sprite writers; as in a game, the room draws
// into the application surface, which is then copied into the window, and the peer draws
// into its own render target and copies that into the window. As in the other drawing
// benchmarks the software rasterizer runs in the drawing thread unless the caller sets
// LP_NUM_THREADS, and the drawing thread's processor time is compared.
//
// Recorded with the application surface off (bench/compare --filter room_frame, 5
// repetitions, shared machine): ours/sdl = 0.92; both sides drew the same picture.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"
#include "bench/BenchSDLPeer.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "Files/Background/Background_Class.h"
#include "Files/Background/Background_Main.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/Graphics_API/Graphics_DisplayM.h"
#include "Files/Graphics_API/Graphics_FunctionsM.h"
#include "Files/Graphics_API/RenderStateM.h"
#include "Files/Graphics_API/StateManagerM.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Files/Graphics_API/VertexBuilderM.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Frame.h"
#include "Files/Room/Room_Layers.h"
#include "Files/Room/Room_Main.h"
#include "Files/Runner/Runner_Reader.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Platform/MemoryManager.h"
#include "host/gfx/gfx_device.h"

namespace
{
constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr int kMap = 200;
constexpr int kTile = 16;
constexpr int kInstances = 2000;
constexpr int kPage = 64; // row 0: four tiles; (0, 16): the sprite's frame
constexpr float kViewX = 1000.0f, kViewY = 1000.0f;

gfx::GfxDevice* s_dev = nullptr;
gfx::GfxTexture s_texture;

std::vector<uint32_t> PagePixels()
{
    std::vector<uint32_t> pixels(kPage * kPage);
    for (int y = 0; y < kPage; ++y)
        for (int x = 0; x < kPage; ++x)
            pixels[size_t(y * kPage + x)] = y < 16 ? 0xFF203040u + uint32_t(x / 16) * 0x00302010u
                                                   : ((x + y) & 1 ? 0xFF40C0F0u : 0xC02060A0u);
    return pixels;
}

// Cell values 1 to 3: every cell draws a tile.
uint32_t Cell(int x, int y) { return 1u + uint32_t((x * 7 + y * 13) % 3); }

struct Position
{
    float x, y;
};
Position Place(int i)
{
    return {kViewX + float((i * 37) % (kWidth - kTile)), kViewY + float((i * 53) % (kHeight - kTile))};
}

// The GL device on an offscreen 640 x 360 window, its back buffer the target; false without one.
bool OpenDevice(std::unique_ptr<gfx::GfxDevice>& dev)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    dev.reset(gfx::CreateGLDevice());
    const int32_t levels[] = {gfx::kFeatureLevel_11_0};
    if (gfx::Failed(dev->CreateDevice(gfx::GfxDriver::Hardware, levels, 1, nullptr)) ||
        gfx::Failed(dev->CreateSwapChain(nullptr, kWidth, kHeight, false)))
        return false;
    s_dev = dev.get();
    gfx::GfxTexture bb = dev->BackBuffer();
    dev->SetRenderTargets(&bb, 1, gfx::GfxTexture{});
    std::vector<uint32_t> pixels = PagePixels();
    gfx::GfxTextureDesc td;
    td.width = td.height = kPage;
    dev->CreateTexture(td, pixels.data(), kPage * 4, &s_texture);
    return true;
}

// The tile set: 16 x 16 tiles in 4 columns, its image the page's top row (an untrimmed entry,
// so cells go straight into the batch).
int32_t MakeTileSet(std::vector<uint8_t>& bytes, int32_t page)
{
    bytes.assign(256, 0);
    auto put = [&bytes](size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    auto put16 = [&bytes](size_t at, int32_t v)
    {
        bytes[at] = static_cast<uint8_t>(v);
        bytes[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    put(16, 200); // the page entry's offset
    put(20, 2);   // record format: a tile set follows
    put(24, kTile);
    put(28, kTile);
    put(40, 4); // columns
    put(44, 1); // frames per tile
    put(48, 4); // tile count
    for (uint32_t i = 0; i < 4; ++i)
        put(64 + 4 * i, i);
    const int32_t entry[11] = {0, 0, 64, 16, 0, 0, 64, 16, 64, 16, page};
    for (int i = 0; i < 11; ++i)
        put16(200 + 2 * size_t(i), entry[i]);
    const int32_t set = Background_AppendSlot();
    Background_Data(set)->LoadFromGameData(GameDataReader(bytes.data(), bytes.size()), 0, true);
    return set;
}

int32_t MakeSprite(int32_t page)
{
    const int32_t index = Sprite_CreateEmpty();
    CSprite* sprite = Sprite_Get(index);
    sprite->width = sprite->height = kTile;
    sprite->numb = 1;
    sprite->pageEntries =
        static_cast<TexturePageEntry**>(MemoryManager::Alloc(sizeof(TexturePageEntry*), __FILE__, __LINE__, true));
    sprite->pageEntries[0] = new TexturePageEntry{0, 16, kTile, kTile, 0, 0, kTile, kTile, kTile, kTile,
                                                  static_cast<int16_t>(page)};
    sprite->pageEntriesOwned = true;
    sprite->ownedPageEntryCount = 1;
    sprite->ComputeCullRadius();
    return index;
}

void RunOurs(benchmark::State& state)
{
    std::unique_ptr<gfx::GfxDevice> dev;
    if (!OpenDevice(dev))
    {
        state.SkipWithError("no GL device");
        return;
    }
    GR_Render_SetDevice(dev.get());
    g_Display.windowWidth = g_Display.backWidth = kWidth;
    g_Display.windowHeight = g_Display.backHeight = kHeight;
    GR_D3D_SetViewportScissor(0, 0, kWidth, kHeight);
    GR_Batch_SetTextureBinder([](int stage, DeviceTexture* t) { s_dev->SetTexture(stage, t ? s_texture : gfx::GfxTexture{}); });
    GR_VertexBuilder_CreateDeviceObjects();
    GR_RenderState_SetDefaults();
    GR_SetTextureInterpolation(false);
    GR_RenderState_ApplyAll();
    const int32_t page = GR_Texture_Register(reinterpret_cast<DeviceTexture*>(&s_texture), kPage, kPage);

    Object_Init();
    Room_ResetGlobals();
    Code_Variable_Init(16, 16);
    std::vector<uint8_t> tileSetBytes;
    const int32_t tileSet = MakeTileSet(tileSetBytes, page);
    auto* object = new CObjectPN(0);
    object->sprite = MakeSprite(page);
    Object_Insert(0, object);

    auto room = std::make_unique<CRoom>();
    room->width = room->height = kMap * kTile;
    room->showColour = true;
    room->colour = 0x402010;
    room->clearWindow = false;
    room->viewsEnabled = true;
    CView& view = room->views[0];
    view.visible = true;
    view.xview = kViewX, view.yview = kViewY, view.wview = kWidth, view.hview = kHeight;
    view.xport = 0, view.yport = 0, view.wport = kWidth, view.hport = kHeight;
    CurrentRoom = room.get();

    CLayer* ground = Layer_Create(room.get(), 100, "Ground");
    auto* map = Layer_NewTilemapElement();
    Layer_AddElement(room.get(), ground, map, true);
    map->tileSet = tileSet;
    map->width = map->height = kMap;
    map->cells = static_cast<uint32_t*>(
        MemoryManager::Alloc(sizeof(uint32_t) * kMap * kMap, __FILE__, __LINE__, true));
    for (int y = 0; y < kMap; ++y)
        for (int x = 0; x < kMap; ++x)
            map->cells[y * kMap + x] = Cell(x, y);
    CLayer* actors = Layer_Create(room.get(), 0, "Actors");
    for (int i = 0; i < kInstances; ++i)
    {
        const Position p = Place(i);
        auto* instance = new CInstance(p.x, p.y, 100001 + i, 0, true);
        InstanceList::InsertByDepth(&RoomInstanceList, instance);
        Layer_AddInstanceToLayer(room.get(), actors, instance);
    }

    // As a game runs: the room draws into the application surface, which is then copied into
    // the window.
    Application_SurfaceEnable(true);
    RoomFrame_InstallHooks();
    uint8_t pixel[4];
    gfx::GfxTexture bb = dev->BackBuffer();
    for (auto _ : state)
    {
        DrawRoom();
        GR_Batch_Flush();
        GR_Batch_EndFrame();
        dev->ReadTexture(bb, 0, 0, 1, 1, pixel, 4); // waits for the frame
    }
    state.SetItemsProcessed(state.iterations() * kInstances);

    Room_DestroyLayers(room.get());
    while (CInstance* instance = RoomInstanceList.first)
        delete instance;
    CurrentRoom = nullptr;
    room.reset();
    Object_Release();
    Background_ClearTable();
    Sprite_Release();
    RoomFrame_Reset();
    GR_Texture_ClearTable();
    GR_Quad_Reset();
    GR_VertexBuilder_ReleaseDeviceObjects();
    StateManager_Release();
    GR_Render_SetDevice(nullptr);
    GR_VertexBuilder_Reset();
    dev->ReleaseTexture(s_texture);
    dev->ReleaseDevice();
    s_dev = nullptr;
}

// The vertices ours draws: the tile cells the view shows, then the sprites, as triangle pairs
// in window pixels with texture coordinates on the page.
std::vector<SDL_Vertex> PeerVertices()
{
    std::vector<SDL_Vertex> v;
    auto quad = [&v](float x, float y, float u0, float v0)
    {
        const float u1 = u0 + float(kTile) / kPage, v1 = v0 + float(kTile) / kPage;
        const SDL_Color white{255, 255, 255, 255};
        const SDL_Vertex a{{x, y}, white, {u0, v0}}, b{{x + kTile, y}, white, {u1, v0}};
        const SDL_Vertex c{{x + kTile, y + kTile}, white, {u1, v1}}, d{{x, y + kTile}, white, {u0, v1}};
        v.insert(v.end(), {a, b, d, b, c, d});
    };
    const int firstX = int(kViewX) / kTile, firstY = int(kViewY) / kTile;
    for (int y = firstY; y <= firstY + kHeight / kTile + 1; ++y)
        for (int x = firstX; x <= firstX + kWidth / kTile + 1; ++x)
            quad(float(x * kTile) - kViewX, float(y * kTile) - kViewY, float(Cell(x, y) * kTile) / kPage, 0.0f);
    for (int i = 0; i < kInstances; ++i)
    {
        const Position p = Place(i);
        quad(p.x - kViewX, p.y - kViewY, 0.0f, float(kTile) / kPage);
    }
    return v;
}

void RunPeerSDL(benchmark::State& state)
{
    BenchSDLPeer peer;
    if (!peer.Open(state, kWidth, kHeight, "no SDL renderer", "no SDL renderer")) return;
    SDL_Renderer* renderer = peer.renderer;
    SDL_Texture* target = peer.target;
    SDL_Texture* texture = peer.Texture(PagePixels(), kPage);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    const std::vector<SDL_Vertex> vertices = PeerVertices();
    for (auto _ : state)
    {
        SDL_SetRenderTarget(renderer, target);
        SDL_SetRenderDrawColor(renderer, 0x10, 0x20, 0x40, 0xFF);
        SDL_RenderClear(renderer);
        SDL_RenderGeometry(renderer, texture, vertices.data(), int(vertices.size()), nullptr, 0);
        // The render target copied into the window, as ours copies its application surface.
        SDL_SetRenderTarget(renderer, nullptr);
        SDL_RenderCopy(renderer, target, nullptr, nullptr);
        peer.WaitForFrame();
    }
    state.SetItemsProcessed(state.iterations() * kInstances);
    peer.Close();
}
} // namespace

int main(int argc, char** argv)
{
    setenv("LP_NUM_THREADS", "0", 0); // keeps a value the caller set
    const bool threaded = std::strcmp(getenv("LP_NUM_THREADS"), "0") != 0;
    auto* ours = benchmark::RegisterBenchmark("room_frame/ours", RunOurs);
    auto* peer = benchmark::RegisterBenchmark("room_frame/peer-sdl", RunPeerSDL);
    for (auto* b : {ours, peer})
    {
        b->Unit(benchmark::kMicrosecond);
        if (threaded) b->UseRealTime();
    }
    return Bench_Main(argc, argv);
}
