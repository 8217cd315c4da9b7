// The input mapper's start-up: game speed, master volume, the gamepad scan, the key and pad
// bindings read from config.ini, the label tables, the write-back of every binding, the start
// values of the action flags, counters and pause state, the pad kind with its glyph font, and
// the console rumble state. Every other object reads these through the input mapper's object.
#include "game/objects/core/InputBindings.h"
#include "game/runtime/Game_Runtime.h"
#include "game/shapes/GameConstants.h"
#include "game/shapes/InputActions.h"

namespace
{
// The label tables in both editions: English first, Chinese second.
constexpr const char* INPUT_TASK_PAD_LABELS[12][2] = {
    {"gp_face1", "按键1"},        {"gp_face2", "按键2"},        {"gp_face3", "按键3"},
    {"gp_face4", "按键4"},        {"gp_shoulderl", "左扳机"},   {"gp_shoulderr", "右扳机"},
    {"gp_shoulderlb", "左2扳机"}, {"gp_shoulderrb", "右2扳机"}, {"gp_select", "选择"},
    {"gp_start", "开始"},         {"gp_stickl", "左摇杆"},      {"gp_stickr", "右摇杆"},
};
constexpr const char* INPUT_TASK_ACTION_LABELS[GAME_INPUT_ACTION_COUNT][2] = {
    {"up_move", "向上移动"},
    {"down_move", "向下移动"},
    {"right_move", "向右移动"},
    {"left_move", "向左移动"},
    {"attack", "攻击"},
    {"jump", "跳跃"},
    {"time stop", "时间停止"},
    {"skill", "技能"},
    {"pause", "暂停"},
    {"done", "完成"},
    {"cancel", "取消"},
    {"skill_change_up", "向上更改技能"},
    {"skill_change_down", "向下更改技能"},
};
struct InputTaskKeyName
{
    int code;
    const char* english;
    const char* chinese;
};
// The keys shown by name rather than by their character, in row order.
constexpr InputTaskKeyName INPUT_TASK_KEY_NAMES[36] = {
    {112, "F1", "F1"},
    {113, "F2", "F2"},
    {114, "F3", "F3"},
    {115, "F4", "F4"},
    {116, "F5", "F5"},
    {117, "F6", "F6"},
    {118, "F7", "F7"},
    {119, "F8", "F8"},
    {120, "F9", "F9"},
    {121, "F10", "F10"},
    {122, "F11", "F11"},
    {123, "F12", "F12"},
    {9, "Tab", "表格键"},
    {229, "Caps Lock", "大写锁定键"},
    {16, "Shift", "上挡键"},
    {162, "Ctrl_L", "控制键"},
    {164, "Alt_L", "可选键"},
    {32, "Space", "空格键"},
    {165, "Alt_R", "可选键"},
    {163, "Ctrl_R", "控制键"},
    {93, "Menu", "Menu"},
    {13, "Enter", "回车键"},
    {8, "Back Space", "退格键"},
    {45, "Insert", "插入键"},
    {36, "Home", "原位键"},
    {33, "Page Up", "向上翻页键"},
    {46, "Delete", "删除键"},
    {35, "End", "结尾键"},
    {34, "Page Down", "向下翻页键"},
    {38, "Up", "上"},
    {40, "Down", "下"},
    {37, "Left", "左"},
    {39, "Right", "右"},
    {145, "Scroll", "滚动锁定"},
    {19, "Pause", "暂停键"},
    {27, "Esc", "退出键"},
};

// The pad descriptions recognised at start-up; the position is the pad kind.
constexpr const char* INPUT_TASK_PAD_KINDS[3] = {
    "Xbox 360 Controller (XInput STANDARD GAMEPAD)",
    "Sony DualShock 4",
    "XInput STANDARD GAMEPAD",
};

// The characters of the glyph fonts: character k + 1 is frame k of the glyph sprite.
constexpr const char* INPUT_TASK_GLYPHS = "①②③④⑤⑥⑦⑧⑨⑩⑪⑫⑬⑭⑮⑯⑰⑱⑲⑳";

constexpr const char* INPUT_TASK_CONSOLE_PAD_LABELS[12] = {
    "BUTTON B",  "BUTTON A",  "BUTTON Y", "BUTTON X", "BUTTON L", "BUTTON R",
    "BUTTON ZL", "BUTTON ZR", "BUTTON -", "BUTTON +", "STICK L",  "STICK R",
};

// The pad's button constants.
constexpr int GP_FACE1 = 32769, GP_FACE2 = 32770, GP_FACE3 = 32771, GP_FACE4 = 32772;
constexpr int GP_SHOULDERL = 32773, GP_SHOULDERR = 32774, GP_SHOULDERLB = 32775, GP_SHOULDERRB = 32776;
constexpr int GP_SELECT = 32777, GP_START = 32778, GP_STICKL = 32779, GP_STICKR = 32780;

// A new array in the variable holding the strings of one edition's column.
template <size_t N>
void InputTaskLabels(CInstance* self, CInstance* other, GameVariable var, const char* const (&labels)[N][2],
                     bool chinese)
{
    GameValue& table = Game_Var(self, var);
    table = Game_Array(self, other);
    for (size_t i = 0; i < N; ++i)
        Game_SetElement(table, static_cast<int32_t>(i), labels[i][chinese ? 1 : 0]);
}

// Start-up, first stretch: speed, counters, volume, the pad scan and the pad labels.
void InputTaskSettings(CInstance* self, CInstance* other)
{
    Game_Call(self, other, FN_game_set_speed, 60, 0);
    Game_Global(VAR_config) = 0;
    Game_Var(self, VAR_configcount) = 0;
    Game_Var(self, VAR_press_any_button) = 0;
    Game_Var(self, VAR_change_set_mode) = 0;
    Game_Var(self, VAR_total_device) = 0;

    // The file stays open until the write-back closes it at the end of start-up.
    Game_Call(self, other, FN_ini_open, "config.ini");
    Game_Global(VAR_sound) = Game_Call(self, other, FN_ini_read_real, "sound", "master_gain", 50);
    Game_Call(self, other, FN_audio_master_gain, Game_Global(VAR_sound) * 0.01);

    // The connected pads' slots, in ascending order, at the front of `gp`.
    Game_Global(VAR_gp) = Game_Array(self, other, Game_Call(self, other, FN_gamepad_get_device_count));
    const GameValue devices = Game_Call(self, other, FN_gamepad_get_device_count);
    GameValue found = 0;
    for (GameValue i = 0; i < devices; i += 1)
    {
        if (Game_Call(self, other, FN_gamepad_is_connected, i))
        {
            Game_SetElement(Game_Global(VAR_gp), found.Int(), i);
            found += 1;
            Game_Var(self, VAR_total_device) += 1;
        }
    }

    Game_Global(VAR_vibrate) = Game_Call(self, other, FN_ini_read_real, "gamepad", "vibrate", 1);
    GameValue& assignable = Game_Var(self, VAR_buttonallay);
    assignable = Game_Array(self, other);
    for (int32_t b = 0; b < 12; ++b)
        Game_SetElement(assignable, b, GP_FACE1 + b);
    InputTaskLabels(self, other, VAR_gp_buttonname, INPUT_TASK_PAD_LABELS,
                    Game_Global(VAR_steam_china).Bool());
}

// The bindings: pad buttons of slots 4 to 12, key codes and key texts of slots 0 to 12.
void InputTaskBindings(CInstance* self, CInstance* other)
{
    const bool console = Game_Global(VAR_OS) == GAME_OS_CONSOLE;
    GameValue& pads = Game_Var(self, VAR_button);
    pads = Game_Array(self, other);
    for (int32_t k = 0; k < INPUT_TASK_PAD_COUNT; ++k)
    {
        const InputTaskPadSlot& slot = INPUT_TASK_PADS[k];
        Game_SetElement(pads, k,
                        Game_Call(self, other, FN_ini_read_real, "keyconfig", slot.key,
                                  console ? slot.console : slot.desktop));
    }
    GameValue& keys = Game_Var(self, VAR_key);
    keys = Game_Array(self, other);
    for (int32_t s = 0; s < GAME_INPUT_ACTION_COUNT; ++s)
        Game_SetElement(keys, s,
                        Game_Call(self, other, FN_ini_read_real, "keyconfig", INPUT_TASK_KEYS[s].keyCode,
                                  INPUT_TASK_KEYS[s].defaultCode));
    GameValue& texts = Game_Var(self, VAR_keychar);
    texts = Game_Array(self, other);
    for (int32_t s = 0; s < GAME_INPUT_ACTION_COUNT; ++s)
        Game_SetElement(texts, s,
                        Game_Call(self, other, FN_ini_read_string, "keyconfig", INPUT_TASK_KEYS[s].keyText,
                                  INPUT_TASK_KEYS[s].defaultText));

    // Every action released, group by group.
    for (const GameInputAction& a : GAME_INPUT_ACTION_LIST)
        Game_Var(self, a.held) = 0;
    for (const GameInputAction& a : GAME_INPUT_ACTION_LIST)
        Game_Var(self, a.count) = 0;
    for (const GameInputAction& a : GAME_INPUT_ACTION_LIST)
        Game_Var(self, a.system) = 0;
    for (const GameInputAction& a : GAME_INPUT_ACTION_LIST)
        Game_Var(self, a.systemCount) = 0;
    for (const GameInputAction& a : GAME_INPUT_ACTION_LIST)
        Game_Var(self, a.virtualButton) = 0;
}

// The action and key-name tables of the edition.
void InputTaskNames(CInstance* self, CInstance* other)
{
    InputTaskLabels(self, other, VAR_actionname, INPUT_TASK_ACTION_LABELS,
                    Game_Global(VAR_steam_china).Bool());
    const bool chinese = Game_Global(VAR_steam_china).Bool();
    GameValue& names = Game_Var(self, VAR_keyname);
    names = Game_Array(self, other);
    for (int32_t row = 0; row < 36; ++row)
    {
        const InputTaskKeyName& name = INPUT_TASK_KEY_NAMES[row];
        Game_SetElement(names, Game_Index(row, 0), name.code);
        Game_SetElement(names, Game_Index(row, 1), chinese ? name.chinese : name.english);
    }
}

// Every binding and the volume written back, so that the file always holds a whole layout;
// then the working copies and the start values of pause, scripted input and counters.
void InputTaskWriteBack(CInstance* self, CInstance* other)
{
    InputTask_WriteKeyConfig(self, other);
    Game_Call(self, other, FN_ini_write_real, "sound", "master_gain", Game_Global(VAR_sound));
    Game_Call(self, other, FN_ini_close);

    // Working copies of their own for the options screen.
    auto copy = [&](GameVariable to, GameVariable from, int32_t count)
    {
        GameValue& target = Game_Var(self, to);
        target = Game_Array(self, other);
        for (int32_t i = 0; i < count; ++i)
            Game_SetElement(target, i, Game_Element(Game_Var(self, from), i));
    };
    copy(VAR_temp_button, VAR_button, INPUT_TASK_PAD_COUNT);
    copy(VAR_temp_key, VAR_key, GAME_INPUT_ACTION_COUNT);
    copy(VAR_temp_keychar, VAR_keychar, GAME_INPUT_ACTION_COUNT);

    Game_Var(self, VAR_save_layout) = 0;
    Game_Var(self, VAR_save_ini) = 0;
    Game_Var(self, VAR_pause) = 0;
    Game_Var(self, VAR_pauseon) = 0;
    Game_Var(self, VAR_pausestage) = 1;
    Game_Var(self, VAR_resume) = 0;
    Game_Var(self, VAR_pauserelease) = 0;
    Game_Var(self, VAR_outpause) = 0;
    Game_Var(self, VAR_outpause_count) = 0;
    Game_Var(self, VAR_pause_textbox) = 0;
    Game_Var(self, VAR_ignore_A) = 0;
    Game_Var(self, VAR_ignore_A_count) = 0;
    // 2, not 0: an action already held now is not a fresh press in the first step.
    for (const GameInputAction& a : GAME_INPUT_ACTION_LIST)
        Game_Var(self, a.count) = 2;
    for (const GameInputAction& a : GAME_INPUT_ACTION_LIST)
        Game_Var(self, a.systemCount) = 2;
    Game_Var(self, VAR_outresume) = 0;
    Game_SetBuiltin(self, BV_depth, -2200);
    Game_Var(self, VAR_default_on) = 0;
}

// The pad kind, its glyph tables and font, the texture flush, the console labels and the
// rumble state.
void InputTaskPadKind(CInstance* self, CInstance* other)
{
    GameValue& kinds = Game_Var(self, VAR_pad_name);
    kinds = Game_Array(self, other);
    for (int32_t j = 0; j < 3; ++j)
        Game_SetElement(kinds, j, INPUT_TASK_PAD_KINDS[j]);
    Game_Var(self, VAR_pad_name0) =
        Game_Array(self, other, GP_FACE1, GP_FACE2, GP_FACE3, GP_FACE4, GP_SHOULDERL, GP_SHOULDERR,
                   GP_SHOULDERLB, GP_SHOULDERRB, GP_START, GP_SELECT, GP_STICKL, GP_STICKR);
    Game_Var(self, VAR_pad_name1) =
        Game_Array(self, other, GP_FACE1, GP_FACE2, GP_FACE3, GP_FACE4, GP_SHOULDERL, GP_SHOULDERR,
                   GP_SHOULDERLB, GP_SHOULDERRB, GP_START, 19, GP_SELECT, 16, 17, 18, GP_STICKL, GP_STICKR);
    Game_Var(self, VAR_pad_name2) =
        Game_Array(self, other, GP_FACE1, GP_FACE2, GP_FACE3, GP_FACE4, GP_SHOULDERL, GP_SHOULDERR,
                   GP_SHOULDERLB, GP_SHOULDERRB, GP_START, GP_SELECT, GP_STICKL, GP_STICKR);
    Game_Var(self, VAR_pad_name9) =
        Game_Array(self, other, GP_FACE4, GP_FACE3, GP_FACE2, GP_FACE1, GP_SHOULDERL, GP_SHOULDERR,
                   GP_SHOULDERLB, GP_SHOULDERRB, GP_START, GP_SELECT, GP_STICKL, GP_STICKR);

    // Every slot is compared with every kind; the last match in slot order decides.
    Game_Var(self, VAR_xinput) = -1;
    const GameValue slots = Game_Call(self, other, FN_gamepad_get_device_count);
    for (GameValue i = 0; i < slots; i += 1)
    {
        for (GameValue j = 0; j < Game_Call(self, other, FN_array_length_1d, Game_Var(self, VAR_pad_name));
             j += 1)
        {
            if (Game_Element(Game_Var(self, VAR_pad_name), j.Int()) ==
                Game_Call(self, other, FN_gamepad_get_description, i))
                Game_Var(self, VAR_xinput) = j;
        }
    }
    if (Game_Global(VAR_OS) == GAME_OS_CONSOLE) Game_Var(self, VAR_xinput) = 9;

    auto glyphs = [&](int sprite)
    {
        Game_Global(VAR_font5p) =
            Game_Call(self, other, FN_font_add_sprite_ext, sprite, INPUT_TASK_GLYPHS, false, 0);
    };
    const GameValue kind = Game_Var(self, VAR_xinput);
    if (kind == 0)
        glyphs(696);
    else if (kind == 1)
        glyphs(697);
    else if (kind == 2)
        glyphs(696);
    else if (kind == 9)
        glyphs(698);

    Game_Var(self, VAR_ach_count) = 0;
    Game_Var(self, VAR_ach_len) = 0;
    if (Game_Builtin(self, BV_room) != 4) Game_Call(self, other, FN_draw_texture_flush);
    if (Game_Global(VAR_OS) == GAME_OS_CONSOLE)
    {
        GameValue& labels = Game_Var(self, VAR_gp_buttonname);
        labels = Game_Array(self, other);
        for (int32_t b = 0; b < 12; ++b)
            Game_SetElement(labels, b, INPUT_TASK_CONSOLE_PAD_LABELS[b]);
    }

    Game_Var(self, VAR_focus_pad) = -1;
    Game_Var(self, VAR_swc_shake) = 0;
    Game_Var(self, VAR_swc_shake_count) = 0;
    Game_Var(self, VAR_swc_shake_size) = 1;
    Game_Var(self, VAR_swc_shake_min) = 160;
    Game_Var(self, VAR_swc_shake_max) = 320;
}
// A key text as config.ini can hold it: the file's values are quoted one-line texts, so a
// text holding a double quote or a line break is stored as the blank of the defaults (which
// shows the key by its name) and the file reads back whole. Other texts of any length stay.
GameValue InputTaskStorableLabel(const GameValue& label)
{
    const char* text = label.Text();
    if (!text) return label;
    for (const char* c = text; *c; ++c)
        if (*c == '"' || *c == '\r' || *c == '\n') return " ";
    return label;
}
} // namespace

