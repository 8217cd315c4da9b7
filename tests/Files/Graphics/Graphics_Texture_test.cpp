// The textured-quad writers on the null device: corners, texture coordinates, colours, the
// rotation thresholds, trimming, tiling, and the handle numbers scripts hold for page entries.
#include "Files/Graphics/Graphics_Texture.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "Files/Graphics/Graphics_Support.h"
#include "Files/Graphics_API/Graphics_Matrix.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Pondrel.h"
#include "tests/Files/Graphics_API/RendererFixture.h"

namespace
{
DeviceTexture* FakeTexture(int n) { return reinterpret_cast<DeviceTexture*>(static_cast<uintptr_t>(0x1000 * n)); }

class Quads : public RendererTest
{
  protected:
    void TearDown() override
    {
        GR_Quad_Reset();
        GR_Quad_SetDrawAlphaSource(nullptr);
        GR_Texture_ClearTable();
        Runner.version2Data = false;
        Cameras_Reset();
        RendererTest::TearDown();
    }

    // A texture of the given image size, stored at that size.
    static int32_t Texture(int32_t w, int32_t h, int n = 1) { return GR_Texture_Register(FakeTexture(n), w, h); }

    // Every vertex drawn since the last call, in order (fans as the triangles drawn).
    std::vector<GR_VertexTextured> Drawn()
    {
        GR_Batch_Flush();
        std::vector<GR_VertexTextured> out;
        for (const RecordedDraw& d : device.draws)
        {
            size_t n = d.vertices.size() / sizeof(GR_VertexTextured);
            size_t at = out.size();
            out.resize(at + n);
            std::memcpy(out.data() + at, d.vertices.data(), n * sizeof(GR_VertexTextured));
        }
        draws = device.draws.size();
        device.draws.clear();
        return out;
    }

    static void ExpectVertex(const GR_VertexTextured& v, float x, float y, float u, float vv, const char* what)
    {
        EXPECT_FLOAT_EQ(v.x, x) << what;
        EXPECT_FLOAT_EQ(v.y, y) << what;
        EXPECT_FLOAT_EQ(v.u, u) << what;
        EXPECT_FLOAT_EQ(v.v, vv) << what;
    }

