// The input object's part of the options screen, run in its step after the actions: it
// notices the screen opening and makes its panel and cursor, keeps a working copy of the
// bindings while the screen is open, arms the taking of a new binding once every action is
// released, commits a saved copy and writes it to config.ini, offers the two-press default
// layout, and holds the gameplay set at 0 so that play sees nothing of the screen's input.
#include "game/objects/core/InputBindings.h"
#include "game/runtime/Game_Runtime.h"
#include "game/shapes/GameConstants.h"
#include "game/shapes/InputActions.h"

namespace
{
constexpr int VK_F2 = 113;
constexpr int GP_FACE2 = 32770, GP_FACE4 = 32772, GP_SHOULDERL = 32773, GP_SHOULDERR = 32774;
// Where the panel and the cursor are made, from the view's top-left corner.
constexpr int OPTIONS_PANEL_X = 320, OPTIONS_PANEL_Y = 180, OPTIONS_CURSOR_Y = 52;
// The cursor's row and column of the save button.
constexpr int OPTIONS_SAVE_ROW = 13, OPTIONS_SAVE_COLUMN = 1;

// The states of the default-layout shortcut.
constexpr int DEFAULTS_IDLE = 0, DEFAULTS_LOADED = 1, DEFAULTS_RELEASED = 2, DEFAULTS_CONFIRMED = 3;

// Copies the first `count` elements of one array variable into another, element by element.
void InputOptions_Copy(CInstance* self, GameVariable to, GameVariable from, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        Game_SetElement(Game_Var(self, to), i, Game_Element(Game_Var(self, from), i));
}

// The panel and the cursor at the view, and the working copy taken from the live bindings.
void InputOptions_Open(CInstance* self, CInstance* other)
{
    const GameValue camera = Game_Builtin(self, BV_view_camera, 0);
    const GameValue x = Game_Call(self, other, FN_camera_get_view_x, camera);
    const GameValue y = Game_Call(self, other, FN_camera_get_view_y, camera);
    Game_Make(self, other, x + OPTIONS_PANEL_X, y + OPTIONS_PANEL_Y, 0, OBJ_config_system);
    Game_Make(self, other, x + OPTIONS_PANEL_X, y + OPTIONS_CURSOR_Y, -1, OBJ_config_c);
    InputOptions_Copy(self, VAR_temp_button, VAR_button, INPUT_TASK_PAD_COUNT);
    InputOptions_Copy(self, VAR_temp_key, VAR_key, GAME_INPUT_ACTION_COUNT);
    InputOptions_Copy(self, VAR_temp_keychar, VAR_keychar, GAME_INPUT_ACTION_COUNT);
}

// The default layout into the working copy: pad buttons by platform, key codes, key texts.
void InputOptions_LoadDefaults(CInstance* self)
{
    const bool console = Game_Global(VAR_OS) == GAME_OS_CONSOLE;
    for (int32_t k = 0; k < INPUT_TASK_PAD_COUNT; ++k)
        Game_SetElement(Game_Var(self, VAR_temp_button), k,
                        console ? INPUT_TASK_PADS[k].console : INPUT_TASK_PADS[k].desktop);
    for (int32_t s = 0; s < GAME_INPUT_ACTION_COUNT; ++s)
        Game_SetElement(Game_Var(self, VAR_temp_key), s, INPUT_TASK_KEYS[s].defaultCode);
    for (int32_t s = 0; s < GAME_INPUT_ACTION_COUNT; ++s)
        Game_SetElement(Game_Var(self, VAR_temp_keychar), s, INPUT_TASK_KEYS[s].defaultText);
}

// The console's two pad chords, held on any listed pad: the defaults chord (face 4 and both
// shoulders, without face 2) and the confirm chord (face 2 and both shoulders, without face 4).
// Both are off away from the console.
struct InputOptionsChords
{
    bool defaults = false;
    bool confirm = false;
};
InputOptionsChords InputOptions_Chords(CInstance* self, CInstance* other)
{
    InputOptionsChords chords;
    if (Game_Global(VAR_OS) != GAME_OS_CONSOLE) return chords;
    bool face2 = false, face4 = false, left = false, right = false;
    for (GameValue i = 0; i < Game_Var(self, VAR_total_device); i += 1)
    {
        const GameValue pad = Game_Element(Game_Global(VAR_gp), i.Int());
        if (Game_Call(self, other, FN_gamepad_button_check, pad, GP_FACE2)) face2 = true;
        if (Game_Call(self, other, FN_gamepad_button_check, pad, GP_FACE4)) face4 = true;
        if (Game_Call(self, other, FN_gamepad_button_check, pad, GP_SHOULDERL)) left = true;
        if (Game_Call(self, other, FN_gamepad_button_check, pad, GP_SHOULDERR)) right = true;
    }
    chords.defaults = face4 && left && right && !face2;
    chords.confirm = face2 && left && right && !face4;
    return chords;
}

// F2 (or the defaults chord) loads the default layout into the working copy; once it is let
// go, a second press (or the confirm chord) saves and leaves as the save button would.
void InputOptions_DefaultLayout(CInstance* self, CInstance* other)
{
    const InputOptionsChords chords = InputOptions_Chords(self, other);
    GameValue& state = Game_Var(self, VAR_default_on);
    if (state == DEFAULTS_IDLE && (Game_Call(self, other, FN_keyboard_check_pressed, VK_F2).Bool() || chords.defaults))
    {
        state = DEFAULTS_LOADED;
        InputOptions_LoadDefaults(self);
    }
    if (state == DEFAULTS_LOADED && !Game_Call(self, other, FN_keyboard_check, VK_F2).Bool() && !chords.defaults &&
        !chords.confirm)
        state = DEFAULTS_RELEASED;
    if (state == DEFAULTS_RELEASED &&
        (Game_Call(self, other, FN_keyboard_check_pressed, VK_F2).Bool() || chords.confirm))
    {
        state = DEFAULTS_CONFIRMED;
        const int32_t cursor = Game_Object(OBJ_config_c);
        Game_SetVarOn(cursor, VAR_config_V, OPTIONS_SAVE_ROW);
        Game_SetVarOn(cursor, VAR_config_H, OPTIONS_SAVE_COLUMN);
        // The cursor takes it as a fresh press of "done" on the save button.
        Game_Var(self, VAR_systembutton05_count) = 1;
    }
}
} // namespace

