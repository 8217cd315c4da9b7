// The surface built-ins on the OpenGL device offscreen: their reports and refusals, resizing
// (the application surface's only at the next frame), pixels read back with and without
// alpha, the replacing copy, saving surfaces and the screen as PNG files.
#include "Files/Function/Function_Surface.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Debug/Debug_NetworkInterface.h"
#include "Files/Function/Function_Graphics.h"
#include "Files/Graphics/Graphics_Primitive.h"
#include "Files/Graphics/Graphics_Surface.h"
#include "Files/Graphics_API/DeviceTextureM.h"
#include "Files/Graphics_API/Graphics_DisplayM.h"
#include "Files/Graphics_API/RenderStateM.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Files/IO/Win32/LoadSave.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Frame.h"
#include "Files/Room/Room_Main.h"
#include "Files/Room/Room_Mainloop.h"
#include "Files/Run/Run_Main.h"
#include "Files/Runner/Runner_Form.h"
#include "Pondrel.h"
#include "host/gfx/gfx_device.h"
#include "host/window/window.h"
#include "tests/support/OffscreenGLFixture.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestDebugger.h"
#include "tests/support/TestDisplay.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestImages.h"
#include "tests/support/TestRunner.h"
#include "tests/support/TestValues.h"

using namespace testvalues;

namespace
{
class SurfaceBuiltins : public OffscreenGLFixture
{
  protected:
    void BeforeDeviceEnd() override
    {
        RoomFrame_Reset();
        ApplicationSurfaceId = -1;
    }
    // A new surface of the size cleared to the colour and alpha.
    static int32_t Filled(int32_t w, int32_t h, int32_t colour, double alpha)
    {
        const int32_t s = static_cast<int32_t>(Call("surface_create", {Real(w), Real(h)}));
        EXPECT_GE(s, 0);
        EXPECT_EQ(Call("surface_set_target", {Real(s)}), 1.0);
        CallValue("draw_clear_alpha", {Real(colour), Real(alpha)});
        EXPECT_EQ(Call("surface_reset_target"), 1.0);
        return s;
    }

    RuntimeErrorTrap trap;
};
} // namespace

TEST_F(SurfaceBuiltins, ReportsAndRefusals)
{
    CallValue("surface_free", {Real(-1)});
    EXPECT_FALSE(trap.Reported());

    EXPECT_EQ(Call("surface_create_ext", {Real(1), Real(2), Real(3)}), -1.0);
    EXPECT_EQ(trap.LastReport().find("surface_create_ext() not supported") != std::string::npos, true)
        << trap.LastReport();
    trap.Next();

    const int32_t s = Filled(8, 4, 0xFFFFFF, 1.0);
    for (auto [w, h] : {std::pair{8193, 8}, std::pair{8, 0}, std::pair{0, 8}, std::pair{-1, 8}})
    {
        EXPECT_EQ(Call("surface_resize", {Real(s), Real(w), Real(h)}), 0.0) << w << " x " << h;
        EXPECT_NE(trap.LastReport().find("Invalid surface dimensions"), std::string::npos) << w << " x " << h;
        trap.Next();
    }
    EXPECT_EQ(Surface_GetWidth(s), 8);
    EXPECT_EQ(Call("surface_resize", {Real(s), Real(16), Real(2)}), 1.0);
    EXPECT_EQ(Call("surface_get_width", {Real(s)}), 16.0);
    EXPECT_EQ(Call("surface_get_height", {Real(s)}), 2.0);

    EXPECT_EQ(Call("surface_resize", {Real(99), Real(8), Real(8)}), 0.0);
    EXPECT_NE(trap.LastReport().find("Surface does not exist"), std::string::npos);
    trap.Next();
    for (const char* name : {"draw_surface", "surface_getpixel", "surface_getpixel_ext"})
    {
        EXPECT_EQ(Call(name, {Real(99), Real(0), Real(0)}), 0.0) << name;
        EXPECT_NE(trap.LastReport().find("Trying to use non-existing surface."), std::string::npos) << name;
        trap.Next();
    }

    // A surface on the target stack is neither freed nor resized.
    ASSERT_EQ(Call("surface_set_target", {Real(s)}), 1.0);
    CallValue("surface_free", {Real(s)});
    EXPECT_NE(trap.LastReport().find("It can not be freed until it has been removed from the surface stack."),
              std::string::npos);
    trap.Next();
    EXPECT_EQ(Call("surface_exists", {Real(s)}), 1.0);
    EXPECT_EQ(Call("surface_get_target"), s);
    EXPECT_EQ(Call("surface_reset_target"), 1.0);
    CallValue("surface_free", {Real(s)});
    EXPECT_EQ(Call("surface_exists", {Real(s)}), 0.0);

    EXPECT_EQ(Call("surface_get_depth_disable"), 0.0);
    CallValue("surface_depth_disable", {Real(1)});
    EXPECT_EQ(Call("surface_get_depth_disable"), 1.0);
    EXPECT_FALSE(Surface_GetDepthBuffers());
}

