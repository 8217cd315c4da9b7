// The 3D, matrix and light built-ins through the built-in table on the recording null device:
// primitives cut into pieces, shapes, models recorded per texture and their text format,
// matrices, the script stack, the frustum, and the two light tables.
#include "Files/Graphics_3D/Function_D3D.h"
#include "Files/Graphics_3D/Function_D3D_Family.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Files/Buffer/Buffer_Manager.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Function.h"
#include "Files/Graphics/Graphics_3D.h"
#include "Files/Graphics/Graphics_3D_Model.h"
#include "Files/Graphics/Graphics_Primitive.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics/Graphics_TexturePage.h"
#include "Files/Graphics_API/DeviceTextureM.h"
#include "Files/Graphics_API/GraphicsRecorder.h"
#include "Files/Graphics_API/Graphics_Matrix.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/RenderStateM.h"
#include "Files/Graphics_API/StateManagerM.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Files/Graphics_API/VertexBuilderM.h"
#include "Files/Javascript/Javascript_Function.h"
#include "Platform/MemoryManager.h"
#include "Pondrel.h"
#include "tests/Files/Graphics_API/RendererFixture.h"
#include "tests/support/TestAsmBytecode.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestScriptObjects.h"
#include "tests/support/TestValues.h"

using testbuiltins::CallBuiltin;
using testvalues::Real;
using testvalues::Str;

namespace
{
ScriptValue Array(const std::vector<double>& values)
{
    ScriptValue a = testvalues::Kind(ValueKind::Array);
    a.arr = ValueArray_Create(&a);
    for (size_t i = 0; i < values.size(); ++i)
    {
        ScriptValue v = Real(values[i]);
        ValueArray_SetElement(&a, &v, static_cast<int32_t>(i));
    }
    return a;
}

std::vector<double> RowOf(const ScriptValue& r)
{
    std::vector<double> out;
    if (r.Is(ValueKind::Array) && r.arr && r.arr->rowCount > 0)
        for (int32_t i = 0; i < r.arr->rows[0].length; ++i)
            out.push_back(r.arr->rows[0].values[i].real);
    return out;
}

// Calls with reals; a result array comes back as its values, a real as one value.
std::vector<double> Call(const char* name, std::vector<double> args = {})
{
    std::vector<ScriptValue> values;
    for (double d : args)
        values.push_back(Real(d));
    ScriptValue r = CallBuiltin(name, std::move(values));
    std::vector<double> out = r.Is(ValueKind::Real) ? std::vector<double>{r.real} : RowOf(r);
    ScriptValue_Release(&r);
    return out;
}

// Calls with script values the caller made (arrays are released here).
std::vector<double> CallWith(const char* name, std::vector<ScriptValue> args)
{
    std::vector<ScriptValue> keep = args;
    ScriptValue r = CallBuiltin(name, std::move(args));
    std::vector<double> out = r.Is(ValueKind::Real) ? std::vector<double>{r.real} : RowOf(r);
    ScriptValue_Release(&r);
    for (ScriptValue& a : keep)
        if (a.Is(ValueKind::Array)) ScriptValue_Release(&a);
    return out;
}

class D3DFamily : public RendererTest
{
  protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        Function_Clear();
        Runner.version2Data = false;
        Function_D3D_Register();
        GR_Primitive3D_Reset();
        GR_SetDrawColour(0xFFFFFF);
        GR_SetDrawAlpha(1.0f);
    }
    void TearDown() override
    {
        Model3D_DestroyAll();
        GR_Primitive3D_Reset();
        GR_Transform_Reset();
        GR_Primitives_Reset();
        Function_Clear();
        GR_Texture_ClearTable();
        D3D_Lights_Reset();
        GR_RenderState_SetDefaults(); // the fog and projection a test set
        RendererTest::TearDown();
        StateManager_Reset(); // the device's light table that the light built-ins filled
    }
    // Every draw since the last call (the batch flushed first).
    std::vector<RecordedDraw> Draws()
    {
        GR_Batch_Flush();
        std::vector<RecordedDraw> out = device.draws;
        device.draws.clear();
        return out;
    }
    static std::vector<GR_VertexNormal> Vertices(const RecordedDraw& d)
    {
        std::vector<GR_VertexNormal> v(d.vertices.size() / sizeof(GR_VertexNormal));
        std::memcpy(v.data(), d.vertices.data(), v.size() * sizeof(GR_VertexNormal));
        return v;
    }
    static std::vector<float> Xs(const RecordedDraw& d)
    {
        std::vector<float> xs;
        for (const GR_VertexNormal& v : Vertices(d))
            xs.push_back(v.x);
        return xs;
    }
    // A texture id of a real 64 x 64 device texture.
    int32_t Texture()
    {
        static uint32_t block[4 + 64 * 64];
        std::memcpy(block, "RAW ", 4);
        block[1] = block[2] = 64;
        GR_TextureInfo info{};
        DeviceTexture* t = GR_D3D_CreateTextureFromImage(block, sizeof block, &info, 1, true);
        return GR_Texture_Register(t, 64, 64);
    }
    int32_t Model() { return static_cast<int32_t>(Call("d3d_model_create")[0]); }
    // A model of one point list holding the one vertex that the vertex built-in `name` adds
    // from `values` (the arguments after the model).
    double OneVertexModel(const char* name, const std::vector<double>& values)
    {
        const double m = Model();
        Call("d3d_model_primitive_begin", {m, 1});
        std::vector<double> args{m};
        args.insert(args.end(), values.begin(), values.end());
        Call(name, args);
        Call("d3d_model_primitive_end", {m});
        return m;
    }
};

// ---- Geometry ---------------------------------------------------------------------------------

TEST_F(D3DFamily, ModelsRecordStripsAndFansAsLists)
{
    struct Case
    {
        int kind;
        int vertices;
        std::vector<float> recorded;
    } cases[] = {
        {5, 5, {0, 1, 2, 3, 2, 1, 2, 3, 4}},
        {6, 4, {0, 1, 2, 0, 2, 3}},
        {3, 4, {0, 1, 1, 2, 2, 3}},
        {5, 3, {0, 1, 2}},
        {2, 2, {0, 1}},
    };
    for (const Case& c : cases)
    {
        const double m = Model();
        Call("d3d_model_primitive_begin", {m, double(c.kind)});
        for (int i = 0; i < c.vertices; ++i)
            Call("d3d_model_vertex", {m, double(i), 0, 0});
        Call("d3d_model_primitive_end", {m});
        Call("d3d_model_draw", {m, 0, 0, 0, -1});
        std::vector<RecordedDraw> d = Draws();
        ASSERT_EQ(d.size(), 1u) << c.kind;
        EXPECT_EQ(d[0].primitive,
                  c.kind == 2 || c.kind == 3 ? gfx::GfxPrimitive::LineList : gfx::GfxPrimitive::TriangleList);
        EXPECT_EQ(Xs(d[0]), c.recorded) << c.kind;
    }
}

TEST_F(D3DFamily, LongPrimitivesReachTheBatchInJoinedPieces)
{
    Call("d3d_primitive_begin", {3});
    for (int i = 0; i < 2500; ++i)
        Call("d3d_vertex", {double(i), 0, 0});
    Call("d3d_primitive_end");
    std::vector<RecordedDraw> d = Draws();
    ASSERT_EQ(d.size(), 3u);
    float expected = 0;
    for (size_t p = 0; p < d.size(); ++p)
    {
        std::vector<float> xs = Xs(d[p]);
        ASSERT_FALSE(xs.empty());
        EXPECT_LE(xs.size(), 1000u);
        EXPECT_EQ(xs.front(), p == 0 ? 0.0f : expected) << "the piece starts where the last ended";
        for (size_t i = 1; i < xs.size(); ++i)
            ASSERT_EQ(xs[i], xs[i - 1] + 1);
        expected = xs.back();
    }
    EXPECT_EQ(expected, 2499.0f);

    // A list is cut after 999 vertices, whole triangles only; the batch joins the pieces.
    GR_Batch_ResetCounters();
    Call("d3d_primitive_begin", {4});
    for (int i = 0; i < 999; ++i)
        Call("d3d_vertex", {double(i), 0, 0});
    EXPECT_EQ(GR_Batch_Counters().reservations, 0);
    for (int i = 999; i < 1002; ++i)
        Call("d3d_vertex", {double(i), 0, 0});
    EXPECT_EQ(GR_Batch_Counters().reservations, 1) << "the 1000th vertex cut the list";
    Call("d3d_primitive_end");
    EXPECT_EQ(GR_Batch_Counters().reservations, 2);
    d = Draws();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].vertexCount, 1002u);

    // A strip cut at the buffer's end goes on from its last two vertices.
    Call("d3d_primitive_begin", {5});
    for (int i = 0; i < 1001; ++i)
        Call("d3d_vertex", {double(i), 0, 0});
    Call("d3d_primitive_end");
    d = Draws();
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].vertexCount, 1000u);
    EXPECT_EQ(Xs(d[1]), (std::vector<float>{998, 999, 1000}));

    // A fan cut there goes on from its centre and its last vertex.
    Call("d3d_primitive_begin", {6});
    for (int i = 0; i < 1001; ++i)
        Call("d3d_vertex", {double(i), 0, 0});
    Call("d3d_primitive_end");
    d = Draws();
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].vertexCount, 3u * 998);
    EXPECT_EQ(Xs(d[1]), (std::vector<float>{0, 999, 1000}));
}

