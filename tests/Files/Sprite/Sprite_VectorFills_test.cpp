// Vector sprite fills and fringes in a written game-data file, drawn through the built-ins:
// bitmaps decoded from JPEG (tables apart, alpha block), PNG and GIF data, bitmap and gradient
// fills on the sprite's page entries, and the anti-aliasing fringes of draw_enable_swf_aa.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Files/Buffer/Buffer_VertexFormat.h"
#include "Files/Code/Code_Function.h"
#include "Files/Function/Function_Graphics.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics_API/DeviceTextureM.h"
#include "Files/Graphics_API/Graphics_FunctionsM.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/ShaderM.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Sprite/Sprite_Runtime.h"
#include "Files/Sprite/Sprite_Vector.h"
#include "Pondrel.h"
#include "tests/Files/Graphics_API/RendererFixture.h"
#include "tests/support/TestAllocations.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestDisplay.h"
#include "tests/support/TestGameData.h"
#include "tests/support/TestImages.h"
#include "tests/support/TestValues.h"
#include "tests/support/TestVector.h"
#include "tests/support/TestWorld.h"

using testvalues::Real;

namespace
{
constexpr int32_t kVecFillPageWidth = 64, kVecFillPageHeight = 16;

// A game with one page, two page entries and one vector sprite per body, whose fill entries
// (version 8 and later) are the two page entries.
GameDataDescription VecFillGame(const std::vector<std::vector<uint8_t>>& bodies, uint32_t vectorVersion)
{
    GameDataDescription d = TestGameData::Describe();
    d.textures = {{0, 0, TestGameData::WhiteRawPage(kVecFillPageWidth, kVecFillPageHeight)}};
    // Entry 0: 8 x 8 at (16, 0) of an untrimmed 16 x 16 image; entry 1: 9 x 5 at (32, 4).
    d.pageEntries = {{16, 0, 8, 8, 0, 0, 8, 8, 16, 16, 0}, {32, 4, 9, 5, 0, 0, 9, 5, 9, 5, 0}};
    for (size_t i = 0; i < bodies.size(); ++i)
    {
        GDSprite vector;
        vector.name = "spr_art" + std::to_string(i);
        vector.extended = true;
        vector.kind = 1;
        vector.vectorVersion = vectorVersion;
        if (vectorVersion >= 8) vector.vectorEntries = {0, 1};
        vector.body = bodies[i];
        d.sprites.push_back(vector);
    }
    return d;
}

// The bitmap shape's header words (kind 2, id, encoding, size) of data before version 8.
void VecFillBitmapShape(TestVectorData& d, int32_t id, int32_t encoding, int32_t w, int32_t h,
                        const std::vector<std::vector<uint8_t>>& blocks)
{
    d.I32(2), d.I32(id), d.I32(encoding), d.I32(w), d.I32(h);
    size_t total = 0;
    for (size_t i = 0; i < 3; ++i)
    {
        const size_t n = i < blocks.size() ? blocks[i].size() : 0;
        d.U32(static_cast<uint32_t>(n));
        total += n;
    }
    for (const std::vector<uint8_t>& b : blocks)
        d.bytes.insert(d.bytes.end(), b.begin(), b.end());
    for (; total % 4; ++total)
        d.bytes.push_back(0);
}

// A mesh shape of one subshape whose one mesh (a triangle of 200 x 100 units) uses a bitmap
// fill of the bitmap with the id, fill kind 1 (clamp), identity matrix.
void VecFillBitmapFillShape(TestVectorData& d, int32_t id, int32_t bitmapId, int32_t version)
{
    d.I32(1), d.I32(id);
    for (int i = 0; i < 4; ++i)
        d.F32(0);
    d.U32(1), d.U32(1), d.U32(0), d.U32(1);
    d.I32(3), d.I32(1), d.I32(bitmapId);
    for (float m : {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f})
        d.F32(m);
    d.U32(0), d.U32(0), d.U32(0);
    d.MeshRecord({{0, 0, 200, 0, 0, 100}, {0, 1, 2}}, version);
}

// A version 6 body of two shapes: a 2 x 2 bitmap (id 5) of the encoding and blocks, and a mesh
// filled with it (id 6); one frame shows the mesh.
std::vector<uint8_t> VecFillBitmapBody(int32_t encoding, const std::vector<std::vector<uint8_t>>& blocks)
{
    TestVectorData d;
    d.Header(6);
    d.U32(2);
    VecFillBitmapShape(d, 5, encoding, 2, 2, blocks);
    VecFillBitmapFillShape(d, 6, 5, 6);
    d.Frames({{1}});
    return d.bytes;
}

// A JPEG split as its tables come apart from it: the quantisation tables between start and
// end markers, and the image without them.
void VecFillSplitJpeg(const std::vector<uint8_t>& jpeg, std::vector<uint8_t>* tables, std::vector<uint8_t>* image)
{
    *tables = {0xFF, 0xD8};
    *image = {0xFF, 0xD8};
    size_t at = 2;
    while (at + 4 <= jpeg.size() && jpeg[at + 1] != 0xDA)
    {
        const size_t length = 2 + (static_cast<size_t>(jpeg[at + 2]) << 8 | jpeg[at + 3]);
        std::vector<uint8_t>* to = jpeg[at + 1] == 0xDB ? tables : image;
        to->insert(to->end(), jpeg.begin() + static_cast<std::ptrdiff_t>(at),
                   jpeg.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
    }
    image->insert(image->end(), jpeg.begin() + static_cast<std::ptrdiff_t>(at), jpeg.end());
    tables->push_back(0xFF);
    tables->push_back(0xD9);
}

// Encoding 2's alpha block: the compressed length, then the zlib bytes of one alpha per pixel.
std::vector<uint8_t> VecFillAlphaBlock(const std::vector<uint8_t>& alpha)
{
    uLongf size = compressBound(alpha.size());
    std::vector<uint8_t> packed(size);
    EXPECT_EQ(compress(packed.data(), &size, alpha.data(), alpha.size()), Z_OK);
    packed.resize(size);
    std::vector<uint8_t> block(4);
    const uint32_t n = static_cast<uint32_t>(size);
    std::memcpy(block.data(), &n, 4);
    block.insert(block.end(), packed.begin(), packed.end());
    return block;
}

class VectorFillDraw : public RendererTest
{
  protected:
    void Load(const GameDataDescription& d)
    {
        Shader_RegisterBuiltins();
        VertexFormat_Register();
        VertexFormat_InstallHooks();
        GR_D3D_InstallTextureHooks();
        GR_Texture_InstallHooks();
        SpriteRuntime_InstallHooks();
        ASSERT_TRUE(game.Load(GameData_Write(d))) << console.Text();
        ASSERT_TRUE(Sprite_Exists(0));
        ASSERT_EQ(Sprite_Get(0)->kind, SPRITE_KIND_VECTOR);
        Function_Graphics_Register();
        Shader_RegisterBuiltins();
        GR_SetViewport(0, 0, 100, 100);
        GR_SetViewProjection(0, 0, 100, 100, 0);
        device.draws.clear();
    }
    void TearDown() override
    {
        Function_Graphics_ResetSwitches(); // the anti-aliasing switch and level back to their start
        VertexFormat_Reset();
        Function_Clear();
        Sprite_Release();
        SpriteHooks = SpriteServices();
        SpriteFileHooks = SpriteFileServices();
        GR_Texture_FreeAll();
        GR_D3D_TexturesReset();
        GR_Transform_Reset();
        RendererTest::TearDown();
        TestDisplay_Reset();
    }
    // draw_sprite_ext of the sprite, frame 0, at (0, 0), unscaled, white.
    static void DrawArt(int32_t sprite)
    {
        testbuiltins::CallBuiltin("draw_sprite_ext", {Real(sprite), Real(0), Real(0), Real(0), Real(1), Real(1), Real(0),
                                                      Real(0xFFFFFF), Real(1)});
    }
    static std::vector<uint8_t> TexturePixels(int32_t id, int32_t w, int32_t h)
    {
        DeviceTexture* t = GR_Texture_Get(id);
        if (!t) return {};
        GR_D3D_EnsureTexture(t, false, 0);
        std::unique_ptr<uint8_t[]> p(GR_Texture_GetPixels(t, 0, 0, w, h));
        if (!p) return {};
        return std::vector<uint8_t>(p.get(), p.get() + w * h * 4);
    }

    TestCode code;
    CapturedConsole console;
    TestGameData game;
    TestWorld world;
};
} // namespace

TEST_F(VectorFillDraw, CompressedBitmapsDecodeIntoTexturesThatTheirFillsScaleTo)
{
    // 2 x 2 images: JPEG of one grey 200 (lossy: near it), PNG and GIF exact.
    const std::vector<uint8_t> jpeg = TestImages_Jpeg(2, 2, 1, {200, 200, 200, 200});
    std::vector<uint8_t> tables, image;
    VecFillSplitJpeg(jpeg, &tables, &image);
    const std::vector<uint8_t> png =
        TestImages_PngRGBA(2, 2, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160});
    const std::vector<uint8_t> gif = TestImages_Gif(2, 2, {255, 0, 0, 0, 0, 255}, {{0, 0, 2, 2, {0, 1, 1, 0}}});
    struct Case
    {
        const char* what;
        int32_t encoding;
        std::vector<std::vector<uint8_t>> blocks;
        std::vector<uint8_t> pixels; // empty: a JPEG of grey 200, opaque unless `alpha`
        std::vector<uint8_t> alpha;
    };
    const Case cases[] = {
        {"JPEG with its tables in the third block", 0, {image, {}, tables}, {}, {}},
        {"JPEG", 1, {jpeg}, {}, {}},
        {"JPEG with an alpha block", 2, {jpeg, VecFillAlphaBlock({0, 85, 170, 255})}, {}, {0, 85, 170, 255}},
        {"PNG", 3, {png}, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160}, {}},
        {"GIF", 4, {gif}, {255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255, 255, 0, 0, 255}, {}},
    };
    std::vector<std::vector<uint8_t>> bodies;
    for (const Case& c : cases)
        bodies.push_back(VecFillBitmapBody(c.encoding, c.blocks));
    Load(VecFillGame(bodies, 6));
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(cases)); ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        const VectorShape& bitmap = Vector_Shapes(Sprite_Get(i))->shapes[0];
        ASSERT_GE(bitmap.texture, 0);
        EXPECT_EQ(bitmap.textureWidth, 2);
        EXPECT_EQ(bitmap.textureHeight, 2);
        const std::vector<uint8_t> pixels = TexturePixels(bitmap.texture, 2, 2);
        ASSERT_EQ(pixels.size(), 16u);
        if (!c.pixels.empty())
            EXPECT_EQ(pixels, c.pixels);
        else
            for (size_t i = 0; i < 4; ++i)
            {
                EXPECT_NEAR(pixels[4 * i], 200, 3) << i;
                EXPECT_EQ(pixels[4 * i + 3], c.alpha.empty() ? 255 : c.alpha[i]) << i;
            }

        // The fill's coordinates are the vertex over the texture's size.
        DrawArt(i);
        std::vector<GR_VertexTextured> v = DrawnVertices();
        ASSERT_EQ(v.size(), 3u);
        EXPECT_FLOAT_EQ(v[1].u, 100);
        EXPECT_FLOAT_EQ(v[1].x, 10);
        EXPECT_FLOAT_EQ(v[2].v, 50);
    }
}

