// The platform family of built-ins called through the built-in table: base64 and digests,
// the locale and machine queries, virtual keys, pointer devices, addresses, the shared stub,
// the release-mode switch, the platform constants and variables, and the relaunch.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Files/Buffer/Buffer_Vertex.h"
#include "Files/Code/Code_Constant.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/VM_Listing.h"
#include "Files/Function/Tobrin_Functions.h"
#include "Files/Graphics_API/Graphics_DisplayM.h"
#include "Files/Graphics_API/Graphics_Matrix.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/IO/Async_Requests.h"
#include "Files/IO/IO_Events.h"
#include "Files/IO/IO_Main.h"
#include "Files/IO/IO_VirtualKeys.h"
#include "Files/Javascript/Javascript_Function.h"
#include "Files/Room/Room_Frame.h"
#include "Files/Room/Room_Main.h"
#include "Files/Room/Room_Mainloop.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Platform/MemoryManager.h"
#include "Pondrel.h"
#include "host/gfx/gfx_null.h"
#include "host/os/os_info.h"
#include "tests/support/TestAsmBytecode.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestDisplay.h"
#include "tests/support/TestEnvVar.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestGameData.h"
#include "tests/support/TestRunner.h"
#include "tests/support/TestScriptObjects.h"
#include "tests/support/TestValues.h"

using namespace testvalues;
using testbuiltins::CallBuiltin;
using testbuiltins::CallReal;
using testbuiltins::CallText;

namespace
{
constexpr const char* kLongestStubName = "switch_irsensor_moment_config_set_preprocess_intensity_threshold";

class TobrinBuiltins : public ::testing::Test
{
  protected:
    void SetUp() override { Tobrin_Functions_Register(); }
    void TearDown() override
    {
        Tobrin_Functions_Reset();
        Function_Clear();
        IO_FreeVirtualKeys();
        IO_Reset(); // the pointer positions a case moved to
        OS_SetMachineIdPath(nullptr);
        DS_FreeAll();
    }
    bool Reported(const char* text) const { return trap.LastReport().find(text) != std::string::npos; }