// Made, resized and freed surfaces reach the remote debugger as kind-4 lines, only with
// version-2 data whose no-debugger flag is clear.
TEST_F(SurfaceBuiltins, CreateResizeAndFreeAreToldToTheRemoteDebugger)
{
    struct Case
    {
        bool version2;
        uint8_t noDebugger;
        bool told;
    } const cases[] = {{true, 0, true}, {false, 0, false}, {true, 1, false}};
    DebuggerOutputSettings settings;
    for (const Case& c : cases)
    {
        TakeDebuggerMessages();
        settings.Set(c.version2, c.noDebugger);
        const auto s = static_cast<int32_t>(Call("surface_create", {Real(8), Real(4)}));
        const auto special =
            static_cast<int32_t>(Call("surface_create_special", {Real(2), Real(2), Real(4)}));
        ASSERT_GE(s, 0);
        ASSERT_GE(special, 0);
        EXPECT_EQ(Call("surface_resize", {Real(s), Real(16), Real(2)}), 1.0);
        CallValue("surface_free", {Real(s)});
        CallValue("surface_free", {Real(special)});
        std::vector<std::string> expected;
        if (c.told)
            expected = {"Create 8x4 surface (id " + std::to_string(s) + ")",
                        "Create 2x2 surface (id " + std::to_string(special) + ")",
                        "Resize surface to 16x2 (id " + std::to_string(s) + ")",
                        "Free surface (id " + std::to_string(s) + ")",
                        "Free surface (id " + std::to_string(special) + ")"};
        EXPECT_EQ(TakeDebuggerTexts(4), expected) << c.version2 << " " << int(c.noDebugger);
    }
}

// A surface larger than the device's largest texture side is not made: its entry goes and the
// answer is -1, so nothing can be drawn into it unseen. The largest side itself works.
TEST_F(SurfaceBuiltins, ASurfaceBeyondTheLargestTextureIsNotMade)
{
    const int32_t largest = GR_D3D_GetMaxTextureSize();
    ASSERT_GT(largest, 0);
    struct Case
    {
        double w, h;
    };
    const Case cases[] = {{largest + 1.0, 10}, {10, largest + 1.0}, {20000, 10}, {100000, 100000}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        EXPECT_EQ(Call("surface_create", {Real(c.w), Real(c.h)}), -1.0);
        EXPECT_EQ(Call("surface_create_special", {Real(c.w), Real(c.h), Real(0)}), -1.0);
        EXPECT_EQ(Surface_Count(), 0);
        EXPECT_EQ(Call("surface_get_width", {Real(-1)}), -1.0);
    }
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
    EXPECT_EQ(Call("surface_set_target", {Real(-1)}), 0.0);
    EXPECT_NE(trap.LastReport().find("Trying to set a surface target that does not exist."),
              std::string::npos);
    trap.Next();

    // The largest side: a real target whose far end takes what is drawn.
    const int32_t s = Filled(largest, 1, 0x00FF00, 1.0);
    EXPECT_EQ(Call("surface_get_width", {Real(s)}), largest);
    EXPECT_EQ(Call("surface_getpixel", {Real(s), Real(largest - 1), Real(0)}), 0x00FF00);
    CallValue("surface_free", {Real(s)});
}

TEST_F(SurfaceBuiltins, TheApplicationSurfaceTakesItsNewSizeAtTheNextFrame)
{
    CRoom room;
    room.width = 32;
    room.height = 32;
    CurrentRoom = &room;
    RoomFrame_InstallHooks();
    ASSERT_NE(Mainloop.drawRoom, nullptr);
    Mainloop.drawRoom();
    const int32_t app = ApplicationSurfaceId;
    ASSERT_GE(app, 0);
    const double before = Call("surface_get_width", {Real(app)});

    // The largest size is accepted (and only recorded).
    EXPECT_EQ(Call("surface_resize", {Real(app), Real(8192), Real(8192)}), 1.0);
    EXPECT_FALSE(trap.Reported());
    EXPECT_EQ(Call("surface_resize", {Real(app), Real(40), Real(30)}), 1.0);
    EXPECT_EQ(Call("surface_get_width", {Real(app)}), before);
    Mainloop.drawRoom();
    EXPECT_EQ(Call("surface_get_width", {Real(app)}), 40.0);
    EXPECT_EQ(Call("surface_get_height", {Real(app)}), 30.0);
    CurrentRoom = nullptr;
    Mainloop_Reset();
}