TEST_F(VectorFillDraw, BitmapsThatDoNotDecodeGetNoTextureAndTheirFillsDrawUntextured)
{
    const std::vector<uint8_t> png = TestImages_PngRGBA(2, 2, std::vector<uint8_t>(16, 9));
    const std::vector<uint8_t> jpeg = TestImages_Jpeg(2, 2, 1, {1, 2, 3, 4});
    std::vector<uint8_t> tables, image;
    VecFillSplitJpeg(jpeg, &tables, &image);
    struct Case
    {
        const char* what;
        int32_t encoding;
        std::vector<std::vector<uint8_t>> blocks;
    };
    const Case cases[] = {
        {"a PNG cut short", 3, {std::vector<uint8_t>(png.begin(), png.begin() + 20)}},
        {"a GIF block holding a PNG", 4, {png}},
        {"an alpha block of fewer bytes than pixels", 2, {jpeg, VecFillAlphaBlock({1, 2, 3})}},
        {"an alpha length past its block", 2, {jpeg, {200, 0, 0, 0, 1, 2}}},
        {"a JPEG whose tables are missing", 0, {image, {}, {}}},
        {"an encoding above 9", 10, {png}},
    };
    std::vector<std::vector<uint8_t>> bodies;
    for (const Case& c : cases)
        bodies.push_back(VecFillBitmapBody(c.encoding, c.blocks));
    Load(VecFillGame(bodies, 6));
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(cases)); ++i)
    {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(Vector_Shapes(Sprite_Get(i))->shapes[0].texture, -1);
        DrawArt(i);
        const std::vector<GR_VertexTextured> v = DrawnVertices();
        ASSERT_EQ(v.size(), 3u);
        EXPECT_FLOAT_EQ(v[1].u, 0);
    }
}

