// Drawing physics particles as sprite quads (the frame chosen, the colours and the batch
// requests) and the world's debug view, seen in the draws the recording device receives.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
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

// With broad-phase pairs selected the world's view draws one line joining the centres of the
// bounding boxes of every pair the library holds, in its pair colour (0.3, 0.9, 0.9).
TEST_F(PhysicsDebugDraws, PairsAreLinesBetweenTheCentresOfTheirBoxes)
{
    CallReal("physics_world_gravity", {Real(0), Real(0)});
    CInstance* floor = physics.world.Spawn(0, 100.0f, 50.0f);
    CInstance* crate = physics.world.Spawn(0, 118.0f, 50.0f);
    // One positive collision group: the two meet whatever their categories.
    for (const auto& [instance, density] : {std::pair{floor, 0.0}, std::pair{crate, 1.0}})
    {
        const double f = CallReal("physics_fixture_create", {});
        CallReal("physics_fixture_set_box_shape", {Real(f), Real(10), Real(5)});
        CallReal("physics_fixture_set_density", {Real(f), Real(density)});
        CallReal("physics_fixture_set_collision_group", {Real(f), Real(1)});
        ASSERT_EQ(CallReal("physics_fixture_bind", {Real(f), Real(instance->id)}), 0);
        CallReal("physics_fixture_delete", {Real(f)});
    }
    EXPECT_TRUE(DebugView(64).empty()); // no pair before the library's first step
    physics.Frame();
    ASSERT_EQ(physics.World()->world->GetContactCount(), 1);
    std::vector<Drawn> pairs = DebugView(64);
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(pairs[0].primitive, gfx::GfxPrimitive::LineList);
    ASSERT_EQ(pairs[0].points.size(), 2u);
    const float k = 1.0f / physics.World()->scale;
    const b2Vec2 a = floor->physicsBody->body->GetPosition(), b = crate->physicsBody->body->GetPosition();
    // From the contact's first fixture to its second, the older one first.
    ExpectAt(pairs[0].points[0], a.x * k + 1, a.y * k + 1, "the floor's box");
    ExpectAt(pairs[0].points[1], b.x * k + 1, b.y * k + 1, "the crate's box");
    EXPECT_EQ(pairs[0].points[0].colour, 76u + 230u * 256u + 230u * 65536u);
    EXPECT_TRUE(DebugView(16 | 32).empty());
}

namespace
{
// The lines of the recorded draws as pairs of points, and every point of the other draws.
struct DebugSelfView
{
    std::vector<std::pair<DrawnPoint, DrawnPoint>> lines;
    std::vector<DrawnPoint> others;
};
} // namespace

