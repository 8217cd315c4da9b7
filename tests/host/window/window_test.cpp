// The window layer's translation of SDL events into window messages (no display needed: the
// events are made here).
#include "host/window/window.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// Runs one event through TranslateEvent with a buffer of HOST_MESSAGES_PER_EVENT messages and
// keeps only the ones it reports as written. An event that yields no message therefore comes back
// as an empty vector, which several tests check for.
std::vector<hostwin::HostMessage> Translate(const SDL_Event& e)
{
    hostwin::HostMessage out[hostwin::HOST_MESSAGES_PER_EVENT];
    int n = hostwin::TranslateEvent(e, out, hostwin::HOST_MESSAGES_PER_EVENT);
    return std::vector<hostwin::HostMessage>(out, out + n);
}

// Builds a key event as SDL would deliver it. The type says whether the key goes down or comes up,
// the scancode is its place on the keyboard and the sym is what the layout makes of it. A repeat
// of 0 is a first press.
SDL_Event Key(Uint32 type, SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod, Uint8 repeat = 0)
{
    SDL_Event e;
    // SDL_Event is a union that starts out indeterminate here. Zeroing it gives the members no
    // test sets, such as the window id, a fixed value.
    std::memset(&e, 0, sizeof e);
    e.type = type;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat;
    return e;
}

// The low half of a packed position. The cast to 16 bits brings the sign back: 0xFFF4 reads as
// -12, where the bare mask would give 65524.
int16_t Low(WindowLParam v)
{
    return static_cast<int16_t>(v & 0xFFFF);
}
// The high half, shifted down before the same signed cast. Positions carry y here and sizes carry
// the height.
int16_t High(WindowLParam v)
{
    return static_cast<int16_t>((v >> 16) & 0xFFFF);
}
} // namespace

// Follows key events to their messages, from the choice of plain or system message to the flag
// bits in lparam and the character messages that some keys add.
TEST(WindowMessages, KeysBecomeVirtualKeyMessagesWithTheirKeyData)
{
    // Right Alt: a system key, extended.
    auto m = Translate(Key(SDL_KEYDOWN, SDL_SCANCODE_RALT, SDLK_RALT, KMOD_RALT));
    // The count is asserted, not just expected, because the lines after it index into the vector.
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].message, WM_SYSKEYDOWN);
    EXPECT_EQ(m[0].wparam, static_cast<WindowWParam>(VK_MENU));
    // Both Alt keys give VK_MENU, so the extended bit is what tells the right one from the left.
    EXPECT_TRUE(m[0].lparam & KEYDATA_EXTENDED);
    EXPECT_FALSE(m[0].lparam & KEYDATA_REPEAT);

    // A held letter repeats with bit 30; its release has bits 30 and 31.
    m = Translate(Key(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a, KMOD_NONE, 1));
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].message, WM_KEYDOWN);
    // Virtual key codes of letters are the capitals, so the lower-case sym SDLK_a has to arrive as
    // 'A' even without Shift.
    EXPECT_EQ(m[0].wparam, static_cast<WindowWParam>('A'));
    EXPECT_TRUE(m[0].lparam & KEYDATA_REPEAT);
    m = Translate(Key(SDL_KEYUP, SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_NONE));
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].message, WM_KEYUP);
    EXPECT_EQ(m[0].wparam, static_cast<WindowWParam>(VK_CONTROL));
    EXPECT_FALSE(m[0].lparam & KEYDATA_EXTENDED);
    EXPECT_TRUE(m[0].lparam & KEYDATA_RELEASE);
    // The event's own repeat field is 0 here, yet the bit is set: for a release it says that the
    // key was down before.
    EXPECT_TRUE(m[0].lparam & KEYDATA_REPEAT);

    // Backspace also types its character; Alt+Enter types a system character.
    m = Translate(Key(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE));
    // The key message comes first and its character second, so m[1] below is the character.
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[1].message, WM_CHAR);
    EXPECT_EQ(m[1].wparam, 8u);
    // The Alt state in mod turns Return into a system key, although the key pressed is not Alt
    // itself. Both of its messages change to their system forms.
    m = Translate(Key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT));
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].message, WM_SYSKEYDOWN);
    EXPECT_EQ(m[1].message, WM_SYSCHAR);
    EXPECT_EQ(m[1].wparam, static_cast<WindowWParam>(VK_RETURN));

    // A key with neither a known place nor a sym gives no message at all, not a message with key
    // code 0.
    EXPECT_TRUE(Translate(Key(SDL_KEYDOWN, SDL_SCANCODE_UNKNOWN, SDLK_UNKNOWN, KMOD_NONE)).empty());
}

