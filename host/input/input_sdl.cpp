// The SDL2 input back end: every joystick SDL lists is opened; the ones SDL knows as Xbox-type
// game controllers are also opened as game controllers and read in the pad layout.
#include "host/input/input.h"

#include "host/window/window.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace hostinput
{

namespace
{

// Xbox-type controllers by vendor and product, for when SDL does not tell their type.
bool KnownXboxIds(uint16_t vendor, uint16_t product)
{
    // Both ids must match: a listed product number under another vendor does not count.
    return (vendor == 0x045E && (product == 0x028E || product == 0x02A1 || product == 0x02D1 ||
                                 product == 0x02DD || product == 0x02EA || product == 0x0B12)) ||
           (vendor == 0x28DE && product == 0x11FF);
}

// Gamepads and types SDL cannot name both fall to 1, the standard gamepad.
int32_t SubtypeOf(SDL_JoystickType type)
{
    switch (type)
    {
    case SDL_JOYSTICK_TYPE_WHEEL: return 2;
    case SDL_JOYSTICK_TYPE_ARCADE_STICK: return 3;
    case SDL_JOYSTICK_TYPE_FLIGHT_STICK: return 4;
    case SDL_JOYSTICK_TYPE_DANCE_PAD: return 5;
    case SDL_JOYSTICK_TYPE_GUITAR: return 6;
    case SDL_JOYSTICK_TYPE_DRUM_KIT: return 8;
    case SDL_JOYSTICK_TYPE_ARCADE_PAD: return 19;
    default: return 1;
    }
}

// Turns SDL's down-positive y into the pad layout's up-positive one: 1200 becomes -1200. Negating
// -32768 gives 32768, which does not fit 16 bits, so it becomes 32767.
int16_t Flip(int16_t v) { return v == -32768 ? int16_t(32767) : static_cast<int16_t>(-v); }

// Rescan opens and closes devices, Update copies their values into each Open entry, and the Read
// calls only hand out those copies. A read therefore never reaches the device, and all reads
// within a step agree.
class SdlInput final : public Backend
{
public:
    // Stop may have run already; it then finds no entries and started_ false, so nothing is closed
    // or quit twice.
    ~SdlInput() override { Stop(); }

    bool Start() override
    {
        // SDL counts subsystem starts and Stop quits once, so a second start must not add to the
        // count.
        if (started_) return true;
        // Lets SDL keep reporting joysticks while the window is not in focus. Both hints are set
        // before the subsystem starts, so the first detection already follows them.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        // Controllers are read through the kernel's event devices, whose button and axis order
        // the built-in mappings are written for.
        SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI, "0");
        started_ = SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) == 0;
        if (!started_) return false;
        // Values are read straight from the devices each step; only arrivals and removals
        // travel as events (to the window's device-change message), so that a run without a
        // window does not fill the event queue with motion.
        for (Uint32 type : {SDL_JOYAXISMOTION, SDL_JOYBALLMOTION, SDL_JOYHATMOTION, SDL_JOYBUTTONDOWN, SDL_JOYBUTTONUP,
                            SDL_JOYBATTERYUPDATED, SDL_CONTROLLERAXISMOTION, SDL_CONTROLLERBUTTONDOWN,
                            SDL_CONTROLLERBUTTONUP, SDL_CONTROLLERTOUCHPADDOWN, SDL_CONTROLLERTOUCHPADMOTION,
                            SDL_CONTROLLERTOUCHPADUP, SDL_CONTROLLERSENSORUPDATE})
            SDL_EventState(type, SDL_IGNORE);
        // Opens what is connected already, so Devices() is filled without waiting for a device
        // change.
        Rescan();
        return started_;
    }

    void Stop() override
    {
        // The handles belong to the subsystem, so they are closed before it is quit.
        for (Open& o : open_) Close(o);
        open_.clear();
        if (started_) SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
        started_ = false;
    }

    void Update() override
    {
        if (!started_) return;
        // One call refreshes every open device; the getters below only read what it stored.
        SDL_JoystickUpdate();
        for (Open& o : open_)
        {
            // A lost device keeps its entry and handles until the next Rescan; clearing the flag
            // is what makes reads and rumble fail meanwhile.
            if (!SDL_JoystickGetAttached(o.joystick))
            {
                o.attached = false;
                continue;
            }
            // OpenDevice sized these vectors from the device's own counts, so the loops ask only
            // for buttons, axes and hats it has.
            JoystickState& s = o.raw;
            for (size_t i = 0; i < s.buttons.size(); ++i)
                s.buttons[i] = SDL_JoystickGetButton(o.joystick, static_cast<int>(i)) ? 1 : 0;
            for (size_t i = 0; i < s.axes.size(); ++i)
                s.axes[i] = SDL_JoystickGetAxis(o.joystick, static_cast<int>(i));
            // SDL's hat bits have the same values as HatBit, so the mask passes unchanged: up and
            // right together is 1 + 2 = 3.
            for (size_t i = 0; i < s.hats.size(); ++i)
                s.hats[i] = static_cast<uint8_t>(SDL_JoystickGetHat(o.joystick, static_cast<int>(i)) & 15);
            if (o.controller) ReadController(o);
        }
    }

    void Rescan() override
    {
        if (!started_) return;
        // Brings SDL's attached states and device list up to date before both are consulted below.
        SDL_JoystickUpdate();
        // Drop the devices that are gone.
        for (Open& o : open_)
            if (!SDL_JoystickGetAttached(o.joystick)) Close(o);
        // Close leaves the joystick null, and that is the mark by which closed entries are erased.
        open_.erase(std::remove_if(open_.begin(), open_.end(), [](const Open& o) { return !o.joystick; }),
                    open_.end());
        // Open the new ones, in SDL's index order.
        int count = SDL_NumJoysticks();
        // Arrivals are appended behind the devices that stayed, which keeps the list in order of
        // arrival.
        for (int index = 0; index < count; ++index)
        {
            SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(index);
            // An index shifts as devices come and go, so open devices are recognised by instance
            // id. A negative id means SDL has no device at that index.
            if (instance < 0 || FindInstance(instance)) continue;
            OpenDevice(index);
        }
    }

    std::vector<DeviceInfo> Devices() override
    {
        std::vector<DeviceInfo> out;
        // A device lost since the last Rescan is left out even though its entry still exists.
        for (const Open& o : open_)
            if (o.attached) out.push_back(o.info);
        return out;
    }

    bool ReadPad(int32_t id, PadState* out) override
    {
        const Open* o = FindInstance(id);
        // The controller handle is set only for Xbox-type devices, so any other device fails here
        // and is read through ReadJoystick.
        if (!o || !o->attached || !o->controller) return false;
        *out = o->pad;
        return true;
    }

    bool ReadJoystick(int32_t id, JoystickState* out) override
    {
        const Open* o = FindInstance(id);
        if (!o || !o->attached) return false;
        *out = o->raw;
        return true;
    }

    bool Rumble(int32_t id, float low, float high) override
    {
        Open* o = FindInstance(id);
        if (!o || !o->attached) return false;
        // Scales to SDL's 16-bit range after clamping, since converting an out-of-range float is
        // undefined. A speed of 0.5 gives 32767, the fraction being cut off.
        Uint16 l = static_cast<Uint16>(std::clamp(low, 0.0f, 1.0f) * 65535.0f);
        Uint16 h = static_cast<Uint16>(std::clamp(high, 0.0f, 1.0f) * 65535.0f);
        // The engine sets the speeds on every poll; SDL is told only on a change, and again
        // before its effect runs out.
        Uint32 now = SDL_GetTicks();
        // The unsigned difference stays right when the millisecond counter wraps. A new entry
        // starts with both speeds at 0, so asking for zero may return without a call to SDL.
        if (l == o->rumbleLow && h == o->rumbleHigh && now - o->rumbleAt < 30000) return true;
        o->rumbleLow = l;
        o->rumbleHigh = h;
        o->rumbleAt = now;
        // The effect lasts 60000 ms and an unchanged speed is sent again after 30000 ms, so steady
        // polling never lets it lapse. If polling stops, the motors stop by themselves.
        return SDL_JoystickRumble(o->joystick, l, h, 60000) == 0;
    }

    bool WindowActive() override
    {
        // No video, no game window to lose the focus to.
        if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return true;
        // Null means that no window of this program has the keyboard focus.
        return SDL_GetKeyboardFocus() != nullptr;
    }

    bool KeyDown(int32_t virtualKey) override
    {
        // Keyboard and mouse state come with the video subsystem, so without it every key reads as
        // up.
        if (virtualKey <= 0 || virtualKey > 255 || SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
        // Mouse buttons have virtual keys too.
        Uint32 mouse = SDL_GetMouseState(nullptr, nullptr);
        // The mouse codes return at once; 0x03, which lies between them, is no button and goes on
        // to the keyboard search.
        switch (virtualKey)
        {
        case 0x01: return (mouse & SDL_BUTTON_LMASK) != 0;
        case 0x02: return (mouse & SDL_BUTTON_RMASK) != 0;
        case 0x04: return (mouse & SDL_BUTTON_MMASK) != 0;
        case 0x05: return (mouse & SDL_BUTTON_X1MASK) != 0;
        case 0x06: return (mouse & SDL_BUTTON_X2MASK) != 0;
        default: break;
        }
        int count = 0;
        const Uint8* state = SDL_GetKeyboardState(&count);
        if (!state) return false;
        // The bound keeps a scancode beyond SDL's reported array from being read.
        auto held = [&](SDL_Scancode code) { return code < count && state[code] != 0; };
        // The sided modifier keys.
        switch (virtualKey)
        {
        case 0xA0: return held(SDL_SCANCODE_LSHIFT);
        case 0xA1: return held(SDL_SCANCODE_RSHIFT);
        case 0xA2: return held(SDL_SCANCODE_LCTRL);
        case 0xA3: return held(SDL_SCANCODE_RCTRL);
        case 0xA4: return held(SDL_SCANCODE_LALT);
        case 0xA5: return held(SDL_SCANCODE_RALT);
        default: break;
        }
        bool numLock = (SDL_GetModState() & KMOD_NUM) != 0;
        // There is no table from virtual key to scancode here, so each held key is mapped forward
        // and compared. Several physical keys may share one virtual key; one of them held is
        // enough.
        for (int code = 0; code < count; ++code)
        {
            // Skipping released keys first keeps the two mapping calls to the few that are held.
            if (!state[code]) continue;
            bool extended = false;
            SDL_Scancode sc = static_cast<SDL_Scancode>(code);
            if (hostwin::KeyToVirtualKey(code, SDL_GetKeyFromScancode(sc), numLock, &extended) == virtualKey)
                return true;
        }
        return false;
    }

    void SendKey(int32_t virtualKey, bool down) override
    {
        // Without video the request is dropped, like one for a code outside 1..255.
        if (virtualKey <= 0 || virtualKey > 255 || SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
        bool numLock = (SDL_GetModState() & KMOD_NUM) != 0;
        // Starts at 1 because scancode 0 is SDL's unknown key. The lowest scancode that maps to
        // the virtual key is used; if none does, nothing is posted.
        for (int code = 1; code < SDL_NUM_SCANCODES; ++code)
        {
            SDL_Scancode sc = static_cast<SDL_Scancode>(code);
            bool extended = false;
            SDL_Keycode key = SDL_GetKeyFromScancode(sc);
            if (hostwin::KeyToVirtualKey(code, key, numLock, &extended) != virtualKey) continue;
            // Zeroed first, so fields not set below, such as the repeat count, are 0.
            SDL_Event event{};
            event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
            event.key.timestamp = SDL_GetTicks();
            SDL_Window* focus = SDL_GetKeyboardFocus();
            // With no focused window the event carries window id 0, which names no window.
            event.key.windowID = focus ? SDL_GetWindowID(focus) : 0;
            event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
            event.key.keysym.scancode = sc;
            event.key.keysym.sym = key;
            event.key.keysym.mod = static_cast<Uint16>(SDL_GetModState());
            // Pushing only queues the event and leaves SDL's keyboard state alone, so KeyDown does
            // not report a synthetic press as held.
            SDL_PushEvent(&event);
            return;
        }
    }

private:
    // Holds raw handles without a destructor, so entries can be moved or copied as the vector
    // grows without closing anything. Only Close releases the handles.
    struct Open
    {
        // Owned by `controller` when that is set, otherwise by this entry.
        SDL_Joystick* joystick = nullptr;
        SDL_GameController* controller = nullptr;
        bool attached = true;
        DeviceInfo info;
        JoystickState raw;
        PadState pad;
        Uint16 rumbleLow = 0, rumbleHigh = 0;
        // SDL tick of the last rumble request passed on, in milliseconds.
        Uint32 rumbleAt = 0;
    };

    Open* FindInstance(int32_t id)
    {
        // The null check passes over entries that Rescan has closed but not yet erased.
        for (Open& o : open_)
            if (o.joystick && o.info.id == id) return &o;
        return nullptr;
    }

    static void Close(Open& o)
    {
        // Closing a game controller also releases the joystick it opened, so closing both would
        // release it twice.
        if (o.controller) SDL_GameControllerClose(o.controller);
        else if (o.joystick) SDL_JoystickClose(o.joystick);
        o.controller = nullptr;
        o.joystick = nullptr;
    }

    void OpenDevice(int index)
    {
        Open o;
        // The index is good only until SDL's device list next changes, so everything asked by
        // index is asked before the device is opened.
        uint16_t vendor = SDL_JoystickGetDeviceVendor(index);
        uint16_t product = SDL_JoystickGetDeviceProduct(index);
        bool xbox = false;
        // The id table is consulted only for devices SDL can map as game controllers; a matching
        // id alone is not enough, since the pad layout needs that mapping.
        if (SDL_IsGameController(index))
        {
            SDL_GameControllerType type = SDL_GameControllerTypeForIndex(index);
            xbox = type == SDL_CONTROLLER_TYPE_XBOX360 || type == SDL_CONTROLLER_TYPE_XBOXONE ||
                   KnownXboxIds(vendor, product);
        }
        if (xbox)
        {
            o.controller = SDL_GameControllerOpen(index);
            if (o.controller) o.joystick = SDL_GameControllerGetJoystick(o.controller);
        }
        if (!o.joystick)
        {
            // A controller whose joystick cannot be had is closed and opened as a plain joystick.
            if (o.controller) SDL_GameControllerClose(o.controller);
            o.controller = nullptr;
            o.joystick = SDL_JoystickOpen(index);
        }
        // A device that cannot be opened gets no entry, so the next Rescan tries it again.
        if (!o.joystick) return;
        DeviceInfo& info = o.info;
        // SDL gives a fresh instance id on each connection, which is what makes a replugged device
        // a new one.
        info.id = SDL_JoystickInstanceID(o.joystick);
        info.vendor = vendor;
        info.product = product;
        const SDL_JoystickGUID guid = SDL_JoystickGetGUID(o.joystick);
        static_assert(sizeof guid.data == sizeof info.guid);
        std::memcpy(info.guid, guid.data, sizeof info.guid);
        const char* name = SDL_JoystickName(o.joystick);
        // SDL may return null for the name, and a std::string must not be built from null.
        info.name = name ? name : "";
        // Follows the handle actually opened, so a controller that fell back to a plain joystick
        // is not offered to ReadPad.
        info.xinput = o.controller != nullptr;
        info.xinputSubtype = SubtypeOf(SDL_JoystickGetType(o.joystick));
        // SDL reports a failed count as a negative number; it becomes 0 before it sizes a vector.
        info.buttons = std::max(SDL_JoystickNumButtons(o.joystick), 0);
        info.axes = std::max(SDL_JoystickNumAxes(o.joystick), 0);
        info.hats = std::max(SDL_JoystickNumHats(o.joystick), 0);
        o.raw.buttons.assign(static_cast<size_t>(info.buttons), 0);
        o.raw.axes.assign(static_cast<size_t>(info.axes), 0);
        o.raw.hats.assign(static_cast<size_t>(info.hats), 0);
        open_.push_back(std::move(o));
    }

    static void ReadController(Open& o)
    {
        SDL_GameController* c = o.controller;
        static const struct
        {
            SDL_GameControllerButton button;
            uint16_t bit;
        } buttons[] = {
            {SDL_CONTROLLER_BUTTON_DPAD_UP, PAD_UP},
            {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PAD_DOWN},
            {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PAD_LEFT},
            {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PAD_RIGHT},
            {SDL_CONTROLLER_BUTTON_START, PAD_START},
            {SDL_CONTROLLER_BUTTON_BACK, PAD_BACK},
            {SDL_CONTROLLER_BUTTON_LEFTSTICK, PAD_LEFT_STICK},
            {SDL_CONTROLLER_BUTTON_RIGHTSTICK, PAD_RIGHT_STICK},
            {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PAD_LEFT_SHOULDER},
            {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PAD_RIGHT_SHOULDER},
            {SDL_CONTROLLER_BUTTON_A, PAD_A},
            {SDL_CONTROLLER_BUTTON_B, PAD_B},
            {SDL_CONTROLLER_BUTTON_X, PAD_X},
            {SDL_CONTROLLER_BUTTON_Y, PAD_Y},
        };
        PadState& p = o.pad;
        // Rebuilt from zero on each update; otherwise a released button would keep its bit.
        p.buttons = 0;
        for (const auto& b : buttons)
            if (SDL_GameControllerGetButton(c, b.button)) p.buttons = static_cast<uint16_t>(p.buttons | b.bit);
        // Scales 0..32767 down to 0..255 in int, where the product fits: 16384 * 255 / 32767 gives
        // 127. Negative readings count as released.
        auto trigger = [&](SDL_GameControllerAxis axis) {
            int v = std::max<int>(SDL_GameControllerGetAxis(c, axis), 0);
            return static_cast<uint8_t>(v * 255 / 32767);
        };
        p.leftTrigger = trigger(SDL_CONTROLLER_AXIS_TRIGGERLEFT);
        p.rightTrigger = trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
        p.leftX = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
        // Only the y axes are flipped; SDL and the pad layout agree that right is positive.
        p.leftY = Flip(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY));
        p.rightX = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTX);
        p.rightY = Flip(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTY));
    }

    bool started_ = false;
    std::vector<Open> open_;
};

} // namespace

// Construction does not touch SDL; nothing is opened until Start.
std::unique_ptr<Backend> CreateSdlBackend() { return std::make_unique<SdlInput>(); }

} // namespace hostinput