// A list whose last primitive is incomplete goes out without the dangling vertices, drawn or
// recorded into a model: the next list of the same kind shares the draw and keeps its own
// primitives whole.
TEST_F(D3DFamily, ListsOfOneKindShareADrawWithoutDanglingVertices)
{
    struct Case
    {
        int kind;
        int first, second; // vertices given to each list
        int kept;          // of the first list
    };
    const Case cases[] = {{GR_PRIM_LINELIST, 3, 2, 2},
                          {GR_PRIM_TRIANGLELIST, 4, 3, 3},
                          {GR_PRIM_TRIANGLELIST, 5, 3, 3},
                          {GR_PRIM_TRIANGLELIST, 2, 3, 0},
                          {GR_PRIM_POINTLIST, 3, 2, 3}};
    for (const bool model : {false, true})
        for (const Case& c : cases)
        {
            const double m = model ? Model() : -1;
            for (int list = 0; list < 2; ++list)
            {
                if (model)
                    Call("d3d_model_primitive_begin", {m, double(c.kind)});
                else
                    Call("d3d_primitive_begin", {double(c.kind)});
                for (int i = 0; i < (list == 0 ? c.first : c.second); ++i)
                    if (model)
                        Call("d3d_model_vertex", {m, double(100 * list + i), 0, 0});
                    else
                        Call("d3d_vertex", {double(100 * list + i), 0, 0});
                if (model)
                    Call("d3d_model_primitive_end", {m});
                else
                    Call("d3d_primitive_end");
            }
            if (model) Call("d3d_model_draw", {m, 0, 0, 0, -1});
            std::vector<RecordedDraw> d = Draws();
            ASSERT_EQ(d.size(), 1u) << c.kind << " model " << model;
            std::vector<float> xs = Xs(d[0]);
            std::vector<float> expected;
            for (int i = 0; i < c.kept; ++i)
                expected.push_back(float(i));
            for (int i = 0; i < c.second; ++i)
                expected.push_back(100.0f + i);
            EXPECT_EQ(xs, expected) << c.kind << " " << c.first << " model " << model;
        }
}

TEST_F(D3DFamily, KindsOutsideOneToSixDrawNothingAndBadTexturesDrawUntextured)
{
    Call("d3d_primitive_begin", {9});
    for (int i = 0; i < 2100; ++i)
        Call("d3d_vertex", {double(i), 0, 0});
    Call("d3d_primitive_end");
    EXPECT_TRUE(Draws().empty());
    EXPECT_LE(GR_Primitive3D_Count(), 1);

    Call("d3d_primitive_begin_texture", {4, 12345});
    for (int i = 0; i < 3; ++i)
        Call("d3d_vertex_texture", {double(i), 0, 0, 0.5, 0.5});
    Call("d3d_primitive_end");
    EXPECT_EQ(GR_Batch_Info().texture, nullptr);
    std::vector<RecordedDraw> d = Draws();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_FLOAT_EQ(Vertices(d[0])[0].u, 0.5f);

    // An untextured primitive stays untextured beside a texture of id 0.
    ASSERT_EQ(Texture(), 0);
    Call("d3d_primitive_begin", {4});
    for (int i = 0; i < 3; ++i)
        Call("d3d_vertex", {double(i), 0, 0});
    Call("d3d_primitive_end");
    EXPECT_EQ(GR_Batch_Info().texture, nullptr);
    EXPECT_EQ(Draws().size(), 1u);
}

TEST_F(D3DFamily, TexturedVerticesKeepTheirCoordinates)
{
    const struct
    {
        const char* name;
        std::vector<double> values;
    } kinds[] = {
        {"d3d_vertex_texture", {1, 2, 3, 0.25, 0.75}},
        {"d3d_vertex_texture_colour", {1, 2, 3, 0.25, 0.75, 0x0000FF, 1}},
        {"d3d_vertex_normal_texture", {1, 2, 3, 0, 0, 1, 0.25, 0.75}},
        {"d3d_vertex_normal_texture_colour", {1, 2, 3, 0, 0, 1, 0.25, 0.75, 0x0000FF, 1}},
    };
    for (const auto& k : kinds)
    {
        Call("d3d_primitive_begin", {1});
        Call(k.name, k.values);
        Call("d3d_primitive_end");
        std::vector<RecordedDraw> d = Draws();
        ASSERT_EQ(d.size(), 1u) << k.name;
        std::vector<GR_VertexNormal> v = Vertices(d[0]);
        ASSERT_EQ(v.size(), 1u) << k.name;
        EXPECT_EQ(v[0].u, 0.25f) << k.name;
        EXPECT_EQ(v[0].v, 0.75f) << k.name;
    }
}

// A wall's normal is its base (dx, dy) turned a quarter, (dy, -dx); a floor's is its base
// (dx, dz) turned the other way, (-dz, dx).
TEST_F(D3DFamily, WallsAndFloorsFaceAQuarterTurnFromTheirBase)
{
    const struct
    {
        const char* name;
        double x1, y1, z1, x2, y2, z2;
        float nx, ny, nz;
    } shapes[] = {
        {"d3d_draw_wall", 0, 0, 0, 0, 10, 5, 1, 0, 0},
        {"d3d_draw_wall", 0, 0, 0, 10, 0, 5, 0, -1, 0},
        {"d3d_draw_floor", 0, 0, 0, 10, 5, 0, 0, 0, 1},
        {"d3d_draw_floor", 0, 0, 0, 0, 5, 10, -1, 0, 0},
    };
    for (const auto& s : shapes)
    {
        Call(s.name, {s.x1, s.y1, s.z1, s.x2, s.y2, s.z2, -1, 1, 1});
        std::vector<RecordedDraw> d = Draws();
        ASSERT_EQ(d.size(), 1u) << s.name;
        std::vector<GR_VertexNormal> v = Vertices(d[0]);
        ASSERT_EQ(v.size(), 6u) << s.name; // the fan of four corners as two triangles
        for (const GR_VertexNormal& n : v)
        {
            EXPECT_EQ(n.nx, s.nx) << s.name << " " << s.x2;
            EXPECT_EQ(n.ny, s.ny) << s.name << " " << s.x2;
            EXPECT_EQ(n.nz, s.nz) << s.name << " " << s.x2;
        }
    }
}

TEST_F(D3DFamily, ShapeStepsAreHeldAndTextureRepeatIsRestored)
{
    struct Case
    {
        const char* name;
        int steps;
        std::vector<uint32_t> counts;
    } cases[] = {
        {"d3d_draw_cylinder", 2, {8}},
        {"d3d_draw_cylinder", 1000, {258}},
        {"d3d_draw_ellipsoid", 5, {12, 12}},
        {"d3d_draw_ellipsoid", 3, {8}},
    };
    for (bool repeat : {false, true})
        for (const Case& c : cases)
        {
            GR_SetTextureRepeat(repeat);
            if (std::strcmp(c.name, "d3d_draw_cylinder") == 0)
                Call(c.name, {0, 0, 0, 10, 10, 10, -1, 1, 1, 0, double(c.steps)});
            else
                Call(c.name, {0, 0, 0, 10, 10, 10, -1, 1, 1, double(c.steps)});
            std::vector<RecordedDraw> d = Draws();
            std::vector<uint32_t> counts;
            for (const RecordedDraw& r : d)
                counts.push_back(r.vertexCount);
            EXPECT_EQ(counts, c.counts) << c.name << " " << c.steps;
            EXPECT_EQ(GR_GetTextureRepeat(), repeat);
        }
    GR_SetTextureRepeat(false);
    Call("d3d_draw_block", {0, 0, 0, 1, 1, 1, -1, 1, 1});
    std::vector<RecordedDraw> d = Draws();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].vertexCount, 36u);
    EXPECT_FALSE(GR_GetTextureRepeat());
    Call("d3d_draw_wall", {5, 5, 0, 5, 5, 10, -1, 1, 1});
    EXPECT_TRUE(Draws().empty()) << "a wall with no base length";
}

TEST_F(D3DFamily, PageEntriesMapTextureCoordinatesIntoTheirArea)
{
    const int32_t page = Texture();
    TexturePageEntry entry{16, 32, 8, 8, 0, 0, 8, 8, 8, 8, static_cast<int16_t>(page)};
    const int64_t handle = GR_PageEntry_GetHandle(&entry);
    for (double texture : {double(handle), double(page)})
    {
        Call("d3d_primitive_begin_texture", {4, texture});
        for (int i = 0; i < 3; ++i)
            Call("d3d_vertex_normal_texture", {double(i), 0, 0, 0, 0, 1, 0.5, 1});
        Call("d3d_primitive_end");
        std::vector<RecordedDraw> d = Draws();
        ASSERT_EQ(d.size(), 1u);
        const GR_VertexNormal v = Vertices(d[0])[0];
        if (texture == double(handle))
        {
            EXPECT_FLOAT_EQ(v.u, (0.5f * 8 + 16) / 64.0f);
            EXPECT_FLOAT_EQ(v.v, (1.0f * 8 + 32) / 64.0f);
        }
        else
        {
            EXPECT_FLOAT_EQ(v.u, 0.5f);
            EXPECT_FLOAT_EQ(v.v, 1.0f);
        }
    }
    GR_PageEntry_ReleaseHandle(&entry);

    // The ellipsoid's first ring starts at the pole z = cz + rz.
    Call("d3d_draw_ellipsoid", {0, 0, 0, 2, 4, 6, -1, 1, 1, 4});
    std::vector<RecordedDraw> d = Draws();
    ASSERT_EQ(d.size(), 2u);
    const GR_VertexNormal pole = Vertices(d[0])[0];
    EXPECT_FLOAT_EQ(pole.z, 6.0f);
    EXPECT_FLOAT_EQ(pole.x, 1.0f);
    EXPECT_FLOAT_EQ(pole.nz, 1.0f);
}

// The buffered primitive goes on after an end; the page entry it began with may be gone by then
// (its sprite deleted), and the vertices added keep the mapping into the entry's area.
TEST_F(D3DFamily, APrimitiveGoesOnAfterItsPageEntryIsFreed)
{
    const int32_t page = Texture();
    auto* entry = new TexturePageEntry{16, 32, 8, 8, 0, 0, 8, 8, 8, 8, static_cast<int16_t>(page)};
    const int64_t handle = GR_PageEntry_GetHandle(entry);
    Call("d3d_primitive_begin_texture", {4, double(handle)});
    for (int i = 0; i < 3; ++i)
        Call("d3d_vertex_texture", {double(i), 0, 0, 0.5, 1});
    Call("d3d_primitive_end");
    ASSERT_EQ(Draws().size(), 1u);
    // As deleting the sprite that owns the entry does.
    GR_PageEntry_ReleaseHandle(entry);
    delete entry;
    for (int i = 3; i < 6; ++i)
        Call("d3d_vertex_texture", {double(i), 0, 0, 0.25, 0});
    Call("d3d_primitive_end");
    std::vector<RecordedDraw> d = Draws();
    ASSERT_EQ(d.size(), 1u);
    std::vector<GR_VertexNormal> v = Vertices(d[0]);
    ASSERT_EQ(v.size(), 6u);
    EXPECT_FLOAT_EQ(v[0].u, (0.5f * 8 + 16) / 64.0f);
    EXPECT_FLOAT_EQ(v[5].u, (0.25f * 8 + 16) / 64.0f);
    EXPECT_FLOAT_EQ(v[5].v, 32 / 64.0f);
}

