// The shop's inner menus: the item list (seven items on one row, back under it), the quantity
// dialog shared by the sale of gems and the purchase of items (hold-to-repeat quantity, back
// and OK) with the sale and the purchase it carries out, and the boss-rush confirmation. A
// sale and a purchase change the gem counters, the money, the skill list, the extra items,
// the experience and the saved progress entries.
#include "game/objects/shop/Purchase.h"
#include "game/shapes/SkillList.h"

namespace
{
// Rows of the item list, buttons of the two dialogs.
constexpr int ITEMS_ROW = 0, ITEMS_BACK_ROW = 1;
constexpr int DIALOG_BACK = 0, DIALOG_OK = 1;
// `purchase_select00x` while the quantity dialog sells gems, and while it buys items.
constexpr int DIALOG_SELLS = 0, DIALOG_BUYS = 1;
// `purchase_select01x` of all gems at once.
constexpr int ALL_GEMS = 7;
// The item that has no saved count and no limit: experience.
constexpr int ITEM_EXPERIENCE = 6;
constexpr int EXPERIENCE_PER_UNIT = 250;

// Cursor places, from the shop window's origin, and shapes.
constexpr int CURSOR_SLOT_LEFT = 42, CURSOR_SLOT_PITCH = 56, CURSOR_ROW_Y = 68;
constexpr int CURSOR_BACK_X = 210, CURSOR_BACK_Y = 100;
constexpr int CURSOR_BUTTON_LEFT = 106, CURSOR_BUTTON_PITCH = 208;
constexpr int CURSOR_BUTTON = 0, CURSOR_SLOT = 1, CURSOR_BACK = 2;

// Hold-to-repeat: the hold count at which the first repeat comes, the count it falls back
// to after each later one (a repeat every 3 steps), and the repeats made in steps of 1 and
// of 10 before the steps of 100.
constexpr int REPEAT_AT = 30, REPEAT_BACK = 28;
constexpr int REPEATS_BY_ONE = 20, REPEATS_BY_TEN = 40;
// `loop_up` at a cap: the next held step counts 0 and changes nothing.
constexpr int HOLD_AT_CAP = -1;
// Item 6 steps on every held step from this quantity on.
constexpr int EXPERIENCE_FAST_FROM = 10;

// The items with a saved count: its entry of `save_temp` and the count's limit; item k's
// skill id is 10 + k for items 0 to 3.
struct PurchaseItem
{
    int entry;
    int limit;
};
constexpr PurchaseItem PURCHASE_ITEM_TABLE[] = {
    {130, 10}, {131, 10}, {132, 10}, {133, 10}, {134, 5}, {135, 5},
};
constexpr int ITEMS_COUNTED = 6;
static_assert(sizeof PURCHASE_ITEM_TABLE / sizeof PURCHASE_ITEM_TABLE[0] == ITEMS_COUNTED);
constexpr int ITEMS_WITH_SKILL = 4;
constexpr int SKILL_ID_BASE = 10;
constexpr int SKILL_COUNT_BASE = 120;
// The two extra items: their counter and where their progress marks start (a unit that
// brings the saved count to n marks entry base + n with the text of base + n).
struct PurchaseExtraItem
{
    GameVariable counter;
    int markBase;
};
constexpr PurchaseExtraItem PURCHASE_EXTRA_ITEMS[] = {{VAR_exitem_B, 74}, {VAR_exitem_A, 64}};
// The saved total of gold that gem sales have brought in.
constexpr int SALES_TOTAL_ENTRY = 227;

// A direction pressed moves the selection by one, with the cursor sound.
void ItemsMove(CInstance* self, CInstance* other, GameVariable counter, GameValue& selection, int by)
{
    if (!Purchase_Pressed(counter)) return;
    selection += by;
    Game_Sound(self, other, PURCHASE_SOUND_MOVE);
}

// A selection below `low` becomes `high`, above `high` becomes `low`.
void ItemsWrap(GameValue& selection, int low, int high)
{
    if (selection < low) selection = high;
    if (selection > high) selection = low;
}

void ItemsCursor(CInstance* self, const GameValue& x, const GameValue& y, int shape)
{
    Game_Var(self, VAR_destination_x) = x;
    Game_Var(self, VAR_destination_y) = y;
    Game_Var(self, VAR_cursor_anim) = shape;
}

// A saved count (decimal text, "#" never written) as a whole number.
GameValue ItemsSavedCount(CInstance* self, CInstance* other, int entry)
{
    return Game_Script(psl_Script_string_to_round, self, other,
                       Game_Element(Game_Global(VAR_save_temp), entry));
}

// The item of the item list (0 to 6) when it is one with a saved count; -1 otherwise.
int ItemsCounted(const GameValue& item)
{
    for (int k = 0; k < ITEMS_COUNTED; ++k)
        if (item == k) return k;
    return -1;
}

// The step size of a repeat by the repeats made so far in the hold.
int ItemsRepeatSize(const GameValue& repeats)
{
    if (repeats < REPEATS_BY_ONE) return 1;
    if (repeats < REPEATS_BY_TEN) return 10;
    return 100;
}

// One direction of the quantity's hold-to-repeat: the hold counted (or reset on release).
void ItemsHoldCount(GameVariable held, GameValue& loop, GameValue& repeats)
{
    if (Purchase_Input(held).Bool())
        loop += 1;
    else
    {
        loop = 0;
        repeats = 0;
    }
}
bool ItemsRepeats(const GameValue& loop)
{
    return loop == 1 || loop == REPEAT_AT;
}
void ItemsRepeatBack(GameValue& loop, GameValue& repeats)
{
    if (!(loop > REPEAT_AT)) return;
    loop = REPEAT_BACK;
    repeats += 1;
}

// ---- The sale and the purchase ----------------------------------------------------------------

// The gems sold: the gold goes to the money and to the saved total of sales, the quantity
// leaves the chosen kind's counter, or every counter is emptied for all gems. A counter that
// does not exist as a global is skipped; the gold is paid all the same.
void ItemsSale(CInstance* self, CInstance* other)
{
    const GameValue price = Game_Var(self, VAR_juel_price);
    GameValue& saved = Game_Global(VAR_save_temp);
    const GameValue total = ItemsSavedCount(self, other, SALES_TOTAL_ENTRY) + price;
    Game_SetElement(saved, SALES_TOTAL_ENTRY, Game_Call(self, other, FN_string, total));
    Game_Global(VAR_gold) += price;
    Game_Sound(self, other, PURCHASE_SOUND_ACCEPT);
    const GameValue kind = Game_Var(self, VAR_purchase_select01x);
    for (int k = 0; k < PURCHASE_GEM_KINDS; ++k)
    {
        const bool sold = kind <= PURCHASE_GEM_KINDS - 1 ? kind == k : true;
        GameValue count;
        if (!sold || !Purchase_GemCount(self, other, k, count)) continue;
        const GameValue name = GameValue("juel0") + Game_Call(self, other, FN_string, k);
        const GameValue left =
            kind <= PURCHASE_GEM_KINDS - 1 ? count - Game_Var(self, VAR_purchase_select03y) : 0;
        Game_Call(self, other, FN_variable_global_set, name, left);
    }
    Game_Var(self, VAR_purchase_numb) = PURCHASE_GEM_LIST;
}

// A saved count one higher: "#" becomes "0" first, then the text of the count + 1. The new
// count.
GameValue ItemsCountUp(CInstance* self, CInstance* other, int entry)
{
    GameValue& saved = Game_Global(VAR_save_temp);
    if (Game_Element(saved, entry) == GameValue("#")) Game_SetElement(saved, entry, "0");
    const GameValue count = ItemsSavedCount(self, other, entry) + 1;
    Game_SetElement(saved, entry, Game_Call(self, other, FN_string, count));
    return count;
}

// Whether the skill id is among the entries of `skill` in use (those the array holds).
bool ItemsHasSkill(CInstance* self, CInstance* other, int id)
{
    const GameValue& skills = Game_Global(VAR_skill);
    const GameValue used = Game_Global(VAR_skill_total);
    const GameValue length = Game_Call(self, other, FN_array_length_1d, skills);
    for (GameValue k = 0; k < used && k < length; k += 1)
        if (Game_Element(skills, k.Int()) == id) return true;
    return false;
}

// One unit of a counted item: a skill stock (items 0 to 3; the skill joins the list once) or
// an extra item with its progress mark (items 4 and 5).
void ItemsUnit(CInstance* self, CInstance* other, int item)
{
    if (item < ITEMS_WITH_SKILL)
    {
        const int id = SKILL_ID_BASE + item;
        if (!ItemsHasSkill(self, other, id)) SkillList_Append(self, other, id);
        ItemsCountUp(self, other, SKILL_COUNT_BASE + id);
        return;
    }
    const PurchaseExtraItem& extra = PURCHASE_EXTRA_ITEMS[item - ITEMS_WITH_SKILL];
    const GameValue count = ItemsCountUp(self, other, PURCHASE_ITEM_TABLE[item].entry);
    Game_Global(extra.counter) += 1;
    const GameValue mark = GameValue(extra.markBase) + count;
    Game_SetElement(Game_Global(VAR_save_temp), mark.Int(), Game_Call(self, other, FN_string, mark));
}

// The items bought: each unit of a counted item applied in turn; the experience of item 6,
// which has no cap, as one addition for the whole quantity.
void ItemsPurchase(CInstance* self, CInstance* other)
{
    const GameValue item = Game_Var(self, VAR_purchase_select02x);
    const GameValue quantity = Game_Var(self, VAR_purchase_select03y);
    const int counted = ItemsCounted(item);
    if (counted >= 0)
        for (GameValue unit = 0; unit < quantity; unit += 1)
            ItemsUnit(self, other, counted);
    else if (item == ITEM_EXPERIENCE)
        Game_Global(VAR_experience) += GameValue(EXPERIENCE_PER_UNIT) * quantity;
}

// OK in the quantity dialog, priced for the quantity being confirmed (the prices of the
// step's end would still be those of the quantity before this step's change).
void ItemsConfirmOk(CInstance* self, CInstance* other)
{
    Purchase_Prices(self, other);
    if (Game_Var(self, VAR_purchase_select00x) == DIALOG_SELLS)
    {
        ItemsSale(self, other);
        return;
    }
    const GameValue price = Game_Var(self, VAR_item_price);
    if (price <= Game_Global(VAR_gold) && price != 0)
    {
        ItemsPurchase(self, other);
        Game_Sound(self, other, PURCHASE_SOUND_ACCEPT);
        Game_Var(self, VAR_purchase_numb) = PURCHASE_ITEM_LIST;
        Game_Global(VAR_gold) -= price;
    }
    else
        Game_Sound(self, other, PURCHASE_SOUND_REFUSED);
}

// The quantity held within its cap: the gems of the kind (1 for all gems) when selling, the
// room left under an item's limit when buying; item 6 has none, and from 10 on it steps on
// every held step.
void ItemsQuantityCap(CInstance* self, CInstance* other)
{
    GameValue& quantity = Game_Var(self, VAR_purchase_select03y);
    GameValue& up = Game_Var(self, VAR_loop_up);
    GameValue& upRepeats = Game_Var(self, VAR_loop_up_count);
    GameValue cap;
    bool capped = false;
    if (Game_Var(self, VAR_purchase_select00x) == DIALOG_SELLS)
    {
        const GameValue kind = Game_Var(self, VAR_purchase_select01x);
        if (kind == ALL_GEMS)
        {
            cap = 1;
            capped = true;
        }
        else
            for (int k = 0; k < PURCHASE_GEM_KINDS; ++k)
                if (kind == k) capped = Purchase_GemCount(self, other, k, cap);
    }
    else if (Game_Var(self, VAR_purchase_select00x) == DIALOG_BUYS)
    {
        const GameValue item = Game_Var(self, VAR_purchase_select02x);
        const int counted = ItemsCounted(item);
        if (counted >= 0)
        {
            cap = GameValue(PURCHASE_ITEM_TABLE[counted].limit) -
                  ItemsSavedCount(self, other, PURCHASE_ITEM_TABLE[counted].entry);
            capped = true;
        }
        else if (item == ITEM_EXPERIENCE && quantity >= EXPERIENCE_FAST_FROM)
            up = 0;
    }
    if (capped && quantity >= cap)
    {
        quantity = cap;
        up = HOLD_AT_CAP;
        upRepeats = 0;
    }
}
} // namespace

