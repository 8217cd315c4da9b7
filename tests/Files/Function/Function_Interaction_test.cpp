// The interaction built-ins called by name: registration in and outside camera mode, the key
// and button rules, the key map, the clears, the notices, the waits and the joysticks.
#include "Files/Function/Function_Interaction.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Files/Base/Common.h"
#include "Files/Code/Code_Function.h"
#include "Files/IO/IO_Builtins.h"
#include "Files/IO/IO_Main.h"
#include "Pondrel.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestValues.h"

using namespace testbuiltins;
using namespace testvalues;

namespace
{
bool InteractionNoCursor(int*, int*)
{
    return false;
}

// The joysticks the built-ins see: up to two, described by the test.
JoystickReport s_interactionSticks[2];
bool s_interactionStickThere[2] = {false, false};
bool InteractionJoystick(int index, JoystickReport* report)
{
    if (!s_interactionStickThere[index]) return false;
    *report = s_interactionSticks[index];
    return true;
}

class InteractionBuiltins : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        IO_Reset();
        IO_Builtins_Reset();
        IO_Services.keyHeld = nullptr;
        IO_Services.cursorPosition = InteractionNoCursor;
        IO_BuiltinServices.joystick = InteractionJoystick;
        s_interactionStickThere[0] = s_interactionStickThere[1] = false;
        Runner.version2Data = false;
        Function_Interaction_Register();
        IO_Update(); // past the first refresh
    }
    void TearDown() override
    {
        Function_Clear();
        Function_Interaction_Reset();
        IO_Builtins_Reset();
        IO_Reset();
        Runner.version2Data = false;
    }
    static bool Registered(const char* name)
    {
        int32_t id = -1;
        return Function_Find(name, &id);
    }
};
} // namespace

TEST_F(InteractionBuiltins, CameraModeSwapsTheJoystickNamesForTheVirtualKeyboardAndGestures)
{
    EXPECT_TRUE(Registered("joystick_exists"));
    EXPECT_FALSE(Registered("gesture_tap_count"));
    EXPECT_FALSE(Registered("keyboard_virtual_show"));
    EXPECT_TRUE(Registered("F_GPIO_Set_Function"));
    Function_Clear();
    Runner.version2Data = true;
    Function_Interaction_Register();
    EXPECT_FALSE(Registered("joystick_exists"));
    EXPECT_TRUE(Registered("gesture_tap_count"));
    EXPECT_TRUE(Registered("keyboard_virtual_show"));
    EXPECT_TRUE(Registered("mouse_wait"));
}

TEST_F(InteractionBuiltins, KeyCodesZeroAndOneMeanNoKeyAndAnyKey)
{
    EXPECT_EQ(CallReal("keyboard_check_pressed", {Real(0)}), 1) << "a step without presses";
    EXPECT_EQ(CallReal("keyboard_check_pressed", {Real(1)}), 0);
    EXPECT_EQ(CallReal("keyboard_check", {Real(0)}), 1);
    EXPECT_EQ(CallReal("keyboard_check", {Real(1)}), 0);

    IO_OnKeyDown('Q', false);
    IO_Update();
    EXPECT_EQ(CallReal("keyboard_check_pressed", {Real(1)}), 1) << "a step with one press";
    EXPECT_EQ(CallReal("keyboard_check_pressed", {Real(0)}), 0);
    EXPECT_EQ(CallReal("keyboard_check_pressed", {Real('Q')}), 1);
    EXPECT_EQ(CallReal("keyboard_check", {Real(1)}), 1);
    EXPECT_EQ(CallReal("keyboard_check", {Real(0)}), 0);
    EXPECT_TRUE(IO_KeyCheckDown('Q'));
    for (double key : {256.0, -1.0, 300.0})
    {
        EXPECT_EQ(CallReal("keyboard_check", {Real(key)}), 0) << key;
        EXPECT_EQ(CallReal("keyboard_check_pressed", {Real(key)}), 0) << key;
    }

    IO_OnKeyUp('Q');
    IO_Update();
    EXPECT_EQ(CallReal("keyboard_check_released", {Real(1)}), 1);
    EXPECT_EQ(CallReal("keyboard_check_released", {Real(0)}), 0);
    EXPECT_EQ(CallReal("keyboard_check_pressed", {Real(0)}), 1);
    IO_Update();
    EXPECT_EQ(CallReal("keyboard_check_released", {Real(0)}), 1);
}

