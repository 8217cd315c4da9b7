// Input device layer: the connected game controllers and joysticks, polled once per step, with
// their vendor and product ids, names, buttons, axes and hats; rumble; arrival and removal; the
// keyboard's immediate state and synthetic key presses.
//
// One contract, two back ends: SDL2 (the default; game controllers and joysticks) and a fake
// back end that tests install to plug, pull and move devices by hand.
//
// Xbox-type controllers are reported with `xinput` set and are read in the pad layout (PadState,
// the button order of the engine's first four gamepad slots); every device, Xbox-type or not,
// can also be read raw (JoystickState, the order the back end reports).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hostinput
{

// A connected device. `id` names it for as long as it stays connected; a device that is pulled
// and plugged in again gets a new id.
struct DeviceInfo
{
    int32_t id = -1;
    uint16_t vendor = 0;
    uint16_t product = 0;
    // The back end's own 16-byte identifier of the device (SDL's joystick GUID, the form the
    // mapping lines of its users name); all zero when it has none.
    uint8_t guid[16] = {};
    std::string name;
    // An Xbox-type controller: read through ReadPad, served in the first four gamepad slots.
    bool xinput = false;
    // Its kind for the description text: 1 standard gamepad, 2 wheel, 3 arcade stick, 4 flight
    // stick, 5 dance pad, 6 guitar, 8 drum kit, 19 arcade pad (meaningful with `xinput`).
    int32_t xinputSubtype = 1;
    // Raw counts, as ReadJoystick fills them.
    int32_t buttons = 0;
    int32_t axes = 0;
    int32_t hats = 0;
};

// Pad-layout button bits.
enum PadButton : uint16_t
{
    PAD_UP = 0x0001,
    PAD_DOWN = 0x0002,
    PAD_LEFT = 0x0004,
    PAD_RIGHT = 0x0008,
    PAD_START = 0x0010,
    PAD_BACK = 0x0020,
    PAD_LEFT_STICK = 0x0040,
    PAD_RIGHT_STICK = 0x0080,
    PAD_LEFT_SHOULDER = 0x0100,
    PAD_RIGHT_SHOULDER = 0x0200,
    PAD_A = 0x1000,
    PAD_B = 0x2000,
    PAD_X = 0x4000,
    PAD_Y = 0x8000,
};

// An Xbox-type controller in the pad layout. Sticks run -32768..32767 with up positive on the
// y axes; triggers 0..255.
struct PadState
{
    uint16_t buttons = 0;
    uint8_t leftTrigger = 0;
    uint8_t rightTrigger = 0;
    int16_t leftX = 0;
    int16_t leftY = 0;
    int16_t rightX = 0;
    int16_t rightY = 0;
};

// Hat bits (several at once on the diagonals).
enum HatBit : uint8_t
{
    HAT_UP = 1,
    HAT_RIGHT = 2,
    HAT_DOWN = 4,
    HAT_LEFT = 8,
};

// A device read raw: buttons 0 or 1, axes -32768..32767 (down and right positive, as
// joysticks report them), hats as HatBit masks (0 centred).
struct JoystickState
{
    std::vector<uint8_t> buttons;
    std::vector<int16_t> axes;
    std::vector<uint8_t> hats;
};

class Backend
{
public:
    virtual ~Backend() = default;
    // Opens the device subsystem; false when no device can ever be read (the layer then reports
    // no devices and every read fails).
    virtual bool Start() = 0;
    // Closes every device and the subsystem.
    virtual void Stop() = 0;
    // Once per step, before the reads: takes the devices' current values.
    virtual void Update() = 0;
    // After a device change: opens arrivals and drops removals. Devices() reflects it after.
    virtual void Rescan() = 0;
    // The connected devices in the order they arrived.
    virtual std::vector<DeviceInfo> Devices() = 0;
    // The values taken by the last Update; false when the device is gone (or, for ReadPad, is
    // not Xbox-type).
    virtual bool ReadPad(int32_t id, PadState* out) = 0;
    virtual bool ReadJoystick(int32_t id, JoystickState* out) = 0;
    // Motor speeds 0..1 (low-frequency left, high-frequency right); false when unsupported.
    virtual bool Rumble(int32_t id, float low, float high) = 0;
    // Whether the game window has the input focus.
    virtual bool WindowActive() = 0;
    // The keyboard's immediate state by virtual-key code (0..255).
    virtual bool KeyDown(int32_t virtualKey) = 0;
    // Posts a synthetic key press or release; it arrives with the next window messages.
    virtual void SendKey(int32_t virtualKey, bool down) = 0;
};

// The back end in use: the SDL2 one unless a test installed another.
Backend& Active();
// Installs a back end (not owned; nullptr restores the SDL2 one). Tests only.
void Install(Backend* backend);
// A new SDL2 back end.
std::unique_ptr<Backend> CreateSdlBackend();

// One of the first two devices seen as a classic joystick: axes x, y, z, r, u, v as
// 0..65535 (32767 centred), the first 32 buttons as bits, and the first hat as a direction
// in hundredths of degrees clockwise from up (0xFFFF centred).
struct ClassicJoystick
{
    uint32_t axes[6] = {32767, 32767, 32767, 32767, 32767, 32767};
    uint32_t buttons = 0;
    uint32_t pov = 0xFFFF;
    int32_t axisCount = 0;
    int32_t buttonCount = 0;
    bool hasPov = false;
    std::string name;
};
// Joystick `index` (0 or 1: the first and second connected device); false when absent.
bool ReadClassicJoystick(int32_t index, ClassicJoystick* out);

} // namespace hostinput
