// Function_Interaction: the built-ins that talk to the player outside the event flow: direct
// keyboard and mouse queries and clears, the splash and show family of older games, the
// dialog and high-score names, and the names that exist only so that old games still run.
#pragma once

#include <cstdint>
#include <string>

struct ScriptValue;
class CInstance;

// The registration of the "Interaction.." group: the dialog caption, then every name in its
// fixed order (the joystick names outside camera mode, the system-keyboard and gesture names
// in camera mode).
void Function_Interaction_Register();

// Key 0: no key 0..255 held; key 1: any of them held; 2..255: that key held; else false.
bool IO_KeyCheckDown(int key);

// The splash settings the splash_set_* built-ins and the show family write (nothing reads
// them on this platform).
struct SplashSettings
{
    std::string caption;
    bool fullscreen = false, border = false;
    int32_t width = 0, height = 0;
    bool adapt = false, top = false;
    int32_t colour = 0;
    bool main = false;
    double scale = 0;
    bool cursor = false, interrupt = false, stopOnKey = false, stopOnMouse = false;
};
extern SplashSettings Splash;
// The high-score display settings the highscore_set_* built-ins and highscore_show_ext write;
// nothing draws a high-score window on this platform, so only the name a cleared table gives
// (kept by the table itself) is read back.
struct HighScoreSettings
{
    int32_t background = -1;
    bool border = false;
    int32_t backColour = 0, newColour = 0, otherColour = 0;
    std::string fontName = "Times New Roman";
    int32_t fontSize = 0;
    // The nobody text lives with the table.
    std::string caption = "Top Ten Players", escape = "press <Escape> to close";
};
extern HighScoreSettings HighScoreDisplay;
// The caption dialogs show: the game's display name, set at registration.
extern std::string DialogCaption;
// The double-click flag of device_mouse_dbclick_enable.
extern bool MouseDoubleClickEnabled;
// Back to the start state.
void Function_Interaction_Reset();
// A value as a dialog shows it: its text, '#' read as a line break in old game data.
std::string Interaction_ShownText(const ScriptValue* value);

#define INTERACTION_BUILTIN(name)                                                                            \
    void F_##name(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)
INTERACTION_BUILTIN(keyboard_check);
INTERACTION_BUILTIN(keyboard_check_pressed);
INTERACTION_BUILTIN(keyboard_check_released);
#undef INTERACTION_BUILTIN