TEST_F(InteractionBuiltins, KeyMapOutsideTheTableIsTheKeyItself)
{
    EXPECT_EQ(CallReal("keyboard_get_map", {Real(300)}), 300);
    CallBuiltin("keyboard_set_map", {Real('A'), Real('B')});
    EXPECT_EQ(CallReal("keyboard_get_map", {Real('A')}), 'B');
    CallBuiltin("keyboard_unset_map", {});
    for (int k = 0; k < 256; ++k)
        ASSERT_EQ(CallReal("keyboard_get_map", {Real(k)}), k);
}

TEST_F(InteractionBuiltins, MouseButtonRules)
{
    EXPECT_EQ(CallReal("mouse_check_button", {Real(0)}), 1) << "no button held";
    EXPECT_EQ(CallReal("mouse_check_button", {Real(-1)}), 0);
    EXPECT_EQ(CallReal("mouse_check_button_pressed", {Real(-1)}), 0);

    IO_OnMouseDown(2, 5, 5);
    IO_Update();
    EXPECT_EQ(CallReal("mouse_check_button_pressed", {Real(-1)}), 1) << "the step of the press";
    EXPECT_EQ(CallReal("mouse_check_button", {Real(0)}), 0);
    EXPECT_EQ(CallReal("mouse_check_button", {Real(2)}), 1);
    EXPECT_EQ(CallReal("mouse_check_button", {Real(4)}), 0);
    IO_Update();
    EXPECT_EQ(CallReal("mouse_check_button_pressed", {Real(-1)}), 0) << "held, no longer pressed";
    EXPECT_EQ(CallReal("mouse_check_button", {Real(-1)}), 1);

    CallBuiltin("mouse_clear", {Real(4)});
    EXPECT_EQ(CallReal("mouse_check_button", {Real(2)}), 1) << "button 4 changes nothing";
    CallBuiltin("mouse_clear", {Real(-1)});
    EXPECT_EQ(CallReal("mouse_check_button", {Real(0)}), 1);
    IO_Update();
    EXPECT_EQ(CallReal("mouse_check_button", {Real(2)}), 0) << "the message bank was cleared too";

    // Devices other than 0 through the device forms; a device outside 0..9 reads nothing.
    ScriptValue r = Undefined();
    ScriptValue args[2] = {Real(3), Real(0)};
    F_device_mouse_check_button(&r, nullptr, nullptr, 2, args);
    EXPECT_EQ(r.real, 1);
    args[0] = Real(12);
    args[1] = Real(-1);
    F_device_mouse_check_button(&r, nullptr, nullptr, 2, args);
    EXPECT_EQ(r.real, 0);
}

TEST_F(InteractionBuiltins, NoticesPrintTheirTextsAndAnswerNeutralValues)
{
    CapturedConsole console;
    EXPECT_EQ(CallReal("show_message_ext", {Str("hi"), Str("a"), Str("b"), Str("c")}), 1);
    EXPECT_TRUE(console.Contains("show_message_ext(str,but1,but2,but3) not impleneted\n"));
    CallBuiltin("message_size", {Real(1), Real(2)});
    EXPECT_TRUE(console.Contains("message_size(w,h)not impleneted\n"));
    EXPECT_EQ(CallText("get_directory", {Str("x")}), "");
    EXPECT_TRUE(console.Contains("get_directory(dname) not implemented.\n"));
    EXPECT_EQ(CallReal("load_info", {Str("x")}), 0);
    EXPECT_EQ(CallReal("get_color", {Real(5)}), 0);

    // The dialog names are there for the game but report that they are not available.
    console.Clear();
    EXPECT_EQ(CallText("get_open_filename", {Str("Text|*.txt"), Str("a.txt")}), "");
    EXPECT_TRUE(console.Contains("get_open_filename() is not available"));
    EXPECT_EQ(CallReal("show_message_async", {Str("hello")}), -1);
}

TEST_F(InteractionBuiltins, IoClearDropsKeysAndButtons)
{
    IO_OnKeyDown('Z', false);
    IO_OnMouseDown(1, 0, 0);
    IO_Update();
    CallBuiltin("io_clear", {});
    EXPECT_EQ(CallReal("keyboard_check", {Real(0)}), 1);
    EXPECT_EQ(CallReal("mouse_check_button", {Real(0)}), 1);
    IO_OnKeyDown('Y', false);
    IO_Update();
    CallBuiltin("keyboard_clear", {Real('Y')});
    CallBuiltin("keyboard_clear", {Real(999)}); // ignored
    EXPECT_EQ(CallReal("keyboard_check", {Real('Y')}), 0);
}