// Calls KeyToVirtualKey directly, without an event. Each row pairs a place on the keyboard and the
// layout's sym with the expected key code, so the rows show which of the two wins when they
// disagree.
TEST(WindowMessages, VirtualKeyTable)
{
    struct Case
    {
        SDL_Scancode scancode;
        SDL_Keycode sym;
        // Matters to the keypad rows: KP_7 gives VK_NUMPAD0 + 7 with Num Lock on and VK_HOME with
        // it off.
        bool numLock;
        // 0 stands for no key.
        int vk;
        // Tells apart keys that share a code. VK_RETURN is extended from the keypad and not from
        // the main block, while VK_HOME is extended from the separate block and not from the
        // keypad.
        bool extended;
    } cases[] = {
        {SDL_SCANCODE_F1, SDLK_F1, false, 112, false},
        {SDL_SCANCODE_F12, SDLK_F12, false, 123, false},
        {SDL_SCANCODE_F13, SDLK_F13, false, 124, false},
        {SDL_SCANCODE_1, SDLK_1, false, '1', false},
        {SDL_SCANCODE_LEFT, SDLK_LEFT, false, VK_LEFT, true},
        {SDL_SCANCODE_RCTRL, SDLK_RCTRL, false, VK_CONTROL, true},
        {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, false, VK_RETURN, true},
        {SDL_SCANCODE_KP_7, SDLK_KP_7, true, VK_NUMPAD0 + 7, false},
        {SDL_SCANCODE_KP_7, SDLK_KP_7, false, VK_HOME, false},
        {SDL_SCANCODE_KP_0, SDLK_KP_0, true, VK_NUMPAD0, false},
        {SDL_SCANCODE_KP_9, SDLK_KP_9, true, VK_NUMPAD0 + 9, false},
        {SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON, false, VK_OEM_1, false},
        // A letter follows the layout: the key that types 'q' is Q wherever it lies.
        {SDL_SCANCODE_A, SDLK_q, false, 'Q', false},
        // A letter or digit key whose layout types something else keeps its place's key.
        {SDL_SCANCODE_Q, 0xE9, false, 'Q', false},
        {SDL_SCANCODE_Z, 0xF6, false, 'Z', false},
        {SDL_SCANCODE_1, '&', false, '1', false},
        {SDL_SCANCODE_9, 0xE7, false, '9', false},
        {SDL_SCANCODE_F24, SDLK_F24, false, 135, false},
        // Punctuation follows the character the key types.
        {SDL_SCANCODE_EQUALS, '=', false, VK_OEM_PLUS, false},
        {SDL_SCANCODE_COMMA, ',', false, VK_OEM_COMMA, false},
        {SDL_SCANCODE_MINUS, '-', false, VK_OEM_MINUS, false},
        {SDL_SCANCODE_PERIOD, '.', false, VK_OEM_PERIOD, false},
        {SDL_SCANCODE_SLASH, '/', false, VK_OEM_2, false},
        {SDL_SCANCODE_GRAVE, '`', false, VK_OEM_3, false},
        {SDL_SCANCODE_LEFTBRACKET, '[', false, VK_OEM_4, false},
        {SDL_SCANCODE_BACKSLASH, '\\', false, VK_OEM_5, false},
        {SDL_SCANCODE_RIGHTBRACKET, ']', false, VK_OEM_6, false},
        {SDL_SCANCODE_APOSTROPHE, '\'', false, VK_OEM_7, false},
        {SDL_SCANCODE_SLASH, '-', false, VK_OEM_MINUS, false},
        // Keys whose layout types a character outside those: their place decides.
        {SDL_SCANCODE_0, 0xE0, false, '0', false},
        {SDL_SCANCODE_MINUS, 0xDF, false, VK_OEM_MINUS, false},
        {SDL_SCANCODE_EQUALS, 0xB4, false, VK_OEM_PLUS, false},
        {SDL_SCANCODE_LEFTBRACKET, 0xFC, false, VK_OEM_4, false},
        {SDL_SCANCODE_RIGHTBRACKET, '+', false, VK_OEM_6, false},
        {SDL_SCANCODE_BACKSLASH, '#', false, VK_OEM_5, false},
        {SDL_SCANCODE_NONUSHASH, '#', false, VK_OEM_5, false},
        {SDL_SCANCODE_SEMICOLON, 0xF6, false, VK_OEM_1, false},
        {SDL_SCANCODE_APOSTROPHE, 0xE4, false, VK_OEM_7, false},
        {SDL_SCANCODE_GRAVE, '^', false, VK_OEM_3, false},
        {SDL_SCANCODE_COMMA, 0xE8, false, VK_OEM_COMMA, false},
        {SDL_SCANCODE_PERIOD, ':', false, VK_OEM_PERIOD, false},
        {SDL_SCANCODE_SLASH, '!', false, VK_OEM_2, false},
        {SDL_SCANCODE_NONUSBACKSLASH, '<', false, VK_OEM_102, false},
        // The keys of the main block that no layout moves.
        {SDL_SCANCODE_RETURN, SDLK_RETURN, false, VK_RETURN, false},
        {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, false, VK_ESCAPE, false},
        {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, false, VK_BACK, false},
        {SDL_SCANCODE_TAB, SDLK_TAB, false, VK_TAB, false},
        {SDL_SCANCODE_SPACE, SDLK_SPACE, false, VK_SPACE, false},
        {SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, false, VK_CAPITAL, false},
        {SDL_SCANCODE_SCROLLLOCK, SDLK_SCROLLLOCK, false, VK_SCROLL, false},
        {SDL_SCANCODE_PAUSE, SDLK_PAUSE, false, VK_PAUSE, false},
        {SDL_SCANCODE_KP_MULTIPLY, SDLK_KP_MULTIPLY, false, VK_MULTIPLY, false},
        {SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, false, VK_SUBTRACT, false},
        {SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, false, VK_ADD, false},
        {SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, false, VK_SHIFT, false},
        {SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, false, VK_SHIFT, false},
        {SDL_SCANCODE_LCTRL, SDLK_LCTRL, false, VK_CONTROL, false},
        {SDL_SCANCODE_LALT, SDLK_LALT, false, VK_MENU, false},
        // The extended keys.
        {SDL_SCANCODE_RALT, SDLK_RALT, false, VK_MENU, true},
        {SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, false, VK_SNAPSHOT, true},
        {SDL_SCANCODE_INSERT, SDLK_INSERT, false, VK_INSERT, true},
        {SDL_SCANCODE_HOME, SDLK_HOME, false, VK_HOME, true},
        {SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, false, VK_PRIOR, true},
        {SDL_SCANCODE_DELETE, SDLK_DELETE, false, VK_DELETE, true},
        {SDL_SCANCODE_END, SDLK_END, false, VK_END, true},
        {SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, false, VK_NEXT, true},
        {SDL_SCANCODE_RIGHT, SDLK_RIGHT, false, VK_RIGHT, true},
        {SDL_SCANCODE_DOWN, SDLK_DOWN, false, VK_DOWN, true},
        {SDL_SCANCODE_UP, SDLK_UP, false, VK_UP, true},
        {SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR, false, VK_NUMLOCK, true},
        {SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE, false, VK_DIVIDE, true},
        {SDL_SCANCODE_LGUI, SDLK_LGUI, false, VK_LWIN, true},
        {SDL_SCANCODE_RGUI, SDLK_RGUI, false, VK_RWIN, true},
        {SDL_SCANCODE_APPLICATION, SDLK_APPLICATION, false, VK_APPS, true},
        // The keypad with Num Lock off: its navigation keys, not extended (unlike the
        // separate block), and 5 gives the clear key.
        {SDL_SCANCODE_KP_1, SDLK_KP_1, false, VK_END, false},
        {SDL_SCANCODE_KP_2, SDLK_KP_2, false, VK_DOWN, false},
        {SDL_SCANCODE_KP_3, SDLK_KP_3, false, VK_NEXT, false},
        {SDL_SCANCODE_KP_4, SDLK_KP_4, false, VK_LEFT, false},
        {SDL_SCANCODE_KP_5, SDLK_KP_5, false, 0x0C, false},
        {SDL_SCANCODE_KP_6, SDLK_KP_6, false, VK_RIGHT, false},
        {SDL_SCANCODE_KP_8, SDLK_KP_8, false, VK_UP, false},
        {SDL_SCANCODE_KP_9, SDLK_KP_9, false, VK_PRIOR, false},
        {SDL_SCANCODE_KP_0, SDLK_KP_0, false, VK_INSERT, false},
        {SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, false, VK_DELETE, false},
        {SDL_SCANCODE_KP_1, SDLK_KP_1, true, VK_NUMPAD0 + 1, false},
        {SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, true, VK_DECIMAL, false},
        // A key this layer does not know gives no key.
        {SDL_SCANCODE_MUTE, SDLK_MUTE, false, 0, false},
    };
    for (const Case& c : cases)
    {
        // Starts as the opposite of the expected flag, so a call that leaves the flag unwritten
        // fails whichever value the row expects.
        bool extended = !c.extended;
        EXPECT_EQ(hostwin::KeyToVirtualKey(c.scancode, c.sym, c.numLock, &extended), c.vk) << c.scancode;
        EXPECT_EQ(extended, c.extended) << c.scancode;
    }
}

