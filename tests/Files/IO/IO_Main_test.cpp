// The keyboard and mouse state: message intake, the once-per-step refresh, the current-key
// stack, the typed text, polled Shift keys, clearing and the accessors' ranges.
#include "Files/IO/IO_Main.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
// Shared by every test in the file, so SetUp sets it back to false before each one.
bool g_leftShift = false;
bool ShiftHeld(int key)
{
    return key == IO_VK_LSHIFT && g_leftShift;
}
// Returns false with both outputs unwritten, so no real cursor position gets into the tests.
bool NoCursor(int*, int*)
{
    return false;
}

struct InputStateTest : ::testing::Test
{
    void SetUp() override
    {
        IO_Reset();
        g_leftShift = false;
        IO_Services.keyHeld = ShiftHeld;
        IO_Services.cursorPosition = NoCursor;
        // Without this call, a test's first IO_Update would drop the messages sent before it, as
        // FirstRefreshStartsFromTheFrameBank shows with 'G'.
        IO_Update(); // past the first refresh, which takes the frame bank as the start
    }
    void TearDown() override { IO_Reset(); }

    static void Type(const std::vector<int>& codes)
    {
        for (int c : codes)
            IO_OnChar(c);
    }
    // Gives the stored units unmerged, so surrogate halves stay visible that IO_GetKeyboardString
    // would join or replace. The tests call it after IO_Update or IO_SetKeyboardString.
    static std::u32string Units()
    {
        return std::u32string(InputState.text, InputState.text + IO_KeyboardStringLength());
    }
};
} // namespace

TEST_F(InputStateTest, KeyDownAndUpBetweenStepsIsPressedAndReleasedButNotHeld)
{
    IO_OnKeyDown('A', false);
    IO_OnKeyUp('A');
    EXPECT_FALSE(IO_KeyPressed('A')) << "nothing reaches the game before the step";
    IO_Update();
    EXPECT_TRUE(IO_KeyPressed('A'));
    EXPECT_TRUE(IO_KeyReleased('A'));
    EXPECT_FALSE(IO_KeyDown('A'));
    // The last key outlives the release, while the current key has already dropped back to 0.
    EXPECT_EQ(IO_GetLastKey(), 'A');
    EXPECT_EQ(IO_GetCurrentKey(), 0);
    IO_Update();
    EXPECT_FALSE(IO_KeyPressed('A'));
    EXPECT_FALSE(IO_KeyReleased('A'));
}

TEST_F(InputStateTest, HeldKeyWithAutoRepeatIsPressedOnce)
{
    IO_OnKeyDown('W', false);
    IO_Update();
    EXPECT_TRUE(IO_KeyPressed('W'));
    EXPECT_TRUE(IO_KeyDown('W'));
    IO_OnKeyDown('W', true);
    // The held state has to suppress this press, since the message itself claims to be a fresh
    // one.
    IO_OnKeyDown('W', false); // a second down without the repeat bit while still down
    IO_Update();
    EXPECT_FALSE(IO_KeyPressed('W'));
    EXPECT_TRUE(IO_KeyDown('W'));
    EXPECT_EQ(IO_GetCurrentKey(), 'W');
}

// Buttons differ from keys here: a key tapped between steps reports both edges, but a button's
// release cancels its pending press.
TEST_F(InputStateTest, MouseButtonPressAndReleaseBetweenStepsGivesOnlyTheRelease)
{
    IO_OnMouseDown(1, 5, 6);
    IO_OnMouseUp(1, 7, 8);
    // The pointer table follows each message at once, so it already shows the release position 7
    // before any IO_Update.
    EXPECT_EQ(IO_PointerCurrent[0].state, 0);
    EXPECT_EQ(IO_PointerCurrent[0].x, 7);
    IO_Update();
    EXPECT_FALSE(IO_ButtonPressed(1, 0));
    EXPECT_TRUE(IO_ButtonReleased(1, 0));
    EXPECT_FALSE(IO_ButtonDown(1, 0));
    EXPECT_EQ(IO_GetMouseLastButton(0), 1);
    EXPECT_EQ(IO_GetMouseButton(0), 0);

    // A press seen in a step: pressed and held, then only held.
    IO_OnMouseDown(2, 0, 0);
    IO_Update();
    EXPECT_TRUE(IO_ButtonPressed(2, 0));
    EXPECT_TRUE(IO_ButtonDown(2, 0));
    EXPECT_EQ(IO_GetMouseButton(0), 2);
    IO_Update();
    EXPECT_FALSE(IO_ButtonPressed(2, 0));
    EXPECT_TRUE(IO_ButtonDown(2, 0));
}

