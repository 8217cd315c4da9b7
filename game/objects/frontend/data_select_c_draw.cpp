// The save-slot screen's drawing: the cursor bar (blinking in delete mode) and the delete-mode
// marker, one panel per slot (the new-game label with the play-mode panel once the game has
// been completed, or the saved game's date, stage, level, stage picture and mode badge), the
// dimming and box of the delete confirmation, and the black fade.
#include <numbers>

#include "game/objects/frontend/DataSelect.h"
#include "game/shapes/ScreenVeil.h"

namespace
{
// Draws the save-slot screen from instance variables, changing none of them but the blink phase.
// The main draw picks one edition's look, paints the cursor bar, then asks for each slot's saved
// room and hands the slot to either the empty or the saved panel. Order is layering here: bar
// under panels, panels under the delete dimming, confirmation box on top. Draw colour and alpha
// are shared state, so they are put back to white and 1 before the main draw ends.
constexpr int DATA_SELECT_WHITE = 16777215, DATA_SELECT_GREY = 8421504, DATA_SELECT_INK = 0;

// What differs between the two editions. Both mode sprites are drawn with the same frame
// constants, so their frame order must match.
struct DataSelectLook
{
    const char* newGame;
    const char* stage;
    const char* level;
    int modes, newGamePicture, marker, confirmation;
};
constexpr DataSelectLook DATA_SELECT_LOOK = {"NEW GAME", "STAGE:", "  LEVEL:", 172, 175, 716, 718};
constexpr DataSelectLook DATA_SELECT_LOOK_CHINA = {"新游戏", "关卡:", "  级别:", 173, 176, 717, 719};
constexpr int SPRITE_STAGE_PICTURES = 174, SPRITE_PANEL_POINTER = 177;
// Frame 0 of the mode sprite stands for play mode 1, frame 1 for mode 2.
constexpr int MODE_FRAME_ONE = 0, MODE_FRAME_TWO = 1;
// Saved rooms count from the first stage room (room 5 is stage 1, picture 0).
constexpr int STAGE_NUMBER_FROM = 4, STAGE_PICTURE_FROM = 5;

// Passes its own colour and alpha 1, so the dark text colour set for the slot under the cursor
// does not tint these sprites.
void DataSelectSpriteIn(CInstance* self, CInstance* other, int sprite, int image, const GameValue& x,
                        const GameValue& y, int colour)
{
    Game_Call(self, other, FN_draw_sprite_ext, sprite, image, x, y, 1, 1, 0, colour, 1);
}

void DataSelectEmptyPanel(CInstance* self, CInstance* other, const DataSelectLook& look, int32_t slot, int yText,
                          int ySprite)
{
    Game_Call(self, other, FN_draw_text, 230, yText, look.newGame);
    if (Game_Var(self, VAR_is_all_clear) != 1) return;
    const GameValue span = Game_Var(self, DATA_SELECT_SPANS[slot]);
    // Both mode pictures slide right as the slot's span grows, mode 2 twice as fast: span 0 puts
    // them at 60 and 110, span 1 at 152 and 156.
    const GameValue twoX = GameValue(60) + span * 92, oneX = GameValue(110) + span * 46;
    DataSelectSpriteIn(self, other, look.modes, MODE_FRAME_TWO, twoX, ySprite, DATA_SELECT_GREY);
    DataSelectSpriteIn(self, other, look.modes, MODE_FRAME_ONE, oneX, ySprite, DATA_SELECT_GREY);
    // The grey pair is the base and the chosen mode is painted over it in white: -1 picks mode 1,
    // -2 picks mode 2, and other values leave both grey. The new-game picture comes last, so it
    // covers whatever has not slid out from under it.
    const GameValue& mode = Game_Var(self, VAR_horizontalpoint);
    if (mode == -1) DataSelectSpriteIn(self, other, look.modes, MODE_FRAME_ONE, oneX, ySprite, DATA_SELECT_WHITE);
    if (mode == -2) DataSelectSpriteIn(self, other, look.modes, MODE_FRAME_TWO, twoX, ySprite, DATA_SELECT_WHITE);
    DataSelectSpriteIn(self, other, look.newGamePicture, slot, 160, ySprite, DATA_SELECT_WHITE);
    if (Game_Var(self, VAR_verticalpoint) == slot)
        Game_Call(self, other, FN_draw_sprite, SPRITE_PANEL_POINTER, Game_Builtin(self, BV_image_index),
                  GameValue(57) + span * 92, ySprite + 24);
}

void DataSelectSavedPanel(CInstance* self, CInstance* other, const DataSelectLook& look, bool china, int32_t slot,
                          int32_t room, int yText, int ySprite)
{
    const GameValue& record = Game_Var(self, DATA_SELECT_RECORDS[slot]);
    Game_Call(self, other, FN_draw_text, 230, yText, Game_Element(record, DATA_SELECT_ENTRY_DATE));
    const GameValue level = Game_Var(self, DATA_SELECT_LEVELS[slot]);
    // A level at or above the maximum is shown as 99.
    const GameValue levelText =
        level < DATA_SELECT_LEVEL_MAX ? Game_Call(self, other, FN_string, level) : GameValue("99");
    // Room 7, for example, reads as stage 3 and uses picture frame 2.
    Game_Call(self, other, FN_draw_text, 360, yText,
              GameValue(look.stage) + Game_Call(self, other, FN_string, room - STAGE_NUMBER_FROM) +
                  GameValue(look.level) + levelText);
    const int picture = room - STAGE_PICTURE_FROM;
    // The crop leaves out the top 4 pixel rows and is placed 4 lower than the whole picture.
    if (china)
        Game_Call(self, other, FN_draw_sprite_part, SPRITE_STAGE_PICTURES, picture, 0, 4, 62, 33, 160, yText - 7);
    else
        Game_Call(self, other, FN_draw_sprite, SPRITE_STAGE_PICTURES, picture, 160, yText - 11);
    // Rounded before comparing; a mode other than 1 or 2 gets no badge.
    const GameValue mode = DataSelect_Rounded(self, other, Game_Element(record, DATA_SELECT_ENTRY_MODE));
    if (mode == 1) DataSelectSpriteIn(self, other, look.modes, MODE_FRAME_ONE, 482, ySprite, DATA_SELECT_WHITE);
    if (mode == 2) DataSelectSpriteIn(self, other, look.modes, MODE_FRAME_TWO, 482, ySprite, DATA_SELECT_WHITE);
}
} // namespace