// ---- Models -----------------------------------------------------------------------------------

TEST_F(D3DFamily, ABatchPerTextureAndRecolouringOnlyTheDrawColourVertices)
{
    const double m = Model();
    Call("d3d_model_primitive_begin", {m, 4});
    Call("d3d_model_vertex", {m, 0, 0, 0});
    Call("d3d_model_vertex_colour", {m, 1, 0, 0, 0x0000FF, 1});
    Call("d3d_model_vertex", {m, 2, 0, 0});
    Call("d3d_model_primitive_end", {m});
    const int32_t texture = Texture();
    Call("d3d_model_draw", {m, 0, 0, 0, -1});
    Call("d3d_model_draw", {m, 0, 0, 0, double(texture)});
    CModel3D* model = Model3D_Get(static_cast<int32_t>(m));
    EXPECT_EQ(model->BatchCount(), 2);
    const size_t buffers = device.buffersCreated.size();
    Call("d3d_model_draw", {m, 5, 0, 0, -1});
    EXPECT_EQ(model->BatchCount(), 2);
    EXPECT_EQ(device.buffersCreated.size(), buffers) << "the first batch's buffer is drawn again";
    std::vector<RecordedDraw> d = Draws();
    ASSERT_EQ(d.size(), 3u);
    std::vector<GR_VertexNormal> v = Vertices(d[2]);
    EXPECT_EQ(v[0].colour, 0xFFFFFFFEu);
    EXPECT_EQ(v[1].colour, 0xFF0000FFu);

    GR_SetDrawColour(0x00FF00);
    Call("d3d_model_draw", {m, 0, 0, 0, -1});
    d = Draws();
    ASSERT_EQ(d.size(), 1u);
    v = Vertices(d[0]);
    EXPECT_EQ(v[0].colour, 0xFF00FF00u);
    EXPECT_EQ(v[1].colour, 0xFF0000FFu) << "an explicit colour stays";
    EXPECT_EQ(v[2].colour, 0xFF00FF00u);

    // The recolouring took the new colour as the one to replace next time.
    GR_SetDrawColour(0xFF0000);
    Call("d3d_model_draw", {m, 0, 0, 0, -1});
    d = Draws();
    ASSERT_EQ(d.size(), 1u);
    v = Vertices(d[0]);
    EXPECT_EQ(v[0].colour, 0xFFFF0000u);
    EXPECT_EQ(v[1].colour, 0xFF0000FFu);

    // A page entry's handle is a texture of its own: a third batch, drawn on the entry's page.
    TexturePageEntry entry{0, 0, 8, 8, 0, 0, 8, 8, 8, 8, static_cast<int16_t>(texture)};
    const int64_t handle = GR_PageEntry_GetHandle(&entry);
    Call("d3d_model_draw", {m, 0, 0, 0, double(handle)});
    EXPECT_EQ(model->BatchCount(), 3);
    GR_PageEntry_ReleaseHandle(&entry);
}

// A model is drawn moved first and then through the world transform, with texture repeat on;
// afterwards the world transform and the repeat setting are as they were.
TEST_F(D3DFamily, AModelIsMovedBeforeTheWorldTransformAndRestoresItAndTheRepeat)
{
    const double m = Model();
    Call("d3d_model_primitive_begin", {m, 4});
    for (int i = 0; i < 3; ++i)
        Call("d3d_model_vertex", {m, double(i), 0, 0});
    Call("d3d_model_primitive_end", {m});
    Call("d3d_transform_set_scaling", {2, 2, 2});
    GR_SetTextureRepeat(false);
    float before[16], during[16] = {}, after[16];
    bool repeatDuring = false;
    GR_GetMatrix(GR_MATRIX_WORLD, before);
    device.onDraw = [&] {
        GR_GetMatrix(GR_MATRIX_WORLD, during);
        repeatDuring = GR_GetTextureRepeat();
    };
    Call("d3d_model_draw", {m, 5, 6, 7, -1});
    device.onDraw = nullptr;
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_EQ(std::vector<float>(during + 12, during + 15), (std::vector<float>{10, 12, 14}));
    EXPECT_EQ(during[0], 2.0f);
    EXPECT_TRUE(repeatDuring);
    GR_GetMatrix(GR_MATRIX_WORLD, after);
    EXPECT_EQ(std::vector<float>(after, after + 16), std::vector<float>(before, before + 16));
    EXPECT_FALSE(GR_GetTextureRepeat());
}

// Every coloured model vertex keeps its colour and its alpha, whatever else it carries.
TEST_F(D3DFamily, ColouredModelVerticesKeepTheirColourAndAlpha)
{
    const struct
    {
        const char* name;
        std::vector<double> values; // after the model
    } kinds[] = {
        {"d3d_model_vertex_colour", {1, 2, 3, 0x0000FF, 0.5}},
        {"d3d_model_vertex_texture_colour", {1, 2, 3, 0.25, 0.75, 0x0000FF, 0.5}},
        {"d3d_model_vertex_normal_colour", {1, 2, 3, 0, 0, 1, 0x0000FF, 0.5}},
        {"d3d_model_vertex_normal_texture_colour", {1, 2, 3, 0, 0, 1, 0.25, 0.75, 0x0000FF, 0.5}},
    };
    for (const auto& k : kinds)
    {
        const double m = OneVertexModel(k.name, k.values);
        Call("d3d_model_draw", {m, 0, 0, 0, -1});
        std::vector<RecordedDraw> d = Draws();
        ASSERT_EQ(d.size(), 1u) << k.name;
        std::vector<GR_VertexNormal> v = Vertices(d[0]);
        ASSERT_EQ(v.size(), 1u) << k.name;
        EXPECT_EQ(v[0].colour, 0x7F0000FFu) << k.name;
        EXPECT_EQ(v[0].z, 3.0f) << k.name;
    }
}

// Vertices given without a colour take the draw colour of each draw of the model.
TEST_F(D3DFamily, UncolouredModelVerticesTakeEachDrawsColour)
{
    const struct
    {
        const char* name;
        std::vector<double> values; // after the model
    } kinds[] = {
        {"d3d_model_vertex", {1, 2, 3}},
        {"d3d_model_vertex_texture", {1, 2, 3, 0.25, 0.75}},
        {"d3d_model_vertex_normal", {1, 2, 3, 0, 0, 1}},
        {"d3d_model_vertex_normal_texture", {1, 2, 3, 0, 0, 1, 0.25, 0.75}},
    };
    for (const auto& k : kinds)
    {
        GR_SetDrawColour(0xFFFFFF);
        const double m = OneVertexModel(k.name, k.values);
        Call("d3d_model_draw", {m, 0, 0, 0, -1});
        GR_SetDrawColour(0x00FF00);
        Call("d3d_model_draw", {m, 0, 0, 0, -1});
        std::vector<RecordedDraw> d = Draws();
        ASSERT_EQ(d.size(), 2u) << k.name;
        std::vector<GR_VertexNormal> v = Vertices(d[1]);
        ASSERT_EQ(v.size(), 1u) << k.name;
        EXPECT_EQ(v[0].colour, 0xFF00FF00u) << k.name;
    }
}

TEST_F(D3DFamily, ModelShapesAreRecordedAsTheirOwnCommands)
{
    const struct
    {
        const char* name;
        std::vector<double> values; // after the model: two corners, the repeats, the rest
        int32_t type;
        std::vector<int32_t> integers; // the last values, recorded as integers
    } shapes[] = {
        {"d3d_model_block", {0, 0, 0, 1, 2, 3, 1, 1}, 10, {}},
        {"d3d_model_cylinder", {0, 0, 0, 1, 2, 3, 1, 1, 1, 12}, 11, {1, 12}},
        {"d3d_model_cone", {0, 0, 0, 1, 2, 3, 1, 1, 0, 16}, 12, {0, 16}},
        {"d3d_model_ellipsoid", {0, 0, 0, 1, 2, 3, 1, 1, 9}, 13, {9}},
        {"d3d_model_wall", {0, 0, 0, 1, 2, 3, 1, 1}, 14, {}},
        {"d3d_model_floor", {0, 0, 0, 1, 2, 3, 1, 1}, 15, {}},
    };
    for (const auto& s : shapes)
    {
        const double m = Model();
        std::vector<double> args{m};
        args.insert(args.end(), s.values.begin(), s.values.end());
        Call(s.name, args);
        const CModel3D* model = Model3D_Get(static_cast<int32_t>(m));
        ASSERT_EQ(model->CommandCount(), 1) << s.name;
        EXPECT_EQ(model->Command(0).type, s.type) << s.name;
        EXPECT_EQ(model->Command(0).values[5].f, 3.0f) << s.name;
        for (size_t i = 0; i < s.integers.size(); ++i)
            EXPECT_EQ(model->Command(0).values[8 + i].i, s.integers[i]) << s.name << " " << i;
    }
}

// A shape recorded into a model draws the vertices the shape built-in draws with the same
// values, whatever the shape.
TEST_F(D3DFamily, ModelShapesDrawWhatTheShapeBuiltinsDraw)
{
    const struct
    {
        const char* model;
        const char* direct;
        std::vector<double> before, after; // the values around the texture
    } shapes[] = {
        {"d3d_model_block", "d3d_draw_block", {0, 0, 0, 4, 5, 6}, {2, 1}},
        {"d3d_model_cylinder", "d3d_draw_cylinder", {0, 0, 0, 4, 5, 6}, {1, 1, 1, 12}},
        {"d3d_model_cone", "d3d_draw_cone", {1, 2, 3, 4, 5, 6}, {1, 2, 0, 10}},
        {"d3d_model_cone", "d3d_draw_cone", {1, 2, 3, 4, 5, 6}, {1, 1, 1, 7}},
        {"d3d_model_ellipsoid", "d3d_draw_ellipsoid", {0, 0, 0, 4, 5, 6}, {1, 1, 6}},
        {"d3d_model_wall", "d3d_draw_wall", {0, 0, 0, 3, 4, 5}, {1, 1}},
        {"d3d_model_floor", "d3d_draw_floor", {0, 0, 0, 3, 4, 0}, {2, 3}},
    };
    // The corners drawn (position and normal), each once, in sorted order: a model draws its
    // shape as lists in one go where the built-in may draw strips in several.
    auto positions = [](const std::vector<RecordedDraw>& draws)
    {
        std::vector<std::vector<float>> corners;
        for (const RecordedDraw& d : draws)
            for (const GR_VertexNormal& v : Vertices(d)) corners.push_back({v.x, v.y, v.z, v.nx, v.ny, v.nz});
        std::sort(corners.begin(), corners.end());
        corners.erase(std::unique(corners.begin(), corners.end()), corners.end());
        return corners;
    };
    for (const auto& s : shapes)
    {
        SCOPED_TRACE(s.model);
        std::vector<double> direct = s.before;
        direct.push_back(-1);
        direct.insert(direct.end(), s.after.begin(), s.after.end());
        Call(s.direct, direct);
        const std::vector<std::vector<float>> expected = positions(Draws());
        ASSERT_FALSE(expected.empty());

        const double m = Model();
        std::vector<double> recorded{m};
        recorded.insert(recorded.end(), s.before.begin(), s.before.end());
        recorded.insert(recorded.end(), s.after.begin(), s.after.end());
        Call(s.model, recorded);
        EXPECT_TRUE(Draws().empty()) << "recording draws nothing";
        Call("d3d_model_draw", {m, 0, 0, 0, -1});
        EXPECT_EQ(positions(Draws()), expected);
        Call("d3d_model_destroy", {m});
    }
}

