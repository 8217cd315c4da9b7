// The mapping database: its sources and their order, the parser and its messages, the writer
// and the mapping of a controller's raw values into the standard layout.
#include "Files/IO/Gamepad_Mapping.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "Files/IO/Async_Requests.h"
#include "Files/IO/Gamepad_Class.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestGamepad.h"
#include "tests/support/TestValues.h"

using testbuiltins::CallBuiltin;
using testbuiltins::CallReal;
using testbuiltins::CallText;
using testvalues::Real;
using testvalues::Str;

namespace
{
constexpr const char* GAMEPAD_MAPPING_GENERIC =
    "6d0416c2000000000000504944564944,Generic DirectInput Controller,a:b1,b:b2,back:b8,dpdown:h0.4,"
    "dpleft:h0.8,dpright:h0.2,dpup:h0.1,leftshoulder:b4,leftstick:b10,lefttrigger:b6,leftx:a0,lefty:a1,"
    "rightshoulder:b5,rightstick:b11,righttrigger:b7,rightx:a2,righty:a3,start:b9,x:b0,y:b3,"
    "platform:Windows,";

std::string NameFor(uint16_t vendor, uint16_t product)
{
    uint8_t guid[16];
    Gamepad_MakeProductGuid(vendor, product, guid);
    CGamepadMapping* m = GamepadDB_Find(guid);
    return m ? m->name : "<none>";
}

int32_t ParseText(const char* text) { return GamepadDB_Parse(text, std::strlen(text)); }

size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// 32 hex digits as the 16 bytes they write, in memory order.
void GuidBytes(const char* hex, uint8_t out[16])
{
    for (int i = 0; i < 16; ++i)
        out[i] = static_cast<uint8_t>(std::stoi(std::string(hex + 2 * i, 2), nullptr, 16));
}

// A controller that the input layer names by its own GUID as well as by its ids.
int32_t PlugWithGuid(GamepadTestRig& rig, uint16_t vendor, uint16_t product, const char* name,
                     const char* guid)
{
    hostinput::DeviceInfo info;
    info.vendor = vendor;
    info.product = product;
    info.name = name;
    info.buttons = 4;
    info.axes = 2;
    GuidBytes(guid, info.guid);
    return rig.fake.Plug(info);
}

// The description of the DirectInput slot that holds the controller with these ids.
std::string DescriptionOf(uint16_t vendor, uint16_t product)
{
    uint8_t guid[16];
    Gamepad_MakeProductGuid(vendor, product, guid);
    const std::string text = Gamepad_GuidText(guid);
    for (int32_t pad = 4; pad < 12; ++pad)
    {
        if (CallText("gamepad_get_guid", {Real(pad)}) == text)
            return CallText("gamepad_get_description", {Real(pad)});
    }
    return "<no slot>";
}

// A parsed line owned by the test.
std::unique_ptr<CGamepadMapping> Parse(const char* line)
{
    return std::unique_ptr<CGamepadMapping>(GamepadMapping_Parse(line));
}
} // namespace

