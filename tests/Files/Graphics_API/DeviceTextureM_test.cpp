// Device textures: images, edge repeats, mipmaps, stages, render-target levels, read-back.
#include "Files/Graphics_API/DeviceTextureM.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "Files/Graphics/Graphics_Window.h"
#include "Files/IO/Win32/LoadSave.h"
#include "Files/Graphics_API/Graphics_DisplayM.h"
#include "Files/Graphics_API/Graphics_FunctionsM.h"
#include "Files/Graphics_API/RenderStateM.h"
#include "Files/Graphics_API/StateManagerM.h"
#include "Files/Graphics_API/VertexBuilderM.h"
#include "host/gfx/gfx_null.h"
#include "tests/support/TestDisplay.h"
#include "tests/support/TestConsole.h"

using namespace gfx;

namespace
{

// Runs each device-texture test twice, once on the null device and once on an OpenGL device that
// renders offscreen, with the test parameter choosing which. SetUp picks the device before the
// display starts, and the bodies then create textures, have their device resources made by
// GR_D3D_EnsureTexture or GR_D3D_SetRenderTarget, and check the results by reading pixels back.
// Where a test needs the stored bytes of one mip level, it asks the null device directly and skips
// that step on OpenGL. Target levels, stage bindings and the display are global state, so tests
// undo their own pushes and bindings and TearDown resets the display.
gfx::GfxDevice* MakeNull() { return CreateNullDevice(NullDeviceOptions{}); }


// The parameter is true for OpenGL and false for the null device; bodies read it again through
// GetParam to guard checks that work on the null device alone.
class DeviceTextureTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        TestDisplay_Reset();
        // SDL reads this variable when its video part starts, so it has to be set before
        // GR_Display_Init. The factory of the other branch likewise has to be in place before a
        // device is made.
        if (GetParam())
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
        else
            GR_Display_SetDeviceFactory(MakeNull, false);
        GR_Display_InstallHooks();
        GR_Display_Init(nullptr, 16, 16, 0);
        // A skip in SetUp keeps the test body from running, so bodies may use GR_Render_Device
        // without checking it. TearDown still runs.
        if (!GR_Render_HasDevice())
            GTEST_SKIP() << "no OpenGL 3.3 context can be made on this machine";
    }
    void TearDown() override { TestDisplay_Reset(); }
};

// Encodes the position in the colour, so a misplaced pixel shows where it came from: x in the
// lowest byte, y in the next, opaque alpha on top. Pixel(99, 10) is 0xFF000A63. Both coordinates
// must stay below 256 or they spill into the next byte.
uint32_t Pixel(int x, int y) { return 0xFF000000u | static_cast<uint32_t>(x) | (static_cast<uint32_t>(y) << 8); }

TEST_P(DeviceTextureTest, ImageIsPaddedToPowersOfTwoWithTheLastColumnAndRowRepeated)
{
    std::vector<uint32_t> image(100 * 60);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 100; ++x)
            image[y * 100 + x] = Pixel(x, y);
    GR_TextureInfo info{};
    DeviceTexture* t = GR_D3D_CreateTextureFromRGBA(image.data(), 100, 60, &info);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(info.width, 128);
    EXPECT_EQ(info.height, 64);
    EXPECT_EQ(info.bitsPerPixel, 32);
    EXPECT_EQ(info.format, 6);
    // Reads the texture's own copy in memory, whose rows are 128 pixels long after padding, not
    // the 100 of the source image.
    auto at = [&](int x, int y) {
        uint32_t v;
        std::memcpy(&v, t->image + (y * 128 + x) * 4, 4);
        return v;
    };
    EXPECT_EQ(at(99, 10), Pixel(99, 10));
    // Column 100 is the first padded one and repeats column 99; row 60 repeats row 59 in the same
    // way, and the corner beyond both repeats the last pixel (99, 59).
    EXPECT_EQ(at(100, 10), Pixel(99, 10));
    EXPECT_EQ(at(5, 60), Pixel(5, 59));
    EXPECT_EQ(at(100, 60), Pixel(99, 59));

    // Uploaded and read back through the device, top row first.
    uint8_t* back = GR_D3D_ReadTextureRect(t, 98, 58, 3, 3);
    ASSERT_NE(back, nullptr);
    uint32_t v;
    std::memcpy(&v, back, 4);
    EXPECT_EQ(v, Pixel(98, 58));
    // Pixel (2, 2) of the 3 x 3 rectangle is number 8 and stands for (100, 60) in the texture, so
    // the padding must have reached the device too.
    std::memcpy(&v, back + (2 * 3 + 2) * 4, 4);
    EXPECT_EQ(v, Pixel(99, 59));
    delete[] back;
    GR_D3D_DestroyTexture(t);
}

