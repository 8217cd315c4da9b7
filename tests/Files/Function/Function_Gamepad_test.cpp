// The gamepad built-ins: registration, neutral results for bad pad indices, the range
// errors, mappings by slot and in the database, options and colours.
#include "Files/Function/Function_Gamepad.h"

#include <gtest/gtest.h>

#include "Files/Code/Code_Function.h"
#include "Files/IO/Gamepad_Class.h"
#include "Files/IO/Gamepad_Mapping.h"
#include "tests/support/TestValues.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestGamepad.h"

using testbuiltins::CallBuiltin;
using testbuiltins::CallReal;
using testbuiltins::CallText;
using testvalues::Real;
using testvalues::Str;

namespace
{
} // namespace

TEST(GamepadBuiltins, AllTwentyNineAreRegisteredInOrderWithTheirArgumentCounts)
{
    GamepadTestRig rig;
    struct Row
    {
        const char* name;
        int32_t count;
    };
    const Row rows[] = {{"gamepad_is_supported", 0}, {"gamepad_get_device_count", 0}, {"gamepad_is_connected", 1},
                        {"gamepad_get_description", 1}, {"gamepad_get_button_threshold", 1},
                        {"gamepad_set_button_threshold", 2}, {"gamepad_get_axis_deadzone", 1},
                        {"gamepad_set_axis_deadzone", 2}, {"gamepad_button_count", 1}, {"gamepad_button_check", 2},
                        {"gamepad_button_check_pressed", 2}, {"gamepad_button_check_released", 2},
                        {"gamepad_button_value", 2}, {"gamepad_axis_count", 1}, {"gamepad_axis_value", 2},
                        {"gamepad_hat_value", 2}, {"gamepad_hat_count", 1}, {"gamepad_remove_mapping", 1},
                        {"gamepad_test_mapping", 2}, {"gamepad_get_mapping", 1}, {"gamepad_get_guid", 1},
                        {"gamepad_set_vibration", 3}, {"gamepad_add_hardware_mapping_from_string", 1},
                        {"gamepad_add_hardware_mapping_from_file", 1}, {"gamepad_get_hardware_mappings", 0},
                        {"gamepad_set_color", 2}, {"gamepad_set_colour", 2}, {"gamepad_set_option", 3},
                        {"gamepad_get_option", 2}};
    int32_t first = -1;
    ASSERT_TRUE(Function_Find(rows[0].name, &first));
    for (int32_t i = 0; i < 29; ++i)
    {
        BuiltinFunctionEntry* entry = nullptr;
        BuiltinFunction function = nullptr;
        int32_t count = -2;
        Function_GetEntry(first + i, &entry, &function, &count);
        ASSERT_NE(entry, nullptr);
        EXPECT_STREQ(entry->name, rows[i].name);
        EXPECT_EQ(count, rows[i].count) << rows[i].name;
    }
    EXPECT_EQ(CallReal("gamepad_is_supported", {}), 1.0);
}

TEST(GamepadBuiltins, BadPadIndicesGiveTheNeutralResults)
{
    GamepadTestRig rig;
    rig.OpenSlots();
    for (double bad : {-1.0, 12.0, 99.0, 1e12})
    {
        SCOPED_TRACE(bad);
        EXPECT_EQ(CallReal("gamepad_is_connected", {Real(bad)}), 0.0);
        EXPECT_EQ(CallText("gamepad_get_description", {Real(bad)}), "");
        EXPECT_EQ(CallReal("gamepad_get_button_threshold", {Real(bad)}), 0.0);
        EXPECT_EQ(CallReal("gamepad_get_axis_deadzone", {Real(bad)}), 0.0);
        EXPECT_EQ(CallReal("gamepad_button_check", {Real(bad), Real(32769)}), 0.0);
        EXPECT_EQ(CallReal("gamepad_axis_value", {Real(bad), Real(32785)}), 0.0);
        EXPECT_EQ(CallReal("gamepad_hat_value", {Real(bad), Real(0)}), 0.0);
        EXPECT_EQ(CallText("gamepad_get_guid", {Real(bad)}), "device index out of range");
        EXPECT_EQ(CallText("gamepad_get_mapping", {Real(bad)}), "device index out of range");
        EXPECT_EQ(CallReal("gamepad_set_axis_deadzone", {Real(bad), Real(0.5)}), 0.0);
    }
    EXPECT_EQ(CallText("gamepad_get_guid", {Real(0)}), "none");
    EXPECT_EQ(CallText("gamepad_get_mapping", {Real(0)}), "no mapping");
    // Codes above the constants pass through elsewhere but read nothing on the first four slots.
    EXPECT_EQ(Gamepad_MapButton(0, 40000), 0);
    EXPECT_EQ(Gamepad_MapButton(5, 40000), 40000);
    EXPECT_EQ(Gamepad_MapAxis(1, 32786), 0x8001);
    EXPECT_EQ(Gamepad_MapAxis(6, 32786), 1);
    EXPECT_EQ(Gamepad_MapButton(2, 7), 7);
}

