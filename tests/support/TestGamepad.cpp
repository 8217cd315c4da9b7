// Test fixture for gamepads.
#include "tests/support/TestGamepad.h"

#include "Files/Code/Code_Function.h"
#include "Files/Function/Function_Gamepad.h"
#include "Files/IO/Gamepad_Class.h"
#include "Files/IO/Gamepad_Mapping.h"
#include "Files/IO/IO_Main.h"
#include "Files/IO/Async_Requests.h"
#include "Files/Runner/Runner_CommandLine.h"
#include "Files/Runner/Runner_Form.h"

// Brackets a test with a clean process-wide gamepad state. The constructor wipes slots and
// mappings, installs the fake back end and only then registers the built-ins; the destructor wipes
// again and uninstalls the fake. In between, a test plugs devices into the fake, opens the slots
// and steps the poll.
GamepadTestRig::GamepadTestRig(bool noDirectInput)
{
    // Whatever an earlier test in this process left: slots, a started back end, mappings.
    Gamepad_ResetState();
    GamepadDB_Clear();
    hostinput::Install(&fake);
    CommandLine.noDirectInput = noDirectInput;
    GameInfoOptionMask = ~0ull;
    Gamepad_InstallHooks();
    Gamepad_RegisterBuiltins();
}

GamepadTestRig::~GamepadTestRig()
{
    // The fake stays installed through these resets and is uninstalled last. It is a member
    // destroyed right after this body, so a pointer to it left installed would dangle.
    Gamepad_ResetState();
    GamepadDB_Clear();
    HttpRequests_DropAll();
    Function_Clear();
    CommandLine.noDirectInput = false;
    hostinput::Install(nullptr);
}

int32_t GamepadTestRig::PlugXbox(int32_t subtype)
{
    hostinput::DeviceInfo info;
    info.vendor = 0x045E;
    info.product = 0x028E;
    info.name = "Xbox-type pad";
    info.xinput = true;
    info.xinputSubtype = subtype;
    info.buttons = 11;
    info.axes = 6;
    info.hats = 1;
    return fake.Plug(info);
}

int32_t GamepadTestRig::PlugController(uint16_t vendor, uint16_t product, const char* name, int32_t buttons,
                                       int32_t axes, int32_t hats)
{
    hostinput::DeviceInfo info;
    info.vendor = vendor;
    info.product = product;
    info.name = name;
    info.buttons = buttons;
    info.axes = axes;
    info.hats = hats;
    return fake.Plug(info);
}

void GamepadTestRig::OpenSlots()
{
    DInput_CreateSlotPool();
    DInput_Init();
}

void GamepadTestRig::DevicesChanged() { Gamepad_DevicesChanged(); }

void GamepadTestRig::Step()
{
    // The hook is a pointer that may be unset, and then a step does nothing.
    if (IO_Services.gamepadUpdate) IO_Services.gamepadUpdate();
}