TEST_F(SurfaceBuiltins, PixelsReadBackWithAndWithoutAlpha)
{
    const int32_t s = Filled(4, 4, 0x0000FF, 0.5); // half-transparent red
    EXPECT_EQ(Call("surface_getpixel", {Real(s), Real(1), Real(2)}), 255.0);
    const auto ext = static_cast<uint32_t>(Call("surface_getpixel_ext", {Real(s), Real(1), Real(2)}));
    EXPECT_EQ(ext & 0xFFFFFFu, 0xFFu);
    EXPECT_NEAR(static_cast<double>(ext >> 24), 127.5, 1.0);
    // Outside the surface nothing is read.
    EXPECT_EQ(Call("surface_getpixel_ext", {Real(s), Real(9), Real(0)}), 0.0);

    ScriptValue texture = CallValue("surface_get_texture", {Real(s)});
    EXPECT_TRUE(texture.Is(ValueKind::Pointer));
    EXPECT_EQ(texture.i64, Surface_GetTexture(s));
    EXPECT_EQ(CallValue("surface_get_texture", {Real(99)}).i64, -1);
}

// The plain stretched and part draws take the draw alpha: half of it leaves a transparent
// destination less than opaque.
TEST_F(SurfaceBuiltins, PlainStretchedAndPartDrawsTakeTheDrawAlpha)
{
    const int32_t src = Filled(2, 2, 0x0000FF, 1.0); // opaque red
    const struct
    {
        const char* name;
        std::vector<ScriptValue> args; // after the surface
    } cases[] = {
        {"draw_surface_stretched", {Real(0), Real(0), Real(4), Real(4)}},
        {"draw_surface_part", {Real(0), Real(0), Real(2), Real(2), Real(0), Real(0)}},
    };
    for (const auto& c : cases)
    {
        const int32_t dest = Filled(4, 4, 0, 0.0);
        ASSERT_EQ(Call("surface_set_target", {Real(dest)}), 1.0);
        CallValue("draw_set_alpha", {Real(0.5)});
        std::vector<ScriptValue> args = {Real(src)};
        args.insert(args.end(), c.args.begin(), c.args.end());
        CallValue(c.name, args);
        CallValue("draw_set_alpha", {Real(1)});
        ASSERT_EQ(Call("surface_reset_target"), 1.0);
        const auto pixel = static_cast<uint32_t>(Call("surface_getpixel_ext", {Real(dest), Real(1), Real(1)}));
        EXPECT_GT(pixel & 0xFFu, 0u) << c.name;
        EXPECT_GT(pixel >> 24, 0u) << c.name;
        EXPECT_LT(pixel >> 24, 192u) << c.name;
    }
}

TEST_F(SurfaceBuiltins, CopiesReplaceTheDestinationsPixels)
{
    // The copy replaces, alpha included: a transparent source leaves transparent pixels.
    const int32_t first = Filled(4, 4, 0x00FF00, 1.0);
    const int32_t dest = Filled(4, 4, 0x00FF00, 1.0); // an id other than 0
    ASSERT_NE(dest, 0);
    const int32_t src = Filled(2, 2, 0xFF0000, 0.0); // transparent blue
    CallValue("surface_copy", {Real(dest), Real(1), Real(1), Real(src)});
    EXPECT_EQ(static_cast<uint32_t>(Call("surface_getpixel_ext", {Real(dest), Real(1), Real(1)})), 0x00FF0000u);
    EXPECT_EQ(static_cast<uint32_t>(Call("surface_getpixel_ext", {Real(dest), Real(2), Real(2)})), 0x00FF0000u);
    EXPECT_EQ(static_cast<uint32_t>(Call("surface_getpixel_ext", {Real(dest), Real(0), Real(0)})), 0xFF00FF00u);
    EXPECT_EQ(static_cast<uint32_t>(Call("surface_getpixel_ext", {Real(dest), Real(3), Real(3)})), 0xFF00FF00u);
    EXPECT_EQ(Surface_GetTarget(), -1); // the target is back on the screen

    // A part of a surface, to the top-left corner of another.
    const int32_t red = Filled(4, 4, 0x0000FF, 1.0);
    CallValue("surface_copy_part", {Real(first), Real(0), Real(0), Real(red), Real(2), Real(2), Real(1), Real(1)});
    EXPECT_EQ(Call("surface_getpixel", {Real(first), Real(0), Real(0)}), 255.0);
    EXPECT_EQ(Call("surface_getpixel", {Real(first), Real(1), Real(0)}), 0x00FF00);

    CallValue("surface_copy", {Real(dest), Real(0), Real(0), Real(99)});
    EXPECT_NE(trap.LastReport().find("Trying to use non-existing surface."), std::string::npos);
}

