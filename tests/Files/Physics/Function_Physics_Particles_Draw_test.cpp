// Drawing physics particles as sprite quads: the frame chosen, the colours and the batch
// requests, seen in the draws the recording device receives.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics/Graphics_TexturePage.h"
#include "Files/Graphics_API/DeviceTextureM.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Platform/MemoryManager.h"
#include "tests/Files/Graphics_API/RendererFixture.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestPhysics.h"
#include "tests/support/TestValues.h"

using testbuiltins::CallReal;
using testvalues::Real;

namespace
{
// A sprite of four frames side by side on one 64 x 16 texture, 16 x 16 each.
class PhysicsParticleDrawing : public RendererTest
{
  protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        GR_D3D_InstallTextureHooks();
        GR_Texture_InstallHooks();
        std::vector<uint8_t> pixels(64 * 16 * 4, 0xff);
        texture = GR_Texture_CreateFromData(64, 16, pixels.data(), static_cast<int32_t>(pixels.size()));
        ASSERT_GE(texture, 0);
        sprite = Sprite_CreateEmpty();
        CSprite* s = Sprite_Get(sprite);
        s->numb = 4;
        s->pageEntries = static_cast<TexturePageEntry**>(
            MemoryManager::Alloc(sizeof(TexturePageEntry*) * 4, __FILE__, __LINE__, true));
        for (int i = 0; i < 4; ++i)
        {
            entries[i] = TexturePageEntry{static_cast<int16_t>(16 * i), 0, 16, 16, 0, 0, 16, 16, 16, 16,
                                          static_cast<int16_t>(texture)};
            s->pageEntries[i] = &entries[i];
        }
        device.draws.clear();
    }
    void TearDown() override
    {
        Sprite_Release();
        GR_Texture_Free(texture);
        RendererTest::TearDown();
    }
    // The u of the first vertex of draw d.
    float FirstU(size_t d)
    {
        GR_VertexTextured v;
        std::memcpy(&v, device.draws[d].vertices.data(), sizeof v);
        return v.u;
    }
    uint32_t FirstColour(size_t d)
    {
        GR_VertexTextured v;
        std::memcpy(&v, device.draws[d].vertices.data(), sizeof v);
        return v.colour;
    }

    TestPhysicsRoom physics;
    int32_t texture = -1;
    int32_t sprite = -1;
    TexturePageEntry entries[4];
};
} // namespace

TEST_F(PhysicsParticleDrawing, FrameMinusOneIsTheLastAndEachParticleKeepsItsColour)
{
    CallReal("physics_particle_create", {Real(0), Real(10), Real(10), Real(0), Real(0), Real(0x0000ff), Real(1.5), Real(0)});
    CallReal("physics_particle_draw", {Real(0), Real(0), Real(sprite), Real(-1)});
    GR_Batch_Flush();
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_EQ(device.draws[0].vertexCount, 6u);
    EXPECT_FLOAT_EQ(FirstU(0), 48.0f / 64.0f); // frame 3
    EXPECT_EQ(FirstColour(0), 0x7e0000ffu);    // its own bytes: alpha 126, red 255

    device.draws.clear();
    CallReal("physics_particle_draw_ext", {Real(0), Real(0), Real(sprite), Real(1), Real(1), Real(1), Real(0), Real(0x00ff00), Real(1.5)});
    GR_Batch_Flush();
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_EQ(FirstColour(0), 0xff00ff00u); // one colour, alpha clamped to 255
}

TEST_F(PhysicsParticleDrawing, ManyParticlesGoInRequestsOf2730)
{
    for (int i = 0; i < 3000; ++i)
        CallReal("physics_particle_create", {Real(0), Real(i % 100), Real(i / 100), Real(0), Real(0), Real(0), Real(1), Real(0)});
    GR_Batch_ResetCounters();
    CallReal("physics_particle_draw", {Real(0), Real(0), Real(sprite), Real(0)});
    EXPECT_EQ(GR_Batch_Counters().reservations, 2); // 2730 particles, then 270
    GR_Batch_Flush();
    uint32_t vertices = 0;
    for (const RecordedDraw& d : device.draws)
        vertices += d.vertexCount;
    EXPECT_EQ(vertices, 3000u * 6u);
    // The extended form takes one request for all.
    GR_Batch_ResetCounters();
    CallReal("physics_particle_draw_ext", {Real(0), Real(0), Real(sprite), Real(0), Real(1), Real(1), Real(0), Real(0), Real(1)});
    EXPECT_EQ(GR_Batch_Counters().reservations, 1);
}