// UTF-8 text becomes one character message per UTF-16 unit, so one character can take two
// messages.
TEST(WindowMessages, TextBecomesUtf16Units)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_TEXTINPUT;
    // Four cases in one string: one byte, two bytes (U+00E9), four bytes (U+1F600) and a byte that
    // is not UTF-8. For the third, 0x1F600 less 0x10000 is 0xF600; its upper ten bits 0x3D give
    // 0xD83D and its lower ten 0x200 give 0xDE00.
    std::strcpy(e.text.text, "a\xC3\xA9\xF0\x9F\x98\x80\xFF");
    auto m = Translate(e);
    std::vector<WindowWParam> units;
    for (auto& x : m)
    {
        EXPECT_EQ(x.message, WM_CHAR);
        units.push_back(x.wparam);
    }
    EXPECT_EQ(units, (std::vector<WindowWParam>{'a', 0xE9, 0xD83D, 0xDE00, 0xFFFD}));

    // A full text field of one-byte characters fits in one event's messages.
    std::memset(e.text.text, 'x', sizeof e.text.text - 1);
    // The text field ends with a zero byte, so its fullest content is one less than its size. If
    // HOST_MESSAGES_PER_EVENT were smaller than that, the count below would come out short.
    e.text.text[sizeof e.text.text - 1] = '\0';
    EXPECT_EQ(Translate(e).size(), sizeof e.text.text - 1);
}

