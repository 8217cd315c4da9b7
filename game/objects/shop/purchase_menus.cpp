// The shop's top menu (gem exchange, item shop, the boss rush once unlocked, and leaving on the
// lower row) and its gem list (the seven kinds and all gems together, back on the lower row).
// Both keep their selections between visits.
#include "game/objects/shop/Purchase.h"

namespace
{
// Where the cursor heads for, from the window's origin.
constexpr int MENU_TWO_LEFT = 106, MENU_TWO_PITCH = 208;
constexpr int MENU_THREE_LEFT = 79, MENU_THREE_PITCH = 131;
constexpr int MENU_ROW_Y = 68;
constexpr int MENU_LOWER_X = 210, MENU_LOWER_Y = 100;
constexpr int GEMS_LEFT = 42 - 28, GEMS_PITCH = 56;
// Cursor shapes.
constexpr int CURSOR_TWO_ENTRIES = 0, CURSOR_LIST_ENTRY = 1, CURSOR_LOWER_ROW = 2, CURSOR_THREE_ENTRIES = 3;
// The gem list's last column: all gems together.
constexpr int GEMS_ALL = 7;
constexpr GameVariable GEM_COUNTS[PURCHASE_GEM_KINDS] = {VAR_juel00, VAR_juel01, VAR_juel02, VAR_juel03,
                                                         VAR_juel04, VAR_juel05, VAR_juel06};

// Up and down move the row; on the upper row, after that move, right and left move the column.
void MenuMoves(CInstance* self, CInstance* other, GameVariable column, GameVariable row)
{
    GameValue& y = Game_Var(self, row);
    if (Purchase_Pressed(VAR_systembutton_down_count))
    {
        y += 1;
        Game_Sound(self, other, PURCHASE_SOUND_MOVE);
    }
    if (Purchase_Pressed(VAR_systembutton_up_count))
    {
        y -= 1;
        Game_Sound(self, other, PURCHASE_SOUND_MOVE);
    }
    if (y != 0) return;
    GameValue& x = Game_Var(self, column);
    if (Purchase_Pressed(VAR_systembutton_right_count))
    {
        x += 1;
        Game_Sound(self, other, PURCHASE_SOUND_MOVE);
    }
    if (Purchase_Pressed(VAR_systembutton_left_count))
    {
        x -= 1;
        Game_Sound(self, other, PURCHASE_SOUND_MOVE);
    }
}

// A column past either end comes round to the other; the two rows likewise.
void MenuWrap(CInstance* self, GameVariable column, GameVariable row, int last)
{
    GameValue& x = Game_Var(self, column);
    if (x < 0) x = last;
    if (x > last) x = 0;
    GameValue& y = Game_Var(self, row);
    if (y < 0) y = 1;
    if (y > 1) y = 0;
}

void MenuCursor(CInstance* self, const GameValue& x, const GameValue& y, int shape)
{
    Game_Var(self, VAR_destination_x) = x;
    Game_Var(self, VAR_destination_y) = y;
    Game_Var(self, VAR_cursor_anim) = shape;
}

// Every gem owned, kinds without a global left out, from -1: one gem in all is not enough.
GameValue MenuAllGems(CInstance* self, CInstance* other)
{
    GameValue total = -1;
    for (int kind = 0; kind < PURCHASE_GEM_KINDS; ++kind)
    {
        GameValue count;
        if (Purchase_GemCount(self, other, kind, count)) total += count;
    }
    return total;
}

// A menu opened with the accept sound, or the refusal.
void MenuOpenOrRefuse(CInstance* self, CInstance* other, bool open, int menu)
{
    if (!open)
    {
        Game_Sound(self, other, PURCHASE_SOUND_REFUSED);
        return;
    }
    Game_Var(self, VAR_purchase_numb) = menu;
    Game_Sound(self, other, PURCHASE_SOUND_ACCEPT);
}
} // namespace

void Purchase_TopMenu(CInstance* self, CInstance* other)
{
    if (Game_Var(self, VAR_purchase_numb) != PURCHASE_TOP_MENU) return;
    const bool threeEntries = Game_Var(self, VAR_bosslash_mode) == 1;
    MenuMoves(self, other, VAR_purchase_select00x, VAR_purchase_select00y);
    MenuWrap(self, VAR_purchase_select00x, VAR_purchase_select00y, threeEntries ? 2 : 1);

    const GameValue column = Game_Var(self, VAR_purchase_select00x);
    const bool lower = Game_Var(self, VAR_purchase_select00y) != 0;
    if (lower)
        MenuCursor(self, MENU_LOWER_X, MENU_LOWER_Y, CURSOR_LOWER_ROW);
    else if (threeEntries)
        // The third entry stands one pixel short of the pitch.
        MenuCursor(self, GameValue(MENU_THREE_LEFT) + column * MENU_THREE_PITCH - (column == 2 ? 1 : 0),
                   MENU_ROW_Y, CURSOR_THREE_ENTRIES);
    else
        MenuCursor(self, GameValue(MENU_TWO_LEFT) + column * MENU_TWO_PITCH, MENU_ROW_Y, CURSOR_TWO_ENTRIES);

    if (!Purchase_Pressed(VAR_systembutton05_count)) return;
    if (lower)
    {
        Game_Var(self, VAR_close) = 1;
        Game_Var(self, VAR_texton) = 0;
        Game_Sound(self, other, PURCHASE_SOUND_BACK);
    }
    else if (column == 0)
        MenuOpenOrRefuse(self, other, true, PURCHASE_GEM_LIST);
    else if (column == 1)
        MenuOpenOrRefuse(self, other, true, PURCHASE_ITEM_LIST);
    else if (column == 2)
        MenuOpenOrRefuse(self, other, Game_Builtin(self, BV_room) != PURCHASE_BOSS_RUSH_ROOM,
                         PURCHASE_BOSS_RUSH);
    Purchase_UseConfirm();
}

void Purchase_GemList(CInstance* self, CInstance* other)
{
    if (Game_Var(self, VAR_purchase_numb) != PURCHASE_GEM_LIST) return;
    MenuMoves(self, other, VAR_purchase_select01x, VAR_purchase_select01y);
    MenuWrap(self, VAR_purchase_select01x, VAR_purchase_select01y, GEMS_ALL);

    const GameValue column = Game_Var(self, VAR_purchase_select01x);
    const bool lower = Game_Var(self, VAR_purchase_select01y) != 0;
    if (lower)
        MenuCursor(self, MENU_LOWER_X, MENU_LOWER_Y, CURSOR_LOWER_ROW);
    else
        MenuCursor(self, GameValue(GEMS_LEFT) + column * GEMS_PITCH, MENU_ROW_Y, CURSOR_LIST_ENTRY);

    if (!Purchase_Pressed(VAR_systembutton05_count)) return;
    if (lower)
    {
        Game_Var(self, VAR_purchase_numb) = PURCHASE_TOP_MENU;
        Game_Sound(self, other, PURCHASE_SOUND_BACK);
    }
    else if (column == GEMS_ALL)
        MenuOpenOrRefuse(self, other, MenuAllGems(self, other) > 0, PURCHASE_QUANTITY);
    else
    {
        for (int kind = 0; kind < PURCHASE_GEM_KINDS; ++kind)
            if (column == kind)
                MenuOpenOrRefuse(self, other, Game_Global(GEM_COUNTS[kind]) > 0, PURCHASE_QUANTITY);
    }
    Purchase_UseConfirm();
}
