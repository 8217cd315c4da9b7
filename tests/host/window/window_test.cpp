// The window layer's translation of SDL events into window messages (no display needed: the
// events are made here).
#include "host/window/window.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
std::vector<hostwin::HostMessage> Translate(const SDL_Event& e)
{
    hostwin::HostMessage out[hostwin::HOST_MESSAGES_PER_EVENT];
    int n = hostwin::TranslateEvent(e, out, hostwin::HOST_MESSAGES_PER_EVENT);
    return std::vector<hostwin::HostMessage>(out, out + n);
}

SDL_Event Key(Uint32 type, SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod, Uint8 repeat = 0)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = type;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat;
    return e;
}

int16_t Low(WindowLParam v)
{
    return static_cast<int16_t>(v & 0xFFFF);
}
int16_t High(WindowLParam v)
{
    return static_cast<int16_t>((v >> 16) & 0xFFFF);
}
} // namespace

TEST(WindowMessages, KeysBecomeVirtualKeyMessagesWithTheirKeyData)
{
    // Right Alt: a system key, extended.
    auto m = Translate(Key(SDL_KEYDOWN, SDL_SCANCODE_RALT, SDLK_RALT, KMOD_RALT));
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].message, WM_SYSKEYDOWN);
    EXPECT_EQ(m[0].wparam, static_cast<WindowWParam>(VK_MENU));
    EXPECT_TRUE(m[0].lparam & KEYDATA_EXTENDED);
    EXPECT_FALSE(m[0].lparam & KEYDATA_REPEAT);

    // A held letter repeats with bit 30; its release has bits 30 and 31.
    m = Translate(Key(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a, KMOD_NONE, 1));
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].message, WM_KEYDOWN);
    EXPECT_EQ(m[0].wparam, static_cast<WindowWParam>('A'));
    EXPECT_TRUE(m[0].lparam & KEYDATA_REPEAT);
    m = Translate(Key(SDL_KEYUP, SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_NONE));
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].message, WM_KEYUP);
    EXPECT_EQ(m[0].wparam, static_cast<WindowWParam>(VK_CONTROL));
    EXPECT_FALSE(m[0].lparam & KEYDATA_EXTENDED);
    EXPECT_TRUE(m[0].lparam & KEYDATA_RELEASE);
    EXPECT_TRUE(m[0].lparam & KEYDATA_REPEAT);

    // Backspace also types its character; Alt+Enter types a system character.
    m = Translate(Key(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE));
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[1].message, WM_CHAR);
    EXPECT_EQ(m[1].wparam, 8u);
    m = Translate(Key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT));
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].message, WM_SYSKEYDOWN);
    EXPECT_EQ(m[1].message, WM_SYSCHAR);
    EXPECT_EQ(m[1].wparam, static_cast<WindowWParam>(VK_RETURN));

    EXPECT_TRUE(Translate(Key(SDL_KEYDOWN, SDL_SCANCODE_UNKNOWN, SDLK_UNKNOWN, KMOD_NONE)).empty());
}

TEST(WindowMessages, VirtualKeyTable)
{
    struct Case
    {
        SDL_Scancode scancode;
        SDL_Keycode sym;
        bool numLock;
        int vk;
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
    };
    for (const Case& c : cases)
    {
        bool extended = !c.extended;
        EXPECT_EQ(hostwin::KeyToVirtualKey(c.scancode, c.sym, c.numLock, &extended), c.vk) << c.scancode;
        EXPECT_EQ(extended, c.extended) << c.scancode;
    }
}

TEST(WindowMessages, TextBecomesUtf16Units)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_TEXTINPUT;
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
    e.text.text[sizeof e.text.text - 1] = '\0';
    EXPECT_EQ(Translate(e).size(), sizeof e.text.text - 1);
}

TEST(WindowMessages, MousePositionsAreSigned16BitHalves)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_RIGHT;
    e.button.x = -12;
    e.button.y = 70000;
    auto m = Translate(e);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].message, WM_RBUTTONDOWN);
    EXPECT_EQ(Low(m[0].lparam), -12);
    EXPECT_EQ(High(m[0].lparam), 32767) << "held at the 16-bit range";

    std::memset(&e, 0, sizeof e);
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = -2;
    m = Translate(e);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].message, WM_MOUSEWHEEL);
    EXPECT_EQ(static_cast<int16_t>((m[0].wparam >> 16) & 0xFFFF), -240);
    e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED; // the system's natural scrolling: turned back
    m = Translate(e);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(static_cast<int16_t>((m[0].wparam >> 16) & 0xFFFF), 240);
    e.wheel.y = 0;
    e.wheel.x = 1;
    EXPECT_TRUE(Translate(e).empty());
}

TEST(WindowMessages, WindowEvents)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    auto m = Translate(e);
    ASSERT_EQ(m.size(), 4u);
    EXPECT_EQ(m[1].message, WM_ACTIVATE);
    EXPECT_EQ(m[1].wparam, static_cast<WindowWParam>(WA_INACTIVE));
    EXPECT_EQ(m[2].message, WM_ACTIVATEAPP);
    EXPECT_EQ(m[3].message, WM_KILLFOCUS);

    e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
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
    EXPECT_EQ(hostwin::TranslateEvent(e, two, 2), 2);
}