// Positions outside the window are legal in mouse messages, so each half has to keep its sign and
// must not wrap. The wheel's delta, in the high half of wparam, is read the same way.
TEST(WindowMessages, MousePositionsAreSigned16BitHalves)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_RIGHT;
    e.button.x = -12;
    // Too large for 16 bits. Cutting it to its low half would give 70000 - 65536 = 4464, a
    // believable but wrong position, so the translation has to stop at 32767.
    e.button.y = 70000;
    auto m = Translate(e);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].message, WM_RBUTTONDOWN);
    EXPECT_EQ(Low(m[0].lparam), -12);
    EXPECT_EQ(High(m[0].lparam), 32767) << "held at the 16-bit range";

    // The wheel's fields share the union's memory with the button's, so the old values are cleared
    // before the event changes its type.
    std::memset(&e, 0, sizeof e);
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = -2;
    m = Translate(e);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].message, WM_MOUSEWHEEL);
    // One wheel click counts 120, so two clicks towards the user make -240.
    EXPECT_EQ(static_cast<int16_t>((m[0].wparam >> 16) & 0xFFFF), -240);
    e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED; // the system's natural scrolling: turned back
    m = Translate(e);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(static_cast<int16_t>((m[0].wparam >> 16) & 0xFFFF), 240);
    e.wheel.y = 0;
    e.wheel.x = 1;
    // A turn that is only sideways has no vertical delta and gives no message, not one with a
    // delta of 0.
    EXPECT_TRUE(Translate(e).empty());
}

// One SDL window event can stand for several window messages, and their order is part of what is
// checked.
TEST(WindowMessages, WindowEvents)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    auto m = Translate(e);
    // Losing the focus gives four messages. The deactivation of the window comes before that of
    // the application, and the loss of keyboard focus comes last.
    ASSERT_EQ(m.size(), 4u);
    EXPECT_EQ(m[1].message, WM_ACTIVATE);
    EXPECT_EQ(m[1].wparam, static_cast<WindowWParam>(WA_INACTIVE));
    EXPECT_EQ(m[2].message, WM_ACTIVATEAPP);
    EXPECT_EQ(m[3].message, WM_KILLFOCUS);

    e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    // The width goes into the low half of lparam and the height into the high half: 300 by 200
    // packs to 0x00C8012C.
    e.window.data1 = 300;
    e.window.data2 = 200;
    m = Translate(e);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].message, WM_SIZE);
    EXPECT_EQ(m[0].wparam, static_cast<WindowWParam>(SIZE_RESTORED));
    EXPECT_EQ(Low(m[0].lparam), 300);
    EXPECT_EQ(High(m[0].lparam), 200);

    e.window.event = SDL_WINDOWEVENT_CLOSE;
    m = Translate(e);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].message, WM_CLOSE);

    // A small output takes what fits.
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    hostwin::HostMessage two[2];
    // The event gives at least two messages and the buffer holds two. The result is the number
    // written, so it can be used as a length, as Translate does.
    EXPECT_EQ(hostwin::TranslateEvent(e, two, 2), 2);
}

