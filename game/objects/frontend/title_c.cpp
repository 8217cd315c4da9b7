// The title menu: the opening (the title flips in, ornaments fade in, a shaded band grows, a
// white flash shows the title picture while the title and credit type in), then a menu of
// start, options and quit under a split-flap caption. A confirmed item fades to black and
// goes on to the save-slot room, opens the options screen over the title, or ends the game.
#include <span>

#include "game/runtime/Game_Runtime.h"
#include "game/shapes/GameConstants.h"
#include "game/shapes/MenuCursor.h"
#include "game/shapes/ScreenVeil.h"
#include "game/shapes/SplitFlap.h"

namespace
{
// The menu items' caption texts, padded to one length per edition so that every cell of a
// longer name turns to a blank.
constexpr const char* TITLE_ITEMS[] = {"gamestart", "setting  ", "quit     "};
constexpr const char* TITLE_ITEMS_CHINA[] = {"游戏开始", "设置  ", "退出  "};
constexpr int TITLE_ITEM_START = 0, TITLE_ITEM_OPTIONS = 1, TITLE_ITEM_QUIT = 2;

// The title caption, the typed title and the credit line in both editions.
constexpr const char* TITLE_CAPTION = "quillfen";
constexpr const char* TITLE_CAPTION_CHINA = "莫尔瓦奎芬";
constexpr const char* TITLE_TEXT = "MORVANE QUILLFEN";
constexpr const char* TITLE_TEXT_CHINA = "莫尔瓦奎芬";
constexpr const char* TITLE_CREDIT = "MORVANE PROJECT AND TEAM HALVERD";
constexpr const char* TITLE_CREDIT_CHINA = "莫尔瓦与哈尔维德";

// The opening's timeline, in values of `count` after its increment.
constexpr int TITLE_CAPTION_AT = 20;
constexpr int TITLE_MUSIC_AT = 35;
constexpr int TITLE_BAND_FROM = 40;   // the band shows above this
constexpr int TITLE_BAND_GROWS = 60;  // and grows above this
constexpr int TITLE_MENU_AT = 105;    // menu caption; picture and menu above this
constexpr int TITLE_INPUT_AFTER = 110; // menu input (before the increment) and typing above this
constexpr int TITLE_CAPTION_ANIM_LEN = 50;

// Typing: the characters shown grow to the credit line's length, then the rules grow, then
// the texts slide 20 pixels to their places.
constexpr int TITLE_TYPED_MAX = 31;
constexpr int TITLE_RULE_MAX = 20;

constexpr double TITLE_FADE_OUT = 2, TITLE_FADE = 5;
constexpr int TITLE_BLACK = 100;

constexpr int SOUND_CURSOR = 116, SOUND_CONFIRM = 112, SOUND_MENU_SHOWN = 22;
constexpr double SOUND_MENU_SHOWN_GAIN = 0.5;
constexpr int SPRITE_BACKGROUND = 679, SPRITE_ORNAMENTS = 680, SPRITE_MENU_FRAME = 131;
constexpr int MENU_FRAME_CONSOLE = 3;

constexpr int TITLE_GREY = 8421504, TITLE_WHITE = 16777215, TITLE_BLACK_COLOUR = 0;

bool TitleChina()
{
    return Game_Global(VAR_steam_china).Bool();
}

std::span<const char* const> TitleItems()
{
    return TitleChina() ? std::span<const char* const>(TITLE_ITEMS_CHINA) : std::span<const char* const>(TITLE_ITEMS);
}

// The last item of the menu: the console build offers no quit.
int TitleLastItem()
{
    return Game_Global(VAR_OS) == GAME_OS_CONSOLE ? TITLE_ITEM_OPTIONS : TITLE_ITEM_QUIT;
}

void TitleMenuInput(CInstance* self, CInstance* other)
{
    const int32_t input = Game_Object(OBJ_input_task);
    GameValue& item = Game_Var(self, VAR_varcount);
    const bool open = Game_Var(self, VAR_done) == 0;
    if (open && (Game_FirstVarOr(input, VAR_button_up_count, 0) == 1 ||
                 Game_FirstVarOr(input, VAR_button_left_count, 0) == 1))
    {
        item -= 1;
        Game_Sound(self, other, SOUND_CURSOR);
    }
    if (open && (Game_FirstVarOr(input, VAR_button_down_count, 0) == 1 ||
                 Game_FirstVarOr(input, VAR_button_right_count, 0) == 1))
    {
        item += 1;
        Game_Sound(self, other, SOUND_CURSOR);
    }
    if (item < 0) item = TitleLastItem();
    if (item > TitleLastItem()) item = 0;

    Game_MenuCursorEase(Game_Var(self, VAR_icon_x), item);

    // "done" held since the screen before confirms only once it has been seen released.
    const GameValue held = Game_FirstVarOr(input, VAR_button05, 0);
    if (held == 0 && Game_Var(self, VAR_onetimebool2) == 0) Game_Var(self, VAR_onetimebool2) = 1;
    if (held == 1 && Game_Var(self, VAR_onetimebool2) == 1 && Game_Var(self, VAR_done) == 0)
    {
        Game_Var(self, VAR_done) = 1;
        Game_Var(self, VAR_blackfade00) = 1;
        Game_Sound(self, other, SOUND_CONFIRM);
    }
}

// The confirmed item, once the screen is black.
void TitleAct(CInstance* self, CInstance* other)
{
    const GameValue& item = Game_Var(self, VAR_varcount);
    if (item == TITLE_ITEM_START) Game_Call(self, other, FN_room_goto_next);
    if (item == TITLE_ITEM_OPTIONS)
    {
        Game_Global(VAR_config) = 1;
        Game_Var(self, VAR_blackfade01) = 1;
    }
    if (item == TITLE_ITEM_QUIT) Game_Call(self, other, FN_game_end);
}

void TitleFades(CInstance* self, CInstance* other)
{
    GameValue& black = Game_Var(self, VAR_blackcount);
    auto is = [&](GameVariable var, int value) { return Game_Var(self, var) == value; };
    if (is(VAR_back, 0) && is(VAR_done, 1) && is(VAR_blackfade00, 1) && is(VAR_blackfade01, 0))
        black += TITLE_FADE_OUT;
    if (is(VAR_back, 0) && is(VAR_done, 1) && is(VAR_blackfade00, 1) && is(VAR_blackfade01, 1) && black > 0)
        black -= TITLE_FADE;
    if (is(VAR_back, 1)) black += TITLE_FADE;
    if (is(VAR_blackfade00, 0) && is(VAR_blackfade01, 0) && black > 0) black -= TITLE_FADE;
    if (is(VAR_back, 0) && black >= TITLE_BLACK) TitleAct(self, other);
    // Back from the options screen: the menu again, the options objects told to go.
    if (is(VAR_back, 1) && black >= TITLE_BLACK)
    {
        Game_Var(self, VAR_back) = 0;
        Game_Var(self, VAR_done) = 0;
        Game_Var(self, VAR_blackfade00) = 0;
        Game_Var(self, VAR_blackfade01) = 0;
        Game_SetVarOn(Game_Object(OBJ_config_system), VAR_destroy, 1);
        Game_Global(VAR_config) = 0;
        Game_SetVarOn(Game_Object(OBJ_input_task), VAR_configcount, 0);
    }
}

void TitleTyping(CInstance* self)
{
    GameValue& typed = Game_Var(self, VAR_string_len);
    GameValue& rule = Game_Var(self, VAR_line_len);
    GameValue& slide = Game_Var(self, VAR_moji_y);
    if (typed < TITLE_TYPED_MAX) typed += 1;
    if (typed < TITLE_TYPED_MAX) return;
    if (rule < TITLE_RULE_MAX) rule += 1;
    if (rule >= TITLE_RULE_MAX && slide > 0) slide -= 1;
}

// The first `n` characters of the text; the whole text once all the characters counted are
// shown, so that the credit line, one character longer than the count, keeps its last letter.
GameValue TitleTyped(CInstance* self, CInstance* other, const char* text, const GameValue& n)
{
    if (n >= TITLE_TYPED_MAX) return text;
    return Game_Script(psl_Script_string_left, self, other, text, n);
}
} // namespace

