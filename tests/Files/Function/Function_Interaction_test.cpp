// The interaction built-ins called by name: registration in and outside camera mode, the key
// and button rules, the key map, the clears, the notices, the waits and the joysticks.
#include "Files/Function/Function_Interaction.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Files/Base/Common.h"
#include "Files/Code/Code_Function.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/IO/IO_Builtins.h"
#include "Files/IO/IO_Main.h"
#include "Files/Run/Run_Score.h"
#include "Pondrel.h"
#include "host/input/input_fake.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestValues.h"

using namespace testbuiltins;
using namespace testvalues;

namespace
{
// Answers that no cursor position is known and writes neither output, so the real pointer of the
// machine cannot influence the mouse tests.
bool InteractionNoCursor(int*, int*)
{
    return false;
}

// Runs the built-ins against a fake set of input devices. Keys and buttons posted through the
// IO_On... functions reach the frame state at the next IO_Update, while joysticks and the direct
// keyboard calls read the fake devices.
class InteractionBuiltins : public ::testing::Test
{
  protected:
    // The resets come before the test's own services, so that they cannot replace them, and the
    // flag for old game data is set before the registration that depends on it.
    void SetUp() override
    {
        IO_Reset();
        IO_Builtins_Reset();
        IO_Services.keyHeld = nullptr;
        IO_Services.cursorPosition = InteractionNoCursor;
        // The built-ins keep using this pointer to a member of the fixture until another backend
        // is installed, so TearDown has to uninstall it before the fixture is destroyed.
        hostinput::Install(&devices);
        devices.Start();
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
        hostinput::Install(nullptr);
    }
    hostinput::FakeBackend devices;
    // Looks a name up without calling it; the id that is found is not needed.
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
    // Registration adds names to the table. Without clearing it first, the joystick names of the
    // first registration would still be found below.
    Function_Clear();
    Runner.version2Data = true;
    Function_Interaction_Register();
    EXPECT_FALSE(Registered("joystick_exists"));
    EXPECT_TRUE(Registered("gesture_tap_count"));
    EXPECT_TRUE(Registered("keyboard_virtual_show"));
    // The waits are not part of the swap and stay available in camera mode.
    EXPECT_TRUE(Registered("mouse_wait"));
}

TEST_F(InteractionBuiltins, KeyCodesZeroAndOneMeanNoKeyAndAnyKey)
{
    // Code 0 asks whether no key at all was pressed in this step and code 1 whether any was, so
    // the two give opposite answers. The released and held checks follow the same rule.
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
    // Keys outside 0 to 255 answer 0. That includes -1, which means "any" for mouse buttons but
    // nothing for keys.
    for (double key : {256.0, -1.0, 300.0})
    {
        EXPECT_EQ(CallReal("keyboard_check", {Real(key)}), 0) << key;
        EXPECT_EQ(CallReal("keyboard_check_pressed", {Real(key)}), 0) << key;
    }

    // In the step of the release, "any key released" is true and "no key released" is false. The
    // pressed check looks at its own flags and already finds no press.
    IO_OnKeyUp('Q');
    IO_Update();
    EXPECT_EQ(CallReal("keyboard_check_released", {Real(1)}), 1);
    EXPECT_EQ(CallReal("keyboard_check_released", {Real(0)}), 0);
    EXPECT_EQ(CallReal("keyboard_check_pressed", {Real(0)}), 1);
    // One more refresh without events ends the step of the release, so now no key counts as
    // released.
    IO_Update();
    EXPECT_EQ(CallReal("keyboard_check_released", {Real(0)}), 1);

    IO_OnKeyDown(255, false);
    IO_Update();
    EXPECT_EQ(CallReal("keyboard_check_pressed", {Real(1)}), 1) << "the scan reaches key 255";
    EXPECT_EQ(CallReal("keyboard_check", {Real(1)}), 1) << "the held scan reaches key 255";
    EXPECT_EQ(CallReal("keyboard_check", {Real(0)}), 0);
    IO_OnKeyUp(255);
    // The first refresh takes in the release and the second passes its step, so that key 255
    // leaves nothing behind for the checks on key 2.
    IO_Update();
    IO_Update();

    // Key 2 is the first key read by its own flag.
    IO_OnKeyDown(2, false);
    IO_Update();
    EXPECT_EQ(CallReal("keyboard_check", {Real(2)}), 1);
    EXPECT_EQ(CallReal("keyboard_check_pressed", {Real(2)}), 1);
    IO_OnKeyUp(2);
    IO_Update();
    EXPECT_EQ(CallReal("keyboard_check", {Real(2)}), 0);
    EXPECT_EQ(CallReal("keyboard_check_released", {Real(2)}), 1);
}

TEST_F(InteractionBuiltins, KeyMapOutsideTheTableIsTheKeyItself)
{
    // 300 lies beyond the 256 entries, so there is nothing to look up and the code comes back as
    // it is.
    EXPECT_EQ(CallReal("keyboard_get_map", {Real(300)}), 300);
    CallBuiltin("keyboard_set_map", {Real('A'), Real('B')});
    EXPECT_EQ(CallReal("keyboard_get_map", {Real('A')}), 'B');
    // Undoes the A to B mapping; the loop then checks that all 256 entries map to themselves.
    CallBuiltin("keyboard_unset_map", {});
    for (int k = 0; k < 256; ++k)
        ASSERT_EQ(CallReal("keyboard_get_map", {Real(k)}), k);
}

TEST_F(InteractionBuiltins, MouseButtonRules)
{
    EXPECT_EQ(CallReal("mouse_check_button", {Real(0)}), 1) << "no button held";
    EXPECT_EQ(CallReal("mouse_check_button", {Real(-1)}), 0);
    EXPECT_EQ(CallReal("mouse_check_button_pressed", {Real(-1)}), 0);

    // Button 1 stays up, so the "any button" checks below cannot be answered by looking at the
    // first button alone.
    IO_OnMouseDown(2, 5, 5);
    IO_OnMouseDown(3, 5, 5);
    IO_Update();
    EXPECT_EQ(CallReal("mouse_check_button_pressed", {Real(-1)}), 1) << "the step of the press";
    EXPECT_EQ(CallReal("mouse_check_button", {Real(0)}), 0);
    EXPECT_EQ(CallReal("mouse_check_button", {Real(2)}), 1);
    EXPECT_EQ(CallReal("mouse_check_button", {Real(4)}), 0);
    // A second refresh with no new event ends the step of the press: pressed turns false while
    // held stays true.
    IO_Update();
    EXPECT_EQ(CallReal("mouse_check_button_pressed", {Real(-1)}), 0) << "held, no longer pressed";
    EXPECT_EQ(CallReal("mouse_check_button", {Real(-1)}), 1);

    CallBuiltin("mouse_clear", {Real(4)});
    EXPECT_EQ(CallReal("mouse_check_button", {Real(2)}), 1) << "button 4 changes nothing";
    CallBuiltin("mouse_clear", {Real(-1)});
    EXPECT_EQ(CallReal("mouse_check_button", {Real(0)}), 1) << "buttons 2 and 3 cleared";
    // The clear has to reach the messages that a refresh copies from as well as the current state.
    // Otherwise the held button would come back at this refresh.
    IO_Update();
    EXPECT_EQ(CallReal("mouse_check_button", {Real(2)}), 0) << "the message bank was cleared too";

    // Devices other than 0 through the device forms; a device outside 0..9 reads nothing.
    ScriptValue r = Undefined();
    // The device comes first and the button second. Device 3 has no button held, so code 0 answers
    // 1; device 12 is out of range and answers 0.
    ScriptValue args[2] = {Real(3), Real(0)};
    F_device_mouse_check_button(&r, nullptr, nullptr, 2, args);
    EXPECT_EQ(r.real, 1);
    args[0] = Real(12);
    args[1] = Real(-1);
    F_device_mouse_check_button(&r, nullptr, nullptr, 2, args);
    EXPECT_EQ(r.real, 0);
}

// mouse_clear of one button drops that button only; -1 drops the three, the first included.
TEST_F(InteractionBuiltins, MouseClearDropsTheNamedButtonOrAllThree)
{
    // All three are down at once, so clearing one shows whether its neighbours are affected.
    for (int b = 1; b <= 3; ++b)
        IO_OnMouseDown(b, 5, 5);
    IO_Update();
    CallBuiltin("mouse_clear", {Real(2)});
    // Read without a refresh in between, so the clear has to act on the current state at once.
    EXPECT_EQ(CallReal("mouse_check_button", {Real(1)}), 1);
    EXPECT_EQ(CallReal("mouse_check_button", {Real(2)}), 0);
    EXPECT_EQ(CallReal("mouse_check_button", {Real(3)}), 1);
    CallBuiltin("mouse_clear", {Real(-1)});
    for (int b = 1; b <= 3; ++b)
        EXPECT_EQ(CallReal("mouse_check_button", {Real(b)}), 0) << b;
    EXPECT_EQ(CallReal("mouse_check_button", {Real(0)}), 1);
}

TEST_F(InteractionBuiltins, MouseButtonReleasesHoldForTheStepOfTheRelease)
{
    IO_OnMouseDown(1, 5, 5);
    IO_OnMouseDown(3, 5, 5);
    IO_Update();
    EXPECT_EQ(CallReal("mouse_check_button_released", {Real(-1)}), 0) << "pressed, not released";
    // Code 0 asks that no button was released in this step. Two held buttons do not count against
    // it.
    EXPECT_EQ(CallReal("mouse_check_button_released", {Real(0)}), 1);

    // Button 3 stays down, so the step holds one released and one held button, and the checks must
    // not confuse the two.
    IO_OnMouseUp(1, 5, 5);
    IO_Update();
    EXPECT_EQ(CallReal("mouse_check_button_released", {Real(1)}), 1) << "the step of the release";
    EXPECT_EQ(CallReal("mouse_check_button_released", {Real(3)}), 0) << "still held";
    EXPECT_EQ(CallReal("mouse_check_button_released", {Real(-1)}), 1);
    EXPECT_EQ(CallReal("mouse_check_button_released", {Real(0)}), 0);
    EXPECT_EQ(CallReal("mouse_check_button_released", {Real(4)}), 0);
    EXPECT_EQ(CallReal("mouse_check_button", {Real(1)}), 0);
    EXPECT_EQ(CallReal("mouse_check_button", {Real(3)}), 1);

    // A release lasts for one step, like a press: after this refresh code 0 answers 1 again.
    IO_Update();
    EXPECT_EQ(CallReal("mouse_check_button_released", {Real(1)}), 0) << "the step after";
    EXPECT_EQ(CallReal("mouse_check_button_released", {Real(0)}), 1);
}

TEST_F(InteractionBuiltins, NoticesPrintTheirTextsAndAnswerNeutralValues)
{
    CapturedConsole console;
    EXPECT_EQ(CallReal("show_message_ext", {Str("hi"), Str("a"), Str("b"), Str("c")}), 1);
    // The notices are compared letter for letter, with their spelling and line end, so a change to
    // a printed text has to be made here as well.
    EXPECT_TRUE(console.Contains("show_message_ext(str,but1,but2,but3) not impleneted\n"));
    CallBuiltin("message_size", {Real(1), Real(2)});
    EXPECT_TRUE(console.Contains("message_size(w,h)not impleneted\n"));
    EXPECT_EQ(CallText("get_directory", {Str("x")}), "");
    EXPECT_TRUE(console.Contains("get_directory(dname) not implemented.\n"));
    EXPECT_EQ(CallReal("load_info", {Str("x")}), 0);
    EXPECT_EQ(CallReal("get_color", {Real(5)}), 0);

    // The file dialogs have bodies: without a display their text input answers cancelled.
    console.Clear();
    // This fixture sets no answerer, unlike the dialog tests, so the prompt takes the route for a
    // machine without a display and the call returns an empty path.
    EXPECT_EQ(CallText("get_open_filename", {Str("Text|*.txt"), Str("a.txt")}), "");
    EXPECT_FALSE(console.Contains("is not available"));
}

TEST_F(InteractionBuiltins, IoClearDropsKeysAndButtons)
{
    IO_OnKeyDown('Z', false);
    IO_OnMouseDown(1, 0, 0);
    IO_Update();
    CallBuiltin("io_clear", {});
    // Code 0 answers 1 when no key is held, so this covers the whole keyboard and not just 'Z'.
    // The next line does the same for the buttons.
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
// The sleeper is a plain function with no data of its own, so it reaches the test's clock through
// this pointer, which has to be set before the first sleep.
TestClock* s_interactionClock = nullptr;
int s_interactionSleeps = 0;
// Stands in for sleeping: it moves the test clock on and posts the input that should end the
// waits. The third sleep brings a key press and the fifth a press of button 3.
void InteractionSleepThenPress(int64_t milliseconds)
{
    // The clock counts in microseconds, so a turn of 50 milliseconds moves it by 50000 and no real
    // time passes.
    s_interactionClock->Advance(milliseconds * 1000);
    if (++s_interactionSleeps == 3) IO_OnKeyDown('K', false);
    if (s_interactionSleeps == 5) IO_OnMouseDown(3, 1, 1);
}
} // namespace

TEST_F(InteractionBuiltins, WaitsSleepInFiftyMillisecondTurnsUntilAPressArrives)
{
    Window_ResetQuit(); // a window asked to close ends the waits at once
    IO_OnKeyDown('J', false); // an earlier key does not end the wait
    // Takes 'J' in before the wait starts, so it is held and already the last key when
    // keyboard_wait begins.
    IO_Update();
    TestClock clock;
    s_interactionClock = &clock;
    s_interactionSleeps = 0;
    Timing_SetSleeper(InteractionSleepThenPress);
    IO_BuiltinServices.inputPossible = nullptr; // no display: nothing to wait for
    CallBuiltin("keyboard_wait", {});
    // The wait returned without a single sleep; going on would hang on a machine where no press
    // can arrive.
    EXPECT_EQ(s_interactionSleeps, 0);
    IO_BuiltinServices.inputPossible = [] { return true; };
    CallBuiltin("keyboard_wait", {});
    // The count started at 0 and 'K' arrives in the third sleep, so the wait ended with the turn
    // that brought the press.
    EXPECT_EQ(s_interactionSleeps, 3);
    EXPECT_EQ(IO_MessageLastKey(), 'K');
    CallBuiltin("mouse_wait", {});
    // The count runs on from 3: mouse_wait sleeps a fourth and a fifth time, and the fifth brings
    // the button.
    EXPECT_EQ(s_interactionSleeps, 5);
    EXPECT_EQ(IO_MessageLastButton(), 3);
    // The clock is local to this test, so the pointer must not outlive it.
    s_interactionClock = nullptr;
}

TEST_F(InteractionBuiltins, JoysticksReadTheFirstTwoDevices)
{
    // With nothing plugged in, the direction reads 101, the code for a centred stick, and the
    // point of view -1, the value for a centred hat. A script cannot tell a missing stick from one
    // at rest by these two.
    EXPECT_EQ(CallReal("joystick_direction", {Real(1)}), 101) << "missing joystick";
    EXPECT_EQ(CallReal("joystick_exists", {Real(1)}), 0);
    EXPECT_EQ(CallReal("joystick_pov", {Real(1)}), -1);
    EXPECT_EQ(CallReal("joystick_xpos", {Real(1)}), 0);
    ScriptValue name = CallBuiltin("joystick_name", {Real(1)});
    EXPECT_TRUE(name.Is(ValueKind::String));
    // The returned text belongs to the caller, who has to release it.
    ScriptValue_Release(&name);

    hostinput::DeviceInfo first;
    first.name = "Stick One";
    devices.Plug(first);
    hostinput::DeviceInfo second;
    second.name = "Stick Two";
    // Only the second device's id is kept, because the states below are set on that device, which
    // scripts address as joystick 2.
    const int32_t id = devices.Plug(second);
    hostinput::JoystickState state;
    state.axes = {0, 0, 0, 0};
    // Twelve buttons with indexes 0 and 2 down, which scripts know as buttons 1 and 3.
    state.buttons.assign(12, 0);
    state.buttons[0] = state.buttons[2] = 1;
    state.hats = {0};
    // Setting the state on the fake device is not enough: the rescan and the update carry it over
    // to what the built-ins read, so each change of state is followed by this.
    auto apply = [&] {
        devices.SetJoystick(id, state);
        devices.Rescan();
        devices.Update();
    };
    apply();
    EXPECT_EQ(CallText("joystick_name", {Real(1)}), "Stick One") << "every id but 2 is the first joystick";
    EXPECT_EQ(CallText("joystick_name", {Real(2)}), "Stick Two");
    EXPECT_EQ(CallReal("joystick_exists", {Real(2)}), 1);
    EXPECT_EQ(CallReal("joystick_axes", {Real(2)}), 4);
    EXPECT_EQ(CallReal("joystick_buttons", {Real(2)}), 12);
    EXPECT_EQ(CallReal("joystick_has_pov", {Real(2)}), 1);
    EXPECT_EQ(CallReal("joystick_pov", {Real(2)}), -1) << "the hat centred";
    EXPECT_EQ(CallReal("joystick_direction", {Real(2)}), 101);
    state.hats = {hostinput::HAT_RIGHT};
    apply();
    // The hat is read as an angle: right is 90.
    EXPECT_EQ(CallReal("joystick_pov", {Real(2)}), 90);
    EXPECT_EQ(CallReal("joystick_check_button", {Real(2), Real(1)}), 1);
    // Script buttons count from 1, so this asks for index 1, which is up, between the two that are
    // down.
    EXPECT_EQ(CallReal("joystick_check_button", {Real(2), Real(2)}), 0);
    EXPECT_EQ(CallReal("joystick_check_button", {Real(2), Real(3)}), 1);
    // Past the highest button number, 32, the answer is 0.
    EXPECT_EQ(CallReal("joystick_check_button", {Real(2), Real(33)}), 0);
    state.buttons.assign(32, 0);
    state.buttons[31] = 1;
    apply();
    EXPECT_EQ(CallReal("joystick_check_button", {Real(2), Real(32)}), 1) << "the last of the 32";
    state.buttons.assign(12, 0);
    state.buttons[0] = state.buttons[2] = 1;
    apply();
    // Button 0 does not exist. Button 1 is held at this point, so a lookup that took 0 for the
    // first index would answer 1 here.
    EXPECT_EQ(CallReal("joystick_check_button", {Real(2), Real(0)}), 0);

    // The codes are laid out like a numeric keypad added to 96: 103, 104 and 105 for up, 100 to
    // 102 for the middle row, 97 to 99 for down. An axis is moved to the range 0 to 65535 by
    // adding 32768, so -12768 becomes 20000 and still counts as centred, while -12769 becomes
    // 19999 and counts as left.
    struct
    {
        int16_t x, y;
        double direction;
    } const directions[] = {
        {-32768, -32768, 103}, {0, -32768, 104},     {32767, -32768, 105}, {-32768, 0, 100}, {0, 0, 101},
        {32767, 0, 102},       {-32768, 32767, 97},  {0, 32767, 98},       {32767, 32767, 99},
        {-12768, 0, 101},      {-12769, 0, 100}, // 20000 on the 0..65535 scale is not below 20000
    };
    for (const auto& d : directions)
    {
        state.axes[0] = d.x;
        state.axes[1] = d.y;
        apply();
        EXPECT_EQ(CallReal("joystick_direction", {Real(2)}), d.direction) << d.x << "," << d.y;
    }
    // Positions run from -1 to 1. Adding 32768 turns -32768 into 0, and 0 / 32767 - 1 is -1. Axis
    // 3, read by joystick_rpos, goes from 32766 to 65534, and 65534 / 32767 - 1 is 1.
    state.axes[0] = -32768;
    state.axes[3] = 32766;
    apply();
    EXPECT_EQ(CallReal("joystick_xpos", {Real(2)}), -1);
    EXPECT_NEAR(CallReal("joystick_rpos", {Real(2)}), 1.0, 1e-4);
    EXPECT_EQ(CallReal("joystick_vpos", {Real(2)}), 32767 / 32767.0 - 1.0) << "an axis it does not have rests";
}

TEST_F(InteractionBuiltins, SystemKeyboardThroughTheInputDevices)
{
    // Set on the device and read without an IO_Update: keyboard_check_direct asks the backend
    // itself, while keyboard_check two lines on sees the frame state, which knows nothing of 'G'.
    devices.SetKey('G', true);
    EXPECT_EQ(CallReal("keyboard_check_direct", {Real('G')}), 1);
    EXPECT_EQ(CallReal("keyboard_check_direct", {Real('H')}), 0);
    EXPECT_EQ(CallReal("keyboard_check", {Real('G')}), 0) << "the frame state is not touched";
    EXPECT_EQ(CallReal("keyboard_check_direct", {Real(-5)}), 0);
    // The press and the release are sent out through the backend, and the fake records them in
    // order.
    CallBuiltin("keyboard_key_press", {Real('P')});
    CallBuiltin("keyboard_key_release", {Real('P')});
    using Sent = std::vector<std::pair<int32_t, bool>>;
    EXPECT_EQ(devices.SentKeys(), (Sent{{'P', true}, {'P', false}}));

    // Static so that the lambda for the service can read it without a capture.
    static bool numLock;
    numLock = false; // each run of the test starts with the lock off
    IO_BuiltinServices.numLockOn = [] { return numLock; };
    EXPECT_EQ(CallReal("keyboard_get_numlock", {}), 0);
    CallBuiltin("keyboard_set_numlock", {Real(0)}); // already off: nothing sent
    EXPECT_EQ(devices.SentKeys().size(), 2u);
    // The lock is switched by tapping its key, so a change shows up as two entries: 0x90 down,
    // then up.
    CallBuiltin("keyboard_set_numlock", {Real(1)});
    EXPECT_EQ(devices.SentKeys(), (Sent{{'P', true}, {'P', false}, {0x90, true}, {0x90, false}}));
    // The fake records the tap but does not act on it, so the test changes the lock itself.
    numLock = true;
    EXPECT_EQ(CallReal("keyboard_get_numlock", {}), 1);
    CallBuiltin("keyboard_set_numlock", {Real(1)}); // already on: nothing sent
    EXPECT_EQ(devices.SentKeys().size(), 4u);

    // While the lock's own key is held the lock reads as off, and asking for it on toggles it.
    devices.SetKey(0x90, true);
    EXPECT_EQ(CallReal("keyboard_get_numlock", {}), 0);
    // The lock reads as off while its key is down, so asking for off sends nothing and the count
    // stays at 4. Asking for on two lines later sends a tap and makes it 6, although the lock
    // itself is on.
    CallBuiltin("keyboard_set_numlock", {Real(0)});
    EXPECT_EQ(devices.SentKeys().size(), 4u);
    CallBuiltin("keyboard_set_numlock", {Real(1)});
    EXPECT_EQ(devices.SentKeys().size(), 6u);
    devices.SetKey(0x90, false);
    EXPECT_EQ(CallReal("keyboard_get_numlock", {}), 1);
}

TEST_F(InteractionBuiltins, JoysticksOverSdlVirtualJoysticks)
{
    std::unique_ptr<hostinput::Backend> sdl = hostinput::CreateSdlBackend();
    // Takes the place of the fixture's fake devices, so the same built-ins now read joysticks
    // through SDL.
    hostinput::Install(sdl.get());
    ASSERT_TRUE(sdl->Start());
    // Two axes, five buttons and one hat.
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_FLIGHT_STICK, 2, 5, 1);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* stick = SDL_JoystickOpen(index);
    ASSERT_NE(stick, nullptr);
    SDL_JoystickSetVirtualHat(stick, 0, SDL_HAT_CENTERED);
    // SDL counts buttons from 0, so its button 1 is what scripts call button 2.
    SDL_JoystickSetVirtualButton(stick, 1, 1);
    // The horizontal axis fully left and the vertical one centred give direction 100.
    SDL_JoystickSetVirtualAxis(stick, 0, -32768);
    SDL_JoystickSetVirtualAxis(stick, 1, 0);
    // Makes the backend find the new stick and read its state; the checks below depend on both
    // calls.
    sdl->Rescan();
    sdl->Update();
    EXPECT_EQ(CallReal("joystick_exists", {Real(1)}), 1);
    EXPECT_EQ(CallReal("joystick_buttons", {Real(1)}), 5);
    EXPECT_EQ(CallReal("joystick_pov", {Real(1)}), -1) << "the hat centred";
    EXPECT_EQ(CallReal("joystick_check_button", {Real(1), Real(2)}), 1);
    EXPECT_EQ(CallReal("joystick_direction", {Real(1)}), 100);
    EXPECT_EQ(CallReal("joystick_direction", {Real(2)}), 101) << "no second joystick";
    SDL_JoystickClose(stick);
    SDL_JoystickDetachVirtual(index);
    // Uninstalled before it is stopped and destroyed at the end of the test, so that no built-in
    // can reach it afterwards.
    hostinput::Install(nullptr);
    sdl->Stop();
}