TEST_F(SurfaceBuiltins, SavesWriteTheSurfacePixelsIntoTheSaveArea)
{
    GameFolder game("SurfaceSaveGame");
    const int32_t s = Filled(4, 2, 0x336699, 0.5);
    CallValue("surface_save", {Real(s), Str("shots/whole.png")});
    uint32_t w = 0, h = 0;
    std::vector<uint8_t> pixels = TestImages_ReadPng(game.prefix + "shots/whole.png", &w, &h);
    ASSERT_EQ(pixels.size(), 4u * 2u * 4u);
    EXPECT_EQ(w, 4u);
    EXPECT_EQ(h, 2u);
    EXPECT_EQ(pixels[0], 0x99);
    EXPECT_EQ(pixels[1], 0x66);
    EXPECT_EQ(pixels[2], 0x33);
    EXPECT_NEAR(pixels[3], 127.5, 1.0); // the surface's own alpha

    // A save that finds the disk full part way, or a folder where the file would go, keeps
    // the earlier picture whole and leaves nothing beside it.
    const std::vector<uint8_t> earlier = TempFolder::ReadBytes(game.prefix + "shots/whole.png");
    const int32_t other = Filled(64, 64, 0x112233, 1.0);
    CallValue("surface_save", {Real(other), Str("other.png")});
    const long long whole = static_cast<long long>(TempFolder::ReadBytes(game.prefix + "other.png").size());
    ASSERT_GT(whole, 40);
    for (long long room : {0LL, 40LL, whole - 1})
    {
        SCOPED_TRACE(room);
        FullDisk disk(room);
        CallValue("surface_save", {Real(other), Str("shots/whole.png")});
        EXPECT_EQ(TempFolder::ReadBytes(game.prefix + "shots/whole.png"), earlier);
        EXPECT_EQ(TestFiles_List(game.prefix + "shots"), (std::vector<std::string>{"whole.png"}));
    }
    CallValue("surface_save", {Real(other), Str("shots")});
    EXPECT_EQ(TestFiles_List(game.prefix + "shots"), (std::vector<std::string>{"whole.png"}));

    // A part reaching past the right edge reads zeros there, on each of its rows.
    CallValue("surface_save_part", {Real(s), Str("part.png"), Real(3), Real(0), Real(2), Real(2)});
    pixels = TestImages_ReadPng(game.prefix + "part.png", &w, &h);
    ASSERT_EQ(pixels.size(), 2u * 2u * 4u);
    EXPECT_EQ(pixels[0], 0x99);
    EXPECT_EQ(pixels[4], 0);
    EXPECT_EQ(pixels[7], 0);
    EXPECT_EQ(pixels[8], 0x99);
    EXPECT_EQ(pixels[12], 0);
}

TEST(SurfaceScreenSave, TheScreenAndItsPartsAreSavedOpaque)
{
    TempFolder folder;
    EXPECT_EQ(TestRunner_RunGame(folder, "ScreenSaveGame",
                                 []
                                 {
                                     OffscreenGLFixture::CallValue("screen_save", {Str("whole.png")});
                                     OffscreenGLFixture::CallValue("screen_save_part", {Str("strip.png"), Real(-10),
                                                                                        Real(2), Real(20), Real(5)});
                                     OffscreenGLFixture::CallValue("screen_save_part", {Str("edge.png"), Real(28),
                                                                                        Real(0), Real(10), Real(4)});
                                     OffscreenGLFixture::CallValue("screen_save_part", {Str("outside.png"), Real(40),
                                                                                        Real(0), Real(8), Real(8)});
                                 }),
              0);
    const std::string area = folder.Data() + "/ScreenSaveGame/";
    uint32_t w = 0, h = 0;
    std::vector<uint8_t> pixels = TestImages_ReadPng(area + "whole.png", &w, &h);
    EXPECT_EQ(w, 32u);
    EXPECT_EQ(h, 32u);
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(pixels[3], 255);
    pixels = TestImages_ReadPng(area + "strip.png", &w, &h);
    EXPECT_EQ(w, 10u);
    EXPECT_EQ(h, 5u);
    pixels = TestImages_ReadPng(area + "edge.png", &w, &h); // cut at the window's right edge
    EXPECT_EQ(w, 4u);
    EXPECT_EQ(h, 4u);
    EXPECT_FALSE(TempFolder::Exists(area + "outside.png"));
}