TEST_P(DeviceTextureTest, MipLevelsAreRoundedDownAveragesOfNeighbours)
{
    std::vector<uint8_t> row(256 * 4);
    for (int x = 0; x < 256; ++x)
        for (int c = 0; c < 4; ++c)
            row[x * 4 + c] = static_cast<uint8_t>((x * 7 + c * 3) & 0xFF);
    DeviceTexture* t = GR_D3D_CreateTextureFromRGBA(row.data(), 256, 1, nullptr);
    GR_D3D_EnsureTexture(t, false, 1);
    ASSERT_NE(t->resources, nullptr);
    EXPECT_EQ(t->resources->desc.mipLevels, 9); // 256, 128, ..., 1
    EXPECT_TRUE(t->resources->flags & DTR_MIPS_BUILT);
    if (!GetParam())
    {
        // Each pixel of level 1 is the mean of two neighbours whose sum is odd: rounded down.
        size_t bytes = 0;
        const uint8_t* level1 = NullDevice_TextureData(GR_Render_Device(), t->resources->texture, 1, &bytes);
        ASSERT_NE(level1, nullptr);
        ASSERT_EQ(bytes, 128u * 4);
        // For channel 0, pixel 0 averages 0 and 7 to 3, pixel 5 averages 70 and 77 to 73, and
        // pixel 127 averages 242 and 249 to 245. The image is one row high, so just two pixels go
        // into each mean.
        for (int x : {0, 5, 127})
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(level1[x * 4 + c], (row[x * 8 + c] + row[x * 8 + 4 + c]) / 2) << x << " " << c;
    }
    // Mode 0 rebuilds without mips, mode 1 again with them.
    GR_D3D_EnsureTexture(t, false, 0);
    EXPECT_EQ(t->resources->desc.mipLevels, 1);
    GR_D3D_EnsureTexture(t, false, 1);
    EXPECT_EQ(t->resources->desc.mipLevels, 9);
    GR_D3D_DestroyTexture(t);
}

TEST_P(DeviceTextureTest, MipLimitCapsTheLevels)
{
    // The third argument is the mip limit. A full chain from 64 down to 1 has 7 levels; a limit of
    // 2 leaves the base and two smaller ones: 64, 32, 16.
    DeviceTexture* t = GR_D3D_CreateTexture(64, 64, 2, 0, 6);
    GR_D3D_EnsureTexture(t, false, 1);
    ASSERT_NE(t->resources, nullptr);
    EXPECT_EQ(t->resources->desc.mipLevels, 3);
    GR_D3D_DestroyTexture(t);
}

TEST_P(DeviceTextureTest, SizesRoundUpToPowersOfTwoWithinTheMaximum)
{
    // Zero still gives a usable size of 1, exact powers stay as they are, and 20000, which would
    // round up to 32768, is held at 16384.
    const struct { int n, p; } cases[] = {{0, 1}, {1, 1}, {3, 4}, {64, 64}, {65, 128}, {16384, 16384}, {20000, 16384}};
    for (auto c : cases)
        EXPECT_EQ(GR_D3D_TextureSizePow2(c.n), c.p) << c.n;
}