namespace
{
// The notice, question, text-entry, high-score, splash and keyboard built-ins handed one value fewer than
// they read, in a block of exactly that many (as a function value's call hands them over): the call reports
// the count and leaves the result undefined. Before, they read past the block for the last value.
TEST_F(InteractionBuiltins, CallsWithTooFewArgumentsReportTheCountAndDoNothing)
{
    // Catches the reported errors, so they can be checked instead of ending the run.
    RuntimeErrorTrap trap;
    // The names form one string separated by spaces. Adjacent literals are joined without anything
    // between them, so a line that is not the last has to end in a space, or two names would run
    // together.
    EXPECT_TRUE(testbuiltins::ShortCallsAreReported(trap, nullptr,
                                                    "draw_highscore get_integer get_integer_async "
                                                    "get_login_async get_open_filename "
                                                    "get_open_filename_ext get_save_filename "
                                                    "get_save_filename_ext get_string "
                                                    "get_string_async highscore_add "
                                                    "highscore_name highscore_set_background "
                                                    "highscore_set_border highscore_set_colors "
                                                    "highscore_set_strings highscore_show "
                                                    "highscore_show_ext highscore_value "
                                                    "keyboard_check keyboard_check_pressed "
                                                    "keyboard_check_released keyboard_clear "
                                                    "keyboard_get_map keyboard_set_map "
                                                    "mouse_clear show_error show_image "
                                                    "show_message show_message_async "
                                                    "show_question show_question_async show_text "
                                                    "show_video splash_set_adapt "
                                                    "splash_set_border splash_set_caption "
                                                    "splash_set_color splash_set_cursor "
                                                    "splash_set_fullscreen splash_set_interrupt "
                                                    "splash_set_main splash_set_scale "
                                                    "splash_set_size splash_set_stop_key "
                                                    "splash_set_stop_mouse splash_set_top "
                                                    "splash_show_image splash_show_text "
                                                    "splash_show_video",
                                                    Real(1)));
}
} // namespace