// A copy whose destination cannot become the target (every device level is taken) leaves no
// entry of its own on the surface stack: the game's resets bring the target back to the screen.
TEST_F(SurfaceBuiltins, ACopyThatCannotSetItsTargetLeavesTheStackAsItWas)
{
    for (int32_t i = 0; i < 8; ++i)
        ASSERT_EQ(Call("surface_set_target", {Real(Call("surface_create", {Real(4), Real(4)}))}), 1.0) << i;
    const double dest = Call("surface_create", {Real(4), Real(4)});
    const double src = Call("surface_create", {Real(4), Real(4)});
    CallValue("surface_copy", {Real(dest), Real(0), Real(0), Real(src)});
    EXPECT_NE(trap.LastReport().find("surface stack is full"), std::string::npos) << trap.LastReport();
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(Call("surface_reset_target"), 1.0) << i;
    EXPECT_EQ(Call("surface_get_target"), -1.0);
    trap.Next();
    EXPECT_EQ(Call("surface_reset_target"), 0.0);
    EXPECT_NE(trap.LastReport().find("Unbalanced surface stack."), std::string::npos) << trap.LastReport();
}

// The surface and screen built-ins convert their values in argument order (a surface id that is
// checked first is read and checked before the rest): with the values from position k on all of
// a kind that does not convert, the first type error raised names argument k + 1. A file name
// that is no text is named before the numbers after it. Before, most converted their numbers last
// first, and the saving forms read the file name after the rectangle.
TEST_F(SurfaceBuiltins, ValuesAreConvertedInArgumentOrder)
{
    GameFolder game("SurfaceOrderGame");
    CallValue("surface_free", {Real(Call("surface_create", {Real(4), Real(4)}))}); // no surface 0 from here on
    const double s = Filled(4, 4, 0x0000FF, 1.0), d = Filled(4, 4, 0x00FF00, 1.0);
    const testbuiltins::ArgumentOrderCase cases[] = {
        {"surface_set_target_ext", testbuiltins::Numbers({0, s}), 0},
        {"draw_surface", testbuiltins::Numbers({s, 1, 2}), 1},
        {"draw_surface_ext", testbuiltins::Numbers({s, 1, 2, 1, 1, 0, 0xFFFFFF, 1}), 1},
        {"draw_surface_stretched", testbuiltins::Numbers({s, 1, 2, 3, 4}), 1},
        {"draw_surface_stretched_ext", testbuiltins::Numbers({s, 1, 2, 3, 4, 0xFFFFFF, 1}), 1},
        {"draw_surface_part", testbuiltins::Numbers({s, 0, 0, 2, 2, 1, 1}), 0},
        {"draw_surface_part_ext", testbuiltins::Numbers({s, 0, 0, 2, 2, 1, 1, 1, 1, 0xFFFFFF, 1}), 0},
        {"draw_surface_general", testbuiltins::Numbers({s, 0, 0, 2, 2, 1, 1, 1, 1, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1}), 1},
        {"draw_surface_tiled", testbuiltins::Numbers({s, 1, 2}), 1},
        {"draw_surface_tiled_ext", testbuiltins::Numbers({s, 1, 2, 1, 1, 0xFFFFFF, 1}), 1},
        {"surface_getpixel", testbuiltins::Numbers({s, 1, 2}), 1},
        {"surface_getpixel_ext", testbuiltins::Numbers({s, 1, 2}), 1},
        {"surface_copy", testbuiltins::Numbers({d, 0, 0, s}), 0},
        {"surface_copy_part", testbuiltins::Numbers({d, 0, 0, s, 0, 0, 1, 1}), 0},
        {"surface_save_part", {{nullptr, s}, {"part.png", 0}, {nullptr, 0}, {nullptr, 0}, {nullptr, 1}, {nullptr, 1}}, 2},
        {"screen_save_part", {{"strip.png", 0}, {nullptr, 0}, {nullptr, 0}, {nullptr, 1}, {nullptr, 1}}, 1},
    };
    for (const auto& c : cases)
        testbuiltins::ExpectValuesReadInArgumentOrder(trap, c.name, c.good, c.first);
    while (Surface_GetStackDepth() > 0)
        Surface_ResetTarget();

    // A file name that is no text, before numbers that do not convert either.
    const struct
    {
        const char* name;
        int fileAt; // position of the file name
        int count;
    } files[] = {{"surface_save", 1, 2}, {"surface_save_part", 1, 6}, {"screen_save_part", 0, 5}};
    for (const auto& f : files)
    {
        std::vector<ScriptValue> values;
        for (int i = 0; i < f.count; ++i)
            values.push_back(i < f.fileAt ? Real(s) : i == f.fileAt ? Undefined() : Str("north"));
        EXPECT_TRUE(testbuiltins::FirstErrorNamesArgument(trap, f.name, std::move(values), f.fileAt));
    }
}

