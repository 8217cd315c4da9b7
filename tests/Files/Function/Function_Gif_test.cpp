// GIF recording through the built-in table on a recording null device: ids, the fixed and
// learned palettes, the surface window, the refusals, and the saved stream read back with
// giflib's decoder and with giftext.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Buffer/Buffer_Manager.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Function.h"
#include "Files/Function/Function_Gif.h"
#include "Files/Function/Function_Misc.h"
#include "Files/Graphics/Graphics_Surface.h"
#include "Files/Graphics_API/Graphics_FunctionsM.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Files/Graphics_API/DeviceTextureM.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Javascript/Javascript_Function.h"
#include "Files/Support/Support_Error.h"
#include "Pondrel.h"
#include "tests/Files/Graphics_API/RendererFixture.h"
#include "tests/support/TestAsmBytecode.h"
#include "tests/support/TestBuffers.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestGameData.h"
#include "tests/support/TestScriptObjects.h"
#include "tests/support/TestValues.h"

using namespace testvalues;
using testbuiltins::CallReal;

namespace
{
class GifRecording : public RendererTest
{
  protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        GR_D3D_InstallTextureHooks();
        Surface_Reset();
        Surface_InstallHooks();
        testbuffers::RegisterOnce();
        Runner.version2Data = true;
        Function_Misc_Register();
    }
    void TearDown() override
    {
        Gif_Reset();
        Function_Clear();
        Runner.version2Data = false;
        Surface_Reset();
        GR_Texture_ClearTable();
        GR_Texture_SetDeviceHooks({});
        GR_D3D_TexturesReset();
        RendererTest::TearDown();
    }
    // A surface whose pixel (x, y) is colour(x, y) as red, green, blue (alpha 255).
    static int32_t Surface(int32_t w, int32_t h, uint32_t (*colour)(int32_t, int32_t))
    {
        int32_t s = Surface_Create(w, h, -1);
        std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
            {
                uint32_t c = colour(x, y);
                uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
                p[0] = static_cast<uint8_t>(c >> 16);
                p[1] = static_cast<uint8_t>(c >> 8);
                p[2] = static_cast<uint8_t>(c);
                p[3] = 255;
            }
        GR_D3D_WriteTextureRect(px.data(), GR_Texture_Get(Surface_GetTexture(s)), 0, 0, w, h);
        return s;
    }
    // The decoded stream of a gif_save_buffer result.
    struct Decoded
    {
        GifFileType* gif = nullptr;
        ~Decoded()
        {
            int error = 0;
            if (gif) DGifCloseFile(gif, &error);
        }
    };
    static bool Decode(const std::string& bytes, Decoded* out)
    {
        struct Reader
        {
            const std::string* bytes;
            size_t at;
        };
        static Reader reader;
        reader = Reader{&bytes, 0};
        int error = 0;
        out->gif = DGifOpen(&reader,
                            [](GifFileType* gif, GifByteType* into, int n) -> int
                            {
                                auto* r = static_cast<Reader*>(gif->UserData);
                                size_t take = std::min<size_t>(static_cast<size_t>(n), r->bytes->size() - r->at);
                                std::memcpy(into, r->bytes->data() + r->at, take);
                                r->at += take;
                                return static_cast<int>(take);
                            },
                            &error);
        return out->gif && DGifSlurp(out->gif) == GIF_OK;
    }
    static std::string BufferBytes(int32_t index)
    {
        IBuffer* b = Buffer_Get(index);
        return b ? std::string(reinterpret_cast<const char*>(b->data), static_cast<size_t>(b->usedSize)) : "";
    }
};

uint32_t White(int32_t, int32_t) { return 0xFFFFFF; }
uint32_t Stripes(int32_t x, int32_t) { return x % 2 ? 0xFFFFFF : 0x000000; }
uint32_t RedAndBlue(int32_t x, int32_t) { return x % 2 ? 0xFF0000 : 0x0000FF; }
uint32_t Ramp(int32_t x, int32_t y) { return static_cast<uint32_t>((x * 8) << 16 | (y * 8) << 8 | 0x40); }