void InputTask_WriteKeyConfig(CInstance* self, CInstance* other)
{
    for (int32_t k = 0; k < INPUT_TASK_PAD_COUNT; ++k)
        Game_Call(self, other, FN_ini_write_real, "keyconfig", INPUT_TASK_PADS[k].key,
                  Game_Call(self, other, FN_real, Game_Element(Game_Var(self, VAR_button), k)));
    for (int32_t s = 0; s < GAME_INPUT_ACTION_COUNT; ++s)
        Game_Call(self, other, FN_ini_write_real, "keyconfig", INPUT_TASK_KEYS[s].keyCode,
                  Game_Call(self, other, FN_real, Game_Element(Game_Var(self, VAR_key), s)));
    for (int32_t s = 0; s < GAME_INPUT_ACTION_COUNT; ++s)
        Game_Call(self, other, FN_ini_write_string, "keyconfig", INPUT_TASK_KEYS[s].keyText,
                  InputTaskStorableLabel(Game_Element(Game_Var(self, VAR_keychar), s)));
}

void psl_Object_input_task_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    InputTaskSettings(self, other);
    InputTaskBindings(self, other);
    InputTaskNames(self, other);
    InputTaskWriteBack(self, other);
    InputTaskPadKind(self, other);
}

GAME_PRECREATE_INHERITED(input_task)
