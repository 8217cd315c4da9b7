// The save-area prefix, the game file's folder, the built-in images, the splash fit, texture
// diagnostics and the screenshot file.
#include <gtest/gtest.h>

#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Function/Function_Graphics.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics_API/DeviceTextureM.h"
#include "Files/Graphics_API/PNG_Main.h"
#include "Files/Graphics_API/VertexBuilderM.h"
#include "Files/Runner/Runner_CommandLine.h"
#include "Files/Support/Support_Console.h"
#include "Pondrel.h"
#include "PondrelM.h"
#include "host/gfx/gfx_null.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestDisplay.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestValues.h"

// The prefix is worked out on demand from the project name and the data folder, then kept. The
// steps rely on that order: empty without a name, filled by the first call after naming, unchanged
// when only the environment changes.
TEST(SaveArea, PrefixIsTheDataFolderAndTheProjectName)
{
    TempFolder folder;
    CapturedConsole console;
    // Turned on before the prefix is first computed, because the "SavePrePend = " line is looked
    // for in the captured console.
    Console_EnableStartupLog();
    EXPECT_EQ(GetSavePrePend(), ""); // no project name yet
    SaveArea_SetProjectName("MyGame");
    EXPECT_EQ(GetSavePrePend(), folder.Data() + "/MyGame/");
    EXPECT_TRUE(console.Contains("SavePrePend = " + folder.Data() + "/MyGame/\n"));

    // Kept once computed; a new name computes it again.
    setenv("XDG_DATA_HOME", "/elsewhere", 1);
    EXPECT_EQ(GetSavePrePend(), folder.Data() + "/MyGame/");
    SaveArea_SetProjectName("Other");
    EXPECT_EQ(GetSavePrePend(), "/elsewhere/Other/");
    // Forgets the name as well as the kept prefix, so the tests that follow start from the empty
    // state.
    SaveArea_Reset();
    EXPECT_EQ(GetSavePrePend(), "");
    Console_Reset();
}

TEST(SaveArea, ProjectNamesCannotLeaveTheDataFolder)
{
    TempFolder folder;
    struct Case
    {
        const char* name;
        const char* folderName;
    };
    // Separators and the line break each become one underscore, while dots are replaced only when
    // the whole name is "." or "..". So "../../.ssh" turns into ".._.._.ssh", a single folder name
    // that no longer climbs.
    const Case cases[] = {
        {"..", "__"},
        {".", "_"},
        {"../../.ssh", ".._.._.ssh"},
        {"a/b\\c", "a_b_c"},
        {"line\nbreak", "line_break"},
        {"Dots.In.Name", "Dots.In.Name"},
    };
    for (const Case& c : cases)
    {
        SaveArea_SetProjectName(c.name);
        EXPECT_EQ(GetSavePrePend(), folder.Data() + "/" + c.folderName + "/") << c.name;
    }
    SaveArea_Reset();
}

TEST(SaveArea, GameFileDirectoryFollowsTheGamePath)
{
    TempFolder folder;
    Runner.gameFilePath = "";
    EXPECT_EQ(GetGameFileDirectory(), "");
    Runner.gameFilePath = "/games/one/data.win";
    EXPECT_EQ(GetGameFileDirectory(), "/games/one/");
    // The ".." is resolved in the text of the path: "two/.." cancels out, though the test creates
    // no such folders.
    Runner.gameFilePath = "/games/two/../three/data.win";
    EXPECT_EQ(GetGameFileDirectory(), "/games/three/");
    // A relative game path is completed from the working folder, here the temporary game folder.
    Runner.gameFilePath = "sub/data.win";
    EXPECT_EQ(GetGameFileDirectory(), folder.Game() + "/sub/");
    Runner.gameFilePath.clear();
}