namespace
{
// The high-score window's font, caption and closing line start as the table's own defaults;
// highscore_set_strings replaces the caption and closing line, and the font keeps its name.
TEST_F(InteractionBuiltins, HighscoreTextsStartWithTheirDefaultsUntilTheScriptSetsThem)
{
    // These checks need the untouched defaults, so a test that changes the high-score texts has to
    // leave them reset for this one.
    EXPECT_EQ(HighScoreDisplay.fontName, "Times New Roman");
    EXPECT_EQ(HighScoreDisplay.caption, "Top Ten Players");
    EXPECT_EQ(HighScoreDisplay.escape, "press <Escape> to close");
    ScriptValue r = testbuiltins::CallBuiltin("highscore_set_strings", {Str("Best"), Str("-"), Str("any key")});
    ScriptValue_Release(&r);
    EXPECT_EQ(HighScoreDisplay.caption, "Best");
    EXPECT_EQ(HighScoreDisplay.escape, "any key");
    EXPECT_EQ(HighScoreDisplay.fontName, "Times New Roman");
    // TearDown has no call of its own for the high scores, so the test puts them back itself.
    HighScore_Reset(); // the table and its name for an empty place
}
} // namespace

namespace
{
// highscore_set_font handed only its name (declared with three values, it reads the name and the
// size) reports the count and keeps the font; before, it read the size past the passed value.
TEST_F(InteractionBuiltins, HighscoreSetFontWithOnlyANameReportsTheCount)
{
    RuntimeErrorTrap trap;
    ScriptValue name = Str("Courier");
    EXPECT_TRUE(testbuiltins::ShortCallIsReported(trap, nullptr, "highscore_set_font", {name}));
    ScriptValue_Release(&name);
    // Compared with a freshly made settings object and not with a written-out name, so the check
    // holds if the default font changes.
    EXPECT_EQ(HighScoreDisplay.fontName, HighScoreSettings{}.fontName);
}
} // namespace