TEST(GamepadBuiltins, OutOfRangeThresholdAndDeadZoneRaiseTheErrorAndKeepTheOldValue)
{
    GamepadTestRig rig;
    rig.OpenSlots();
    RuntimeErrorTrap trap;
    CallReal("gamepad_set_axis_deadzone", {Real(0), Real(0.25)});
    EXPECT_FALSE(trap.Reported());
    EXPECT_EQ(CallReal("gamepad_set_axis_deadzone", {Real(0), Real(1.5)}), 0.0);
    EXPECT_NE(trap.LastReport().find("Axis dead zone is outside the accepted range"), std::string::npos);
    EXPECT_EQ(CallReal("gamepad_get_axis_deadzone", {Real(0)}), 0.25);
    trap.Next();
    CallReal("gamepad_set_button_threshold", {Real(0), Real(-0.1)});
    EXPECT_NE(trap.LastReport().find("Button threshold is outside the accepted range"), std::string::npos);
    EXPECT_EQ(CallReal("gamepad_get_button_threshold", {Real(0)}), 0.5);
}

TEST(GamepadBuiltins, MappingsAddedTestedAndRemoved)
{
    GamepadTestRig rig;
    rig.OpenSlots();
    CapturedConsole console;
    ScriptValue r = CallBuiltin("gamepad_add_hardware_mapping_from_string", {Str("0500,Added Pad,a:b3,")});
    EXPECT_TRUE(r.Is(ValueKind::Undefined));
    EXPECT_EQ(CallText("gamepad_get_hardware_mappings", {}).rfind("0500,Added Pad,platform:Windows,a:b3,\n", 0), 0u);
    CallBuiltin("gamepad_add_hardware_mapping_from_string", {Str("no commas")});
    EXPECT_TRUE(console.Contains("Unable to parse mapping string - no commas\n"));

    // A slot's own test mapping replaces what it had and goes again with remove.
    CallBuiltin("gamepad_test_mapping", {Real(4), Str("0600,Test Pad,b:b1,")});
    EXPECT_EQ(CallText("gamepad_get_mapping", {Real(4)}), "0600,Test Pad,platform:Windows,b:b1,");
    CallBuiltin("gamepad_remove_mapping", {Real(4)});
    EXPECT_EQ(CallText("gamepad_get_mapping", {Real(4)}), "no mapping");
    // A database mapping is only let go, never freed by the slot.
    int32_t id = rig.PlugController(0x054C, 0x05C4, "Wireless Controller", 13, 6, 1);
    (void)id;
    rig.DevicesChanged();
    EXPECT_EQ(CallText("gamepad_get_mapping", {Real(4)})
                  .rfind("4c05c405000000000000504944564944,Sony DualShock 4,", 0),
              0u);
    CallBuiltin("gamepad_remove_mapping", {Real(4)});
    EXPECT_EQ(CallText("gamepad_get_mapping", {Real(4)}), "no mapping");
    uint8_t guid[16];
    Gamepad_MakeProductGuid(0x054C, 0x05C4, guid);
    ASSERT_NE(GamepadDB_Find(guid), nullptr);
    EXPECT_EQ(GamepadDB_Find(guid)->name, "Sony DualShock 4");
}

TEST(GamepadBuiltins, OptionsNeverExistAndColoursOnlyPrint)
{
    GamepadTestRig rig;
    rig.OpenSlots();
    CapturedConsole console;
    ScriptValue set = CallBuiltin("gamepad_set_option", {Real(4), Str("Led"), Real(1)});
    EXPECT_TRUE(set.Is(ValueKind::Bool));
    EXPECT_EQ(set.real, 0.0);
    EXPECT_TRUE(console.Contains("Failed to set option 'Led' for gamepad 4.\n"));
    ScriptValue got = CallBuiltin("gamepad_get_option", {Real(4), Str("Led")});
    EXPECT_TRUE(got.Is(ValueKind::Undefined));
    EXPECT_TRUE(console.Contains("Could not get option 'Led' for gamepad 4.\n"));
    EXPECT_EQ(CallReal("gamepad_set_colour", {Real(0), Real(0xFF00FF12)}), 0.0);
    EXPECT_TRUE(console.Contains("setting pad color to 0x100ff12\n"));
}

