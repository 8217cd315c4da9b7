// Vector sprites: reading the data of each version, damaged data refused, gradients, the
// drawing of frames through the batch, the mesh vertex limit, collision_shape, and sprite_add
// of a ".tbs" file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Function/Function_Graphics.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Runner/Runner_Reader.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Sprite/Sprite_Runtime.h"
#include "Files/Sprite/Sprite_Vector.h"
#include "tests/Files/Graphics_API/RendererFixture.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestImages.h"
#include "tests/support/TestVector.h"

namespace
{
// One radial gradient shape (id 10, its two stops at the ratios given) and one raw bitmap
// shape (id 11), one frame.
TestVectorData GradientAndBitmap(int32_t version, int32_t firstStop = 0, int32_t lastStop = 255)
{
    TestVectorData d;
    d.Header(version);
    d.U32(2);
    d.I32(1), d.I32(10);
    for (int i = 0; i < 4; ++i)
        d.F32(0);
    d.U32(1), d.U32(1), d.U32(0), d.U32(1);
    d.I32(2), d.I32(1); // gradient, radial
    if (version >= 8) d.I32(7);
    for (float m : {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f})
        d.F32(m);
    d.U32(0), d.U32(0), d.U32(0);
    d.U32(2), d.I32(firstStop), d.U32(0xFF0000FFu), d.I32(lastStop), d.U32(0xFFFF0000u);
    d.MeshRecord(TestVector_Triangle(20, 20), version);
    d.I32(2), d.I32(11), d.I32(9), d.I32(2), d.I32(1);
    if (version >= 8)
        d.I32(3);
    else
    {
        d.U32(8), d.U32(0), d.U32(0);
        for (uint32_t p : {0xFF112233u, 0xFF445566u})
            d.U32(p);
    }
    d.Frames({{0}});
    return d;
}

// No shapes and one empty frame, with embedded masks of the size, each of the run-length bytes.
TestVectorData EmbeddedMasks(uint32_t count, int32_t width, int32_t height, const std::vector<uint8_t>& runs)
{
    TestVectorData d;
    d.Header(6);
    d.U32(0);
    d.U32(0), d.U32(1);
    for (float b : {0.0f, 100.0f, 0.0f, 100.0f})
        d.F32(b);
    d.U32(count), d.I32(width), d.I32(height);
    d.U32(0);
    for (float b : {0.0f, 100.0f, 0.0f, 100.0f})
        d.F32(b);
    for (uint32_t m = 0; m < count; ++m)
    {
        d.U32(static_cast<uint32_t>(runs.size()));
        for (size_t i = 0; i < (runs.size() + 3) / 4 * 4; ++i)
            d.bytes.push_back(i < runs.size() ? runs[i] : 0);
    }
    return d;
}

bool Load(CSprite* sprite, const TestVectorData& d)
{
    const GameDataReader reader(d.bytes.data(), d.bytes.size());
    return Vector_Load(sprite, reader, 0, false, 0, 0);
}

class VectorDrawing : public RendererTest
{
  protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        SpriteVector_InstallHooks();
    }
    void TearDown() override
    {
        Vector_Free(&sprite);
        SpriteHooks = SpriteServices();
        RendererTest::TearDown();
    }
    CSprite sprite;
};
} // namespace

TEST(VectorData, EachVersionReadsItsOwnWordsAndGradientsMixTheirStops)
{
    for (int32_t version : {4, 8})
    {
        SCOPED_TRACE(version);
        CSprite sprite;
        ASSERT_TRUE(Load(&sprite, GradientAndBitmap(version)));
        const VectorShapes* shapes = Vector_Shapes(&sprite);
        ASSERT_EQ(shapes->shapes.size(), 2u);
        EXPECT_EQ(shapes->version, version);
        const VectorFill& fill = shapes->shapes[0].subshapes[0].fills[0];
        EXPECT_EQ(fill.gradientKind, 1);
        EXPECT_EQ(fill.gradientEntry, version >= 8 ? 7 : -1);
        ASSERT_EQ(fill.stops.size(), 2u);
        EXPECT_EQ(fill.stops[1].second, 0xFFFF0000u);
        const VectorShape& bitmap = shapes->shapes[1];
        EXPECT_EQ(bitmap.id, 11);
        EXPECT_EQ(bitmap.width, 2);
        EXPECT_EQ(bitmap.pageEntry, version >= 8 ? 3 : -1);
        EXPECT_EQ(sprite.numb, 1);
        EXPECT_EQ(sprite.vectorShapeCount, 2);

        // The radial texture's centre texel takes ratio 0, its corner the last stop.
        int32_t w = 0, h = 0;
        const std::vector<uint32_t> texels = Vector_GradientTexels(fill, &w, &h);
        ASSERT_EQ(w, 64);
        ASSERT_EQ(h, 64);
        EXPECT_EQ(texels[31 * 64 + 31], 0xFF0000FFu);
        EXPECT_EQ(texels[0], 0xFFFF0000u);
        // Between two stops each byte mixes with weight e = (r - r0) x 256 / (r1 - r0).
        EXPECT_EQ(Vector_GradientColour(fill, 128), 0xFE7F007Fu);
        EXPECT_EQ(Vector_GradientColour(fill, -5), 0xFF0000FFu);
        Vector_Free(&sprite);
    }
}

