// BenchGLTarget: the offscreen GL device the drawing benchmarks draw on. Open makes the device
// with a back buffer of the size as its render target, one square texture of the pixels that
// every batch texture binds to, and the renderer on that device with its default states, point
// sampling (both sides of a comparison filter alike) and the matrices of a 2D view over the
// whole target. Close puts the renderer back and releases the device.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Files/Graphics_API/Graphics_DisplayM.h"
#include "Files/Graphics_API/Graphics_FunctionsM.h"
#include "Files/Graphics_API/Graphics_Matrix.h"
#include "Files/Graphics_API/RenderStateM.h"
#include "Files/Graphics_API/StateManagerM.h"
#include "Files/Graphics_API/VertexBuilderM.h"
#include "host/gfx/gfx_device.h"

class BenchGLTarget
{
  public:
    // False (with the benchmark skipped) when no GL device can be made.
    bool Open(benchmark::State& state, int width, int height, const std::vector<uint32_t>& pixels, int textureSize)
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        dev.reset(gfx::CreateGLDevice());
        const int32_t levels[] = {gfx::kFeatureLevel_11_0};
        if (gfx::Failed(dev->CreateDevice(gfx::GfxDriver::Hardware, levels, 1, nullptr)) ||
            gfx::Failed(dev->CreateSwapChain(nullptr, width, height, false)))
        {
            state.SkipWithError("no GL device");
            return false;
        }
        device = dev.get();
        backBuffer = dev->BackBuffer();
        dev->SetRenderTargets(&backBuffer, 1, gfx::GfxTexture{});
        gfx::GfxViewport vp;
        vp.width = static_cast<float>(width);
        vp.height = static_cast<float>(height);
        dev->SetViewport(vp);
        dev->SetScissorRect({0, 0, width, height});
        gfx::GfxTextureDesc td;
        td.width = td.height = textureSize;
        dev->CreateTexture(td, pixels.data(), textureSize * 4, &texture);

        GR_Render_SetDevice(dev.get());
        // The clear covers the whole back buffer: the viewport is the window.
        g_Display.windowWidth = width;
        g_Display.windowHeight = height;
        GR_D3D_SetViewportScissor(0, 0, width, height);
        GR_Batch_SetTextureBinder([](int stage, DeviceTexture* t)
                                  { device->SetTexture(stage, t ? texture : gfx::GfxTexture{}); });
        GR_VertexBuilder_CreateDeviceObjects();
        GR_RenderState_SetDefaults();
        GR_SetTextureInterpolation(false);
        GR_RenderState_ApplyAll();
        Matrix4 identity, view, projection;
        Matrix_SetIdentity(identity);
        Matrix_BuildLookAt(view, {width * 0.5f, height * 0.5f, -16000.0f}, {width * 0.5f, height * 0.5f, 0.0f}, {0, 1, 0});
        Matrix_BuildOrtho(projection, float(width), -float(height), 1.0f, 32000.0f);
        GR_SetMatrices(identity.m, view.m, projection.m);
        return true;
    }

    // Reads one pixel of the back buffer, which waits for the frame to be drawn.
    void WaitForFrame()
    {
        uint8_t pixel[4];
        dev->ReadTexture(backBuffer, 0, 0, 1, 1, pixel, 4);
    }

    void Close()
    {
        GR_VertexBuilder_ReleaseDeviceObjects();
        StateManager_Release();
        GR_Render_SetDevice(nullptr);
        GR_VertexBuilder_Reset();
        dev->ReleaseTexture(texture);
        dev->ReleaseDevice();
        device = nullptr;
    }

    // The texture every batch texture binds to, as the batch names it.
    static DeviceTexture* Texture() { return reinterpret_cast<DeviceTexture*>(&texture); }

    std::unique_ptr<gfx::GfxDevice> dev;
    gfx::GfxTexture backBuffer;

  private:
    static inline gfx::GfxDevice* device = nullptr;
    static inline gfx::GfxTexture texture;
};