TEST(GamepadMappings, BuiltinLinesThenTheFileThenTheEnvironmentEachHidingTheEarlierOnes)
{
    GameFolder game("gamepad_db");
    // The save area's file hides the game folder's; its DualShock 4 line hides the built-in one.
    TempFolder::Write(game.prefix + "gamecontrollerdb.txt",
                      "# comment line\r\n4c05c405000000000000504944564944,Saved Pad,a:b3,platform:Windows,\r\n\r\n");
    TempFolder::Write(game.folder.Game() + "/gamecontrollerdb.txt",
                      "4c05c405000000000000504944564944,Folder Pad,a:b2,\n");
    setenv("SDL_GAMECONTROLLERCONFIG", "6d0416c2000000000000504944564944,From Environment,a:b7,", 1);
    GamepadTestRig rig;
    unsetenv("SDL_GAMECONTROLLERCONFIG");
    EXPECT_EQ(NameFor(0x054C, 0x05C4), "Saved Pad");
    EXPECT_EQ(NameFor(0x054C, 0x09CC), "Sony DualShock 4"); // the built-in line still serves the other id
    EXPECT_EQ(NameFor(0x046D, 0xC216), "From Environment");
    EXPECT_EQ(NameFor(0x0001, 0x0001), "<none>");
    // From the game's folder when the save area has no such file.
    TempFolder::Write(game.folder.Game() + "/extra.txt", "0100020000000000000050494456494a,Extra,a:b0,\n");
    EXPECT_EQ(CallReal("gamepad_add_hardware_mapping_from_file", {Str("extra.txt")}), 1.0);
    EXPECT_EQ(CallReal("gamepad_add_hardware_mapping_from_file", {Str("missing.txt")}), 0.0);
    EXPECT_EQ(CallText("gamepad_get_hardware_mappings", {}).rfind("0100020000000000000050494456494a,Extra,", 0), 0u);
}

// A Linux user's database names controllers by the input layer's own GUID (with the name's
// checksum left zero, as shared lines leave it) under "platform:Linux"; a launcher may put
// several such lines, without a platform, into the environment.
TEST(GamepadMappings, LinesOfTheInputLayersOwnGuidsApplyOnLinux)
{
    GameFolder game("gamepad_linux");
    TempFolder::Write(game.prefix + "gamecontrollerdb.txt",
                      "# Linux\n"
                      "03000000341200007856000011010000,Community Pad,a:b3,platform:Linux,\n"
                      "030000004433000055660000ff000000,Mac Only Pad,a:b0,platform:Mac OS X,\n"
                      "0300beef998800007766000001000000,Other Name Pad,a:b0,platform:Linux,\n");
    setenv("SDL_GAMECONTROLLERCONFIG",
           "05000000111100002222000001000000,First Env Pad,a:b0,\n"
           "05000000222200003333000000010000,Second Env Pad,a:b2,\n",
           1);
    GamepadTestRig rig;
    unsetenv("SDL_GAMECONTROLLERCONFIG");
    const int32_t community =
        PlugWithGuid(rig, 0x1234, 0x5678, "Raw Pad", "03009a2b341200007856000011010000");
    PlugWithGuid(rig, 0x2222, 0x3333, "Env Raw", "05000000222200003333000000010000");
    PlugWithGuid(rig, 0x4433, 0x5566, "Mac Raw", "030000004433000055660000ff000000");
    PlugWithGuid(rig, 0x9988, 0x7766, "Checked Raw", "0300abcd998800007766000001000000");
    rig.OpenSlots();
    EXPECT_EQ(DescriptionOf(0x1234, 0x5678), "Community Pad");
    EXPECT_EQ(DescriptionOf(0x2222, 0x3333), "Second Env Pad");
    EXPECT_EQ(DescriptionOf(0x4433, 0x5566), "Mac Raw");     // never for this platform
    EXPECT_EQ(DescriptionOf(0x9988, 0x7766), "Checked Raw"); // the line's checksum is another name's
    // The mapping applies: face 1 reads raw button 3.
    hostinput::JoystickState s;
    s.buttons = {0, 0, 0, 1};
    s.axes = {0, 0};
    rig.fake.SetJoystick(community, s);
    rig.Step();
    int32_t pad = -1;
    for (int32_t i = 4; i < 12 && pad < 0; ++i)
        if (CallText("gamepad_get_description", {Real(i)}) == "Community Pad") pad = i;
    ASSERT_GE(pad, 4);
    EXPECT_EQ(CallReal("gamepad_button_check", {Real(pad), Real(32769)}), 1.0); // gp_face1
    // The line is written back with the platform it named.
    EXPECT_NE(CallText("gamepad_get_mapping", {Real(pad)}).find(",Community Pad,platform:linux,"), std::string::npos)
        << CallText("gamepad_get_mapping", {Real(pad)});
}