// Checks that a move reports the buttons held during it, as flags in wparam, along with a position
// that may be negative.
TEST(WindowMessages, MouseMotionCarriesTheHeldButtons)
{
    struct Case
    {
        // SDL's mask and the message's flags number the buttons differently: right is 0x4 in SDL
        // and 0x2 in the message, middle 0x2 and 0x10. The bits have to be mapped one by one,
        // which the row with all three (0x1 + 0x2 + 0x10 = 0x13) shows.
        Uint32 state;
        WindowWParam held;
    } cases[] = {
        {0, 0},
        {SDL_BUTTON_LMASK, 0x1},
        {SDL_BUTTON_RMASK, 0x2},
        {SDL_BUTTON_MMASK, 0x10},
        {SDL_BUTTON_LMASK | SDL_BUTTON_RMASK | SDL_BUTTON_MMASK, 0x13},
        {SDL_BUTTON_X1MASK, 0}, // the side buttons are not part of a move's flags
    };
    for (const Case& c : cases)
    {
        SDL_Event e;
        std::memset(&e, 0, sizeof e);
        e.type = SDL_MOUSEMOTION;
        e.motion.state = c.state;
        e.motion.x = 41;
        e.motion.y = -7;
        auto m = Translate(e);
        ASSERT_EQ(m.size(), 1u) << c.state;
        EXPECT_EQ(m[0].message, WM_MOUSEMOVE);
        EXPECT_EQ(m[0].wparam, c.held) << c.state;
        EXPECT_EQ(Low(m[0].lparam), 41);
        EXPECT_EQ(High(m[0].lparam), -7);
    }
}

// Covers which buttons have messages and what happens when the wheel's delta leaves the 16-bit
// range.
TEST(WindowMessages, MouseButtonsAndWheelLimits)
{
    struct Case
    {
        Uint32 type;
        Uint8 button;
        uint32_t message; // 0: no message
    } cases[] = {
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, WM_LBUTTONDOWN},
        {SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, WM_LBUTTONUP},
        {SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, WM_RBUTTONUP},
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, WM_MBUTTONDOWN},
        {SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, WM_MBUTTONUP},
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 0},
        {SDL_MOUSEBUTTONUP, SDL_BUTTON_X2, 0},
    };
    for (const Case& c : cases)
    {
        SDL_Event e;
        std::memset(&e, 0, sizeof e);
        e.type = c.type;
        e.button.button = c.button;
        e.button.x = 5;
        e.button.y = 6;
        auto m = Translate(e);
        // The side buttons have no message here, so an empty result is the pass, and there is no
        // m[0] to look at.
        if (c.message == 0)
        {
            EXPECT_TRUE(m.empty()) << int(c.button);
            continue;
        }
        ASSERT_EQ(m.size(), 1u) << int(c.button);
        EXPECT_EQ(m[0].message, c.message) << int(c.button);
        EXPECT_EQ(Low(m[0].lparam), 5);
        EXPECT_EQ(High(m[0].lparam), 6);
    }

    // A wheel turn too large for the 16-bit delta is held at its ends.
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_MOUSEWHEEL;
    // At 120 a click, 300 clicks would be 36000 and are held at 32767. 273 clicks make 32760, the
    // largest whole number of clicks that still fits, and must come through unchanged.
    for (auto [clicks, delta] : {std::pair{300, 32767}, std::pair{-300, -32768}, std::pair{273, 32760}})
    {
        e.wheel.y = clicks;
        auto m = Translate(e);
        ASSERT_EQ(m.size(), 1u) << clicks;
        EXPECT_EQ(static_cast<int16_t>((m[0].wparam >> 16) & 0xFFFF), delta) << clicks;
        // The low half would hold button flags; with nothing held it stays 0, also when the delta
        // is negative and its sign could have spread.
        EXPECT_EQ(m[0].wparam & 0xFFFF, 0u) << clicks;
    }
}

