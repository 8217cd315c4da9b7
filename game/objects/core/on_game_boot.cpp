// The boot controller's Step and Draw: the developer codes, then the boot screen (the input
// object made on the first step, the settings read from config.ini, the window rows, V-sync,
// volume and language), leaving it for the logos, and the console platform's wake screen.
#include <cmath>
#include <string>
#include <utility>

#include "game/runtime/Game_Runtime.h"
#include "game/shapes/GameConstants.h"
#include "game/shapes/InputActions.h"

namespace
{
// Virtual-key codes the boot screen reads; 1 stands for any key.
constexpr int BOOT_VK_ANYKEY = 1;
constexpr int BOOT_VK_SHIFT = 16;
constexpr int BOOT_VK_CTRL = 17;
constexpr int BOOT_VK_ALT = 18;
constexpr int BOOT_VK_LEFT = 37;
constexpr int BOOT_VK_UP = 38;
constexpr int BOOT_VK_RIGHT = 39;
constexpr int BOOT_VK_DOWN = 40;
constexpr int BOOT_VK_F1 = 112;
constexpr int BOOT_VK_F2 = 113;
// The keys that never leave the screen.
constexpr int BOOT_STAY_KEYS[] = {BOOT_VK_LEFT,  BOOT_VK_RIGHT, BOOT_VK_UP,  BOOT_VK_DOWN, BOOT_VK_CTRL,
                                  BOOT_VK_SHIFT, BOOT_VK_ALT,   BOOT_VK_F1, BOOT_VK_F2};

// The sound every accepted developer code plays.
constexpr int BOOT_CODE_SOUND = 80;
// The store's achievements: "morvane_01" to "morvane_22".
constexpr const char* BOOT_ACHIEVEMENT_PREFIX = "morvane_";
constexpr int BOOT_ACHIEVEMENT_COUNT = 22;
// A display this wide or wider offers the two large window rows.
constexpr int BOOT_WIDE_DISPLAY = 3840;
// The extra height of the two large rows on screen.
constexpr int BOOT_WIDE_SPACE = 20;
constexpr int BOOT_WIDE_SPACE_CHINESE = 28;

constexpr int BOOT_BLACK = 0;
constexpr int BOOT_WHITE = -1;
constexpr int BOOT_BACKGROUND_SPRITE = 681;
constexpr int BOOT_WAKE_SPRITE = 687;
constexpr int BOOT_WAKE_PAD_SPRITE = 688;

// A window row: its size, or the full screen (width 0).
struct BootWindowRow
{
    int width;
    int height;
};
constexpr BootWindowRow BOOT_ROWS_NORMAL[] = {{640, 360}, {960, 540}, {1280, 720}, {0, 0}};
constexpr BootWindowRow BOOT_ROWS_WIDE[] = {{640, 360},   {960, 540},   {1280, 720},
                                            {1920, 1080}, {2560, 1440}, {0, 0}};
// Where the boot screen puts its texts and bars, and what they say: the normal layout and the
// Chinese edition's, whose rows stand 14 pixels apart under a one-line title. Every y below
// the size rows moves down by the extra height of the two large rows when they are shown.
struct BootPoint
{
    int x, y;
};
struct BootBox
{
    int x1, y1, x2, y2;
};
struct BootLayout
{
    const char* titles[2]; // the heading's lines (the second may be absent)
    BootPoint titleAt[2];
    const char* rowLabels[5]; // row 3 is the full screen on a normal display
    const char* fullScreenLabel;
    int rowX, rowY, rowSpacing, fullScreenY; // the full screen's y before the extra height
    BootBox rowBar;                          // around row 0; each row moves it by the spacing
    const char* vsyncTitle;
    BootPoint vsyncTitleAt;
    BootBox vsyncBar;
    const char* vsyncOn;
    const char* vsyncOff;
    BootPoint vsyncAt;
    const char* volumeTitle;
    BootPoint volumeTitleAt;
    const char* volumeLabel;
    BootPoint volumeLabelAt;
    BootBox volumeBar;
    BootPoint volumeNumberAt;
    int volumeRestY1, volumeRestY2; // the white rest, from 104 + 0.94 x volume to x 198
    const char* languageLabel;      // followed by the language's name
    BootPoint languageAt;
    const char* changeLabel;
    BootPoint changeAt;
    const char* storeLabel; // only while the store client answers
    BootPoint storeAt;
    const char* versionLabel;
    BootPoint versionAt;
    const char* prompt; // centred in its box
    BootPoint promptAt;
    BootBox promptBox;
};
constexpr BootLayout BOOT_LAYOUT_NORMAL = {
    {"SELECT SCREEN SIZE", "[up][down]"},
    {{40, 52}, {40, 62}},
    {"640  X 360 ORIGINAL", "960  X 540 X1.5", "1280 X 720 X2", "1920 X 1080 X3", "2560 X 1440 X4"},
    "FULL SCREEN",
    42, 82, 10, 112,
    {40, 80, 200, 89},
    "SET V-SYNC [F1]KEY", {40, 132}, {40, 140, 200, 149}, "V-SYNC = ON", "V-SYNC = OFF", {42, 142},
    "SOUND VOLUME [left][right]", {40, 172}, "VOLUME", {40, 182}, {80, 180, 200, 189}, {82, 182}, 182, 187,
    "LANGUAGE ", {40, 212},
    "Change [F2]KEY", {40, 222},
    "STEAM ACCESS TRUE", {40, 252},
    "VER 1.2.4.6", {40, 262},
    "PRESS ANY KEY", {520, 296}, {440, 292, 600, 305},
};
constexpr BootLayout BOOT_LAYOUT_CHINESE = {
    {"选择屏幕大小 上 下", nullptr},
    {{40, 40}, {0, 0}},
    {"640  x 360 原始", "960  x 540 x1.5", "1280 x 720 x2", "1920 x 1080 x3", "2560 x 1440 x4"},
    "全屏",
    42, 54, 14, 96,
    {40, 53, 240, 65},
    "垂直同步 F1键", {40, 124}, {40, 137, 240, 149}, "垂直同步 = 开", "垂直同步 = 关", {42, 138},
    "音量 左 右", {40, 166}, "音量", {40, 180}, {80, 179, 200, 191}, {82, 180}, 180, 190,
    "语言 ", {40, 208},
    "更改 F2键", {40, 222},
    "蒸汽访问真实", {40, 250},
    "版本 1.2.4.6", {40, 264},
    "按任意键", {520, 296}, {440, 292, 600, 311},
};

// A number read from config.ini: a text that is no number reads as 0, NaN included.
GameValue BootSetting(CInstance* self, CInstance* other, const char* key, int fallback)
{
    const GameValue value = Game_Call(self, other, FN_ini_read_real, "sound", key, fallback);
    if (std::isnan(value.Real())) return 0;
    return value;
}

// A choice read from config.ini (a window row, a language): a number that is not whole names
// no row and reads as 0, as a text that is no number does.
GameValue BootChoice(CInstance* self, CInstance* other, const char* key, int fallback)
{
    const GameValue value = BootSetting(self, other, key, fallback);
    if (value.Real() != std::floor(value.Real())) return 0;
    return value;
}

// "morvane_" followed by the last two characters of `padded`.
GameValue BootAchievementId(CInstance* self, CInstance* other, const GameValue& padded)
{
    return GameValue(BOOT_ACHIEVEMENT_PREFIX) + Game_Script(psl_Script_string_right, self, other, padded, 2);
}

bool BootIsDigitLed(const GameValue& text)
{
    const char* t = text.Text();
    return t && t[0] >= '0' && t[0] <= '9';
}

// "wimbrotane" a "to" b: sets the achievements a to b, each number rounded as the engine
// rounds a text ("5" and "5 " are 5). A number part that does not begin with a digit matches
// nothing, and neither does one that is no number ("1x"): its rounding gives the most
// negative integer, a range of some 2^63 achievements.
bool BootAchievementRange(CInstance* self, CInstance* other, const GameValue& code)
{
    if (Game_Script(psl_Script_string_left, self, other, code, 10) != "wimbrotane") return false;
    if (Game_Call(self, other, FN_string_copy, code, 13, 2) != "to") return false;
    const GameValue first = Game_Call(self, other, FN_string_copy, code, 11, 2);
    const GameValue last = Game_Call(self, other, FN_string_copy, code, 15, 2);
    if (!BootIsDigitLed(first) || !BootIsDigitLed(last)) return false;
    const GameValue a = Game_Call(self, other, FN_round, first);
    const GameValue b = Game_Call(self, other, FN_round, last);
    if (a < 0 || b < 0) return false;
    for (GameValue i = 0; i <= b - a; i += 1)
        Game_Call(self, other, FN_steam_set_achievement,
                  BootAchievementId(self, other, GameValue("00") + Game_Call(self, other, FN_string, a + i)));
    return true;
}

// The developer codes: the text standing in `debugging_code` is compared with every code,
// a match carried out with its sound, and the text cleared. Nothing happens while Shift is
// held.
void BootDeveloperCodes(CInstance* self, CInstance* other)
{
    if (Game_Call(self, other, FN_keyboard_check, BOOT_VK_SHIFT)) return;
    const GameValue code = Game_Var(self, VAR_debugging_code);
    const std::string text = code.Text() ? code.Text() : "";
    auto matched = [&] { Game_Sound(self, other, BOOT_CODE_SOUND); };
    if (text == "velquiran")
    {
        Game_Global(VAR_debugmode) = 1;
        matched();
    }
    if (text == "zorpla")
    {
        Game_Global(VAR_muteki) = 1;
        matched();
    }
    if (text == "tunblork")
    {
        for (int k = 1; k <= BOOT_ACHIEVEMENT_COUNT; ++k)
            Game_Call(self, other, FN_steam_clear_achievement,
                      BootAchievementId(self, other, GameValue("0") + Game_Call(self, other, FN_string, k)));
        matched();
    }
    if (code.Kind() == ValueKind::String && BootAchievementRange(self, other, code)) matched();
    if (text == "quemvo4")
    {
        Game_Global(VAR_boss_hp1) = 1;
        matched();
    }
    if (text == "plivrath")
    {
        Game_Global(VAR_plus_alpha) = 1;
        matched();
    }
    if (text == "drombaleku")
    {
        Game_Global(VAR_plus_alpha) = 1;
        Game_Global(VAR_OS) = GAME_OS_CONSOLE;
        matched();
    }
    Game_Var(self, VAR_debugging_code) = "";
}

// The first step: the input object, then the settings from config.ini brought into range.
void BootReadSettings(CInstance* self, CInstance* other, const GameValue& languages)
{
    Game_Make(self, other, 0, 0, 0, OBJ_input_task);
    Game_Call(self, other, FN_ini_open, "config.ini");
    Game_Global(VAR_sound) = BootSetting(self, other, "master_gain", 50);
    Game_Var(self, VAR_vsync) = BootSetting(self, other, "vsync", 0);
    GameValue& row = Game_Var(self, VAR_select_v);
    row = BootChoice(self, other, "windoww", 2);
    if (Game_Var(self, VAR_space_4k) == 0 && row >= 4) row = 3;

    GameValue& language = Game_Var(self, VAR_language);
    language = BootChoice(self, other, "language", 0);
    if (language > languages) language = languages;
    // A stored language below 1 has not been chosen: the system's language chooses it.
    if (language <= 0)
    {
        const GameValue system = Game_Call(self, other, FN_os_get_language);
        language = 2;
        if (system == "ja") language = 1;
        if (languages >= 3 && system == "zh") language = 3;
        if (languages >= 4 && system == "ko") language = 4;
        if (languages >= 5 && system == "fr") language = 5;
        if (languages >= 6 && system == "de") language = 6;
    }
    Game_Global(VAR_language) = language - 1;
    Game_Call(self, other, FN_ini_close);
    if (Game_Global(VAR_steam_china))
    {
        language = 3;
        Game_Global(VAR_language) = 2;
    }
}

// Applies the selected window row; a window keeps its centre where it was.
void BootApplyRow(CInstance* self, CInstance* other)
{
    const bool wide = Game_Var(self, VAR_space_4k) != 0;
    const int32_t count = wide ? 6 : 4;
    const BootWindowRow* rows = wide ? BOOT_ROWS_WIDE : BOOT_ROWS_NORMAL;
    const GameValue selected = Game_Var(self, VAR_select_v);
    const GameValue vsync = Game_Var(self, VAR_vsync);
    for (int32_t i = 0; i < count; ++i)
    {
        if (selected != i) continue;
        const BootWindowRow& r = rows[i];
        if (r.width == 0)
        {
            Game_Call(self, other, FN_window_set_fullscreen, true);
            Game_Call(self, other, FN_display_reset, 0, vsync);
            return;
        }
        Game_Call(self, other, FN_window_set_fullscreen, false);
        Game_Call(self, other, FN_display_reset, 0, vsync);
        Game_Call(self, other, FN_window_set_size, r.width, r.height);
        const GameValue oldWidth = Game_Var(self, VAR_window_x_temp);
        const GameValue oldHeight = Game_Var(self, VAR_window_y_temp);
        const GameValue w = r.width;
        const GameValue h = r.height;
        if (w != oldWidth || h != oldHeight)
            Game_Call(self, other, FN_window_set_position,
                      Game_Call(self, other, FN_window_get_x) - (w - oldWidth) / 2,
                      Game_Call(self, other, FN_window_get_y) - (h - oldHeight) / 2);
        return;
    }
}

bool BootAnyButton(CInstance* self, CInstance* other)
{
    if (!Game_Exists(self, other, OBJ_input_task)) return false;
    for (int action = GAME_ACTION_LEFT + 1; action < GAME_INPUT_ACTION_COUNT; ++action)
        if (Game_VarOf(Game_Object(OBJ_input_task), GAME_INPUT_ACTION_LIST[action].held)) return true;
    return false;
}

// The settings state: rows, V-sync, language, volume, and the key that leaves.
void BootSettings(CInstance* self, CInstance* other, const GameValue& languages)
{
    const bool input = Game_Exists(self, other, OBJ_input_task);
    const int32_t inputTask = Game_Object(OBJ_input_task);
    GameValue& row = Game_Var(self, VAR_select_v);
    if (input)
    {
        if (Game_VarOf(inputTask, VAR_button_down_count) == 1)
        {
            row += 1;
            Game_Var(self, VAR_window_change) = 1;
        }
        if (Game_VarOf(inputTask, VAR_button_up_count) == 1)
        {
            row -= 1;
            Game_Var(self, VAR_window_change) = 1;
        }
    }
    const int last = Game_Var(self, VAR_space_4k) != 0 ? 5 : 3;
    if (row < 0) row = last;
    if (row > last) row = 0;

    Game_Var(self, VAR_window_y_temp) = Game_Call(self, other, FN_window_get_height);
    Game_Var(self, VAR_window_x_temp) = Game_Call(self, other, FN_window_get_width);
    if (Game_Var(self, VAR_window_change))
    {
        BootApplyRow(self, other);
        Game_Var(self, VAR_window_change) = 0;
    }

    if (Game_Call(self, other, FN_keyboard_check_pressed, BOOT_VK_F1))
    {
        GameValue& vsync = Game_Var(self, VAR_vsync);
        vsync = vsync ? 0 : 1;
        Game_Var(self, VAR_window_change) = 1;
        if (vsync == 0) row = 0;
    }
    if (Game_Call(self, other, FN_keyboard_check_pressed, BOOT_VK_F2))
    {
        GameValue& language = Game_Global(VAR_language);
        language += 1;
        if (language > languages - 1) language = 0;
    }

    if (input)
    {
        GameValue& left = Game_Var(self, VAR_left_count);
        left = Game_VarOf(inputTask, VAR_button_left) ? left + 1 : GameValue(0);
        GameValue& right = Game_Var(self, VAR_right_count);
        right = Game_VarOf(inputTask, VAR_button_right) ? right + 1 : GameValue(0);
    }
    GameValue& sound = Game_Global(VAR_sound);
    const GameValue& left = Game_Var(self, VAR_left_count);
    const GameValue& right = Game_Var(self, VAR_right_count);
    if (left == 1) sound -= 1;
    if (left >= 15) sound -= 1;
    if (right == 1) sound += 1;
    if (right >= 15) sound += 1;
    if (sound <= 0) sound = 0;
    if (sound >= 100) sound = 100;

    GameValue& anim = Game_Var(self, VAR_anim_count);
    anim += 1;
    if (anim > 40) anim = 0;

    if (!Game_Call(self, other, FN_keyboard_check, BOOT_VK_SHIFT))
    {
        if (Game_Call(self, other, FN_keyboard_check_pressed, BOOT_VK_ANYKEY))
        {
            bool stay = false;
            for (int key : BOOT_STAY_KEYS)
                stay = stay || Game_Call(self, other, FN_keyboard_check, key).Bool();
            if (!stay) Game_Var(self, VAR_goto) = 1;
        }
        if (BootAnyButton(self, other)) Game_Var(self, VAR_goto) = 1;
    }
}

// The console platform's wake screen: it fades in, then a button creates the logos once.
void BootWakeScreen(CInstance* self, CInstance* other)
{
    Game_Var(self, VAR_goto) = 1;
    if (!Game_Var(self, VAR_wake_switch)) return;
    GameValue& alpha = Game_Var(self, VAR_wake_switch_alpha);
    if (alpha < 1)
    {
        alpha += 0.05;
        return;
    }
    GameValue& pad = Game_Var(self, VAR_switch_pad_y);
    pad += 1;
    if (pad >= 100) pad = 0;
    if (Game_Call(self, other, FN_keyboard_check, BOOT_VK_SHIFT)) return;
    if (BootAnyButton(self, other) && !Game_Var(self, VAR_switch_goto))
    {
        Game_Make(self, other, 0, 0, -100, OBJ_logo_system);
        Game_Var(self, VAR_switch_goto) = 1;
    }
}

void BootText(CInstance* self, CInstance* other, const GameValue& x, const GameValue& y, const GameValue& text)
{
    Game_Call(self, other, FN_draw_text, x, y, text);
}
void BootBar(CInstance* self, CInstance* other, const GameValue& x1, const GameValue& y1, const GameValue& x2,
             const GameValue& y2, bool outline = false)
{
    Game_Call(self, other, FN_draw_rectangle, x1, y1, x2, y2, outline);
}

// The label of row i as the screen shows it, and its y: the full-screen row stands below the
// large rows when they are shown (s, their extra height, is then non-zero).
GameValue BootRowLabel(const BootLayout& layout, int i, bool wide)
{
    if (i < 3 || (wide && i < 5)) return layout.rowLabels[i];
    return layout.fullScreenLabel;
}
GameValue BootRowY(const BootLayout& layout, int i, const GameValue& s)
{
    if (i < 3 || (s != 0 && i < 5)) return layout.rowY + layout.rowSpacing * i;
    return GameValue(layout.fullScreenY) + s;
}

void BootText(CInstance* self, CInstance* other, BootPoint at, const GameValue& s, const GameValue& text)
{
    BootText(self, other, at.x, GameValue(at.y) + s, text);
}
void BootBar(CInstance* self, CInstance* other, BootBox box, const GameValue& s, bool outline = false)
{
    BootBar(self, other, box.x1, GameValue(box.y1) + s, box.x2, GameValue(box.y2) + s, outline);
}

// The wake screen over the boot screen on the console platform.
void BootDrawWake(CInstance* self, CInstance* other)
{
    Game_Call(self, other, FN_draw_set_colour, BOOT_BLACK);
    BootBar(self, other, -1, -1, 641, 361);
    Game_Call(self, other, FN_draw_set_colour, BOOT_WHITE);
    if (!Game_Var(self, VAR_wake_switch)) return;
    const GameValue pad = Game_Var(self, VAR_switch_pad_y);
    GameValue y = GameValue(0.6) * pad;
    if (y > 18) y = 18;
    GameValue a = 0;
    if (pad < 10) a = GameValue(0.1) * pad;
    if (pad >= 10 && pad < 70) a = 1;
    if (pad >= 70) a = (GameValue(100) - pad) / 30;
    const GameValue alpha = Game_Var(self, VAR_wake_switch_alpha);
    Game_Call(self, other, FN_draw_sprite_ext, BOOT_WAKE_SPRITE, 0, 0, 0, 1, 1, 0, BOOT_WHITE, alpha);
    const GameValue k = Game_Script(psl_Script_array_find, self, other, Game_Global(VAR_txt), "+switchwake");
    Game_Call(self, other, FN_draw_set_font, Game_Global(VAR_font5x));
    Game_Call(self, other, FN_draw_set_halign, 1);
    Game_Call(self, other, FN_draw_set_alpha, alpha);
    if (k >= 0)
    {
        BootText(self, other, 320, 60, Game_Element(Game_Global(VAR_txt), (k + 1).Int()));
        BootText(self, other, 320, 300, Game_Element(Game_Global(VAR_txt), (k + 2).Int()));
    }
    Game_Call(self, other, FN_draw_set_alpha, 1);
    Game_Call(self, other, FN_draw_set_halign, 0);
    const GameValue padAlpha = a * alpha;
    const std::pair<int, int> pads[] = {{1, 89}, {1, 270}, {0, 180}, {0, 531}};
    for (auto [frameIndex, x] : pads)
        Game_Call(self, other, FN_draw_sprite_ext, BOOT_WAKE_PAD_SPRITE, frameIndex, x, GameValue(97) + y, 1, 1, 0,
                  BOOT_WHITE, padAlpha);
}
} // namespace