namespace
{
// The mouse, joystick and direct keyboard built-ins handed one value fewer than they read, in a
// block of exactly that many (as a function value's call hands them over): the call reports the
// count and leaves the result undefined. Before, they read past the block for the last value.
TEST_F(InteractionBuiltins, InputCallsWithTooFewArgumentsReportTheCountAndDoNothing)
{
    RuntimeErrorTrap trap;
    // Names such as joystick_axes read a single value, so one fewer means a call with no arguments
    // at all; mouse_check_button is among them too.
    EXPECT_TRUE(testbuiltins::ShortCallsAreReported(
        trap, nullptr,
        ""
        "joystick_axes joystick_buttons joystick_check_button "
        "joystick_direction joystick_exists joystick_has_pov joystick_name joystick_pov joystick_rpos "
        "joystick_upos joystick_vpos joystick_xpos joystick_ypos joystick_zpos keyboard_check_direct "
        "keyboard_key_press keyboard_key_release keyboard_set_numlock mouse_check_button "
        "mouse_check_button_pressed mouse_check_button_released",
        Real(1)));
}
} // namespace

namespace
{
// A key held since the last refresh, to see a built-in clear the input (or leave it).
void InteractionHoldKey(int key)
{
    // The press is queued here and becomes readable with the refresh on the next line. The check
    // after it makes sure that a later "cleared" result is not simply a key that was never held.
    IO_OnKeyDown(key, false);
    IO_Update();
    ASSERT_EQ(CallReal("keyboard_check", {Real(key)}), 1);
}
} // namespace