// Events that carry no input: devices coming and going, the window's state, and two events that
// must give nothing.
TEST(WindowMessages, DeviceAndWindowStateEvents)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    // The conversions give both list elements the type of SDL_Event::type, which the loop variable
    // then assigns.
    for (Uint32 type : {Uint32(SDL_JOYDEVICEADDED), Uint32(SDL_JOYDEVICEREMOVED)})
    {
        e.type = type;
        auto m = Translate(e);
        ASSERT_EQ(m.size(), 1u) << type;
        EXPECT_EQ(m[0].message, WM_DEVICECHANGE);
        EXPECT_EQ(m[0].wparam, 7u); // a device set changed
        EXPECT_EQ(m[0].lparam, 0);
    }

    std::memset(&e, 0, sizeof e);
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_MINIMIZED;
    auto m = Translate(e);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].message, WM_SIZE);
    EXPECT_EQ(m[0].wparam, static_cast<WindowWParam>(SIZE_MINIMIZED));
    // A minimised window reports a size of 0 by 0.
    EXPECT_EQ(m[0].lparam, 0);

    // Restored from minimised: a size message, of no size when the window is not ours.
    e.window.event = SDL_WINDOWEVENT_RESTORED;
    // Set to show that they are not what is reported: the window id is 0, and lparam stays 0 in
    // spite of them.
    e.window.data1 = 640;
    e.window.data2 = 480;
    m = Translate(e);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].message, WM_SIZE);
    EXPECT_EQ(m[0].wparam, static_cast<WindowWParam>(SIZE_RESTORED));
    EXPECT_EQ(m[0].lparam, 0);

    // A move of the window and a controller button have no message in this layer, so both must
    // come back empty.
    e.window.event = SDL_WINDOWEVENT_MOVED;
    EXPECT_TRUE(Translate(e).empty());
    e.type = SDL_CONTROLLERBUTTONDOWN;
    EXPECT_TRUE(Translate(e).empty());
}

// Checks how many replacement characters a bad sequence gives and where decoding goes on. The
// trailing 'x' in most rows must survive, which shows that the bad bytes did not swallow the next
// good one.
TEST(WindowMessages, MalformedTextBecomesReplacementCharacters)
{
    struct Case
    {
        // The letter after the escapes is an 'x' for a reason: a hex escape runs on over all
        // following hex digits, so an 'a' there would become part of the byte.
        const char* text;
        // A sequence with a possible lead byte gives one replacement for all of its bytes (E0 80
        // 80), while a byte that can never lead gives one for itself and one for each continuation
        // byte after it (FF BF BF gives three).
        std::vector<WindowWParam> units;
    } cases[] = {
        {"\x80x", {0xFFFD, 'x'}},                  // a lone continuation byte
        {"\xC0\xAFx", {0xFFFD, 0xFFFD, 'x'}},      // an overlong two-byte lead
        {"\xE0\x80\x80x", {0xFFFD, 'x'}},          // an overlong three-byte form
        {"\xED\xA0\x80x", {0xFFFD, 'x'}},          // a surrogate half
        {"\xF4\x90\x80\x80x", {0xFFFD, 'x'}},      // past the last code point
        {"\xE2\x82x", {0xFFFD, 'x'}},              // cut short
        {"\xF4\x8F\xBF\xBF", {0xDBFF, 0xDFFF}},    // the last code point
        // Bytes that never begin a sequence, even with continuation bytes after them.
        {"\xF5\x80\x80\x80x", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 'x'}},
        {"\xF8\x88\x80x", {0xFFFD, 0xFFFD, 0xFFFD, 'x'}},
        {"\xFF\xBF\xBFx", {0xFFFD, 0xFFFD, 0xFFFD, 'x'}},
    };
    for (const Case& c : cases)
    {
        SDL_Event e;
        std::memset(&e, 0, sizeof e);
        e.type = SDL_TEXTINPUT;
        std::strcpy(e.text.text, c.text);
        std::vector<WindowWParam> units;
        // The temporary vector lives until the loop ends, since the range declaration binds to it
        // directly.
        for (auto& x : Translate(e))
        {
            EXPECT_EQ(x.message, WM_CHAR);
            units.push_back(x.wparam);
        }
        EXPECT_EQ(units, c.units) << c.text;
    }
}