TEST_P(DeviceTextureTest, RenderTargetDrawsAndReadsBack)
{
    // A target keeps its exact 5 x 3 size instead of being padded to powers of two, and has no
    // pixel copy in memory.
    DeviceTexture* rt = GR_D3D_CreateTexture(5, 3, 0, DT_CREATE_TARGET, 6);
    EXPECT_EQ(rt->width, 5);
    EXPECT_EQ(rt->image, nullptr);
    ASSERT_TRUE(GR_D3D_PushRenderTargets());
    ASSERT_TRUE(GR_D3D_SetRenderTarget(0, rt));
    // GR_D3D_EnsureTexture was not called here: setting the texture as a target makes its
    // resources.
    ASSERT_NE(rt->resources, nullptr);
    const float blue[4] = {0, 0, 1, 1};
    GR_Render_Device()->ClearRenderTarget(rt->resources->texture, blue);
    uint8_t* px = GR_D3D_ReadTextureRect(rt, 0, 0, 5, 3);
    ASSERT_NE(px, nullptr);
    for (int i = 0; i < 15; ++i)
    {
        EXPECT_EQ(px[i * 4 + 0], 0);
        EXPECT_EQ(px[i * 4 + 2], 255);
        EXPECT_EQ(px[i * 4 + 3], 255);
    }
    delete[] px;
    // Still a target of the current level: destroying it is refused.
    RuntimeErrorTrap trap;
    // The refusal leaves rt alive, which is why it can be destroyed for real once the pop has
    // taken it off the target level.
    GR_D3D_DestroyTexture(rt);
    EXPECT_TRUE(trap.Reported());
    EXPECT_NE(trap.LastReport().find("Cannot free this surface - call surface_reset_target before calling surface_free"),
              std::string::npos);
    EXPECT_TRUE(GR_D3D_PopRenderTargets());
    GR_D3D_DestroyTexture(rt);
}

TEST_P(DeviceTextureTest, RenderTargetLevelsStopAtNine)
{
    // Levels run from 0 to 8, so eight pushes succeed from the base level and the ninth is refused
    // without changing the level.
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(GR_D3D_PushRenderTargets()) << i;
    EXPECT_FALSE(GR_D3D_PushRenderTargets());
    EXPECT_EQ(GR_D3D_GetRenderTargetLevel(), 8);
    // Ten pops against eight pushes: the two extra ones at level 0 still answer true and leave the
    // level at 0.
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(GR_D3D_PopRenderTargets());
    EXPECT_EQ(GR_D3D_GetRenderTargetLevel(), 0);
}

TEST_P(DeviceTextureTest, BindingASurfaceThatIsTheTargetIsRefused)
{
    DeviceTexture* rt = GR_D3D_CreateTexture(4, 4, 0, DT_CREATE_TARGET, 6);
    DeviceTexture* other = GR_D3D_CreateTexture(4, 4, 0, 0, 6);
    // Gives stage 0 a known texture first, so that a refused bind can be seen to leave the earlier
    // one in place.
    GR_D3D_SetTexture(0, other);
    ASSERT_TRUE(GR_D3D_PushRenderTargets());
    ASSERT_TRUE(GR_D3D_SetRenderTarget(0, rt));
    CapturedConsole console;
    GR_D3D_SetTexture(0, rt);
    EXPECT_TRUE(console.Contains("Trying to set texture that is also bound as depth buffer - bailing...\n"));
    EXPECT_EQ(GR_D3D_GetStageTexture(0), other);
    // A target in another slot is no depth buffer but is refused as a surface.
    DeviceTexture* second = GR_D3D_CreateTexture(4, 4, 0, DT_CREATE_TARGET, 6);
    ASSERT_TRUE(GR_D3D_SetRenderTarget(1, second));
    // The next comparison is with the whole console text, so the message of the first refusal has
    // to go.
    console.Clear();
    GR_D3D_SetTexture(0, second);
    EXPECT_EQ(console.Text(), "Trying to set texture that is also bound as surface - bailing...\n");
    EXPECT_EQ(GR_D3D_GetStageTexture(0), other);
    // One pop takes both slots of the level away, so second can be bound right after.
    GR_D3D_PopRenderTargets();
    GR_D3D_SetTexture(0, second); // no longer a target
    EXPECT_EQ(GR_D3D_GetStageTexture(0), second);
    GR_D3D_SetTexture(0, nullptr);
    GR_D3D_DestroyTexture(second);
    GR_D3D_DestroyTexture(rt);
    GR_D3D_DestroyTexture(other);
}

