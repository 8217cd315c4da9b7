// Sprite drawing: 10,000 rotated and scaled 32x32 frames of one texture page per frame, drawn
// by compiled code's Draw_SpriteExt (frame choice, culling, the page-entry quad writer and the
// vertex batch on the GL device), against the same sprites drawn with SDL2's renderer
// (SDL_RenderCopyEx), offscreen.
//
// Both sides do the same work per frame: clear a 1024x768 RGBA target, draw every sprite from
// one 64x64 page holding four 32x32 frames (point sampling, blending with source alpha and
// inverse source alpha), present nothing and read one pixel back, which waits for the frame.
// As in the batch benchmark, the software rasterizer runs in the drawing thread unless the
// caller sets LP_NUM_THREADS, and the drawing thread's processor time is compared.
//
// Recorded (bench/compare --filter sprites, 3 repetitions, shared machine): ours/sdl = 1.03.
// Filling the rotated quads takes nearly all of either side's frame; writing them is a small part.
#include <benchmark/benchmark.h>

#include "bench/BenchGLTarget.h"
#include "bench/BenchSpriteScene.h"
#include "bench/BenchMain.h"
#include "bench/BenchSDLPeer.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics_API/Graphics_DisplayM.h"
#include "Files/Graphics_API/Graphics_FunctionsM.h"
#include "Files/Graphics_API/Graphics_Matrix.h"
#include "Files/Graphics_API/RenderStateM.h"
#include "Files/Graphics_API/StateManagerM.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Files/Graphics_API/VertexBuilderM.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Draw.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Platform/MemoryManager.h"
#include "host/gfx/gfx_device.h"

namespace
{
using namespace benchsprites;

void RunOurs(benchmark::State& state)
{
    BenchGLTarget gl;
    if (!gl.Open(state, kWidth, kHeight, PagePixels(), kPage)) return;
    // The view the sprites are culled against: the whole target.
    GR_SetViewArea(0, 0, kWidth, kHeight, 0);
    GR_InvalidateCullRect();

    const int32_t page = GR_Texture_Register(BenchGLTarget::Texture(), kPage, kPage);
    const int32_t sprite = MakeSprite(page);
    std::vector<Placement> placements;
    for (int i = 0; i < kSprites; ++i) placements.push_back(Place(i));
    for (auto _ : state)
    {
        GR_D3D_Clear(0xFF000000u, 1.0f, 0, 1);
        for (const Placement& p : placements)
            Draw_SpriteExt(nullptr, sprite, p.frame, p.x, p.y, p.scale, p.scale, p.angle, 0xFFFFFF, 1.0f);
        GR_Batch_Flush();
        GR_Batch_EndFrame();
        gl.WaitForFrame();
    }
    state.SetItemsProcessed(state.iterations() * kSprites);
    Sprite_Release();
    GR_Texture_ClearTable();
    GR_Quad_Reset();
    gl.Close();
}

void RunPeerSDL(benchmark::State& state)
{
    BenchSDLPeer peer;
    if (!peer.Open(state, kWidth, kHeight)) return;
    SDL_Renderer* renderer = peer.renderer;
    SDL_Texture* texture = peer.Texture(PagePixels(), kPage);
    BenchSDLPeer::SampleAndBlendAsOurs(texture);
    peer.LabelWithBackEnd(state);
    std::vector<Placement> placements;
    for (int i = 0; i < kSprites; ++i) placements.push_back(Place(i));
    for (auto _ : state)
    {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        for (const Placement& p : placements)
        {
            const SDL_Rect source{32 * (p.frame % 2), 32 * (p.frame / 2), 32, 32};
            const float size = 32.0f * p.scale, half = 16.0f * p.scale;
            const SDL_FRect destination{p.x - half, p.y - half, size, size};
            const SDL_FPoint centre{half, half};
            SDL_RenderCopyExF(renderer, texture, &source, &destination, -p.angle, &centre, SDL_FLIP_NONE);
        }
        peer.WaitForFrame();
    }
    state.SetItemsProcessed(state.iterations() * kSprites);
    peer.Close();
}
} // namespace

int main(int argc, char** argv)
{
    setenv("LP_NUM_THREADS", "0", 0); // keeps a value the caller set
    const bool threaded = std::strcmp(getenv("LP_NUM_THREADS"), "0") != 0;
    const std::string base = "sprites/draw_sprite_ext/" + std::to_string(kSprites);
    auto* ours = benchmark::RegisterBenchmark((base + "/ours").c_str(), RunOurs);
    auto* peer = benchmark::RegisterBenchmark((base + "/peer-sdl").c_str(), RunPeerSDL);
    for (auto* b : {ours, peer})
    {
        b->Unit(benchmark::kMicrosecond);
        if (threaded) b->UseRealTime();
    }
    return Bench_Main(argc, argv);
}