    GameFolder game{"TobrinGame"};
    RuntimeErrorTrap trap;
};

TEST_F(TobrinBuiltins, Base64IsTheStandardPaddedFormAndDecodingUndoesIt)
{
    struct Case
    {
        const char* text;
        const char* encoded;
    };
    const Case cases[] = {{"", ""},        {"f", "Zg=="},          {"fo", "Zm8="},
                          {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}, {"\xC3\xA9t\xC3\xA9", "w6l0w6k="}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(CallText("base64_encode", {Str(c.text)}), c.encoded) << c.text;
        EXPECT_EQ(CallText("base64_decode", {Str(c.encoded)}), c.text) << c.encoded;
    }
    // Decoding stops at a character outside the alphabet and at the first zero byte.
    EXPECT_EQ(CallText("base64_decode", {Str("Zm9v!Zm9v")}), "foo");
    EXPECT_EQ(CallText("base64_decode", {Str("AGZvbw==")}), "");
}

TEST_F(TobrinBuiltins, TextDigestsHashUtf8BytesOrLittleEndianUnits)
{
    struct Case
    {
        const char* name;
        const char* text;
        const char* digest;
    };
    const Case cases[] = {
        {"md5_string_utf8", "", "d41d8cd98f00b204e9800998ecf8427e"},
        {"md5_string_unicode", "A", "8214d1003f68a7d9b0356c0cbd7eee1a"}, // 0x41 0x00
        {"sha1_string_utf8", "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        // U+1F600: its low 16 bits, then the bits above 16 (00 F6 01 00).
        {"sha1_string_unicode", "\xF0\x9F\x98\x80", "c7caa935d2910f33488d8a17bd12be06d29cee1c"},
        // U+10000, the first code point past 16 bits: 00 00 01 00.
        {"md5_string_unicode", "\xF0\x90\x80\x80", "2ab4b906fabd1c154d3d8fd77942028e"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CallText(c.name, {Str(c.text)}), c.digest) << c.name;
}

TEST_F(TobrinBuiltins, FileDigestsPreferTheSaveAreaAndReadLongFilesWhole)
{
    TempFolder::Write(game.prefix + "long.bin", std::string(5000, 'x'));
    TempFolder::Write(game.folder.Game() + "/long.bin", "game copy");
    TempFolder::Write(game.folder.Game() + "/only.bin", "game copy");
    EXPECT_EQ(CallText("md5_file", {Str("long.bin")}), "a6bb7bde3251ca2d810d32dadd9e8ae7");
    EXPECT_EQ(CallText("sha1_file", {Str("long.bin")}), "c068a1f54d77965b428a7969125313ce29abb93b");
    EXPECT_EQ(CallText("md5_file", {Str("only.bin")}), "c12babbb89289bceb60d15f81299e060");
    EXPECT_EQ(CallText("md5_file", {Str("missing.bin")}), "");
}

TEST_F(TobrinBuiltins, LanguageAndRegionComeFromTheLocaleEnvironment)
{
    struct Case
    {
        const char* all;
        const char* lang;
        const char* language;
        const char* region;
    };
    const Case cases[] = {
        {nullptr, "da_DK.UTF-8", "da", "DK"},
        {nullptr, "eo.UTF-8", "--", ""},
        {nullptr, "C", "--", ""},
        {nullptr, "nb_NO.UTF-8", "no", "NO"},
        {nullptr, "hsb_DE.UTF-8", "dsb", "DE"},
        {"pt_BR.UTF-8", "da_DK.UTF-8", "pt", "BR"},
        {nullptr, "De_DE.UTF-8", "de", "DE"},  // the language in any case
        {nullptr, "fr.UTF-8", "fr", ""},       // no territory: the language before the code set
        {nullptr, "sr_RS@latin", "hr", "RS"},  // a modifier ends the language and the region
        {nullptr, "sr@latin", "hr", ""},
        {nullptr, "en_ABCDEFGHIJK.UTF-8", "en", "ABCDEFGHI"}, // at most nine characters
        {nullptr, nullptr, "--", ""},
    };
    TestEnvVar messages("LC_MESSAGES", nullptr);
    for (const Case& c : cases)
    {
        TestEnvVar all("LC_ALL", c.all);
        TestEnvVar lang("LANG", c.lang);
        EXPECT_EQ(CallText("os_get_language", {}), c.language) << (c.lang ? c.lang : "(none)");
        EXPECT_EQ(CallText("os_get_region", {}), c.region) << (c.lang ? c.lang : "(none)");
    }
}

TEST_F(TobrinBuiltins, InfoMapCarriesAKeyedHashOfTheMachineIdentifierAsUdid)
{
    const std::string idFile = game.Root() + "/machine-id";
    ScriptValue key = Str("udid");
    auto udid = [&]
    {
        const int32_t map = static_cast<int32_t>(CallReal("os_get_info", {}));
        EXPECT_NE(DsMap_Get(map), nullptr);
        const CDS_MapEntry* entry = DsMap_Get(map) ? DsMap_Get(map)->Find(&key) : nullptr;
        EXPECT_NE(entry, nullptr);
        return entry ? std::string(ScriptValue_GetStringText(&entry->value)) : std::string();
    };
    TempFolder::Write(idFile, "0123456789abcdef\n");
    OS_SetMachineIdPath(idFile.c_str());
    const std::string first = udid();
    EXPECT_EQ(first.size(), 40u);
    EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(first.find("0123456789abcdef"), std::string::npos); // the raw identifier never shows
    EXPECT_EQ(udid(), first); // the same on every call of the same game on the same machine
    EXPECT_EQ(OS_GetDeviceId(), first);

    // Secure saves are tied to the same identifier.
    Tobrin_InstallHooks();
    char* firstSecure = DsSecure_MachineId();
    Tobrin_Functions_Reset();
    TempFolder::Write(idFile, "another machine\n");
    EXPECT_NE(udid(), first);
    char* secondSecure = DsSecure_MachineId();
    EXPECT_STRNE(firstSecure, secondSecure);
    MemoryManager::Free(firstSecure);
    MemoryManager::Free(secondSecure);
    DsSecure_DeviceIdentity = nullptr;

    // Another game on the same machine gets another identifier.
    TempFolder::Write(idFile, "0123456789abcdef\n");
    GameInfo.gameId += 1;
    EXPECT_NE(udid(), first);
    GameInfo.gameId -= 1;
    GameInfo.gameId += 256;
    EXPECT_NE(udid(), first);
    GameInfo.gameId -= 256;
    GameInfo.identifier[15] ^= 1;
    EXPECT_NE(udid(), first);
    GameInfo.identifier[15] ^= 1;
    EXPECT_EQ(udid(), first);

    OS_SetMachineIdPath((game.Root() + "/absent").c_str());
    EXPECT_EQ(udid(), "NOT SUPPORTED");
    ScriptValue_Release(&key);
}

TEST_F(TobrinBuiltins, InfoMapHoldsTheAdapterEntriesAndNoAddress)
{
    // A display on the null device, so that there is a device and a context to name.
    struct NullDisplay
    {
        NullDisplay()
        {
            TestDisplay_Reset();
            GR_Display_SetDeviceFactory([] { return gfx::CreateNullDevice(gfx::NullDeviceOptions{}); }, false);
            GR_Display_InstallHooks();
            started = GR_Display_Init(nullptr, 32, 32, 0);
        }
        ~NullDisplay() { TestDisplay_Reset(); }
        bool started = false;
    } display;
    ASSERT_TRUE(display.started);
    ASSERT_NE(GR_Display_Device(), nullptr);
    const int32_t id = static_cast<int32_t>(CallReal("os_get_info", {}));
    CDS_Map* map = DsMap_Get(id);
    ASSERT_NE(map, nullptr);
    for (const char* name : {"video_adapter_description", "video_adapter_vendorid", "video_adapter_deviceid",
                             "video_adapter_subsysid", "video_adapter_revision", "video_adapter_dedicatedvideomemory",
                             "video_adapter_dedicatedsystemmemory", "video_adapter_sharedsystemmemory",
                             "video_d3d11_device", "video_d3d11_context"})
    {
        ScriptValue key = Str(name);
        EXPECT_TRUE(map->Exists(&key)) << name;
        ScriptValue_Release(&key);
    }
    // Every number is a value below 2^32, where no address of this process lies.
    const uintptr_t here = reinterpret_cast<uintptr_t>(map);
    map->ForEach(
        [&](const CDS_MapEntry* e)
        {
            if (!e->value.Is(ValueKind::Real)) return;
            EXPECT_LT(e->value.real, 4294967296.0) << ScriptValue_GetStringText(&e->key);
            EXPECT_NE(e->value.real, static_cast<double>(here));
            EXPECT_NE(e->value.real, static_cast<double>(reinterpret_cast<uintptr_t>(GR_Display_Device())));
        });
    for (const char* name : {"video_d3d11_device", "video_d3d11_context"})
    {
        ScriptValue handle = Str(name);
        EXPECT_NE(map->Find(&handle)->value.real, 0) << name; // a device exists: a handle number, not 0
        ScriptValue_Release(&handle);
    }

    // The vendor number comes from a word of the renderer's name.
    const std::string savedAdapter = g_Display.adapter;
    std::snprintf(g_Display.adapter, sizeof g_Display.adapter, "%s", "Mesa Intel(R) UHD Graphics");
    CDS_Map* named = DsMap_Get(static_cast<int32_t>(CallReal("os_get_info", {})));
    ASSERT_NE(named, nullptr);
    ScriptValue vendor = Str("video_adapter_vendorid");
    ASSERT_NE(named->Find(&vendor), nullptr);
    EXPECT_EQ(named->Find(&vendor)->value.real, 0x8086);
    ScriptValue_Release(&vendor);
    std::snprintf(g_Display.adapter, sizeof g_Display.adapter, "%s", savedAdapter.c_str());
}

TEST_F(TobrinBuiltins, VirtualKeysTakeFreeRecordsAndCheckTheirHandles)
{
    IO_CreateVirtualKeys();
    for (int32_t i = 1; i <= VIRTUAL_KEY_COUNT; ++i)
        ASSERT_EQ(CallReal("virtual_key_add", {Real(10), Real(20), Real(30), Real(40), Real(65)}), i);
    EXPECT_EQ(CallReal("virtual_key_add", {Real(0), Real(0), Real(1), Real(1), Real(65)}), -1.0);
    const VirtualKeyRecord& first = VirtualKeys[0];
    EXPECT_EQ(first.x2, 40);
    EXPECT_EQ(first.y2, 60);
    EXPECT_EQ(first.key, 65);
    EXPECT_EQ(first.flags, 1);

    for (const char* name : {"virtual_key_show", "virtual_key_hide", "virtual_key_delete"})
        for (double handle : {0.0, 129.0, -2147483648.0})
        {
            trap.Next();
            CallBuiltin(name, {Real(handle)});
            EXPECT_TRUE(Reported("Illegal virtual key handle")) << name << " " << handle;
        }
    EXPECT_EQ(first.flags, 1); // the refused calls changed nothing

    CallBuiltin("virtual_key_show", {Real(1)});
    EXPECT_EQ(first.flags, 3);
    CallBuiltin("Tobrin_HideVirtualKey", {Real(1)});
    EXPECT_EQ(first.flags, 1);
    CallBuiltin("virtual_key_delete", {Real(5)});
    EXPECT_EQ(CallReal("virtual_key_add", {Real(0), Real(0), Real(1), Real(1), Real(66)}), 5.0);
}

TEST_F(TobrinBuiltins, AVirtualKeyWhoseCornerAndSizePassTheIntegerRangeWrapsItsFarEdges)
{
    IO_CreateVirtualKeys();
    // Corner plus size beyond 2^31 - 1 (or below -2^31): the far edge wraps in 32 bits.
    ASSERT_EQ(
        CallReal("virtual_key_add", {Real(2147483647.0), Real(-2147483648.0), Real(10), Real(-1), Real(65)}),
        1.0);
    const VirtualKeyRecord& key = VirtualKeys[0];
    EXPECT_EQ(key.x1, 2147483647);
    EXPECT_EQ(key.x2, -2147483639);
    EXPECT_EQ(key.y1, -2147483647 - 1);
    EXPECT_EQ(key.y2, 2147483647);
    EXPECT_EQ(key.flags, 1);
}

// virtual_key_add's x is a script object whose valueOf adds a virtual key of its own: the
// arguments are converted before a free record is taken, so the two keys hold two records and
// answer two handles. Before, both were written into the one record found before the conversion.
TEST_F(TobrinBuiltins, AVirtualKeyAddedByAConvertedArgumentKeepsItsOwnRecord)
{
    IO_CreateVirtualKeys();
    JS_RegisterCompilerBuiltins();
    Tobrin_Functions_Register();
    TestBytecode bc(".code convert\n.script convert\n" +
                    CallLinesWithObject("virtual_key_add", {"1", "2", "3", "4", "66"}) +
                    "    popz.v\n    push.d 10\n    conv.d.v\n    ret.v\n.code main\n" +
                    CallLinesWithObject("virtual_key_add", {"OBJ", "20", "30", "40", "65"}) + "    ret.v\n");
    ASSERT_TRUE(bc.loaded) << bc.error;
    ScriptValue r = bc.Run("main");
    EXPECT_TRUE(r.Is(ValueKind::Real) && r.real == 2.0) << r.real;
    ScriptValue_Release(&r);
    TestScriptObjects_FreeAll();
    EXPECT_EQ(VirtualKeys[0].key, 66);
    EXPECT_EQ(VirtualKeys[0].x1, 1);
    EXPECT_EQ(VirtualKeys[1].key, 65);
    EXPECT_EQ(VirtualKeys[1].x1, 10);
    EXPECT_EQ(VirtualKeys[1].x2, 40);
    EXPECT_EQ(VirtualKeys[1].flags, 1);
}

// virtual_key_delete's handle is a script object whose valueOf adds a virtual key and answers
// its handle: the handle is converted once, so that key is the one deleted and no other is
// added. Before, the handle was converted again for the deletion, which ran valueOf a second
// time and left the key it added.
TEST_F(TobrinBuiltins, VirtualKeyDeleteConvertsItsHandleOnce)
{
    IO_CreateVirtualKeys();
    JS_RegisterCompilerBuiltins();
    Tobrin_Functions_Register();
    TestBytecode bc(".code convert\n.script convert\n" +
                    CallLinesWithObject("virtual_key_add", {"1", "2", "3", "4", "66"}) +
                    "    popz.v\n    push.d 1\n    conv.d.v\n    ret.v\n.code main\n" +
                    CallLinesWithObject("virtual_key_delete", {"OBJ"}) + "    ret.v\n");
    ASSERT_TRUE(bc.loaded) << bc.error;
    ScriptValue r = bc.Run("main");
    ScriptValue_Release(&r);
    TestScriptObjects_FreeAll();
    for (int32_t i = 0; i < VIRTUAL_KEY_COUNT; ++i)
        EXPECT_EQ(VirtualKeys[i].flags, 0) << i;
}

TEST_F(TobrinBuiltins, PointerDevicesReadTheirWindowPositionsAndGuiCoordinates)
{
    IO_OnMouseMove(37, 21);
    IO_UpdateKeyboardMouse();
    EXPECT_EQ(CallReal("device_mouse_raw_x", {Real(0)}), 37.0);
    EXPECT_EQ(CallReal("Tobrin_MouseYRaw", {Real(0)}), 21.0);
    EXPECT_EQ(CallReal("device_mouse_raw_x", {Real(10)}), 0.0);
    EXPECT_EQ(CallReal("device_mouse_raw_y", {Real(-1)}), 0.0);

    // The window-to-GUI matrix of a GUI drawn at half scale, shifted by 3, 5.
    Matrix_SetIdentity(Gui.inverseView);
    Gui.inverseView(0, 0) = 2.0f;
    Gui.inverseView(1, 1) = 2.0f;
    Gui.inverseView(3, 0) = 3.0f;
    Gui.inverseView(3, 1) = 5.0f;
    EXPECT_EQ(CallReal("device_mouse_x_to_gui", {Real(0)}), 77.0);
    EXPECT_EQ(CallReal("device_mouse_y_to_gui", {Real(0)}), 47.0);
    for (double device : {10.0, -1.0})
    {
        ScriptValue outside = CallBuiltin("device_mouse_x_to_gui", {Real(device)});
        EXPECT_TRUE(outside.Is(ValueKind::Undefined)) << device;
    }

    // A fractional GUI position is rounded down; the matrix's cross terms mix x and y.
    Matrix_SetIdentity(Gui.inverseView);
    Gui.inverseView(0, 0) = 1.5f;  // x: 37 * 1.5 + 21 * 0.25 = 60.75
    Gui.inverseView(1, 0) = 0.25f;
    Gui.inverseView(0, 1) = 0.5f;  // y: 37 * 0.5 + 21 * 1 = 39.5
    EXPECT_EQ(CallReal("device_mouse_x_to_gui", {Real(0)}), 60.0);
    EXPECT_EQ(CallReal("device_mouse_y_to_gui", {Real(0)}), 39.0);
    Gui = GuiState{};
}

TEST_F(TobrinBuiltins, GuiSizeAndMaximiseSetTheirDefaultsThenTheArgumentsGiven)
{
    EXPECT_EQ(CallReal("display_set_gui_size", {Real(320), Real(200)}), 0.0);
    EXPECT_EQ(CallReal("display_get_gui_width", {}), 320.0);
    EXPECT_EQ(CallReal("display_get_gui_height", {}), 200.0);
    EXPECT_FALSE(Gui.maximise);
    const int32_t windowWidth = g_Display.reportedWidth;
    g_Display.reportedWidth = 640;
    CallBuiltin("display_set_gui_size", {Real(0), Real(200)});
    EXPECT_EQ(CallReal("display_get_gui_width", {}), 0.0) << "a size of 0 is a size set";
    g_Display.reportedWidth = windowWidth;

    CallBuiltin("display_set_gui_maximise", {});
    EXPECT_TRUE(Gui.maximise);
    EXPECT_EQ(Gui.maximiseScaleX, 1.0f);
    EXPECT_EQ(Gui.maximiseScaleY, 1.0f);
    EXPECT_EQ(Gui.maximiseOffsetX, 2147483648.0);
    EXPECT_EQ(Gui.maximiseOffsetY, 2147483648.0);
    EXPECT_LT(Gui.width, 0.0f);

    CallBuiltin("display_set_gui_maximize", {Real(2), Real(3), Real(7)});
    EXPECT_EQ(Gui.maximiseScaleX, 2.0f);
    EXPECT_EQ(Gui.maximiseScaleY, 3.0f);
    EXPECT_EQ(Gui.maximiseOffsetX, 7.0);
    EXPECT_EQ(Gui.maximiseOffsetY, 2147483648.0);

    // A size after a maximised GUI ends the maximising and its scales and offsets.
    CallBuiltin("display_set_gui_maximise", {Real(2), Real(3), Real(7), Real(9)});
    CallBuiltin("display_set_gui_size", {Real(320), Real(200)});
    EXPECT_FALSE(Gui.maximise);
    EXPECT_EQ(Gui.maximiseScaleX, 1.0f);
    EXPECT_EQ(Gui.maximiseScaleY, 1.0f);
    EXPECT_EQ(Gui.maximiseOffsetX, 2147483648.0);
    EXPECT_EQ(Gui.maximiseOffsetY, 2147483648.0);

    // Without a screen to ask, the density is the usual 96 dots per inch.
    EXPECT_EQ(CallReal("display_get_dpi_x", {}), 96.0);
    EXPECT_EQ(CallReal("display_get_dpi_y", {}), 96.0);

    // No size set: the window's width and height.
    const int32_t windowHeight = g_Display.reportedHeight;
    g_Display.reportedWidth = 640;
    g_Display.reportedHeight = 360;
    CallBuiltin("display_set_gui_size", {Real(-1), Real(-1)});
    EXPECT_EQ(CallReal("display_get_gui_width", {}), 640.0);
    EXPECT_EQ(CallReal("display_get_gui_height", {}), 360.0);
    g_Display.reportedWidth = windowWidth;
    g_Display.reportedHeight = windowHeight;
    Gui = GuiState{};
}

// Inside the GUI pass a new GUI size or maximising takes effect at once: the GUI transform (and
// its culling edges) is rebuilt; outside it nothing is built until the pass.
TEST_F(TobrinBuiltins, GuiChangesRebuildTheTransformOnlyInTheGuiPass)
{
    const bool savedPass = RoomFrame.guiPass;
    const struct
    {
        const char* name;
        std::vector<double> args;
    } cases[] = {{"display_set_gui_size", {320, 200}}, {"display_set_gui_maximise", {2, 2}}};
    for (const auto& c : cases)
        for (bool pass : {false, true})
        {
            RoomFrame.guiPass = pass;
            Gui.cullRight = -12345;
            std::vector<ScriptValue> args;
            for (double a : c.args)
                args.push_back(Real(a));
            CallBuiltin(c.name, args);
            EXPECT_EQ(Gui.cullRight != -12345, pass) << c.name << " " << pass;
        }
    RoomFrame.guiPass = savedPass;
    Gui = GuiState{};
}

// The application surface switches take a number above one half as on; the position is the
// surface's rectangle in the back buffer, left, top, right, bottom.
TEST_F(TobrinBuiltins, ApplicationSurfaceSwitchesAndPosition)
{
    const bool savedEnable = RoomFrame.appSurfaceEnable, savedDraw = RoomFrame.appSurfaceDrawEnable;
    for (const auto& [value, on] : std::vector<std::pair<double, bool>>{{0.5, false}, {0.6, true}, {0.25, false}})
    {
        CallBuiltin("application_surface_enable", {Real(value)});
        EXPECT_EQ(CallReal("application_surface_is_enabled", {}), on ? 1.0 : 0.0) << value;
        CallBuiltin("application_surface_draw_enable", {Real(value)});
        EXPECT_EQ(RoomFrame.appSurfaceDrawEnable, on) << value;
    }
    // Without a value: off.
    CallBuiltin("application_surface_enable", {Real(1)});
    CallBuiltin("application_surface_enable", {});
    EXPECT_EQ(CallReal("application_surface_is_enabled", {}), 0.0);

    const int32_t w = g_Display.backWidth, h = g_Display.backHeight;
    g_Display.backWidth = 640;
    g_Display.backHeight = 480;
    ScriptValue rect = CallBuiltin("application_get_position", {});
    ASSERT_TRUE(rect.Is(ValueKind::Array));
    ASSERT_EQ(rect.arr->rows[0].length, 4);
    const ScriptValue* v = rect.arr->rows[0].values;
    EXPECT_EQ((std::vector<double>{v[0].real, v[1].real, v[2].real, v[3].real}),
              (std::vector<double>{0, 0, 640, 480}));
    ScriptValue_Release(&rect);
    g_Display.backWidth = w;
    g_Display.backHeight = h;
    RoomFrame.appSurfaceEnable = savedEnable;
    RoomFrame.appSurfaceDrawEnable = savedDraw;
}

// The GUI size is a whole number of units: display_set_gui_size truncates a fractional size,
// and display_get_gui_width and _height answer the whole size. Before, the fraction was kept.
TEST_F(TobrinBuiltins, AFractionalGuiSizeIsTruncatedToWholeUnits)
{
    TestBytecode bc(".code main\n" + CallLinesWithObject("display_set_gui_size", {"640.75", "360.5"}) +
                    "    popz.v\n" + CallLinesWithObject("display_get_gui_width", {}) +
                    CallLinesWithObject("display_get_gui_height", {}) + "    mul.v.v\n    ret.v\n");
    ASSERT_TRUE(bc.loaded) << bc.error;
    ScriptValue r = bc.Run("main");
    EXPECT_TRUE(r.Is(ValueKind::Real) && r.real == 640.0 * 360.0) << r.real;
    ScriptValue_Release(&r);
    Gui = GuiState{};
}

// The built-ins that take several numbers read them first to last: the first value that is no
// number is the one reported.
TEST_F(TobrinBuiltins, ValuesAreReadInArgumentOrder)
{
    IO_CreateVirtualKeys();
    const struct
    {
        const char* name;
        std::vector<testbuiltins::ConvertibleValue> good;
    } cases[] = {
        {"virtual_key_add", testbuiltins::Numbers({1, 2, 30, 40, 65})},
        {"display_set_gui_size", testbuiltins::Numbers({320, 200})},
        {"display_set_gui_maximise", testbuiltins::Numbers({2, 3, 4, 5})},
    };
    for (const auto& c : cases)
        testbuiltins::ExpectValuesReadInArgumentOrder(trap, c.name, c.good, 0);
    Gui = GuiState{};
}

// The argument faults of the platform built-ins, the analytics pair fault among them, are the
// runtime-error report of the running code, its header naming the action around the text.
// Before, the analytics pair fault was the bare script-error line.
TEST_F(TobrinBuiltins, ArgumentFaultsAreTheRunningCodesReport)
{
    IO_CreateVirtualKeys();
    struct Case
    {
        std::string call;
        const char* text;
        bool action;
    };
    const std::vector<Case> cases = {
        {CallLinesWithObject("virtual_key_show", {"0"}), "Illegal virtual key handle", true},
        {CallLinesWithObject("url_open", {"\"FILE:/x\""}), "file URI protocol not support.", true},
        {CallLinesWithObject("url_open", {"\"missing.html\""}), "Protocol missing from URL.", true},
        {CallLinesWithObject("url_open", {"3"}), "Illegal argument type", true},
        {CallLinesWithObject("ads_disable", {"5"}), "Illegal advertising slot number", true},
        {CallLinesWithObject("achievement_post", {"\"win\""}), "Illegal argument count", true},
        {CallLinesWithObject("cloud_string_save", {"1", "2"}), "Illegal argument type", true},
        {CallLinesWithObject("analytics_event_ext", {"\"e\"", "\"level\""}),
         "malformed analytics parameter must be string, number pair", true},
    };
    std::string source;
    for (size_t i = 0; i < cases.size(); ++i)
        source += ".code c" + std::to_string(i) + "\n" + cases[i].call + "    ret.v\n";
    TestBytecode bc(source);
    ASSERT_TRUE(bc.loaded) << bc.error;
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const Case& c = cases[i];
        trap.Next();
        ScriptValue r = bc.Run("c" + std::to_string(i));
        ScriptValue_Release(&r);
        const std::string report = trap.LastReport();
        EXPECT_NE(report.find(c.text), std::string::npos) << c.text << " / " << report;
        EXPECT_EQ(report.find("ERROR in\naction number 1\n") != std::string::npos, c.action)
            << c.text << " / " << report;
        EXPECT_EQ(report.find("FATAL"), std::string::npos) << report;
    }
}

// url_open and its forms answer 0 when they open nothing: an argument fault, a file found in
// neither folder or a "file:/" address. Before, those calls left their result undefined.
TEST_F(TobrinBuiltins, AnAddressThatOpensNothingAnswersZero)
{
    const std::vector<std::string> calls = {
        CallLinesWithObject("url_open", {"\"FILE:/x\""}),
        CallLinesWithObject("url_open", {"\"missing.html\""}),
        CallLinesWithObject("url_open", {"3"}),
        CallLinesWithObject("url_open", {"\"https://a\"", "\"b\""}),
        CallLinesWithObject("url_open_ext", {"\"file:/x\"", "\"_blank\""}),
        CallLinesWithObject("url_open_full", {"4", "\"_blank\"", "\"\""}),
    };
    std::string source;
    for (size_t i = 0; i < calls.size(); ++i)
        source += ".code c" + std::to_string(i) + "\n" + calls[i] + "    ret.v\n";
    TestBytecode bc(source);
    ASSERT_TRUE(bc.loaded) << bc.error;
    for (size_t i = 0; i < calls.size(); ++i)
    {
        trap.Next();
        ScriptValue r = bc.Run("c" + std::to_string(i));
        EXPECT_TRUE(trap.Reported()) << i;
        EXPECT_TRUE(r.Is(ValueKind::Real) && r.real == 0.0) << i;
        ScriptValue_Release(&r);
    }
}

// A stand-in for the desktop's opener on PATH that records the arguments it was given.
class TobrinUrlOpener
{
  public:
    explicit TobrinUrlOpener(const std::string& folder)
        : log_(folder + "/opened.txt"), path_("PATH", (folder + ":" + std::getenv("PATH")).c_str())
    {
        const std::string script = folder + "/xdg-open";
        TempFolder::Write(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + log_ +
                                      ".part\"\nmv \"" + log_ + ".part\" \"" + log_ + "\"\n");
        chmod(script.c_str(), 0755);
    }
    // The arguments of the last opening (waits for the opener to finish).
    std::string Opened()
    {
        for (int i = 0; i < 500 && !TempFolder::Exists(log_); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::string text = TempFolder::Read(log_);
        unlink(log_.c_str());
        return text;
    }

  private:
    std::string log_;
    TestEnvVar path_;
};

TEST_F(TobrinBuiltins, AddressesOpenWithTheDesktopOpenerAsOneArgument)
{
    TobrinUrlOpener opener(game.Root());
    EXPECT_EQ(CallReal("url_open", {Str("https://example.test/a\\b//c?q=\"x\";$(touch pwned)")}), 0.0);
    EXPECT_EQ(opener.Opened(), "https://example.test/a/b/c?q=%22x%22;$(touch pwned)\n");
    EXPECT_FALSE(TempFolder::Exists(game.folder.Game() + "/pwned"));
    // A double slash right after any ':' stays (an address carried in the query), one
    // anywhere else loses a slash.
    EXPECT_EQ(CallReal("url_open", {Str("https://a.test/go?to=https://b.test//c:8080//d")}), 0.0);
    EXPECT_EQ(opener.Opened(), "https://a.test/go?to=https://b.test/c:8080/d\n");

    // "file:" without the slash is no file address: handed on as it is.
    EXPECT_EQ(CallReal("url_open", {Str("file:notes")}), 0.0);
    EXPECT_EQ(opener.Opened(), "file:notes\n");
    // A double slash at the very start stays too.
    EXPECT_EQ(CallReal("url_open", {Str("//b.test:8080//d")}), 0.0);
    EXPECT_EQ(opener.Opened(), "//b.test:8080/d\n");

    TempFolder::Write(game.prefix + "notes.txt", "saved");
    EXPECT_EQ(CallReal("url_open_ext", {Str("notes.txt"), Str("_blank")}), 0.0);
    EXPECT_EQ(opener.Opened(), "file://" + game.prefix + "notes.txt\n");
    // A file in both folders: the save area's copy.
    TempFolder::Write(game.folder.Game() + "/notes.txt", "shipped");
    EXPECT_EQ(CallReal("url_open", {Str("notes.txt")}), 0.0);
    EXPECT_EQ(opener.Opened(), "file://" + game.prefix + "notes.txt\n");
    // Only in the game's folder: that copy.
    TempFolder::Write(game.folder.Game() + "/readme.txt", "shipped");
    EXPECT_EQ(CallReal("url_open", {Str("readme.txt")}), 0.0);
    EXPECT_NE(opener.Opened().find("/readme.txt\n"), std::string::npos);
}

TEST_F(TobrinBuiltins, AnAddressTheDesktopCannotOpenIsARecoverableReportAndGivesOne)
{
    // No opener on PATH: the address cannot be started.
    const std::string empty = game.Root() + "/no-opener";
    mkdir(empty.c_str(), 0755);
    TestEnvVar path("PATH", empty.c_str());
    for (const char* name : {"url_open", "url_open_ext"})
    {
        trap.Next();
        trap.console.Clear();
        std::vector<ScriptValue> args{Str("https://example.test/")};
        if (std::string(name) == "url_open_ext") args.push_back(Str("_blank"));
        EXPECT_EQ(CallReal(name, args), 1.0) << name;
        // The console line first, its text alone, then the report.
        const std::string said = trap.console.Text();
        EXPECT_EQ(said.rfind("OpenURL: ShellExecute failed.", 0), 0u) << said;
        EXPECT_NE(said.rfind("OpenURL: ShellExecute failed.\n", 0), 0u) << said;
        const std::string report = trap.LastReport();
        EXPECT_NE(report.find("ERROR in\naction number 1\n"), std::string::npos) << report;
        EXPECT_NE(report.find(":\n\n\nCould not launch openUrl"), std::string::npos) << report;
        EXPECT_EQ(report.find("FATAL"), std::string::npos) << report;
    }
}

TEST_F(TobrinBuiltins, AddressErrorsAreReportedAndOpenNothing)
{
    struct Case
    {
        std::vector<ScriptValue> args;
        const char* report;
    };
    std::vector<Case> cases;
    cases.push_back({{Str("FILE:/etc/passwd")}, "file URI protocol not support."});
    cases.push_back({{Str("file:///etc/passwd")}, "file URI protocol not support."});
    cases.push_back({{Str("missing.html")}, "Protocol missing from URL."});
    cases.push_back({{Str("C:missing.html")}, "Protocol missing from URL."});
    cases.push_back({{Real(3)}, "Illegal argument type"});
    cases.push_back({{Str("https://a"), Str("b")}, "Illegal argument count"});
    for (Case& c : cases)
    {
        trap.Next();
        ScriptValue r = CallBuiltin("url_open", c.args);
        EXPECT_TRUE(Reported(c.report)) << c.report << " / " << trap.LastReport();
        ScriptValue_Release(&r);
    }
}

TEST_F(TobrinBuiltins, EverySharedStubNameAndTheGamesPlatformCallsAnswerMinusOne)
{
    int32_t id = -1;
    int32_t stubs = 0;
    BuiltinFunction stub = nullptr;
    ASSERT_TRUE(Function_Find("switch_save_data_commit", &id));
    stub = BuiltinFunctions[id].function;
    for (int32_t i = 0; i < BuiltinFunctionCount; ++i)
        if (BuiltinFunctions[i].function == stub) ++stubs;
    // Every one of the 324 names is a row, the longest (64 characters) too.
    EXPECT_EQ(stubs, 324);
    ASSERT_TRUE(Function_Find(kLongestStubName, &id));
    EXPECT_EQ(BuiltinFunctions[id].function, stub);
    for (const char* name :
         {"switch_save_data_commit", "switch_save_data_mount", "switch_accounts_select_account",
          "switch_controller_is_at_rest", "switch_controller_vibrate_hd", "psn_tick",
          "switch_controller_get_default joycon_assignment", "video_open"})
    {
        EXPECT_EQ(CallReal(name, {}), -1.0) << name;
        EXPECT_EQ(CallReal(name, {Str("x"), Real(2), Real(3)}), -1.0) << name;
    }
}

// A game that names the longest stub loads: its name binds at load like every other.
TEST_F(TobrinBuiltins, AGameNamingTheLongestStubLoads)
{
    TestCode code;
    RuntimeErrorTrap trap;
    TestGameData game;
    GameDataDescription d = TestGameData::Describe();
    d.functions = {{kLongestStubName, {}}};
    EXPECT_TRUE(game.Load(GameData_Write(d)));
    EXPECT_TRUE(game.codeLoaded);
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
}

TEST_F(TobrinBuiltins, ServicesThisPlatformLacksAnswerNeutrallyAndCheckTheirArguments)
{
    EXPECT_EQ(CallReal("achievement_available", {}), 0.0);
    EXPECT_EQ(CallReal("achievement_post", {Str("win"), Real(100)}), 0.0);
    EXPECT_EQ(CallReal("code_is_compiled", {}), 1.0);
    EXPECT_EQ(CallReal("Tobrin_GetDevice", {}), -1.0);
    EXPECT_EQ(CallText("url_get_domain", {Str("x")}), "localhost");
    EXPECT_EQ(CallText("openfeint_accept_challenge", {}), "");
    EXPECT_EQ(CallReal("ads_get_display_width", {Real(4)}), 0.0);

    struct Case
    {
        const char* name;
        std::vector<ScriptValue> args;
        const char* report;
    };
    std::vector<Case> cases;
    cases.push_back({"achievement_post", {Str("win")}, "Illegal argument count"});
    cases.push_back({"achievement_post_score", {Real(1), Real(2)}, "Illegal argument type"});
    cases.push_back({"achievement_post", {Str("win"), Str("100")}, "Illegal argument type"});
    cases.push_back({"ads_disable", {Real(5)}, "Illegal advertising slot number"});
    cases.push_back({"ads_move", {Real(0), Real(0), Real(-1)}, "Illegal advertising slot number"});
    cases.push_back(
        {"analytics_event_ext", {Str("e"), Str("level"), Str("three")}, "malformed analytics parameter"});
    cases.push_back({"analytics_event_ext", {Str("e"), Str("level")}, "malformed analytics parameter"});
    cases.push_back({"cloud_string_save", {Real(1), Real(2)}, "Illegal argument type"});
    cases.push_back({"cloud_file_save", {Str("a")}, "Illegal argument count"});
    // The orientation flag is read as a number though nothing is locked here.
    cases.push_back({"os_lock_orientation", {Str("up")}, "os_lock_orientation argument 1 incorrect type"});
    for (Case& c : cases)
    {
        trap.Next();
        ScriptValue r = CallBuiltin(c.name, c.args);
        EXPECT_TRUE(Reported(c.report)) << c.name << " / " << trap.LastReport();
        ScriptValue_Release(&r);
    }
    // A value past the last pair is never read: the call's own block ends there.
    trap.Next();
    ScriptValue unpaired = testbuiltins::CallRowWithOwnBlock(nullptr, "analytics_event_ext", {Str("e"), Str("level")});
    EXPECT_TRUE(Reported("malformed analytics parameter")) << trap.LastReport();
    ScriptValue_Release(&unpaired);
    // Reals, integers and bools are numbers.
    trap.Next();
    CallBuiltin("analytics_event_ext", {Str("e"), Str("level"), Real(3)});
    CallBuiltin("analytics_event_ext", {Str("e"), Str("done"), Bool(true)});
    EXPECT_EQ(CallReal("achievement_post", {Str("win"), Bool(true)}), 0.0);
    EXPECT_EQ(CallReal("achievement_post_score", {Str("board"), Int32(5)}), 0.0);
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
    EXPECT_EQ(CallReal("cloud_file_save", {Str("absent.sav"), Str("d")}), 0.0);
    EXPECT_TRUE(trap.console.Contains("ERROR!!! :: Failed to open file: absent.sav\n"));

    // One string among the two is enough: the other is read as its text, and the current
    // request id comes back.
    TempFolder::Write(game.prefix + "7", "saved");
    const std::vector<std::pair<const char*, std::vector<ScriptValue>>> oneString = {
        {"cloud_string_save", {Str("a"), Real(1)}},
        {"cloud_string_save", {Real(1), Str("d")}},
        {"cloud_file_save", {Real(7), Str("d")}},
        {"cloud_file_save", {Str("7"), Real(2)}},
    };
    for (const auto& [name, args] : oneString)
    {
        trap.Next();
        EXPECT_EQ(CallReal(name, args), HttpRequest_NextId) << name;
        EXPECT_FALSE(trap.Reported()) << name << " / " << trap.LastReport();
    }
}

// The cloud saves read both their texts with the string reader once the checks pass, so an
// argument that is no text and no number (the description as well) is reported by the reader.
TEST_F(TobrinBuiltins, CloudSavesReadBothTextsWithTheStringReader)
{
    TempFolder::Write(game.prefix + "cloud.sav", "saved");
    struct Case
    {
        const char* name;
        std::vector<ScriptValue> args;
        const char* report;
    };
    std::vector<Case> cases;
    cases.push_back({"cloud_string_save", {Str("a"), Undefined()}, "cloud_string_save argument 2 incorrect type"});
    cases.push_back({"cloud_string_save", {Undefined(), Str("d")}, "cloud_string_save argument 1 incorrect type"});
    cases.push_back({"cloud_file_save", {Str("cloud.sav"), Undefined()}, "cloud_file_save argument 2 incorrect type"});
    for (Case& c : cases)
    {
        trap.Next();
        ScriptValue r = CallBuiltin(c.name, c.args);
        EXPECT_TRUE(Reported(c.report)) << c.name << " / " << trap.LastReport();
        EXPECT_TRUE(Reported("expecting a String")) << c.name << " / " << trap.LastReport();
        ScriptValue_Release(&r);
    }
    // Two texts: no report, and the current request id.
    trap.Next();
    EXPECT_EQ(CallReal("cloud_file_save", {Str("cloud.sav"), Str("d")}), HttpRequest_NextId);
    EXPECT_EQ(CallReal("cloud_string_save", {Str("a"), Str("d")}), HttpRequest_NextId);
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
}

TEST_F(TobrinBuiltins, ReleaseModeSwapsTheVertexWritersBothWays)
{
    VertexBuffer_Register();
    int32_t id = -1;
    ASSERT_TRUE(Function_Find("vertex_position", &id));
    auto writer = [id] { return BuiltinFunctions[id].function; };
    const BuiltinFunction reporting = writer();
    CallBuiltin("psl_release_mode", {Real(1)});
    EXPECT_TRUE(ReleaseMode_Get());
    const BuiltinFunction fast = writer();
    EXPECT_NE(fast, reporting);
    CallBuiltin("psl_release_mode", {Real(0.4)});
    EXPECT_FALSE(ReleaseMode_Get());
    EXPECT_EQ(writer(), reporting);
    CallBuiltin("psl_release_mode", {Real(std::nan(""))});
    EXPECT_EQ(writer(), fast);
}

TEST(TobrinPlatform, ConstantsAndVariablesPresentTheDesktopPlatform)
{
    Tobrin_InstallHooks();
    Constant_RegisterBuiltIns();
    struct Case
    {
        const char* name;
        double value;
    };
    const Case cases[] = {{"os_windows", 0},
                          {"os_unknown", -1},
                          {"os_llvm_winphone", 65543},
                          {"device_tablet", 2},
                          {"browser_ie_mobile", 10},
                          {"achievement_stat_event", 1015},
                          {"asset_timeline", 8},
                          {"ds_type_priority", 6},
                          {"kbv_returnkey_emergency", 11},
                          {"kbv_autocapitalize_characters", 3}};
    for (const Case& c : cases)
    {
        const ScriptValue* v = Constant_FindValue(c.name);
        ASSERT_NE(v, nullptr) << c.name;
        EXPECT_EQ(v->real, c.value) << c.name;
    }
    Constant_Release();
    Platform_RegisterConstants = nullptr;
    EXPECT_EQ(OS_GetType(), 0.0);
    EXPECT_EQ(OS_GetDeviceType(), -1.0);
    EXPECT_GT(OS_GetVersionNumber(), 65536.0); // a running kernel has a major version
}

// tbg_player_run asks for the game beside this one; the runner ends the game at the end of
// the frame, plays the other one, then comes back.
TEST(TobrinRelaunch, AnotherGameRunsWithTheLaunchTextAndTheRunnerReturns)
{
    TempFolder folder;
    static std::vector<double> restarted;
    static std::vector<std::string> launchArgs;
    static std::string gameFolder;
    restarted.clear();
    launchArgs.clear();
    gameFolder = folder.Game();
    CapturedConsole console;
    const int rc = TestRunner_RunGame(
        folder, "TobrinRelaunch",
        []
        {
            restarted.push_back(CallReal("tbg_player_restarted", {}));
            launchArgs.push_back(CallText("tbg_player_launch_args", {}));
            if (restarted.size() == 1)
            {
                TempFolder::Write(gameFolder + "/child.win", TempFolder::Read(gameFolder + "/data.win"));
                CallBuiltin("tbg_player_run", {Str("child.win"), Str("level=3"), Real(0), Real(0)});
            }
        });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(restarted, (std::vector<double>{0, 1, 1}));
    ASSERT_EQ(launchArgs.size(), 3u);
    EXPECT_EQ(launchArgs[0], "");
    EXPECT_NE(launchArgs[1].find("level=3"), std::string::npos);
    EXPECT_TRUE(console.Contains("Launching game from tbg_player_run..\n"));
}

// tbg_player_run takes the save area's copy of the game file when there is one, and maps the
// launch text into the save area; until the other game runs, no launch text is reported.
TEST(TobrinRelaunch, TheSaveAreasCopyRunsAndTheLaunchTextIsMappedIntoTheSaveArea)
{
    TempFolder folder;
    const std::string gameFolder = folder.Game();
    const std::string saveArea = folder.Data() + "/TobrinRelaunchSave/";
    std::vector<std::string> launchArgs;
    std::string nextGame, nextPrefix, argsBeforeRestart = "<not asked>";
    const int rc = TestRunner_RunGame(
        folder, "TobrinRelaunchSave",
        [&]
        {
            launchArgs.push_back(CallText("tbg_player_launch_args", {}));
            if (launchArgs.size() == 1)
            {
                const std::string image = TempFolder::Read(gameFolder + "/data.win");
                TempFolder::Write(gameFolder + "/child.win", image);
                TempFolder::Write(saveArea + "child.win", image);
                CallBuiltin("tbg_player_run", {Str("child.win"), Str("level=3"), Real(0), Real(0)});
                nextGame = Runner.nextGamePath;
                nextPrefix = Runner.nextSavePrePend;
                argsBeforeRestart = CallText("tbg_player_launch_args", {});
            }
        });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(nextGame, saveArea + "child.win");
    EXPECT_EQ(nextPrefix, saveArea);
    EXPECT_EQ(argsBeforeRestart, "");
    ASSERT_GE(launchArgs.size(), 2u);
    EXPECT_EQ(launchArgs[1], saveArea + "level=3");
}

// The game that tbg_player_run starts works in the save area of the game that started it, even
// under a project name of its own, so the two games see each other's files; back in the
// first game, its save area is its own again.
TEST(TobrinRelaunch, TheStartedGameWorksInTheSaveAreaOfTheGameThatStartedIt)
{
    TempFolder folder;
    const std::string gameFolder = folder.Game();
    int runs = 0;
    std::string readBack;
    const int rc = TestRunner_RunGame(
        folder, "LauncherGame",
        [&]
        {
            ++runs;
            if (runs == 1)
            {
                // The room runs the entry the launcher's room runs: this action.
                GameDataDescription d = TestGameData::DescribeOneRoom(32, 32, "rm_child", 3);
                d.general.projectName = "ChildGame";
                const std::vector<uint8_t> image = GameData_Write(d);
                TempFolder::Write(gameFolder + "/child.win", std::string(image.begin(), image.end()));
                CallBuiltin("tbg_player_run", {Str("child.win"), Str(""), Real(0), Real(0)});
            }
            else if (runs == 2)
            {
                const double file = CallReal("file_text_open_write", {Str("shared.txt")});
                CallBuiltin("file_text_write_string", {Real(file), Str("from the child")});
                CallBuiltin("file_text_close", {Real(file)});
            }
            else if (runs == 3)
            {
                const double file = CallReal("file_text_open_read", {Str("shared.txt")});
                readBack = CallText("file_text_read_string", {Real(file)});
                CallBuiltin("file_text_close", {Real(file)});
            }
        });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(TempFolder::Read(folder.Data() + "/LauncherGame/shared.txt"), "from the child");
    EXPECT_FALSE(TempFolder::Exists(folder.Data() + "/ChildGame"));
    EXPECT_EQ(readBack, "from the child");
}

// The game that tbg_player_run starts from another folder keeps the options file of the game
// that started it (its virtual buttons among them); the first game reads its own again when
// it comes back.
TEST(TobrinRelaunch, TheStartedGameKeepsTheOptionsFileOfTheGameThatStartedIt)
{
    TempFolder folder;
    const std::string gameFolder = folder.Game();
    TempFolder::Write(
        gameFolder + "/options.ini",
        "[IO_VIRTUAL_BUTTONS]\nNUM_BUTTONS=1\n[IO_BUTTON_0]\nX=4\nY=5\nW=6\nH=7\nKEY=vk_space\n");
    std::vector<int32_t> keys;
    const int rc = TestRunner_RunGame(
        folder, "LauncherGame",
        [&]
        {
            keys.push_back(VirtualKeys && VirtualKeyCount > 0 ? VirtualKeys[0].key : -1);
            if (keys.size() == 1)
            {
                // The other game lies in a folder of its own, without an options file.
                TempFolder::Write(gameFolder + "/other/child.win",
                                  TempFolder::Read(gameFolder + "/data.win"));
                CallBuiltin("tbg_player_run", {Str("other/child.win"), Str(""), Real(0), Real(0)});
            }
        });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(keys, (std::vector<int32_t>{32, 32, 32}));
}

// The game that tbg_player_run starts from a folder of its own may save into the folder of the
// game that started it, in place; without having been started so, a game may not.
TEST(TobrinRelaunch, TheStartedGameMaySaveIntoTheFolderOfTheGameThatStartedIt)
{
    TempFolder folder;
    const std::string gameFolder = folder.Game();
    const std::string target = gameFolder + "/from_child.txt";
    // The runner started from elsewhere (a path under the current folder is the save area's).
    std::filesystem::current_path(folder.Data());
    int runs = 0;
    CapturedConsole console;
    const int rc = TestRunner_RunGame(
        folder, "LauncherGame",
        [&]
        {
            ++runs;
            if (runs == 1)
            {
                TempFolder::Write(gameFolder + "/other/child.win", TempFolder::Read(gameFolder + "/data.win"));
                CallBuiltin("tbg_player_run", {Str("other/child.win"), Str(""), Real(0), Real(0)});
            }
            else if (runs == 2)
            {
                const double file = CallReal("file_text_open_write", {Str(target.c_str())});
                CallBuiltin("file_text_write_string", {Real(file), Str("from the child")});
                CallBuiltin("file_text_close", {Real(file)});
            }
        });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(runs, 3);
    ASSERT_TRUE(TempFolder::Exists(target)) << console.Text();
    EXPECT_EQ(TempFolder::Read(target), "from the child");

    // A game started on its own, from a folder of its own, is refused the same folder.
    const std::string refused = gameFolder + "/from_alone.txt";
    TempFolder elsewhere;
    double opened = 0;
    EXPECT_EQ(TestRunner_RunGame(elsewhere, "AloneGame",
                                 [&] { opened = CallReal("file_text_open_write", {Str(refused.c_str())}); }),
              0);
    EXPECT_EQ(opened, -1.0);
    EXPECT_FALSE(TempFolder::Exists(refused));
}

TEST_F(TobrinBuiltins, RelaunchOfANameNoFolderAllowsLeavesTheGameRunning)
{
    Runner.nextGamePath.clear();
    CallBuiltin("tbg_player_run", {Str("/etc/passwd"), Str(""), Real(0), Real(0)});
    EXPECT_TRUE(Runner.nextGamePath.empty());
    EXPECT_NE(RoomSwitchCode, ROOM_SWITCH_END_GAME);
    EXPECT_TRUE(trap.console.Contains("tbg_player_run: no game file for \"/etc/passwd\""));
}
} // namespace

namespace
{
// The device mouse built-ins handed one value fewer than they read, in a block of exactly that
// many (as a function value's call hands them over): the call reports the count and leaves the
// result undefined. Before, they read past the block for the device or the button.
TEST_F(TobrinBuiltins, DeviceMouseCallsWithTooFewArgumentsReportTheCountAndDoNothing)
{
    RuntimeErrorTrap trap;
    EXPECT_TRUE(testbuiltins::ShortCallsAreReported(
        trap, nullptr,
        "device_mouse_check_button device_mouse_check_button_pressed device_mouse_check_button_released "
        "device_mouse_x device_mouse_y Tobrin_MouseCheckButton Tobrin_MouseCheckButtonPressed "
        "Tobrin_MouseCheckButtonReleased Tobrin_MouseX Tobrin_MouseY",
        testvalues::Real(0)));
}

// The device button checks convert the device before the button, so that a type error names
// the first wrong one.
TEST_F(TobrinBuiltins, DeviceMouseButtonChecksReadTheDeviceBeforeTheButton)
{
    for (const char* name : {"device_mouse_check_button", "device_mouse_check_button_pressed",
                             "device_mouse_check_button_released"})
        testbuiltins::ExpectValuesReadInArgumentOrder(trap, name, testbuiltins::Numbers({0, 1}), 0);
}
} // namespace

namespace
{
// The device mouse positions come from the window layer's room position of that device once
// the input passes are installed; a device outside 0..9, or no window layer, reads 0.
TEST_F(TobrinBuiltins, DeviceMousePositionsReadTheInstalledRoomPositionOfTheDevice)
{
    using testvalues::Real;
    EXPECT_EQ(CallReal("device_mouse_x", {Real(0)}), 0) << "no window layer yet";
    Input_InstallHooks();
    IO_OnMouseMove(30, 20);
    IO_Update();
    EXPECT_EQ(CallReal("device_mouse_x", {Real(0)}), 30);
    EXPECT_EQ(CallReal("device_mouse_y", {Real(0)}), 20);
    EXPECT_EQ(CallReal("Tobrin_MouseX", {Real(0)}), 30);
    EXPECT_EQ(CallReal("Tobrin_MouseY", {Real(0)}), 20);
    for (double device : {-1.0, 10.0})
    {
        EXPECT_EQ(CallReal("device_mouse_x", {Real(device)}), 0) << device;
        EXPECT_EQ(CallReal("device_mouse_y", {Real(device)}), 0) << device;
    }
    Mainloop_Reset();
    Input_EventsReset();
    Window_GetMouseRoomX = Window_GetMouseRoomY = nullptr;
}
} // namespace
