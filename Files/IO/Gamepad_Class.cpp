// Gamepad_Class: gamepad slots, the two kinds of devices that fill them, the per-step poll,
// connection events and the joystick event pass.
#include "Files/IO/Gamepad_Class.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

#include "Files/Function/Function_Data_Structures.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/IO/Async_Requests.h"
#include "Files/IO/Gamepad_Mapping.h"
#include "Files/IO/IO_Events.h"
#include "Files/IO/IO_Main.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Lists.h"
#include "Files/Room/Room_Mainloop.h"
#include "Files/Runner/Runner_CommandLine.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Support/Support_Console.h"
#include "host/input/input.h"

// Keeps the slot table up to date and answers what each pad's buttons, axes and hats are doing.
// The first four pads belong to the table itself, while the later ones point into a fixed pool
// that devices borrow from. The scans decide which device feeds which pad; Gamepad_Update then
// reads the devices, turns their values into floats and stores them, keeping the previous set so
// that presses and releases can be detected. SetConnected turns a change of state into a queued
// event. XInput_Load must succeed before the scans and polls do anything.
std::vector<CGamepad*> Gamepad_Slots;

namespace
{
// The device layer started (the pad layer is usable).
bool s_loaded = false;
// Limits the missing-layer warning to one line until Gamepad_ResetState clears it.
bool s_warned = false;

// The DirectInput slot objects in their fixed order, and the ones no device holds.
CGamepad* s_pool[GAMEPAD_DINPUT_SLOTS] = {};
bool s_poolMade = false;
// Used as a stack, so the slot given back last is handed out first. It holds borrowed pointers;
// clearing it frees nothing.
std::vector<CGamepad*> s_free;

// Head of a linked list that owns its records. A record's slot may be null when more devices were
// found than there are slots.
CDirectInputDevice* s_devices = nullptr;

// The device read in each of the first four slots (-1: none).
int32_t s_xinputUser[GAMEPAD_XINPUT_SLOTS] = {-1, -1, -1, -1};

// The joystick pass: presence bits and whether any object listens.
constexpr uint32_t JOY_PRESENT_1 = 1u << 0;
constexpr uint32_t JOY_PRESENT_2 = 1u << 1;
// Set at the start, so the first pass that has a listener looks for the joysticks before it fires
// anything. The presence updates in Joystick_Scan leave this bit alone.
constexpr uint32_t JOY_SCAN_NEEDED = 1u << 16;
uint32_t s_joyPresence = JOY_SCAN_NEEDED;
// Worked out once, at the first joystick pass, and kept until Gamepad_Shutdown.
int s_joyListeners = -1; // -1 not worked out yet, 0 none, 1 some

// Limits of the raw device state: 128 buttons, 8 axes (x, y, z, three rotations, two sliders),
// 4 hats, 256 objects in all.
constexpr int32_t RAW_BUTTONS = 128;
constexpr int32_t RAW_AXES = 8;
constexpr int32_t RAW_HATS = 4;
constexpr int32_t RAW_OBJECTS = 256;
// The code "Lost device" reports: the input was lost.
constexpr uint32_t LOST_DEVICE_CODE = 0x8007001Eu;

bool NoDirectInput() { return CommandLine.noDirectInput; }
bool FeatureEnabled() { return (GameInfoOptionMask & 4) != 0; }

int32_t SlotIndexOf(const CGamepad* pad)
{
    for (size_t i = 0; i < Gamepad_Slots.size(); ++i)
        if (Gamepad_Slots[i] == pad) return static_cast<int32_t>(i);
    return -1;
}

// The index is looked up at the moment of the call, so the pad must already stand in the table;
// otherwise the event would carry pad_index -1.
void QueueConnection(const CGamepad* pad, bool connected)
{
    const int32_t map = DsMap_CreateFromPairs(2, "event_type", 0.0, connected ? "gamepad discovered" : "gamepad lost",
                                              "pad_index", static_cast<double>(SlotIndexOf(pad)),
                                              static_cast<const char*>(nullptr));
    if (map >= 0) AsyncEvent_Queue(map, GAMEPAD_ASYNC_SUBTYPE);
}

const char* XInputDescription(int32_t subtype)
{
    switch (subtype)
    {
    case 1: return "XInput STANDARD GAMEPAD";
    case 2: return "XInput WHEEL";
    case 3: return "XInput ARCADE STICK";
    case 4: return "XInput FLIGHT STICK";
    case 5: return "XInput DANCE PAD";
    case 6:
    case 7:
    case 11: return "XInput GUITAR";
    case 8: return "XInput DRUM KIT";
    case 19: return "XInput ARCADE PAD";
    default: return "XInput device";
    }
}

// The device of the layer's list with that id.
bool FindDevice(int32_t id, hostinput::DeviceInfo* out)
{
    for (const hostinput::DeviceInfo& d : hostinput::Active().Devices())
        if (d.id == id)
        {
            *out = d;
            return true;
        }
    return false;
}

// Gives the first four slots' user numbers to Xbox-type devices: a device keeps its number
// while connected; a new one takes the lowest free number; a fifth is not read.
void AssignXInputUsers()
{
    std::vector<hostinput::DeviceInfo> devices = hostinput::Active().Devices();
    // Numbers of departed devices are released before new devices are placed, so one call can do
    // both. With users {7, 9, -1, -1}, if device 7 leaves and 12 arrives, the result is {12, 9,
    // -1, -1}.
    for (int32_t& user : s_xinputUser)
    {
        bool present = false;
        for (const hostinput::DeviceInfo& d : devices) present = present || (d.id == user && d.xinput);
        if (!present) user = -1;
    }
    for (const hostinput::DeviceInfo& d : devices)
    {
        if (!d.xinput) continue;
        // A device that already has a number must be skipped, or it would take a second one and
        // show up in two slots.
        if (std::find(std::begin(s_xinputUser), std::end(s_xinputUser), d.id) != std::end(s_xinputUser)) continue;
        for (int32_t& user : s_xinputUser)
            if (user < 0)
            {
                user = d.id;
                break;
            }
    }
}

// The state of an XInput user number; false when no controller answers there.
bool XInputGetState(int32_t user, hostinput::PadState* state)
{
    // The range test has to come first because it guards the array index; -1 marks a number that
    // no device holds.
    if (user < 0 || user >= GAMEPAD_XINPUT_SLOTS || s_xinputUser[user] < 0) return false;
    return hostinput::Active().ReadPad(s_xinputUser[user], state);
}

// Stores one poll of an Xbox-type controller in its pad and sends the pad's motor levels back. The
// caller must have read the state successfully for this same user, since the user number indexes
// s_xinputUser unchecked.
void XInput_ApplyState(int32_t user, CGamepad* pad, const hostinput::PadState& state)
{
    float buttons[GAMEPAD_XINPUT_BUTTONS];
    for (int32_t i = 0; i < GAMEPAD_XINPUT_BUTTONS; ++i)
        buttons[i] = (state.buttons >> i) & 1 ? 1.0f : 0.0f;
    // Entries 10 and 11 are the analog triggers and replace whatever the bit loop put there. A
    // trigger value of 128 becomes 0.5, which just reaches the default button threshold.
    buttons[10] = static_cast<float>(state.leftTrigger) / 256.0f;
    buttons[11] = static_cast<float>(state.rightTrigger) / 256.0f;
    // Dividing by 32768 keeps the lowest 16-bit value at exactly -1, while the highest, 32767,
    // stays just under 1.
    const float axes[GAMEPAD_XINPUT_AXES] = {state.leftX / 32768.0f, state.leftY / 32768.0f, state.rightX / 32768.0f,
                                             state.rightY / 32768.0f};
    pad->SetValues(buttons, GAMEPAD_XINPUT_BUTTONS, axes, GAMEPAD_XINPUT_AXES);
    // SetVibration only stores levels; this is where they reach the controller, again at each
    // poll.
    hostinput::Active().Rumble(s_xinputUser[user], pad->LeftMotor(), pad->RightMotor());
}

// A raw axis as the device's -1000..1000 range, then as -1..1.
float RawAxis(int16_t value)
{
    // Rounding to whole thousandths gives steps of 0.001: 16384 becomes 500 and then 0.5, and 100
    // becomes 3 and then 0.003. The product is computed as a double, so it cannot overflow 16
    // bits.
    long scaled = std::lround(static_cast<double>(value) * 1000.0 / 32767.0);
    return static_cast<float>(std::clamp(scaled, -1000L, 1000L)) / 1000.0f;
}

CGamepad* TakeFreeSlot()
{
    if (s_free.empty()) return nullptr;
    CGamepad* pad = s_free.back();
    s_free.pop_back();
    return pad;
}

// Ties a device to a free pad and gives the pad its identity. With no free pad the device keeps a
// null slot and the poll stores nothing for it. The connection event is not queued here; it
// follows from the first successful read in DInput_Update.
void GiveSlot(CDirectInputDevice* device)
{
    CGamepad* pad = TakeFreeSlot();
    device->slot = pad;
    if (!pad) return;
    pad->SetGuid(device->productGuid, device->systemGuid);
    CGamepadMapping* mapping = pad->GetMapping();
    // The name comes from the mapping that SetGuid has just looked up, so SetGuid must run first.
    // Without a mapping the product name is used.
    pad->SetDescription(mapping ? mapping->name.c_str() : device->productName.c_str());
}

// The device's object counts within the raw state's limits; false when it has no object.
bool DInput_SetUpDevice(CDirectInputDevice* device, const hostinput::DeviceInfo& info)
{
    // These clamps are what keep the poll's fixed arrays in DInput_Update within bounds. Negative
    // counts become 0.
    device->buttonCount = std::clamp(info.buttons, 0, RAW_BUTTONS);
    device->axisCount = std::clamp(info.axes, 0, RAW_AXES);
    device->povCount = std::clamp(info.hats, 0, RAW_HATS);
    // With the present limits at least 256 - 8 - 4 = 244 objects remain for buttons, so the 128
    // limit is the one that takes effect; this line matters only if the limits change.
    device->buttonCount = std::min(device->buttonCount, RAW_OBJECTS - device->axisCount - device->povCount);
    return device->buttonCount + device->axisCount + device->povCount > 0;
}

// Returns a record owned by the caller, with no slot yet, or null for a device that has no
// buttons, axes or hats.
CDirectInputDevice* MakeDevice(const hostinput::DeviceInfo& info)
{
    auto* device = new CDirectInputDevice();
    device->instance = info.id;
    Gamepad_MakeProductGuid(info.vendor, info.product, device->productGuid);
    std::memcpy(device->systemGuid, info.guid, sizeof device->systemGuid);
    device->instanceName = info.name;
    device->productName = info.name;
    if (!DInput_SetUpDevice(device, info))
    {
        delete device;
        return nullptr;
    }
    return device;
}

void FreeDevices()
{
    while (s_devices)
    {
        // The link is read before the record is deleted. The pads the records point to belong to
        // the pool and are not freed here.
        CDirectInputDevice* next = s_devices->next;
        delete s_devices;
        s_devices = next;
    }
}

// Whether any object has one of the joystick mouse events.
bool AnyJoystickListener()
{
    for (int32_t subtype = 16; subtype <= 43; ++subtype)
    {
        // These four numbers are ones FireJoystick never dispatches. Base 16 yields 16-19 and
        // 21-28, base 31 yields 31-34 and 36-43, which leaves out 20, 29, 30 and 35.
        if (subtype == 20 || subtype == 29 || subtype == 30 || subtype == 35) continue;
        if (ObjectLists_Count(EVENT_MOUSE, subtype) > 0) return true;
    }
    return false;
}

// Dispatches events as offsets from base: 0 to 3 for the directions and 5 to 12 for eight buttons.
// For the second joystick, base 31, button bit 2 gives 31 + 5 + 2 = 38. An event repeats on each
// pass while the input is held.
void FireJoystick(int32_t index, int32_t base)
{
    hostinput::ClassicJoystick joy;
    if (!hostinput::ReadClassicJoystick(index, &joy)) return;
    // Values from 20000 to 44000 inclusive are the neutral zone and fire nothing. The two axes are
    // tested separately, so a diagonal fires two events.
    if (joy.axes[0] < 20000) Input_DispatchJoystick(base);
    if (joy.axes[0] > 44000) Input_DispatchJoystick(base + 1);
    if (joy.axes[1] < 20000) Input_DispatchJoystick(base + 2);
    if (joy.axes[1] > 44000) Input_DispatchJoystick(base + 3);
    for (int32_t i = 0; i < 8; ++i)
        if (joy.buttons & (1u << i)) Input_DispatchJoystick(base + 5 + i);
}

// NaN is caught first because std::clamp would pass it through unchanged.
float Clamp01(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }
} // namespace