// ---- Menu 2: the item list ------------------------------------------------------------------

void Purchase_ItemList(CInstance* self, CInstance* other)
{
    if (!(Game_Var(self, VAR_purchase_numb) == PURCHASE_ITEM_LIST)) return;
    GameValue& item = Game_Var(self, VAR_purchase_select02x);
    GameValue& row = Game_Var(self, VAR_purchase_select02y);
    ItemsMove(self, other, VAR_systembutton_down_count, row, 1);
    ItemsMove(self, other, VAR_systembutton_up_count, row, -1);
    if (row == ITEMS_ROW)
    {
        ItemsMove(self, other, VAR_systembutton_right_count, item, 1);
        ItemsMove(self, other, VAR_systembutton_left_count, item, -1);
    }
    ItemsWrap(item, 0, PURCHASE_ITEMS - 1);
    ItemsWrap(row, ITEMS_ROW, ITEMS_BACK_ROW);
    if (row == ITEMS_ROW)
        ItemsCursor(self, GameValue(CURSOR_SLOT_LEFT) + GameValue(CURSOR_SLOT_PITCH) * item, CURSOR_ROW_Y,
                    CURSOR_SLOT);
    if (row == ITEMS_BACK_ROW) ItemsCursor(self, CURSOR_BACK_X, CURSOR_BACK_Y, CURSOR_BACK);
    if (!Purchase_Pressed(VAR_systembutton05_count)) return;
    if (row == ITEMS_BACK_ROW)
    {
        Game_Var(self, VAR_purchase_numb) = PURCHASE_TOP_MENU;
        Game_Sound(self, other, PURCHASE_SOUND_BACK);
    }
    if (row == ITEMS_ROW)
    {
        const int counted = ItemsCounted(item);
        bool open = item == ITEM_EXPERIENCE;
        if (counted >= 0)
            open = ItemsSavedCount(self, other, PURCHASE_ITEM_TABLE[counted].entry) <
                   PURCHASE_ITEM_TABLE[counted].limit;
        if (open)
        {
            Game_Var(self, VAR_purchase_numb) = PURCHASE_QUANTITY;
            Game_Sound(self, other, PURCHASE_SOUND_ACCEPT);
        }
        else
            Game_Sound(self, other, PURCHASE_SOUND_REFUSED);
    }
    Purchase_UseConfirm();
}