// The built-ins of more than one value read them in argument order, so that a type error names
// the first wrong one (names and mapping lines take any text).
TEST(GamepadBuiltins, ValuesAreReadInArgumentOrder)
{
    GamepadTestRig rig;
    rig.OpenSlots();
    RuntimeErrorTrap trap;
    struct Case
    {
        const char* name;
        std::vector<testbuiltins::ConvertibleValue> good;
        std::vector<int> anyValue;
    };
    const Case cases[] = {
        {"gamepad_set_vibration", {{nullptr, 0}, {nullptr, 0.5}, {nullptr, 0.25}}, {}},
        {"gamepad_set_button_threshold", {{nullptr, 0}, {nullptr, 0.5}}, {}},
        {"gamepad_set_axis_deadzone", {{nullptr, 0}, {nullptr, 0.5}}, {}},
        {"gamepad_button_check", {{nullptr, 0}, {nullptr, 32769}}, {}},
        {"gamepad_button_check_pressed", {{nullptr, 0}, {nullptr, 32769}}, {}},
        {"gamepad_button_check_released", {{nullptr, 0}, {nullptr, 32769}}, {}},
        {"gamepad_button_value", {{nullptr, 0}, {nullptr, 32769}}, {}},
        {"gamepad_axis_value", {{nullptr, 0}, {nullptr, 32785}}, {}},
        {"gamepad_hat_value", {{nullptr, 4}, {nullptr, 0}}, {}},
        {"gamepad_set_color", {{nullptr, 0}, {nullptr, 255}}, {}},
        {"gamepad_set_option", {{nullptr, 4}, {"Led", 0}, {nullptr, 1}}, {1}},
        {"gamepad_get_option", {{nullptr, 4}, {"Led", 0}}, {1}},
    };
    for (const Case& c : cases) testbuiltins::ExpectValuesReadInArgumentOrder(trap, c.name, c.good, 0, c.anyValue);
}

TEST(GamepadBuiltins, WithoutTheDeviceLayerPadsAreUnsupportedTheWarningComesOnceAndSlotsStayEmpty)
{
    GamepadTestRig rig(false, true);
    rig.PlugXbox();
    rig.PlugController(0x054C, 0x05C4, "Wireless Controller", 13, 6, 1);
    rig.OpenSlots();
    rig.Step();
    CapturedConsole console;
    EXPECT_EQ(CallReal("gamepad_is_supported", {}), 0.0);
    EXPECT_EQ(CallReal("gamepad_get_device_count", {}), 12.0);
    EXPECT_EQ(CallReal("gamepad_button_check", {Real(0), Real(32769)}), 0.0);
    EXPECT_EQ(CallReal("gamepad_axis_value", {Real(4), Real(32785)}), 0.0);
    EXPECT_EQ(CallReal("gamepad_is_connected", {Real(0)}), 0.0);
    EXPECT_EQ(CallReal("gamepad_is_connected", {Real(4)}), 0.0);
    const std::string text = console.Text();
    const std::string warning = "Gamepad support disabled";
    ASSERT_NE(text.find(warning), std::string::npos);
    EXPECT_EQ(text.find(warning, text.find(warning) + 1), std::string::npos); // once per run
}

namespace
{
// The gamepad built-ins handed one value fewer than they read, in a block of exactly that many (as a
// function value's call hands them over): the call reports the count and leaves the result
// undefined. Before, they read past the block for the last value.
TEST(GamepadBuiltins, CallsWithTooFewArgumentsReportTheCountAndDoNothing)
{
    GamepadTestRig rig; // the built-ins over the fake back end, which it stops again
    RuntimeErrorTrap trap;
    EXPECT_TRUE(testbuiltins::ShortCallsAreReported(
        trap, nullptr,
        "gamepad_add_hardware_mapping_from_file gamepad_add_hardware_mapping_from_string gamepad_axis_count "
        "gamepad_button_check gamepad_button_check_pressed gamepad_button_check_released "
        "gamepad_button_count gamepad_get_axis_deadzone gamepad_get_button_threshold gamepad_get_description "
        "gamepad_get_guid gamepad_get_mapping gamepad_hat_count gamepad_is_connected gamepad_remove_mapping",
        testvalues::Real(0)));
}
} // namespace

namespace
{
// The gamepad built-ins that read their later values only for a pad that is connected, handed one value
// fewer than they read in a block of exactly that many (as a function value's call hands them over) for
// a connected pad: the call reports the count and leaves the result undefined. Before, they read past
// the block for the button, the axis, the setting, the colour, the option or the mapping.
TEST(GamepadBuiltins, CallsOnAConnectedPadWithTooFewArgumentsReportTheCountAndDoNothing)
{
    GamepadTestRig rig;
    rig.PlugXbox();
    rig.OpenSlots();
    rig.Step();
    ASSERT_EQ(CallReal("gamepad_is_connected", {Real(0)}), 1.0);
    RuntimeErrorTrap trap;
    EXPECT_TRUE(testbuiltins::ShortCallsAreReported(
        trap, nullptr,
        "gamepad_axis_value gamepad_button_value gamepad_get_option gamepad_hat_value "
        "gamepad_set_axis_deadzone gamepad_set_button_threshold gamepad_set_color gamepad_set_colour "
        "gamepad_set_option gamepad_set_vibration gamepad_test_mapping",
        Real(0)));
}
} // namespace