// ---- CGamepad ---------------------------------------------------------------------------------

CGamepad::CGamepad(int32_t buttons, int32_t axes) { ResizeWithHats(buttons, axes, 0); }

CGamepad::~CGamepad() { ReleaseMapping(); }

// Calling this repeatedly with the same state queues nothing, which lets the poll call it every
// time.
void CGamepad::SetConnected(bool connected)
{
    if (connected != connected_)
    {
        connected_ = connected;
        QueueConnection(this, connected);
    }
    // Runs on every call that ends disconnected, not only on a change, so no held button outlives
    // the device.
    if (!connected_) Reset();
}

void CGamepad::SetDescription(const char* text)
{
    std::snprintf(description_, sizeof description_, "%s", text ? text : "");
}

// The old mapping is released before the new lookup, because the slot may own it. The result may
// be null, and the poll then stores the raw layout instead.
void CGamepad::SetGuid(const uint8_t guid[16], const uint8_t* systemGuid)
{
    ReleaseMapping();
    guid_ = Gamepad_GuidText(guid);
    mapping_ = GamepadDB_FindDevice(guid, systemGuid);
}

// Sizes, mapping, GUID, description and motor levels stay as they are. Since previous values are
// cleared too, a reset does not register as a button release.
void CGamepad::Reset()
{
    std::fill(buttons_.begin(), buttons_.end(), 0.0f);
    std::fill(previousButtons_.begin(), previousButtons_.end(), 0.0f);
    std::fill(axes_.begin(), axes_.end(), 0.0f);
    std::fill(previousAxes_.begin(), previousAxes_.end(), 0.0f);
    std::fill(hats_.begin(), hats_.end(), 0);
    std::fill(previousHats_.begin(), previousHats_.end(), 0);
    for (GamepadOption& option : options_) option.value = 0;
}

