// Sprite batching: textured 32x32 (and 2x2) quads per frame through the vertex batch on the
// GL device, against the same quads drawn with SDL2's renderer (SDL_RenderGeometry), offscreen.
//
// Both sides do the same work per frame: clear a 1024x768 RGBA target with alpha (our back
// buffer; a target texture of SDL's), draw the quads from one 32x32 texture with point
// sampling and the same alpha blending (source alpha, inverse source alpha, for colour and
// alpha alike), present nothing (no vertical-blank wait), and read one pixel back, which
// waits for the frame to be drawn. Each benchmark's label names SDL's render back end.
//
// Offscreen, the software rasterizer does all the drawing on the processor. Unless the caller
// sets LP_NUM_THREADS to another count, it rasterizes in the drawing thread, and the
// benchmarks compare that thread's processor time: the frame's work, not how a shared
// machine happens to schedule the rasterizer's threads against other loads. With rasterizer
// threads they compare real time.
#include <benchmark/benchmark.h>

#include "bench/BenchGLTarget.h"
#include "bench/BenchMain.h"
#include "bench/BenchSDLPeer.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Files/Graphics_API/Graphics_DisplayM.h"
#include "Files/Graphics_API/Graphics_FunctionsM.h"
#include "Files/Graphics_API/Graphics_Matrix.h"
#include "Files/Graphics_API/RenderStateM.h"
#include "Files/Graphics_API/StateManagerM.h"
#include "Files/Graphics_API/VertexBuilderM.h"
#include "host/gfx/gfx_device.h"

namespace
{
constexpr int kWidth = 1024;
constexpr int kHeight = 768;

float QuadX(int i) { return float((i * 37) % (kWidth - 32)); }
float QuadY(int i) { return float((i * 53) % (kHeight - 32)); }

void RunOurs(benchmark::State& state, int n, float size)
{
    BenchGLTarget gl;
    if (!gl.Open(state, kWidth, kHeight, std::vector<uint32_t>(32 * 32, 0xFF8040C0u), 32)) return;

    auto* texture = BenchGLTarget::Texture();
    for (auto _ : state)
    {
        GR_D3D_Clear(0xFF000000u, 1.0f, 0, 1);
        for (int i = 0; i < n; ++i)
        {
            auto* v = static_cast<GR_VertexTextured*>(GR_Batch_Reserve(GR_PRIM_TRIANGLELIST, texture, GR_FORMAT_TEXTURED, 6));
            float x = QuadX(i), y = QuadY(i);
            v[0] = {0, 0, 0xFFFFFFFFu, x, y, 0};
            v[1] = {1, 0, 0xFFFFFFFFu, x + size, y, 0};
            v[2] = {0, 1, 0xFFFFFFFFu, x, y + size, 0};
            v[3] = {1, 0, 0xFFFFFFFFu, x + size, y, 0};
            v[4] = {1, 1, 0xFFFFFFFFu, x + size, y + size, 0};
            v[5] = {0, 1, 0xFFFFFFFFu, x, y + size, 0};
        }
        GR_Batch_Flush();
        GR_Batch_EndFrame();
        gl.WaitForFrame();
    }
    state.SetItemsProcessed(state.iterations() * n);
    gl.Close();
}

void RunPeerSDL(benchmark::State& state, int n, float size)
{
    BenchSDLPeer peer;
    if (!peer.Open(state, kWidth, kHeight)) return;
    SDL_Renderer* renderer = peer.renderer;
    SDL_Texture* texture = peer.Texture(std::vector<uint32_t>(32 * 32, 0xFF8040C0u), 32);
    BenchSDLPeer::SampleAndBlendAsOurs(texture);
    peer.LabelWithBackEnd(state);
    std::vector<SDL_Vertex> vertices(static_cast<size_t>(n) * 4);
    std::vector<int> indices(static_cast<size_t>(n) * 6);
    for (auto _ : state)
    {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        for (int i = 0; i < n; ++i)
        {
            float x = QuadX(i), y = QuadY(i);
            SDL_Vertex* v = &vertices[size_t(i) * 4];
            const SDL_Color white{255, 255, 255, 255};
            v[0] = {{x, y}, white, {0, 0}};
            v[1] = {{x + size, y}, white, {1, 0}};
            v[2] = {{x, y + size}, white, {0, 1}};
            v[3] = {{x + size, y + size}, white, {1, 1}};
            int* ix = &indices[size_t(i) * 6];
            int b = i * 4;
            ix[0] = b, ix[1] = b + 1, ix[2] = b + 2, ix[3] = b + 1, ix[4] = b + 3, ix[5] = b + 2;
        }
        SDL_RenderGeometry(renderer, texture, vertices.data(), n * 4, indices.data(), n * 6);
        peer.WaitForFrame();
    }
    state.SetItemsProcessed(state.iterations() * n);
    peer.Close();
}
} // namespace

int main(int argc, char** argv)
{
    setenv("LP_NUM_THREADS", "0", 0); // keeps a value the caller set
    const bool threaded = std::strcmp(getenv("LP_NUM_THREADS"), "0") != 0;
    // 32 x 32 quads, and 2 x 2 quads whose fill costs the rasterizer next to nothing: the
    // second measures the batching itself (vertices written, buffers and draw calls).
    struct Case
    {
        const char* name;
        float size;
        int n;
    };
    const Case cases[] = {{"quads", 32, 1000}, {"quads", 32, 5000}, {"quads", 32, 20000},
                          {"small_quads", 2, 5000}, {"small_quads", 2, 20000}};
    for (const Case& c : cases)
    {
        const int n = c.n;
        const float size = c.size;
        std::string base = std::string("batch/") + c.name + "/" + std::to_string(n);
        auto* ours = benchmark::RegisterBenchmark((base + "/ours").c_str(),
                                                  [n, size](benchmark::State& s) { RunOurs(s, n, size); });
        auto* peer = benchmark::RegisterBenchmark((base + "/peer-sdl").c_str(),
                                                  [n, size](benchmark::State& s) { RunPeerSDL(s, n, size); });
        for (auto* b : {ours, peer})
        {
            b->Unit(benchmark::kMicrosecond);
            if (threaded) b->UseRealTime();
        }
    }
    return Bench_Main(argc, argv);
}
