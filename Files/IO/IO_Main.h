// IO_Main: the keyboard and mouse state. Window messages write the message bank whenever they
// arrive; once per step IO_Update refreshes the frame bank from it, and everything the game
// reads (built-ins, built-in variables, input events) reads the frame bank, so a step sees a
// frozen snapshot and a key that went down and up between two steps is still seen.
#pragma once

#include <cstdint>

constexpr int32_t IO_KEY_COUNT = 256;
constexpr int32_t IO_DEVICE_COUNT = 10;
constexpr int32_t IO_BUTTON_COUNT = 3;
constexpr int32_t IO_POINTER_COUNT = 128;
// The typed text holds at most this many code units (UTF-16 units, one per entry).
constexpr int32_t IO_KEYBOARD_STRING_MAX = 1024;
// The typed text as UTF-8: every entry takes at most four bytes (a character set whole by
// IO_SetKeyboardString, or U+FFFD for a unit that is no character), and the terminator.
constexpr int32_t IO_KEYBOARD_STRING_UTF8_CAPACITY = IO_KEYBOARD_STRING_MAX * 4 + 1;

// Windows virtual-key codes the input layer itself handles.
constexpr int32_t IO_VK_BACK = 0x08;
constexpr int32_t IO_VK_SHIFT = 0x10;
constexpr int32_t IO_VK_CONTROL = 0x11;
constexpr int32_t IO_VK_MENU = 0x12;
constexpr int32_t IO_VK_LSHIFT = 0xA0;
constexpr int32_t IO_VK_RSHIFT = 0xA1;
constexpr int32_t IO_VK_LCONTROL = 0xA2;
constexpr int32_t IO_VK_RCONTROL = 0xA3;
constexpr int32_t IO_VK_LMENU = 0xA4;
constexpr int32_t IO_VK_RMENU = 0xA5;

// The frame bank: what the game reads during a step. The first fields keep the names the
// built-in variable rows use (device 0's buttons, the keys, the last character and the typed
// text as UTF-8); devices 1 to 9 keep their buttons in the arrays below.
struct InputStateRecord
{
    int32_t mouseButton = 0;     // device 0's current button (1 left, 2 right, 3 middle)
    int32_t mouseLastButton = 0; // device 0's last pressed button
    int32_t keyboardKey = 0;     // the key held now (0..255), 0 when none
    int32_t keyboardLastKey = 0; // the last key that went down
    int32_t inputLastKey = 0;    // reset by the keyboard_lastkey row; the input layer keeps its
                                 // own last key in the message bank
    uint32_t keyboardLastChar = 0;
    // The typed text as UTF-8, rebuilt from `text` whenever the frame bank's text changes.
    char keyboardString[IO_KEYBOARD_STRING_UTF8_CAPACITY] = {};

    // The typed text as UTF-16 units, zero-terminated; its length is IO_KeyboardStringLength.
    uint32_t text[IO_KEYBOARD_STRING_MAX + 1] = {};
    uint8_t keyDown[IO_KEY_COUNT] = {};
    uint8_t keyReleased[IO_KEY_COUNT] = {};
    uint8_t keyPressed[IO_KEY_COUNT] = {};
    // Current and last button of devices 1..9 (entry 0 unused: device 0 uses the fields above).
    int32_t deviceButton[IO_DEVICE_COUNT] = {};
    int32_t deviceLastButton[IO_DEVICE_COUNT] = {};
    // Index device * 3 + button - 1.
    uint8_t buttonDown[IO_DEVICE_COUNT * IO_BUTTON_COUNT] = {};
    uint8_t buttonReleased[IO_DEVICE_COUNT * IO_BUTTON_COUNT] = {};
    uint8_t buttonPressed[IO_DEVICE_COUNT * IO_BUTTON_COUNT] = {};
    uint8_t wheelUp[IO_DEVICE_COUNT] = {};
    uint8_t wheelDown[IO_DEVICE_COUNT] = {};
    int32_t cursorX = 0, cursorY = 0;           // the cursor in screen coordinates
    int32_t mouseWindowX = 0, mouseWindowY = 0; // device 0 in window client pixels
    int32_t deviceX[IO_DEVICE_COUNT] = {};      // every device in window client pixels
    int32_t deviceY[IO_DEVICE_COUNT] = {};
};
extern InputStateRecord InputState;

// One pointer record; bit 31 of the state is set while the pointer is down.
struct PointerRecord
{
    int32_t state;
    int32_t x, y;
    int32_t reserved;
    int32_t extra;
};
constexpr int32_t IO_POINTER_DOWN_STATE = static_cast<int32_t>(0x80000003u);
// The current pointer table (record 0 follows the left mouse button) and the copy the main
// loop takes before every frame (read by the virtual keys).
extern PointerRecord IO_PointerCurrent[IO_POINTER_COUNT];
extern PointerRecord IO_PointerPrevious[IO_POINTER_COUNT];
// Copies the current pointer table over the previous one (once per main-loop turn).
void IO_CopyPointerTable();