void CGamepad::SetValues(const float* buttons, int32_t buttonCount, const float* axes, int32_t axisCount)
{
    // Swapping moves the current values into the previous set without copying. The buffer that
    // comes back holds stale values, so the loops below must write every element.
    previousButtons_.swap(buttons_);
    previousAxes_.swap(axes_);
    // Runs over the pad's own size, not the caller's: surplus input is ignored and missing input
    // becomes 0.
    for (int32_t i = 0; i < buttonCount_; ++i) buttons_[static_cast<size_t>(i)] = i < buttonCount ? buttons[i] : 0.0f;
    for (int32_t i = 0; i < axisCount_; ++i) axes_[static_cast<size_t>(i)] = i < axisCount ? axes[i] : 0.0f;
}

void CGamepad::SetValuesAndHats(const float* buttons, int32_t buttonCount, const float* axes, int32_t axisCount,
                                const int32_t* hats, int32_t hatCount)
{
    SetValues(buttons, buttonCount, axes, axisCount);
    previousHats_.swap(hats_);
    for (int32_t i = 0; i < hatCount_; ++i) hats_[static_cast<size_t>(i)] = i < hatCount ? hats[i] : 0;
}

void CGamepad::Resize(int32_t buttons, int32_t axes) { ResizeWithHats(buttons, axes, hatCount_); }

