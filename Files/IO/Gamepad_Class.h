// Gamepad_Class: the gamepad slots and the devices that fill them. Slots 0-3 hold Xbox-type
// controllers read in the pad layout; slots 4-11 hold every other game controller, named and
// mapped through the mapping database by its "PIDVID" product GUID. Values are polled once per
// step; arrivals and removals reach the game as asynchronous system events. The step's joystick
// pass (the old joystick events of the first two joysticks) lives here too. On Linux a
// controller is also found in the mapping database by the input layer's own GUID.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CGamepadMapping;

// Flags of the value queries: an axis read as a button, its negative half, a negated axis.
constexpr int32_t GAMEPAD_FLAG_AXIS_BUTTON = 0x1000;
constexpr int32_t GAMEPAD_FLAG_AXIS_NEGATIVE = 0x2000;
constexpr int32_t GAMEPAD_FLAG_AXIS_POSITIVE = 0x4000;
constexpr int32_t GAMEPAD_FLAG_NEGATE = 0x8000;

constexpr int32_t GAMEPAD_XINPUT_SLOTS = 4;
constexpr int32_t GAMEPAD_DINPUT_SLOTS = 8;
constexpr int32_t GAMEPAD_XINPUT_BUTTONS = 16;
constexpr int32_t GAMEPAD_XINPUT_AXES = 4;
constexpr int32_t GAMEPAD_DINPUT_BUTTONS = 128;
constexpr int32_t GAMEPAD_DINPUT_AXES = 40;
constexpr int32_t GAMEPAD_DESCRIPTION_SIZE = 512;
// The asynchronous event subtype of connection changes.
constexpr int32_t GAMEPAD_ASYNC_SUBTYPE = 75;

struct GamepadOption
{
    std::string name;
    double value = 0;
    bool set = false;
};

class CGamepad
{
public:
    CGamepad(int32_t buttons, int32_t axes);
    ~CGamepad();
    CGamepad(const CGamepad&) = delete;
    CGamepad& operator=(const CGamepad&) = delete;

    // A change queues "gamepad discovered" or "gamepad lost"; ending disconnected resets.
    void SetConnected(bool connected);
    bool IsConnected() const { return connected_; }
    void SetDescription(const char* text); // cut to 511 bytes
    const char* GetDescription() const { return description_; }
    // Frees an own mapping, keeps the GUID text and takes the database's mapping for it, or
    // for the input layer's own GUID of the device when one is given (systemGuid may be null).
    void SetGuid(const uint8_t guid[16], const uint8_t* systemGuid = nullptr);
    // Zeroes buttons, axes and hats (current and previous) and the options' values.
    void Reset();
    // The previous values become the current ones and the new values current; counts beyond
    // the slot's sizes are cut.
    void SetValues(const float* buttons, int32_t buttonCount, const float* axes, int32_t axisCount);
    void SetValuesAndHats(const float* buttons, int32_t buttonCount, const float* axes, int32_t axisCount,
                          const int32_t* hats, int32_t hatCount);
    void Resize(int32_t buttons, int32_t axes);
    void ResizeWithHats(int32_t buttons, int32_t axes, int32_t hats);

    float GetAxisValue(int32_t flags) const;
    bool ButtonDown(int32_t flags) const;
    bool ButtonPressed(int32_t flags) const;
    bool ButtonReleased(int32_t flags) const;
    float GetButtonValue(int32_t flags) const;
    int32_t GetButtonCount() const { return connected_ ? buttonCount_ : 0; }
    int32_t GetAxisCount() const { return connected_ ? axisCount_ : 0; }
    int32_t GetHatCount() const { return connected_ ? hatCount_ : 0; }
    int32_t GetHatValue(int32_t hat) const;
    // Null for a slot without a controller GUID.
    const char* GetGuid() const { return guid_.empty() ? nullptr : guid_.c_str(); }
    CGamepadMapping* GetMapping() const { return mapping_; }
    // "no mapping" without one.
    std::string GetMappingString() const;
    // Parses the line as this slot's own mapping (the old one given up); false when it does
    // not parse.
    bool TestMapping(const char* line);
    // Frees an own mapping or lets go of a database mapping.
    void RemoveMapping();
    void SetVibration(float left, float right);
    float LeftMotor() const { return leftMotor_; }
    float RightMotor() const { return rightMotor_; }
    GamepadOption* FindOption(const char* name);
    bool SetOption(const char* name, double value);

    float buttonThreshold = 0.5f;
    float axisDeadzone = 0.0f;

private:
    float AxisAsButton(int32_t flags, bool previous) const;
    // The button's (or axis-as-button's) value now and at the last frame; false for no such
    // button.
    bool ButtonNowAndBefore(int32_t flags, float* now, float* before) const;
    void ReleaseMapping();

    bool connected_ = false;
    int32_t buttonCount_ = 0;
    int32_t axisCount_ = 0;
    int32_t hatCount_ = 0;
    std::vector<float> previousButtons_, buttons_;
    std::vector<float> axes_, previousAxes_;
    std::vector<int32_t> hats_, previousHats_;
    CGamepadMapping* mapping_ = nullptr;
    std::string guid_;
    float leftMotor_ = 0.0f;
    float rightMotor_ = 0.0f;
    char description_[GAMEPAD_DESCRIPTION_SIZE] = {};
    std::vector<GamepadOption> options_;
};

// A non-Xbox controller, read raw and mapped into its slot.
struct CDirectInputDevice
{
    CDirectInputDevice* next = nullptr;
    int32_t instance = -1;   // the input layer's device id
    uint8_t productGuid[16] = {};
    uint8_t systemGuid[16] = {}; // the input layer's own GUID of the device
    std::string instanceName;
    std::string productName;
    CGamepad* slot = nullptr;
    int32_t buttonCount = 0;
    int32_t povCount = 0;
    int32_t axisCount = 0;
};

// The slot table, indexed by pad index.
extern std::vector<CGamepad*> Gamepad_Slots;
// Resizes the table; new entries are empty.
void Gamepad_SetCount(int32_t count);
int32_t Gamepad_SlotCount();
// The slot at the index; null outside the table.
CGamepad* Gamepad_Slot(int32_t index);

// The product GUID of the "PIDVID" form: product id * 65536 + vendor id, then six zero bytes,
// then the text PIDVID.
void Gamepad_MakeProductGuid(uint16_t vendor, uint16_t product, uint8_t guid[16]);

// The pad layer: XInput_Load starts the input device layer.
void XInput_Load();
bool Gamepad_IsSupported();
void Gamepad_WarnIfNoXInput();
void DInput_CreateSlotPool();
int32_t DInput_Init();
void Gamepad_Init(int32_t directInputSlots);
void Gamepad_Update();
void XInput_Rescan();
void DInput_Rescan();
void Joystick_Scan();
void Gamepad_AnnounceAll();
void Gamepad_Shutdown();
void Joystick_FireEvents();
bool DInput_IsXInputDevice(const uint8_t productGuid[16], bool reportedXboxType);
// The window's device-change message: the layer's device list, then the three scans.
void Gamepad_DevicesChanged();
// Nothing to read from the options file on this platform.
void Gamepad_ReadOptions(const char* optionsFile);
// The device list (null when empty).
CDirectInputDevice* DInput_Devices();

// Installs the window, input and main-loop hooks of this layer.
void Gamepad_InstallHooks();
// Back to the start state: no slots, no devices, the joystick pass unresolved (tests, relaunch).
void Gamepad_ResetState();