TEST_F(VectorFillDraw, RawAndPaletteBitmapsDecodeOnlyWhenTheirBlockHoldsEveryPixel)
{
    // Blue, green, red, alpha as stored; the textures take them red first.
    std::vector<uint8_t> palette(1024, 0);
    const uint8_t entries[2][4] = {{3, 2, 1, 255}, {30, 20, 10, 128}};
    std::memcpy(palette.data(), entries, sizeof entries);
    std::vector<uint8_t> indexed = palette;
    for (uint8_t b : {0, 1, 7, 7, 1, 0, 7, 7}) // two rows of two indices, padded to 4
        indexed.push_back(b);
    struct Case
    {
        const char* what;
        int32_t encoding, width, height;
        std::vector<uint8_t> block;
        std::vector<uint8_t> pixels; // empty: no texture
    };
    const Case cases[] = {
        {"a raw 2 x 2 image",
         9,
         2,
         2,
         {3, 2, 1, 255, 6, 5, 4, 255, 9, 8, 7, 255, 12, 11, 10, 0},
         {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 0}},
        {"a 2 x 2 palette image",
         5,
         2,
         2,
         indexed,
         {1, 2, 3, 255, 10, 20, 30, 128, 10, 20, 30, 128, 1, 2, 3, 255}},
        {"a raw 16384 x 16384 image of 8 bytes", 9, 16384, 16384, {1, 2, 3, 4, 5, 6, 7, 8}, {}},
        {"a 16384 x 16384 palette image of its palette alone", 8, 16384, 16384, palette, {}},
    };
    std::vector<std::vector<uint8_t>> bodies;
    for (const Case& c : cases)
    {
        TestVectorData d;
        d.Header(6);
        d.U32(2);
        VecFillBitmapShape(d, 5, c.encoding, c.width, c.height, {c.block});
        VecFillBitmapFillShape(d, 6, 5, 6);
        d.Frames({{1}});
        bodies.push_back(d.bytes);
    }
    const GameDataDescription game = VecFillGame(bodies, 6);
#if PONDREL_TEST_ALLOCATIONS
    // The size words alone take no memory for pixels the block does not hold.
    bool hooked = false;
    const size_t largest = testallocations::LargestAllocationOf([&] { Load(game); }, &hooked);
    ASSERT_TRUE(hooked);
    EXPECT_LT(largest, size_t{64} << 20);
#else
    Load(game);
#endif
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(cases)); ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        const VectorShape& bitmap = Vector_Shapes(Sprite_Get(i))->shapes[0];
        if (c.pixels.empty())
        {
            EXPECT_EQ(bitmap.texture, -1);
            continue;
        }
        ASSERT_GE(bitmap.texture, 0);
        EXPECT_EQ(TexturePixels(bitmap.texture, 2, 2), c.pixels);
    }
}