// Current and previous buffers must keep equal sizes, because SetValues swaps them and then
// indexes by the shared counts. Existing values survive a resize, new entries start at 0, and
// negative counts become 0.
void CGamepad::ResizeWithHats(int32_t buttons, int32_t axes, int32_t hats)
{
    buttonCount_ = std::max(buttons, 0);
    axisCount_ = std::max(axes, 0);
    hatCount_ = std::max(hats, 0);
    buttons_.resize(static_cast<size_t>(buttonCount_), 0.0f);
    previousButtons_.resize(static_cast<size_t>(buttonCount_), 0.0f);
    axes_.resize(static_cast<size_t>(axisCount_), 0.0f);
    previousAxes_.resize(static_cast<size_t>(axisCount_), 0.0f);
    hats_.resize(static_cast<size_t>(hatCount_), 0);
    previousHats_.resize(static_cast<size_t>(hatCount_), 0);
}

// Reads an axis with the dead zone applied, or a button's plain value when the button flag is set.
// Negative flags and indexes out of range give 0.
float CGamepad::GetAxisValue(int32_t flags) const
{
    if (flags < 0) return 0.0f;
    if (flags & GAMEPAD_FLAG_AXIS_BUTTON)
    {
        int32_t b = flags & ~GAMEPAD_FLAG_AXIS_BUTTON;
        return b < buttonCount_ ? buttons_[static_cast<size_t>(b)] : 0.0f;
    }
    int32_t a = flags & ~GAMEPAD_FLAG_NEGATE;
    if (a >= axisCount_) return 0.0f;
    float v = axes_[static_cast<size_t>(a)];
    const float d = axisDeadzone;
    if (d > 0.0f)
    {
        if (std::fabs(v) < d)
            v = 0.0f;
        else if (d >= 1.0f)
            v = v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f);
        else
            v = std::copysign((std::fabs(v) - d) / (1.0f - d), v);
    }
    return (flags & GAMEPAD_FLAG_NEGATE) ? -v : v;
}

float CGamepad::AxisAsButton(int32_t flags, bool previous) const
{
    int32_t a = flags & ~(GAMEPAD_FLAG_AXIS_BUTTON | GAMEPAD_FLAG_AXIS_NEGATIVE | GAMEPAD_FLAG_AXIS_POSITIVE);
    if (a < 0 || a >= axisCount_) return 0.0f;
    float v = (previous ? previousAxes_ : axes_)[static_cast<size_t>(a)];
    if (flags & GAMEPAD_FLAG_AXIS_NEGATIVE) return v < -axisDeadzone ? std::fabs(v) : 0.0f;
    return v > axisDeadzone ? v : 0.0f;
}

bool CGamepad::ButtonDown(int32_t flags) const
{
    if (flags < 0) return false;
    // The threshold itself counts as down, so a value of exactly 0.5 is pressed at the default
    // setting.
    if (flags & GAMEPAD_FLAG_AXIS_BUTTON) return AxisAsButton(flags, false) >= buttonThreshold;
    if (flags >= buttonCount_) return false;
    return buttons_[static_cast<size_t>(flags)] >= buttonThreshold;
}

