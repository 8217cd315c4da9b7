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

using testbuiltins::CallReal;
using testbuiltins::CallText;

namespace
{
constexpr const char* GAMEPAD_MAPPING_GENERIC =
    "6d0416c2000000000000504944564944,Generic DirectInput Controller,a:b1,b:b2,back:b8,dpdown:h0.4,"
    "dpleft:h0.8,dpright:h0.2,dpup:h0.1,leftshoulder:b4,leftstick:b10,lefttrigger:b6,leftx:a0,lefty:a1,"
    "rightshoulder:b5,rightstick:b11,righttrigger:b7,rightx:a2,righty:a3,start:b9,x:b0,y:b3,"
    "platform:Windows,";

ScriptValue Num(double d)
{
    ScriptValue v;
    ScriptValue_SetReal(&v, d);
    return v;
}

ScriptValue Text(const char* t)
{
    ScriptValue v;
    ScriptValue_MakeString(&v, t);
    return v;
}

std::string NameFor(uint16_t vendor, uint16_t product)
{
    uint8_t guid[16];
    Gamepad_MakeProductGuid(vendor, product, guid);
    CGamepadMapping* m = GamepadDB_Find(guid);
    return m ? m->name : "<none>";
}

int32_t ParseText(const char* text) { return GamepadDB_Parse(text, std::strlen(text)); }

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
    EXPECT_EQ(CallReal("gamepad_add_hardware_mapping_from_file", {Text("extra.txt")}), 1.0);
    EXPECT_EQ(CallReal("gamepad_add_hardware_mapping_from_file", {Text("missing.txt")}), 0.0);
    EXPECT_EQ(CallText("gamepad_get_hardware_mappings", {}).rfind("0100020000000000000050494456494a,Extra,", 0), 0u);
}

TEST(GamepadMappings, DualShock4IsNamedAndMappedFromTheBuiltinText)
{
    GamepadTestRig rig;
    int32_t id = rig.PlugController(0x054C, 0x05C4, "Wireless Controller", 13, 6, 1);
    rig.OpenSlots();
    EXPECT_EQ(CallText("gamepad_get_description", {Num(4)}), "Sony DualShock 4");
    EXPECT_EQ(CallText("gamepad_get_guid", {Num(4)}), "4c05c405000000000000504944564944");
    hostinput::JoystickState s;
    s.buttons.assign(13, 0);
    s.buttons[0] = 1; // cross
    s.buttons[3] = 1; // square
    s.buttons[8] = 1; // share
    s.axes = {0, 32767, 32767, 0, 0, -32768};
    s.hats = {hostinput::HAT_DOWN};
    rig.fake.SetJoystick(id, s);
    rig.Step();
    EXPECT_EQ(CallReal("gamepad_button_check", {Num(4), Num(32769)}), 1.0); // gp_face1
    EXPECT_EQ(CallReal("gamepad_button_check", {Num(4), Num(32771)}), 1.0); // gp_face3
    EXPECT_EQ(CallReal("gamepad_button_check", {Num(4), Num(32772)}), 0.0); // gp_face4
    EXPECT_EQ(CallReal("gamepad_button_check", {Num(4), Num(32782)}), 1.0); // gp_padd
    EXPECT_EQ(CallReal("gamepad_button_check", {Num(4), Num(32781)}), 0.0); // gp_padu
    // Select reads the guide entry; back is standard button 16, read by its raw code.
    EXPECT_EQ(CallReal("gamepad_button_check", {Num(4), Num(32777)}), 0.0);
    EXPECT_EQ(CallReal("gamepad_button_check", {Num(4), Num(16)}), 1.0);
    EXPECT_EQ(CallReal("gamepad_button_value", {Num(4), Num(32775)}), 1.0); // left trigger on a2
    EXPECT_EQ(CallReal("gamepad_button_value", {Num(4), Num(32776)}), 0.0); // right trigger at rest
    // The vertical stick is the raw value, not negated, on these slots.
    EXPECT_EQ(CallReal("gamepad_axis_value", {Num(4), Num(32786)}), 1.0);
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
    // An item without a colon ends the line; a linux line is never found on this platform.
    auto cut = Parse("0300,Cut,a:b1,junk,b:b2");
    EXPECT_EQ(cut->entries[1].kind, GAMEPAD_MAPPING_NONE);
    ParseText("0100020000000000000050494456494a,Other system,a:b0,platform:linux,\n");
    uint8_t guid[16];
    Gamepad_MakeProductGuid(0x0001, 0x0002, guid);
    guid[15] = 'J';
    EXPECT_EQ(GamepadDB_Find(guid), nullptr);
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