// ---- Message intake (the window procedure, main thread) ------------------------------------
// Codes are virtual-key codes after the menu/control splitting; text arrives as UTF-16 units;
// positions are window client pixels.
void IO_OnKeyDown(int key, bool repeat);
void IO_OnKeyUp(int key);
void IO_OnChar(int code);
void IO_OnMouseMove(int x, int y);
void IO_OnMouseDown(int button, int x, int y);
void IO_OnMouseUp(int button, int x, int y);
// Both report the message handled.
bool IO_OnWheelUp();
bool IO_OnWheelDown();

// ---- Per step -------------------------------------------------------------------------------
// Clears the edges of the last step, then refreshes the frame bank from the messages (or from
// playback), the gamepads and the virtual keys, then records the frame when recording.
void IO_Update();
// The refresh of the frame bank from the message bank.
void IO_UpdateKeyboardMouse();

// ---- Accessors (frame bank; out-of-range arguments read 0 / false, setters ignore them) ----
bool IO_KeyDown(int key);
bool IO_KeyPressed(int key);
bool IO_KeyReleased(int key);
int32_t IO_GetCurrentKey();
void IO_SetCurrentKey(int key); // frame bank only, until the next refresh
int32_t IO_GetLastKey();
void IO_SetLastKey(int key); // both banks; clears the message bank's current key
int32_t IO_GetLastChar();
void IO_SetLastChar(int code); // the low 8 bits, in both banks
int32_t IO_KeyboardStringLength();
// The frame bank's typed text was written as a whole (playback): its length is taken up to
// the first zero unit (the text is cut at IO_KEYBOARD_STRING_MAX units) and its UTF-8 form
// rebuilt.
void IO_FrameTextChanged();
// What the window messages recorded since the waits below began: the message bank's last key
// and device 0's last button.
int32_t IO_MessageLastKey();
int32_t IO_MessageLastButton();
// Device 0's last button set to 0 in both banks.
void IO_ResetLastButton();
// The typed text as UTF-8 (valid while the text is unchanged).
const char* IO_GetKeyboardString();
// At most 1024 code points of the UTF-8 text, in both banks; null empties the text.
void IO_SetKeyboardString(const char* text);
int32_t IO_GetMouseButton(int device);
void IO_SetMouseButton(int button, int device); // buttons 1..3 only
int32_t IO_GetMouseLastButton(int device);
void IO_SetMouseLastButton(int button, int device);
bool IO_ButtonDown(int button, int device);
bool IO_ButtonPressed(int button, int device);
bool IO_ButtonReleased(int button, int device);
bool IO_WheelUp(int device);
bool IO_WheelDown(int device);
int32_t IO_GetKeyMap(int key); // keys outside 0..255 map to themselves
void IO_SetKeyMap(int key, int to);
void IO_ResetKeyMap();

// ---- Clearing --------------------------------------------------------------------------------
// One key's down, pressed and released flags in both banks.
void IO_ClearKey(int key);
// Last key, current key, last char and every key flag of both banks (not the typed text).
void IO_ClearKeyboard();
// One button's flags in the frame bank (and the message bank for device 0).
void IO_ClearButton(int button, int device);
// A device's buttons, last button and wheel (and the message bank's for device 0).
void IO_ClearMouseDevice(int device);
// The typed text, the keyboard and mouse device 0, in both banks.
void IO_Clear();

// ---- Start-up and shut-down ----------------------------------------------------------------
// After the window exists: the previous pointer table, every bank cleared, the key map reset,
// the recording file and the virtual keys.
void IO_Init();
void IO_End();
// Called once while the subsystems start; nothing to do.
void IO_StartupHook();

// What the update asks of the platform and of later modules. The platform entries start
// with the desktop's own functions; the others are null (nothing to do) until their modules
// install them.
struct IOServices
{
    bool (*keyHeld)(int key) = nullptr;               // left/right shift polled each step
    bool (*cursorPosition)(int* x, int* y) = nullptr; // the cursor in screen coordinates
    bool (*playbackFrame)() = nullptr;                // reads one recorded frame; false when not playing back
    void (*recordFrame)() = nullptr;                  // writes one frame when recording
    void (*gamepadUpdate)() = nullptr;
    void (*virtualKeysUpdate)() = nullptr;
    void (*recordingOpen)() = nullptr;
    void (*recordingClose)() = nullptr;
    void (*virtualKeysCreate)() = nullptr;
    void (*virtualKeysFree)() = nullptr;
    void (*gamepadShutdown)() = nullptr;
};
extern IOServices IO_Services;

// Every bank, table and flag back to the start state, and the services to their defaults.
void IO_Reset();