// The outputs are written only when true is returned, so callers must test the result before using
// them.
bool CGamepad::ButtonNowAndBefore(int32_t flags, float* now, float* before) const
{
    if (flags < 0) return false;
    if (flags & GAMEPAD_FLAG_AXIS_BUTTON)
    {
        *now = AxisAsButton(flags, false);
        *before = AxisAsButton(flags, true);
        return true;
    }
    if (flags >= buttonCount_) return false;
    *now = buttons_[static_cast<size_t>(flags)];
    *before = previousButtons_[static_cast<size_t>(flags)];
    return true;
}

bool CGamepad::ButtonPressed(int32_t flags) const
{
    float now, before;
    if (!ButtonNowAndBefore(flags, &now, &before)) return false;
    return now >= buttonThreshold && before < buttonThreshold;
}

bool CGamepad::ButtonReleased(int32_t flags) const
{
    float now, before;
    if (!ButtonNowAndBefore(flags, &now, &before)) return false;
    return now < buttonThreshold && before >= buttonThreshold;
}

float CGamepad::GetButtonValue(int32_t flags) const
{
    if (flags < 0) return 0.0f;
    if (flags & GAMEPAD_FLAG_AXIS_BUTTON) return AxisAsButton(flags, false);
    return flags < buttonCount_ ? buttons_[static_cast<size_t>(flags)] : 0.0f;
}

int32_t CGamepad::GetHatValue(int32_t hat) const
{
    if (hat < 0 || hat >= hatCount_) return 0;
    return hats_[static_cast<size_t>(hat)];
}

std::string CGamepad::GetMappingString() const { return mapping_ ? mapping_->ToString() : "no mapping"; }

void CGamepad::ReleaseMapping()
{
    // A mapping in the database is shared and stays there; any other one belongs to this pad and
    // is deleted with it.
    if (mapping_ && !mapping_->inDatabase) delete mapping_;
    mapping_ = nullptr;
}

bool CGamepad::TestMapping(const char* line)
{
    // Parsing comes before the release, so a line that does not parse leaves the current mapping
    // in place.
    CGamepadMapping* mapping = GamepadMapping_Parse(line);
    if (!mapping) return false;
    ReleaseMapping();
    mapping_ = mapping;
    return true;
}

void CGamepad::RemoveMapping() { ReleaseMapping(); }

// Keeps the levels within 0 to 1 for the next poll to send; NaN becomes 0.
void CGamepad::SetVibration(float left, float right)
{
    leftMotor_ = Clamp01(left);
    rightMotor_ = Clamp01(right);
}

// Ignores case. The pointer leads into the option vector, so it is valid only while that vector is
// not changed.
GamepadOption* CGamepad::FindOption(const char* name)
{
    if (!name) return nullptr;
    for (GamepadOption& option : options_)
        if (strcasecmp(option.name.c_str(), name) == 0) return &option;
    return nullptr;
}

// Changes an existing option only; an unknown or null name returns false and adds nothing.
bool CGamepad::SetOption(const char* name, double value)
{
    GamepadOption* option = FindOption(name);
    if (!option) return false;
    option->value = value;
    option->set = true;
    return true;
}

// ---- Slots ------------------------------------------------------------------------------------

void Gamepad_SetCount(int32_t count)
{
    DebugConsole->Printf("Attempting to set gamepadcount to %d\n", count);
    // Shrinking drops pointers without deleting the pads, so ownership has to be settled before
    // the call. Gamepad_Init deletes its own first four, and pool pads stay reachable through
    // s_pool.
    Gamepad_Slots.resize(static_cast<size_t>(std::max(count, 0)), nullptr);
}

int32_t Gamepad_SlotCount() { return static_cast<int32_t>(Gamepad_Slots.size()); }

CGamepad* Gamepad_Slot(int32_t index)
{
    if (index < 0 || index >= Gamepad_SlotCount()) return nullptr;
    return Gamepad_Slots[static_cast<size_t>(index)];
}

void Gamepad_MakeProductGuid(uint16_t vendor, uint16_t product, uint8_t guid[16])
{
    std::memset(guid, 0, 16);
    // Written out low byte first. Vendor 0x045E and product 0x028E make the word 0x028E045E,
    // stored as 5E 04 8E 02.
    const uint32_t word = static_cast<uint32_t>(product) << 16 | vendor;
    guid[0] = static_cast<uint8_t>(word);
    guid[1] = static_cast<uint8_t>(word >> 8);
    guid[2] = static_cast<uint8_t>(word >> 16);
    guid[3] = static_cast<uint8_t>(word >> 24);
    std::memcpy(guid + 10, "PIDVID", 6);
}

// ---- Start-up ---------------------------------------------------------------------------------

void XInput_Load()
{
    // Further calls do nothing once the layer runs, but a failed start is tried again at the next
    // call.
    if (!s_loaded) s_loaded = hostinput::Active().Start();
}

bool Gamepad_IsSupported() { return s_loaded; }

void Gamepad_WarnIfNoXInput()
{
    if (s_loaded || s_warned) return;
    s_warned = true;
    DebugConsole->Printf("!!!!! %s not found. Gamepad support disabled", "SDL2 joystick subsystem");
}