TEST_P(DeviceTextureTest, OversizedTextureGetsNoResourcesAndAMessage)
{
    std::vector<std::string> boxes;
    // The hook lambda captures nothing and reaches the local vector through this static pointer.
    // The hook is removed at the end of the test because boxes dies with it.
    static std::vector<std::string>* s_boxes;
    s_boxes = &boxes;
    ShowMessageBox_SetHook([](const char* t) {
        s_boxes->push_back(t);
        return 0;
    });
    // A "RAW " block declaring a width above the largest dimension (no pixels follow).
    uint8_t block[16] = {'R', 'A', 'W', ' '};
    uint32_t w = 20000, h = 2, type = 2;
    std::memcpy(block + 4, &w, 4);
    std::memcpy(block + 8, &h, 4);
    std::memcpy(block + 12, &type, 4);
    // Creation succeeds from the 16-byte header alone; the size limit shows when the device
    // resources are asked for, which leaves resources null and puts up exactly one box.
    DeviceTexture* t = GR_D3D_CreateTextureFromImage(block, 16, nullptr, 0, true);
    ASSERT_NE(t, nullptr);
    GR_D3D_EnsureTexture(t, false, 0);
    EXPECT_EQ(t->resources, nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Attempting to create a texture of size 20000 x 2 in SetupD3DTexture, this is bigger than the "
                        "maximum allowable dimension (16384)\n");
    ShowMessageBox_SetHook(nullptr);
    GR_D3D_DestroyTexture(t);
}

// A block with the PNG signature but no header chunk where it belongs (too short, or another
// chunk first) gets a texture of no size and a line on the debug console; a whole header gives
// the image's size.
TEST_P(DeviceTextureTest, APngBlockWithoutItsHeaderGivesATextureOfNoSize)
{
    const uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // PNG numbers are big-endian: a chunk length of 13, the chunk name, then the width 0x0102 =
    // 258 and the height 40.
    const uint8_t header[16] = {0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 1, 2, 0, 0, 0, 40};
    const struct
    {
        const char* what;
        int32_t size;
        const char* tag;
        int32_t width, height;
    } cases[] = {
        {"signature alone", 8, "IHDR", 0, 0},
        {"header cut short", 23, "IHDR", 0, 0},
        {"another chunk first", 24, "IDAT", 0, 0},
        {"whole header", 24, "IHDR", 258, 40},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        uint8_t block[24];
        std::memcpy(block, signature, 8);
        std::memcpy(block + 8, header, 16);
        // The chunk name sits at offset 12, behind the signature and the 4-byte length.
        std::memcpy(block + 12, c.tag, 4);
        CapturedConsole console;
        // Starting at -1 tells a size written as 0 from one that was never written.
        GR_TextureInfo info{-1, -1, 0, 0};
        DeviceTexture* t = GR_D3D_CreateTextureFromImage(block, c.size, &info, 0, true);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->width, c.width);
        EXPECT_EQ(t->height, c.height);
        EXPECT_EQ(info.width, c.width);
        EXPECT_EQ(info.height, c.height);
        EXPECT_EQ(console.Text(), c.width == 0 ? "an error occured" : "");
        GR_D3D_DestroyTexture(t);
    }
}

TEST_P(DeviceTextureTest, SixteenBitRawBlockUploadsWholeRows)
{
    // 2x2 pixels of 16 bits: white, black / black, white.
    uint8_t block[16 + 8] = {'R', 'A', 'W', ' ', 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0,
                             0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0xFF};
    GR_TextureInfo info{};
    DeviceTexture* t = GR_D3D_CreateTextureFromImage(block, sizeof block, &info, 0, true);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(info.bitsPerPixel, 16);
    EXPECT_EQ(t->format, 11);
    GR_D3D_EnsureTexture(t, false, 0);
    ASSERT_NE(t->resources, nullptr);
    EXPECT_EQ(t->resources->desc.format, GfxFormat::B5G6R5);
    if (!GetParam())
    {
        // Each row of two pixels takes its four bytes of the block, the second row included.
        size_t bytes = 0;
        const uint8_t* level0 = NullDevice_TextureData(GR_Render_Device(), t->resources->texture, 0, &bytes);
        ASSERT_NE(level0, nullptr);
        ASSERT_EQ(bytes, 8u);
        // The two rows differ, so a second row taken from the wrong offset would not match.
        EXPECT_EQ(std::memcmp(level0, block + 16, 8), 0);
    }
    GR_D3D_DestroyTexture(t);
}

TEST_P(DeviceTextureTest, ScreenTextureMayBeFreedWhileItIsTheTarget)
{
    ASSERT_TRUE(Start_Frame());
    EXPECT_EQ(GR_D3D_GetRenderTarget(0), GR_D3D_GetScreenTexture());
    // Unlike an ordinary target, whose destruction is refused while it is set, the screen texture
    // is released at once and its target slot is emptied with it.
    GR_D3D_FreeScreenTextures();
    EXPECT_EQ(GR_D3D_GetScreenTexture(), nullptr);
    EXPECT_EQ(GR_D3D_GetRenderTarget(0), nullptr);
}