void psl_Object_data_select_c_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const bool china = Game_Global(VAR_steam_china).Bool();
    const DataSelectLook& look = china ? DATA_SELECT_LOOK_CHINA : DATA_SELECT_LOOK;
    const bool deleting = Game_Var(self, VAR_delete_mode) == 1;

    // The cursor bar and the marker blink in delete mode between 0.2 and 1.0, 120 frames a turn.
    GameValue alpha = 1;
    // The sine is subtracted, so phase 0 gives 0.6, 90 degrees gives 0.2 and 270 gives 1.0.
    if (deleting)
        alpha = GameValue(0.6) - GameValue(0.4) * Game_Call(self, other, FN_sin,
                                                            Game_Var(self, VAR_alpha_round) * (std::numbers::pi / 180));
    Game_Call(self, other, FN_draw_set_alpha, alpha);
    Game_Call(self, other, FN_draw_sprite, Game_Builtin(self, BV_sprite_index), Game_Builtin(self, BV_image_index),
              Game_X(self), Game_Y(self));
    if (deleting)
    {
        Game_Call(self, other, FN_draw_sprite, look.marker, 0, 320, 254);
        // The phase advances per draw, only in delete mode, and needs no wrap because the sine
        // repeats.
        Game_Var(self, VAR_alpha_round) += 3;
    }
    // Without this reset the panel texts would blink along with the bar.
    Game_Call(self, other, FN_draw_set_alpha, 1);
    Game_Call(self, other, FN_draw_set_font, Game_Global(VAR_font0x));

    for (int32_t n = 0; n < DATA_SELECT_SLOTS; ++n)
    {
        // Slots are 56 pixels apart; slot 2 has its text at 214 and its sprites at 192.
        const int yText = 102 + 56 * n, ySprite = 80 + 56 * n;
        Game_Call(self, other, FN_draw_set_colour,
                  Game_Var(self, VAR_verticalpoint) == n ? DATA_SELECT_INK : DATA_SELECT_WHITE);
        // A negative room means the slot has no usable save.
        const int32_t room = DataSelect_SavedRoom(self, other, n);
        if (room < 0)
            DataSelectEmptyPanel(self, other, look, n, yText, ySprite);
        else
            DataSelectSavedPanel(self, other, look, china, n, room, yText, ySprite);
    }

    Game_Call(self, other, FN_draw_set_colour, DATA_SELECT_WHITE);
    // Drawn on each pass; a delete_alpha of 0 makes the rectangle invisible, 8 gives 0.6.
    Game_Call(self, other, FN_draw_set_alpha, Game_Var(self, VAR_delete_alpha) * 0.075);
    Game_Call(self, other, FN_draw_set_colour, DATA_SELECT_INK);
    Game_Call(self, other, FN_draw_rectangle, 0, 0, 640, 360, false);
    Game_Call(self, other, FN_draw_set_colour, DATA_SELECT_WHITE);
    Game_Call(self, other, FN_draw_set_alpha, 1);
    if (Game_Var(self, VAR_delete_con) == 1)
        Game_Call(self, other, FN_draw_sprite, look.confirmation, Game_Var(self, VAR_delete_con_select), 320, 180);
}

// Draw event 64 is the GUI layer, which comes after the normal drawing, so the fade also covers
// the confirmation box.
void psl_Object_data_select_c_Draw_64(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_DrawBlackVeil(self, other, Game_Var(self, VAR_blackcount));
}