TEST(GamepadMappings, DualShock4IsNamedAndMappedFromTheBuiltinText)
{
    GamepadTestRig rig;
    int32_t id = rig.PlugController(0x054C, 0x05C4, "Wireless Controller", 13, 6, 1);
    rig.OpenSlots();
    EXPECT_EQ(CallText("gamepad_get_description", {Real(4)}), "Sony DualShock 4");
    EXPECT_EQ(CallText("gamepad_get_guid", {Real(4)}), "4c05c405000000000000504944564944");
    hostinput::JoystickState s;
    s.buttons.assign(13, 0);
    s.buttons[0] = 1; // cross
    s.buttons[3] = 1; // square
    s.buttons[8] = 1; // share
    s.axes = {0, 32767, 32767, 0, 0, -32768};
    s.hats = {hostinput::HAT_DOWN};
    rig.fake.SetJoystick(id, s);
    rig.Step();
    EXPECT_EQ(CallReal("gamepad_button_check", {Real(4), Real(32769)}), 1.0); // gp_face1
    EXPECT_EQ(CallReal("gamepad_button_check", {Real(4), Real(32771)}), 1.0); // gp_face3
    EXPECT_EQ(CallReal("gamepad_button_check", {Real(4), Real(32772)}), 0.0); // gp_face4
    EXPECT_EQ(CallReal("gamepad_button_check", {Real(4), Real(32782)}), 1.0); // gp_padd
    EXPECT_EQ(CallReal("gamepad_button_check", {Real(4), Real(32781)}), 0.0); // gp_padu
    // Select reads the guide entry; back is standard button 16, read by its raw code.
    EXPECT_EQ(CallReal("gamepad_button_check", {Real(4), Real(32777)}), 0.0);
    EXPECT_EQ(CallReal("gamepad_button_check", {Real(4), Real(16)}), 1.0);
    EXPECT_EQ(CallReal("gamepad_button_value", {Real(4), Real(32775)}), 1.0); // left trigger on a2
    EXPECT_EQ(CallReal("gamepad_button_value", {Real(4), Real(32776)}), 0.0); // right trigger at rest
    // The vertical stick is the raw value, not negated, on these slots.
    EXPECT_EQ(CallReal("gamepad_axis_value", {Real(4), Real(32786)}), 1.0);
}

TEST(GamepadMappings, LinesWithoutTwoCommasOrWithBadValuesAreReportedAndSkipped)
{
    CapturedConsole console;
    EXPECT_EQ(ParseText("0300,Only one comma"), 0);
    EXPECT_TRUE(console.Contains("Unable to parse mapping string - 0300,Only one comma\n"));
    // With the second comma it is a mapping without entries.
    EXPECT_EQ(ParseText("0300,Empty,\n"), 1);
    ASSERT_NE(GamepadDB_Head(), nullptr);
    EXPECT_EQ(GamepadDB_Head()->ToString(), "0300,Empty,platform:Windows,");
    // A value of an unknown form leaves its entry unset; the others are read.
    auto m = Parse("0300,Bad,a:z3,b:b2,x:h,y:b,start:b1");
    ASSERT_TRUE(m);
    EXPECT_TRUE(console.Contains("Unable to parse gamepad mapping value - z3"));
    EXPECT_EQ(m->entries[0].kind, GAMEPAD_MAPPING_NONE);
    EXPECT_EQ(m->entries[1].kind, GAMEPAD_MAPPING_BUTTON);
    EXPECT_EQ(m->entries[2].kind, GAMEPAD_MAPPING_NONE);
    EXPECT_EQ(m->entries[3].kind, GAMEPAD_MAPPING_NONE);
    EXPECT_EQ(m->entries[9].index, 1); // the last item runs to the end of the line
    // An item without a colon ends the line.
    auto cut = Parse("0300,Cut,a:b1,junk,b:b2");
    EXPECT_EQ(cut->entries[1].kind, GAMEPAD_MAPPING_NONE);
    GamepadDB_Clear();
}