// A batch recorded on a texture whose id was freed and given to a new texture is recorded
// again on the new one, never drawn on the freed one.
namespace
{
DeviceTexture* g_d3dFamilyBound = nullptr;
// Records the texture each draw binds while it lives.
struct D3DFamilyBindRecorder
{
    D3DFamilyBindRecorder() { GR_Batch_SetTextureBinder([](int, DeviceTexture* t) { g_d3dFamilyBound = t; }); }
    ~D3DFamilyBindRecorder()
    {
        GR_Batch_SetTextureBinder(nullptr);
        g_d3dFamilyBound = nullptr;
    }
};
} // namespace

TEST_F(D3DFamily, AModelDrawnOnAReusedTextureIdUsesTheNewTexture)
{
    D3DFamilyBindRecorder binds;
    const double m = Model();
    Call("d3d_model_block", {m, 0, 0, 0, 1, 1, 1, 1, 1});
    const int32_t first = Texture();
    Call("d3d_model_draw", {m, 0, 0, 0, double(first)});
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_EQ(g_d3dFamilyBound, GR_Texture_Get(first));
    GR_Texture_Free(first);
    const int32_t second = Texture();
    ASSERT_EQ(second, first) << "the freed id is given again";

    g_d3dFamilyBound = nullptr;
    Call("d3d_model_draw", {m, 0, 0, 0, double(second)});
    EXPECT_EQ(Draws().size(), 1u);
    EXPECT_NE(g_d3dFamilyBound, nullptr);
    EXPECT_EQ(g_d3dFamilyBound, GR_Texture_Get(second));
    EXPECT_EQ(Model3D_Get(static_cast<int32_t>(m))->BatchCount(), 1) << "the stale batch is gone";
}

// A model's recorded vertices are engine memory: they count in the memory in use the debugger
// reports while the batch lives and leave it when the model is cleared.
TEST_F(D3DFamily, RecordedVerticesCountInTheEngineMemoryUntilTheModelIsCleared)
{
    const double m = Model();
    constexpr int kVertices = 900;
    Call("d3d_model_primitive_begin", {m, 4});
    for (int i = 0; i < kVertices; ++i)
        Call("d3d_model_vertex", {m, double(i), 0, 0});
    Call("d3d_model_primitive_end", {m});
    const uint64_t recorded = uint64_t{kVertices} * sizeof(RecorderVertex);
    const uint64_t before = MemoryManager::TotalBytes();
    Call("d3d_model_draw", {m, 0, 0, 0, -1});
    ASSERT_EQ(Model3D_Get(static_cast<int32_t>(m))->BatchCount(), 1);
    const uint64_t drawn = MemoryManager::TotalBytes();
    EXPECT_GE(drawn, before + recorded);
    Call("d3d_model_clear", {m});
    EXPECT_LE(MemoryManager::TotalBytes() + recorded, drawn);
}

TEST_F(D3DFamily, ASavedCylinderLoadsAndDrawsTheSame)
{
    TempFolder folder;
    const double a = Model(), b = Model();
    Call("d3d_model_cylinder", {a, 0, 0, 0, 10, 20, 30, 1, 1, 1, 24});
    const std::string path = folder.Root() + "/cylinder.txt";
    ASSERT_TRUE(Model3D_Get(0)->SaveToFile(path.c_str()));
    const std::string text = TempFolder::Read(path);
    EXPECT_EQ(text.substr(0, 8), "100\n1\n11");
    EXPECT_NE(text.find("     1.0000    24.0000\n"), std::string::npos) << text;
    ASSERT_TRUE(Model3D_Get(1)->LoadFromFile(path.c_str()));
    ASSERT_EQ(Model3D_Get(1)->CommandCount(), 1);
    EXPECT_EQ(Model3D_Get(1)->Command(0).values[8].i, 1);
    EXPECT_EQ(Model3D_Get(1)->Command(0).values[9].i, 24);
    Call("d3d_model_draw", {a, 0, 0, 0, -1});
    std::vector<RecordedDraw> first = Draws();
    Call("d3d_model_draw", {b, 0, 0, 0, -1});
    std::vector<RecordedDraw> second = Draws();
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(first[0].vertices, second[0].vertices);
    // Fan at the top (26 vertices, 24 triangles), the strip (50, 48) and the base (24).
    EXPECT_EQ(first[0].vertexCount, 3u * (24 + 48 + 24));
}

TEST_F(D3DFamily, ModelTextIsOutsideInput)
{
    CModel3D model;
    struct Case
    {
        const char* text;
        bool loaded;
        int32_t commands;
    } cases[] = {
        {"101\n1\n2 1 2 3 0 0 0 0 0 0 0\n", false, 0},
        {"100\n1\n2 1.5 2 3 0 0 0 0 0 0 0", true, 1},      // no line break at the end
        {"100\r\n2\r\n2 1 2\r\n", true, 1},                // short line and short file
        {"100\n", true, 0},                                // no count line
        {"100\n1\n3 1 2 3 255.9 0.5 0 0 0 0 0\n", true, 1}, // an integer slot truncates
    };
    for (const Case& c : cases)
    {
        const bool ok = model.LoadFromText(reinterpret_cast<const uint8_t*>(c.text), std::strlen(c.text));
        EXPECT_EQ(ok, c.loaded) << c.text;
        EXPECT_EQ(model.CommandCount(), c.commands) << c.text;
    }
    EXPECT_EQ(model.Command(0).values[3].i, 255);
    model.LoadFromText(reinterpret_cast<const uint8_t*>("100\n1\n2 1.5 2\n"), 14);
    ASSERT_EQ(model.CommandCount(), 1);
    EXPECT_EQ(model.Command(0).values[0].f, 1.5f);
    EXPECT_EQ(model.Command(0).values[2].f, 0.0f) << "missing numbers are 0";
    const char* signedType = "100\n1\n +3 1 2 3 7 1\n"; // the type reads as "%d" reads it
    model.LoadFromText(reinterpret_cast<const uint8_t*>(signedType), std::strlen(signedType));
    ASSERT_EQ(model.CommandCount(), 1);
    EXPECT_EQ(model.Command(0).type, 3);

    CapturedConsole console;
    const double m = Model();
    Call("d3d_model_block", {m, 0, 0, 0, 1, 1, 1, 1, 1});
    ScriptValue r = CallBuiltin("d3d_model_load", {Real(m), Str("no_such_model.txt")});
    EXPECT_EQ(r.real, 0.0);
    ScriptValue_Release(&r);
    EXPECT_EQ(Model3D_Get(static_cast<int32_t>(m))->CommandCount(), 1);
    EXPECT_TRUE(console.Contains("d3d_model_load - unable to find file no_such_model.txt\n"));
    // Ids that name no model do nothing.
    Call("d3d_model_vertex", {77, 0, 0, 0});
    Call("d3d_model_draw", {-1, 0, 0, 0, -1});
    Call("d3d_model_destroy", {m});
    EXPECT_EQ(Model(), m) << "the freed slot is reused";
}

// The load built-ins with an id that names no model (never made, negative, destroyed) do
// nothing: no console line, the result left as the call prepared it, no file or buffer read.
TEST_F(D3DFamily, ModelLoadsOfAnIdNamingNoModelDoNothing)
{
    TempFolder folder;
    TempFolder::Write(folder.Game() + "/found_model.txt", "100\n1\n2 1 2 3 0 0 0 0 0 0 0\n");
    const double destroyed = Model();
    Call("d3d_model_destroy", {destroyed});
    const int32_t buffer = Buffer_Create(64, buffer_grow, 1);
    Buffer_Get(buffer)->WriteString("100\n0\n");
    for (const double id : {destroyed, -1.0, 77.0})
        for (const char* file : {"found_model.txt", "missing_model.txt"})
        {
            CapturedConsole console;
            ScriptValue r = CallBuiltin("d3d_model_load", {Real(id), Str(file)});
            EXPECT_TRUE(r.Is(ValueKind::Undefined)) << id << " " << file;
            ScriptValue_Release(&r);
            r = CallBuiltin("d3d_model_load_buffer", {Real(id), Real(buffer)});
            EXPECT_TRUE(r.Is(ValueKind::Undefined)) << id;
            ScriptValue_Release(&r);
            EXPECT_EQ(console.Text(), "") << id << " " << file;
        }
    Buffer_Delete(buffer);
    // A live model still gets the line and the result.
    const double live = Model();
    CapturedConsole console;
    ScriptValue r = CallBuiltin("d3d_model_load", {Real(live), Str("found_model.txt")});
    EXPECT_EQ(r.real, 1.0);
    ScriptValue_Release(&r);
    EXPECT_EQ(Model3D_Get(static_cast<int32_t>(live))->CommandCount(), 1);
    r = CallBuiltin("d3d_model_load", {Real(live), Str("missing_model.txt")});
    EXPECT_EQ(r.real, 0.0);
    ScriptValue_Release(&r);
    EXPECT_EQ(console.Text(), "d3d_model_load - unable to find file missing_model.txt\n");
}

