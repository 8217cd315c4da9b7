// Drawing physics particles as sprite quads (the frame chosen, the colours and the batch
// requests) and the world's debug view, seen in the draws the recording device receives.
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

namespace
{
// One vertex of a recorded draw: its position in pixels and its colour without alpha.
struct DrawnPoint
{
    float x, y;
    uint32_t colour;
};
struct Drawn
{
    gfx::GfxPrimitive primitive;
    std::vector<DrawnPoint> points;
};

// The physics world's debug view over the recording device (10 pixels a metre).
class PhysicsDebugDraws : public RendererTest
{
  protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        device.draws.clear();
    }
    // The draws of the world's debug view with the script flags.
    std::vector<Drawn> DebugView(double flags)
    {
        device.draws.clear();
        CallReal("physics_world_draw_debug", {Real(flags)});
        GR_Batch_Flush();
        std::vector<Drawn> out;
        for (const RecordedDraw& d : device.draws)
        {
            Drawn drawn{d.primitive, {}};
            // Lines come as coloured vertices, filled shapes as textured ones.
            for (size_t at = 0; at + d.stride <= d.vertices.size(); at += d.stride)
                if (d.stride == sizeof(GR_VertexTextured))
                {
                    GR_VertexTextured v;
                    std::memcpy(&v, d.vertices.data() + at, sizeof v);
                    drawn.points.push_back({v.x, v.y, v.colour & 0xFFFFFFu});
                }
                else
                {
                    GR_VertexColour v;
                    std::memcpy(&v, d.vertices.data() + at, sizeof v);
                    drawn.points.push_back({v.x, v.y, v.colour & 0xFFFFFFu});
                }
            out.push_back(std::move(drawn));
        }
        device.draws.clear();
        return out;
    }
    static void ExpectAt(const DrawnPoint& p, float x, float y, const char* what)
    {
        EXPECT_NEAR(p.x, x, 1e-3f) << what;
        EXPECT_NEAR(p.y, y, 1e-3f) << what;
    }

    TestPhysicsRoom physics;
};
} // namespace

// A 20 x 10 box at (100, 50): its shape as two filled triangles, its bounding box as four
// closed edges, its centre as two 4-pixel axes (red x, blue y), and a weld to a second body as
// the segments from each body to the anchor. Every vertex is one pixel off, as all lines are.
TEST_F(PhysicsDebugDraws, TheWorldsViewDrawsShapesBoxesCentresAndJointsInPixels)
{
    CInstance* crate = physics.world.Spawn(0, 100.0f, 50.0f);
    physics.BindBox(crate, 10, 5, 1.0f);

    std::vector<Drawn> shapes = DebugView(1);
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0].primitive, gfx::GfxPrimitive::TriangleList);
    ASSERT_EQ(shapes[0].points.size(), 6u);
    ExpectAt(shapes[0].points[4], 111, 56, "second triangle");
    ExpectAt(shapes[0].points[5], 91, 56, "second triangle");

    std::vector<Drawn> boxes = DebugView(8);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].primitive, gfx::GfxPrimitive::LineList);
    ASSERT_EQ(boxes[0].points.size(), 8u);
    ExpectAt(boxes[0].points[6], boxes[0].points[5].x, boxes[0].points[5].y, "the last edge starts at the last corner");
    ExpectAt(boxes[0].points[7], boxes[0].points[0].x, boxes[0].points[0].y, "the last edge closes the box");

    std::vector<Drawn> centres = DebugView(4);
    ASSERT_EQ(centres.size(), 1u);
    ASSERT_EQ(centres[0].points.size(), 4u);
    ExpectAt(centres[0].points[1], 105, 51, "x axis");
    ExpectAt(centres[0].points[3], 101, 55, "y axis");
    EXPECT_EQ(centres[0].points[1].colour, 0x0000FFu);
    EXPECT_EQ(centres[0].points[3].colour, 0xFF0000u);

    CInstance* partner = physics.world.Spawn(0, 140.0f, 50.0f);
    physics.BindBox(partner, 5, 5, 1.0f);
    ASSERT_GE(CallReal("physics_joint_weld_create", {Real(crate->id), Real(partner->id), Real(120), Real(60), Real(0),
                                                     Real(0), Real(0), Real(0)}),
              0.0);
    std::vector<Drawn> joints = DebugView(2);
    ASSERT_EQ(joints.size(), 1u);
    ASSERT_EQ(joints[0].points.size(), 6u);
    ExpectAt(joints[0].points[0], 101, 51, "from the first body");
    ExpectAt(joints[0].points[1], 121, 61, "to the anchor");
    ExpectAt(joints[0].points[4], 141, 51, "from the second body");
    ExpectAt(joints[0].points[5], 121, 61, "to the anchor");
}