// The lines of a platform other than this one and the running one, and GUIDs that are not 32
// hex digits, can never match: each text says so once, naming the first such line.
TEST(GamepadMappings, LinesThatCanNeverMatchAreSaidOncePerText)
{
    CapturedConsole console;
    uint8_t guid[16];
    Gamepad_MakeProductGuid(0x0001, 0x0002, guid);
    guid[15] = 'J';
    struct Case
    {
        const char* platform;
        bool found;
    } cases[] = {{"platform:linux", true},
                 {"platform:Windows", true},
                 {"", true},
                 {"platform:Mac OS X", false},
                 {"platform:Android", false}};
    for (const Case& c : cases)
    {
        console.Clear();
        const std::string line = std::string("0100020000000000000050494456494a,Pad,a:b0,") + c.platform;
        EXPECT_EQ(ParseText((line + "\n").c_str()), 1) << c.platform;
        EXPECT_EQ(GamepadDB_Find(guid) != nullptr, c.found) << c.platform;
        EXPECT_EQ(console.Contains("Gamepad mapping for another platform or GUID form, never used - " + line +
                                   "\n"),
                  !c.found)
            << c.platform << ": " << console.Text();
        GamepadDB_Clear();
    }
    console.Clear();
    EXPECT_EQ(ParseText("03000000de2800000512000011010000,Deck,a:b0,platform:Linux,\n"
                        "xinput,XInput Controller,a:b0,platform:Windows,\n"
                        "030000005e040000e002000000000000,Pad,a:b0,platform:Mac OS X,\n"
                        "03000000,Short,a:b0,\n"),
              4);
    EXPECT_EQ(Occurrences(console.Text(), "never used"), 1u) << console.Text();
    EXPECT_TRUE(
        console.Contains("3 gamepad mappings for another platform or GUID form, never used; the first - "
                         "xinput,XInput Controller,a:b0,platform:Windows,\n"))
        << console.Text();
    // The built-in adds a line on its own; one that can never match is said too.
    console.Clear();
    GamepadTestRig rig;
    CallBuiltin("gamepad_add_hardware_mapping_from_string", {Str("0300,Short,a:b0,")});
    EXPECT_TRUE(console.Contains(
        "Gamepad mapping for another platform or GUID form, never used - 0300,Short,a:b0,\n"))
        << console.Text();
    GamepadDB_Clear();
}

TEST(GamepadMappings, ValuesKeepTheirModifiersButReadPlain)
{
    auto m = Parse("0300,Mods,lefty:-a1,leftx:+a0~,dpup:h2.4,a:b12");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->entries[17].kind, GAMEPAD_MAPPING_AXIS);
    EXPECT_EQ(m->entries[17].index, 1);
    EXPECT_EQ(m->entries[17].modifiers, 2);
    EXPECT_EQ(m->entries[16].modifiers, 1 | 4);
    EXPECT_EQ(m->entries[12].kind, GAMEPAD_MAPPING_HAT);
    EXPECT_EQ(m->entries[12].index, 2);
    EXPECT_EQ(m->entries[12].hatMask, 4);
    EXPECT_EQ(m->entries[0].index, 12);
    // Written back, the modifiers are not.
    EXPECT_EQ(m->ToString(), "0300,Mods,platform:Windows,a:b12,dpup:h2.4,leftx:a0,lefty:a1,");
}

TEST(GamepadMappings, WriterGivesGuidNamePlatformThenEntriesInTheirOrder)
{
    auto m = Parse(GAMEPAD_MAPPING_GENERIC);
    ASSERT_TRUE(m);
    const std::string text = m->ToString();
    EXPECT_EQ(text.rfind("6d0416c2000000000000504944564944,Generic DirectInput Controller,platform:Windows,"
                         "a:b1,b:b2,x:b0,y:b3,leftshoulder:b4,",
                         0),
              0u)
        << text;
    EXPECT_EQ(text.back(), ',');
    EXPECT_NE(text.find(",dpup:h0.1,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,leftx:a0,lefty:a1,rightx:a2,righty:a3,back:b8,"),
              std::string::npos);
    // The written text parses to the same entries.
    auto again = Parse(text.c_str());
    EXPECT_EQ(again->ToString(), text);
}