namespace
{
std::vector<std::string>* s_surfaceTestBoxes = nullptr;
int SurfaceTestKeepBox(const char* text)
{
    s_surfaceTestBoxes->push_back(text);
    return 0;
}
} // namespace

// The two special surface kinds ask for texture formats this device has none for: the surface
// is made and can be freed, but it never gets a device texture. Its first use as a target says
// so with the failed call's report; nothing drawn lands in it, so its pixels read 0. A surface
// of any other kind is a plain one.
TEST_F(SurfaceBuiltins, SpecialSurfaceKindsWithoutADeviceFormatGetNoTexture)
{
    std::vector<std::string> boxes;
    s_surfaceTestBoxes = &boxes;
    ShowMessageBox_SetHook(SurfaceTestKeepBox);
    for (double kind : {1.0, 2.0})
    {
        SCOPED_TRACE(kind);
        boxes.clear();
        const int32_t s = static_cast<int32_t>(Call("surface_create_special", {Real(8), Real(8), Real(kind)}));
        ASSERT_GE(s, 0);
        EXPECT_EQ(Call("surface_exists", {Real(s)}), 1.0);
        EXPECT_EQ(Call("surface_get_width", {Real(s)}), 8.0);
        EXPECT_TRUE(boxes.empty()) << "nothing is asked of the device before the first use";
        EXPECT_EQ(Call("surface_set_target", {Real(s)}), 1.0);
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes[0].rfind("Win32 function failed: HRESULT: 0x80070057\n\nCall: GR_D3D_Device->CreateTexture2D at "
                                 "line ",
                                 0),
                  0u)
            << boxes[0];
        EXPECT_NE(boxes[0].find(" in file /DeviceTextureM.cpp"), std::string::npos) << boxes[0];
        CallValue("draw_clear_alpha", {Real(0x0000FF), Real(1)});
        EXPECT_EQ(Call("surface_reset_target"), 1.0);
        const DeviceTexture* t = GR_Texture_Get(Surface_GetTexture(s));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->resources, nullptr);
        EXPECT_EQ(Call("surface_getpixel", {Real(s), Real(1), Real(1)}), 0.0);
        // Drawn, it leaves no stage holding a texture the device does not have.
        CallValue("draw_surface", {Real(s), Real(0), Real(0)});
        GR_Batch_Flush();
        EXPECT_EQ(GR_D3D_GetStageTexture(0), nullptr);
        CallValue("surface_free", {Real(s)});
        EXPECT_EQ(Call("surface_exists", {Real(s)}), 0.0);
    }
    boxes.clear();
    const int32_t plain = static_cast<int32_t>(Call("surface_create_special", {Real(4), Real(4), Real(3)}));
    EXPECT_EQ(Call("surface_set_target", {Real(plain)}), 1.0);
    CallValue("draw_clear_alpha", {Real(0x0000FF), Real(1)});
    EXPECT_EQ(Call("surface_reset_target"), 1.0);
    EXPECT_EQ(Call("surface_getpixel", {Real(plain), Real(1), Real(1)}), 255.0);
    EXPECT_TRUE(boxes.empty());
    CallValue("surface_free", {Real(plain)});
    ShowMessageBox_SetHook(nullptr);
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
}
