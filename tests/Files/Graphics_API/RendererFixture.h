// Renderer test fixture: a recording null device installed as the renderer's device, the
// default shader objects made, the render-state block at its defaults and already applied.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Files/Graphics_API/RenderStateM.h"
#include "Files/Graphics_API/StateManagerM.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Files/Graphics_API/VertexBuilderM.h"
#include "Files/IO/Win32/LoadSave.h"
#include "tests/Files/Graphics_API/GfxRecorder.h"
#include "tests/support/TestConsole.h"

// Records the text of every message box shown while it lives (none is shown).
struct RecordedMessageBoxes
{
    std::vector<std::string> texts;
    RecordedMessageBoxes()
    {
        Current() = this;
        ShowMessageBox_SetHook(Record);
    }
    ~RecordedMessageBoxes()
    {
        ShowMessageBox_SetHook(nullptr);
        Current() = nullptr;
    }
    static RecordedMessageBoxes*& Current()
    {
        static RecordedMessageBoxes* current = nullptr;
        return current;
    }
    static int Record(const char* text)
    {
        if (Current() != nullptr) Current()->texts.push_back(text);
        return 0;
    }
};

class RendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const int32_t levels[] = {gfx::kFeatureLevel_11_0};
        ASSERT_EQ(device.CreateDevice(gfx::GfxDriver::Hardware, levels, 1, nullptr), gfx::kOk);
        GR_Render_SetDevice(&device);
        // No device texture hooks: a fixture that works on device textures installs them
        // after this, and they go with the device at the end.
        GR_Texture_SetDeviceHooks({});
        GR_VertexBuilder_CreateDeviceObjects();
        GR_RenderState_SetDefaults();
        GR_RenderState_ApplyAll();
        WarmUp();
    }

    // Grows the batch's memory as a running game's is, so that runs are not split by growth.
    void WarmUp()
    {
        GR_Batch_Reserve(GR_PRIM_TRIANGLELIST, nullptr, GR_FORMAT_NORMAL, 4096);
        GR_Batch_Unreserve(4096);
        GR_Batch_Flush();
        device.draws.clear();
    }

    // Back to a batch that has never held anything.
    void FreshBatch()
    {
        GR_VertexBuilder_ReleaseDeviceObjects();
        GR_VertexBuilder_Reset();
        GR_VertexBuilder_CreateDeviceObjects();
        device.draws.clear();
    }
    void TearDown() override
    {
        GR_VertexBuilder_ReleaseDeviceObjects();
        StateManager_Release();
        GR_Render_SetDevice(nullptr);
        GR_Texture_SetDeviceHooks({});
        GR_VertexBuilder_Reset();
        device.ReleaseDevice();
        TestErrors_Forget(); // a built-in's reported error
    }

    // A quad as two triangles of the 24-byte format, every vertex with the given colour.
    void Quad(DeviceTexture* texture, uint32_t colour, float x = 0.0f)
    {
        auto* v = static_cast<GR_VertexTextured*>(GR_Batch_Reserve(GR_PRIM_TRIANGLELIST, texture, GR_FORMAT_TEXTURED, 6));
        const float xs[6] = {0, 1, 0, 1, 1, 0}, ys[6] = {0, 0, 1, 0, 1, 1};
        for (int i = 0; i < 6; ++i) v[i] = {xs[i], ys[i], colour, x + xs[i], ys[i], 0.0f};
    }

    // The 24-byte vertices of every draw since the last call (the batch flushed first).
    std::vector<GR_VertexTextured> DrawnVertices() { return DrawnVerticesOf(false); }
    // The same of the draws in the 24-byte format only (the others are passed over).
    std::vector<GR_VertexTextured> DrawnTexturedVertices() { return DrawnVerticesOf(true); }

    RecordingDevice device;

  private:
    std::vector<GR_VertexTextured> DrawnVerticesOf(bool texturedOnly)
    {
        GR_Batch_Flush();
        std::vector<GR_VertexTextured> out;
        for (const RecordedDraw& draw : device.draws)
        {
            if (texturedOnly && draw.stride != sizeof(GR_VertexTextured)) continue;
            const size_t n = draw.vertices.size() / sizeof(GR_VertexTextured);
            const size_t at = out.size();
            out.resize(at + n);
            std::memcpy(out.data() + at, draw.vertices.data(), n * sizeof(GR_VertexTextured));
        }
        device.draws.clear();
        return out;
    }
};
