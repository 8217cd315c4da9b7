// The game-over menu of room 4: once the frozen picture's shutter has closed it shows the
// "game over" caption, then the choice between retry and exit; the confirmed choice fades to
// black and then either reloads the current save slot (or, with no room saved, starts the
// progress over) or goes back to the title.
#include <cmath>

#include "game/runtime/Game_Runtime.h"
#include "game/shapes/GameStart.h"
#include "game/shapes/MenuCursor.h"
#include "game/shapes/ScreenVeil.h"
#include "game/shapes/SplitFlap.h"

namespace
{
// The timeline, in steps counted once the shutter has closed: the caption, the option text,
// and the first step that takes input.
constexpr int GAMEOVER_CAPTION_STEP = 1;
constexpr int GAMEOVER_OPTION_STEP = 60;
constexpr int GAMEOVER_INPUT_AFTER = 70;
// Where the captions stand and how deep.
constexpr int GAMEOVER_CAPTION_X = 320, GAMEOVER_CAPTION_Y = 180;
constexpr int GAMEOVER_OPTION_X = 320, GAMEOVER_OPTION_Y = 292;
constexpr int GAMEOVER_CAPTION_DEPTH = -500;
constexpr int GAMEOVER_CAPTION_FLIPS = 50;
// The choices and their texts in both editions.
constexpr int GAMEOVER_RETRY = 0, GAMEOVER_EXIT = 1;
struct GameoverChoiceText
{
    const char* standard;
    const char* china;
};
constexpr GameoverChoiceText GAMEOVER_CHOICE_TEXTS[] = {{"retry", "重试"}, {"exit ", "离开"}};
constexpr GameoverChoiceText GAMEOVER_CAPTION_TEXT = {"game over", "游戏结束"};
// Sounds: the caption, a cursor move, the confirmation.
constexpr int GAMEOVER_SOUND_CAPTION = 22;
constexpr int GAMEOVER_SOUND_MOVE = 116;
constexpr int GAMEOVER_SOUND_CONFIRM = 112;
// The fade to black after the confirmation, and the steps from its end to the room switch.
constexpr int GAMEOVER_FADE_STEP = 5;
constexpr int GAMEOVER_FADE_FULL = 100;
constexpr int GAMEOVER_LEAVE_STEPS = 5;
// Rooms: the title, the start of the game without a saved room.
constexpr int GAMEOVER_ROOM_TITLE = 2;
constexpr int GAMEOVER_ROOM_START = 5;
// The save record's mark of a retry from its room (the ending reads it).
constexpr int GAMEOVER_SAVE_RETRIED = 240;
// The health and magic the game-over screen refills.
constexpr int GAMEOVER_FULL_POINTS = 300;
// The shutter (frame 0 the upper half, frame 1 the lower half) in both editions, the
// selector's base (sprite, frame) and the highlight behind the option, a frame every 4 steps.
constexpr int GAMEOVER_SHUTTER_SPRITE = 127;
constexpr int GAMEOVER_SHUTTER_SPRITE_CHINA = 128;
constexpr int GAMEOVER_SHUTTER_LOWER_Y = 170;
constexpr int GAMEOVER_SELECTOR_SPRITE = 131, GAMEOVER_SELECTOR_FRAME = 2;
constexpr int GAMEOVER_HIGHLIGHT_SPRITE = 676;
constexpr double GAMEOVER_HIGHLIGHT_PACE = 0.25;
// The selector's base and the cursor box in both editions: the base's corner, the box's top
// left (before the cursor's offset) and its size.
struct GameoverSelectorLayout
{
    int baseX, baseY, boxX, boxY;
};
constexpr GameoverSelectorLayout GAMEOVER_SELECTOR = {284, 265, 284, 265};
constexpr GameoverSelectorLayout GAMEOVER_SELECTOR_CHINA = {309, 259, 309, 259};
constexpr int GAMEOVER_CURSOR_BOX = 10;

const char* GameoverText(const GameoverChoiceText& text)
{
    return Game_Global(VAR_steam_china) ? text.china : text.standard;
}

GameValue GameoverSavedEntry()
{
    return Game_Element(Game_Global(VAR_save_temp), SAVE_ENTRY_ROOM);
}

// The input object's counter (the object exists when this is asked).
bool GameoverPressed(GameVariable counter)
{
    return Game_VarOf(Game_Object(OBJ_input_task), counter) == 1;
}

// Moves and confirmation, once the menu takes input.
void GameoverMenuInput(CInstance* self, CInstance* other)
{
    GameValue& choice = Game_Var(self, VAR_select_v);
    if (!Game_Var(self, VAR_done))
    {
        if (GameoverPressed(VAR_button_down_count) || GameoverPressed(VAR_button_right_count))
        {
            choice += 1;
            Game_Sound(self, other, GAMEOVER_SOUND_MOVE);
        }
        if (GameoverPressed(VAR_button_up_count) || GameoverPressed(VAR_button_left_count))
        {
            choice -= 1;
            Game_Sound(self, other, GAMEOVER_SOUND_MOVE);
        }
    }
    if (GameoverPressed(VAR_button05_count))
    {
        if (!Game_Var(self, VAR_done)) Game_Sound(self, other, GAMEOVER_SOUND_CONFIRM);
        Game_Var(self, VAR_done) = 1;
    }
}

// The cursor eases toward the choice and the option caption turns to the choice's text.
void GameoverCursor(CInstance* self, CInstance* other)
{
    const char* const standard[] = {GAMEOVER_CHOICE_TEXTS[GAMEOVER_RETRY].standard,
                                    GAMEOVER_CHOICE_TEXTS[GAMEOVER_EXIT].standard};
    const char* const china[] = {GAMEOVER_CHOICE_TEXTS[GAMEOVER_RETRY].china,
                                 GAMEOVER_CHOICE_TEXTS[GAMEOVER_EXIT].china};
    Game_MenuCursorEase(Game_Var(self, VAR_icon_x), Game_Var(self, VAR_select_v));
    Game_MenuCaptionRetarget(self, other, Game_Var(self, VAR_select_v), Game_Var(self, VAR_var_temp),
                             Game_Global(VAR_steam_china) ? china : standard, GameMenuCaptionSound::On);
}

// The fade has reached black: the chosen action, then only the room switch runs.
void GameoverAct(CInstance* self, CInstance* other)
{
    if (Game_Var(self, VAR_select_v) == GAMEOVER_RETRY)
    {
        // A record whose room entry names no room of the game starts over like one without.
        if (Game_SlotRoom(self, other, GameoverSavedEntry()) >= 0)
            Game_StartFromSave(self, other);
        else
            Game_StartNewGame(self, other);
        Game_Var(self, VAR_goto) = 1;
    }
    if (Game_Var(self, VAR_select_v) == GAMEOVER_EXIT) Game_Var(self, VAR_goto) = 1;
}

// A few steps after the action: the saved room (marking the record as retried), the start
// room, or the title. Asked again every step until the switch is made.
void GameoverLeave(CInstance* self, CInstance* other)
{
    GameValue& interval = Game_Var(self, VAR_goto_interval);
    interval += 1;
    if (interval < GAMEOVER_LEAVE_STEPS) return;
    if (Game_Var(self, VAR_select_v) == GAMEOVER_RETRY)
    {
        const int32_t saved = Game_SlotRoom(self, other, GameoverSavedEntry());
        if (saved >= 0)
        {
            Game_SetElement(Game_Global(VAR_save_temp), GAMEOVER_SAVE_RETRIED, "1");
            Game_Call(self, other, FN_room_goto, saved);
        }
        else
            Game_Call(self, other, FN_room_goto, GAMEOVER_ROOM_START);
    }
    if (Game_Var(self, VAR_select_v) == GAMEOVER_EXIT)
        Game_Call(self, other, FN_room_goto, GAMEOVER_ROOM_TITLE);
}
} // namespace