TEST_F(GifRecording, OpeningNeedsTwoDimensionsAndIdsAreReused)
{
    RuntimeErrorTrap trap;
    EXPECT_EQ(CallReal("gif_open", {Real(10)}), -1.0);
    EXPECT_NE(trap.LastReport().find("gif_open: must specify dimensions for gif"), std::string::npos);
    EXPECT_EQ(CallReal("gif_open", {Real(4), Real(4)}), 0.0);
    EXPECT_EQ(CallReal("gif_open", {Real(4), Real(4)}), 1.0);
    GameFolder game{"GifGame"};
    EXPECT_EQ(CallReal("gif_save", {Real(0), Str("first.gif")}), 0.0);
    EXPECT_EQ(TempFolder::Read(game.prefix + "first.gif").substr(0, 4), "GIF8");
    EXPECT_EQ(CallReal("gif_open", {Real(4), Real(4)}), 0.0);
    EXPECT_EQ(CallReal("gif_open", {Real(4), Real(4)}), 2.0);
    EXPECT_EQ(CallReal("gif_save", {Real(0), Str("first.gif")}), 0.0);
    EXPECT_EQ(CallReal("gif_save", {Real(0), Str("first.gif")}), -1.0); // saved already
}

TEST_F(GifRecording, OpeningWithoutDimensionsIsARecoverableReportOfTheCall)
{
    // With no argument and with one: the full report of the running action around the
    // message, not fatal, and the game goes on recording.
    for (std::vector<ScriptValue> args : {std::vector<ScriptValue>{}, std::vector<ScriptValue>{Real(10)}})
    {
        RuntimeErrorTrap trap;
        EXPECT_EQ(CallReal("gif_open", args), -1.0);
        const std::string report = trap.LastReport();
        EXPECT_NE(report.find("ERROR in\naction number 1\n"), std::string::npos) << report;
        EXPECT_NE(report.find(":\n\n\ngif_open: must specify dimensions for gif"), std::string::npos)
            << report;
        EXPECT_EQ(report.find("FATAL"), std::string::npos) << report;
        EXPECT_FALSE(ErrorAborting);
    }
    EXPECT_EQ(CallReal("gif_open", {Real(4), Real(4)}), 0.0);
}

// A screen of more pixels than a frame can count is refused with a recoverable report, before
// any frame is allocated; the largest screen that can be counted still opens.
TEST_F(GifRecording, OpeningAScreenTooLargeForAFrameIsARecoverableReport)
{
    const struct
    {
        double width, height, result;
        bool reported;
    } cases[] = {
        {65535, 65535, -1, true},
        {32769, 65535, -1, true},
        {65535, 32767, 0, false},
    };
    for (const auto& c : cases)
    {
        RuntimeErrorTrap trap;
        EXPECT_EQ(CallReal("gif_open", {Real(c.width), Real(c.height)}), c.result)
            << c.width << "x" << c.height;
        const std::string report = trap.LastReport();
        EXPECT_EQ(report.find("gif_open: gif dimensions too large") != std::string::npos, c.reported)
            << report;
        EXPECT_EQ(report.find("FATAL"), std::string::npos) << report;
        EXPECT_FALSE(ErrorAborting);
    }
}

TEST_F(GifRecording, UnknownIdsAndDeletedSurfacesAddNothing)
{
    int32_t s = Surface(32, 32, White);
    ASSERT_EQ(CallReal("gif_open", {Real(32), Real(32)}), 0.0);
    for (double id : {1.0, -1.0, 0.5 + 7})
    {
        EXPECT_EQ(CallReal("gif_add_surface", {Real(id), Real(s), Real(3)}), -1.0) << id;
        EXPECT_EQ(CallReal("gif_save_buffer", {Real(id)}), -1.0) << id;
        EXPECT_EQ(CallReal("gif_save", {Real(id), Str("x.gif")}), -1.0) << id;
    }
    Surface_Free(s, false);
    EXPECT_EQ(CallReal("gif_add_surface", {Real(0), Real(s), Real(3)}), -1.0);
    int32_t buffer = static_cast<int32_t>(CallReal("gif_save_buffer", {Real(0)}));
    const std::string bytes = BufferBytes(buffer);
    EXPECT_EQ(bytes.substr(0, 4), "GIF8");
    EXPECT_EQ(bytes.back(), ';'); // the header, the screen and its palette, the trailer: no frame
    EXPECT_EQ(bytes.size(), 13u + 256u * 3u + 1u);
    Buffer_Delete(buffer);
}