void psl_Object_on_game_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    BootDeveloperCodes(self, other);

    GameValue& space = Game_Var(self, VAR_space_4k);
    space = 0;
    if (Game_Call(self, other, FN_display_get_width) >= BOOT_WIDE_DISPLAY)
        space = Game_Global(VAR_steam_china) ? BOOT_WIDE_SPACE_CHINESE : BOOT_WIDE_SPACE;
    const GameValue languages = Game_Call(self, other, FN_array_length_1d, Game_Global(VAR_lang));

    GameValue& count = Game_Var(self, VAR_count);
    count += 1;
    if (count == 1) BootReadSettings(self, other, languages);

    if (Game_Var(self, VAR_goto) == 0) BootSettings(self, other, languages);

    if (Game_Var(self, VAR_goto))
    {
        GameValue& leaving = Game_Var(self, VAR_goto_count);
        leaving += 1;
        if (leaving == 1)
        {
            Game_Script(psl_Script_load_text, self, other);
            if (Game_Global(VAR_OS) != GAME_OS_CONSOLE)
                Game_Make(self, other, 0, 0, -100, OBJ_logo_system);
            else
                Game_Var(self, VAR_wake_switch) = 1;
        }
    }

    if (Game_Call(self, other, FN_steam_initialised)) Game_Global(VAR_steam_api) = 1;
    if (Game_Global(VAR_OS) == GAME_OS_CONSOLE) BootWakeScreen(self, other);
}