void DInput_CreateSlotPool()
{
    // Both the window hook and Gamepad_Init get here, so the guard keeps a second call from
    // replacing pads that are in use.
    if (s_poolMade) return;
    s_poolMade = true;
    s_free.clear();
    for (CGamepad*& pad : s_pool) pad = new CGamepad(GAMEPAD_DINPUT_BUTTONS, GAMEPAD_DINPUT_AXES);
    // The stack's top is the object of slot 4.
    for (int32_t i = GAMEPAD_DINPUT_SLOTS - 1; i >= 0; --i) s_free.push_back(s_pool[i]);
}

// A listed product counts as Xbox-type even when the layer reports otherwise; for other products
// the reported flag decides.
bool DInput_IsXInputDevice(const uint8_t productGuid[16], bool reportedXboxType)
{
    static const uint16_t known[][2] = {{0x045E, 0x028E}, {0x045E, 0x02A1}, {0x28DE, 0x11FF}};
    for (const auto& ids : known)
    {
        uint8_t guid[16];
        Gamepad_MakeProductGuid(ids[0], ids[1], guid);
        if (std::memcmp(guid, productGuid, 16) == 0) return true;
    }
    return reportedXboxType;
}

int32_t DInput_Init()
{
    if (s_loaded) hostinput::Active().Rescan();
    if (NoDirectInput())
    {
        // With DirectInput off, the table has only the four Xbox-type slots.
        Gamepad_Init(0);
        return 0;
    }
    DInput_CreateSlotPool();
    int32_t count = 0;
    if (s_loaded)
    {
        FreeDevices();
        for (const hostinput::DeviceInfo& info : hostinput::Active().Devices())
        {
            uint8_t guid[16];
            Gamepad_MakeProductGuid(info.vendor, info.product, guid);
            // Xbox-type devices are left to the first four slots; listing them here as well would
            // give one controller two pads.
            if (DInput_IsXInputDevice(guid, info.xinput)) continue;
            CDirectInputDevice* device = MakeDevice(info);
            if (!device) continue;
            device->next = s_devices;
            s_devices = device;
            ++count;
        }
    }
    // Comes after the list is built, because Gamepad_Init hands pool pads to the devices it finds
    // there. The returned count may exceed the number of slots.
    Gamepad_Init(GAMEPAD_DINPUT_SLOTS);
    return count;
}

// Rebuilds the first four pads and points the remaining entries at the pool. On a repeated call
// the old first four are deleted, while pool pads are kept with their state.
void Gamepad_Init(int32_t directInputSlots)
{
    for (int32_t i = 0; i < GAMEPAD_XINPUT_SLOTS && i < Gamepad_SlotCount(); ++i)
    {
        delete Gamepad_Slots[static_cast<size_t>(i)];
        Gamepad_Slots[static_cast<size_t>(i)] = nullptr;
    }
    Gamepad_SetCount(directInputSlots + GAMEPAD_XINPUT_SLOTS);
    for (int32_t i = 0; i < GAMEPAD_XINPUT_SLOTS; ++i)
        Gamepad_Slots[static_cast<size_t>(i)] = new CGamepad(GAMEPAD_XINPUT_BUTTONS, GAMEPAD_XINPUT_AXES);
    if (!NoDirectInput())
    {
        DInput_CreateSlotPool();
        int32_t assigned = 0;
        // Goes from the list's head, and DInput_Init adds at the head, so there the device
        // enumerated last gets the first free pad. Devices past the slot limit keep a null slot.
        for (CDirectInputDevice* d = s_devices; d && assigned < directInputSlots; d = d->next, ++assigned)
            if (!d->slot) GiveSlot(d);
        for (int32_t i = 0; i < directInputSlots && i < GAMEPAD_DINPUT_SLOTS; ++i)
            Gamepad_Slots[static_cast<size_t>(GAMEPAD_XINPUT_SLOTS + i)] = s_pool[i];
    }
    // Must come after the table is filled, since the scan looks up its pads there and queues
    // events with their indexes.
    if (s_loaded && FeatureEnabled()) XInput_Rescan();
}

// ---- Scans ------------------------------------------------------------------------------------

void XInput_Rescan()
{
    if (!s_loaded || !FeatureEnabled()) return;
    // Numbers are settled before any pad is examined, because the reads below go through them.
    AssignXInputUsers();
    for (int32_t user = 0; user < GAMEPAD_XINPUT_SLOTS; ++user)
    {
        CGamepad* pad = Gamepad_Slot(user);
        if (!pad) continue;
        hostinput::PadState state;
        if (!XInputGetState(user, &state))
        {
            // Only a pad that was connected is cleared, so empty slots queue no event.
            if (pad->IsConnected())
            {
                pad->SetDescription("");
                pad->SetConnected(false);
            }
            continue;
        }
        if (!pad->IsConnected())
        {
            // This scan is what connects an Xbox-type pad; Gamepad_Update skips pads that are not
            // connected yet.
            pad->SetConnected(true);
            hostinput::DeviceInfo info;
            if (FindDevice(s_xinputUser[user], &info)) pad->SetDescription(XInputDescription(info.xinputSubtype));
        }
    }
}