// A number beyond the float range reads as an infinity or a zero, as a scan of the line does,
// and the numbers after it are read on.
TEST_F(D3DFamily, ModelNumbersBeyondTheFloatRangeKeepTheRestOfTheirLine)
{
    CapturedConsole console;
    const double m = Model();
    const int32_t buffer = Buffer_Create(64, buffer_grow, 1);
    Buffer_Get(buffer)->WriteString("100\n1\n4 1e39 -1e39 1e-50 2.5 3 0x10 0 0 0 0\n");
    Call("d3d_model_load_buffer", {m, double(buffer)});
    Buffer_Delete(buffer);
    const CModel3D* model = Model3D_Get(static_cast<int32_t>(m));
    ASSERT_EQ(model->CommandCount(), 1);
    const ModelCommand& c = model->Command(0);
    EXPECT_EQ(c.type, 4);
    EXPECT_EQ(c.values[0].f, std::numeric_limits<float>::infinity());
    EXPECT_EQ(c.values[1].f, -std::numeric_limits<float>::infinity());
    EXPECT_EQ(c.values[2].f, 0.0f);
    EXPECT_EQ(c.values[3].f, 2.5f);
    EXPECT_EQ(c.values[4].f, 3.0f);
    EXPECT_EQ(c.values[5].f, 16.0f) << "a hexadecimal number as the scan reads it";
}

TEST_F(D3DFamily, ModelsGoThroughByteBuffersAndFilesOfTheGame)
{
    TempFolder folder;
    const double a = Model(), b = Model();
    Call("d3d_model_primitive_begin", {a, 5});
    Call("d3d_model_vertex_normal_texture_colour", {a, 1.25, 2, 3, 0, 0, 1, 0.5, 0.75, 0x123456, 0.5});
    Call("d3d_model_ellipsoid", {a, 0, 0, 0, 1, 1, 1, 2, 2, 9});
    Call("d3d_model_primitive_end", {a});
    const int32_t buffer = Buffer_Create(64, buffer_grow, 1);
    Call("d3d_model_save_buffer", {a, double(buffer)});
    EXPECT_EQ(Buffer_Get(buffer)->position, 0) << "the position goes back to the start";
    CapturedConsole console;
    Call("d3d_model_load_buffer", {b, double(buffer)});
    EXPECT_EQ(console.Text(), "Calling d3d_model_load_buffer") << "the line as it is, no line break added";
    const CModel3D* original = Model3D_Get(static_cast<int32_t>(a));
    const CModel3D* copy = Model3D_Get(static_cast<int32_t>(b));
    ASSERT_EQ(copy->CommandCount(), 4);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(std::memcmp(&copy->Command(i), &original->Command(i), sizeof(ModelCommand)), 0) << i;
    Buffer_Delete(buffer);

    // A file of the game's folder that is no model is found (1) and leaves the model empty.
    TempFolder::Write(folder.Game() + "/not_a_model.txt", "hello\n");
    ScriptValue r = CallBuiltin("d3d_model_load", {Real(b), Str("not_a_model.txt")});
    EXPECT_EQ(r.real, 1.0);
    ScriptValue_Release(&r);
    EXPECT_EQ(copy->CommandCount(), 0);
}

// A model saved under a name of over a thousand bytes (long folders) loads back from that name:
// before, both built-ins cut the path at 1,023 bytes.
TEST_F(D3DFamily, AModelSavedUnderALongNameLoadsBackFromIt)
{
    TempFolder folder;
    std::string name;
    for (int i = 0; i < 5; ++i)
        name += std::string(220, static_cast<char>('a' + i)) + "/";
    name += "model.txt";
    const double a = Model(), b = Model();
    Call("d3d_model_block", {a, 1, 2, 3, 4, 5, 6, 1, 1});
    ScriptValue r = CallBuiltin("d3d_model_save", {Real(a), Str(name.c_str())});
    ScriptValue_Release(&r);
    r = CallBuiltin("d3d_model_load", {Real(b), Str(name.c_str())});
    EXPECT_EQ(r.real, 1.0);
    ScriptValue_Release(&r);
    const CModel3D* copy = Model3D_Get(static_cast<int32_t>(b));
    ASSERT_EQ(copy->CommandCount(), 1);
    EXPECT_EQ(std::memcmp(&copy->Command(0), &Model3D_Get(static_cast<int32_t>(a))->Command(0), sizeof(ModelCommand)), 0);
}

TEST_F(D3DFamily, ModelLinesOfLargeValuesAreSavedAndLoadedWhole)
{
    // Floats near their limit print 39 digits before the decimals: ten of them make a line of
    // over 450 characters, which both forms keep whole.
    TempFolder folder;
    const double a = Model();
    Call("d3d_model_block", {a, 1e30, -3e38, 2e37, 1e33, 1e35, -1e36, 1e34, 3e38});
    Call("d3d_model_vertex_colour", {a, -3.4e38, 3.4e38, -1e38, -2147483648.0, -3.4e38});
    const CModel3D* original = Model3D_Get(static_cast<int32_t>(a));
    const int32_t buffer = Buffer_Create(64, buffer_grow, 1);
    const std::string path = folder.Root() + "/large.txt";
    ASSERT_TRUE(original->SaveToFile(path.c_str()));
    EXPECT_EQ(TempFolder::Read(path).find("\n10 "), 3u + 2u) << "the version and count lines come first";
    Call("d3d_model_save_buffer", {a, double(buffer)});
    for (bool file : {true, false})
    {
        SCOPED_TRACE(file ? "file" : "byte buffer");
        const double b = Model();
        CModel3D* copy = Model3D_Get(static_cast<int32_t>(b));
        if (file)
            ASSERT_TRUE(copy->LoadFromFile(path.c_str()));
        else
            Call("d3d_model_load_buffer", {b, double(buffer)});
        ASSERT_EQ(copy->CommandCount(), 2);
        for (int32_t i = 0; i < 2; ++i)
            EXPECT_EQ(std::memcmp(&copy->Command(i), &original->Command(i), sizeof(ModelCommand)), 0) << i;
    }
    Buffer_Delete(buffer);
}

// ---- Matrices and the frustum -----------------------------------------------------------------

TEST_F(D3DFamily, MatrixBuildRotatesScalesAndTranslates)
{
    RuntimeErrorTrap trap;
    std::vector<double> m = Call("matrix_build", {0, 0, 0, 0, 0, 90, 1, 1, 1});
    ASSERT_EQ(m.size(), 16u);
    std::vector<double> p = CallWith("matrix_transform_vertex", {Array(m), Real(1), Real(0), Real(0)});
    ASSERT_EQ(p.size(), 3u);
    EXPECT_NEAR(p[0], 0.0, 1e-6);
    EXPECT_NEAR(p[1], -1.0, 1e-6);
    EXPECT_NEAR(p[2], 0.0, 1e-6);
    // Every angle turns against its sign, about y first, then x, then z.
    const struct
    {
        double ax, ay, az;
        double point[3], turned[3];
    } turns[] = {
        {90, 0, 0, {0, 1, 0}, {0, 0, -1}},
        {90, 0, 0, {0, 0, 1}, {0, 1, 0}},
        {0, 90, 0, {0, 0, 1}, {-1, 0, 0}},
        {90, 90, 0, {1, 0, 0}, {0, 1, 0}}, // to (0, 0, 1) about y, then about x
    };
    for (const auto& t : turns)
    {
        m = Call("matrix_build", {0, 0, 0, t.ax, t.ay, t.az, 1, 1, 1});
        p = CallWith("matrix_transform_vertex",
                     {Array(m), Real(t.point[0]), Real(t.point[1]), Real(t.point[2])});
        ASSERT_EQ(p.size(), 3u);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(p[i], t.turned[i], 1e-6) << t.ax << " " << t.ay << " " << i;
    }
    m = Call("matrix_build", {5, 6, 7, 0, 0, 0, 2, 1, 1});
    EXPECT_EQ(std::vector<double>(m.begin(), m.begin() + 4), (std::vector<double>{2, 0, 0, 0}));
    EXPECT_EQ(std::vector<double>(m.begin() + 12, m.end()), (std::vector<double>{5, 6, 7, 1}));

    // The vertex takes the whole translation row, z included.
    p = CallWith("matrix_transform_vertex", {Array(m), Real(1), Real(1), Real(1)});
    EXPECT_EQ(p, (std::vector<double>{7, 7, 8}));

    std::vector<double> product = CallWith("matrix_multiply", {Array(m), Array(Call("matrix_build_identity"))});
    EXPECT_EQ(product, m);
    // The first matrix applies first: moved by 1, then scaled by 2.
    product = CallWith("matrix_multiply", {Array(Call("matrix_build", {1, 0, 0, 0, 0, 0, 1, 1, 1})),
                                           Array(Call("matrix_build", {0, 0, 0, 0, 0, 0, 2, 2, 2}))});
    p = CallWith("matrix_transform_vertex", {Array(product), Real(1), Real(0), Real(0)});
    EXPECT_EQ(p, (std::vector<double>{4, 0, 0}));

    // A short matrix is reported by name and never read past its end.
    trap.Next();
    p = CallWith("matrix_transform_vertex", {Array({1, 0, 0}), Real(1), Real(0), Real(0)});
    EXPECT_TRUE(p.empty());
    EXPECT_TRUE(trap.console.Contains("matrix_transform_vertex()"));
}