TEST(GamepadMappings, ApplyBuildsTheStandardLayoutAndAppendsUnusedRawValues)
{
    CGamepad slot(GAMEPAD_DINPUT_BUTTONS, GAMEPAD_DINPUT_AXES);
    ASSERT_TRUE(slot.TestMapping("0300,Pad,a:b1,b:a3,lefttrigger:a2,lefty:-a1,leftx:b0,dpup:h0.1,back:b2,righty:a9,"));
    CDirectInputDevice device;
    device.slot = &slot;
    device.buttonCount = 4;
    device.axisCount = 6;
    device.povCount = 1;
    const float axes[6] = {0.1f, -0.5f, 0.5f, 1.0f, 0.3f, -0.3f};
    const float buttons[4] = {1.0f, 1.0f, 0.0f, 1.0f};
    const int32_t hats[1] = {1 | 2};
    GamepadMapping_Apply(&device, axes, buttons, hats);
    slot.SetConnected(true);
    // 17 standard buttons + raw buttons 0 and 3 (1 and 2 were used); 4 axes + raw 0, 2, 3, 4, 5.
    EXPECT_EQ(slot.GetButtonCount(), 19);
    EXPECT_EQ(slot.GetAxisCount(), 9);
    EXPECT_EQ(slot.GetButtonValue(0), 1.0f);    // a <- b1
    EXPECT_EQ(slot.GetButtonValue(1), 1.0f);    // b <- (a3 + 1) / 2
    EXPECT_EQ(slot.GetButtonValue(6), 0.75f);   // lefttrigger <- (a2 + 1) / 2
    EXPECT_EQ(slot.GetButtonValue(12), 1.0f);   // dpup <- hat bit 1
    EXPECT_EQ(slot.GetButtonValue(16), 0.0f);   // back <- b2
    EXPECT_EQ(slot.GetButtonValue(17), 1.0f);   // raw b0 appended
    EXPECT_EQ(slot.GetButtonValue(18), 1.0f);   // raw b3 appended
    EXPECT_EQ(slot.GetAxisValue(0), 1.0f);      // leftx <- b0
    EXPECT_EQ(slot.GetAxisValue(1), -0.5f);     // lefty <- a1, plain despite "-"
    EXPECT_EQ(slot.GetAxisValue(3), 0.0f);      // righty names a9, which the device lacks
    const float appended[5] = {0.1f, 0.5f, 1.0f, 0.3f, -0.3f};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(slot.GetAxisValue(4 + i), appended[i]) << i;
    EXPECT_EQ(slot.GetHatCount(), 0); // a mapped slot keeps no hats
    HttpRequests_DropAll();
}

TEST(GamepadMappings, LongAndHostileLinesStayWithinTheirFields)
{
    std::string name(100000, 'n');
    std::string line = "0300," + name + ",a:b99999999999999,b:a" + std::string(5000, '9') + "~,dpup:h9.99999999999";
    for (int i = 0; i < 2000; ++i) line += ",leftx:a" + std::to_string(i);
    auto m = Parse(line.c_str());
    ASSERT_TRUE(m);
    EXPECT_EQ(m->name.size(), name.size());
    EXPECT_GE(m->entries[0].index, 0);
    EXPECT_GE(m->entries[1].index, 0);
    EXPECT_GE(m->entries[12].hatMask, 0);
    EXPECT_EQ(m->entries[16].index, 1999);
    // Text with NULs and lone carriage returns is split into lines without running past its end.
    const char text[] = "0300,A,a:b1\r0301,B,\0hidden,x,\n\r\n#c\n0302,C,b:b2";
    EXPECT_EQ(GamepadDB_Parse(text, sizeof text - 1), 3);
    GamepadDB_Clear();
}