// physics_draw_debug draws the calling instance's own fixtures in pixels (a polygon's edges
// turned with the body, a circle as an outline around the body's origin) and then its joints:
// an X of 2 pixels on a revolute anchor, a prismatic from its anchor to the body, a distance
// joint between its anchors, a pulley from the body's anchor to its ground anchor and between
// the ground anchors; a weld draws nothing.
TEST_F(PhysicsDebugDraws, AnInstancesViewDrawsItsFixturesAndJointsInPixels)
{
    CInstance* crate = physics.world.Spawn(0, 100.0f, 50.0f);
    CInstance* partner = physics.world.Spawn(0, 200.0f, 50.0f);
    physics.BindBox(crate, 10, 5, 1.0f);
    physics.BindBox(partner, 5, 5, 1.0f);
    auto view = [&](CInstance* caller)
    {
        device.draws.clear();
        std::vector<ScriptValue> none;
        testbuiltins::CallBuiltinFor(caller, "physics_draw_debug", none);
        GR_Batch_Flush();
        DebugSelfView out;
        for (const RecordedDraw& d : device.draws)
        {
            std::vector<DrawnPoint> points;
            for (size_t at = 0; at + d.stride <= d.vertices.size(); at += d.stride)
                if (d.stride == sizeof(GR_VertexTextured))
                {
                    GR_VertexTextured v;
                    std::memcpy(&v, d.vertices.data() + at, sizeof v);
                    points.push_back({v.x, v.y, v.colour & 0xFFFFFFu});
                }
                else
                {
                    GR_VertexColour v;
                    std::memcpy(&v, d.vertices.data() + at, sizeof v);
                    points.push_back({v.x, v.y, v.colour & 0xFFFFFFu});
                }
            if (d.primitive == gfx::GfxPrimitive::LineList)
                for (size_t i = 0; i + 1 < points.size(); i += 2)
                    out.lines.push_back({points[i], points[i + 1]});
            else
                out.others.insert(out.others.end(), points.begin(), points.end());
        }
        device.draws.clear();
        return out;
    };
    auto expectLine = [](const std::pair<DrawnPoint, DrawnPoint>& line, float x1, float y1, float x2,
                         float y2, const char* what)
    {
        // Every vertex is one pixel off, as all lines are.
        ExpectAt(line.first, x1 + 1, y1 + 1, what);
        ExpectAt(line.second, x2 + 1, y2 + 1, what);
    };

    DebugSelfView box = view(crate);
    ASSERT_EQ(box.lines.size(), 4u);
    EXPECT_TRUE(box.others.empty());
    expectLine(box.lines[0], 90, 45, 110, 45, "top edge");
    expectLine(box.lines[1], 110, 45, 110, 55, "right edge");
    expectLine(box.lines[3], 90, 55, 90, 45, "left edge back to the first corner");
    // Turned a quarter, the first corner (-10, -5) lies at (+5, -10) from the centre.
    crate->physicsBody->SetRotation(90.0f);
    DebugSelfView turned = view(crate);
    ASSERT_EQ(turned.lines.size(), 4u);
    expectLine(turned.lines[0], 105, 40, 105, 60, "the top edge turned");
    crate->physicsBody->SetRotation(0.0f);

    // A circle bound with an offset is drawn around the body's origin, 40 pixels left of the
    // instance.
    CInstance* ball = physics.world.Spawn(0, 340.0f, 50.0f);
    const int32_t circle = static_cast<int32_t>(CallReal("physics_fixture_create", {}));
    CallReal("physics_fixture_set_circle_shape", {Real(circle), Real(8)});
    CallReal("physics_fixture_set_density", {Real(circle), Real(1)});
    std::vector<ScriptValue> ext = {Real(circle), Real(ball->id), Real(40), Real(0)};
    ASSERT_EQ(testbuiltins::CallBuiltinFor(ball, "physics_fixture_bind_ext", ext).real, 0);
    DebugSelfView round = view(ball);
    std::vector<DrawnPoint> outline = round.others;
    for (const auto& line : round.lines)
    {
        outline.push_back(line.first);
        outline.push_back(line.second);
    }
    ASSERT_FALSE(outline.empty());
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const DrawnPoint& p : outline)
    {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    EXPECT_NEAR((minX + maxX) / 2.0f, 300.0f + 1.0f, 0.6f);
    EXPECT_NEAR((minY + maxY) / 2.0f, 50.0f + 1.0f, 0.6f);
    EXPECT_NEAR(maxX - minX, 16.0f, 1.1f);

    // Each joint alone between the crate and its partner, seen from the crate: the lines after
    // the crate's four edges.
    const double crateId = crate->id, partnerId = partner->id;
    const struct
    {
        const char* maker;
        std::vector<double> args;
        std::vector<std::array<float, 4>> lines;
    } joints[] = {
        {"physics_joint_revolute_create",
         {150, 40, 0, 0, 0, 0, 0, 0, 0},
         {{148, 38, 152, 42}, {148, 42, 152, 38}}},
        {"physics_joint_prismatic_create", {150, 40, 1, 0, 0, 0, 0, 0, 0, 0, 0}, {{150, 40, 100, 50}}},
        {"physics_joint_distance_create", {120, 50, 190, 50, 0}, {{120, 50, 190, 50}}},
        {"physics_joint_pulley_create",
         {100, 0, 200, 0, 0, 0, 0, 0, 1, 0},
         {{100, 50, 100, 0}, {100, 0, 200, 0}}},
        {"physics_joint_weld_create", {150, 50, 0, 0, 0, 0}, {}},
    };
    for (const auto& j : joints)
    {
        std::vector<ScriptValue> args = {Real(crateId), Real(partnerId)};
        for (double d : j.args)
            args.push_back(Real(d));
        const double id = CallReal(j.maker, args);
        ASSERT_GT(id, 0) << j.maker;
        DebugSelfView seen = view(crate);
        ASSERT_EQ(seen.lines.size(), 4u + j.lines.size()) << j.maker;
        for (size_t i = 0; i < j.lines.size(); ++i)
        {
            const auto& l = j.lines[i];
            expectLine(seen.lines[4 + i], l[0], l[1], l[2], l[3], j.maker);
        }
        CallReal("physics_joint_delete", {Real(id)});
    }

    // Seen from the partner, a pulley goes from its own anchor to the second ground anchor.
    const double pulley = CallReal("physics_joint_pulley_create",
                                   {Real(crateId), Real(partnerId), Real(100), Real(0), Real(200), Real(0),
                                    Real(0), Real(0), Real(0), Real(0), Real(1), Real(0)});
    DebugSelfView fromPartner = view(partner);
    ASSERT_EQ(fromPartner.lines.size(), 6u);
    expectLine(fromPartner.lines[4], 200, 50, 200, 0, "the partner's rope");
    expectLine(fromPartner.lines[5], 100, 0, 200, 0, "between the ground anchors");
    CallReal("physics_joint_delete", {Real(pulley)});
}