// The matrix, transform, projection, fog, primitive and shape built-ins read their values first
// to last, so that the first one that is no number is the one the error names; matrix_build
// takes its three angles first, then the position, then the scales, and matrix_multiply
// converts the first matrix before the second. Before, most read their values as the arguments
// of one call, last first in this build, d3d_set_fog read the colour before the switch, and
// matrix_build the scales before the position.
TEST_F(D3DFamily, ValuesAreReadFirstToLast)
{
    RuntimeErrorTrap trap;
    testbuiltins::ExpectNumbersReadInArgumentOrder(
        trap, "matrix_build_lookat matrix_build_projection_ortho matrix_build_projection_perspective "
              "matrix_build_projection_perspective_fov d3d_transform_set_translation d3d_transform_add_translation "
              "d3d_transform_set_scaling d3d_transform_add_scaling d3d_transform_set_rotation_axis "
              "d3d_transform_add_rotation_axis d3d_set_projection d3d_set_projection_ext d3d_set_projection_ortho "
              "d3d_set_projection_perspective d3d_set_fog d3d_primitive_begin_texture d3d_vertex d3d_vertex_colour "
              "d3d_vertex_texture d3d_vertex_texture_colour d3d_vertex_normal d3d_vertex_normal_colour "
              "d3d_vertex_normal_texture d3d_vertex_normal_texture_colour d3d_draw_block d3d_draw_cylinder "
              "d3d_draw_cone d3d_draw_ellipsoid d3d_draw_wall d3d_draw_floor");

    const struct
    {
        std::vector<int> unreadable;
        int named;
    } builds[] = {
        {{0, 6}, 1}, // the position before the scales
        {{2, 3}, 4}, // the angles before the position
        {{5, 8}, 6},
    };
    for (const auto& b : builds)
    {
        std::vector<ScriptValue> values;
        for (int i = 0; i < 9; ++i)
            values.push_back(std::find(b.unreadable.begin(), b.unreadable.end(), i) != b.unreadable.end()
                                 ? Str("north")
                                 : Real(1));
        EXPECT_TRUE(testbuiltins::FirstErrorNamesArgument(trap, "matrix_build", std::move(values), b.named - 1));
    }

    ScriptValue first = Array(Call("matrix_build_identity")), second = Array(Call("matrix_build_identity"));
    ScriptValue north = Str("north"), south = Str("south");
    ValueArray_SetElement(&first, &north, 5);
    ValueArray_SetElement(&second, &south, 5);
    ScriptValue_Release(&north);
    ScriptValue_Release(&south);
    trap.Next();
    const size_t before = trap.dialog.Shown().size();
    CallWith("matrix_multiply", {first, second});
    ASSERT_GT(trap.dialog.Shown().size(), before);
    EXPECT_NE(trap.dialog.Shown()[before].find("north"), std::string::npos) << trap.dialog.Shown()[before];
}

TEST_F(D3DFamily, ProjectionsAndMatrixSlotsReport)
{
    RuntimeErrorTrap trap;
    std::vector<double> r = Call("matrix_build_projection_perspective", {0, 10, 1, 100});
    EXPECT_TRUE(r.empty());
    EXPECT_TRUE(trap.console.Contains("matrix_build_projection_perspective() - can't have width or height of zero"));
    trap.Next();
    // The field of view is in degrees.
    r = Call("matrix_build_projection_perspective_fov", {90, 2, 1, 100});
    ASSERT_EQ(r.size(), 16u);
    EXPECT_NEAR(r[0], 0.5, 1e-6);
    EXPECT_NEAR(r[5], 1.0, 1e-6);
    r = Call("matrix_build_projection_ortho", {0, 10, 1, 100});
    EXPECT_EQ(r, Call("matrix_build_identity"));
    r = CallWith("matrix_set", {Real(3), Array(Call("matrix_build_identity"))});
    EXPECT_TRUE(trap.console.Contains("Illegal matrix type"));
    trap.Next();
    std::vector<double> world = Call("matrix_build", {1, 2, 3, 0, 0, 0, 1, 1, 1});
    CallWith("matrix_set", {Real(2), Array(world)});
    EXPECT_EQ(Call("matrix_get", {2}), world);
    // The legacy ortho projection turns its view by the angle.
    Call("d3d_set_projection_ortho", {0, 0, 100, 100, 0});
    const std::vector<double> upright = Call("matrix_get", {GR_MATRIX_VIEW});
    Call("d3d_set_projection_ortho", {0, 0, 100, 100, 90});
    const std::vector<double> turned = Call("matrix_get", {GR_MATRIX_VIEW});
    ASSERT_EQ(upright.size(), 16u);
    ASSERT_EQ(turned.size(), 16u);
    EXPECT_NEAR(std::fabs(upright[0]), 1.0, 1e-6);
    EXPECT_NEAR(turned[0], 0.0, 1e-6);
    // A pop from the empty world stack says so.
    Call("d3d_transform_stack_clear");
    EXPECT_EQ(Call("d3d_transform_stack_pop"), std::vector<double>{0});
    EXPECT_EQ(Call("d3d_transform_stack_push"), std::vector<double>{1});
    EXPECT_EQ(Call("d3d_transform_stack_pop"), std::vector<double>{1});
}

TEST_F(D3DFamily, TheScriptStackHoldsFiftyLevels)
{
    RuntimeErrorTrap trap;
    Call("matrix_stack_clear");
    EXPECT_EQ(Call("matrix_stack_is_empty"), std::vector<double>{1});
    CallWith("matrix_stack_push", {Real(3)});
    EXPECT_NE(trap.LastReport().find("matrix_stack_push() - argument must be matrix"), std::string::npos);
    EXPECT_EQ(Call("matrix_stack_is_empty"), std::vector<double>{1}) << "a refused push changes nothing";
    trap.Next();
    // With more arguments the first is still never read past its end.
    CallWith("matrix_stack_push", {Array({1, 2, 3}), Real(0)});
    EXPECT_NE(trap.LastReport().find("matrix_stack_push()"), std::string::npos);
    EXPECT_EQ(Call("matrix_stack_is_empty"), std::vector<double>{1});
    trap.Next();
    CallWith("matrix_stack_set", {Array({1, 2, 3})});
    EXPECT_NE(trap.LastReport().find("matrix_stack_set() - Illegal matrix"), std::string::npos);
    trap.Next();
    const std::vector<double> moved = Call("matrix_build", {1, 0, 0, 0, 0, 0, 1, 1, 1});
    CallWith("matrix_stack_push", {Array(moved)});
    EXPECT_EQ(Call("matrix_stack_is_empty"), std::vector<double>{0});
    EXPECT_EQ(Call("matrix_stack_top"), moved);
    // Setting replaces the top level only.
    CallWith("matrix_stack_set", {Array(Call("matrix_build_identity"))});
    EXPECT_EQ(Call("matrix_stack_top"), Call("matrix_build_identity"));
    CallWith("matrix_stack_set", {Array(moved)});
    EXPECT_EQ(Call("matrix_stack_top"), moved);
    // A pushed matrix applies before the level under it: scaled by 2, then moved by 1.
    CallWith("matrix_stack_push", {Array(Call("matrix_build", {0, 0, 0, 0, 0, 0, 2, 2, 2}))});
    const std::vector<double> top = Call("matrix_stack_top");
    EXPECT_EQ(CallWith("matrix_transform_vertex", {Array(top), Real(1), Real(0), Real(0)}),
              (std::vector<double>{3, 0, 0}));
    Call("matrix_stack_pop");
    for (int i = 2; i <= 50; ++i)
        Call("matrix_stack_push");
    EXPECT_FALSE(trap.console.Contains("stack is full"));
    Call("matrix_stack_push");
    EXPECT_TRUE(trap.console.Contains("matrix_stack_push() - stack is full")) << trap.console.Text();
    EXPECT_EQ(Call("matrix_stack_top"), moved);
    // Popping back to the bottom level keeps what was set there.
    Call("matrix_stack_clear");
    CallWith("matrix_stack_set", {Array(moved)});
    Call("matrix_stack_push");
    Call("matrix_stack_pop");
    EXPECT_EQ(Call("matrix_stack_top"), moved);
    Call("matrix_stack_clear");
    Call("matrix_stack_pop");
    EXPECT_EQ(Call("matrix_stack_top"), Call("matrix_build_identity"));
    EXPECT_EQ(Call("matrix_stack_is_empty"), std::vector<double>{1});
}

TEST_F(D3DFamily, FrustumPlanesAndSpheres)
{
    EXPECT_EQ(Call("frustum_test_sphere", {1e6, 0, 0, 0}), std::vector<double>{1}) << "no planes yet";
    Matrix4 identity;
    Matrix_SetIdentity(identity);
    GR_SetMatrix(GR_MATRIX_VIEW, identity.m);
    GR_SetMatrix(GR_MATRIX_PROJECTION, identity.m);
    EXPECT_EQ(Call("frustum_build"), std::vector<double>{0});
    const float planes[6][4] = {{1, 0, 0, 1}, {-1, 0, 0, 1}, {0, -1, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 0}, {0, 0, -1, 1}};
    for (int p = 0; p < 6; ++p)
        for (int c = 0; c < 4; ++c)
            EXPECT_FLOAT_EQ(g_FrustumPlanes[p][c], planes[p][c]) << p << " " << c;
    EXPECT_EQ(Call("frustum_test_sphere", {-2, 0, 0.5, 1}), std::vector<double>{1}) << "touching from outside";
    EXPECT_EQ(Call("frustum_test_sphere", {-2.01, 0, 0.5, 1}), std::vector<double>{0});
    // The planes are those of the view followed by the projection: moved right by 1, then
    // halved, the left plane lies at x = -3.
    Matrix4 view, projection;
    Matrix_SetIdentity(view);
    Matrix_SetIdentity(projection);
    view(3, 0) = 1.0f;
    projection(0, 0) = 0.5f;
    GR_SetMatrix(GR_MATRIX_VIEW, view.m);
    GR_SetMatrix(GR_MATRIX_PROJECTION, projection.m);
    Call("frustum_build");
    EXPECT_EQ(Call("frustum_test_sphere", {-2.9, 0, 0.5, 0}), std::vector<double>{1});
    EXPECT_EQ(Call("frustum_test_sphere", {-3.1, 0, 0.5, 0}), std::vector<double>{0});
}

