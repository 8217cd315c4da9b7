// A fake input back end for tests: devices are plugged, pulled and moved by hand, and the values
// set become readable at the next Update, as a real poll would take them.
#pragma once

#include "host/input/input.h"

#include <map>
#include <utility>

namespace hostinput
{

class FakeBackend : public Backend
{
public:
    // Plugs in a device; it is listed at the next Rescan. Returns its id.
    int32_t Plug(DeviceInfo info);
    // Pulls a device out; it disappears at the next Rescan and reads fail from then on.
    void Pull(int32_t id);
    // Values the next Update takes.
    void SetPad(int32_t id, const PadState& state);
    void SetJoystick(int32_t id, const JoystickState& state);
    void SetKey(int32_t virtualKey, bool down);
    void SetWindowActive(bool active) { windowActive_ = active; }
    void SetStartFails(bool fails) { startFails_ = fails; }

    // What the engine asked for.
    std::pair<float, float> LastRumble(int32_t id) const;
    const std::vector<std::pair<int32_t, bool>>& SentKeys() const { return sentKeys_; }
    int32_t UpdateCount() const { return updates_; }
    int32_t RescanCount() const { return rescans_; }
    bool Started() const { return started_; }

    bool Start() override;
    void Stop() override;
    void Update() override;
    void Rescan() override;
    std::vector<DeviceInfo> Devices() override;
    bool ReadPad(int32_t id, PadState* out) override;
    bool ReadJoystick(int32_t id, JoystickState* out) override;
    bool Rumble(int32_t id, float low, float high) override;
    bool WindowActive() override { return windowActive_; }
    bool KeyDown(int32_t virtualKey) override;
    void SendKey(int32_t virtualKey, bool down) override;

private:
    struct Device
    {
        DeviceInfo info;
        bool plugged = true;  // false once pulled
        bool listed = false;  // seen by a Rescan
        PadState pendingPad, pad;
        JoystickState pendingJoystick, joystick;
        std::pair<float, float> rumble{0.0f, 0.0f};
    };
    Device* Find(int32_t id);
    const Device* Find(int32_t id) const;

    std::vector<Device> devices_;
    int32_t nextId_ = 1;
    bool keys_[256] = {};
    std::vector<std::pair<int32_t, bool>> sentKeys_;
    bool windowActive_ = true;
    bool startFails_ = false;
    bool started_ = false;
    int32_t updates_ = 0;
    int32_t rescans_ = 0;
};

} // namespace hostinput