// The item list always opens on the item row; the item chosen is kept.
void Purchase_ItemRowReset(CInstance* self, CInstance*)
{
    if (!(Game_Var(self, VAR_purchase_numb) == PURCHASE_ITEM_LIST))
        Game_Var(self, VAR_purchase_select02y) = ITEMS_ROW;
}

// ---- Menu 3: the quantity dialog -------------------------------------------------------------

void Purchase_QuantityDialog(CInstance* self, CInstance* other)
{
    if (!(Game_Var(self, VAR_purchase_numb) == PURCHASE_QUANTITY)) return;
    GameValue& quantity = Game_Var(self, VAR_purchase_select03y);
    GameValue& button = Game_Var(self, VAR_purchase_select03x);
    GameValue& down = Game_Var(self, VAR_loop_down);
    GameValue& up = Game_Var(self, VAR_loop_up);
    GameValue& downRepeats = Game_Var(self, VAR_loop_down_count);
    GameValue& upRepeats = Game_Var(self, VAR_loop_up_count);
    if (quantity <= 1) quantity = 1;
    ItemsHoldCount(VAR_systembutton_down, down, downRepeats);
    ItemsHoldCount(VAR_systembutton_up, up, upRepeats);
    ItemsMove(self, other, VAR_systembutton_right_count, button, 1);
    ItemsMove(self, other, VAR_systembutton_left_count, button, -1);
    if (quantity <= 1) down = 0;
    if (ItemsRepeats(down))
    {
        quantity -= ItemsRepeatSize(downRepeats);
        // A step of 10 or 100 stops at 1: the dialog never holds a quantity below one unit.
        if (quantity < 1) quantity = 1;
        Game_Sound(self, other, PURCHASE_SOUND_MOVE);
    }
    if (ItemsRepeats(up))
    {
        quantity += ItemsRepeatSize(upRepeats);
        Game_Sound(self, other, PURCHASE_SOUND_MOVE);
    }
    ItemsRepeatBack(down, downRepeats);
    ItemsRepeatBack(up, upRepeats);
    ItemsQuantityCap(self, other);
    ItemsWrap(button, DIALOG_BACK, DIALOG_OK);
    ItemsCursor(self, GameValue(CURSOR_BUTTON_LEFT) + GameValue(CURSOR_BUTTON_PITCH) * button, CURSOR_ROW_Y,
                CURSOR_BUTTON);
    if (!Purchase_Pressed(VAR_systembutton05_count)) return;
    const bool sells = Game_Var(self, VAR_purchase_select00x) == DIALOG_SELLS;
    if (button == DIALOG_BACK)
    {
        Game_Var(self, VAR_purchase_numb) = sells ? PURCHASE_GEM_LIST : PURCHASE_ITEM_LIST;
        Game_Sound(self, other, PURCHASE_SOUND_BACK);
    }
    if (button == DIALOG_OK) ItemsConfirmOk(self, other);
    Purchase_UseConfirm();
}

