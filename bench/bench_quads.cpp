// Sprite quads written per second on the null device: the page-entry quad writer against a
// plain loop that writes the same six vertices into the same batch. Both sides reserve the
// six vertices per quad in the vertex batch, compute the same corners (rotated and scaled
// about the pivot, or placed straight), and flush once per frame of 10,000 quads; the null
// device draws nothing, so the comparison is the writer's own cost over the bare writes.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include <cmath>
#include <cstdint>
#include <memory>

#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics_API/RenderStateM.h"
#include "Files/Graphics_API/StateManagerM.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Files/Graphics_API/VertexBuilderM.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "host/gfx/gfx_null.h"

namespace
{
constexpr int kQuads = 10000;

float QuadX(int i) { return float((i * 37) % 992); }
float QuadY(int i) { return float((i * 53) % 736); }
float Angle(int i) { return float(i % 360) * 3.14159274f / 180.0f; }
float Scale(int i) { return 0.5f + float(i % 7) * 0.25f; }

// The null device, the batch and one 256 x 256 page with a 32 x 32 frame on it.
struct NullScene
{
    NullScene()
    {
        device.reset(gfx::CreateNullDevice(gfx::NullDeviceOptions{}));
        const int32_t levels[] = {gfx::kFeatureLevel_11_0};
        device->CreateDevice(gfx::GfxDriver::Hardware, levels, 1, nullptr);
        GR_Render_SetDevice(device.get());
        GR_VertexBuilder_CreateDeviceObjects();
        GR_RenderState_SetDefaults();
        GR_RenderState_ApplyAll();
        texture = reinterpret_cast<DeviceTexture*>(uintptr_t{0x1000});
        page = GR_Texture_Register(texture, 256, 256);
        entry = TexturePageEntry{64, 32, 32, 32, 0, 0, 32, 32, 32, 32, static_cast<int16_t>(page)};
    }
    ~NullScene()
    {
        GR_Texture_ClearTable();
        GR_VertexBuilder_ReleaseDeviceObjects();
        StateManager_Release();
        GR_Render_SetDevice(nullptr);
        GR_VertexBuilder_Reset();
        device->ReleaseDevice();
    }
    std::unique_ptr<gfx::GfxDevice> device;
    DeviceTexture* texture;
    int32_t page;
    TexturePageEntry entry{};
};

void Quads_Ours(benchmark::State& state, bool rotated)
{
    NullScene scene;
    for (auto _ : state)
    {
        for (int i = 0; i < kQuads; ++i)
        {
            float s = rotated ? Scale(i) : 1.0f, a = rotated ? Angle(i) : 0.0f;
            GR_PageEntry_DrawExt(&scene.entry, 16, 16, QuadX(i), QuadY(i), s, s, a, 0xFFFFFF, 1.0f);
        }
        GR_Batch_Flush();
        GR_Batch_EndFrame();
    }
    state.SetItemsProcessed(state.iterations() * kQuads);
}

void Quads_Plain(benchmark::State& state, bool rotated)
{
    NullScene scene;
    const float rw = 1.0f / 256.0f, rh = 1.0f / 256.0f;
    const float u0 = 64 * rw, v0 = 32 * rh, u1 = 96 * rw, v1 = 64 * rh;
    for (auto _ : state)
    {
        for (int i = 0; i < kQuads; ++i)
        {
            float s = rotated ? Scale(i) : 1.0f, a = rotated ? Angle(i) : 0.0f;
            float px = QuadX(i), py = QuadY(i), l = -16 * s, t = -16 * s, r = 32 * s + l, b = 32 * s + t;
            float x[4], y[4];
            if (rotated && std::fabs(a) >= 0.001f)
            {
                float c = std::cos(a), sn = std::sin(a);
                const float dx[4] = {l, r, r, l}, dy[4] = {t, t, b, b};
                for (int k = 0; k < 4; ++k)
                {
                    x[k] = px + dx[k] * c + dy[k] * sn;
                    y[k] = py - dx[k] * sn + dy[k] * c;
                }
            }
            else
            {
                x[0] = x[3] = px + l;
                x[1] = x[2] = px + r;
                y[0] = y[1] = py + t;
                y[2] = y[3] = py + b;
            }
            float z = GR_GetDrawDepth();
            auto* v = static_cast<GR_VertexTextured*>(
                GR_Batch_Reserve(GR_PRIM_TRIANGLELIST, scene.texture, GR_FORMAT_TEXTURED, 6));
            v[0] = {u0, v0, 0xFFFFFFFFu, x[0], y[0], z};
            v[1] = {u1, v0, 0xFFFFFFFFu, x[1], y[1], z};
            v[2] = {u1, v1, 0xFFFFFFFFu, x[2], y[2], z};
            v[3] = v[2];
            v[4] = {u0, v1, 0xFFFFFFFFu, x[3], y[3], z};
            v[5] = v[0];
        }
        GR_Batch_Flush();
        GR_Batch_EndFrame();
    }
    state.SetItemsProcessed(state.iterations() * kQuads);
}

void BM_SpriteQuads_Ours(benchmark::State& state) { Quads_Ours(state, false); }
void BM_SpriteQuads_Plain(benchmark::State& state) { Quads_Plain(state, false); }
void BM_RotatedSpriteQuads_Ours(benchmark::State& state) { Quads_Ours(state, true); }
void BM_RotatedSpriteQuads_Plain(benchmark::State& state) { Quads_Plain(state, true); }
} // namespace

BENCHMARK(BM_SpriteQuads_Ours)->Name("sprite_quads/ours");
BENCHMARK(BM_SpriteQuads_Plain)->Name("sprite_quads/peer-plain");
BENCHMARK(BM_RotatedSpriteQuads_Ours)->Name("rotated_sprite_quads/ours");
BENCHMARK(BM_RotatedSpriteQuads_Plain)->Name("rotated_sprite_quads/peer-plain");

PONDREL_BENCHMARK_MAIN();