void DInput_Rescan()
{
    if (!s_loaded || NoDirectInput()) return;
    std::vector<hostinput::DeviceInfo> devices = hostinput::Active().Devices();
    // The devices that are gone give their slots back first.
    CDirectInputDevice* old = s_devices;
    // The old list is split: records whose device is still present move to this one, and the
    // others are deleted.
    CDirectInputDevice* kept = nullptr;
    while (old)
    {
        CDirectInputDevice* next = old->next;
        bool present = std::any_of(devices.begin(), devices.end(),
                                   [&](const hostinput::DeviceInfo& info) { return info.id == old->instance; });
        if (present)
        {
            old->next = kept;
            kept = old;
        }
        else
        {
            if (CGamepad* pad = old->slot)
            {
                // The pad is disconnected before it goes back on the stack, so the loss is queued
                // and the values are zeroed before another device can take it.
                pad->SetConnected(false);
                pad->SetDescription("");
                s_free.push_back(pad);
            }
            delete old;
        }
        old = next;
    }
    // The new list in enumeration order, each known device keeping its record and its slot.
    CDirectInputDevice* fresh = nullptr;
    for (const hostinput::DeviceInfo& info : devices)
    {
        uint8_t guid[16];
        Gamepad_MakeProductGuid(info.vendor, info.product, guid);
        if (DInput_IsXInputDevice(guid, info.xinput)) continue;
        // Pointing at the link instead of the record lets a match be unhooked the same way at the
        // head or in the middle. If nothing matches, it ends at the null link.
        CDirectInputDevice** link = &kept;
        while (*link && (*link)->instance != info.id) link = &(*link)->next;
        CDirectInputDevice* device = *link;
        if (device)
        {
            *link = device->next;
        }
        else
        {
            // Every slot held: the device waits for a later change.
            if (s_free.empty()) continue;
            device = MakeDevice(info);
            if (!device) continue;
            GiveSlot(device);
        }
        device->next = fresh;
        fresh = device;
    }
    // Devices that vanished from the list between the two walks (none in practice).
    while (kept)
    {
        CDirectInputDevice* next = kept->next;
        kept->next = fresh;
        fresh = kept;
        kept = next;
    }
    s_devices = fresh;
}

void Joystick_Scan()
{
    // Does nothing until a joystick pass has found a listener. A device change before that loses
    // nothing, since the scan-needed bit is still set for the first pass.
    if (s_joyListeners != 1) return;
    hostinput::ClassicJoystick joy;
    s_joyPresence = hostinput::ReadClassicJoystick(0, &joy) ? (s_joyPresence | JOY_PRESENT_1) : (s_joyPresence & ~JOY_PRESENT_1);
    s_joyPresence = hostinput::ReadClassicJoystick(1, &joy) ? (s_joyPresence | JOY_PRESENT_2) : (s_joyPresence & ~JOY_PRESENT_2);
}

void Gamepad_DevicesChanged()
{
    // The layer's own list has to be refreshed first, as the scans below work from it.
    if (s_loaded) hostinput::Active().Rescan();
    Joystick_Scan();
    XInput_Rescan();
    if (!NoDirectInput()) DInput_Rescan();
}

// ---- Per step ---------------------------------------------------------------------------------

namespace
{
// Reads each listed device and stores its values, either through the pad's mapping or raw. A
// failed read disconnects the pad but leaves the record and its slot in place, so a later good
// read connects the same pad again.
void DInput_Update()
{
    hostinput::Backend& backend = hostinput::Active();
    hostinput::JoystickState state;
    float buttons[RAW_BUTTONS];
    float axes[RAW_AXES];
    int32_t hats[RAW_HATS];
    for (CDirectInputDevice* d = s_devices; d; d = d->next)
    {
        CGamepad* pad = d->slot;
        if (!backend.ReadJoystick(d->instance, &state))
        {
            // Said at every poll that cannot read the device, slot or not, until the device
            // change takes it off the list.
            if (pad) pad->SetConnected(false);
            DebugConsole->Printf("Lost device -> %s - %08x\n", d->instanceName.c_str(), LOST_DEVICE_CODE);
            continue;
        }
        // Comes after the read, so a device without a pad still reports its loss.
        if (!pad) continue;
        // Entries the layer did not deliver read as 0, since the state's lists may be shorter than
        // the counts taken at set-up.
        for (int32_t i = 0; i < d->buttonCount; ++i)
            buttons[i] = static_cast<size_t>(i) < state.buttons.size() && state.buttons[static_cast<size_t>(i)] ? 1.0f : 0.0f;
        for (int32_t i = 0; i < d->axisCount; ++i)
            axes[i] = static_cast<size_t>(i) < state.axes.size() ? RawAxis(state.axes[static_cast<size_t>(i)]) : 0.0f;
        for (int32_t i = 0; i < d->povCount; ++i)
            hats[i] = static_cast<size_t>(i) < state.hats.size() ? (state.hats[static_cast<size_t>(i)] & 15) : 0;
        if (pad->GetMapping())
        {
            GamepadMapping_Apply(d, axes, buttons, hats);
        }
        else
        {
            // Without a mapping the pad takes the device's own shape, so the count queries report
            // the real numbers of buttons, axes and hats.
            pad->ResizeWithHats(d->buttonCount, d->axisCount, d->povCount);
            pad->SetValuesAndHats(buttons, d->buttonCount, axes, d->axisCount, hats, d->povCount);
        }
        pad->SetConnected(true);
    }
}
} // namespace

