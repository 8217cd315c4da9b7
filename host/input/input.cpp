// The installed input back end and the classic joystick view over it.
#include "host/input/input.h"

#include <algorithm>

namespace hostinput
{

namespace
{
Backend* g_installed = nullptr;

Backend& SdlBackend()
{
    static std::unique_ptr<Backend> sdl = CreateSdlBackend();
    return *sdl;
}

// A raw axis (-32768..32767) as a classic joystick position (0..65535).
uint32_t ClassicAxis(int16_t value) { return static_cast<uint32_t>(static_cast<int32_t>(value) + 32768); }

// A hat mask as hundredths of degrees clockwise from up; 0xFFFF when centred or contradictory.
uint32_t ClassicPov(uint8_t mask)
{
    switch (mask & 15)
    {
    case HAT_UP: return 0;
    case HAT_UP | HAT_RIGHT: return 4500;
    case HAT_RIGHT: return 9000;
    case HAT_DOWN | HAT_RIGHT: return 13500;
    case HAT_DOWN: return 18000;
    case HAT_DOWN | HAT_LEFT: return 22500;
    case HAT_LEFT: return 27000;
    case HAT_UP | HAT_LEFT: return 31500;
    default: return 0xFFFF;
    }
}
} // namespace

Backend& Active() { return g_installed ? *g_installed : SdlBackend(); }

void Install(Backend* backend) { g_installed = backend; }

bool ReadClassicJoystick(int32_t index, ClassicJoystick* out)
{
    *out = ClassicJoystick{};
    if (index < 0 || index > 1) return false;
    Backend& backend = Active();
    std::vector<DeviceInfo> devices = backend.Devices();
    if (static_cast<size_t>(index) >= devices.size()) return false;
    const DeviceInfo& device = devices[static_cast<size_t>(index)];
    JoystickState state;
    if (!backend.ReadJoystick(device.id, &state)) return false;
    out->name = device.name;
    out->axisCount = static_cast<int32_t>(std::min<size_t>(state.axes.size(), 6));
    for (int32_t i = 0; i < out->axisCount; ++i)
        out->axes[i] = ClassicAxis(state.axes[static_cast<size_t>(i)]);
    out->buttonCount = static_cast<int32_t>(state.buttons.size());
    for (size_t i = 0; i < state.buttons.size() && i < 32; ++i)
        if (state.buttons[i]) out->buttons |= 1u << i;
    out->hasPov = !state.hats.empty();
    if (out->hasPov) out->pov = ClassicPov(state.hats[0]);
    return true;
}

} // namespace hostinput