// The splash settings keep what the script gives; the show family sets the window flags it
// names, shows nothing on this platform, reports no error and clears the input.
TEST_F(InteractionBuiltins, SplashSettingsAndTheShowFamily)
{
    CallBuiltin("splash_set_caption", {Str("Intro")});
    EXPECT_EQ(Splash.caption, "Intro");
    CallBuiltin("splash_set_caption", {Real(3)});
    EXPECT_EQ(Splash.caption, "3") << "a number as its text";
    CallBuiltin("splash_set_caption", {Str("")});
    EXPECT_EQ(Splash.caption, "") << "an empty text empties the caption";
    // Colour, scale and size are set before the table below, whose rows expect the colour to
    // persist until show_text changes it.
    CallBuiltin("splash_set_color", {Real(0x102030)});
    CallBuiltin("splash_set_scale", {Real(1.75)});
    CallBuiltin("splash_set_size", {Real(320), Real(200)});
    EXPECT_EQ(Splash.colour, 0x102030);
    EXPECT_EQ(Splash.scale, 1.75);
    EXPECT_EQ(Splash.width, 320);
    EXPECT_EQ(Splash.height, 200);

    RuntimeErrorTrap trap;
    struct Case
    {
        const char* name;
        std::vector<ScriptValue> args;
        bool fullscreen, main;
        int32_t colour;
    };
    // The second value of the show_ forms picks the window: 1 sets fullscreen and clears main, 0
    // does the opposite. show_text takes its colour from the third value; the others keep the
    // current one. The rows build on each other through the shared Splash, so their order matters:
    // the last three expect what the second show_text left, fullscreen and 0x000011.
    const Case cases[] = {
        {"show_image", {Str("a.png"), Real(1), Real(10)}, true, false, 0x102030},
        {"show_image", {Str("a.png"), Real(0), Real(10)}, false, true, 0x102030},
        {"show_video", {Str("a.avi"), Real(1), Real(0)}, true, false, 0x102030},
        {"show_text", {Str("a.rtf"), Real(0), Real(0xABCDEF), Real(10)}, false, true, 0xABCDEF},
        {"show_text", {Str("a.rtf"), Real(1), Real(0x000011), Real(10)}, true, false, 0x000011},
        // The splash forms keep the flags the show family left.
        {"splash_show_image", {Str("a.png"), Real(5)}, true, false, 0x000011},
        {"splash_show_text", {Str("a.rtf"), Real(5)}, true, false, 0x000011},
        {"splash_show_video", {Str("a.avi"), Real(1)}, true, false, 0x000011},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Pressed again for every case, since the case before has cleared the input.
        InteractionHoldKey('Q');
        CallBuiltin(c.name, c.args);
        EXPECT_EQ(CallReal("keyboard_check", {Real('Q')}), 0) << "the input was cleared";
        EXPECT_EQ(Splash.fullscreen, c.fullscreen);
        EXPECT_EQ(Splash.main, c.main);
        EXPECT_EQ(Splash.colour, c.colour);
    }
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
    EXPECT_EQ(Splash.width, 320) << "the size is not touched";
}