TEST_F(VectorFillDraw, BitmapAndGradientFillsOnPageEntriesSampleTheirPlaceOnThePage)
{
    TestVectorData d;
    d.Header(8);
    d.U32(2);
    d.I32(2), d.I32(5), d.I32(3), d.I32(16), d.I32(16), d.I32(0); // a bitmap on fill entry 0
    d.I32(1), d.I32(6);
    for (int i = 0; i < 4; ++i)
        d.F32(0);
    d.U32(1), d.U32(2), d.U32(0), d.U32(2);
    d.I32(3), d.I32(0), d.I32(5); // bitmap fill, kind 0 (repeat)
    for (float m : {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f})
        d.F32(m);
    d.U32(0), d.U32(0), d.U32(0);
    d.I32(2), d.I32(0), d.I32(1); // linear gradient on fill entry 1
    for (float m : {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f})
        d.F32(m);
    d.U32(0), d.U32(0), d.U32(0);
    d.U32(2), d.I32(0), d.U32(0xFF0000FFu), d.I32(255), d.U32(0xFFFF0000u);
    d.MeshRecord({{0, 0, 10, 4, 0, 8}, {0, 1, 2}}, 8, 0);
    d.MeshRecord({{0, 0, 10, 4, 0, 8}, {0, 1, 2}}, 8, 1);
    d.Frames({{1}});
    Load(VecFillGame({d.bytes}, 8));
    const CSprite* sprite = Sprite_Get(0);
    ASSERT_EQ(sprite->fillEntryCount, 2);
    EXPECT_EQ(Vector_Shapes(sprite)->shapes[0].texture, -1); // the page holds it

    DrawArt(0);
    std::vector<GR_VertexTextured> v = DrawnVertices();
    ASSERT_EQ(v.size(), 6u);
    // Bitmap: (vertex + source position / (8 / 16)) x (8 / 16) / page size.
    EXPECT_FLOAT_EQ(v[0].u, 0.25f);
    EXPECT_FLOAT_EQ(v[0].v, 0.0f);
    EXPECT_FLOAT_EQ(v[1].u, 0.328125f);
    EXPECT_FLOAT_EQ(v[1].v, 0.125f);
    // Gradient: (vertex / 32768 + 0.5) x (source size - 1) / page size + source position / page size.
    EXPECT_FLOAT_EQ(v[3].u, 0.5625f);
    EXPECT_FLOAT_EQ(v[3].v, 0.375f);
    EXPECT_EQ(v[3].colour, 0xFEFEFEFEu); // white through the draw colour

    // Without the page's texture both meshes are skipped.
    GR_Texture_Free(sprite->fillEntries[0]->tp);
    DrawArt(0);
    EXPECT_TRUE(DrawnVertices().empty());
}