void psl_Object_title_c_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    (void)other;
    Game_Var(self, VAR_count) = 0;
    Game_Var(self, VAR_wakeup) = 1;
    Game_Var(self, VAR_blackcount) = TITLE_BLACK;
    Game_Var(self, VAR_varcount) = 0;
    Game_Var(self, VAR_var_temp) = 0;
    Game_Var(self, VAR_icon_x) = 0;
    Game_Var(self, VAR_onetimebool2) = 0;
    Game_Var(self, VAR_done) = 0;
    Game_Var(self, VAR_blackfade00) = 0;
    Game_Var(self, VAR_blackfade01) = 0;
    Game_Var(self, VAR_back) = 0;
    Game_Var(self, VAR_draw_white) = 0;
    Game_Var(self, VAR_draw_speed) = 0;
    Game_Var(self, VAR_string_len) = 0;
    Game_Var(self, VAR_line_len) = 0;
    Game_Var(self, VAR_moji_y) = 20;
    Game_Global(VAR_notsave) = 0;
}

void psl_Object_title_c_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    GameValue& count = Game_Var(self, VAR_count);
    if (count > TITLE_INPUT_AFTER) TitleMenuInput(self, other);
    if (Game_Var(self, VAR_wakeup) == 0) TitleFades(self, other);

    GameValue& black = Game_Var(self, VAR_blackcount);
    if (Game_Var(self, VAR_wakeup) == 1 && black > 0)
    {
        black -= TITLE_FADE;
        if (black == 0) Game_Var(self, VAR_wakeup) = 0;
    }

    Game_MenuCaptionRetarget(self, other, Game_Var(self, VAR_varcount), Game_Var(self, VAR_var_temp), TitleItems(),
                             GameMenuCaptionSound::On);

    count += 1;
    if (count == TITLE_CAPTION_AT)
        SplitFlap_Make(self, other, GAME_VIEW_WIDTH / 2, GAME_VIEW_HEIGHT / 2, 0, OBJ_patapata_anim,
                       TitleChina() ? TITLE_CAPTION_CHINA : TITLE_CAPTION, TITLE_CAPTION_ANIM_LEN);

    GameValue& band = Game_Var(self, VAR_draw_white);
    GameValue& growth = Game_Var(self, VAR_draw_speed);
    if (count > TITLE_BAND_GROWS && band < 90) growth += 0.1;
    band += growth;
    if (band >= 90)
    {
        band = 90;
        growth = 0;
    }

    if (count == TITLE_MENU_AT)
    {
        const int32_t caption = SplitFlap_Make(self, other, Game_X(self), Game_Y(self), 0, OBJ_patapata_anim_s,
                                               TitleItems()[TITLE_ITEM_START], 0);
        Game_SetVarOn(caption, VAR_sound, 0);
        Game_Sound(self, other, SOUND_MENU_SHOWN);
        Game_Call(self, other, FN_audio_sound_gain, SOUND_MENU_SHOWN, SOUND_MENU_SHOWN_GAIN, 0);
    }
    if (count > TITLE_INPUT_AFTER) TitleTyping(self);
    if (count == TITLE_MUSIC_AT)
    {
        Game_Global(VAR_music_play) = "title";
        Game_SetVarOn(Game_Object(OBJ_audio_task), VAR_not_loop, 1);
    }
}