// Each splash_set_* flag sets its own setting and no other.
TEST_F(InteractionBuiltins, EachSplashFlagSetsItsOwnSetting)
{
    const struct
    {
        const char* name;
        // A pointer to a member lets the loops below read any of the flags from the same table.
        bool SplashSettings::*field;
    } flags[] = {
        {"splash_set_fullscreen", &SplashSettings::fullscreen}, {"splash_set_border", &SplashSettings::border},
        {"splash_set_adapt", &SplashSettings::adapt},           {"splash_set_top", &SplashSettings::top},
        {"splash_set_main", &SplashSettings::main},             {"splash_set_cursor", &SplashSettings::cursor},
        {"splash_set_interrupt", &SplashSettings::interrupt},   {"splash_set_stop_key", &SplashSettings::stopOnKey},
        {"splash_set_stop_mouse", &SplashSettings::stopOnMouse},
    };
    for (const auto& f : flags)
    {
        // Starts every round from the defaults, which have all these flags off, so a flag found on
        // was set by the call of this round.
        Splash = SplashSettings{};
        CallBuiltin(f.name, {Real(1)});
        // The addresses are equal just for the table's own row, so that flag must be on and the
        // other eight off.
        for (const auto& g : flags)
            EXPECT_EQ(Splash.*g.field, &g == &f) << f.name << " sets " << g.name;
        CallBuiltin(f.name, {Real(0)});
        EXPECT_FALSE(Splash.*f.field) << f.name;
    }
}

