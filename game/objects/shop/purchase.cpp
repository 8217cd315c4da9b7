// The shop `purchase`: its data, the pause it holds over the game, the opening and closing of
// its window, the step's order of sections and the transport to the boss-rush room. It never
// consults the pause gate, so it runs while the pause it asked for holds the rest still.
#include "game/objects/shop/Purchase.h"

#include <string>

#include "game/runtime/Game_StartValues.h"
#include "game/shapes/WhiteTransport.h"

namespace
{
constexpr int PURCHASE_DEPTH = -790;
// The veil darkens by this much a step to full, the window opens by a tenth a step, then the
// contents fade in by one a step; closing runs the same stages backwards.
constexpr int PURCHASE_VEIL_STEP = 5;
constexpr int PURCHASE_VEIL_FULL = 100;
constexpr double PURCHASE_WINDOW_STEP = 0.1;
// The saved progress entry that unlocks the boss rush, and the arrival code of the boss-rush
// room for a visitor from the shop.
constexpr int PURCHASE_BOSS_RUSH_UNLOCK = 234;
constexpr int PURCHASE_BOSS_RUSH_ARRIVAL = 7;

// Gold paid for one gem of kind 0 to 6, then gold asked for one unit of item 0 to 6.
GameValue PurchaseStartPrices(CInstance* self, CInstance* other)
{
    return Game_Array(self, other, 2, 10, 20, 35, 40, 60, 150, 3800, 2100, 5900, 500, 13900, 8800, 100000);
}
GameValue PurchaseStartEmptyText(CInstance*, CInstance*)
{
    return GameValue("");
}

constexpr GameStartValue PURCHASE_START_VALUES[] = {
    {VAR_black_on, 0},
    {VAR_window_size, 0},
    {VAR_draw_count, 0},
    {VAR_purchase_numb, PURCHASE_TOP_MENU},
    {VAR_purchase_select00x, 0},
    {VAR_purchase_select00y, 0},
    {VAR_purchase_select01x, 0},
    {VAR_purchase_select01y, 0},
    {VAR_purchase_select02x, 0},
    {VAR_purchase_select02y, 0},
    {VAR_purchase_select03x, 0},
    {VAR_purchase_select03y, 1},
    {VAR_purchase_select04x, 0},
    {VAR_loop_up, 0},
    {VAR_loop_down, 0},
    {VAR_loop_up_count, 0},
    {VAR_loop_down_count, 0},
    {VAR_cursor_x, 106},
    {VAR_cursor_y, 68},
    {VAR_destination_x, 106},
    {VAR_destination_y, 68},
    {VAR_cursor_anim, 0},
    {VAR_triangle_sin, 0},
    {VAR_close, 0},
    {VAR_price_array, 0, GameStartKind::Computed, PurchaseStartPrices},
    {VAR_juel_price, 0},
    {VAR_item_price, 0},
    {VAR_texton, 0},
    {VAR_skilltext_number, 0},
    {VAR_skillname_text, 0, GameStartKind::Computed, PurchaseStartEmptyText},
    {VAR_skilldesc_text, 0, GameStartKind::Computed, PurchaseStartEmptyText},
    {VAR_skillname_count, 0},
    {VAR_skilldesc_count, 0},
    {VAR_skillname_sound, 0},
    {VAR_skilldesc_sound, 0},
    {VAR_name_temp, 0, GameStartKind::Computed, PurchaseStartEmptyText},
    {VAR_desc_temp, 0, GameStartKind::Computed, PurchaseStartEmptyText},
    {VAR_bosslash_mode, 0},
    {VAR_go_to_bosslash, 0},
    {VAR_transport, 0},
    {VAR_trans_count, 0},
    {VAR_trans_inval, 0},
};

int32_t PurchaseInputObject()
{
    return Game_Object(OBJ_input_task);
}

// The veil darkens, then the window opens, then the contents fade in; the description starts
// once they are in.
void PurchaseOpening(CInstance* self, CInstance* other)
{
    GameValue& veil = Game_Var(self, VAR_black_on);
    if (veil < PURCHASE_VEIL_FULL) veil += PURCHASE_VEIL_STEP;
    if (!(veil >= PURCHASE_VEIL_FULL)) return;
    GameValue& window = Game_Var(self, VAR_window_size);
    if (window == 0) Game_Sound(self, other, PURCHASE_SOUND_OPEN);
    if (window < 1) window += PURCHASE_WINDOW_STEP;
    if (!(window >= 1)) return;
    GameValue& content = Game_Var(self, VAR_draw_count);
    if (content < PURCHASE_CONTENT_SHOWN) content += 1;
    if (content >= PURCHASE_CONTENT_SHOWN && Game_Var(self, VAR_texton) == 0) Game_Var(self, VAR_texton) = 1;
}

// The contents fade out, then the window closes, then the veil lifts; the visit then ends in
// the transport once the boss rush is confirmed, or in the shop's end with the pause released.
void PurchaseClosing(CInstance* self, CInstance* other)
{
    GameValue& content = Game_Var(self, VAR_draw_count);
    if (content > 0) content -= 1;
    if (!(content <= 0)) return;
    GameValue& window = Game_Var(self, VAR_window_size);
    if (window > 0) window -= PURCHASE_WINDOW_STEP;
    if (!(window <= 0)) return;
    GameValue& veil = Game_Var(self, VAR_black_on);
    if (veil > 0) veil -= PURCHASE_VEIL_STEP;
    if (!(veil <= 0)) return;
    if (Game_Var(self, VAR_go_to_bosslash) == 1)
    {
        if (Game_Var(self, VAR_transport) == 0) Game_Sound(self, other, PURCHASE_SOUND_TRANSPORT);
        Game_Var(self, VAR_transport) = 1;
        return;
    }
    if (Game_Exists(self, other, OBJ_input_task) && Game_VarOf(PurchaseInputObject(), VAR_outpause) == 1)
        Game_SetVarOn(PurchaseInputObject(), VAR_outpause, 0);
    Game_Call(self, other, FN_instance_destroy);
}

// The white fade to the boss-rush room. The pause is released in the step the room change is
// asked: the input object lives on into the new room, and nothing there would release it,
// while `ignore_A` keeps the player still until the room's controller lets go.
void PurchaseTransport(CInstance* self, CInstance* other)
{
    if (Game_Var(self, VAR_transport) != 1) return;
    if (Game_TransportStep(self, other, PURCHASE_BOSS_RUSH_ROOM, PURCHASE_BOSS_RUSH_ARRIVAL))
        Game_SetVarOn(PurchaseInputObject(), VAR_outpause, 0);
}

using PurchaseSection = void (*)(CInstance* self, CInstance* other);

// The menu blocks, while the contents are shown, and the sections after them.
constexpr PurchaseSection PURCHASE_MENU_BLOCKS[] = {
    Purchase_TopMenu,        Purchase_GemList,        Purchase_ItemList,      Purchase_ItemRowReset,
    Purchase_QuantityDialog, Purchase_BossRushDialog, Purchase_QuantityReset,
};
constexpr PurchaseSection PURCHASE_EVERY_STEP[] = {
    Purchase_CursorEase,
    Purchase_Prices,
    Purchase_ArrowPhase,
    Purchase_Description,
};
} // namespace