// Registering the built-ins (the start of a game) starts the script matrix stack at the bottom
// level with the identity, every light off and lighting off, whatever the game before left.
TEST_F(D3DFamily, RegistrationStartsTheStackAndTheLightsAfresh)
{
    const std::vector<double> moved = Call("matrix_build", {1, 2, 3, 0, 0, 0, 1, 1, 1});
    CallWith("matrix_stack_push", {Array(moved)});
    ASSERT_EQ(Call("matrix_stack_is_empty"), std::vector<double>{0});
    Call("draw_light_define_point", {2, 1, 2, 3, 50, 0x0000FF});
    Call("draw_light_enable", {2, 1});
    Call("draw_set_lighting", {1});
    ASSERT_EQ(Call("draw_light_get", {2})[0], 1.0);
    ASSERT_EQ(Call("draw_get_lighting"), std::vector<double>{1});

    Function_Clear();
    Function_D3D_Register();
    EXPECT_EQ(Call("matrix_stack_is_empty"), std::vector<double>{1});
    EXPECT_EQ(Call("matrix_stack_top"), Call("matrix_build_identity"));
    EXPECT_EQ(Call("draw_light_get", {2}), (std::vector<double>{0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Call("draw_get_lighting"), std::vector<double>{0});
}

// Flushing the textures drops the device copy of each texture and keeps the texture itself.
TEST_F(D3DFamily, TextureFlushDropsTheDeviceCopies)
{
    const int32_t id = Texture();
    DeviceTexture* texture = GR_Texture_Get(id);
    ASSERT_NE(texture, nullptr);
    GR_D3D_SetTexture(0, texture);
    ASSERT_NE(texture->resources, nullptr);
    EXPECT_EQ(Call("draw_texture_flush"), std::vector<double>{0});
    EXPECT_EQ(texture->resources, nullptr);
    EXPECT_TRUE(GR_Texture_Exists(id));
}

// ---- Lights -----------------------------------------------------------------------------------

TEST_F(D3DFamily, LightsInBothTables)
{
    RuntimeErrorTrap trap;
    EXPECT_EQ(Call("draw_light_get", {3}), (std::vector<double>{0, 0, 0, 0, 0, 0, 0}));
    Call("draw_light_define_direction", {0, 0, 0, 10, 0xFFFFFF});
    std::vector<double> light = Call("draw_light_get", {0});
    EXPECT_EQ(light, (std::vector<double>{0, 0, 0, 0, -1, 1, 4294967295.0}));
    EXPECT_EQ(g_DeviceLights.vector[0][2], 1.0f);
    EXPECT_EQ(g_DeviceLights.kind[0], 0);
    EXPECT_EQ(g_DeviceLights.colour[0][3], 1.0f);
    // Every axis is normalised, and negated for scripts only.
    Call("draw_light_define_direction", {1, 3, -4, 0, 0xFFFFFF});
    EXPECT_EQ(Call("draw_light_get", {1}), (std::vector<double>{0, 0, -0.6f, 0.8f, 0, 1, 4294967295.0}));
    EXPECT_EQ(g_DeviceLights.vector[1][0], 0.6f);
    EXPECT_EQ(g_DeviceLights.vector[1][1], -0.8f);

    Call("d3d_light_define_point", {0, 1, 2, 3, 50, 0x0000FF});
    light = Call("draw_light_get", {0});
    EXPECT_EQ(light, (std::vector<double>{0, 1, 1, 2, 3, 50, 4278190335.0}));
    Call("draw_light_enable", {0, 1});
    EXPECT_EQ(g_DeviceLights.enabled[0], 1);
    EXPECT_EQ(Call("draw_light_get", {0})[0], 1.0);

    for (double index : {8.0, -1.0})
    {
        trap.Next();
        Call("draw_light_enable", {index, 1});
        EXPECT_NE(trap.LastReport().find("Light index out of range - must be between 0 and 7 (inclusive)"),
                  std::string::npos)
            << index;
    }
    // A direction of no length stores zeros, never NaN.
    Call("draw_light_define_direction", {2, 0, 0, 0, 0});
    EXPECT_EQ(Call("draw_light_get", {2}), (std::vector<double>{0, 0, 0, 0, 0, 1, 4278190080.0}));
    EXPECT_EQ(g_DeviceLights.vector[2][0], 0.0f);

    Call("draw_light_define_ambient", {0x102030});
    EXPECT_EQ(Call("draw_light_get_ambient"), std::vector<double>{double(0x102030)});
    EXPECT_FLOAT_EQ(g_DeviceLights.ambient[2], 0x10 / 255.0f);
    Call("draw_set_lighting", {1});
    EXPECT_EQ(Call("draw_get_lighting"), std::vector<double>{1});
    EXPECT_TRUE(g_StateManager.dirty & SM_DIRTY_LIGHTCONSTANTS);
}

TEST_F(D3DFamily, EveryNameOfTheFamilyHasABody)
{
    const char* names[] = {"d3d_draw_floor", "d3d_model_save_buffer", "matrix_stack_is_empty",
                           "d3d_set_projection_perspective", "d3d_light_enable", "draw_light_get"};
    for (const char* name : names)
    {
        int32_t id = -1;
        EXPECT_TRUE(Function_Find(name, &id)) << name;
    }
    EXPECT_EQ(Call("d3d_start"), std::vector<double>{1});
    EXPECT_TRUE(GR_Get3DMode());
    EXPECT_EQ(Call("d3d_end"), std::vector<double>{1});
    EXPECT_FALSE(GR_Get3DMode());
}
} // namespace

// A model built-in's second argument is a script object whose valueOf destroys the model: the
// built-in finds the model gone and does nothing (before, it wrote to or drew the destroyed
// record).
TEST_F(D3DFamily, AModelDestroyedByAConvertedArgumentIsNotUsed)
{
    const struct
    {
        const char* call;
        int32_t count; // the arguments after the model and the object
    } cases[] = {{"d3d_model_vertex", 2}, {"d3d_model_cylinder", 9}, {"d3d_model_draw", 3}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.call);
        std::string source =
            ".code convert\n.script convert\n    push.d 0\n    conv.d.v\n"
            "    call.i d3d_model_destroy 1\n    popz.v\n    push.d 1\n    conv.d.v\n    ret.v\n"
            ".code main\n";
        for (int32_t i = 0; i < c.count; ++i)
            source += "    push.d 1\n    conv.d.v\n";
        source += PushObjectWithMethod("valueOf") + "    push.d 0\n    conv.d.v\n    call.i " + c.call + " " +
                  std::to_string(c.count + 2) + "\n    ret.v\n";
        JS_RegisterCompilerBuiltins();
        Function_D3D_Register();
        {
            TestBytecode bc(source);
            ASSERT_TRUE(bc.loaded) << bc.error;
            ASSERT_EQ(Model(), 0);
            ScriptValue r = bc.Run("main");
            ScriptValue_Release(&r);
            EXPECT_EQ(Model3D_Get(0), nullptr);
            EXPECT_TRUE(Draws().empty());
        }
        TestScriptObjects_FreeAll();
        Model3D_DestroyAll();
    }
}

namespace
{
// The primitive, shape and model built-ins handed one value fewer than they read, in a block of
// exactly that many (as a function value's call hands them over), the model ones for a model that
// exists: the call reports the count, leaves the result undefined, draws nothing and keeps the
// model. Before, they read past the block for the last value.
TEST_F(D3DFamily, PrimitiveShapeAndModelCallsWithTooFewArgumentsReportTheCountAndDoNothing)
{
    RuntimeErrorTrap trap;
    EXPECT_TRUE(testbuiltins::ShortCallsAreReported(
        trap, nullptr,
        "d3d_primitive_begin d3d_primitive_begin_texture d3d_vertex d3d_vertex_colour d3d_vertex_color "
        "d3d_vertex_texture d3d_vertex_texture_colour d3d_vertex_texture_color d3d_vertex_normal "
        "d3d_vertex_normal_colour d3d_vertex_normal_color d3d_vertex_normal_texture "
        "d3d_vertex_normal_texture_colour d3d_vertex_normal_texture_color d3d_draw_block d3d_draw_cylinder "
        "d3d_draw_cone d3d_draw_ellipsoid d3d_draw_wall d3d_draw_floor",
        Real(0)));
    const int32_t model = Model();
    EXPECT_TRUE(testbuiltins::ShortCallsAreReported(
        trap, nullptr,
        "d3d_model_destroy d3d_model_clear d3d_model_draw d3d_model_primitive_begin d3d_model_primitive_end "
        "d3d_model_vertex d3d_model_vertex_colour d3d_model_vertex_color d3d_model_vertex_texture "
        "d3d_model_vertex_texture_colour d3d_model_vertex_texture_color d3d_model_vertex_normal "
        "d3d_model_vertex_normal_colour d3d_model_vertex_normal_color d3d_model_vertex_normal_texture "
        "d3d_model_vertex_normal_texture_colour d3d_model_vertex_normal_texture_color d3d_model_block "
        "d3d_model_cylinder d3d_model_cone d3d_model_ellipsoid d3d_model_wall d3d_model_floor d3d_model_load "
        "d3d_model_save d3d_model_load_buffer d3d_model_save_buffer",
        Real(model)));
    EXPECT_NE(Model3D_Get(model), nullptr);
    EXPECT_TRUE(Draws().empty());
}
} // namespace

namespace
{
// The 3D render-state and light built-ins handed one value fewer than they read (light 0, which
// exists), in a block of exactly that many: the call reports the count, leaves the result
// undefined and changes neither the light nor the lighting switch. Before, they read past the
// block for the last value.
TEST_F(D3DFamily, RenderStateAndLightCallsWithTooFewArgumentsReportTheCountAndDoNothing)
{
    RuntimeErrorTrap trap;
    const std::vector<double> light = Call("draw_light_get", {0});
    EXPECT_TRUE(testbuiltins::ShortCallsAreReported(
        trap, nullptr,
        "d3d_set_perspective d3d_set_hidden d3d_set_depth d3d_set_shading d3d_set_fog d3d_set_culling "
        "d3d_set_zwriteenable d3d_set_lighting draw_set_lighting d3d_light_define_ambient "
        "draw_light_define_ambient d3d_light_define_direction draw_light_define_direction "
        "d3d_light_define_point draw_light_define_point d3d_light_enable draw_light_enable",
        Real(0)));
    EXPECT_EQ(Call("draw_light_get", {0}), light);
    EXPECT_EQ(Call("draw_get_lighting"), std::vector<double>{0});
}
} // namespace

namespace
{
// The matrix, frustum, transform and projection built-ins handed one value fewer than they read
// (each value 1, so a matrix type and sizes that pass their own checks), in a block of exactly
// that many: the call reports the count and leaves the result undefined. Before, they read past
// the block for the last value.
TEST_F(D3DFamily, MatrixTransformAndProjectionCallsWithTooFewArgumentsReportTheCountAndDoNothing)
{
    RuntimeErrorTrap trap;
    EXPECT_TRUE(testbuiltins::ShortCallsAreReported(
        trap, nullptr,
        "matrix_build_lookat matrix_build_projection_ortho matrix_build_projection_perspective "
        "matrix_build_projection_perspective_fov matrix_get frustum_test_sphere "
        "d3d_transform_set_translation d3d_transform_add_translation d3d_transform_set_scaling "
        "d3d_transform_add_scaling "
        "d3d_transform_set_rotation_x d3d_transform_set_rotation_y d3d_transform_set_rotation_z "
        "d3d_transform_add_rotation_x d3d_transform_add_rotation_y d3d_transform_add_rotation_z "
        "d3d_transform_set_rotation_axis d3d_transform_add_rotation_axis d3d_transform_vertex "
        "d3d_set_projection d3d_set_projection_ext d3d_set_projection_ortho d3d_set_projection_perspective",
        Real(1)));
}
} // namespace