TEST_F(InputStateTest, CurrentKeyFallsBackToTheKeyStillHeld)
{
    // Hold A, tap B: A is current again.
    IO_OnKeyDown('A', false);
    IO_OnKeyDown('B', false);
    IO_OnKeyUp('B');
    IO_Update();
    EXPECT_EQ(IO_GetCurrentKey(), 'A');
    EXPECT_EQ(IO_GetLastKey(), 'B');

    // Hold A, B auto-repeats, release B: B remembered itself, so no key is current.
    IO_OnKeyDown('B', false);
    IO_OnKeyDown('B', true);
    IO_OnKeyUp('B');
    IO_Update();
    // A is still held at this point. The fallback relies on the remembered key and does not look
    // for other held keys.
    EXPECT_EQ(IO_GetCurrentKey(), 0);

    // Releasing A while B is current leaves B.
    IO_OnKeyDown('B', false);
    IO_OnKeyUp('A');
    IO_Update();
    EXPECT_EQ(IO_GetCurrentKey(), 'B');
}

TEST_F(InputStateTest, TypedTextRules)
{
    // Traced: 'h' is stored, the first 8 removes it and the next two find nothing. Then 'i' is
    // stored, 9, 13 and 27 are dropped, and 127 is kept as an ordinary character.
    Type({'h', 8, 8, 8, 'i', 9, 13, 27, 127});
    EXPECT_EQ(IO_GetLastChar(), 0) << "not before the step";
    IO_Update();
    EXPECT_EQ(Units(), (std::u32string{'i', 127})) << "backspace on empty does nothing; controls dropped";
    EXPECT_EQ(IO_GetLastChar(), 127);
    EXPECT_EQ(std::string(IO_GetKeyboardString()), "i\x7f");

    // The 1024th character: the text restarts with its former last character.
    IO_Clear();
    for (int i = 0; i < 1022; ++i)
        IO_OnChar('a');
    IO_OnChar('b');
    // The length already counts the typed characters before the step, whereas IO_GetLastChar above
    // had to wait for IO_Update.
    EXPECT_EQ(IO_KeyboardStringLength(), 1023);
    // The text holds 1022 'a' plus 'b', which is 1023 units. 'c' no longer fits, so the text
    // becomes 'b' followed by 'c'.
    IO_OnChar('c');
    IO_Update();
    EXPECT_EQ(Units(), (std::u32string{'b', 'c'}));
    EXPECT_STREQ(InputState.keyboardString, "bc");

    // A character outside the basic plane arrives as two units and stays two units; the
    // text reads as its one UTF-8 character, and a lone unit reads as U+FFFD.
    IO_Clear();
    // 0xD83D and 0xDE00 pair up as U+1F600, the bytes F0 9F 98 80. The final 0xDC00 has no high
    // half before it and reads as EF BF BD.
    Type({'x', 0xD83D, 0xDE00, 0xDC00});
    IO_Update();
    EXPECT_EQ(Units(), (std::u32string{'x', 0xD83D, 0xDE00, 0xDC00}));
    EXPECT_EQ(std::string(IO_GetKeyboardString()), "x\xF0\x9F\x98\x80\xEF\xBF\xBD");
    // Backspace removes one unit, not one visible character. Here that unit is the lone 0xDC00, so
    // the pair before it stays whole.
    IO_OnChar(8);
    IO_Update();
    EXPECT_EQ(std::string(IO_GetKeyboardString()), "x\xF0\x9F\x98\x80");
}

