// The input object's Draw: every frame it resets the shared drawing state (white, the small
// font, left alignment); while the options screen is open it draws the screen's texts and
// icons over the panel and the cursor: two hint lines, and per row the action (or console
// option) name, the bound key with its icon and the bound pad button with its icon, all from
// the working copies so that a change shows before it is saved.
#include <iterator>

#include "game/runtime/Game_Runtime.h"
#include "game/shapes/GameConstants.h"

namespace
{
constexpr int INPUT_DRAW_WHITE = 16777215;
constexpr int INPUT_DRAW_BLACK = 0;
constexpr int INPUT_DRAW_ORANGE = 4235519;
constexpr int INPUT_DRAW_RED = 255;
constexpr int INPUT_DRAW_ALIGN_LEFT = 0;
// Drawn above the panel (-2000) and the cursor (-2100).
constexpr int INPUT_DRAW_DEPTH = -2200;

constexpr int INPUT_DRAW_ROWS = 13;
constexpr int INPUT_DRAW_FIRST_PAD_ROW = 4;
constexpr int INPUT_DRAW_KEY_NAMES = 36;
// The key icons: the characters of this string are frames 0 to 48 of the icon sprite, the
// key-name rows follow from frame 49.
constexpr int INPUT_DRAW_KEY_ICONS = 699;
constexpr const char* INPUT_DRAW_KEY_GLYPHS = "0123456789abcdefghijklmnopqrstuvwxyz.,/#-^;:][@*+";
constexpr int INPUT_DRAW_KEY_GLYPH_COUNT = 49;
constexpr int INPUT_DRAW_KEY_NAME_FRAME = 49;

// The first pad-button constant: its label is the first of `gp_buttonname`; codes below it
// are raw button numbers, named by number.
constexpr int INPUT_DRAW_GP_FIRST = 32769;

// Places relative to the panel's position.
constexpr int INPUT_DRAW_ROW_STEP = 22;
constexpr int INPUT_DRAW_TEXT_TOP = -138;
constexpr int INPUT_DRAW_ICON_TOP = -140;
constexpr int INPUT_DRAW_LABEL_X = -200;
constexpr int INPUT_DRAW_KEY_X = 5;
constexpr int INPUT_DRAW_KEY_ICON_X = 96;
constexpr int INPUT_DRAW_VALUE_X = 133;
constexpr int INPUT_DRAW_PAD_ICON_X = 252;
constexpr int INPUT_DRAW_HINT_X = -280;
constexpr int INPUT_DRAW_HINT_Y = 150;
constexpr int INPUT_DRAW_HINT_Y2 = 164;
// The volume bar: 0.68 pixels per percent, beside the volume's value.
constexpr int INPUT_DRAW_BAR_X = 168;
constexpr int INPUT_DRAW_BAR_TOP = -114;
constexpr int INPUT_DRAW_BAR_BOTTOM = -107;
constexpr double INPUT_DRAW_BAR_SCALE = 0.68;

// The console's option rows and the language names by index.
constexpr const char* INPUT_DRAW_CONSOLE_LABELS[INPUT_DRAW_FIRST_PAD_ROW] = {"language", "volume", "vibrate",
                                                                             ""};
constexpr const char* INPUT_DRAW_LANGUAGES[] = {"JAPANESE", "ENGLISH", "CHINESE",
                                                "KOREAN",   "FRENCH",  "GERMAN"};

// A pad kind's icon table and sprite.
struct InputDrawPadKind
{
    int kind;
    GameVariable table;
    int sprite;
};
constexpr InputDrawPadKind INPUT_DRAW_PAD_KINDS[] = {
    {0, VAR_pad_name0, 696},
    {1, VAR_pad_name1, 697},
    {2, VAR_pad_name2, 696},
    {9, VAR_pad_name9, 698},
};

// The panel's position, read anew for every item.
GameValue InputDraw_PanelX()
{
    return Game_BuiltinOf(Game_Object(OBJ_config_system), BV_x);
}
GameValue InputDraw_PanelY()
{
    return Game_BuiltinOf(Game_Object(OBJ_config_system), BV_y);
}

void InputDraw_Text(CInstance* self, CInstance* other, int dx, const GameValue& dy, const GameValue& text)
{
    Game_Call(self, other, FN_draw_text, InputDraw_PanelX() + dx, InputDraw_PanelY() + dy, text);
}
void InputDraw_Sprite(CInstance* self, CInstance* other, int sprite, const GameValue& frame, int dx,
                      const GameValue& dy)
{
    Game_Call(self, other, FN_draw_sprite, sprite, frame, InputDraw_PanelX() + dx, InputDraw_PanelY() + dy);
}

// A pad binding's label: "Button" and the raw number counted from 1 (so none, -1, is
// Button0), or the constant's name. `rowWord` takes the edition's word for "Button". A code
// past the names (the d-pad's constants, or any number a hand-edited config.ini holds) has no
// label: reading past the table would stop the game each time the screen is drawn.
GameValue InputDraw_PadLabel(CInstance* self, CInstance* other, const GameValue& b, bool rowWord)
{
    if (Game_Call(self, other, FN_round, b + 1) < INPUT_DRAW_GP_FIRST + 1)
    {
        const GameValue word = rowWord && Game_Global(VAR_steam_china) ? "按钮" : "Button";
        return word + Game_Call(self, other, FN_string, b + 1);
    }
    const GameValue& names = Game_Var(self, VAR_gp_buttonname);
    const GameValue index = b - INPUT_DRAW_GP_FIRST;
    if (!(index < Game_Call(self, other, FN_array_length_1d, names))) return "";
    return Game_Element(names, index.Int());
}

// The kind of the pad connected now: the last slot whose description is known decides; the
// console is always its own kind; -1 when none is known.
GameValue InputDraw_PadKind(CInstance* self, CInstance* other)
{
    GameValue kind = -1;
    for (GameValue d = 0; d < Game_Call(self, other, FN_gamepad_get_device_count); d += 1)
        for (GameValue n = 0; n < Game_Call(self, other, FN_array_length_1d, Game_Var(self, VAR_pad_name));
             n += 1)
            if (Game_Call(self, other, FN_gamepad_get_description, d) ==
                Game_Element(Game_Var(self, VAR_pad_name), n.Int()))
                kind = n;
    if (Game_Global(VAR_OS) == GAME_OS_CONSOLE) kind = 9;
    return kind;
}

// The hint lines: how to change a binding (the live "done" key and pad button), and the
// default layout, or once it is loaded, in red, saving and leaving.
void InputDraw_Hints(CInstance* self, CInstance* other)
{
    const GameValue pad = InputDraw_PadLabel(self, other, Game_Element(Game_Var(self, VAR_button), 5), false);
    const GameValue key = Game_Element(Game_Var(self, VAR_keychar), 9);
    const bool console = Game_Global(VAR_OS) == GAME_OS_CONSOLE;
    const bool chinese = Game_Global(VAR_steam_china).Bool();
    const char* offer = "Default - F2KEY";
    const char* confirm = "Save and Exit - F2KEY";
    GameValue first;
    if (console)
    {
        first = GameValue("Change layout - ") + pad;
        offer = "Default - L & R & X";
        confirm = "Save and Exit - L & R & A";
    }
    else if (chinese)
    {
        first = GameValue("更改布局 -") + key + " 或 " + pad;
        offer = "默认 - F2键";
        confirm = "保存并离开 - F2键";
    }
    else
        first = GameValue("Change layout - ") + key + " or " + pad;
    InputDraw_Text(self, other, INPUT_DRAW_HINT_X, INPUT_DRAW_HINT_Y, first);
    if (Game_Var(self, VAR_default_on) < 1)
        InputDraw_Text(self, other, INPUT_DRAW_HINT_X, INPUT_DRAW_HINT_Y2, offer);
    else
    {
        Game_Call(self, other, FN_draw_set_colour, INPUT_DRAW_RED);
        InputDraw_Text(self, other, INPUT_DRAW_HINT_X, INPUT_DRAW_HINT_Y2, confirm);
    }
}

// The console's option values of rows 0 to 2, from the cursor's working copies.
void InputDraw_ConsoleValue(CInstance* self, CInstance* other, int row, const GameValue& textY)
{
    const int32_t cursor = Game_Object(OBJ_config_c);
    if (row == 0)
    {
        const GameValue language = Game_FirstVarOr(cursor, VAR_language_temp, 0);
        GameValue name = "";
        for (int n = 0; n < static_cast<int>(std::size(INPUT_DRAW_LANGUAGES)); ++n)
            if (language == n) name = INPUT_DRAW_LANGUAGES[n];
        InputDraw_Text(self, other, INPUT_DRAW_VALUE_X, textY, name);
    }
    else if (row == 1)
    {
        const GameValue volume = Game_FirstVarOr(cursor, VAR_volume_temp, 0);
        InputDraw_Text(self, other, INPUT_DRAW_VALUE_X, textY,
                       Game_Script(psl_Script_string_right, self, other,
                                   GameValue("00") + Game_Call(self, other, FN_string, volume) + "%", 4));
        const GameValue left = InputDraw_PanelX() + INPUT_DRAW_BAR_X;
        Game_Call(self, other, FN_draw_rectangle, left, InputDraw_PanelY() + INPUT_DRAW_BAR_TOP,
                  left + GameValue(INPUT_DRAW_BAR_SCALE) * volume, InputDraw_PanelY() + INPUT_DRAW_BAR_BOTTOM,
                  false);
    }
    else if (row == 2)
        InputDraw_Text(self, other, INPUT_DRAW_VALUE_X, textY,
                       Game_FirstVarOr(cursor, VAR_vibrate_temp, 0) ? "ON" : "OFF");
}

// The key of a slot: the name and icon of its key-name row, then its key text and the icon
// of every glyph that text equals.
void InputDraw_Key(CInstance* self, CInstance* other, int row, const GameValue& textY, const GameValue& iconY)
{
    const GameValue code = Game_Call(self, other, FN_string, Game_Element(Game_Var(self, VAR_temp_key), row));
    for (int j = 0; j < INPUT_DRAW_KEY_NAMES; ++j)
    {
        const GameValue& names = Game_Var(self, VAR_keyname);
        if (code == Game_Call(self, other, FN_string, Game_Element(names, Game_Index(j, 0))))
        {
            InputDraw_Text(self, other, INPUT_DRAW_KEY_X, textY, Game_Element(names, Game_Index(j, 1)));
            InputDraw_Sprite(self, other, INPUT_DRAW_KEY_ICONS, INPUT_DRAW_KEY_NAME_FRAME + j,
                             INPUT_DRAW_KEY_ICON_X, iconY);
        }
    }
    const GameValue text = Game_Element(Game_Var(self, VAR_temp_keychar), row);
    InputDraw_Text(self, other, INPUT_DRAW_KEY_X, textY, text);
    for (int k = 1; k <= INPUT_DRAW_KEY_GLYPH_COUNT; ++k)
        if (Game_Call(self, other, FN_string_char_at, INPUT_DRAW_KEY_GLYPHS, k) == text)
            InputDraw_Sprite(self, other, INPUT_DRAW_KEY_ICONS, k - 1, INPUT_DRAW_KEY_ICON_X, iconY);
}

// The pad button of a slot: its label, then its icon in the connected pad kind's picture
// order (none when no kind is known).
void InputDraw_Pad(CInstance* self, CInstance* other, int row, const GameValue& textY, const GameValue& iconY)
{
    const GameValue b = Game_Element(Game_Var(self, VAR_temp_button), row - INPUT_DRAW_FIRST_PAD_ROW);
    InputDraw_Text(self, other, INPUT_DRAW_VALUE_X, textY, InputDraw_PadLabel(self, other, b, true));
    const GameValue kind = InputDraw_PadKind(self, other);
    for (const InputDrawPadKind& k : INPUT_DRAW_PAD_KINDS)
    {
        if (kind != k.kind) continue;
        const GameValue table = Game_Var(self, k.table);
        for (GameValue q = 0; q < Game_Call(self, other, FN_array_length_1d, table); q += 1)
            if (Game_Element(table, q.Int()) == b)
                InputDraw_Sprite(self, other, k.sprite, q, INPUT_DRAW_PAD_ICON_X, iconY);
    }
}

// Row i: its colour (the cursor's row black, orange while it takes a binding), its name, and
// its bindings or console value.
void InputDraw_Row(CInstance* self, CInstance* other, int row)
{
    const int32_t cursor = Game_Object(OBJ_config_c);
    int colour = INPUT_DRAW_WHITE;
    if (Game_FirstVarOr(cursor, VAR_config_V, 0) == row)
        colour = Game_FirstVarOr(cursor, VAR_changebutton, 0) ? INPUT_DRAW_ORANGE : INPUT_DRAW_BLACK;
    Game_Call(self, other, FN_draw_set_colour, colour);

    const GameValue textY = GameValue(INPUT_DRAW_TEXT_TOP) + INPUT_DRAW_ROW_STEP * row;
    const GameValue iconY = GameValue(INPUT_DRAW_ICON_TOP) + INPUT_DRAW_ROW_STEP * row;
    const bool console = Game_Global(VAR_OS) == GAME_OS_CONSOLE;
    if (console && row < INPUT_DRAW_FIRST_PAD_ROW)
    {
        if (row < INPUT_DRAW_FIRST_PAD_ROW - 1)
            InputDraw_Text(self, other, INPUT_DRAW_LABEL_X, textY, INPUT_DRAW_CONSOLE_LABELS[row]);
    }
    else
        InputDraw_Text(self, other, INPUT_DRAW_LABEL_X, textY,
                       Game_Element(Game_Var(self, VAR_actionname), row));

    if (console)
        InputDraw_ConsoleValue(self, other, row, textY);
    else
        InputDraw_Key(self, other, row, textY, iconY);
    if (row >= INPUT_DRAW_FIRST_PAD_ROW) InputDraw_Pad(self, other, row, textY, iconY);
}
} // namespace

void psl_Object_input_task_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_draw_set_colour, INPUT_DRAW_WHITE);
    Game_Call(self, other, FN_draw_set_font, Game_Global(VAR_font7));
    Game_Call(self, other, FN_draw_set_halign, INPUT_DRAW_ALIGN_LEFT);
    if (!Game_Global(VAR_config)) return;

    Game_SetBuiltin(self, BV_depth, INPUT_DRAW_DEPTH);
    Game_Call(self, other, FN_draw_set_colour, INPUT_DRAW_ORANGE);
    Game_Call(self, other, FN_draw_set_font, Game_Global(VAR_font0x));
    if (!(Game_Call(self, other, FN_instance_number, Game_Object(OBJ_config_system)) >= 1) ||
        !(Game_Call(self, other, FN_instance_number, Game_Object(OBJ_config_c)) >= 1))
        return;
    InputDraw_Hints(self, other);
    for (int row = 0; row < INPUT_DRAW_ROWS; ++row)
        InputDraw_Row(self, other, row);
}