namespace
{
gfx::GfxDevice* MakeNullDevice()
{
    gfx::NullDeviceOptions options;
    // The device reports an output that can wait for vertical blanks.
    options.containingOutputResult = gfx::kOk;
    return gfx::CreateNullDevice(options);
}

// Reads four bytes, lowest first, whatever the host's byte order or the pointer's alignment. Each
// byte is widened before its shift, since a byte of 128 or more shifted by 24 would not fit a
// signed int.
uint32_t Le32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
} // namespace

TEST(EmbeddedTextures, TableHoldsTheShapesAndTheOverlayPictureAsRawImages)
{
    const uint8_t* table = EmbeddedTextures_Table();
    ASSERT_EQ(Le32(table), EMBEDDED_TEXTURE_COUNT);
    // No image may start before byte 0x100, which leaves room for the count and the entries that
    // precede the pixels.
    uint32_t sum = 0, previousEnd = 0x100;
    for (uint32_t i = 0; i < EMBEDDED_TEXTURE_COUNT; ++i)
    {
        // After the 4-byte count, each entry is a size followed by an offset, 8 bytes together:
        // entry 15 has its size at byte 124 and its offset at 128.
        uint32_t size = Le32(table + 4 + 8 * i), offset = Le32(table + 8 + 8 * i);
        sum += size;
        if (i >= 16)
        {
            EXPECT_EQ(size, 0u) << i;
            continue;
        }
        // Entries 0 to 14 are 64x64, so 16 + 64 * 64 * 4 = 16400 bytes each with the 16-byte
        // header. Entry 15 is 256x128, which gives 131088.
        uint32_t w = i == 15 ? 256 : 64, h = i == 15 ? 128 : 64;
        EXPECT_EQ(size, 16 + w * h * 4) << i;
        EXPECT_EQ(offset % 128, 0u) << i;
        // Images follow each other in index order without overlapping; gaps from the 128-byte
        // alignment are allowed.
        EXPECT_GE(offset, previousEnd) << i;
        previousEnd = offset + size;
        const uint8_t* block = table + offset;
        EXPECT_EQ(Le32(block), 0x20574152u) << i; // "RAW "
        EXPECT_EQ(Le32(block + 4), w) << i;
        EXPECT_EQ(Le32(block + 8), h) << i;
        EXPECT_NE(Le32(block + 12), 1u) << i; // 32-bit pixels
    }
    EXPECT_EQ(sum, 15u * 16400u + 131088u);

    // Only pointers inside the registered sizes belong to the table.
    EmbeddedTextures_Register(nullptr);
    // With no table registered even its own address is not recognised, so the later matches come
    // from the registration alone.
    EXPECT_FALSE(EmbeddedTextures_Contains(table));
    EmbeddedTextures_Register(table);
    EXPECT_TRUE(EmbeddedTextures_Contains(table));
    // The range is half-open and as long as the sizes added up: sum - 1 is the last byte inside,
    // sum the first outside.
    EXPECT_TRUE(EmbeddedTextures_Contains(table + sum - 1));
    EXPECT_FALSE(EmbeddedTextures_Contains(table + sum));
    EXPECT_FALSE(EmbeddedTextures_Contains(table - 1));
    EXPECT_FALSE(EmbeddedTextures_Contains(nullptr));
    // Beyond the count there is no image, hence no texture.
    EXPECT_EQ(CreateEmbeddedTexture(EMBEDDED_TEXTURE_COUNT), nullptr);
    EXPECT_EQ(CreateEmbeddedTexture(17), nullptr);
    EmbeddedTextures_Register(nullptr);
}