TEST_F(InteractionBuiltins, HighscoreSettersKeepTheirSettings)
{
    CallBuiltin("highscore_set_background", {Real(7)});
    CallBuiltin("highscore_set_border", {Real(1)});
    // The order is background, new entry, other entries; three different values show up any mix-up
    // between them.
    CallBuiltin("highscore_set_colors", {Real(0x111111), Real(0x222222), Real(0x333333)});
    CallBuiltin("highscore_set_font", {Str("Courier"), Real(14), Real(1)});
    EXPECT_EQ(HighScoreDisplay.background, 7);
    EXPECT_TRUE(HighScoreDisplay.border);
    EXPECT_EQ(HighScoreDisplay.backColour, 0x111111);
    EXPECT_EQ(HighScoreDisplay.newColour, 0x222222);
    EXPECT_EQ(HighScoreDisplay.otherColour, 0x333333);
    EXPECT_EQ(HighScoreDisplay.fontName, "Courier");
    EXPECT_EQ(HighScoreDisplay.fontSize, 14);
    // A number names the font by its text.
    CallBuiltin("highscore_set_font", {Real(5), Real(30), Real(0)});
    EXPECT_EQ(HighScoreDisplay.fontName, "5");
    EXPECT_EQ(HighScoreDisplay.fontSize, 30);
    CallBuiltin("highscore_set_border", {Real(0)});
    EXPECT_FALSE(HighScoreDisplay.border);
}