GameValue Purchase_Input(GameVariable counter)
{
    return Game_FirstVarOr(PurchaseInputObject(), counter, 0);
}

bool Purchase_Pressed(GameVariable counter)
{
    return Purchase_Input(counter) == 1;
}

void Purchase_UseConfirm()
{
    Game_SetVarOn(PurchaseInputObject(), VAR_systembutton05_count, 2);
}

bool Purchase_GemCount(CInstance* self, CInstance* other, int kind, GameValue& count)
{
    const std::string name = "juel0" + std::to_string(kind);
    if (!Game_Call(self, other, FN_variable_global_exists, name.c_str()).Bool()) return false;
    count = Game_Call(self, other, FN_variable_global_get, name.c_str());
    return true;
}

void psl_Object_purchase_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetBuiltin(self, BV_depth, PURCHASE_DEPTH);
    Game_SetStartValues(self, other, PURCHASE_START_VALUES);
    // Ask for the pause unless the game is paused already or a creator has asked for it.
    if (Game_Exists(self, other, OBJ_input_task) && Game_VarOf(PurchaseInputObject(), VAR_pause) == 0 &&
        Game_VarOf(PurchaseInputObject(), VAR_outpause) == 0)
        Game_SetVarOn(PurchaseInputObject(), VAR_outpause, 1);
    // The top menu's layout, fixed for the visit.
    Game_Var(self, VAR_bosslash_mode) = 0;
    if (Game_Element(Game_Global(VAR_save_temp), PURCHASE_BOSS_RUSH_UNLOCK) == "1")
        Game_Var(self, VAR_bosslash_mode) = 1;
}

void psl_Object_purchase_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Var(self, VAR_close) == 0)
        PurchaseOpening(self, other);
    else if (Game_Var(self, VAR_close) == 1)
        PurchaseClosing(self, other);
    if (Game_Var(self, VAR_draw_count) >= PURCHASE_CONTENT_SHOWN)
        for (PurchaseSection block : PURCHASE_MENU_BLOCKS)
            block(self, other);
    for (PurchaseSection section : PURCHASE_EVERY_STEP)
        section(self, other);
    PurchaseTransport(self, other);
}

GAME_PRECREATE_INHERITED(purchase)