TEST_F(InputStateTest, KeyboardStringSetterDecodesAndCapsAtTheLimit)
{
    IO_SetKeyboardString("\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(Units(), (std::u32string{0xE9, 't', 0xE9}));
    IO_OnChar('!');
    IO_Update();
    EXPECT_EQ(std::string(IO_GetKeyboardString()), "\xC3\xA9t\xC3\xA9!")
        << "the message bank has the text too";

    std::string long_(1030, 'z');
    // Text that is too long is cut at the limit here; it does not restart as typed text does.
    IO_SetKeyboardString(long_.c_str());
    EXPECT_EQ(IO_KeyboardStringLength(), IO_KEYBOARD_STRING_MAX);
    std::string wide;
    for (int i = 0; i < 1030; ++i) wide += "\xF0\x9F\x98\x80";
    IO_SetKeyboardString(wide.c_str());
    // The cap counts characters, not bytes: each one takes four bytes in UTF-8, hence the factor
    // 4.
    EXPECT_EQ(std::string(IO_GetKeyboardString()), wide.substr(0, 4 * IO_KEYBOARD_STRING_MAX));
    // The setter stores this character as a single unit, while the same character typed as
    // messages takes two.
    EXPECT_EQ(InputState.text[0], 0x1F600u);
    // Null is accepted and empties the text.
    IO_SetKeyboardString(nullptr);
    EXPECT_EQ(IO_KeyboardStringLength(), 0);
    EXPECT_STREQ(IO_GetKeyboardString(), "");
}

TEST_F(InputStateTest, ScriptWritesLastPastTheRefresh)
{
    Type({'a', 'b'});
    IO_OnKeyDown('K', false);
    IO_Update();
    // The setters the built-in variable rows use write both banks.
    IO_SetKeyboardString("");
    IO_SetLastKey(300);
    IO_SetLastChar('q');
    IO_Update();
    EXPECT_STREQ(IO_GetKeyboardString(), "");
    EXPECT_EQ(IO_KeyboardStringLength(), 0);
    EXPECT_EQ(IO_GetLastKey(), 300);
    EXPECT_EQ(IO_GetCurrentKey(), 0) << "setting the last key clears the current key";
    EXPECT_EQ(IO_GetLastChar(), 'q');
    // Typing continues from the emptied text. If only the frame bank had been emptied, "ab" would
    // come back in front of 'c'.
    IO_OnChar('c');
    IO_Update();
    EXPECT_STREQ(IO_GetKeyboardString(), "c");
}

// No key message is sent in this test: the press and release edges come from the polled answer
// changing between two steps.
TEST_F(InputStateTest, ShiftKeysArePolledEachStep)
{
    g_leftShift = true;
    IO_Update();
    EXPECT_TRUE(IO_KeyPressed(IO_VK_LSHIFT));
    EXPECT_TRUE(IO_KeyDown(IO_VK_LSHIFT));
    EXPECT_FALSE(IO_KeyDown(IO_VK_RSHIFT));
    IO_Update();
    EXPECT_FALSE(IO_KeyPressed(IO_VK_LSHIFT));
    EXPECT_TRUE(IO_KeyDown(IO_VK_LSHIFT));
    g_leftShift = false;
    IO_Update();
    EXPECT_TRUE(IO_KeyReleased(IO_VK_LSHIFT));
    EXPECT_FALSE(IO_KeyDown(IO_VK_LSHIFT));
    IO_Update();
    EXPECT_FALSE(IO_KeyReleased(IO_VK_LSHIFT));
}

TEST_F(InputStateTest, FocusChangeReleasesKeysAndButtonsWithoutReleaseEdges)
{
    IO_OnKeyDown('A', false);
    IO_OnMouseDown(1, 0, 0);
    IO_OnChar('t');
    IO_Update();
    // What the window does when the application loses or gains the focus.
    IO_ClearKeyboard();
    IO_ClearMouseDevice(0);
    EXPECT_FALSE(IO_KeyDown('A'));
    EXPECT_FALSE(IO_ButtonDown(1, 0));
    // The checks above read the state right after clearing. This refresh shows that the message
    // side was cleared too; otherwise 'A' and button 1 would come back as held.
    IO_Update();
    EXPECT_FALSE(IO_KeyDown('A'));
    EXPECT_FALSE(IO_KeyReleased('A'));
    EXPECT_FALSE(IO_ButtonDown(1, 0));
    EXPECT_FALSE(IO_ButtonReleased(1, 0));
    EXPECT_EQ(IO_GetMouseLastButton(0), 0);
    EXPECT_STREQ(IO_GetKeyboardString(), "t") << "the typed text stays";
}

TEST_F(InputStateTest, ClearingReachesTheRightDevicesAndBanks)
{
    IO_SetMouseButton(2, 4);
    IO_SetMouseLastButton(3, 4);
    // Buttons are stored three to a device, counted from 1, so button 2 of device 4 is at 4 * 3 +
    // 1 = 13. The array is written directly because IO_OnMouseDown takes no device.
    InputState.buttonDown[4 * 3 + 1] = 1;
    IO_OnChar('x');
    IO_OnKeyDown('Q', false);
    IO_OnMouseDown(3, 0, 0);
    IO_OnWheelDown();
    IO_Update();
    IO_Clear();
    IO_Update();
    EXPECT_EQ(IO_KeyboardStringLength(), 0);
    EXPECT_FALSE(IO_KeyDown('Q'));
    EXPECT_FALSE(IO_ButtonDown(3, 0));
    EXPECT_EQ(IO_GetMouseButton(0), 0);
    EXPECT_EQ(IO_GetMouseButton(4), 2) << "devices 1 to 9 are not touched";
    EXPECT_TRUE(IO_ButtonDown(2, 4));
    IO_ClearButton(2, 4);
    EXPECT_FALSE(IO_ButtonDown(2, 4));
    IO_ClearMouseDevice(4);
    EXPECT_EQ(IO_GetMouseButton(4), 0);
    EXPECT_EQ(IO_GetMouseLastButton(4), 0);

    IO_OnKeyDown('Z', false);
    // Clearing a key before the step also discards its pending press, so the refresh reports
    // neither held nor pressed.
    IO_ClearKey('Z');
    IO_Update();
    EXPECT_FALSE(IO_KeyDown('Z'));
    EXPECT_FALSE(IO_KeyPressed('Z'));
}

TEST_F(InputStateTest, KeyMapAndRanges)
{
    IO_SetKeyMap('A', 'B');
    IO_SetKeyMap('C', -5); // a mapping outside the key table is ignored
    IO_SetKeyMap('D', 999);
    EXPECT_EQ(IO_GetKeyMap('A'), 'B');
    // A key outside the table is returned unchanged.
    EXPECT_EQ(IO_GetKeyMap(300), 300);
    EXPECT_EQ(IO_GetKeyMap(-3), -3);
    // 'A' arrives as 'B'. The downs of 'C' and 'D' are dropped because their mapped keys are out
    // of range; if they fell back to their own codes, 'D' would end up as the current key instead
    // of 'B'.
    for (int key : std::vector<int>{'A', 'C', 'D', 256, -1, 100000})
        IO_OnKeyDown(key, false);
    IO_Update();
    EXPECT_TRUE(IO_KeyDown('B'));
    EXPECT_FALSE(IO_KeyDown('A'));
    EXPECT_EQ(IO_GetCurrentKey(), 'B');
    IO_ResetKeyMap();
    EXPECT_EQ(IO_GetKeyMap('A'), 'A');

    for (int bad : {-1, 256})
        EXPECT_FALSE(IO_KeyDown(bad) || IO_KeyPressed(bad) || IO_KeyReleased(bad));
    for (int device : {-1, 10})
    {
        EXPECT_EQ(IO_GetMouseButton(device), 0);
        EXPECT_FALSE(IO_ButtonDown(1, device) || IO_WheelUp(device) || IO_WheelDown(device));
        // Writes to a device outside 0 to 9 must do nothing, so there is no result to check.
        IO_SetMouseButton(1, device);
        IO_ClearMouseDevice(device);
    }
    // Button numbers run from 1 to 3; 4 and 0 leave the last button at 0.
    IO_OnMouseDown(4, 0, 0);
    IO_OnMouseDown(0, 0, 0);
    IO_Update();
    EXPECT_EQ(IO_GetMouseLastButton(0), 0);

    // mouse_button cannot be set to 0; the frame-only setters last until the next refresh.
    IO_SetMouseButton(2, 0);
    IO_SetMouseButton(0, 0);
    EXPECT_EQ(IO_GetMouseButton(0), 2);
    IO_SetCurrentKey(400);
    IO_SetCurrentKey(70);
    EXPECT_EQ(IO_GetCurrentKey(), 70);
    IO_Update();
    EXPECT_EQ(IO_GetMouseButton(0), 0);
    // 'B' was never released, so the refresh brings it back over the 70 set for the frame.
    EXPECT_EQ(IO_GetCurrentKey(), 'B');
    IO_SetLastKey(90);
    // 0x1E9 keeps only its low byte 0xE9, which is 233; read as a signed char it would be -23.
    IO_SetLastChar(0x1E9);
    IO_Update();
    EXPECT_EQ(IO_GetLastKey(), 90);
    EXPECT_EQ(IO_GetLastChar(), 0xE9) << "the low byte, never a negative code";
}

TEST_F(InputStateTest, WheelAndPointerPositions)
{
    EXPECT_TRUE(IO_OnWheelUp());
    IO_OnMouseMove(-3, 40);
    IO_Update();
    EXPECT_TRUE(IO_WheelUp(0));
    EXPECT_FALSE(IO_WheelDown(0));
    EXPECT_EQ(InputState.deviceX[0], -3);
    EXPECT_EQ(InputState.mouseWindowY, 40);
    EXPECT_EQ(IO_PointerCurrent[0].y, 40);
    IO_Update();
    // A wheel movement lasts for one step only.
    EXPECT_FALSE(IO_WheelUp(0));

    IO_OnMouseDown(1, 11, 12);
    EXPECT_EQ(IO_PointerCurrent[0].state, IO_POINTER_DOWN_STATE);
    IO_CopyPointerTable();
    EXPECT_EQ(IO_PointerPrevious[0].state, IO_POINTER_DOWN_STATE);
    EXPECT_EQ(IO_PointerPrevious[0].x, 11);
}

// Values set on the frame bank survive the first refresh, while a later refresh would overwrite
// them. The 'G' message sent before it is lost and has to be sent again.
TEST_F(InputStateTest, FirstRefreshStartsFromTheFrameBank)
{
    IO_Reset();
    IO_SetCurrentKey('F');
    IO_SetMouseLastButton(3, 0);
    IO_OnKeyDown('G', false);
    IO_Update();
    EXPECT_EQ(IO_GetCurrentKey(), 'F');
    EXPECT_EQ(IO_GetMouseLastButton(0), 3);
    EXPECT_FALSE(IO_KeyDown('G'));
    IO_OnKeyDown('G', false);
    IO_Update();
    EXPECT_EQ(IO_GetCurrentKey(), 'G');
}

TEST_F(InputStateTest, PlaybackReplacesTheRefreshAndRecordingSeesEveryStep)
{
    // Static so that the captureless lambda can reach it, and set to 0 below so that a repeated
    // run in the same process starts afresh.
    static int recorded = 0;
    recorded = 0;
    IO_Services.playbackFrame = [] { return true; };
    IO_Services.recordFrame = [] { ++recorded; };
    IO_OnKeyDown('P', false);
    IO_Update();
    EXPECT_FALSE(IO_KeyDown('P'));
    IO_Services.playbackFrame = [] { return false; };
    IO_Update();
    // The playback step left the message for 'P' pending, so the first normal refresh delivers it.
    EXPECT_TRUE(IO_KeyDown('P'));
    // One call came from the playback step and one from the normal step.
    EXPECT_EQ(recorded, 2);
}