// The wheel moved through the window's intake reads for the step it arrived in only.
TEST_F(InteractionBuiltins, MouseWheelReadsTheStepsMovement)
{
    EXPECT_EQ(CallReal("mouse_wheel_up", {}), 0);
    EXPECT_EQ(CallReal("mouse_wheel_down", {}), 0);
    IO_OnWheelUp();
    // A wheel movement counts for the step that this refresh starts. The next refresh takes in the
    // opposite movement, and the upward one must be gone by then.
    IO_Update();
    EXPECT_EQ(CallReal("mouse_wheel_up", {}), 1);
    EXPECT_EQ(CallReal("mouse_wheel_down", {}), 0);
    IO_OnWheelDown();
    IO_Update();
    EXPECT_EQ(CallReal("mouse_wheel_up", {}), 0);
    EXPECT_EQ(CallReal("mouse_wheel_down", {}), 1);
    IO_Update();
    EXPECT_EQ(CallReal("mouse_wheel_down", {}), 0);
}

// io_handle only pumps the messages: unlike io_clear it keeps what is held.
TEST_F(InteractionBuiltins, IoHandleKeepsTheInputAndShowInfoClearsIt)
{
    InteractionHoldKey('W');
    // The result stays undefined, and the held key is still there afterwards.
    ScriptValue r = CallBuiltin("io_handle", {});
    EXPECT_TRUE(r.Is(ValueKind::Undefined));
    EXPECT_EQ(CallReal("keyboard_check", {Real('W')}), 1);

    // Made after the io_handle call, so the exact comparison covers the output of show_info alone.
    CapturedConsole console;
    CallBuiltin("show_info", {});
    EXPECT_EQ(console.Text(), "show_info(str) not supported\n");
    EXPECT_EQ(CallReal("keyboard_check", {Real('W')}), 0);
}

// The clears and io_handle pump the window's messages first: a close asked for meanwhile ends the run.
TEST_F(InteractionBuiltins, ClearsAndIoHandleSeeACloseAskedForMeanwhile)
{
    // The test overwrites both flags of the running game, so they are saved here and put back at
    // the end for the tests that follow.
    const bool running = Runner.runningFlag, quit = Runner.quitReceived;
    const struct
    {
        const char* name;
        std::vector<ScriptValue> args;
    } calls[] = {
        {"keyboard_clear", {Real('A')}},
        {"mouse_clear", {Real(1)}},
        {"io_clear", {}},
        {"io_handle", {}},
    };
    for (const auto& c : calls)
    {
        // Both flags are set back in every round; otherwise the result of the first call would
        // satisfy the checks for all the others.
        Runner.runningFlag = true;
        Runner.quitReceived = false;
        // The request merely waits until someone pumps the messages. Nothing else does so here, so
        // a changed flag below is the work of the call in between.
        Window_PostQuit();
        CallBuiltin(c.name, c.args);
        EXPECT_TRUE(Runner.quitReceived) << c.name;
        EXPECT_FALSE(Runner.runningFlag) << c.name;
        // Takes the request back, so that it cannot reach the next round or end the waits of
        // another test.
        Window_ResetQuit();
    }
    Runner.runningFlag = running;
    Runner.quitReceived = quit;
}

TEST_F(InteractionBuiltins, DoubleClickFlagIsReadOnlyWhenPassedAndGpioDoesNothing)
{
    CallBuiltin("device_mouse_dbclick_enable", {Real(1)});
    EXPECT_TRUE(MouseDoubleClickEnabled);
    // Called right after the flag was switched on, so a missing argument read as 0 would show up
    // as a change.
    CallBuiltin("device_mouse_dbclick_enable", {});
    EXPECT_TRUE(MouseDoubleClickEnabled) << "no argument: unchanged";
    CallBuiltin("device_mouse_dbclick_enable", {Real(0)});
    EXPECT_FALSE(MouseDoubleClickEnabled);

    // Held before the loop and checked once after it, so a clear by any of the six calls would be
    // noticed.
    InteractionHoldKey('E');
    CapturedConsole console;
    for (const char* name : {"browser_input_capture", "gpio_set", "gpio_clear", "gpio_get", "gpio_set_mode",
                             "F_GPIO_Set_Function"})
    {
        ScriptValue r = CallBuiltin(name, {Real(1), Real(1)});
        EXPECT_TRUE(r.Is(ValueKind::Undefined)) << name;
    }
    // Unlike the notices of other built-ins that do nothing, these calls print no text.
    EXPECT_EQ(console.Text(), "");
    EXPECT_EQ(CallReal("keyboard_check", {Real('E')}), 1) << "the input is left alone";
}