void psl_Object_title_c_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const GameValue count = Game_Var(self, VAR_count);
    const bool china = TitleChina();
    if (count > TITLE_BAND_FROM && count <= TITLE_MENU_AT)
    {
        Game_Call(self, other, FN_draw_set_colour, TITLE_WHITE);
        const GameValue bottom =
            GameValue(360) - GameValue(180) * Game_Script(psl_Script_cos360, self, other, Game_Var(self, VAR_draw_white));
        Game_Call(self, other, FN_draw_rectangle_colour, 0, 180, 640, bottom, TITLE_GREY, TITLE_GREY, 0, 0, false);
    }
    if (count > TITLE_MENU_AT) Game_Call(self, other, FN_draw_sprite, SPRITE_BACKGROUND, china ? 1 : 0, 0, 0);
    if (count > TITLE_CAPTION_AT)
    {
        GameValue alpha = (count - GameValue(TITLE_CAPTION_AT)) * 0.05;
        if (alpha > 1) alpha = 1;
        Game_Call(self, other, FN_draw_set_alpha, alpha);
        Game_Call(self, other, FN_draw_sprite, SPRITE_ORNAMENTS, 0, china ? 222 : 122, 180);
        Game_Call(self, other, FN_draw_sprite, SPRITE_ORNAMENTS, 1, china ? 418 : 516, 180);
        Game_Call(self, other, FN_draw_set_alpha, 1);
    }
    if (!(count > TITLE_MENU_AT)) return;

    Game_Call(self, other, FN_draw_self);
    Game_Call(self, other, FN_draw_set_font, Game_Global(VAR_font7));
    Game_Call(self, other, FN_draw_set_colour, Game_Call(self, other, FN_make_colour_rgb, 230, 63, 93));
    const GameValue typed = Game_Var(self, VAR_string_len);
    const GameValue rule = Game_Var(self, VAR_line_len);
    const GameValue slide = Game_Var(self, VAR_moji_y);
    if (china)
        Game_Call(self, other, FN_draw_text, 207, GameValue(113) + slide, TitleTyped(self, other, TITLE_TEXT_CHINA, typed));
    else
        Game_Call(self, other, FN_draw_text, 108, GameValue(126) + slide, TitleTyped(self, other, TITLE_TEXT, typed));
    if (rule > 0)
    {
        const GameValue y = GameValue(126) + slide;
        if (china)
            Game_Call(self, other, FN_draw_line, 0, y, rule * 32, y);
        else
        {
            Game_Call(self, other, FN_draw_line, GameValue(106) - rule * 22, y, 106, y);
            Game_Call(self, other, FN_draw_line, 215, y, GameValue(228) + rule * 22, y);
        }
    }

    Game_Call(self, other, FN_draw_set_colour, TITLE_BLACK_COLOUR);
    if (china)
        Game_Call(self, other, FN_draw_text, 338, GameValue(234) - slide,
                  TitleTyped(self, other, TITLE_CREDIT_CHINA, typed));
    else
        Game_Call(self, other, FN_draw_text, 343, GameValue(227) - slide, TitleTyped(self, other, TITLE_CREDIT, typed));
    if (rule > 0)
    {
        const GameValue y = GameValue(232) - slide;
        if (china)
            Game_Call(self, other, FN_draw_line, 640, y, GameValue(640) - rule * 32, y);
        else
        {
            Game_Call(self, other, FN_draw_line, GameValue(341) - rule * 22, y, 341, y);
            Game_Call(self, other, FN_draw_line, 528, y, GameValue(532) + rule * 22, y);
        }
    }

    const int a = china ? 37 : 0, b = china ? -5 : 0;
    Game_Call(self, other, FN_draw_set_colour, TITLE_WHITE);
    Game_Call(self, other, FN_draw_sprite, SPRITE_MENU_FRAME,
              Game_Global(VAR_OS) == GAME_OS_CONSOLE ? MENU_FRAME_CONSOLE : 0, 254 + a, 265 + b);
    const GameValue x = Game_Var(self, VAR_icon_x);
    Game_Call(self, other, FN_draw_rectangle, GameValue(254 + a) + x, 265 + b, GameValue(264 + a) + x, 275 + b, true);
    Game_Call(self, other, FN_draw_set_colour, TITLE_BLACK_COLOUR);
    Game_Call(self, other, FN_draw_rectangle, GameValue(253 + a) + x, 264 + b, GameValue(265 + a) + x, 276 + b, true);
    Game_Call(self, other, FN_draw_set_colour, TITLE_WHITE);
}

// The white flash over the world layer: it fades out in the 40 steps after the menu appears
// and goes on being drawn, fully clear, afterwards.
void psl_Object_title_c_Draw_73(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const GameValue count = Game_Var(self, VAR_count);
    if (!(count > TITLE_MENU_AT)) return;
    Game_Call(self, other, FN_draw_set_colour, TITLE_WHITE);
    GameValue alpha = GameValue(1) + (GameValue(TITLE_MENU_AT) - count) * 0.025;
    if (alpha <= 0) alpha = 0;
    Game_Call(self, other, FN_draw_set_alpha, alpha);
    Game_Call(self, other, FN_draw_rectangle, 0, 0, 640, 360, false);
    Game_Call(self, other, FN_draw_set_alpha, 1);
}

void psl_Object_title_c_Draw_64(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_DrawBlackVeil(self, other, Game_Var(self, VAR_blackcount));
}

GAME_PRECREATE_INHERITED(title_c)
