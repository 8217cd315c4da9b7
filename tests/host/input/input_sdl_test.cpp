// The SDL2 input back end over SDL's virtual joysticks: an Xbox-type pad in the first slots, a
// DualShock 4 named and mapped from the built-in mappings, a plain stick's hat, and removal.
#include "host/input/input.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include "Files/Code/Code_Function.h"
#include "Files/Function/Function_Gamepad.h"
#include "Files/IO/Async_Requests.h"
#include "Files/IO/Gamepad_Class.h"
#include "Files/IO/Gamepad_Mapping.h"
#include "Files/Runner/Runner_CommandLine.h"
#include "Files/Runner/Runner_Form.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestValues.h"

using testbuiltins::CallReal;
using testbuiltins::CallText;
using testvalues::Real;

namespace
{
// The gamepad layer over the SDL back end, with virtual joysticks attached by the test.
struct InputSdlRig
{
    InputSdlRig()
    {
        Gamepad_ResetState();
        GamepadDB_Clear();
        hostinput::Install(nullptr);
        CommandLine.noDirectInput = false;
        GameInfoOptionMask = ~0ull;
        Gamepad_InstallHooks();
        Gamepad_RegisterBuiltins();
    }
    ~InputSdlRig()
    {
        Gamepad_ResetState();
        GamepadDB_Clear();
        HttpRequests_DropAll();
        Function_Clear();
    }
    // Attaches a virtual joystick; its id in the layer's list after the next scan.
    int Attach(SDL_JoystickType type, uint16_t vendor, uint16_t product, int axes, int buttons, int hats)
    {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = static_cast<Uint16>(type);
        desc.naxes = static_cast<Uint16>(axes);
        desc.nbuttons = static_cast<Uint16>(buttons);
        desc.nhats = static_cast<Uint16>(hats);
        desc.vendor_id = vendor;
        desc.product_id = product;
        desc.name = "Virtual";
        int index = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(index, 0) << SDL_GetError();
        return index;
    }
    // The opened joystick of the layer's device with those ids.
    SDL_Joystick* Opened(uint16_t vendor, uint16_t product)
    {
        for (const hostinput::DeviceInfo& d : hostinput::Active().Devices())
            if (d.vendor == vendor && d.product == product) return SDL_JoystickFromInstanceID(d.id);
        return nullptr;
    }
};
} // namespace

TEST(InputSdlGamepads, XboxTypeVirtualPadFillsSlotZeroWithStickAndTriggers)
{
    InputSdlRig rig;
    ASSERT_TRUE(Gamepad_IsSupported());
    rig.Attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 0x045E, 0x028E, SDL_CONTROLLER_AXIS_MAX, 15, 0);
    DInput_CreateSlotPool();
    DInput_Init();
    EXPECT_EQ(CallReal("gamepad_is_connected", {Real(0)}), 1.0);
    EXPECT_EQ(CallText("gamepad_get_description", {Real(0)}), "XInput STANDARD GAMEPAD");
    EXPECT_EQ(CallReal("gamepad_is_connected", {Real(4)}), 0.0); // not also a DirectInput device
    SDL_Joystick* joy = rig.Opened(0x045E, 0x028E);
    ASSERT_NE(joy, nullptr);
    SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTY, -32768); // up
    SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_A, 1);
    Gamepad_Update();
    EXPECT_FLOAT_EQ(Gamepad_Slot(0)->GetAxisValue(1), 32767.0f / 32768.0f);
    EXPECT_LT(CallReal("gamepad_axis_value", {Real(0), Real(32786)}), 0.0);
    EXPECT_EQ(CallReal("gamepad_button_value", {Real(0), Real(32775)}), 0.99609375);
    EXPECT_EQ(CallReal("gamepad_button_check", {Real(0), Real(32769)}), 1.0);

    // A scan while it stays attached keeps the one device it opened.
    Gamepad_DevicesChanged();
    Gamepad_Update();
    EXPECT_EQ(hostinput::Active().Devices().size(), 1u);
    EXPECT_EQ(CallReal("gamepad_is_connected", {Real(1)}), 0.0);

    // Detached: the next poll loses it and its values read zero.
    SDL_JoystickDetachVirtual(0);
    Gamepad_Update();
    EXPECT_EQ(CallReal("gamepad_is_connected", {Real(0)}), 0.0);
    EXPECT_EQ(CallReal("gamepad_button_check", {Real(0), Real(32769)}), 0.0);
    Gamepad_DevicesChanged();
    EXPECT_TRUE(hostinput::Active().Devices().empty());
}