namespace
{
// matrix_set handed no value at all, in a block of exactly that many (as a function value's call
// hands them over): the call reports the count and leaves the world matrix as it was. Before, it
// read the matrix type past the block.
TEST_F(D3DFamily, MatrixSetWithNoValueReportsTheCountAndKeepsTheWorld)
{
    RuntimeErrorTrap trap;
    const std::vector<double> world = Call("matrix_get", {2});
    ScriptValue result = testbuiltins::CallRowWithOwnBlock(nullptr, "matrix_set", {});
    EXPECT_TRUE(result.Is(ValueKind::Undefined));
    ScriptValue_Release(&result);
    EXPECT_NE(trap.LastReport().find("matrix_set() - wrong number of arguments"), std::string::npos)
        << trap.LastReport();
    EXPECT_EQ(Call("matrix_get", {2}), world);
}
} // namespace

namespace
{
// Game code defines the ambient colour and a directional light of red 3, green 6 and blue 7 (bytes
// whose product with 0.003921569 is not their quotient by 255): the device table holds each byte
// divided by 255, while the script table, which the shader uniforms read, keeps the bytes times
// 0.003921569. Before, the device table held the products too.
TEST_F(D3DFamily, DeviceLightColoursAreTheBytesDividedBy255)
{
    const std::string colour = std::to_string(3 + 6 * 256 + 7 * 65536);
    const std::string source =
        ".code main\n" + CallLinesWithObject("draw_light_define_ambient", {colour}) + "    popz.v\n" +
        CallLinesWithObject("draw_light_define_direction", {"0", "1", "0", "0", colour}) + "    popz.v\n" +
        CallLinesWithObject("draw_light_enable", {"0", "1"}) + "    ret.v\n";
    Function_D3D_Register();
    TestBytecode bc(source);
    ASSERT_TRUE(bc.loaded) << bc.error;
    ScriptValue r = bc.Run("main");
    ScriptValue_Release(&r);
    LightUniformValues uniforms{};
    D3D_Lights_UniformValues(&uniforms);
    const float bytes[3] = {3, 6, 7};
    for (int c = 0; c < 3; ++c)
    {
        EXPECT_EQ(g_DeviceLights.colour[0][c], bytes[c] / 255.0f) << c;
        EXPECT_EQ(g_DeviceLights.ambient[c], bytes[c] / 255.0f) << c;
        EXPECT_EQ(uniforms.colour[c], bytes[c] * 0.003921569f) << c;
    }
    EXPECT_EQ(g_DeviceLights.colour[0][3], 1.0f);
    EXPECT_EQ(g_DeviceLights.ambient[3], 1.0f);
}
} // namespace

namespace
{
// draw_flush sends the batch to the device there and then: a triangle list drawn by game code
// waits in the batch until the call.
TEST_F(D3DFamily, DrawFlushSendsTheWaitingBatch)
{
    Call("d3d_primitive_begin", {4});
    for (int i = 0; i < 3; ++i)
        Call("d3d_vertex", {double(i), 1, 0});
    Call("d3d_primitive_end");
    EXPECT_TRUE(device.draws.empty()) << "the triangle waits in the batch";
    Call("draw_flush");
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_EQ(Xs(device.draws[0]), (std::vector<float>{0, 1, 2}));
    device.draws.clear();
}

// The matrix built-ins handed the wrong count or kind of values report it and give no matrix:
// matrix_build and matrix_set end the game with theirs (the message dialog), matrix_multiply
// reports its count, kind and size faults as runtime errors, and matrix_transform_vertex and the
// stack calls refuse what is no matrix.
TEST_F(D3DFamily, MatrixCallsOfTheWrongCountOrKindReportAndGiveNoMatrix)
{
    RuntimeErrorTrap trap;
    const std::vector<double> identity = Call("matrix_build_identity");
    const std::vector<double> world = Call("matrix_get", {GR_MATRIX_WORLD});
    const struct
    {
        const char* what;
        const char* name;
        std::vector<ScriptValue> args;
        const char* message;
    } cases[] = {
        {"eight values", "matrix_build", std::vector<ScriptValue>(8, Real(1)), "Illegal argument count or type"},
        {"ten values", "matrix_build", std::vector<ScriptValue>(10, Real(1)), "Illegal argument count or type"},
        {"a type alone", "matrix_set", {Real(GR_MATRIX_WORLD)}, "Illegal matrix"},
        {"a short matrix", "matrix_set", {Real(GR_MATRIX_WORLD), Array({1, 2, 3})}, "Illegal matrix"},
        {"one matrix", "matrix_multiply", {Array(identity)}, "Illegal argument count expected 2 got 1"},
        {"three matrices", "matrix_multiply", {Array(identity), Array(identity), Array(identity)},
         "Illegal argument count expected 2 got 3"},
        {"a number", "matrix_multiply", {Array(identity), Real(4)}, "Illegal argument type expected array"},
        {"a short matrix", "matrix_multiply", {Array({1, 2}), Array(identity)},
         "Illegal matrix expected array with 16 elements"},
        {"a number", "matrix_transform_vertex", {Real(1), Real(0), Real(0), Real(0)}, "Illegal argument type"},
        {"no values", "matrix_transform_vertex", {}, "Illegal argument type"},
        {"a short matrix alone", "matrix_stack_push", {Array({1, 2, 3})}, "matrix_stack_multiply() - matrix not valid"},
        {"a number", "matrix_stack_set", {Real(1)}, "matrix_stack_set() - expects matrix"},
        {"two matrices", "matrix_stack_set", {Array(identity), Array(identity)},
         "matrix_stack_set() - expects matrix"},
    };
    Call("matrix_stack_clear");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " with " + c.what);
        trap.Next();
        ScriptValue r = CallBuiltin(c.name, c.args);
        EXPECT_TRUE(r.Is(ValueKind::Undefined)) << "no matrix";
        ScriptValue_Release(&r);
        EXPECT_TRUE(trap.Reported());
        EXPECT_NE(trap.LastReport().find(c.message), std::string::npos) << trap.LastReport();
        for (const ScriptValue& a : c.args)
            if (a.Is(ValueKind::Array))
            {
                ScriptValue copy = a;
                ScriptValue_Release(&copy);
            }
    }
    EXPECT_EQ(Call("matrix_get", {GR_MATRIX_WORLD}), world);
    EXPECT_EQ(Call("matrix_stack_is_empty"), std::vector<double>{1});
    EXPECT_EQ(Call("matrix_stack_top"), identity);
}

// The legacy world transforms of game data below version 2: each turn sets or adds a quarter
// turn about its axis (angles in degrees, turning against their sign as the world transform
// does), the identity undoes them, and d3d_transform_vertex gives the point the world makes of
// a point.
TEST_F(D3DFamily, LegacyWorldTurnsAndTheirPoints)
{
    RuntimeErrorTrap trap;
    const struct
    {
        const char* name;
        double point[3], turned[3];
    } turns[] = {
        {"d3d_transform_set_rotation_x", {0, 1, 0}, {0, 0, -1}},
        {"d3d_transform_set_rotation_y", {1, 0, 0}, {0, 0, 1}},
        {"d3d_transform_set_rotation_z", {1, 0, 0}, {0, -1, 0}},
        // Added after a move of 2 along the turned axis' neighbour: the move turns too.
        {"d3d_transform_add_rotation_x", {0, 0, 0}, {0, 0, -2}},
        {"d3d_transform_add_rotation_y", {0, 0, 0}, {0, 0, 2}},
        {"d3d_transform_add_rotation_z", {0, 0, 0}, {0, -2, 0}},
    };
    for (const auto& t : turns)
    {
        SCOPED_TRACE(t.name);
        Call("d3d_transform_set_scaling", {5, 5, 5});
        const bool adds = std::strstr(t.name, "_add_") != nullptr;
        if (adds)
        {
            const bool aboutX = std::strstr(t.name, "_x") != nullptr;
            Call("d3d_transform_set_translation", {aboutX ? 0.0 : 2.0, aboutX ? 2.0 : 0.0, 0});
        }
        Call(t.name, {90});
        const std::vector<double> p = Call("d3d_transform_vertex", {t.point[0], t.point[1], t.point[2]});
        ASSERT_EQ(p.size(), 3u);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(p[i], t.turned[i], 1e-5) << i;
    }
    Call("d3d_transform_set_identity");
    EXPECT_EQ(Call("d3d_transform_vertex", {3, -4, 5}), (std::vector<double>{3, -4, 5}));
    EXPECT_EQ(Call("matrix_get", {GR_MATRIX_WORLD}), Call("matrix_build_identity"));

    // The world stack: empty after a clear, top restores the saved matrix and keeps it,
    // discard drops it without touching the world, and both say 0 once it is empty.
    Call("d3d_transform_stack_clear");
    EXPECT_EQ(Call("d3d_transform_stack_empty"), std::vector<double>{1});
    EXPECT_EQ(Call("d3d_transform_stack_top"), std::vector<double>{0});
    EXPECT_EQ(Call("d3d_transform_stack_discard"), std::vector<double>{0});
    Call("d3d_transform_set_translation", {1, 2, 3});
    EXPECT_EQ(Call("d3d_transform_stack_push"), std::vector<double>{1});
    EXPECT_EQ(Call("d3d_transform_stack_empty"), std::vector<double>{0});
    Call("d3d_transform_set_identity");
    EXPECT_EQ(Call("d3d_transform_stack_top"), std::vector<double>{1});
    EXPECT_EQ(Call("d3d_transform_vertex", {0, 0, 0}), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(Call("d3d_transform_stack_empty"), std::vector<double>{0}) << "top keeps the saved matrix";
    Call("d3d_transform_set_identity");
    EXPECT_EQ(Call("d3d_transform_stack_discard"), std::vector<double>{1});
    EXPECT_EQ(Call("d3d_transform_vertex", {0, 0, 0}), (std::vector<double>{0, 0, 0})) << "discard keeps the world";
    EXPECT_EQ(Call("d3d_transform_stack_empty"), std::vector<double>{1});
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
}
} // namespace
