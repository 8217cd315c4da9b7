// What the shop draws: the veil over the game, the window box opening from its middle line,
// the menu panel and the cursor fading in as they rise, the money, price and quantity figures
// with the quantity's bobbing arrows, the gem and item tables, the sold-out marks, the
// description, and on the GUI layer the white screen of the transport. The draw also moves the
// instance to the view's corner and writes "0" into the item levels never saved.
#include <iterator>

#include "game/objects/shop/Purchase.h"
#include "game/shapes/WhiteTransport.h"

namespace
{
constexpr int SHOP_BLACK = 0, SHOP_WHITE = 16777215;
constexpr int SHOP_VIEW_W = 640, SHOP_VIEW_H = 360;
constexpr double SHOP_VEIL_ALPHA = 0.005;
// The window origin from the view's corner; cursor places and figures are measured from it.
constexpr int SHOP_ORIGIN_X = 110, SHOP_ORIGIN_Y = 144;
// The window box: 16 pixels past the view on both sides, opening from its middle line to 192
// pixels high.
constexpr int SHOP_BOX_SPRITE = 238;
constexpr int SHOP_BOX_OVER = 16, SHOP_BOX_MIDDLE = 212, SHOP_BOX_HALF = 96;
// The panel rises 2 pixels a fade step to its place.
constexpr int SHOP_PANEL_SPRITE = 142, SHOP_PANEL_SPRITE_CHINA = 143;
constexpr int SHOP_PANEL_X = 320, SHOP_PANEL_Y = 232, SHOP_PANEL_RISE = 2;
constexpr int SHOP_PANEL_BOSS_RUSH_TOP = 4;
constexpr int SHOP_PANEL_BY_MENU[] = {0, 1, 2, 3, 5};
// The cursor by shape (0 to 3), in the two editions.
constexpr int SHOP_CURSOR_SPRITES[] = {137, 140, 138, 141};
constexpr int SHOP_CURSOR_SPRITES_CHINA[] = {137, 140, 139, 141};
// Figures, right-aligned at this column: money, the selection's price, the quantity.
constexpr int SHOP_FIGURE_X = 397;
constexpr int SHOP_MONEY_Y = 1, SHOP_MONEY_Y_CHINA = 6;
constexpr int SHOP_PRICE_Y = 17, SHOP_PRICE_Y_CHINA = 19;
constexpr int SHOP_QUANTITY_Y = 33;
// The quantity's arrows bob 2 pixels, in opposite directions, over 60 steps.
constexpr int SHOP_ARROW_SPRITE = 144;
constexpr int SHOP_ARROW_X = 389, SHOP_ARROW_UP_Y = 26, SHOP_ARROW_DOWN_Y = 46, SHOP_ARROW_BOB = 2;
constexpr int SHOP_ARROW_PHASE = 6;
// The tables: the gem list's counts and prices, its all-gems worth, the item list's prices.
constexpr int SHOP_GEM_X = 14, SHOP_TABLE_PITCH = 56, SHOP_COUNT_Y = 72, SHOP_TABLE_PRICE_Y = 85;
constexpr int SHOP_ALL_GEMS_X = 406;
constexpr int SHOP_ITEM_X = 42;
// The description: its title wrapped at 128 pixels, its text below.
constexpr int SHOP_TEXT_X = 22, SHOP_TITLE_Y = 0, SHOP_DESC_Y = 113, SHOP_TITLE_WIDTH = 128;
// The saved levels of items 0 to 5, their caps, and the sold-out mark.
constexpr int SHOP_ITEM_LEVELS = 130, SHOP_LEVELLED_ITEMS = 6;
constexpr int SHOP_ITEM_CAPS[SHOP_LEVELLED_ITEMS] = {10, 10, 10, 10, 5, 5};
constexpr int SHOP_SOLD_OUT_SPRITE = 158, SHOP_SOLD_OUT_SPRITE_CHINA = 159;
constexpr int SHOP_SOLD_OUT_X = 43, SHOP_SOLD_OUT_Y = 69;
constexpr int SHOP_ALIGN_LEFT = 0, SHOP_ALIGN_CENTRE = 1, SHOP_ALIGN_RIGHT = 2;

struct ShopPoint
{
    GameValue x, y;
};

void ShopText(CInstance* self, CInstance* other, const GameValue& x, const GameValue& y,
              const GameValue& number)
{
    Game_Call(self, other, FN_draw_text, x, y, Game_Call(self, other, FN_string, number));
}

int ShopPanelIndex(CInstance* self)
{
    const GameValue menu = Game_Var(self, VAR_purchase_numb);
    if (menu == PURCHASE_TOP_MENU && Game_Var(self, VAR_bosslash_mode) == 1) return SHOP_PANEL_BOSS_RUSH_TOP;
    for (int state = 0; state < static_cast<int>(std::size(SHOP_PANEL_BY_MENU)); ++state)
        if (menu == state) return SHOP_PANEL_BY_MENU[state];
    return 0;
}

// The panel and the cursor at the contents' fade.
void ShopPanel(CInstance* self, CInstance* other, const ShopPoint& view, const ShopPoint& origin, bool china)
{
    const GameValue& fade = Game_Var(self, VAR_draw_count);
    Game_Call(self, other, FN_draw_set_alpha, fade * 0.1);
    Game_Call(self, other, FN_draw_sprite, china ? SHOP_PANEL_SPRITE_CHINA : SHOP_PANEL_SPRITE,
              ShopPanelIndex(self), view.x + SHOP_PANEL_X, view.y + SHOP_PANEL_Y - fade * SHOP_PANEL_RISE);
    const GameValue shape = Game_Var(self, VAR_cursor_anim);
    for (int s = 0; s < static_cast<int>(std::size(SHOP_CURSOR_SPRITES)); ++s)
        if (shape == s)
            Game_Call(self, other, FN_draw_sprite,
                      china ? SHOP_CURSOR_SPRITES_CHINA[s] : SHOP_CURSOR_SPRITES[s], 0,
                      origin.x + Game_Var(self, VAR_cursor_x), origin.y + Game_Var(self, VAR_cursor_y));
    Game_Call(self, other, FN_draw_set_alpha, 1);
}

// The quantity and its two arrows, one pointing up, one down.
void ShopQuantity(CInstance* self, CInstance* other, const ShopPoint& origin)
{
    ShopText(self, other, origin.x + SHOP_FIGURE_X, origin.y + SHOP_QUANTITY_Y,
             Game_Var(self, VAR_purchase_select03y));
    const GameValue bob =
        Game_Script(psl_Script_sin360, self, other, Game_Var(self, VAR_triangle_sin) * SHOP_ARROW_PHASE) *
        SHOP_ARROW_BOB;
    Game_Call(self, other, FN_draw_sprite_ext, SHOP_ARROW_SPRITE, 0, origin.x + SHOP_ARROW_X,
              origin.y + SHOP_ARROW_UP_Y - bob, 1, 1, 0, SHOP_WHITE, 1);
    Game_Call(self, other, FN_draw_sprite_ext, SHOP_ARROW_SPRITE, 0, origin.x + SHOP_ARROW_X,
              origin.y + SHOP_ARROW_DOWN_Y + bob, 1, -1, 0, SHOP_WHITE, 1);
}

// The gem list's table: each kind's count and price per gem, then the worth of all gems.
void ShopGemTable(CInstance* self, CInstance* other, const ShopPoint& origin)
{
    const GameValue& prices = Game_Var(self, VAR_price_array);
    GameValue worth = 0;
    for (int kind = 0; kind < PURCHASE_GEM_KINDS; ++kind)
    {
        const GameValue x = origin.x + SHOP_GEM_X + SHOP_TABLE_PITCH * kind;
        const GameValue price = Game_Element(prices, kind);
        GameValue count;
        if (Purchase_GemCount(self, other, kind, count))
        {
            ShopText(self, other, x, origin.y + SHOP_COUNT_Y, count);
            worth += Game_Call(self, other, FN_round, count) * price;
        }
        ShopText(self, other, x, origin.y + SHOP_TABLE_PRICE_Y, price);
    }
    ShopText(self, other, origin.x + SHOP_ALL_GEMS_X, origin.y + SHOP_TABLE_PRICE_Y, worth);
}

void ShopItemTable(CInstance* self, CInstance* other, const ShopPoint& origin)
{
    const GameValue& prices = Game_Var(self, VAR_price_array);
    for (int item = 0; item < PURCHASE_ITEMS; ++item)
        ShopText(self, other, origin.x + SHOP_ITEM_X + SHOP_TABLE_PITCH * item, origin.y + SHOP_TABLE_PRICE_Y,
                 Game_Element(prices, PURCHASE_ITEM_PRICES + item));
}

// Money, the selection's price, the quantity dialog's figures and the tables.
void ShopFigures(CInstance* self, CInstance* other, const ShopPoint& origin, bool china)
{
    Game_Call(self, other, FN_draw_set_font, Game_Global(china ? VAR_font7a : VAR_font7));
    Game_Call(self, other, FN_draw_set_halign, SHOP_ALIGN_RIGHT);
    const GameValue x = origin.x + SHOP_FIGURE_X;
    ShopText(self, other, x, origin.y + (china ? SHOP_MONEY_Y_CHINA : SHOP_MONEY_Y), Game_Global(VAR_gold));
    const GameValue menu = Game_Var(self, VAR_purchase_numb);
    if (menu > 0 && menu != PURCHASE_BOSS_RUSH)
    {
        const bool gems = Game_Var(self, VAR_purchase_select00x) == 0;
        ShopText(self, other, x, origin.y + (china ? SHOP_PRICE_Y_CHINA : SHOP_PRICE_Y),
                 Game_Var(self, gems ? VAR_juel_price : VAR_item_price));
    }
    if (menu == PURCHASE_QUANTITY) ShopQuantity(self, other, origin);
    Game_Call(self, other, FN_draw_set_halign, SHOP_ALIGN_CENTRE);
    if (menu == PURCHASE_GEM_LIST) ShopGemTable(self, other, origin);
    if (menu == PURCHASE_ITEM_LIST) ShopItemTable(self, other, origin);
}

void ShopDescription(CInstance* self, CInstance* other, const ShopPoint& origin)
{
    Game_Call(self, other, FN_draw_set_halign, SHOP_ALIGN_LEFT);
    Game_Call(self, other, FN_draw_set_font, Game_Global(VAR_font5x));
    Game_Call(self, other, FN_draw_text_ext, origin.x + SHOP_TEXT_X, origin.y + SHOP_TITLE_Y,
              Game_Var(self, VAR_skillname_text), -1, SHOP_TITLE_WIDTH);
    Game_Call(self, other, FN_draw_set_font, Game_Global(VAR_font0x));
    Game_Call(self, other, FN_draw_text, origin.x + SHOP_TEXT_X, origin.y + SHOP_DESC_Y,
              Game_Var(self, VAR_skilldesc_text));
}

// The item levels never saved read "0" from here on.
void ShopFillItemLevels()
{
    GameValue& progress = Game_Global(VAR_save_temp);
    for (int k = SHOP_ITEM_LEVELS; k < SHOP_ITEM_LEVELS + SHOP_LEVELLED_ITEMS; ++k)
        if (Game_Element(progress, k) == "#") Game_SetElement(progress, k, "0");
}

// The mark over every item whose saved level has reached its cap.
void ShopSoldOut(CInstance* self, CInstance* other, const ShopPoint& origin, bool china)
{
    for (int item = 0; item < SHOP_LEVELLED_ITEMS; ++item)
    {
        const GameValue level =
            Game_Script(psl_Script_string_to_round, self, other,
                        Game_Element(Game_Global(VAR_save_temp), SHOP_ITEM_LEVELS + item));
        if (!(level >= SHOP_ITEM_CAPS[item])) continue;
        Game_Call(self, other, FN_draw_sprite, china ? SHOP_SOLD_OUT_SPRITE_CHINA : SHOP_SOLD_OUT_SPRITE, 0,
                  origin.x + SHOP_SOLD_OUT_X + SHOP_TABLE_PITCH * item, origin.y + SHOP_SOLD_OUT_Y);
    }
}
} // namespace