TEST(InputSdlGamepads, DualShock4IsNamedAndMappedAndAPlainStickKeepsItsHat)
{
    InputSdlRig rig;
    rig.Attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 0x054C, 0x05C4, 6, 13, 1);
    rig.Attach(SDL_JOYSTICK_TYPE_UNKNOWN, 0x1234, 0x0042, 2, 4, 1);
    DInput_CreateSlotPool();
    DInput_Init();
    // The device list runs opposite to arrival, so the later stick holds slot 4.
    int32_t ds4 = -1, stick = -1;
    for (int32_t slot = 4; slot < 6; ++slot)
    {
        std::string guid = CallText("gamepad_get_guid", {Real(slot)});
        if (guid == "4c05c405000000000000504944564944") ds4 = slot;
        if (guid == "34124200000000000000504944564944") stick = slot;
    }
    ASSERT_GE(ds4, 4);
    ASSERT_GE(stick, 4);
    EXPECT_EQ(CallText("gamepad_get_description", {Real(ds4)}), "Sony DualShock 4");
    SDL_Joystick* pad = rig.Opened(0x054C, 0x05C4);
    SDL_Joystick* plain = rig.Opened(0x1234, 0x0042);
    ASSERT_NE(pad, nullptr);
    ASSERT_NE(plain, nullptr);
    SDL_JoystickSetVirtualButton(pad, 3, 1); // square: the X position
    SDL_JoystickSetVirtualAxis(pad, 1, 32767);
    SDL_JoystickSetVirtualHat(plain, 0, SDL_HAT_LEFTDOWN);
    Gamepad_Update();
    EXPECT_EQ(CallReal("gamepad_button_check", {Real(ds4), Real(32771)}), 1.0);
    EXPECT_EQ(CallReal("gamepad_button_check", {Real(ds4), Real(32769)}), 0.0);
    EXPECT_EQ(CallReal("gamepad_axis_value", {Real(ds4), Real(32786)}), 1.0);
    EXPECT_EQ(CallReal("gamepad_hat_value", {Real(stick), Real(0)}), 12.0);
}

TEST(InputSdlGamepads, TheJoystickKindGivesTheSubtypeAndKnownIdsMakeAnXboxPad)
{
    struct Case
    {
        SDL_JoystickType type;
        uint16_t product;
        int32_t subtype;
    } cases[] = {
        {SDL_JOYSTICK_TYPE_WHEEL, 0x0101, 2},
        {SDL_JOYSTICK_TYPE_ARCADE_STICK, 0x0102, 3},
        {SDL_JOYSTICK_TYPE_FLIGHT_STICK, 0x0103, 4},
        {SDL_JOYSTICK_TYPE_DANCE_PAD, 0x0104, 5},
        {SDL_JOYSTICK_TYPE_GUITAR, 0x0105, 6},
        {SDL_JOYSTICK_TYPE_DRUM_KIT, 0x0106, 8},
        {SDL_JOYSTICK_TYPE_ARCADE_PAD, 0x0107, 19},
        {SDL_JOYSTICK_TYPE_THROTTLE, 0x0108, 1},
        {SDL_JOYSTICK_TYPE_UNKNOWN, 0x0109, 1},
    };
    for (const Case& c : cases)
    {
        InputSdlRig rig;
        rig.Attach(c.type, 0x1234, c.product, 2, 4, 0);
        DInput_CreateSlotPool();
        DInput_Init();
        const std::vector<hostinput::DeviceInfo> devices = hostinput::Active().Devices();
        const hostinput::DeviceInfo* found = nullptr;
        for (const hostinput::DeviceInfo& d : devices)
            if (d.product == c.product) found = &d;
        ASSERT_NE(found, nullptr) << c.type;
        EXPECT_EQ(found->xinputSubtype, c.subtype) << c.type;
        EXPECT_FALSE(found->xinput) << c.type;
        SDL_JoystickDetachVirtual(0);
        Gamepad_DevicesChanged();
        EXPECT_TRUE(hostinput::Active().Devices().empty()) << c.type;
    }

    // A pad SDL does not type as Xbox but whose ids are an Xbox-type pad's is read as one.
    InputSdlRig rig;
    rig.Attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 0x28DE, 0x11FF, SDL_CONTROLLER_AXIS_MAX, 15, 0);
    DInput_CreateSlotPool();
    DInput_Init();
    const std::vector<hostinput::DeviceInfo> devices = hostinput::Active().Devices();
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_TRUE(devices[0].xinput);
    EXPECT_EQ(CallReal("gamepad_is_connected", {Real(0)}), 1.0);
    SDL_JoystickDetachVirtual(0);
    Gamepad_DevicesChanged();
}
