// Test fixture for gamepads: the fake input back end installed, the gamepad built-ins
// registered (which loads the mapping database and starts the device layer), and helpers to
// plug controllers, open the slots as window creation does and run the step's poll.
#pragma once

#include <cstdint>
#include <string>

#include "host/input/input_fake.h"

class GamepadTestRig
{
public:
    explicit GamepadTestRig(bool noDirectInput = false);
    ~GamepadTestRig();
    GamepadTestRig(const GamepadTestRig&) = delete;
    GamepadTestRig& operator=(const GamepadTestRig&) = delete;

    // An Xbox-type pad (listed at the next scan).
    int32_t PlugXbox(int32_t subtype = 1);
    // Any other controller.
    int32_t PlugController(uint16_t vendor, uint16_t product, const char* name, int32_t buttons, int32_t axes,
                           int32_t hats);
    // The window's creation: the slot pool, then the slots filled from the devices present.
    void OpenSlots();
    // The window's device-change message.
    void DevicesChanged();
    // The step's poll as the input update runs it.
    void Step();

    hostinput::FakeBackend fake;
};