TEST_F(GifRecording, TheFixedPaletteMapsColoursAndTheBackgroundFillsWhatLiesOutside)
{
    EXPECT_EQ(Gif_FixedIndex(255, 0, 0), 224);
    EXPECT_EQ(Gif_FixedIndex(255, 255, 255), 255);
    EXPECT_EQ(Gif_FixedIndex(0, 0, 0), 0);
    EXPECT_EQ(Gif_FixedIndex(31, 32, 64), (0 * 8 + 1) * 4 + 1);
    int32_t s = Surface(40, 20, Stripes);
    ASSERT_EQ(CallReal("gif_open", {Real(40), Real(20), Real(255)}), 0.0);
    EXPECT_EQ(CallReal("gif_add_surface", {Real(0), Real(s), Real(7), Real(-10), Real(0), Real(0)}), 0.0);
    int32_t buffer = static_cast<int32_t>(CallReal("gif_save_buffer", {Real(0)}));
    Decoded decoded;
    ASSERT_TRUE(Decode(BufferBytes(buffer), &decoded));
    GifFileType* gif = decoded.gif;
    EXPECT_EQ(gif->SBackGroundColor, 224);
    ASSERT_EQ(gif->ImageCount, 1);
    const SavedImage& frame = gif->SavedImages[0];
    for (int x = 0; x < 40; ++x)
    {
        const int expected = x < 10 ? 224 : ((x - 10) % 2 ? 255 : 0);
        EXPECT_EQ(frame.RasterBits[x], expected) << x;
        EXPECT_EQ(frame.RasterBits[19 * 40 + x], expected) << x;
    }
    ASSERT_NE(frame.ImageDesc.ColorMap, nullptr);
    const GifColorType& red = frame.ImageDesc.ColorMap->Colors[224];
    EXPECT_EQ(red.Red, 239);
    EXPECT_EQ(red.Green, 15);
    EXPECT_EQ(red.Blue, 31);
    Buffer_Delete(buffer);
}

// Every red and green byte across and down, blue from both: a frame that hardly compresses.
uint32_t GifEveryByte(int32_t x, int32_t y)
{
    return static_cast<uint32_t>(x << 16 | y << 8 | ((x * 7 + y * 3) & 0xFF));
}

TEST_F(GifRecording, EveryByteMapsToItsFixedIndexAndTheBufferEndsWhereTheFileEnds)
{
    int32_t s = Surface(256, 256, GifEveryByte);
    struct Case
    {
        int frames;
        bool longerThanTheFirstBlock;
    } cases[] = {{0, false}, {3, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.frames);
        ASSERT_EQ(CallReal("gif_open", {Real(256), Real(256)}), 0.0);
        for (int i = 0; i < c.frames; ++i)
            EXPECT_EQ(CallReal("gif_add_surface", {Real(0), Real(s), Real(4), Real(0), Real(0), Real(0)}), 0.0);
        int32_t buffer = static_cast<int32_t>(CallReal("gif_save_buffer", {Real(0)}));
        const std::string bytes = BufferBytes(buffer);
        ASSERT_EQ(bytes.size() > 16384u, c.longerThanTheFirstBlock) << bytes.size();
        // The buffer as growing by each write leaves it: its first 16384 bytes, or exactly the
        // file, with the position at the file's end.
        EXPECT_EQ(testbuffers::CallReal("buffer_get_size", {Real(buffer)}),
                  static_cast<double>(std::max<size_t>(bytes.size(), 16384u)));
        EXPECT_EQ(testbuffers::CallReal("buffer_tell", {Real(buffer)}), static_cast<double>(bytes.size()));
        EXPECT_EQ(bytes.back(), ';');
        Decoded decoded;
        if (c.frames > 0) // giflib's decoder refuses a file without a frame
        {
            ASSERT_TRUE(Decode(bytes, &decoded));
            ASSERT_EQ(decoded.gif->ImageCount, c.frames);
        }
        for (int i = 0; i < c.frames; ++i)
        {
            const GifByteType* raster = decoded.gif->SavedImages[i].RasterBits;
            int wrong = 0;
            for (int32_t y = 0; y < 256; ++y)
                for (int32_t x = 0; x < 256; ++x)
                {
                    const uint32_t colour = GifEveryByte(x, y);
                    const int expected =
                        Gif_FixedIndex(static_cast<int32_t>(colour >> 16), static_cast<int32_t>(colour >> 8 & 0xFF),
                                       static_cast<int32_t>(colour & 0xFF));
                    if (raster[y * 256 + x] != expected && wrong++ < 5)
                        ADD_FAILURE() << "frame " << i << " pixel " << x << "," << y;
                }
            EXPECT_EQ(wrong, 0) << i;
        }
        Buffer_Delete(buffer);
    }
}