namespace
{
TestClock* s_interactionClock = nullptr;
int s_interactionSleeps = 0;
void InteractionSleepThenPress(int64_t milliseconds)
{
    s_interactionClock->Advance(milliseconds * 1000);
    if (++s_interactionSleeps == 3) IO_OnKeyDown('K', false);
    if (s_interactionSleeps == 5) IO_OnMouseDown(3, 1, 1);
}
} // namespace

TEST_F(InteractionBuiltins, WaitsSleepInFiftyMillisecondTurnsUntilAPressArrives)
{
    IO_OnKeyDown('J', false); // an earlier key does not end the wait
    IO_Update();
    TestClock clock;
    s_interactionClock = &clock;
    s_interactionSleeps = 0;
    Timing_SetSleeper(InteractionSleepThenPress);
    CallBuiltin("keyboard_wait", {});
    EXPECT_EQ(s_interactionSleeps, 3);
    EXPECT_EQ(IO_MessageLastKey(), 'K');
    CallBuiltin("mouse_wait", {});
    EXPECT_EQ(s_interactionSleeps, 5);
    EXPECT_EQ(IO_MessageLastButton(), 3);
    s_interactionClock = nullptr;
}

TEST_F(InteractionBuiltins, JoysticksReadTheFirstTwoDevices)
{
    EXPECT_EQ(CallReal("joystick_direction", {Real(1)}), 101) << "missing joystick";
    EXPECT_EQ(CallReal("joystick_exists", {Real(1)}), 0);
    EXPECT_EQ(CallReal("joystick_pov", {Real(1)}), -1);
    EXPECT_EQ(CallReal("joystick_xpos", {Real(1)}), 0);
    ScriptValue name = CallBuiltin("joystick_name", {Real(1)});
    EXPECT_TRUE(name.Is(ValueKind::String));
    ScriptValue_Release(&name);

    s_interactionStickThere[1] = true;
    JoystickReport& stick = s_interactionSticks[1];
    stick = JoystickReport{};
    std::strcpy(stick.name, "Stick Two");
    stick.axisCount = 4;
    stick.buttonCount = 12;
    stick.hasPov = true;
    stick.buttons = 0b101;
    EXPECT_EQ(CallReal("joystick_exists", {Real(1)}), 0) << "id 1 is the first joystick";
    EXPECT_EQ(CallReal("joystick_exists", {Real(2)}), 1);
    EXPECT_EQ(CallText("joystick_name", {Real(2)}), "Stick Two");
    EXPECT_EQ(CallReal("joystick_axes", {Real(2)}), 4);
    EXPECT_EQ(CallReal("joystick_buttons", {Real(2)}), 12);
    EXPECT_EQ(CallReal("joystick_has_pov", {Real(2)}), 1);
    EXPECT_EQ(CallReal("joystick_pov", {Real(2)}), -1) << "the hat centred";
    stick.pov = 9000;
    EXPECT_EQ(CallReal("joystick_pov", {Real(2)}), 90);
    EXPECT_EQ(CallReal("joystick_check_button", {Real(2), Real(1)}), 1);
    EXPECT_EQ(CallReal("joystick_check_button", {Real(2), Real(2)}), 0);
    EXPECT_EQ(CallReal("joystick_check_button", {Real(2), Real(3)}), 1);
    EXPECT_EQ(CallReal("joystick_check_button", {Real(2), Real(33)}), 0);
    EXPECT_EQ(CallReal("joystick_check_button", {Real(2), Real(0)}), 0);

    struct
    {
        uint32_t x, y;
        double direction;
    } const directions[] = {
        {0, 0, 103},         {32767, 0, 104},     {65535, 0, 105},     {0, 32767, 100}, {32767, 32767, 101},
        {65535, 32767, 102}, {0, 65535, 97},      {32767, 65535, 98},  {65535, 65535, 99},
    };
    for (const auto& d : directions)
    {
        stick.axes[0] = d.x;
        stick.axes[1] = d.y;
        EXPECT_EQ(CallReal("joystick_direction", {Real(2)}), d.direction) << d.x << "," << d.y;
    }
    stick.axes[0] = 0;
    stick.axes[5] = 65534;
    EXPECT_EQ(CallReal("joystick_xpos", {Real(2)}), -1);
    EXPECT_NEAR(CallReal("joystick_vpos", {Real(2)}), 1.0, 1e-4);
}