    size_t draws = 0;
};

// Source (32, 0) 10 x 10 on a 64 x 64 page, trimmed image at (3, 0) of a 16 x 16 frame.
TexturePageEntry Entry(int32_t page)
{
    return TexturePageEntry{32, 0, 10, 10, 3, 0, 10, 10, 16, 16, static_cast<int16_t>(page)};
}

TEST_F(Quads, TextureOfWidthZeroIsDrawnAndKeptAsEightByEight)
{
    int32_t id = Texture(0, 0);
    ASSERT_TRUE(GR_Texture_DrawExt(id, 0, 0, 10, 20, 1, 1, 0, 0xFFFFFF, 1));
    std::vector<GR_VertexTextured> v = Drawn();
    ASSERT_EQ(v.size(), 6u);
    ExpectVertex(v[0], 10, 20, 0, 0, "TL");
    ExpectVertex(v[1], 18, 20, 1, 0, "TR");
    ExpectVertex(v[2], 18, 28, 1, 1, "BR");
    ExpectVertex(v[4], 10, 28, 0, 1, "BL");
    EXPECT_EQ(v[0].colour, 0xFFFFFFFFu);
    const CTexture* t = GR_Texture_GetEntry(id);
    EXPECT_EQ(t->width, 8);
    EXPECT_EQ(t->height, 8);
    EXPECT_FLOAT_EQ(t->reciprocalWidth, 0.125f);
}

// Vertex order TL, TR, BR, BR, BL, TL; origin and scale place the corners, the page entry's
// trimmed offset moves them, and its source rectangle gives the texture coordinates.
TEST_F(Quads, ExtWritersPlaceCornersFromOriginScaleAndTrim)
{
    int32_t id = Texture(64, 32);
    ASSERT_TRUE(GR_Texture_DrawExt(id, 4, 2, 100, 50, 2, 3, 0, 0x0000FF, 0.5f));
    TexturePageEntry e = Entry(id);
    ASSERT_TRUE(GR_PageEntry_DrawExt(&e, 8, 8, 100, 50, 2, 1, 0, 0x0000FF, 0.5f));
    std::vector<GR_VertexTextured> v = Drawn();
    ASSERT_EQ(v.size(), 12u);
    ExpectVertex(v[0], 92, 44, 0, 0, "texture TL");
    ExpectVertex(v[2], 220, 140, 1, 1, "texture BR");
    EXPECT_EQ(0, std::memcmp(&v[2], &v[3], sizeof v[2]));
    EXPECT_EQ(0, std::memcmp(&v[0], &v[5], sizeof v[0]));
    // left = -(8 - 3) * 2, top = -(8 - 0) * 1; 10 x 10 scaled by 2 and 1.
    ExpectVertex(v[6], 90, 42, 0.5f, 0, "entry TL");
    ExpectVertex(v[7], 110, 42, 42.0f / 64, 0, "entry TR");
    ExpectVertex(v[8], 110, 52, 42.0f / 64, 10.0f / 32, "entry BR");
    ExpectVertex(v[10], 90, 52, 0.5f, 10.0f / 32, "entry BL");
    EXPECT_EQ(v[0].colour, 0x7F0000FFu);
    EXPECT_EQ(v[6].colour, 0x7F0000FFu);
    EXPECT_EQ(draws, 1u);
}

// |angle| of 0.0005 stays axis-aligned in the 0.001 writers and rotates in the two general
// writers; 0.001 rotates in all. The top-right corner of a quad at the pivot shows it.
TEST_F(Quads, RotationThresholdsPerWriter)
{
    int32_t id = Texture(10, 10);
    TexturePageEntry e{0, 0, 10, 10, 0, 0, 10, 10, 10, 10, static_cast<int16_t>(id)};
    struct Case
    {
        const char* name;
        std::function<bool(float)> draw;
        bool rotatesAtHalfThreshold;
    };
    const Case cases[] = {
        {"texture ext", [&](float a) { return GR_Texture_DrawExt(id, 0, 0, 0, 0, 1, 1, a, 0xFFFFFF, 1); }, false},
        {"entry ext", [&](float a) { return GR_PageEntry_DrawExt(&e, 0, 0, 0, 0, 1, 1, a, 0xFFFFFF, 1); }, false},
        {"texture part", [&](float a) { return GR_Texture_DrawPart(id, 0, 0, 10, 10, 0, 0, 1, 1, a, 0xFFFFFF, 1); },
         false},
        {"entry part", [&](float a) { return GR_PageEntry_DrawPart(&e, 0, 0, 10, 10, 0, 0, 1, 1, a, 0xFFFFFF, 1); },
         false},
        {"texture general",
         [&](float a) { return GR_Texture_DrawGeneral(id, 0, 0, 10, 10, 0, 0, 1, 1, a, 0, 0, 0, 0, 1); }, true},
        {"entry general",
         [&](float a) { return GR_PageEntry_DrawGeneral(&e, 0, 0, 10, 10, 0, 0, 1, 1, a, 0, 0, 0, 0, 1); }, true},
    };
    for (const Case& c : cases)
    {
        for (float angle : {0.0005f, 0.001f})
        {
            ASSERT_TRUE(c.draw(angle)) << c.name;
            std::vector<GR_VertexTextured> v = Drawn();
            ASSERT_EQ(v.size(), 6u) << c.name;
            bool rotated = v[1].y != 0.0f;
            EXPECT_EQ(rotated, angle >= 0.001f || c.rotatesAtHalfThreshold) << c.name << " at " << angle;
            if (rotated)
            {
                EXPECT_FLOAT_EQ(v[1].x, 10.0f * std::cos(angle)) << c.name;
                EXPECT_FLOAT_EQ(v[1].y, -10.0f * std::sin(angle)) << c.name;
            }
        }
    }
}

// A part starting left of the trimmed image: the cut-off pixels shorten it and move the pivot
// right by their scaled amount truncated to whole pixels; the right and bottom edges are
// clipped to the trimmed image; a part wholly outside draws nothing and succeeds.
TEST_F(Quads, EntryPartIsClippedToTheTrimmedImage)
{
    int32_t id = Texture(64, 64);
    TexturePageEntry e = Entry(id);
    ASSERT_TRUE(GR_PageEntry_DrawPart(&e, 0, 0, 8, 20, 100, 50, 1.5f, 1, 0, 0xFFFFFF, 1));
    std::vector<GR_VertexTextured> v = Drawn();
    ASSERT_EQ(v.size(), 6u);
    // 3 pixels cut: x moves by trunc(4.5) = 4, width 5 scaled by 1.5; height clipped to 10.
    ExpectVertex(v[0], 104, 50, 0.5f, 0, "TL");
    ExpectVertex(v[1], 111.5f, 50, 37.0f / 64, 0, "TR");
    ExpectVertex(v[2], 104, 60, 0.5f, 10.0f / 64, "BL");
    EXPECT_EQ(0, std::memcmp(&v[1], &v[3], sizeof v[1]));
    ExpectVertex(v[4], 111.5f, 60, 37.0f / 64, 10.0f / 64, "BR");
    EXPECT_EQ(0, std::memcmp(&v[2], &v[5], sizeof v[2]));

    ASSERT_TRUE(GR_PageEntry_DrawPart(&e, 14, 0, 5, 5, 0, 0, 1, 1, 0, 0xFFFFFF, 1));
    EXPECT_EQ(GR_Batch_Info().count, 0);
}

// The general entry writer clips left and top, draws min(target, part) unscaled from the
// source, with the alpha rounded (0.5 gives 128) and each corner's own colour.
TEST_F(Quads, EntryGeneralClipsLeftAndTopAndKeepsCornerColours)
{
    int32_t id = Texture(64, 64);
    TexturePageEntry e{32, 0, 12, 12, 2, 0, 6, 6, 16, 16, static_cast<int16_t>(id)};
    ASSERT_TRUE(GR_PageEntry_DrawGeneral(&e, 0, 0, 10, 4, 0, 0, 1, 1, 0, 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 0.5f));
    std::vector<GR_VertexTextured> v = Drawn();
    ASSERT_EQ(v.size(), 6u);
    ExpectVertex(v[0], 2, 0, 0.5f, 0, "TL");
    ExpectVertex(v[1], 8, 0, 38.0f / 64, 0, "TR");
    ExpectVertex(v[2], 8, 4, 38.0f / 64, 4.0f / 64, "BR");
    ExpectVertex(v[4], 2, 4, 0.5f, 4.0f / 64, "BL");
    EXPECT_EQ(v[0].colour, 0x800000FFu);
    EXPECT_EQ(v[1].colour, 0x8000FF00u);
    EXPECT_EQ(v[2].colour, 0x80FF0000u);
    EXPECT_EQ(v[4].colour, 0x80FFFFFFu);
}

// Alpha bytes: truncated in the plain and ext writers, rounded to even in the general entry
// and tiled texture writers; both clamped.
TEST_F(Quads, AlphaIsTruncatedOrRoundedPerWriter)
{
    int32_t id = Texture(4, 4);
    TexturePageEntry e{0, 0, 4, 4, 0, 0, 4, 4, 4, 4, static_cast<int16_t>(id)};
    struct Case
    {
        float alpha;
        uint32_t truncated, rounded;
    };
    const Case cases[] = {{0.5f, 127, 128}, {0.999f, 254, 255}, {2.0f, 255, 255}, {-1.0f, 0, 0}, {NAN, 0, 0}};
    for (const Case& c : cases)
    {
        ASSERT_TRUE(GR_Texture_DrawExt(id, 0, 0, 0, 0, 1, 1, 0, 0x123456, c.alpha));
        ASSERT_TRUE(GR_PageEntry_DrawGeneral(&e, 0, 0, 4, 4, 0, 0, 1, 1, 0, 0x123456, 0, 0, 0, c.alpha));
        ASSERT_TRUE(GR_Texture_DrawTiled(id, 0, 0, 0, 0, 1, 1, false, false, 0, 0, 4, 4, 0x123456, c.alpha));
        std::vector<GR_VertexTextured> v = Drawn();
        ASSERT_EQ(v.size(), 18u);
        EXPECT_EQ(v[0].colour, c.truncated << 24 | 0x123456u) << c.alpha;
        EXPECT_EQ(v[6].colour, c.rounded << 24 | 0x123456u) << c.alpha;
        EXPECT_EQ(v[12].colour, c.rounded << 24 | 0x123456u) << c.alpha;
    }
}

// With corner ids on, the corners of a white quad differ only in bit 0 of red and of blue;
// white's corner words are kept until the alpha moves by more than 0.0001.
TEST_F(Quads, CornerIdsNumberTheCornersAndWhiteIsCached)
{
    int32_t id = Texture(16, 16);
    TexturePageEntry e = Entry(id);
    GR_Quad_SetCornerIds(true);
    ASSERT_TRUE(GR_PageEntry_DrawExt(&e, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1));
    std::vector<GR_VertexTextured> v = Drawn();
    ASSERT_EQ(v.size(), 6u);
    const uint32_t corners[4] = {v[0].colour, v[1].colour, v[2].colour, v[4].colour};
    EXPECT_EQ(corners[0], 0xFFFEFFFEu);
    EXPECT_EQ(corners[1], 0xFFFEFFFFu);
    EXPECT_EQ(corners[2], 0xFFFFFFFEu);
    EXPECT_EQ(corners[3], 0xFFFFFFFFu);
    for (uint32_t c : corners) EXPECT_EQ((c ^ corners[0]) & ~0x10001u, 0u);

    GR_Quad_SetCornerIds(false);
    uint32_t out[4];
    GR_CornerColours(0xFFFFFF, 0.99995f, out); // within the cache's tolerance: still opaque
    EXPECT_EQ(out[0], 0xFFFFFFFFu);
    GR_CornerColours(0x00FFFF, 0.99995f, out); // not white: computed, 254.98 truncated
    EXPECT_EQ(out[0], 0xFE00FFFFu);
    GR_CornerColours(0xFFFFFF, 0.5f, out);
    EXPECT_EQ(out[3], 0x7FFFFFFFu);

    // The corner words made again at that alpha number their corners too, and a white quad
    // drawn opaque again after it is opaque.
    GR_Quad_SetCornerIds(true);
    ASSERT_TRUE(GR_PageEntry_DrawExt(&e, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 0.5f));
    ASSERT_TRUE(GR_PageEntry_DrawExt(&e, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1));
    v = Drawn();
    ASSERT_EQ(v.size(), 12u);
    EXPECT_EQ(v[0].colour, 0x7FFEFFFEu);
    EXPECT_EQ(v[1].colour, 0x7FFEFFFFu);
    EXPECT_EQ(v[2].colour, 0x7FFFFFFEu);
    EXPECT_EQ(v[4].colour, 0x7FFFFFFFu);
    EXPECT_EQ(v[6].colour, 0xFFFEFFFEu);
    EXPECT_EQ(v[10].colour, 0xFFFFFFFFu);

    // A part drawn with its four corner colours numbers its corners the same way.
    ASSERT_TRUE(GR_PageEntry_DrawGeneral(&e, 2, 2, 8, 8, 0, 0, 1, 1, 0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 1));
    v = Drawn();
    ASSERT_EQ(v.size(), 6u);
    std::vector<uint32_t> general;
    for (const GR_VertexTextured& p : v) general.push_back(p.colour);
    std::sort(general.begin(), general.end());
    general.erase(std::unique(general.begin(), general.end()), general.end());
    EXPECT_EQ(general, (std::vector<uint32_t>{0xFFFEFFFEu, 0xFFFEFFFFu, 0xFFFFFFFEu, 0xFFFFFFFFu}));
}

// The plain writers draw at the target offset with the target size (0 stored back as 1, in
// our own entry), white with the draw alpha.
TEST_F(Quads, PlainWritersUseTheDrawAlphaAndTheTargetOffset)
{
    GR_Quad_SetDrawAlphaSource([] { return 0.5f; });
    int32_t id = Texture(64, 64);
    TexturePageEntry e = Entry(id);
    e.cropHeight = 0;
    ASSERT_TRUE(GR_PageEntry_Draw(&e, 10, 20));
    EXPECT_EQ(e.cropHeight, 1);
    ASSERT_TRUE(GR_Texture_Draw(id, 1, 2));
    std::vector<GR_VertexTextured> v = Drawn();
    ASSERT_EQ(v.size(), 12u);
    ExpectVertex(v[0], 13, 20, 0.5f, 0, "entry TL");
    ExpectVertex(v[2], 23, 21, 42.0f / 64, 10.0f / 64, "entry BR");
    EXPECT_EQ(v[0].colour, 0x7FFFFFFFu);
    ExpectVertex(v[8], 65, 66, 1, 1, "texture BR");
    EXPECT_EQ(v[8].colour, 0x7FFFFFFFu);
}

// Four free corners take the whole source rectangle.
TEST_F(Quads, PosMapsTheEntryOntoFourCorners)
{
    int32_t id = Texture(64, 64);
    TexturePageEntry e = Entry(id);
    ASSERT_TRUE(GR_PageEntry_DrawPos(&e, 0, 0, 10, 1, 12, 9, -1, 8, 0xFFFFFF, 1));
    std::vector<GR_VertexTextured> v = Drawn();
    ASSERT_EQ(v.size(), 6u);
    ExpectVertex(v[0], 0, 0, 0.5f, 0, "TL");
    ExpectVertex(v[1], 10, 1, 42.0f / 64, 0, "TR");
    ExpectVertex(v[3], 12, 9, 42.0f / 64, 10.0f / 64, "BR");
    ExpectVertex(v[4], -1, 8, 0.5f, 10.0f / 64, "BL");
}

// Tiles of a texture start at the tiling phase of x left of the region and cover it; each
// tile is its own draw; a tile size below one pixel draws nothing and fails.
TEST_F(Quads, TiledTextureCoversTheRegionTileByTile)
{
    int32_t id = Texture(10, 10);
    ASSERT_TRUE(GR_Texture_DrawTiled(id, 1, 0, 3, 0, 1, 1, true, false, 0, 0, 25, 25, 0xFFFFFF, 1));
    std::vector<GR_VertexTextured> v = Drawn();
    EXPECT_EQ(draws, 4u); // columns at -7, 3, 13, 23; one row
    ASSERT_EQ(v.size(), 24u);
    ExpectVertex(v[0], -8, 0, 0, 0, "first tile TL");
    ExpectVertex(v[1], 2, 0, 1, 0, "first tile TR");
    ExpectVertex(v[2], 2, 10, 1, 1, "first tile BR");
    ExpectVertex(v[18], 22, 0, 0, 0, "last tile TL");

    EXPECT_FALSE(GR_Texture_DrawTiled(id, 0, 0, 0, 0, 0.05f, 1, true, true, 0, 0, 25, 25, 0xFFFFFF, 1));
    EXPECT_EQ(GR_Batch_Info().count, 0);

    // A region far from x starts at the tile that reaches into it, in the same phase.
    ASSERT_TRUE(GR_Texture_DrawTiled(id, 0, 0, 3, 0, 1, 1, true, false, 1e6f + 5, 0, 10, 10, 0xFFFFFF, 1));
    v = Drawn();
    ASSERT_EQ(v.size(), 12u);
    EXPECT_FLOAT_EQ(v[0].x, 1e6f + 3);
    EXPECT_FLOAT_EQ(v[6].x, 1e6f + 13);

    // One-pixel tiles over a huge region stop at 4096 per direction.
    int32_t pixel = Texture(1, 1, 2);
    ASSERT_TRUE(GR_Texture_DrawTiled(pixel, 0, 0, 0, 0, 1, 1, true, false, 0, 0, 1e9f, 1, 0xFFFFFF, 1));
    EXPECT_EQ(Drawn().size(), 4096u * 6u);
}

// A tiled page entry fills the view area (plus a tile each side) in one batch; under a camera
// that is not flat in version-2 data it is drawn once, untiled.
TEST_F(Quads, TiledEntryFillsTheViewUnlessTheCameraIs3D)
{
    int32_t id = Texture(16, 16);
    TexturePageEntry e{0, 0, 16, 16, 0, 0, 16, 16, 16, 16, static_cast<int16_t>(id)};
    GR_SetViewArea(0, 0, 64, 64, 0);
    const GR_ViewArea& area = GR_GetViewArea();
    ASSERT_EQ(area.right - area.left, 64);

    CCamera* camera = g_CameraManager.CreateCamera();
    Matrix4 perspective;
    Matrix_BuildPerspective(perspective, 1.0f, -1.0f, 1.0f, 32000.0f);
    camera->SetProjMat(perspective);
    ASSERT_FALSE(camera->Is2D());
    g_CameraManager.SetActive(camera->GetID());

    struct Case
    {
        bool version2;
        size_t vertices;
    };
    // (64 + 15) / 16 + 2 = 6.9: 6 columns and 6 rows.
    for (const Case& c : {Case{false, 6u * 36u}, Case{true, 6u}})
    {
        Runner.version2Data = c.version2;
        ASSERT_TRUE(GR_PageEntry_DrawTiled(&e, 0, 0, 5, 5, 1, 1, true, true, 0, 0, 0, 0, 0xFFFFFF, 1));
        std::vector<GR_VertexTextured> v = Drawn();
        ASSERT_EQ(v.size(), c.vertices) << c.version2;
        EXPECT_EQ(draws, 1u);
        if (c.version2)
        {
            ExpectVertex(v[0], 5, 5, 0, 0, "untiled TL");
            continue;
        }
        // The first tile starts one step left of the phase of x: fmod(5, 16) - 16 = -11;
        // per tile BL, TL, TR, TR, BR, BL.
        ExpectVertex(v[0], -11, 5, 0, 1, "first tile BL");
        ExpectVertex(v[1], -11, -11, 0, 0, "first tile TL");
        ExpectVertex(v[4], 5, 5, 1, 1, "first tile BR");
        ExpectVertex(v[7], 5, -11, 0, 0, "second column TL");
        ExpectVertex(v[6 * 6 + 1], -11, 5, 0, 0, "second row TL");
    }
    EXPECT_FALSE(GR_PageEntry_DrawTiled(&e, 0, 0, 5, 5, 0.00005f, 1, true, true, 0, 0, 0, 0, 0xFFFFFF, 1));
    EXPECT_FALSE(GR_PageEntry_DrawTiled(nullptr, 0, 0, 5, 5, 1, 1, true, true, 0, 0, 0, 0, 0xFFFFFF, 1));

    // Tiled one way only: one row at y across the view, or one column at x down it.
    Runner.version2Data = false;
    for (const bool across : {true, false})
    {
        SCOPED_TRACE(across ? "across" : "down");
        ASSERT_TRUE(GR_PageEntry_DrawTiled(&e, 0, 0, 5, 5, 1, 1, across, !across, 0, 0, 0, 0, 0xFFFFFF, 1));
        std::vector<GR_VertexTextured> v = Drawn();
        ASSERT_EQ(v.size(), 6u * 6u);
        for (int tile = 0; tile < 6; ++tile)
        {
            const GR_VertexTextured& topLeft = v[static_cast<size_t>(tile) * 6 + 1];
            const float along = -11.0f + 16.0f * static_cast<float>(tile);
            EXPECT_EQ(topLeft.x, across ? along : 5.0f) << tile;
            EXPECT_EQ(topLeft.y, across ? 5.0f : along) << tile;
        }
    }
}

// Both tilers bound columns times rows together: a one-pixel surface tiled over 640 x 480 and
// a sprite at scale 0.0001 over a 320 x 240 view stop at 262,144 tiles (whole rows, from the
// top), where the per-direction caps alone would let 4096 x 4096 through; a call under the
// bound draws every tile.
TEST_F(Quads, TilersBoundColumnsTimesRowsTogether)
{
    constexpr size_t kCap = 262144;
    int32_t pixel = Texture(1, 1, 2);
    struct TextureCase
    {
        float regionWidth, regionHeight;
        size_t tiles;
    };
    const TextureCase textureCases[] = {
        {640, 400, 640u * 400u},          // under the bound: all of them
        {640, 480, 640u * (kCap / 640u)}, // 409 whole rows of 640
        {1e9f, 1e9f, kCap},               // 4096 columns, 64 rows
    };
    for (const TextureCase& c : textureCases)
    {
        ASSERT_TRUE(GR_Texture_DrawTiled(pixel, 0, 0, 0, 0, 1, 1, true, true, 0, 0, c.regionWidth,
                                         c.regionHeight, 0xFFFFFF, 1));
        std::vector<GR_VertexTextured> v = Drawn();
        ASSERT_EQ(v.size(), c.tiles * 6u) << c.regionWidth << " x " << c.regionHeight;
        EXPECT_EQ(draws, c.tiles);
        // Rows are whole: the last tile is in the last column.
        EXPECT_FLOAT_EQ(v.back().x, std::min(c.regionWidth, 4096.0f) - 1) << c.regionWidth;
    }

    int32_t id = Texture(16, 16);
    TexturePageEntry e{0, 0, 16, 16, 0, 0, 16, 16, 16, 16, static_cast<int16_t>(id)};
    struct EntryCase
    {
        int32_t viewWidth, viewHeight;
        float scale;
        size_t tiles;
    };
    const EntryCase entryCases[] = {
        {320, 240, 1.0f, 22u * 17u},               // (320 + 15) / 16 + 2 by (240 + 15) / 16 + 2
        {320, 240, 0.0001f, kCap},                 // 4096 columns and 64 rows, not 4096 of each
        {640, 480, 0.0625f, 642u * (kCap / 642u)}, // one-pixel steps: 642 by 482, 408 rows kept
    };
    for (const EntryCase& c : entryCases)
    {
        GR_SetViewArea(0, 0, static_cast<float>(c.viewWidth), static_cast<float>(c.viewHeight), 0);
        ASSERT_TRUE(
            GR_PageEntry_DrawTiled(&e, 0, 0, 0, 0, c.scale, c.scale, true, true, 0, 0, 0, 0, 0xFFFFFF, 1));
        EXPECT_EQ(Drawn().size(), c.tiles * 6u) << c.scale;
    }
}

// A missing texture, a null entry and an entry whose page was freed write nothing.
TEST_F(Quads, UnusableTexturesAndEntriesFailAndLeaveTheBatchAlone)
{
    int32_t id = Texture(8, 8);
    TexturePageEntry e = Entry(id);
    GR_Texture_Free(id);
    const std::function<bool()> draws[] = {
        [&] { return GR_Texture_DrawExt(id, 0, 0, 0, 0, 1, 1, 0, 0, 1); },
        [&] { return GR_Texture_DrawExt(-1, 0, 0, 0, 0, 1, 1, 0, 0, 1); },
        [&] { return GR_Texture_Draw(99, 0, 0); },
        [&] { return GR_Texture_DrawPart(id, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1); },
        [&] { return GR_Texture_DrawGeneral(id, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1); },
        [&] { return GR_Texture_DrawTiled(id, 0, 0, 0, 0, 1, 1, true, true, 0, 0, 9, 9, 0, 1); },
        [&] { return GR_PageEntry_DrawExt(&e, 0, 0, 0, 0, 1, 1, 0, 0, 1); },
        [&] { return GR_PageEntry_DrawExt(nullptr, 0, 0, 0, 0, 1, 1, 0, 0, 1); },
        [&] { return GR_PageEntry_Draw(&e, 0, 0); },
        [&] { return GR_PageEntry_DrawPart(&e, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1); },
        [&] { return GR_PageEntry_DrawGeneral(&e, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1); },
        [&] { return GR_PageEntry_DrawPos(&e, 0, 0, 1, 0, 1, 1, 0, 1, 0, 1); },
        [&] { return GR_PageEntry_DrawTiled(&e, 0, 0, 0, 0, 1, 1, true, true, 0, 0, 0, 0, 0, 1); },
    };
    for (size_t i = 0; i < std::size(draws); ++i)
    {
        EXPECT_FALSE(draws[i]()) << i;
        EXPECT_EQ(GR_Batch_Info().count, 0) << i;
    }
}

// Script texture values: ids, -1, and handle numbers of live page entries; anything else is
// illegal, and a released or reset handle never names another entry.
TEST_F(Quads, TextureValuesAreIdsOrCheckedHandles)
{
    int32_t id = Texture(8, 8);
    TexturePageEntry a = Entry(id), b = Entry(id);
    int64_t ha = GR_PageEntry_GetHandle(&a), hb = GR_PageEntry_GetHandle(&b);
    EXPECT_GE(ha, GR_PAGE_ENTRY_HANDLE_BASE);
    EXPECT_NE(ha, hb);
    EXPECT_EQ(GR_PageEntry_GetHandle(&a), ha);
    EXPECT_EQ(GR_Texture_ValueOf(TextureHandle{&a, -1}), ha);
    EXPECT_EQ(GR_Texture_ValueOf(TextureHandle{nullptr, id}), id);
    GR_PageEntry_ReleaseHandle(&b);

    struct Case
    {
        int64_t value;
        GR_TextureValueKind kind;
        TexturePageEntry* entry;
    };
    const Case cases[] = {
        {-1, GR_TextureValueKind::None, nullptr},
        {id, GR_TextureValueKind::Id, nullptr},
        {id + 1, GR_TextureValueKind::Illegal, nullptr},
        {-2, GR_TextureValueKind::Illegal, nullptr},
        {16384, GR_TextureValueKind::Illegal, nullptr},
        {ha, GR_TextureValueKind::Entry, &a},
        {hb, GR_TextureValueKind::Illegal, nullptr},
        {hb + 1, GR_TextureValueKind::Illegal, nullptr},
        {reinterpret_cast<intptr_t>(&a), GR_TextureValueKind::Illegal, nullptr}, // an address is no handle
    };
    for (const Case& c : cases)
    {
        GR_TextureValue r = GR_Texture_ResolveValue(c.value);
        EXPECT_EQ(r.kind, c.kind) << c.value;
        EXPECT_EQ(r.entry, c.entry) << c.value;
        if (c.kind == GR_TextureValueKind::Entry)
        {
            EXPECT_EQ(r.id, id);
        }
    }
    GR_Quad_Reset();
    EXPECT_EQ(GR_Texture_ResolveValue(ha).kind, GR_TextureValueKind::Illegal);
    int64_t again = GR_PageEntry_GetHandle(&a);
    EXPECT_GT(again, hb); // numbers are never given out twice
    EXPECT_EQ(GR_Texture_ResolveValue(again).entry, &a);
}
} // namespace