// With anti-aliasing on, a render target draws into a multisampled companion (its depth too);
// the plain texture gets what was drawn when it is next read, and only once per drawing.
TEST_P(DeviceTextureTest, AnAntiAliasedTargetIsResolvedWhenItIsRead)
{
    GR_Display_SetAALevel(4);
    // The level is read back because the display may settle on fewer samples than were asked for.
    if (GR_Display_GetAALevel() != 4) GTEST_SKIP() << "the device has no four-sample targets";
    DeviceTexture* rt = GR_D3D_CreateTexture(4, 2, 0, DT_CREATE_TARGET | DT_CREATE_DEPTH, 6);
    ASSERT_TRUE(GR_D3D_PushRenderTargets());
    ASSERT_TRUE(GR_D3D_SetRenderTarget(0, rt));
    ASSERT_NE(rt->resources, nullptr);
    EXPECT_TRUE(rt->resources->flags & DTR_MULTISAMPLED);
    // The resolve is marked as pending as soon as the texture becomes the target, before anything
    // is drawn.
    EXPECT_TRUE(rt->resources->flags & DTR_RESOLVE_PENDING);
    EXPECT_TRUE(static_cast<bool>(rt->resources->multisampled));
    EXPECT_TRUE(static_cast<bool>(rt->resources->depth));
    GfxTextureDesc desc;
    GfxDevice* d = GR_Render_Device();
    ASSERT_TRUE(d->GetTextureDesc(rt->resources->multisampled, &desc));
    EXPECT_EQ(desc.sampleCount, 4);
    ASSERT_TRUE(d->GetTextureDesc(rt->resources->depth, &desc));
    EXPECT_EQ(desc.sampleCount, 4) << "the depth buffer takes the samples of its target";
    EXPECT_FALSE(rt->resources->desc.bindFlags & kBindRenderTarget) << "drawing goes to the companion";

    GR_D3D_SetViewportScissor(0, 0, 4, 2); // as the surface layer does for its target
    // The colour has red in its lowest byte and alpha in its highest, so 0xFF0000FF is opaque red
    // and 0xFFFF0000 below is opaque blue.
    GR_D3D_Clear(0xFF0000FFu, 1.0f, 0, 1); // red
    EXPECT_TRUE(GR_D3D_PopRenderTargets());
    uint8_t* px = GR_D3D_ReadTextureRect(rt, 0, 0, 4, 2);
    ASSERT_NE(px, nullptr);
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(px[i * 4 + 0], 255) << i;
        EXPECT_EQ(px[i * 4 + 1], 0) << i;
        EXPECT_EQ(px[i * 4 + 3], 255) << i;
    }
    delete[] px;
    // Reading did the resolve and cleared the mark, so another read has nothing to resolve until
    // the texture is a target again.
    EXPECT_FALSE(rt->resources->flags & DTR_RESOLVE_PENDING);

    // Set as the target again and cleared blue: the next bind as a texture resolves it.
    ASSERT_TRUE(GR_D3D_PushRenderTargets());
    ASSERT_TRUE(GR_D3D_SetRenderTarget(0, rt));
    GR_D3D_SetViewportScissor(0, 0, 4, 2);
    GR_D3D_Clear(0xFFFF0000u, 1.0f, 0, 1); // blue
    EXPECT_TRUE(GR_D3D_PopRenderTargets());
    EXPECT_TRUE(rt->resources->flags & DTR_RESOLVE_PENDING);
    GR_D3D_SetTexture(0, rt);
    EXPECT_FALSE(rt->resources->flags & DTR_RESOLVE_PENDING);
    // The mark was already cleared by the bind, so blue here proves that the bind itself copied
    // the new drawing over the old red.
    px = GR_D3D_ReadTextureRect(rt, 0, 0, 1, 1);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(px[0], 0);
    EXPECT_EQ(px[2], 255);
    delete[] px;
    GR_D3D_SetTexture(0, nullptr);
    GR_D3D_DestroyTexture(rt);
}

// Adds Null or GL to the end of each test name, so a failure tells which device it happened on.
INSTANTIATE_TEST_SUITE_P(Devices, DeviceTextureTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "GL" : "Null"; });

} // namespace