void psl_Object_purchase_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const bool china = Game_Global(VAR_steam_china).Bool();
    const GameValue camera = Game_Builtin(self, BV_view_camera, 0);
    const ShopPoint view{Game_Call(self, other, FN_camera_get_view_x, camera),
                         Game_Call(self, other, FN_camera_get_view_y, camera)};
    const ShopPoint origin{view.x + SHOP_ORIGIN_X, view.y + SHOP_ORIGIN_Y};
    Game_SetBuiltin(self, BV_x, view.x);
    Game_SetBuiltin(self, BV_y, view.y);

    Game_Call(self, other, FN_draw_set_colour, SHOP_BLACK);
    Game_Call(self, other, FN_draw_set_alpha, Game_Var(self, VAR_black_on) * SHOP_VEIL_ALPHA);
    Game_Call(self, other, FN_draw_rectangle, view.x, view.y, view.x + SHOP_VIEW_W, view.y + SHOP_VIEW_H,
              false);
    Game_Call(self, other, FN_draw_set_alpha, 1);
    Game_Call(self, other, FN_draw_set_colour, SHOP_WHITE);

    const GameValue window = Game_Var(self, VAR_window_size);
    if (window > 0)
    {
        // The box follows the view's left edge as the HUD last drew it.
        const GameValue left = Game_FirstVarOr(OBJ_gauge, VAR_xx, 0);
        const GameValue half = window * SHOP_BOX_HALF;
        Game_Script(psl_Script_draw_nineslice, self, other, SHOP_BOX_SPRITE, left - SHOP_BOX_OVER,
                    view.y + SHOP_BOX_MIDDLE - half, left + (SHOP_VIEW_W + SHOP_BOX_OVER),
                    view.y + SHOP_BOX_MIDDLE + half);
    }
    if (Game_Var(self, VAR_draw_count) > 0) ShopPanel(self, other, view, origin, china);
    const bool shown = Game_Var(self, VAR_draw_count) >= PURCHASE_CONTENT_SHOWN;
    if (shown) ShopFigures(self, other, origin, china);
    if (Game_Var(self, VAR_texton).Bool()) ShopDescription(self, other, origin);
    ShopFillItemLevels();
    if (shown && Game_Var(self, VAR_purchase_numb) == PURCHASE_ITEM_LIST)
        ShopSoldOut(self, other, origin, china);
}

// The white screen of the transport, over everything else.
void psl_Object_purchase_Draw_75(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_DrawTransport(self, other);
}
