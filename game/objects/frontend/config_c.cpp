// The options screen's cursor and menu logic: fourteen rows (the thirteen bindings, or on the
// console three option rows, an empty row and nine button bindings; then the row of the leave
// and save buttons) walked with the system set's presses; "done" on a row starts a change that
// the input object carries out, "done" on the last row tells the opener, saves or drops the
// working copy, and closes the screen.
#include "game/runtime/Game_Runtime.h"
#include "game/shapes/GameConstants.h"

namespace
{
constexpr int CONFIG_CURSOR_DEPTH = -2100;
// Rows 0 to 12 are changed; row 13 holds the two buttons, column 0 leave and column 1 save.
constexpr int CONFIG_LAST_ROW = 13;
constexpr int CONFIG_SAVE_COLUMN = 1;
// The console skips row 3, which holds nothing there.
constexpr int CONFIG_CONSOLE_EMPTY_ROW = 3;
// The cursor's place on the panel: a row bar 22 pixels apart from 128 above the panel's middle,
// and the two buttons 129 apart from (57, 157) off it.
constexpr int CONFIG_ROW_TOP = 128, CONFIG_ROW_PITCH = 22;
constexpr int CONFIG_BUTTON_X = 57, CONFIG_BUTTON_PITCH = 129, CONFIG_BUTTON_Y = 157;
// The cursor's pictures: the row bar, the leave and the save button (each with its Chinese
// edition right after it).
constexpr int CONFIG_SPRITE_ROW = 691, CONFIG_SPRITE_LEAVE = 692, CONFIG_SPRITE_SAVE = 694;
// Sounds: a move, a change started or saved, a leave without saving.
constexpr int CONFIG_SOUND_MOVE = 116, CONFIG_SOUND_CONFIRM = 112, CONFIG_SOUND_BACK = 73;
// The title room, whose menu opened the screen; elsewhere the pause screen did.
constexpr int CONFIG_TITLE_ROOM = 2;
// The blink of a row waiting for its change: the phase per step, in radians.
constexpr double CONFIG_BLINK_STEP = 0.2;

bool ConfigPressed(GameVariable counter)
{
    return Game_FirstVarOr(OBJ_input_task, counter, 0) == 1;
}

// Up and down over the rows (the console steps over its empty row), wrapping at both ends;
// left and right between the two buttons of the last row.
void ConfigMove(CInstance* self, CInstance* other)
{
    const bool console = Game_Global(VAR_OS) == GAME_OS_CONSOLE;
    GameValue& row = Game_Var(self, VAR_config_V);
    if (ConfigPressed(VAR_systembutton_down_count) && Game_Var(self, VAR_changebutton) == 0)
    {
        row += 1;
        if (console && row == CONFIG_CONSOLE_EMPTY_ROW) row = CONFIG_CONSOLE_EMPTY_ROW + 1;
        Game_Sound(self, other, CONFIG_SOUND_MOVE);
    }
    if (ConfigPressed(VAR_systembutton_up_count) && Game_Var(self, VAR_changebutton) == 0)
    {
        row -= 1;
        if (console && row == CONFIG_CONSOLE_EMPTY_ROW) row = CONFIG_CONSOLE_EMPTY_ROW - 1;
        Game_Sound(self, other, CONFIG_SOUND_MOVE);
    }
    if (row < 0) row = CONFIG_LAST_ROW;
    if (row > CONFIG_LAST_ROW) row = 0;
    if (row == CONFIG_LAST_ROW)
    {
        GameValue& column = Game_Var(self, VAR_config_H);
        if (ConfigPressed(VAR_systembutton_right_count)) column += 1;
        if (ConfigPressed(VAR_systembutton_left_count)) column -= 1;
        if (column < 0) column = 1;
        if (column > 1) column = 0;
    }
}

// The cursor over its row of the first panel, with the row's picture.
void ConfigPlace(CInstance* self, CInstance* other)
{
    const GameValue& row = Game_Var(self, VAR_config_V);
    const GameValue& column = Game_Var(self, VAR_config_H);
    if (Game_Exists(self, other, OBJ_config_system))
    {
        const int32_t panel = Game_Object(OBJ_config_system);
        const GameValue x = Game_BuiltinOf(panel, BV_x);
        const GameValue y = Game_BuiltinOf(panel, BV_y);
        if (row < CONFIG_LAST_ROW)
        {
            Game_SetBuiltin(self, BV_x, x);
            Game_SetBuiltin(self, BV_y, y - CONFIG_ROW_TOP + GameValue(CONFIG_ROW_PITCH) * row);
        }
        if (row == CONFIG_LAST_ROW)
        {
            Game_SetBuiltin(self, BV_x, x + CONFIG_BUTTON_X + GameValue(CONFIG_BUTTON_PITCH) * column);
            Game_SetBuiltin(self, BV_y, y + CONFIG_BUTTON_Y);
        }
    }
    const int chinese = Game_Global(VAR_steam_china) ? 1 : 0;
    if (row < CONFIG_LAST_ROW) Game_SetBuiltin(self, BV_sprite_index, CONFIG_SPRITE_ROW);
    if (row == CONFIG_LAST_ROW && column == 0)
        Game_SetBuiltin(self, BV_sprite_index, CONFIG_SPRITE_LEAVE + chinese);
    if (row == CONFIG_LAST_ROW && column == CONFIG_SAVE_COLUMN)
        Game_SetBuiltin(self, BV_sprite_index, CONFIG_SPRITE_SAVE + chinese);
}

// Leaving by the last row: the opener is told, the working copy is saved (with the console's
// options) or dropped, and the cursor goes.
void ConfigLeave(CInstance* self, CInstance* other)
{
    const bool console = Game_Global(VAR_OS) == GAME_OS_CONSOLE;
    if (Game_Builtin(self, BV_room) == CONFIG_TITLE_ROOM)
    {
        if (Game_Exists(self, other, OBJ_title_c)) Game_SetVarOn(Game_Object(OBJ_title_c), VAR_back, 1);
    }
    else
    {
        if (Game_Exists(self, other, OBJ_scroll)) Game_SetVarOn(Game_Object(OBJ_scroll), VAR_config_back, 1);
        if (Game_Exists(self, other, OBJ_stage_task))
            Game_SetVarOn(Game_Object(OBJ_stage_task), VAR_blackfade, 1);
    }
    if (Game_Var(self, VAR_config_H) == CONFIG_SAVE_COLUMN)
    {
        Game_SetVarOn(Game_Object(OBJ_input_task), VAR_save_layout, 1);
        if (console)
        {
            Game_Global(VAR_sound) = Game_Var(self, VAR_volume_temp);
            Game_Global(VAR_language) = Game_Var(self, VAR_language_temp);
            Game_Global(VAR_vibrate) = Game_Var(self, VAR_vibrate_temp);
            Game_Global(VAR_txt) = Game_Array(self, other, 0);
            Game_Script(psl_Script_load_text, self, other);
            Game_Call(self, other, FN_switch_save_data_commit);
        }
        Game_Sound(self, other, CONFIG_SOUND_CONFIRM);
    }
    if (Game_Var(self, VAR_config_H) == 0) Game_Sound(self, other, CONFIG_SOUND_BACK);
    // The volume heard while editing goes back to the one in force.
    if (console) Game_Call(self, other, FN_audio_master_gain, Game_Global(VAR_sound) * 0.01);
    Game_Call(self, other, FN_instance_destroy);
}
} // namespace