void Gamepad_Update()
{
    if (!s_loaded) return;
    hostinput::Backend& backend = hostinput::Active();
    // Runs before any device is read, so both passes below read from the same update.
    backend.Update();
    if (!NoDirectInput()) DInput_Update();
    // Affects only the first four pads: with the window inactive they keep their last values,
    // while the other controllers have already been read above.
    if (!FeatureEnabled() || !backend.WindowActive()) return;
    for (int32_t user = 0; user < GAMEPAD_XINPUT_SLOTS; ++user)
    {
        CGamepad* pad = Gamepad_Slot(user);
        if (!pad || !pad->IsConnected()) continue;
        hostinput::PadState state;
        if (!XInputGetState(user, &state))
        {
            pad->SetDescription("");
            pad->SetConnected(false);
            continue;
        }
        XInput_ApplyState(user, pad, state);
    }
}

// Queues a discovery for each connected pad although nothing changed, which SetConnected would not
// do.
void Gamepad_AnnounceAll()
{
    for (CGamepad* pad : Gamepad_Slots)
        if (pad && pad->IsConnected()) QueueConnection(pad, true);
}

void Joystick_FireEvents()
{
    if (NoDirectInput()) return;
    // Must be settled before the scan below, because Joystick_Scan returns early unless a listener
    // is known. If there is none, later passes end at the next line.
    if (s_joyListeners < 0) s_joyListeners = AnyJoystickListener() ? 1 : 0;
    if (s_joyListeners == 0) return;
    if (s_joyPresence & JOY_SCAN_NEEDED)
    {
        s_joyPresence &= ~JOY_SCAN_NEEDED;
        Joystick_Scan();
    }
    if (s_joyPresence & JOY_PRESENT_1) FireJoystick(0, 16);
    if (s_joyPresence & JOY_PRESENT_2) FireJoystick(1, 31);
}

void Gamepad_ReadOptions(const char*) {}

CDirectInputDevice* DInput_Devices() { return s_devices; }

// ---- Shut-down --------------------------------------------------------------------------------

void Gamepad_Shutdown()
{
    // Pool objects that no slot holds are freed with the slots.
    for (CGamepad* pad : s_pool)
        if (pad && std::find(Gamepad_Slots.begin(), Gamepad_Slots.end(), pad) == Gamepad_Slots.end()) delete pad;
    for (CGamepad* pad : Gamepad_Slots) delete pad;
    Gamepad_Slots.clear();
    // The pool pointers are cleared and the made flag dropped together, so the next start creates
    // new pads instead of reusing deleted ones.
    std::fill(std::begin(s_pool), std::end(s_pool), nullptr);
    s_poolMade = false;
    s_free.clear();
    FreeDevices();
    std::fill(std::begin(s_xinputUser), std::end(s_xinputUser), -1);
    // A later run works the joystick pass out again for its own objects.
    s_joyPresence = JOY_SCAN_NEEDED;
    s_joyListeners = -1;
}

void Gamepad_ResetState()
{
    // Frees pads and devices before the layer stops. Gamepad_Shutdown alone leaves the layer
    // running, so a later DInput_Init can use it without another XInput_Load.
    Gamepad_Shutdown();
    s_warned = false;
    if (s_loaded) hostinput::Active().Stop();
    s_loaded = false;
}

void Gamepad_InstallHooks()
{
    IO_Services.gamepadUpdate = Gamepad_Update;
    IO_Services.gamepadShutdown = Gamepad_Shutdown;
    Mainloop.joystickEvents = Joystick_FireEvents;
    Mainloop.restartDevices = Gamepad_AnnounceAll;
    WindowInputHooks hooks{};
    hooks.createGamepadSlots = DInput_CreateSlotPool;
    // The lambda drops the device count that DInput_Init returns.
    hooks.initGamepads = [] { DInput_Init(); };
    hooks.devicesChanged = Gamepad_DevicesChanged;
    Window_SetInputHooks(hooks);
}
