// The bindings' entries in section "keyconfig" of config.ini with the default layout, and the
// writer of that section's 35 entries: shared by the input object's start-up, which reads and
// writes them back, and its options handling, which restores the defaults and saves.
#pragma once

#include "game/runtime/Game_Runtime.h"
#include "game/shapes/InputActions.h"

// One action slot's entries: key code, key text, and their defaults.
struct InputTaskKeySlot
{
    const char* keyCode;
    const char* keyText;
    int defaultCode;
    const char* defaultText;
};

// Slots 0 to 12: the four directions, then the buttons 00 to 08.
inline constexpr InputTaskKeySlot INPUT_TASK_KEYS[GAME_INPUT_ACTION_COUNT] = {
    {"kup", "kupc", 38, " "}, {"kdo", "kdoc", 40, " "}, {"kri", "kric", 39, " "}, {"kle", "klec", 37, " "},
    {"k00", "k00c", 90, "z"}, {"k01", "k01c", 88, "x"}, {"k02", "k02c", 65, "a"}, {"k03", "k03c", 83, "s"},
    {"k04", "k04c", 27, " "}, {"k05", "k05c", 90, "z"}, {"k06", "k06c", 88, "x"}, {"k07", "k07c", 87, "w"},
    {"k08", "k08c", 81, "q"},
};

// The pad button entries of slots 4 to 12 with their defaults elsewhere and on the console.
struct InputTaskPadSlot
{
    const char* key;
    int desktop;
    int console;
};
constexpr int INPUT_TASK_PAD_COUNT = GAME_INPUT_ACTION_COUNT - GAME_ACTION_FIRST_BUTTON;
inline constexpr InputTaskPadSlot INPUT_TASK_PADS[INPUT_TASK_PAD_COUNT] = {
    {"b00", 32769, 32769}, {"b01", 32770, 32770}, {"b02", 32771, 32771},
    {"b03", 32772, 32772}, {"b04", 32778, 32778}, {"b05", 32769, 32770},
    {"b06", 32770, 32769}, {"b07", -1, 32773},    {"b08", -1, 32774},
};

// Writes the live bindings (`button`, `key`, `keychar`) into section "keyconfig" of the open
// ini file: the nine pad entries, the thirteen key codes, then the thirteen key texts.
void InputTask_WriteKeyConfig(CInstance* self, CInstance* other);

// The options screen's part of the input object's step (opening, working copies, capture
// arming, saving, the default layout, the gameplay set held at 0).
void InputTask_OptionsScreen(CInstance* self, CInstance* other);