TEST_F(GifRecording, TheFixedPaletteWindowMayLieOffTheSurfaceOnAnySide)
{
    int32_t s = Surface(40, 20, Stripes);
    const struct
    {
        int32_t x, y;
    } windows[] = {{0, 0}, {-10, 0}, {5, -3}, {38, 2}, {0, 25}, {-50, 0}, {45, 0}};
    for (const auto& w : windows)
    {
        SCOPED_TRACE(std::to_string(w.x) + "," + std::to_string(w.y));
        ASSERT_EQ(CallReal("gif_open", {Real(40), Real(20), Real(255)}), 0.0); // background 224
        EXPECT_EQ(CallReal("gif_add_surface", {Real(0), Real(s), Real(1), Real(w.x), Real(w.y), Real(0)}), 0.0);
        int32_t buffer = static_cast<int32_t>(CallReal("gif_save_buffer", {Real(0)}));
        Decoded decoded;
        ASSERT_TRUE(Decode(BufferBytes(buffer), &decoded));
        const GifByteType* raster = decoded.gif->SavedImages[0].RasterBits;
        int wrong = 0;
        for (int32_t j = 0; j < 20; ++j)
            for (int32_t i = 0; i < 40; ++i)
            {
                const int32_t sx = w.x + i, sy = w.y + j;
                const int expected = sx < 0 || sy < 0 || sx >= 40 || sy >= 20 ? 224 : (sx % 2 ? 255 : 0);
                if (raster[j * 40 + i] != expected && wrong++ < 5) ADD_FAILURE() << "pixel " << i << "," << j;
            }
        EXPECT_EQ(wrong, 0);
        Buffer_Delete(buffer);
    }
}