// ---- Menu 4: the boss-rush confirmation -------------------------------------------------------

void Purchase_BossRushDialog(CInstance* self, CInstance* other)
{
    if (!(Game_Var(self, VAR_purchase_numb) == PURCHASE_BOSS_RUSH)) return;
    GameValue& button = Game_Var(self, VAR_purchase_select04x);
    ItemsMove(self, other, VAR_systembutton_right_count, button, 1);
    ItemsMove(self, other, VAR_systembutton_left_count, button, -1);
    ItemsWrap(button, DIALOG_BACK, DIALOG_OK);
    ItemsCursor(self, GameValue(CURSOR_BUTTON_LEFT) + GameValue(CURSOR_BUTTON_PITCH) * button, CURSOR_ROW_Y,
                CURSOR_BUTTON);
    // This dialog leaves the confirm counter as it is.
    if (!Purchase_Pressed(VAR_systembutton05_count)) return;
    if (button == DIALOG_BACK)
    {
        Game_Var(self, VAR_purchase_numb) = PURCHASE_TOP_MENU;
        Game_Sound(self, other, PURCHASE_SOUND_BACK);
    }
    if (button == DIALOG_OK)
    {
        Game_Sound(self, other, PURCHASE_SOUND_ACCEPT);
        Game_Var(self, VAR_go_to_bosslash) = 1;
        Game_Var(self, VAR_close) = 1;
        Game_Var(self, VAR_texton) = 0;
    }
}

// The quantity dialog always opens with one unit and the cursor on back; the boss-rush
// choice is kept.
void Purchase_QuantityReset(CInstance* self, CInstance*)
{
    if (Game_Var(self, VAR_purchase_numb) == PURCHASE_QUANTITY) return;
    Game_Var(self, VAR_purchase_select03y) = 1;
    Game_Var(self, VAR_purchase_select03x) = DIALOG_BACK;
}