TEST(VectorData, GradientStopsAnywhereInTheIntRangeMixWithoutOverflow)
{
    // A damaged file's stops may lie at the ends of the range: the weight between them is
    // still (r - r0) x 256 / (r1 - r0), here 128 at the middle ratio.
    CSprite sprite;
    ASSERT_TRUE(Load(&sprite, GradientAndBitmap(8, INT32_MIN, INT32_MAX)));
    const VectorFill& fill = Vector_Shapes(&sprite)->shapes[0].subshapes[0].fills[0];
    EXPECT_EQ(Vector_GradientColour(fill, 128), 0xFE7F007Fu);
    int32_t w = 0, h = 0;
    EXPECT_EQ(Vector_GradientTexels(fill, &w, &h).size(), 64u * 64u);
    Vector_Free(&sprite);
}

TEST(VectorData, EmbeddedMasksFillTheirWholeSizeFromTheirRuns)
{
    // 3 pixels of 1, then 2 of 0; the rest of the 4 x 2 mask stays 0.
    CSprite sprite;
    ASSERT_TRUE(Load(&sprite, EmbeddedMasks(2, 4, 2, {0x82, 0x01})));
    ASSERT_EQ(sprite.maskCount, 2);
    for (int32_t m = 0; m < sprite.maskCount; ++m)
        EXPECT_EQ(std::vector<uint8_t>(sprite.masks[m].data, sprite.masks[m].data + sprite.masks[m].size),
                  (std::vector<uint8_t>{1, 1, 1, 0, 0, 0, 0, 0}));
    // The sprite's masks are the only copy: the decoded ones were let go.
    EXPECT_TRUE(Vector_Frames(&sprite)->masks.empty());
    Vector_Free(&sprite);
}

TEST(VectorData, DamagedDataIsRefused)
{
    const std::vector<uint8_t> good = GradientAndBitmap(8).bytes;
    TestVectorData outOfRange;
    outOfRange.Header(6);
    outOfRange.U32(1);
    outOfRange.SolidShape(5, 0xFFFFFFFFu, {{{0, 0, 10, 0, 0, 10}, {0, 1, 3}}}, 6); // index 3 of 3 vertices
    outOfRange.Frames({{0}});
    TestVectorData hugeCount;
    hugeCount.Header(6);
    hugeCount.U32(0x7FFFFFFF);
    TestVectorData manyMasks = EmbeddedMasks(17, 8192, 8192, {}); // 17 x 2^26 pixels
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"cut short", std::vector<uint8_t>(good.begin(), good.end() - 4)},
        {"a triangle index outside its vertices", outOfRange.bytes},
        {"a shape count past the data", hugeCount.bytes},
        {"a name longer than the data", {0xFF, 0xFF, 0xFF, 0x7F}},
        {"embedded masks past 2^30 pixels in all, each with no bytes", manyMasks.bytes},
    };
    for (const Case& c : cases)
    {
        CSprite sprite;
        const GameDataReader reader(c.bytes.data(), c.bytes.size());
        EXPECT_FALSE(Vector_Load(&sprite, reader, 0, false, 0, 0)) << c.what;
        EXPECT_EQ(Vector_Shapes(&sprite), nullptr) << c.what;
    }
    CSprite sprite;
    EXPECT_FALSE(Vector_Load(&sprite, GameDataReader(), 0, false, 0, 0)); // no data
}

