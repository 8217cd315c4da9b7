// IO_Main: the message bank written by window messages, the frame bank refreshed from it once
// per step, the key map, the pointer tables and the clearing operations.
#include "Files/IO/IO_Main.h"

#include <cstring>

#include "Files/Base/Utf8.h"
#include "host/window/input_poll.h"

InputStateRecord InputState;
PointerRecord IO_PointerCurrent[IO_POINTER_COUNT];
PointerRecord IO_PointerPrevious[IO_POINTER_COUNT];
IOServices IO_Services;

namespace
{

// The message bank: the keyboard and mouse device 0 as the window messages left them.
struct MessageBank
{
    uint32_t lastChar = 0;
    uint32_t text[IO_KEYBOARD_STRING_MAX + 1] = {};
    int32_t previousKey = 0; // the current key before the last key-down
    int32_t lastKey = 0;
    int32_t currentKey = 0;
    uint8_t keyDown[IO_KEY_COUNT] = {};
    uint8_t keyReleased[IO_KEY_COUNT] = {};
    uint8_t keyPressed[IO_KEY_COUNT] = {};
    int32_t lastButton = 0;
    int32_t currentButton = 0;
    uint8_t buttonDown[IO_BUTTON_COUNT] = {};
    uint8_t buttonReleased[IO_BUTTON_COUNT] = {};
    uint8_t buttonPressed[IO_BUTTON_COUNT] = {};
    uint8_t wheelUp = 0;
    uint8_t wheelDown = 0;
    int32_t mouseX = 0, mouseY = 0;
};

MessageBank s_message;
// The typed text's length in units, shared by both banks.
int32_t s_textLength = 0;
int32_t s_keyMap[IO_KEY_COUNT];
bool s_keyMapReady = false;
bool s_firstUpdate = true;

bool KeyInRange(int key)
{
    return key >= 0 && key < IO_KEY_COUNT;
}
bool DeviceInRange(int device)
{
    return device >= 0 && device < IO_DEVICE_COUNT;
}
bool ButtonInRange(int button)
{
    return button >= 1 && button <= IO_BUTTON_COUNT;
}
int ButtonIndex(int button, int device)
{
    return device * IO_BUTTON_COUNT + button - 1;
}

int32_t& FrameButton(int device)
{
    return device == 0 ? InputState.mouseButton : InputState.deviceButton[device];
}
int32_t& FrameLastButton(int device)
{
    return device == 0 ? InputState.mouseLastButton : InputState.deviceLastButton[device];
}

void EnsureKeyMap()
{
    if (s_keyMapReady) return;
    for (int32_t i = 0; i < IO_KEY_COUNT; ++i)
        s_keyMap[i] = i;
    s_keyMapReady = true;
}

// The key a message for `key` stands for; -1 when it is outside the key table.
int32_t MapKey(int key)
{
    if (!KeyInRange(key)) return -1;
    EnsureKeyMap();
    const int32_t k = s_keyMap[key];
    return KeyInRange(k) ? k : -1;
}

// Appends one code point as UTF-8 (at most four bytes); a value that is no character becomes
// U+FFFD.
char* EncodeUtf8(uint32_t c, char* out)
{
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = 0xFFFD;
    if (c < 0x80)
    {
        *out++ = static_cast<char>(c);
    }
    else if (c < 0x800)
    {
        *out++ = static_cast<char>(0xC0 | (c >> 6));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        *out++ = static_cast<char>(0xE0 | (c >> 12));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    else
    {
        *out++ = static_cast<char>(0xF0 | (c >> 18));
        *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// Rebuilds the UTF-8 form of the frame bank's text. A character outside the basic plane is
// typed as two surrogate units; a pair becomes its one character, a lone unit U+FFFD.
void RenderFrameText()
{
    char* out = InputState.keyboardString;
    for (int32_t i = 0; i < s_textLength; ++i)
    {
        uint32_t c = InputState.text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s_textLength && InputState.text[i + 1] >= 0xDC00 &&
            InputState.text[i + 1] <= 0xDFFF)
        {
            c = 0x10000 + ((c - 0xD800) << 10) + (InputState.text[i + 1] - 0xDC00);
            ++i;
        }
        out = EncodeUtf8(c, out);
    }
    *out = 0;
}

void CopyText(uint32_t* to, const uint32_t* from)
{
    std::memcpy(to, from, sizeof(uint32_t) * static_cast<size_t>(s_textLength));
    to[s_textLength] = 0;
}

void SetPointerRecord0(int32_t state, int x, int y)
{
    IO_PointerCurrent[0].state = state;
    IO_PointerCurrent[0].x = x;
    IO_PointerCurrent[0].y = y;
    IO_PointerCurrent[0].extra = 0;
}

// Left and right Shift are not told apart by the key messages; they are polled each step.
void PollShift(int key)
{
    const bool held = IO_Services.keyHeld && IO_Services.keyHeld(key);
    if (held)
    {
        s_message.keyDown[key] = 1;
        s_message.keyReleased[key] = 0;
        if (!InputState.keyDown[key]) s_message.keyPressed[key] = 1;
    }
    else
    {
        s_message.keyDown[key] = 0;
        s_message.keyPressed[key] = 0;
        if (InputState.keyDown[key]) s_message.keyReleased[key] = 1;
    }
}

void ClearMessageDevice0()
{
    s_message.currentButton = s_message.lastButton = 0;
    std::memset(s_message.buttonDown, 0, sizeof s_message.buttonDown);
    std::memset(s_message.buttonPressed, 0, sizeof s_message.buttonPressed);
    std::memset(s_message.buttonReleased, 0, sizeof s_message.buttonReleased);
    s_message.wheelUp = s_message.wheelDown = 0;
}

void DefaultServices()
{
    IO_Services = IOServices{};
    IO_Services.keyHeld = hostinput::KeyHeld;
    IO_Services.cursorPosition = hostinput::CursorPosition;
}

// The platform services are there from the start.
const bool s_servicesReady = (DefaultServices(), true);

} // namespace

void IO_CopyPointerTable()
{
    std::memcpy(IO_PointerPrevious, IO_PointerCurrent, sizeof IO_PointerPrevious);
}

// ---- Message intake ------------------------------------------------------------------------

void IO_OnKeyDown(int key, bool repeat)
{
    const int32_t k = MapKey(key);
    if (k < 0) return;
    s_message.previousKey = s_message.currentKey;
    s_message.lastKey = s_message.currentKey = k;
    if (!s_message.keyDown[k] && !repeat) s_message.keyPressed[k] = 1;
    s_message.keyDown[k] = 1;
}

void IO_OnKeyUp(int key)
{
    const int32_t k = MapKey(key);
    if (k < 0) return;
    if (s_message.currentKey == k)
    {
        const int32_t previous = s_message.previousKey;
        s_message.currentKey =
            (previous != k && KeyInRange(previous) && s_message.keyDown[previous]) ? previous : 0;
    }
    s_message.keyDown[k] = 0;
    s_message.keyReleased[k] = 1;
}

void IO_OnChar(int code)
{
    s_message.lastChar = static_cast<uint32_t>(code);
    if (s_textLength >= IO_KEYBOARD_STRING_MAX - 1)
    {
        s_message.text[0] = s_message.text[s_textLength - 1];
        s_textLength = 1;
    }
    if (code == IO_VK_BACK)
    {
        if (s_textLength > 0) --s_textLength;
    }
    else if (code >= 32)
    {
        s_message.text[s_textLength++] = static_cast<uint32_t>(code);
    }
    s_message.text[s_textLength] = 0;
}

void IO_OnMouseMove(int x, int y)
{
    s_message.mouseX = x;
    s_message.mouseY = y;
}

void IO_OnMouseDown(int button, int x, int y)
{
    if (!ButtonInRange(button)) return;
    s_message.lastButton = s_message.currentButton = button;
    if (!s_message.buttonDown[button - 1]) s_message.buttonPressed[button - 1] = 1;
    s_message.buttonDown[button - 1] = 1;
    if (button == 1) SetPointerRecord0(IO_POINTER_DOWN_STATE, x, y);
}

void IO_OnMouseUp(int button, int x, int y)
{
    s_message.currentButton = 0;
    if (!ButtonInRange(button)) return;
    // A press and a release between two steps leave only the release.
    s_message.buttonDown[button - 1] = 0;
    s_message.buttonPressed[button - 1] = 0;
    s_message.buttonReleased[button - 1] = 1;
    if (button == 1) SetPointerRecord0(0, x, y);
}

bool IO_OnWheelUp()
{
    s_message.wheelUp = 1;
    return true;
}

bool IO_OnWheelDown()
{
    s_message.wheelDown = 1;
    return true;
}

// ---- Per step --------------------------------------------------------------------------------

void IO_Update()
{
    std::memset(InputState.keyPressed, 0, sizeof InputState.keyPressed);
    std::memset(InputState.keyReleased, 0, sizeof InputState.keyReleased);
    std::memset(InputState.buttonPressed, 0, sizeof InputState.buttonPressed);
    std::memset(InputState.buttonReleased, 0, sizeof InputState.buttonReleased);
    std::memset(InputState.wheelUp, 0, sizeof InputState.wheelUp);
    std::memset(InputState.wheelDown, 0, sizeof InputState.wheelDown);

    if (!(IO_Services.playbackFrame && IO_Services.playbackFrame()))
    {
        IO_UpdateKeyboardMouse();
        if (IO_Services.gamepadUpdate) IO_Services.gamepadUpdate();
        if (IO_Services.virtualKeysUpdate) IO_Services.virtualKeysUpdate();
    }
    if (IO_Services.recordFrame) IO_Services.recordFrame();
}

void IO_UpdateKeyboardMouse()
{
    MessageBank& m = s_message;
    InputStateRecord& f = InputState;
    if (s_firstUpdate)
    {
        s_firstUpdate = false;
        m.lastChar = f.keyboardLastChar;
        CopyText(m.text, f.text);
        m.lastKey = f.keyboardLastKey;
        m.currentKey = f.keyboardKey;
        std::memcpy(m.keyDown, f.keyDown, sizeof m.keyDown);
        std::memcpy(m.keyReleased, f.keyReleased, sizeof m.keyReleased);
        std::memcpy(m.keyPressed, f.keyPressed, sizeof m.keyPressed);
        m.lastButton = f.mouseLastButton;
        m.currentButton = f.mouseButton;
        std::memcpy(m.buttonDown, f.buttonDown, sizeof m.buttonDown);
        std::memcpy(m.buttonReleased, f.buttonReleased, sizeof m.buttonReleased);
        std::memcpy(m.buttonPressed, f.buttonPressed, sizeof m.buttonPressed);
        m.wheelUp = f.wheelUp[0];
        m.wheelDown = f.wheelDown[0];
    }

    int cx = 0, cy = 0;
    if (IO_Services.cursorPosition && IO_Services.cursorPosition(&cx, &cy))
    {
        f.cursorX = cx;
        f.cursorY = cy;
    }
    f.mouseWindowX = f.deviceX[0] = IO_PointerCurrent[0].x = m.mouseX;
    f.mouseWindowY = f.deviceY[0] = IO_PointerCurrent[0].y = m.mouseY;
    IO_PointerCurrent[0].extra = 0;

    PollShift(IO_VK_LSHIFT);
    PollShift(IO_VK_RSHIFT);

    f.keyboardLastChar = m.lastChar;
    CopyText(f.text, m.text);
    f.keyboardLastKey = m.lastKey;
    f.keyboardKey = m.currentKey;
    std::memcpy(f.keyDown, m.keyDown, sizeof f.keyDown);
    for (int32_t k = 0; k < IO_KEY_COUNT; ++k)
    {
        if (m.keyPressed[k]) f.keyPressed[k] = 1;
        if (m.keyReleased[k]) f.keyReleased[k] = 1;
    }
    f.mouseLastButton = m.lastButton;
    f.mouseButton = m.currentButton;
    std::memcpy(f.buttonDown, m.buttonDown, sizeof m.buttonDown);
    for (int32_t b = 0; b < IO_BUTTON_COUNT; ++b)
    {
        if (m.buttonPressed[b]) f.buttonPressed[b] = 1;
        if (m.buttonReleased[b]) f.buttonReleased[b] = 1;
    }
    f.wheelUp[0] = m.wheelUp;
    f.wheelDown[0] = m.wheelDown;

    std::memset(m.keyPressed, 0, sizeof m.keyPressed);
    std::memset(m.keyReleased, 0, sizeof m.keyReleased);
    std::memset(m.buttonPressed, 0, sizeof m.buttonPressed);
    std::memset(m.buttonReleased, 0, sizeof m.buttonReleased);
    m.wheelUp = m.wheelDown = 0;

    RenderFrameText();
}

// ---- Accessors ---------------------------------------------------------------------------------

bool IO_KeyDown(int key)
{
    return KeyInRange(key) && InputState.keyDown[key];
}
bool IO_KeyPressed(int key)
{
    return KeyInRange(key) && InputState.keyPressed[key];
}
bool IO_KeyReleased(int key)
{
    return KeyInRange(key) && InputState.keyReleased[key];
}

int32_t IO_GetCurrentKey()
{
    return InputState.keyboardKey;
}
void IO_SetCurrentKey(int key)
{
    if (KeyInRange(key)) InputState.keyboardKey = key;
}

int32_t IO_GetLastKey()
{
    return InputState.keyboardLastKey;
}
void IO_SetLastKey(int key)
{
    InputState.keyboardLastKey = s_message.lastKey = key;
    s_message.currentKey = 0;
}

int32_t IO_GetLastChar()
{
    return static_cast<int32_t>(InputState.keyboardLastChar);
}
void IO_SetLastChar(int code)
{
    // The low byte as a character code 0..255 (never a negative code).
    InputState.keyboardLastChar = s_message.lastChar = static_cast<uint8_t>(code);
}

int32_t IO_KeyboardStringLength()
{
    return s_textLength;
}

void IO_FrameTextChanged()
{
    InputState.text[IO_KEYBOARD_STRING_MAX] = 0;
    int32_t n = 0;
    while (n < IO_KEYBOARD_STRING_MAX && InputState.text[n] != 0)
        ++n;
    s_textLength = n;
    RenderFrameText();
}

int32_t IO_MessageLastKey()
{
    return s_message.lastKey;
}
int32_t IO_MessageLastButton()
{
    return s_message.lastButton;
}
void IO_ResetLastButton()
{
    InputState.mouseLastButton = s_message.lastButton = 0;
}

const char* IO_GetKeyboardString()
{
    return InputState.keyboardString;
}

void IO_SetKeyboardString(const char* text)
{
    int32_t n = 0;
    if (text)
    {
        const char* p = text;
        while (*p && n < IO_KEYBOARD_STRING_MAX)
            InputState.text[n++] = Utf8_Decode(&p);
    }
    s_textLength = n;
    InputState.text[n] = 0;
    CopyText(s_message.text, InputState.text);
    RenderFrameText();
}

int32_t IO_GetMouseButton(int device)
{
    return DeviceInRange(device) ? FrameButton(device) : 0;
}
void IO_SetMouseButton(int button, int device)
{
    if (ButtonInRange(button) && DeviceInRange(device)) FrameButton(device) = button;
}
int32_t IO_GetMouseLastButton(int device)
{
    return DeviceInRange(device) ? FrameLastButton(device) : 0;
}
void IO_SetMouseLastButton(int button, int device)
{
    if (ButtonInRange(button) && DeviceInRange(device)) FrameLastButton(device) = button;
}

bool IO_ButtonDown(int button, int device)
{
    return ButtonInRange(button) && DeviceInRange(device) &&
           InputState.buttonDown[ButtonIndex(button, device)];
}
bool IO_ButtonPressed(int button, int device)
{
    return ButtonInRange(button) && DeviceInRange(device) &&
           InputState.buttonPressed[ButtonIndex(button, device)];
}
bool IO_ButtonReleased(int button, int device)
{
    return ButtonInRange(button) && DeviceInRange(device) &&
           InputState.buttonReleased[ButtonIndex(button, device)];
}
bool IO_WheelUp(int device)
{
    return DeviceInRange(device) && InputState.wheelUp[device];
}
bool IO_WheelDown(int device)
{
    return DeviceInRange(device) && InputState.wheelDown[device];
}

int32_t IO_GetKeyMap(int key)
{
    if (!KeyInRange(key)) return key;
    EnsureKeyMap();
    return s_keyMap[key];
}
void IO_SetKeyMap(int key, int to)
{
    if (!KeyInRange(key)) return;
    EnsureKeyMap();
    s_keyMap[key] = to;
}
void IO_ResetKeyMap()
{
    s_keyMapReady = false;
    EnsureKeyMap();
}

// ---- Clearing ----------------------------------------------------------------------------------

void IO_ClearKey(int key)
{
    if (!KeyInRange(key)) return;
    InputState.keyDown[key] = InputState.keyPressed[key] = InputState.keyReleased[key] = 0;
    s_message.keyDown[key] = s_message.keyPressed[key] = s_message.keyReleased[key] = 0;
}

void IO_ClearKeyboard()
{
    InputState.keyboardLastKey = InputState.keyboardKey = 0;
    InputState.keyboardLastChar = 0;
    s_message.lastKey = s_message.currentKey = s_message.previousKey = 0;
    s_message.lastChar = 0;
    std::memset(InputState.keyDown, 0, sizeof InputState.keyDown);
    std::memset(InputState.keyPressed, 0, sizeof InputState.keyPressed);
    std::memset(InputState.keyReleased, 0, sizeof InputState.keyReleased);
    std::memset(s_message.keyDown, 0, sizeof s_message.keyDown);
    std::memset(s_message.keyPressed, 0, sizeof s_message.keyPressed);
    std::memset(s_message.keyReleased, 0, sizeof s_message.keyReleased);
}

void IO_ClearButton(int button, int device)
{
    if (!ButtonInRange(button) || !DeviceInRange(device)) return;
    const int i = ButtonIndex(button, device);
    InputState.buttonDown[i] = InputState.buttonPressed[i] = InputState.buttonReleased[i] = 0;
    if (device == 0)
        s_message.buttonDown[button - 1] = s_message.buttonPressed[button - 1] =
            s_message.buttonReleased[button - 1] = 0;
}

void IO_ClearMouseDevice(int device)
{
    if (!DeviceInRange(device)) return;
    FrameButton(device) = FrameLastButton(device) = 0;
    for (int32_t b = 1; b <= IO_BUTTON_COUNT; ++b)
    {
        const int i = ButtonIndex(b, device);
        InputState.buttonDown[i] = InputState.buttonPressed[i] = InputState.buttonReleased[i] = 0;
    }
    InputState.wheelUp[device] = InputState.wheelDown[device] = 0;
    if (device == 0) ClearMessageDevice0();
}

void IO_Clear()
{
    s_textLength = 0;
    InputState.text[0] = s_message.text[0] = 0;
    RenderFrameText();
    IO_ClearKeyboard();
    IO_ClearMouseDevice(0);
}

// ---- Start-up and shut-down ----------------------------------------------------------------------

void IO_Init()
{
    std::memset(IO_PointerPrevious, 0, sizeof IO_PointerPrevious);
    IO_Clear();
    IO_ResetKeyMap();
    if (IO_Services.recordingOpen) IO_Services.recordingOpen();
    if (IO_Services.virtualKeysCreate) IO_Services.virtualKeysCreate();
}

void IO_End()
{
    if (IO_Services.gamepadShutdown) IO_Services.gamepadShutdown();
    if (IO_Services.recordingClose) IO_Services.recordingClose();
    if (IO_Services.virtualKeysFree) IO_Services.virtualKeysFree();
}

void IO_StartupHook() {}

void IO_Reset()
{
    (void)s_servicesReady;
    InputState = InputStateRecord{};
    s_message = MessageBank{};
    s_textLength = 0;
    std::memset(IO_PointerCurrent, 0, sizeof IO_PointerCurrent);
    std::memset(IO_PointerPrevious, 0, sizeof IO_PointerPrevious);
    IO_ResetKeyMap();
    s_firstUpdate = true;
    DefaultServices();
}
