// The fake input back end.
#include "host/input/input_fake.h"

#include <algorithm>

namespace hostinput
{

// Keeps the test's side and the engine's side of each device apart. Plug, Pull and the Set calls
// change an entry by id, while reads see only what Rescan has listed and Update has copied from
// the pending values. Device reads also need a successful Start; rumble does not. Keys, focus and
// sent keys skip this staging and take effect at once.
FakeBackend::Device* FakeBackend::Find(int32_t id)
{
    for (Device& d : devices_)
        if (d.info.id == id) return &d;
    return nullptr;
}

const FakeBackend::Device* FakeBackend::Find(int32_t id) const
{
    for (const Device& d : devices_)
        if (d.info.id == id) return &d;
    return nullptr;
}

int32_t FakeBackend::Plug(DeviceInfo info)
{
    Device d;
    // Any id the caller filled in is overwritten; ids count up from 1 and are not reused.
    info.id = nextId_++;
    d.info = info;
    // A negative count becomes 0 here; cast to size_t unclamped, it would ask for a huge vector.
    d.pendingJoystick.buttons.assign(static_cast<size_t>(std::max(info.buttons, 0)), 0);
    d.pendingJoystick.axes.assign(static_cast<size_t>(std::max(info.axes, 0)), 0);
    d.pendingJoystick.hats.assign(static_cast<size_t>(std::max(info.hats, 0)), 0);
    // Both copies get their sizes now, so a read after Rescan but before the first Update gives
    // zeros of the right length.
    d.joystick = d.pendingJoystick;
    devices_.push_back(d);
    return info.id;
}

void FakeBackend::Pull(int32_t id)
{
    // The entry stays until Rescan, so LastRumble still answers for a pulled device until then.
    if (Device* d = Find(id)) d->plugged = false;
}

void FakeBackend::SetPad(int32_t id, const PadState& state)
{
    if (Device* d = Find(id)) d->pendingPad = state;
}

void FakeBackend::SetJoystick(int32_t id, const JoystickState& state)
{
    if (Device* d = Find(id)) d->pendingJoystick = state;
}

void FakeBackend::SetKey(int32_t virtualKey, bool down)
{
    if (virtualKey >= 0 && virtualKey < 256) keys_[virtualKey] = down;
}

std::pair<float, float> FakeBackend::LastRumble(int32_t id) const
{
    const Device* d = Find(id);
    return d ? d->rumble : std::pair<float, float>{0.0f, 0.0f};
}

bool FakeBackend::Start()
{
    started_ = !startFails_;
    return started_;
}

void FakeBackend::Stop() { started_ = false; }

void FakeBackend::Update()
{
    ++updates_;
    for (Device& d : devices_)
    {
        d.pad = d.pendingPad;
        d.joystick = d.pendingJoystick;
    }
}

void FakeBackend::Rescan()
{
    ++rescans_;
    // Erasing keeps the order of the rest, so Devices() stays in order of arrival.
    devices_.erase(std::remove_if(devices_.begin(), devices_.end(), [](const Device& d) { return !d.plugged; }),
                   devices_.end());
    for (Device& d : devices_) d.listed = true;
}

std::vector<DeviceInfo> FakeBackend::Devices()
{
    std::vector<DeviceInfo> out;
    if (!started_) return out;
    for (const Device& d : devices_)
        if (d.listed) out.push_back(d.info);
    return out;
}

bool FakeBackend::ReadPad(int32_t id, PadState* out)
{
    const Device* d = Find(id);
    if (!started_ || !d || !d->plugged || !d->listed || !d->info.xinput) return false;
    *out = d->pad;
    return true;
}

bool FakeBackend::ReadJoystick(int32_t id, JoystickState* out)
{
    const Device* d = Find(id);
    if (!started_ || !d || !d->plugged || !d->listed) return false;
    *out = d->joystick;
    return true;
}

bool FakeBackend::Rumble(int32_t id, float low, float high)
{
    Device* d = Find(id);
    if (!d || !d->plugged) return false;
    d->rumble = {low, high};
    return true;
}

bool FakeBackend::KeyDown(int32_t virtualKey) { return virtualKey >= 0 && virtualKey < 256 && keys_[virtualKey]; }

void FakeBackend::SendKey(int32_t virtualKey, bool down) { sentKeys_.emplace_back(virtualKey, down); }

} // namespace hostinput