TEST(Splash, ImageIsLetterboxedInsideTheBackBuffer)
{
    struct Case
    {
        // W and H are the back buffer, w and h the image; the expected values are two corners, not
        // a corner and a size. A 400x100 image in 800x600 is scaled by 2 to 800x200, and the 400
        // rows left over are split into bands of 200, so y runs from 200 to 400.
        float W, H, w, h;
        SplashRect expected;
    } cases[] = {
        {800, 600, 400, 100, {0, 200, 800, 400}},  // wider: bands above and below
        {800, 600, 100, 300, {300, 0, 500, 600}},  // narrower: bands left and right
        {800, 600, 400, 300, {0, 0, 800, 600}},    // the window's ratio
        {800, 600, 400, 0, {0, 0, 800, 600}},      // no height: the whole back buffer
        {800, 0, 400, 300, {0, 0, 800, 0}},
    };
    for (const Case& c : cases)
    {
        SplashRect r = RunnerSplash_Fit(c.W, c.H, c.w, c.h);
        EXPECT_FLOAT_EQ(r.x0, c.expected.x0) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(r.y0, c.expected.y0) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(r.x1, c.expected.x1) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(r.y1, c.expected.y1) << c.w << "x" << c.h;
    }
}

TEST(Splash, WithoutTheFileNothingIsDrawn)
{
    TempFolder folder;
    Runner.gameFilePath = folder.Game() + "/data.win";
    EXPECT_FALSE(RunnerSplash_IsAvailable());
    RunnerSplash_Show();
    RunnerSplash_Frame(0);
    EXPECT_EQ(RunnerSplash_FramesDrawn(), 0);
    Runner.gameFilePath.clear();
    RunnerSplash_Reset();
}

TEST(Splash, FiveFramesWithFourHalfSecondPausesThenTheImageIsFreed)
{
    TempFolder folder;
    TestClock clock;
    TestDisplay_Reset();
    // The factory has to be in place before GR_Display_Init, which creates the device through it.
    GR_Display_SetDeviceFactory(MakeNullDevice, false);
    GR_Display_InstallHooks();
    ASSERT_TRUE(GR_Display_Init(nullptr, 80, 60, 0));
    Runner.gameFilePath = folder.Game() + "/data.win";
    std::vector<uint8_t> pixels(4 * 2 * 4, 0xFF);
    ASSERT_TRUE(Png_WriteRGBA((folder.Game() + "/splash.png").c_str(), pixels.data(), 4, 2));
    ASSERT_TRUE(RunnerSplash_IsAvailable());

    // Switched off first, so that a splash which left its own setting behind would be noticed at
    // the end.
    GR_SetTextureInterpolation(false);
    // Presents are compared as a difference, so any made during the set-up do not count.
    uint64_t presents = GR_Render_Device()->Stats().presents;
    int64_t start = clock.Now();
    RunnerSplash_Show();
    EXPECT_EQ(RunnerSplash_FramesDrawn(), 5);
    EXPECT_EQ(GR_Render_Device()->Stats().presents, presents + 5);
    // Four pauses of 500000 microseconds make 2000000; a fifth pause, after the last frame, would
    // reach the upper bound of 2500000.
    EXPECT_GE(clock.Now() - start, 4 * 500000);
    EXPECT_LT(clock.Now() - start, 5 * 500000);
    EXPECT_FALSE(GR_GetTextureInterpolation()); // the setting comes back

    // A headless run shows no splash.
    CommandLine.headless = true;
    RunnerSplash_Show();
    EXPECT_EQ(RunnerSplash_FramesDrawn(), 5);
    // CommandLine and Runner are shared by the whole test process, so both are put back.
    CommandLine.headless = false;
    Runner.gameFilePath.clear();
    RunnerSplash_Reset();
    TestDisplay_Reset();
}