void psl_Object_gameover_system_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    for (GameVariable v : {VAR_this_on, VAR_on_count, VAR_select_v, VAR_var_temp, VAR_anim, VAR_done,
                           VAR_black_fade, VAR_icon_x, VAR_goto, VAR_goto_interval})
        Game_Var(self, v) = 0;
    Game_Global(VAR_hp) = GAMEOVER_FULL_POINTS;
    Game_Global(VAR_mp) = GAMEOVER_FULL_POINTS;
    Game_Call(self, other, FN_audio_stop_all);
}

void psl_Object_gameover_system_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Game_Var(self, VAR_goto))
    {
        if (Game_Var(self, VAR_this_on)) Game_Var(self, VAR_on_count) += 1;
        const GameValue step = Game_Var(self, VAR_on_count);
        if (step == GAMEOVER_CAPTION_STEP)
        {
            SplitFlap_Make(self, other, GAMEOVER_CAPTION_X, GAMEOVER_CAPTION_Y, GAMEOVER_CAPTION_DEPTH,
                           OBJ_patapata_anim, GameoverText(GAMEOVER_CAPTION_TEXT), GAMEOVER_CAPTION_FLIPS);
            Game_Sound(self, other, GAMEOVER_SOUND_CAPTION);
        }
        if (step == GAMEOVER_OPTION_STEP)
        {
            // The first text shows at once and without the flap sound.
            const int32_t option =
                SplitFlap_Make(self, other, GAMEOVER_OPTION_X, GAMEOVER_OPTION_Y, GAMEOVER_CAPTION_DEPTH,
                               OBJ_patapata_anim_s, GameoverText(GAMEOVER_CHOICE_TEXTS[GAMEOVER_RETRY]), 0);
            Game_SetVarOn(option, VAR_sound, 0);
        }
        if (step > GAMEOVER_INPUT_AFTER && Game_Exists(self, other, OBJ_input_task))
            GameoverMenuInput(self, other);

        GameValue& choice = Game_Var(self, VAR_select_v);
        if (choice < GAMEOVER_RETRY) choice = GAMEOVER_EXIT;
        if (choice > GAMEOVER_EXIT) choice = GAMEOVER_RETRY;
        GameoverCursor(self, other);
        Game_Var(self, VAR_anim) += 1;
        if (Game_Var(self, VAR_done)) Game_Var(self, VAR_black_fade) += GAMEOVER_FADE_STEP;
        if (Game_Var(self, VAR_black_fade) >= GAMEOVER_FADE_FULL)
        {
            Game_Var(self, VAR_black_fade) = GAMEOVER_FADE_FULL;
            GameoverAct(self, other);
        }
    }
    if (Game_Var(self, VAR_goto)) GameoverLeave(self, other);
}