TEST_F(GifRecording, TheLearnedPaletteKeepsBlackAndWhiteAndRefusesTinyFrames)
{
    int32_t s = Surface(40, 30, Stripes);
    ASSERT_EQ(CallReal("gif_open", {Real(40), Real(30)}), 0.0);
    EXPECT_EQ(CallReal("gif_add_surface", {Real(0), Real(s), Real(2), Real(-10), Real(0)}), 0.0);
    int32_t buffer = static_cast<int32_t>(CallReal("gif_save_buffer", {Real(0)}));
    Decoded decoded;
    ASSERT_TRUE(Decode(BufferBytes(buffer), &decoded));
    ASSERT_EQ(decoded.gif->ImageCount, 1);
    const SavedImage& frame = decoded.gif->SavedImages[0];
    const ColorMapObject* map = frame.ImageDesc.ColorMap;
    ASSERT_NE(map, nullptr);
    for (int x = 0; x < 40; ++x)
    {
        const GifColorType& c = map->Colors[frame.RasterBits[x]];
        const int expected = x < 10 || (x - 10) % 2 == 0 ? 0 : 255;
        EXPECT_EQ(c.Red, expected) << x;
        EXPECT_EQ(c.Green, expected) << x;
        EXPECT_EQ(c.Blue, expected) << x;
    }
    Buffer_Delete(buffer);

    // Each learned colour keeps its channels in their places.
    s = Surface(40, 30, RedAndBlue);
    ASSERT_EQ(CallReal("gif_open", {Real(40), Real(30)}), 0.0);
    EXPECT_EQ(CallReal("gif_add_surface", {Real(0), Real(s), Real(2)}), 0.0);
    buffer = static_cast<int32_t>(CallReal("gif_save_buffer", {Real(0)}));
    Decoded mixed;
    ASSERT_TRUE(Decode(BufferBytes(buffer), &mixed));
    const SavedImage& colours = mixed.gif->SavedImages[0];
    for (int x = 0; x < 2; ++x)
    {
        const GifColorType& c = colours.ImageDesc.ColorMap->Colors[colours.RasterBits[x]];
        EXPECT_EQ(c.Red > 128, x == 1) << x;
        EXPECT_EQ(c.Blue > 128, x == 0) << x;
    }
    Buffer_Delete(buffer);

    RuntimeErrorTrap trap;
    int32_t small = Surface(20, 20, White);
    ASSERT_EQ(CallReal("gif_open", {Real(20), Real(20)}), 0.0);
    EXPECT_EQ(CallReal("gif_add_surface", {Real(0), Real(small), Real(2)}), -1.0);
    EXPECT_NE(trap.LastReport().find("Gif too small"), std::string::npos);
    EXPECT_FALSE(trap.exits.Codes().empty());
}

// Frames of 503 to 2,999 pixels take fewer than 100 samples: learning still ends.
TEST_F(GifRecording, LearningSmallFramesKeepsItsStepAboveZero)
{
    std::vector<uint32_t> pixels(600);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint32_t>(i * 97 % 256) | static_cast<uint32_t>(i * 31 % 256) << 8;
    NeuQuantNet net(30);
    ASSERT_TRUE(net.Init(pixels.data(), 30, 20));
    net.Learn();
    net.Fix();
    net.BuildIndex();
    for (int i = 1; i < 256; ++i)
        EXPECT_LE(net.ColourMap(i - 1)[1], net.ColourMap(i)[1]);
    const int32_t* black = net.ColourMap(net.Map(0, 0, 0));
    EXPECT_EQ(black[0] + black[1] + black[2], 0);
}

// The buffer an open animation writes into is in use: a script that deletes it is refused, so
// the recording goes on into it, a buffer the script makes next takes another id and is left
// alone by the save, and once saved to a buffer the script may delete that buffer.
TEST_F(GifRecording, TheRecordingsBufferCannotBeDeletedWhileTheAnimationIsOpen)
{
    int32_t s = Surface(32, 24, Ramp);
    // The recorder's buffer takes the lowest free id: the one this buffer leaves.
    const int32_t recorder =
        static_cast<int32_t>(CallReal("buffer_create", {Real(16), Real(buffer_grow), Real(1)}));
    CallReal("buffer_delete", {Real(recorder)});
    ASSERT_EQ(Buffer_Get(recorder), nullptr);
    ASSERT_EQ(CallReal("gif_open", {Real(32), Real(24)}), 0.0);
    ASSERT_NE(Buffer_Get(recorder), nullptr);
    {
        RuntimeErrorTrap trap;
        CallReal("buffer_delete", {Real(recorder)});
        EXPECT_NE(trap.LastReport().find("Cannot delete buffer, it's in use by 1 others"), std::string::npos)
            << trap.LastReport();
    }
    ASSERT_NE(Buffer_Get(recorder), nullptr);
    const int32_t mine =
        static_cast<int32_t>(CallReal("buffer_create", {Real(4), Real(buffer_fixed), Real(1)}));
    EXPECT_NE(mine, recorder);
    CallReal("buffer_write", {Real(mine), Real(buffer_u32), Real(0x01020304)});
    EXPECT_EQ(CallReal("gif_add_surface", {Real(0), Real(s), Real(5), Real(0), Real(0), Real(0)}), 0.0);
    EXPECT_EQ(CallReal("gif_save_buffer", {Real(0)}), recorder);
    Decoded decoded;
    ASSERT_TRUE(Decode(BufferBytes(recorder), &decoded));
    EXPECT_EQ(decoded.gif->ImageCount, 1);
    EXPECT_EQ(BufferBytes(mine), std::string("\x04\x03\x02\x01", 4));
    {
        RuntimeErrorTrap trap;
        CallReal("buffer_delete", {Real(recorder)});
        EXPECT_FALSE(trap.Reported()) << trap.LastReport();
    }
    EXPECT_EQ(Buffer_Get(recorder), nullptr);
    Buffer_Delete(mine);

    // An animation saved to a file gives its buffer back as well.
    ASSERT_EQ(CallReal("gif_open", {Real(32), Real(24)}), 0.0);
    GameFolder game{"GifGame"};
    EXPECT_EQ(CallReal("gif_save", {Real(0), Str("held.gif")}), 0.0);
    EXPECT_EQ(Buffer_Get(recorder), nullptr);
    EXPECT_EQ(TempFolder::Read(game.prefix + "held.gif").substr(0, 4), "GIF8");
}