TEST_F(VectorFillDraw, FringesMoveTheirOuterVerticesAboutOnePixelAndFadeThemOut)
{
    // A triangle of 10 x 10 pixels with a fringe along its long side: the two inner corners
    // stay, the outer two move along x and y.
    const TestVectorData::Mesh body{{0, 0, 200, 0, 0, 200}, {0, 1, 2}};
    const TestVectorData::Mesh fringe{{200, 0, 0, 200, 200, 0, 0, 200}, {0, 1, 2, 1, 3, 2}};
    const std::vector<float> directions = {0, 0, 0, 0, 1, 0, 0, 1};
    TestVectorData d;
    d.Header(6);
    d.U32(3);
    d.I32(1), d.I32(1);
    for (int i = 0; i < 4; ++i)
        d.F32(0);
    d.U32(1), d.U32(1), d.U32(0), d.U32(1), d.I32(1), d.U32(0xFF00FF00u);
    d.FringedMeshRecord(body, fringe, directions);
    // Shape 2: a fringe of 65537 vertices is too large; with fringes on its whole mesh is left
    // out, inside and fringe.
    d.I32(1), d.I32(2);
    for (int i = 0; i < 4; ++i)
        d.F32(0);
    d.U32(1), d.U32(1), d.U32(0), d.U32(1), d.I32(1), d.U32(0xFF00FF00u);
    d.FringedMeshRecord(body, {std::vector<float>(2 * 65537, 0.0f), {0, 1, 2}}, {});
    // Shape 3: a direction list of one value per fringe vertex, not a pair.
    d.I32(1), d.I32(3);
    for (int i = 0; i < 4; ++i)
        d.F32(0);
    d.U32(1), d.U32(1), d.U32(0), d.U32(1), d.I32(1), d.U32(0xFF00FF00u);
    d.FringedMeshRecord(body, fringe, {0, 0, 1, 0});
    d.Frames({{0}, {1}, {2}});
    Load(VecFillGame({d.bytes}, 6));

    DrawArt(0);
    EXPECT_EQ(DrawnVertices().size(), 3u); // fringes off by default

    testbuiltins::CallBuiltin("draw_enable_swf_aa", {Real(1)});
    // A vector unit is 0.05 of a pixel on this 100 x 100 view: the width is 20 units.
    for (double level : {1.0, 0.5})
    {
        SCOPED_TRACE(level);
        testbuiltins::CallBuiltin("draw_set_swf_aa_level", {Real(level)});
        DrawArt(0);
        const std::vector<GR_VertexTextured> v = DrawnVertices();
        ASSERT_EQ(v.size(), 9u);
        EXPECT_FLOAT_EQ(v[3].x, 10);   // inner corner
        EXPECT_EQ(v[3].colour, 0xFE00FE00u);
        EXPECT_FLOAT_EQ(v[5].x, static_cast<float>(10 + level)); // outer: moved out
        EXPECT_FLOAT_EQ(v[5].y, 0);
        EXPECT_EQ(v[5].colour, 0x0000FE00u); // faded to alpha 0
        EXPECT_FLOAT_EQ(v[7].y, static_cast<float>(10 + level));
        EXPECT_EQ(v[7].colour, 0x0000FE00u);
    }

    CapturedConsole aaConsole;
    testbuiltins::CallBuiltin("draw_sprite_ext",
                              {Real(0), Real(1), Real(0), Real(0), Real(1), Real(1), Real(0), Real(0xFFFFFF), Real(1)});
    EXPECT_TRUE(DrawnVertices().empty());
    EXPECT_EQ(aaConsole.Text(), "SWF subshape has too many aa verts!!"); // to the byte, no line end
    // Directions that are not one pair per fringe vertex leave the fringe as it is stored.
    testbuiltins::CallBuiltin("draw_sprite_ext",
                              {Real(0), Real(2), Real(0), Real(0), Real(1), Real(1), Real(0), Real(0xFFFFFF), Real(1)});
    const std::vector<GR_VertexTextured> stored = DrawnVertices();
    ASSERT_EQ(stored.size(), 9u);
    EXPECT_FLOAT_EQ(stored[5].x, 10);
    EXPECT_EQ(stored[5].colour, 0xFE00FE00u);
    // With fringes off the same mesh draws its inside and prints nothing.
    testbuiltins::CallBuiltin("draw_enable_swf_aa", {Real(0)});
    CapturedConsole offConsole;
    testbuiltins::CallBuiltin("draw_sprite_ext",
                              {Real(0), Real(1), Real(0), Real(0), Real(1), Real(1), Real(0), Real(0xFFFFFF), Real(1)});
    EXPECT_EQ(DrawnVertices().size(), 3u);
    EXPECT_EQ(offConsole.Text(), "");
}