// The closed shutter, unscaled; once the menu takes input, the selector with the cursor box
// and the animated highlight behind the option.
void psl_Object_gameover_system_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const bool china = Game_Global(VAR_steam_china).Bool();
    if (Game_Var(self, VAR_this_on))
    {
        const int sprite = china ? GAMEOVER_SHUTTER_SPRITE_CHINA : GAMEOVER_SHUTTER_SPRITE;
        Game_Call(self, other, FN_draw_sprite, sprite, 1, 0, GAMEOVER_SHUTTER_LOWER_Y);
        Game_Call(self, other, FN_draw_sprite, sprite, 0, 0, 0);
    }
    if (!(Game_Var(self, VAR_on_count) > GAMEOVER_INPUT_AFTER)) return;
    const GameoverSelectorLayout& layout = china ? GAMEOVER_SELECTOR_CHINA : GAMEOVER_SELECTOR;
    Game_Call(self, other, FN_draw_sprite, GAMEOVER_SELECTOR_SPRITE, GAMEOVER_SELECTOR_FRAME, layout.baseX,
              layout.baseY);
    const GameValue left = GameValue(layout.boxX) + Game_Var(self, VAR_icon_x);
    Game_Call(self, other, FN_draw_rectangle, left, layout.boxY, left + GAMEOVER_CURSOR_BOX,
              layout.boxY + GAMEOVER_CURSOR_BOX, true);
    const double frameOf = std::trunc(Game_Var(self, VAR_anim).Real() * GAMEOVER_HIGHLIGHT_PACE);
    Game_Call(self, other, FN_draw_sprite, GAMEOVER_HIGHLIGHT_SPRITE, frameOf, GAMEOVER_OPTION_X,
              GAMEOVER_OPTION_Y);
}

// The fade to black over the room once the choice is confirmed.
void psl_Object_gameover_system_Draw_73(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Var(self, VAR_done)) Game_DrawBlackVeil(self, other, Game_Var(self, VAR_black_fade));
}

GAME_PRECREATE_INHERITED(gameover_system)