// A later argument of gif_open or gif_save is a script object whose valueOf or toString saves
// animation 0 to a buffer (closing it): gif_open's new animation is made after the conversion
// and stays open, and gif_save finds the animation gone and answers -1. Before, gif_open set
// the colour of the animation the script had just closed and freed, and gif_save wrote the
// closed animation again through its emptied slot.
TEST_F(GifRecording, AnAnimationSavedByAConvertedArgumentIsNotUsed)
{
    const struct
    {
        const char* what;
        const char* method;
        const char* gives; // what the method pushes as its value
        const char* call;  // pushes the arguments before the object and calls the built-in
        bool openFirst;    // animation 0 is open before the call
        double result;
    } cases[] = {
        {"gif_open's colour", "valueOf", "push.d 255\n    conv.d.v\n",
         "push.d 8\n    conv.d.v\n    push.d 8\n    conv.d.v\n    call.i gif_open 3\n", false, 0},
        {"gif_save's name", "toString", "push.s \"conv_inner.gif\"\n    conv.s.v\n",
         "push.d 0\n    conv.d.v\n    call.i gif_save 2\n", true, -1},
    };
    GameFolder game{"GifConverted"};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string source = std::string(".code convert\n.script convert\n    push.d 0\n    conv.d.v\n"
                                               "    call.i gif_save_buffer 1\n    popz.v\n    ") +
                                   c.gives + "    ret.v\n.code main\n" + PushObjectWithMethod(c.method) +
                                   "    " + c.call + "    ret.v\n";
        // Each load's end takes the built-ins with it.
        JS_RegisterCompilerBuiltins();
        Runner.version2Data = true;
        Function_Misc_Register();
        GameDataDescription data = TestGameData::Describe();
        data.general.major = 2; // the gif built-ins are version-2 ones
        TestBytecode bc(source, data);
        ASSERT_TRUE(bc.loaded) << bc.error;
        if (c.openFirst)
        {
            ASSERT_EQ(CallReal("gif_open", {Real(8), Real(8)}), 0.0);
        }
        ScriptValue r = bc.Run("main");
        EXPECT_TRUE(r.Is(ValueKind::Real) && r.real == c.result) << r.real;
        ScriptValue_Release(&r);
        // gif_open's animation is the one left open; gif_save's was saved by the script alone.
        EXPECT_EQ(CallReal("gif_save_buffer", {Real(0)}) >= 0, !c.openFirst);
        EXPECT_FALSE(TempFolder::Exists(game.prefix + "conv_inner.gif"));
        TestScriptObjects_FreeAll();
        Gif_Reset();
        testbuffers::ResetAll();
    }
}