// The splash is made with the keep flag set, so its image is decoded at the scale that
// texture_global_scale last gave (a game that set it and relaunched): half a side at 2.
TEST(Splash, ImageIsDecodedAtTheGlobalTextureScale)
{
    TempFolder folder;
    TestDisplay_Reset();
    GR_Display_SetDeviceFactory(MakeNullDevice, false);
    GR_Display_InstallHooks();
    ASSERT_TRUE(GR_Display_Init(nullptr, 80, 60, 0));
    GR_D3D_SetPngDecoder(GR_Texture_DecodePng);
    // Registers the graphics built-ins, so that texture_global_scale can be called by name below.
    Function_Graphics_Register();
    Runner.gameFilePath = folder.Game() + "/data.win";
    std::vector<uint8_t> pixels(8 * 4 * 4, 0xFF);
    ASSERT_TRUE(Png_WriteRGBA((folder.Game() + "/splash.png").c_str(), pixels.data(), 8, 4));

    testbuiltins::CallReal("texture_global_scale", {testvalues::Real(2)});
    ASSERT_TRUE(Start_Frame());
    RunnerSplash_Frame(0);
    // Sends the batched splash quad to the device; the draw record read next depends on it.
    GR_Batch_Flush();
    gfx::GfxDevice* device = GR_Render_Device();
    const gfx::NullDrawRecord* draw = gfx::NullDevice_LastDraw(device);
    ASSERT_NE(draw, nullptr);
    size_t bytes = 0;
    EXPECT_NE(gfx::NullDevice_TextureData(device, draw->textures[0], 0, &bytes), nullptr);
    // The 8x4 file at scale 2 becomes 4x2 pixels of 4 bytes, 32 bytes in all; undivided it would
    // be 128.
    EXPECT_EQ(bytes, 4u * 2u * 4u);

    RunnerSplash_Reset();
    Function_Clear();
    // The scale outlives the splash and would shrink images decoded by later tests.
    g_TextureGlobalScale = 1;
    Runner.gameFilePath.clear();
    TestDisplay_Reset();
}

TEST(TextureDiagnostics, TexturesOutsideAGroupAreNamedOnlyAtLevelTwo)
{
    CapturedConsole console;
    DeviceTexture texture{};
    texture.textureId = 4;
    texture.width = 32;
    texture.height = 16;
    TextureDebugMessages = 1;
    Texture_LogFlushed(&texture);
    EXPECT_EQ(console.Text(), "");
    TextureDebugMessages = 2;
    Texture_LogFlushed(&texture);
    Texture_LogUnpacked(&texture);
    // An id of -1 and a null texture both print nothing, even at level two, so the expected text
    // has just two lines.
    texture.textureId = -1;
    Texture_LogUnpacked(&texture);
    Texture_LogFlushed(nullptr);
    EXPECT_EQ(console.Text(), "Texture flushed - Group: None, Texture ID: 4, Width: 32, Height 16\n"
                              "Texture unpacked - Group: None, Texture ID: 4, Width: 32, Height 16\n");
    TextureDebugMessages = 0;
}

TEST(Screenshot, PngFileHoldsTheImageSizeAndRefusesBadArguments)
{
    TempFolder folder;
    std::vector<uint8_t> pixels(5 * 3 * 4, 0x80);
    std::string path = folder.Root() + "/shot.png";
    ASSERT_TRUE(Png_WriteRGBA(path.c_str(), pixels.data(), 5, 3));
    std::string bytes = TempFolder::Read(path);
    // Width and height end at byte 24: 8 bytes of signature, 8 of chunk length and type, then 4
    // for each side. The check keeps the reads below inside the string.
    ASSERT_GE(bytes.size(), 24u);
    // The first signature byte is not a letter, so the name starts at index 1.
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    // PNG stores numbers highest byte first. The cast to uint8_t comes before the widening,
    // because a signed char above 127 would otherwise fill the upper bits with ones.
    auto be32 = [&](size_t at)
    {
        return (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) << 24) |
               (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 16) |
               (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 8) |
               static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3]));
    };
    EXPECT_EQ(be32(16), 5u);
    EXPECT_EQ(be32(20), 3u);
    // Missing folders are not created for the file; a zero width and an empty path are refused as
    // well.
    EXPECT_FALSE(Png_WriteRGBA((folder.Root() + "/no/such/folder/x.png").c_str(), pixels.data(), 5, 3));
    EXPECT_FALSE(Png_WriteRGBA(path.c_str(), pixels.data(), 0, 3));
    EXPECT_FALSE(Png_WriteRGBA("", pixels.data(), 5, 3));
    // Without a screen texture there is no frame to save.
    EXPECT_FALSE(Runner_SaveScreenshot(path.c_str()));
}
