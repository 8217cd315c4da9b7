// Text drawing: draw_text of a 2,000-character paragraph wrapped at 1,000 pixels in a texture
// font, every frame (splitting, wrapping, placement and the glyph quads into the vertex batch
// on the GL device), against SDL2's renderer drawing the same glyph quads with
// SDL_RenderGeometry, offscreen. And the line splitter with wrapping on its own, in bytes per
// second (recorded, no peer).
//
// Both sides do the same work per frame: clear a 1024x768 RGBA target, draw the paragraph's
// glyph quads from one texture (point sampling, blending with source alpha and inverse source
// alpha), present nothing and read one pixel back, which waits for the frame. The peer gets
// the quads laid out in advance; ours lays them out every frame. As in the batch benchmark,
// the software rasterizer runs in the drawing thread unless the caller sets LP_NUM_THREADS,
// and the drawing thread's processor time is compared.
//
// Recorded (bench/compare --filter text, 7 repetitions, shared machine): ours/sdl = 0.96; the
// splitter wraps the paragraph at about 130 MB/s of processor time. Filling the target and the
// glyphs takes nearly all of either side's frame; splitting and laying out take under 1%.
#include <benchmark/benchmark.h>

#include "bench/BenchGLTarget.h"
#include "bench/BenchMain.h"
#include "bench/BenchSDLPeer.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Font/Font_Class.h"
#include "Files/Graphics/Graphics_Primitive.h"
#include "Files/Graphics/Graphics_Text.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Files/Graphics_API/VertexBuilderM.h"
#include "Pondrel.h"

namespace
{
constexpr int kWidth = 1024, kHeight = 768, kTexture = 256;
constexpr int kChars = 2000, kWrap = 1000;

// Words of 2 to 9 letters separated by spaces, kChars characters in all.
std::string Paragraph()
{
    std::string text;
    uint32_t seed = 12345;
    while (text.size() < kChars)
    {
        seed = seed * 1103515245u + 12345u;
        const int length = 2 + static_cast<int>((seed >> 16) % 8);
        for (int i = 0; i < length && text.size() < kChars; ++i) text.push_back(static_cast<char>('a' + (seed >> (i + 3)) % 26));
        if (text.size() < kChars) text.push_back(' ');
    }
    return text;
}

// The built-in font (newer data) draws from a texture the device hooks give: the target's one
// texture, which every batch texture binds to.
void UseBenchTextures()
{
    GR_TextureDeviceHooks hooks{};
    hooks.createFromRGBA = [](const void*, int32_t, int32_t) { return BenchGLTarget::Texture(); };
    hooks.destroy = [](DeviceTexture*) {};
    GR_Texture_SetDeviceHooks(hooks);
    Runner.version2Data = true;
    Text_ResetState();
    Text_SetFont(-1); // makes the built-in font
}

void Finish()
{
    Text_Shutdown();
    GR_Texture_ClearTable();
    GR_Texture_SetDeviceHooks({});
}

void RunOurs(benchmark::State& state)
{
    BenchGLTarget gl;
    if (!gl.Open(state, kWidth, kHeight, std::vector<uint32_t>(kTexture * kTexture, 0xFFFFFFFFu), kTexture)) return;
    UseBenchTextures();
    GR_SetDrawColour(0xFFFFFF);
    const std::string text = Paragraph();
    for (auto _ : state)
    {
        GR_D3D_Clear(0xFF000000u, 1.0f, 0, 1);
        Text_Draw(8, 8, text.c_str(), -1, kWrap);
        GR_Batch_Flush();
        GR_Batch_EndFrame();
        gl.WaitForFrame();
    }
    state.SetItemsProcessed(state.iterations() * kChars);
    Finish();
    gl.Close();
}

// The paragraph's glyph quads as the built-in font lays them out, for the peer.
std::vector<SDL_Vertex> PeerQuads(std::vector<int>* indices)
{
    Runner.version2Data = true;
    Text_SetFont(-1);
    const CFontPN* font = Text_GetDefaultFont();
    std::vector<SDL_Vertex> vertices;
    TStringList lines;
    const std::string text = Paragraph();
    Text_SplitLines(text.c_str(), kWrap, &lines);
    const float lineHeight = static_cast<float>(font->TextHeight("M"));
    const SDL_Color white{255, 255, 255, 255};
    float y = 8;
    for (TStringListNode* line = lines.head; line; line = line->next, y += lineHeight)
    {
        float x = 8;
        for (const int32_t* c = line->codes; *c; ++c)
        {
            const FontGlyph* g = font->GetGlyph(*c);
            if (!g) continue;
            const float u0 = g->x / 128.0f, v0 = g->y / 96.0f, u1 = (g->x + g->w) / 128.0f, v1 = (g->y + g->h) / 96.0f;
            const float x1 = x + g->w, y1 = y + g->h;
            const int base = static_cast<int>(vertices.size());
            vertices.push_back({{x, y}, white, {u0, v0}});
            vertices.push_back({{x1, y}, white, {u1, v0}});
            vertices.push_back({{x, y1}, white, {u0, v1}});
            vertices.push_back({{x1, y1}, white, {u1, v1}});
            for (int k : {0, 1, 2, 1, 3, 2}) indices->push_back(base + k);
            x += g->shift;
        }
    }
    Text_Shutdown();
    return vertices;
}

void RunPeerSDL(benchmark::State& state)
{
    std::vector<int> indices;
    const std::vector<SDL_Vertex> vertices = PeerQuads(&indices);
    BenchSDLPeer peer;
    if (!peer.Open(state, kWidth, kHeight, "no SDL renderer or target", "no SDL renderer or target")) return;
    SDL_Renderer* renderer = peer.renderer;
    SDL_Texture* texture = peer.Texture(std::vector<uint32_t>(kTexture * kTexture, 0xFFFFFFFFu), kTexture);
    if (!texture)
    {
        state.SkipWithError("no SDL renderer or target");
        peer.Close();
        return;
    }
    BenchSDLPeer::SampleAndBlendAsOurs(texture);
    peer.LabelWithBackEnd(state);
    for (auto _ : state)
    {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderGeometry(renderer, texture, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                           static_cast<int>(indices.size()));
        peer.WaitForFrame();
    }
    state.SetItemsProcessed(state.iterations() * kChars);
    peer.Close();
}

// The splitter alone, wrapping the paragraph in the built-in font.
void RunSplit(benchmark::State& state)
{
    Runner.version2Data = true;
    Text_SetFont(-1);
    const std::string text = Paragraph();
    TStringList lines;
    for (auto _ : state)
    {
        Text_SplitLines(text.c_str(), kWrap, &lines);
        benchmark::DoNotOptimize(lines.count);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
    lines.Clear();
    Text_Shutdown();
}
} // namespace

int main(int argc, char** argv)
{
    setenv("LP_NUM_THREADS", "0", 0); // keeps a value the caller set
    const bool threaded = std::strcmp(getenv("LP_NUM_THREADS"), "0") != 0;
    const std::string base = "text/draw_text_wrapped/" + std::to_string(kChars);
    auto* ours = benchmark::RegisterBenchmark((base + "/ours").c_str(), RunOurs);
    auto* peer = benchmark::RegisterBenchmark((base + "/peer-sdl").c_str(), RunPeerSDL);
    for (auto* b : {ours, peer})
    {
        b->Unit(benchmark::kMicrosecond);
        if (threaded) b->UseRealTime();
    }
    benchmark::RegisterBenchmark(("text/split_lines_wrapped/" + std::to_string(kChars)).c_str(), RunSplit)
        ->Unit(benchmark::kMicrosecond);
    return Bench_Main(argc, argv);
}