TEST_F(VectorDrawing, FrameMinusOneDrawsTheLastFrameAndTooLargeMeshesAreSkipped)
{
    TestVectorData d;
    d.Header(6);
    d.U32(3);
    d.SolidShape(1, 0xFF00FF00u, {TestVector_Triangle(20, 40)}, 6);
    TestVectorData::Mesh huge{std::vector<float>(2 * 65537, 0.0f), {0, 1, 65536}};
    d.SolidShape(2, 0xFF0000FFu, {huge, TestVector_Triangle(20, 20)}, 6);
    // Shape 3, drawn by id: a mesh whose fill index is past its one fill, then a mesh of it.
    d.I32(1), d.I32(3);
    for (int i = 0; i < 4; ++i)
        d.F32(0);
    d.U32(1), d.U32(1), d.U32(0), d.U32(2), d.I32(1), d.U32(0xFF0000FFu);
    d.MeshRecord(TestVector_Triangle(20, 20), 6, 1);
    d.MeshRecord(TestVector_Triangle(20, 20), 6);
    d.Frames({{0, 0}, {1}});
    ASSERT_TRUE(Load(&sprite, d));
    CapturedConsole console;

    SpriteHooks.drawVector(&sprite, 0, 0, 0, 100, 50, 2, 1, 0, 0xFFFFFF, 1);
    std::vector<GR_VertexTextured> v = DrawnVertices();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_FLOAT_EQ(v[0].x, 100);
    EXPECT_FLOAT_EQ(v[1].x, 102); // 20 units x 0.05 x xscale 2
    EXPECT_FLOAT_EQ(v[2].y, 52);
    EXPECT_EQ(v[0].colour, 0xFE00FE00u); // the green fill times white at alpha 1
    EXPECT_FALSE(console.Contains("SWF subshape has too many verts!!"));

    SpriteHooks.drawVector(&sprite, -1, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
    v = DrawnVertices();
    EXPECT_EQ(v.size(), 3u); // the last frame: its small mesh only
    EXPECT_EQ(console.Text(), "SWF subshape has too many verts!!"); // to the byte, no line end
    SpriteHooks.drawVector(&sprite, 2, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
    EXPECT_EQ(DrawnVertices().size(), 6u); // taken modulo the frame count
    Vector_DrawShape(&sprite, 3, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 0xFFFFFF, 1);
    EXPECT_EQ(DrawnVertices().size(), 3u); // the mesh of a missing fill is left out
    Vector_DrawShape(&sprite, -2, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 0xFFFFFF, 1);
}

// Each object's colour transform (the fill's byte times the multiplier >> 8, plus the addition)
// comes before the draw colour; the sprite's origin is taken in pixels at the sprite's scale.
TEST_F(VectorDrawing, ObjectsTakeTheirColourTransformAndTheSpriteItsOrigin)
{
    TestVectorData d;
    d.Header(6);
    d.U32(1);
    d.SolidShape(1, 0xFF808080u, {TestVector_Triangle(20, 40)}, 6);
    d.Frames({{0}});
    // The object's multipliers and additions (red, green, blue, alpha).
    const size_t object = d.bytes.size() - 100;
    const int32_t words[8] = {128, 256, 256, 256, 16, -16, 0, 0};
    for (int i = 0; i < 8; ++i)
        std::memcpy(&d.bytes[object + 12 + 4 * static_cast<size_t>(i)], &words[i], 4);
    ASSERT_TRUE(Load(&sprite, d));
    SpriteHooks.drawVector(&sprite, 0, 10, 0, 100, 50, 2, 1, 0, 0xFFFFFF, 1);
    const std::vector<GR_VertexTextured> v = DrawnVertices();
    ASSERT_EQ(v.size(), 3u);
    // Red 0x80 * 128 >> 8 + 16 = 0x50, green 0x80 - 16 = 0x70, blue 0x80, alpha 0xFF; each
    // then times 0xFF >> 8.
    EXPECT_EQ(v[0].colour, 0xFE7F6F4Fu);
    EXPECT_FLOAT_EQ(v[0].x, 80); // 100 - origin 10 x xscale 2
    EXPECT_FLOAT_EQ(v[1].x, 82);
    EXPECT_FLOAT_EQ(v[2].y, 52);
}

// The angle turns into radians in single precision, as for bitmap sprites: at 90 degrees the
// cosine is that of the float nearest a quarter turn (-4.37e-8), not of the exact quarter turn,
// so a vertex 10 pixels along x lands a tiny step left of the centre rather than on it.
TEST_F(VectorDrawing, AnglesBecomeRadiansInSinglePrecision)
{
    TestVectorData d;
    d.Header(6);
    d.U32(1);
    d.SolidShape(1, 0xFFFFFFFFu, {TestVector_Triangle(200, 200)}, 6); // 10 x 10 pixels
    d.Frames({{0}});
    ASSERT_TRUE(Load(&sprite, d));
    for (const float angle : {90.0f, -90.0f, 270.0f, 33.0f})
    {
        SCOPED_TRACE(angle);
        SpriteHooks.drawVector(&sprite, 0, 0, 0, 0, 0, 1, 1, angle, 0xFFFFFF, 1);
        const std::vector<GR_VertexTextured> v = DrawnVertices();
        ASSERT_EQ(v.size(), 3u);
        const float radians = angle * 3.14159274f / 180.0f;
        const auto cosine = static_cast<float>(std::cos(static_cast<double>(radians)));
        const auto sine = static_cast<float>(std::sin(static_cast<double>(radians)));
        EXPECT_FLOAT_EQ(v[1].x, 10.0f * cosine); // (10, 0) turned counter-clockwise on the screen
        EXPECT_FLOAT_EQ(v[1].y, -10.0f * sine);
        EXPECT_FLOAT_EQ(v[2].x, 10.0f * sine); // (0, 10)
        EXPECT_FLOAT_EQ(v[2].y, 10.0f * cosine);
    }
}

TEST_F(VectorDrawing, ClipLayersDrawIntoTheStencilAndTheStatesComeBack)
{
    TestVectorData d;
    d.Header(6);
    d.U32(1);
    d.SolidShape(1, 0xFFFFFFFFu, {TestVector_Triangle(20, 20)}, 6);
    d.Frames({{0, 0}});
    // The first object clips the second.
    const size_t clipWord = d.bytes.size() - 2 * 100 + 8;
    d.bytes[clipWord] = 2;
    ASSERT_TRUE(Load(&sprite, d));
    const int32_t before = GR_RenderState_Get(GR_RS_STENCILENABLE);
    SpriteHooks.drawVector(&sprite, 0, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
    // The clip layer, the clipped object, the layer's removal: three runs of one triangle.
    GR_Batch_Flush();
    EXPECT_EQ(device.draws.size(), 3u);
    device.draws.clear();
    EXPECT_EQ(GR_RenderState_Get(GR_RS_STENCILENABLE), before);
    EXPECT_EQ(GR_RenderState_Get(GR_RS_COLORWRITEENABLE), GR_RenderState_Default(GR_RS_COLORWRITEENABLE));
}

TEST_F(VectorDrawing, EveryClipLayerEndingAboveTheNextObjectIsRemovedWhereverItIsListed)
{
    TestVectorData d;
    d.Header(6);
    d.U32(1);
    d.SolidShape(1, 0xFFFFFFFFu, {TestVector_Triangle(20, 20)}, 6);
    // One frame of placed copies of shape 0: {depth, clip depth, x in pixels}. Layer A clips
    // depths up to 3, layer B, listed after it, up to 10; the object at depth 4 is past A only,
    // the one at depth 10 is still inside B.
    struct Placed
    {
        int32_t depth, clipDepth;
        float x;
    };
    const Placed placed[] = {{1, 3, 0}, {2, 10, 10}, {4, 0, 20}, {10, 0, 30}};
    d.U32(0), d.U32(1);
    d.F32(0), d.F32(400), d.F32(0), d.F32(200);
    d.U32(0), d.U32(0), d.U32(0);
    d.U32(static_cast<uint32_t>(std::size(placed)));
    d.F32(0), d.F32(400), d.F32(0), d.F32(200);
    for (const Placed& p : placed)
    {
        d.I32(0), d.I32(p.depth), d.I32(p.clipDepth);
        for (int i = 0; i < 4; ++i)
            d.I32(256);
        for (int i = 0; i < 4; ++i)
            d.I32(0);
        d.F32(1), d.F32(0), d.F32(0), d.F32(1), d.F32(p.x / VectorScale), d.F32(0);
        for (int i = 0; i < 8; ++i)
            d.U32(0);
    }
    ASSERT_TRUE(Load(&sprite, d));
    SpriteHooks.drawVector(&sprite, 0, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
    const std::vector<GR_VertexTextured> v = DrawnVertices();
    // Layer A, layer B, A taken out again, the objects (clipped by B alone), B taken out.
    const float xs[] = {0, 10, 0, 20, 30, 10};
    ASSERT_EQ(v.size(), 3 * std::size(xs));
    for (size_t i = 0; i < std::size(xs); ++i)
        EXPECT_FLOAT_EQ(v[3 * i].x, xs[i]) << i;
    EXPECT_EQ(GR_RenderState_Get(GR_RS_STENCILENABLE), GR_RenderState_Default(GR_RS_STENCILENABLE));
}

TEST(VectorFiles, SpriteAddOfATbsFileMakesAVectorSpriteThatCollisionShapeTests)
{
    GameFolder game("vectors");
    TestVectorData d;
    d.Header(6);
    d.U32(1);
    d.SolidShape(42, 0xFFFFFFFFu, {TestVector_Triangle(200, 200)}, 6); // 10 x 10 pixels
    d.Frames({{0}, {0}}, 200, 200);
    TempFolder::Write(game.folder.Game() + "/art.tbs", std::string(d.bytes.begin(), d.bytes.end()));
    SpriteRuntime_InstallHooks();
    Sprite_Init();
    Function_Graphics_Register();
    const int32_t index = Sprite_Add("art.tbs", 1, false, false, false, false, 0, 0);
    ASSERT_GE(index, 0);
    const CSprite* sprite = Sprite_Get(index);
    EXPECT_EQ(sprite->kind, SPRITE_KIND_VECTOR);
    EXPECT_EQ(sprite->numb, 2);
    EXPECT_EQ(sprite->bboxRight, 10);

    auto hit = [&](double shape, double px, double py, double angle = 0)
    {
        std::vector<ScriptValue> args(9);
        const double values[9] = {static_cast<double>(index), shape, 100, 100, angle, 1, 1, px, py};
        for (int i = 0; i < 9; ++i)
            ScriptValue_SetReal(&args[static_cast<size_t>(i)], values[i]);
        ScriptValue r = testbuiltins::CallBuiltin("collision_shape", args);
        EXPECT_TRUE(r.Is(ValueKind::Bool));
        return r.real != 0;
    };
    EXPECT_TRUE(hit(42, 102, 102));
    EXPECT_FALSE(hit(42, 109, 109)); // beyond the triangle's long side
    EXPECT_FALSE(hit(41, 102, 102)); // no shape with that id
    // Turned a quarter counter-clockwise on the screen, the triangle lies above and right.
    EXPECT_TRUE(hit(42, 102, 98, 90));
    EXPECT_FALSE(hit(42, 102, 102, 90));

    // The origin given to sprite_add places the frames and sizes the cull radius.
    const CSprite* placed = Sprite_Get(Sprite_Add("art.tbs", 1, false, false, false, false, 3, 4));
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->xOrigin, 3);
    EXPECT_EQ(placed->yOrigin, 4);
    EXPECT_EQ(placed->cullRadius, 9); // to the corner (10, 10)
    // A tall file, 5 x 20 pixels: its box ends at the largest x and y, and the cull radius
    // reaches the farthest corner from the origin (5, 0).
    TestVectorData tall;
    tall.Header(6);
    tall.U32(1);
    tall.SolidShape(42, 0xFFFFFFFFu, {TestVector_Triangle(100, 400)}, 6);
    tall.Frames({{0}}, 100, 400);
    TempFolder::Write(game.folder.Game() + "/tall.tbs", std::string(tall.bytes.begin(), tall.bytes.end()));
    const CSprite* standing = Sprite_Get(Sprite_Add("tall.tbs", 1, false, false, false, false, 5, 0));
    ASSERT_NE(standing, nullptr);
    EXPECT_EQ(standing->bboxRight, 5);
    EXPECT_EQ(standing->bboxBottom, 20);
    EXPECT_EQ(standing->cullRadius, 20); // to the corner (0, 20): 20.6
    // Back to the automatic box from the whole box: the frames' bounds again.
    CSprite* resized = Sprite_Get(Sprite_Add("tall.tbs", 1, false, false, false, false, 5, 0));
    ASSERT_NE(resized, nullptr);
    resized->SetBoundingBoxMode(1);
    resized->SetBoundingBoxMode(0);
    EXPECT_EQ(resized->bboxLeft, 0);
    EXPECT_EQ(resized->bboxTop, 0);
    EXPECT_EQ(resized->bboxRight, 5);
    EXPECT_EQ(resized->bboxBottom, 20);

    // Assigning a vector sprite over a bitmap sprite leaves the bitmap sprite as it was.
    const std::vector<uint8_t> png = TestImages_PngRGBA(3, 2, std::vector<uint8_t>(3 * 2 * 4, 0xFF));
    TempFolder::Write(game.folder.Game() + "/picture.png", std::string(png.begin(), png.end()));
    const int32_t picture = Sprite_Add("picture.png", 1, false, false, false, false, 1, 1);
    ASSERT_GE(picture, 0);
    EXPECT_TRUE(Sprite_Assign(picture, index));
    EXPECT_EQ(Sprite_Get(picture)->kind, SPRITE_KIND_BITMAP);
    EXPECT_EQ(Sprite_Get(picture)->numb, 1);
    EXPECT_EQ(Sprite_Get(picture)->width, 3);
    EXPECT_EQ(Sprite_Get(picture)->bitmapCount, 1);

    // Replacing a precise image sprite by the file leaves nothing of the image: no frame
    // bitmaps and no masks, so the frame's pixel at the origin counts as solid.
    const std::vector<uint8_t> redCorner = {255, 255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 255,
                                            255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    const std::vector<uint8_t> masked = TestImages_PngRGBA(3, 2, redCorner);
    TempFolder::Write(game.folder.Game() + "/masked.png", std::string(masked.begin(), masked.end()));
    const int32_t replaced = Sprite_Add("masked.png", 1, true, false, true, false, 0, 0);
    ASSERT_GE(replaced, 0);
    ASSERT_TRUE(Sprite_Get(replaced)->masksBuilt); // only the red pixel (2, 0) is solid
    ASSERT_TRUE(Sprite_Replace(replaced, "art.tbs", 1, false, false, false, false, 0, 0));
    CSprite* vector = Sprite_Get(replaced);
    EXPECT_EQ(vector->kind, SPRITE_KIND_VECTOR);
    EXPECT_EQ(vector->bitmapCount, 0);
    EXPECT_FALSE(vector->masksBuilt);
    const int32_t box[4] = {0, 0, 9, 9};
    EXPECT_TRUE(vector->PreciseCollisionPoint(0, box, 0, 0, 1, 1, 0, 0, 0));
    Function_Clear();
    Sprite_Release();
    SpriteHooks = SpriteServices();
    SpriteFileHooks = SpriteFileServices();
}

// The masks a vector sprite file carries are the sprite's collision masks: the precise tests
// find solid only the pixels the masks hold.
TEST(VectorFiles, EmbeddedMasksOfATbsFileDecideItsPreciseCollisions)
{
    GameFolder game("vectormasks");
    // Two 4 x 2 masks: pixels (0, 0) to (2, 0) solid, the rest empty.
    const TestVectorData d = EmbeddedMasks(2, 4, 2, {0x82, 0x01});
    TempFolder::Write(game.folder.Game() + "/masked.tbs", std::string(d.bytes.begin(), d.bytes.end()));
    SpriteRuntime_InstallHooks();
    Sprite_Init();
    const int32_t index = Sprite_Add("masked.tbs", 1, false, false, false, false, 0, 0);
    ASSERT_GE(index, 0);
    CSprite* sprite = Sprite_Get(index);
    ASSERT_EQ(sprite->kind, SPRITE_KIND_VECTOR);
    EXPECT_TRUE(sprite->precise);
    EXPECT_TRUE(sprite->masksBuilt);
    EXPECT_EQ(sprite->maskCount, 2);
    const int32_t box[4] = {10, 20, 15, 25};
    struct Probe
    {
        int32_t px, py;
        bool solid;
    };
    for (const Probe& p :
         {Probe{10, 20, true}, Probe{12, 20, true}, Probe{13, 20, false}, Probe{10, 21, false}})
        EXPECT_EQ(sprite->PreciseCollisionPoint(0, box, 10, 20, 1, 1, 0, p.px, p.py), p.solid)
            << p.px << "," << p.py;
    const int32_t lowerRow[4] = {10, 21, 15, 21};
    EXPECT_FALSE(sprite->PreciseCollisionRectangle(0, box, 10, 20, 1, 1, 0, lowerRow));
    Sprite_Release();
    SpriteHooks = SpriteServices();
    SpriteFileHooks = SpriteFileServices();
}

TEST_F(VectorDrawing, TilesStartInsideTheAreaAndCoverIt)
{
    TestVectorData d;
    d.Header(6);
    d.U32(1);
    d.SolidShape(1, 0xFFFFFFFFu, {TestVector_Triangle(20, 20)}, 6);
    d.Frames({{0}}, 200, 200); // 10 x 10 pixels
    ASSERT_TRUE(Load(&sprite, d));
    ASSERT_EQ(sprite.width, 10);
    SpriteHooks.drawVectorTiled(&sprite, 0, 3, 4, 1, 1, true, false, 0, 0, 25, 25, 0xFFFFFF, 1);
    const std::vector<GR_VertexTextured> v = DrawnVertices();
    ASSERT_EQ(v.size(), 12u); // ceil(25 / 10) + 1 tiles across, one down
    const float starts[4] = {-7, 3, 13, 23};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(v[static_cast<size_t>(3 * i)].x, starts[i]) << i;
        EXPECT_FLOAT_EQ(v[static_cast<size_t>(3 * i)].y, 4) << i;
    }
    SpriteHooks.drawVectorTiled(&sprite, 0, 3, 4, 0, 1, true, true, 0, 0, 25, 25, 0xFFFFFF, 1);
    EXPECT_TRUE(DrawnVertices().empty()); // a scale of 0 draws nothing
    // Mirrored, the origin's offset (4 x -1) is taken up by a tile: the tiles start at 3 and
    // each draws its corner 4 pixels right of its place.
    sprite.xOrigin = 4;
    SpriteHooks.drawVectorTiled(&sprite, 0, 3, 4, -1, 1, true, false, 0, 0, 25, 25, 0xFFFFFF, 1);
    const std::vector<GR_VertexTextured> mirrored = DrawnVertices();
    ASSERT_EQ(mirrored.size(), 12u);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(mirrored[static_cast<size_t>(3 * i)].x, 7.0f + 10.0f * static_cast<float>(i)) << i;
}

TEST_F(VectorDrawing, DrawShapeKeepsItsClipLayersAcrossCallsUntilTheyAreRemoved)
{
    TestVectorData d;
    d.Header(6);
    d.U32(1);
    d.SolidShape(7, 0xFFFFFFFFu, {TestVector_Triangle(20, 20)}, 6);
    d.Frames({{0}});
    ASSERT_TRUE(Load(&sprite, d));
    const int32_t enabled = GR_RenderState_Get(GR_RS_STENCILENABLE);
    Vector_DrawShape(&sprite, -1, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 0xFFFFFF, 1); // save the states
    Vector_DrawShape(&sprite, 7, 1, 3, 0, 0, 1, 1, 0, 0xFFFFFF, 0xFFFFFF, 1);  // a clip layer to depth 3
    EXPECT_EQ(GR_RenderState_Get(GR_RS_STENCILENABLE), 1);
    EXPECT_EQ(GR_RenderState_Get(GR_RS_STENCILREF), 1);
    Vector_DrawShape(&sprite, 7, 2, 0, 10, 10, 1, 1, 0, 0xFFFFFF, 0xFFFFFF, 1); // clipped by it
    EXPECT_EQ(GR_RenderState_Get(GR_RS_STENCILREF), 1);
    Vector_DrawShape(&sprite, 99, 2, 0, 10, 10, 1, 1, 0, 0xFFFFFF, 0xFFFFFF, 1); // no such shape
    Vector_DrawShape(&sprite, 7, 5, 0, 20, 20, 1, 1, 0, 0xFFFFFF, 0xFFFFFF, 1); // past the layer: removed first
    EXPECT_EQ(GR_RenderState_Get(GR_RS_STENCILENABLE), 0);
    Vector_DrawShape(&sprite, 7, 0, 1, 30, 30, 1, 1, 0, 0xFFFFFF, 0xFFFFFF, 1); // a clip depth of 1 is a layer
    EXPECT_EQ(GR_RenderState_Get(GR_RS_STENCILENABLE), 1);
    EXPECT_EQ(GR_RenderState_Get(GR_RS_STENCILREF), 1);
    Vector_DrawShape(&sprite, -2, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 0xFFFFFF, 1);
    EXPECT_EQ(GR_RenderState_Get(GR_RS_STENCILENABLE), enabled);
    EXPECT_EQ(GR_RenderState_Get(GR_RS_COLORWRITEENABLE), GR_RenderState_Default(GR_RS_COLORWRITEENABLE));
    const std::vector<GR_VertexTextured> v = DrawnVertices();
    // The layer, the clipped shape, the layer's removal, the last shape, the second layer and
    // its removal.
    ASSERT_EQ(v.size(), 18u);
    EXPECT_FLOAT_EQ(v[3].x, 10);
    EXPECT_FLOAT_EQ(v[6].x, 0); // the removal draws the layer again where it was
    EXPECT_FLOAT_EQ(v[9].x, 20);
    EXPECT_FLOAT_EQ(v[12].x, 30);
    EXPECT_FLOAT_EQ(v[15].x, 30);
}

// Two shapes of one id: draw_shape draws the first of them, the same one collision_shape
// tests, whichever built-in names it.
TEST_F(VectorDrawing, DrawShapeAndCollisionShapeTakeTheFirstShapeOfAnId)
{
    GameFolder game("vectorsameid");
    TestVectorData d;
    d.Header(6);
    d.U32(2);
    d.SolidShape(7, 0xFF0000FFu, {TestVector_Triangle(200, 200)}, 6); // 10 x 10 pixels, red
    d.SolidShape(7, 0xFF00FF00u, {TestVector_Triangle(40, 40)}, 6);   // 2 x 2 pixels, green
    d.Frames({{0}}, 200, 200);
    TempFolder::Write(game.folder.Game() + "/twins.tbs", std::string(d.bytes.begin(), d.bytes.end()));
    SpriteRuntime_InstallHooks();
    Sprite_Init();
    Function_Graphics_Register();
    const int32_t index = Sprite_Add("twins.tbs", 1, false, false, false, false, 0, 0);
    ASSERT_GE(index, 0);

    auto call = [](const char* name, const std::vector<double>& values)
    {
        std::vector<ScriptValue> args(values.size());
        for (size_t i = 0; i < values.size(); ++i)
            ScriptValue_SetReal(&args[i], values[i]);
        return testbuiltins::CallBuiltin(name, args);
    };
    call("draw_shape", {static_cast<double>(index), 7, 0, 0, 100, 50, 1, 1, 0, 0xFFFFFF, 0xFFFFFF, 1});
    const std::vector<GR_VertexTextured> v = DrawnVertices();
    ASSERT_EQ(v.size(), 3u);
    EXPECT_FLOAT_EQ(v[1].x, 110); // the 10-pixel triangle
    EXPECT_FLOAT_EQ(v[2].y, 60);
    EXPECT_EQ(v[0].colour & 0xFFu, 0xFEu); // red: the first shape's fill
    EXPECT_EQ(v[0].colour & 0xFF00u, 0u);
    // collision_shape tests that same shape: a point beyond the small one hits.
    const ScriptValue hit = call("collision_shape", {static_cast<double>(index), 7, 100, 50, 0, 1, 1, 103, 53});
    EXPECT_NE(hit.real, 0);
    call("draw_shape", {static_cast<double>(index), -2}); // the saved states back
    Function_Clear();
    Sprite_Release();
    SpriteHooks = SpriteServices();
    SpriteFileHooks = SpriteFileServices();
}

// The sprite's plain, stretched and tiled draws of a vector sprite go the vector way: each
// writes what the vector drawer writes for its origin, scales and area.
TEST_F(VectorDrawing, PlainStretchedAndTiledDrawsOfAVectorSpriteDrawItsShapes)
{
    TestVectorData d;
    d.Header(6);
    d.U32(1);
    d.SolidShape(1, 0xFFFFFFFFu, {TestVector_Triangle(20, 20)}, 6);
    d.Frames({{0}}, 200, 200); // 10 x 10 pixels
    ASSERT_TRUE(Load(&sprite, d));
    sprite.kind = SPRITE_KIND_VECTOR;
    sprite.xOrigin = 2;
    sprite.yOrigin = 3;
    auto xys = [](const std::vector<GR_VertexTextured>& v)
    {
        std::vector<float> out;
        for (const GR_VertexTextured& p : v) out.insert(out.end(), {p.x, p.y});
        return out;
    };

    // Stretched to 20 x 5 from its top-left corner: scales 2 and 0.5, the origin left out.
    sprite.DrawStretched(0, 30, 40, 20, 5, 0xFFFFFF, 1);
    const std::vector<float> stretched = xys(DrawnVertices());
    ASSERT_EQ(stretched.size(), 6u);
    SpriteHooks.drawVector(&sprite, 0, 0, 0, 30, 40, 2, 0.5f, 0, 0xFFFFFF, 1);
    EXPECT_EQ(stretched, xys(DrawnVertices()));
    EXPECT_EQ(stretched[0], 30.0f);

    // Plain: at its origin, unscaled (the view culling off).
    const bool bypass = GR_GetCullBypass();
    GR_SetCullBypass(true);
    sprite.DrawSimple(0, 50, 60);
    GR_SetCullBypass(bypass);
    const std::vector<float> plain = xys(DrawnVertices());
    ASSERT_EQ(plain.size(), 6u);
    SpriteHooks.drawVector(&sprite, 0, 2, 3, 50, 60, 1, 1, 0, -1, 1);
    EXPECT_EQ(plain, xys(DrawnVertices()));
    EXPECT_EQ(plain[0], 48.0f);

    // Tiled across an area: the vector tiler's tiles.
    sprite.DrawTiled(0, 3, 4, 1, 1, true, false, 0, 0, 25, 25, 0xFFFFFF, 1);
    const std::vector<float> tiled = xys(DrawnVertices());
    ASSERT_EQ(tiled.size(), 4u * 6u);
    SpriteHooks.drawVectorTiled(&sprite, 0, 3, 4, 1, 1, true, false, 0, 0, 25, 25, 0xFFFFFF, 1);
    EXPECT_EQ(tiled, xys(DrawnVertices()));
}