void psl_Object_config_c_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    (void)other;
    Game_Var(self, VAR_config_V) = 0;
    Game_Var(self, VAR_config_H) = 0;
    Game_Var(self, VAR_changebutton) = 0;
    Game_Var(self, VAR_config_alpha) = 0;
    Game_Var(self, VAR_config_out) = 0;
    Game_Var(self, VAR_destroy) = 0;
    Game_SetBuiltin(self, BV_depth, CONFIG_CURSOR_DEPTH);
    Game_Var(self, VAR_language_temp) = Game_Global(VAR_language);
    Game_Var(self, VAR_volume_temp) = Game_Global(VAR_sound);
    Game_Var(self, VAR_volume_keypress) = 0;
    Game_Var(self, VAR_vibrate_temp) = Game_Global(VAR_vibrate);
}

void psl_Object_config_c_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const bool console = Game_Global(VAR_OS) == GAME_OS_CONSOLE;
    if (Game_Var(self, VAR_destroy)) Game_Call(self, other, FN_instance_destroy);
    // The volume being edited is heard at once.
    if (console) Game_Call(self, other, FN_audio_master_gain, Game_Var(self, VAR_volume_temp) * 0.01);
    ConfigMove(self, other);
    ConfigPlace(self, other);

    // A change that ended with a result blocks the next until every action is released.
    if (Game_FirstVarOr(OBJ_input_task, VAR_press_any_button, 0) == 0 && Game_Var(self, VAR_config_out))
        Game_Var(self, VAR_config_out) = 0;
    const bool done = ConfigPressed(VAR_systembutton05_count);
    if (done && Game_Var(self, VAR_config_V) < CONFIG_LAST_ROW && Game_Var(self, VAR_config_out) == 0)
    {
        Game_Sound(self, other, CONFIG_SOUND_CONFIRM);
        Game_Var(self, VAR_changebutton) = 1;
    }
    if (Game_Var(self, VAR_changebutton))
    {
        Game_Var(self, VAR_config_alpha) += CONFIG_BLINK_STEP;
        Game_SetBuiltin(self, BV_image_alpha,
                        GameValue(0.5) + GameValue(0.5) * Game_Call(self, other, FN_sin,
                                                                    Game_Var(self, VAR_config_alpha)));
    }
    else
        Game_SetBuiltin(self, BV_image_alpha, 1);
    if (done && Game_Var(self, VAR_config_V) == CONFIG_LAST_ROW) ConfigLeave(self, other);
}

GAME_PRECREATE_INHERITED(config_c)