void psl_Object_on_game_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const BootLayout& layout = Game_Global(VAR_steam_china) ? BOOT_LAYOUT_CHINESE : BOOT_LAYOUT_NORMAL;
    const GameValue s = Game_Var(self, VAR_space_4k);
    const bool wide = s != 0;
    const int rowCount = wide ? 6 : 4;
    const int selected = Game_Var(self, VAR_select_v).Int();

    // The font global is the Chinese glyph font in the Chinese edition.
    Game_Call(self, other, FN_draw_sprite, BOOT_BACKGROUND_SPRITE, 0, 0, 0);
    Game_Call(self, other, FN_draw_set_font, Game_Global(VAR_font7));
    Game_Call(self, other, FN_draw_set_halign, 0);
    Game_Call(self, other, FN_draw_set_colour, BOOT_BLACK);
    const BootBox bar = layout.rowBar;
    const int shift = layout.rowSpacing * selected;
    BootBar(self, other, bar.x1, bar.y1 + shift, bar.x2, bar.y2 + shift);
    for (int line = 0; line < 2; ++line)
        if (layout.titles[line]) BootText(self, other, layout.titleAt[line], 0, layout.titles[line]);
    for (int i = 0; i < rowCount; ++i)
        BootText(self, other, layout.rowX, BootRowY(layout, i, s), BootRowLabel(layout, i, wide));
    Game_Call(self, other, FN_draw_set_colour, BOOT_WHITE);
    if (selected >= 0 && selected < rowCount)
        BootText(self, other, layout.rowX, BootRowY(layout, selected, s), BootRowLabel(layout, selected, wide));

    Game_Call(self, other, FN_draw_set_colour, BOOT_BLACK);
    BootText(self, other, layout.vsyncTitleAt, s, layout.vsyncTitle);
    BootBar(self, other, layout.vsyncBar, s);
    Game_Call(self, other, FN_draw_set_colour, BOOT_WHITE);
    BootText(self, other, layout.vsyncAt, s, Game_Var(self, VAR_vsync) ? layout.vsyncOn : layout.vsyncOff);

    const GameValue sound = Game_Global(VAR_sound);
    Game_Call(self, other, FN_draw_set_colour, BOOT_BLACK);
    BootText(self, other, layout.volumeTitleAt, s, layout.volumeTitle);
    BootText(self, other, layout.volumeLabelAt, s, layout.volumeLabel);
    BootBar(self, other, layout.volumeBar, s);
    Game_Call(self, other, FN_draw_set_colour, BOOT_WHITE);
    BootText(self, other, layout.volumeNumberAt, s, Game_Call(self, other, FN_string, sound));
    if (sound < 100)
        BootBar(self, other, GameValue(104) + GameValue(0.94) * sound, GameValue(layout.volumeRestY1) + s, 198,
                GameValue(layout.volumeRestY2) + s);

    Game_Call(self, other, FN_draw_set_colour, BOOT_BLACK);
    BootText(self, other, layout.languageAt, s,
             GameValue(layout.languageLabel) +
                 Game_Element(Game_Global(VAR_lang), Game_Global(VAR_language).Int()));
    BootText(self, other, layout.changeAt, s, layout.changeLabel);
    if (Game_Global(VAR_steam_api)) BootText(self, other, layout.storeAt, s, layout.storeLabel);
    BootText(self, other, layout.versionAt, s, layout.versionLabel);

    Game_Call(self, other, FN_draw_set_halign, 1);
    if (Game_Var(self, VAR_anim_count) < 20)
    {
        BootBar(self, other, layout.promptBox, 0, true);
        BootText(self, other, layout.promptAt, 0, layout.prompt);
    }
    else
    {
        BootBar(self, other, layout.promptBox, 0);
        Game_Call(self, other, FN_draw_set_colour, BOOT_WHITE);
        BootText(self, other, layout.promptAt, 0, layout.prompt);
    }
    Game_Call(self, other, FN_draw_set_halign, 0);
    Game_Call(self, other, FN_draw_set_colour, BOOT_WHITE);

    if (Game_Global(VAR_OS) == GAME_OS_CONSOLE) BootDrawWake(self, other);
}