TEST_F(VectorFillDraw, UnderAGameShaderSolidFillsSampleTheTopLeftTexelOfTheFirstPageEntry)
{
    GDShader shader;
    shader.name = "shd_plain";
    shader.type = 2;
    shader.vertex.buffers = {{"vs_cb0", 0, 16}};
    shader.vertex.inputs = {{"POSITION", 0}, {"COLOR", 0}, {"TEXCOORD", 0}};
    shader.vertex.code = "#version 330 core\nvoid main() {}\n";
    shader.pixel.samplers = {{"pn_BaseTexture", 2}};
    shader.pixel.code = shader.vertex.code;
    TestVectorData d;
    d.Header(8);
    d.U32(1);
    d.SolidShape(1, 0xFF00FF00u, {TestVector_Triangle(20, 20)}, 8);
    d.Frames({{0}});
    GameDataDescription description = VecFillGame({d.bytes}, 8);
    description.shaders = {shader};
    Load(description);

    DrawArt(0);
    std::vector<GR_VertexTextured> v = DrawnVertices();
    ASSERT_EQ(v.size(), 3u);
    EXPECT_FLOAT_EQ(v[1].u, 0); // untextured without a shader

    testbuiltins::CallBuiltin("shader_set", {Real(0)});
    DrawArt(0);
    v = DrawnVertices();
    testbuiltins::CallBuiltin("shader_reset", {});
    ASSERT_EQ(v.size(), 3u);
    for (const GR_VertexTextured& vertex : v)
    {
        // The centre of texel (16, 0) of the 64 x 16 page: entry 0's source position.
        EXPECT_FLOAT_EQ(vertex.u, 16.5f / 64);
        EXPECT_FLOAT_EQ(vertex.v, 0.5f / 16);
    }
    EXPECT_EQ(v[0].colour, 0xFE00FE00u);
}