TEST_F(GifRecording, SavedFramesCarryTheLoopBlockAndTheirDelays)
{
    int32_t s = Surface(32, 24, Ramp);
    ASSERT_EQ(CallReal("gif_open", {Real(32), Real(24)}), 0.0);
    EXPECT_EQ(CallReal("gif_add_surface", {Real(0), Real(s), Real(5), Real(0), Real(0), Real(0)}), 0.0);
    EXPECT_EQ(CallReal("gif_add_surface", {Real(0), Real(s), Real(9)}), 0.0);
    GameFolder game{"GifGame"};
    const std::string path = game.prefix + "anim.gif";
    ASSERT_EQ(CallReal("gif_save", {Real(0), Str("anim.gif")}), 0.0);
    const std::string bytes = TempFolder::Read(path);
    Decoded decoded;
    ASSERT_TRUE(Decode(bytes, &decoded));
    GifFileType* gif = decoded.gif;
    EXPECT_EQ(gif->SWidth, 32);
    EXPECT_EQ(gif->SHeight, 24);
    ASSERT_EQ(gif->ImageCount, 2);
    const int delays[] = {5, 9};
    for (int i = 0; i < 2; ++i)
    {
        const SavedImage& frame = gif->SavedImages[i];
        ASSERT_EQ(frame.ExtensionBlockCount, 3) << i;
        EXPECT_EQ(frame.ExtensionBlocks[0].Function, APPLICATION_EXT_FUNC_CODE);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(frame.ExtensionBlocks[0].Bytes), 11), "NETSCAPE2.0");
        EXPECT_EQ(frame.ExtensionBlocks[1].Function, CONTINUE_EXT_FUNC_CODE);
        ASSERT_EQ(frame.ExtensionBlocks[1].ByteCount, 3);
        EXPECT_EQ(frame.ExtensionBlocks[1].Bytes[0], 1);
        EXPECT_EQ(frame.ExtensionBlocks[1].Bytes[1] | frame.ExtensionBlocks[1].Bytes[2] << 8, 0); // loop forever
        GraphicsControlBlock control;
        ASSERT_EQ(DGifSavedExtensionToGCB(gif, i, &control), GIF_OK);
        EXPECT_EQ(control.DelayTime, delays[i]);
        EXPECT_EQ(control.TransparentColor, NO_TRANSPARENT_COLOR);
        EXPECT_EQ(control.DisposalMode, DISPOSAL_UNSPECIFIED);
    }
    // The stand-alone decoder reads the same file.
    const std::string command = "giftext '" + path + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string listing;
    char chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;)
        listing.append(chunk, n);
    EXPECT_EQ(pclose(pipe), 0) << listing;
    size_t images = 0;
    for (size_t at = 0; (at = listing.find("Image #", at)) != std::string::npos; ++at)
        ++images;
    EXPECT_EQ(images, 2u) << listing;
    EXPECT_NE(listing.find("GIF89 application block"), std::string::npos) << listing;
    EXPECT_NE(listing.find("DelayTime: 5\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("DelayTime: 9\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("GIF file terminated normally."), std::string::npos) << listing;
}

// gif_add_surface, gif_save and gif_save_buffer handed one value fewer than they read, in a block
// of exactly that many (a function value's call), while animation 0 is open: each reports the
// count, leaves the result undefined and the animation as it was. Before, they read the delay,
// the file name or the id past the block.
TEST_F(GifRecording, CallsWithTooFewArgumentsReportTheCountAndLeaveTheAnimation)
{
    ASSERT_EQ(CallReal("gif_open", {Real(32), Real(24)}), 0.0);
    RuntimeErrorTrap trap;
    EXPECT_TRUE(testbuiltins::ShortCallsAreReported(trap, nullptr, "gif_add_surface gif_save gif_save_buffer",
                                                    Real(0)));
    const double buffer = CallReal("gif_save_buffer", {Real(0)});
    ASSERT_GE(buffer, 0.0) << "the animation is still open";
    EXPECT_EQ(BufferBytes(static_cast<int32_t>(buffer)).substr(0, 4), "GIF8");
    Buffer_Delete(static_cast<int32_t>(buffer));
}
} // namespace