void InputTask_OptionsScreen(CInstance* self, CInstance* other)
{
    if (!Game_Global(VAR_config))
    {
        Game_Var(self, VAR_default_on) = DEFAULTS_IDLE;
        return;
    }
    Game_Var(self, VAR_configcount) += 1;

    // Capture starts only in a step in which no action is held, so that the button that chose
    // the row is not taken as the new binding.
    if (Game_Call(self, other, FN_instance_number, Game_Object(OBJ_config_c)) > 0 &&
        Game_FirstVarOr(OBJ_config_c, VAR_changebutton, 0).Bool() && !Game_Var(self, VAR_change_set_mode).Bool() &&
        Game_Var(self, VAR_press_any_button) == 0)
        Game_Var(self, VAR_change_set_mode) = 1;

    if (Game_Var(self, VAR_configcount) == 1) InputOptions_Open(self, other);

    if (Game_Var(self, VAR_save_layout))
    {
        InputOptions_Copy(self, VAR_button, VAR_temp_button, INPUT_TASK_PAD_COUNT);
        InputOptions_Copy(self, VAR_key, VAR_temp_key, GAME_INPUT_ACTION_COUNT);
        InputOptions_Copy(self, VAR_keychar, VAR_temp_keychar, GAME_INPUT_ACTION_COUNT);
        Game_Var(self, VAR_save_layout) = 0;
        Game_Var(self, VAR_save_ini) = 1;
    }
    // Opening reads the whole file and closing writes it whole: the other sections stay.
    if (Game_Var(self, VAR_save_ini))
    {
        Game_Call(self, other, FN_ini_open, "config.ini");
        InputTask_WriteKeyConfig(self, other);
        Game_Call(self, other, FN_ini_close);
        Game_Var(self, VAR_save_ini) = 0;
    }

    InputOptions_DefaultLayout(self, other);

    // Play sees nothing while the screen is open; the system set still drives the screen.
    for (const GameInputAction& a : GAME_INPUT_ACTION_LIST)
        Game_Var(self, a.held) = 0;
    for (const GameInputAction& a : GAME_INPUT_ACTION_LIST)
        Game_Var(self, a.count) = 0;
}
