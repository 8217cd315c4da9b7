// BenchSDLPeer: the peer side of the drawing benchmarks, SDL2's renderer over OpenGL on the
// offscreen video driver with its batching on. Open makes a hidden window of the size, the
// renderer, and a target texture with alpha of the size, drawn to and read back as our back
// buffer, and sets the target. Close puts the window back as the target and releases the
// textures, the renderer, the window and SDL's video.
#pragma once

#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

class BenchSDLPeer
{
  public:
    // False, with the benchmark skipped and everything released, when the video, the
    // renderer (noRenderer is the message) or the target (noTarget) cannot be made.
    bool Open(benchmark::State& state, int width, int height, const char* noRenderer = "no SDL renderer",
              const char* noTarget = "no SDL render target")
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        {
            state.SkipWithError("no SDL video");
            return false;
        }
        video = true;
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
        SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
        window = SDL_CreateWindow("", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        const Uint32 flags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE;
        renderer = window ? SDL_CreateRenderer(window, -1, flags) : nullptr;
        if (renderer == nullptr)
        {
            state.SkipWithError(noRenderer);
            Close();
            return false;
        }
        target =
            SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_TARGET, width, height);
        if (target == nullptr || SDL_SetRenderTarget(renderer, target) != 0)
        {
            state.SkipWithError(noTarget);
            Close();
            return false;
        }
        return true;
    }

    // A static texture of the square pixels (size x size), released by Close; null when it
    // cannot be made.
    SDL_Texture* Texture(const std::vector<uint32_t>& pixels, int size)
    {
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, size, size);
        if (texture) SDL_UpdateTexture(texture, nullptr, pixels.data(), size * 4);
        return texture;
    }

    // Point sampling and our default blending: source alpha and inverse source alpha for
    // colour and alpha alike (SDL's own alpha blending where the renderer cannot compose it).
    static void SampleAndBlendAsOurs(SDL_Texture* t)
    {
        SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
        const SDL_BlendMode blend =
            SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                       SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_SRC_ALPHA,
                                       SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
        if (SDL_SetTextureBlendMode(t, blend) != 0) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    }

    // The benchmark's label names SDL's render back end.
    void LabelWithBackEnd(benchmark::State& state) const
    {
        SDL_RendererInfo info;
        if (SDL_GetRendererInfo(renderer, &info) == 0) state.SetLabel(info.name);
    }

    // Reads one pixel of the current target, which waits for the frame to be drawn.
    void WaitForFrame()
    {
        const SDL_Rect one{0, 0, 1, 1};
        SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_ABGR8888, pixel, 4);
    }

    void Close()
    {
        if (renderer) SDL_SetRenderTarget(renderer, nullptr);
        if (target) SDL_DestroyTexture(target);
        if (texture) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        if (video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        *this = BenchSDLPeer{};
    }

    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* target = nullptr;
    SDL_Texture* texture = nullptr;

  private:
    bool video = false;
    uint8_t pixel[4] = {};
};
