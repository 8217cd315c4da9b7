// What the shop's step does after its menus on every step, whatever the window shows: the
// cursor eases toward the place its menu chose, the prices of the current selection (which the
// window draws and the quantity dialog pays or charges) follow it, and the arrows of the
// quantity dialog bob on.
#include "game/objects/shop/Purchase.h"

namespace
{
// The cursor closes half its distance a step and snaps onto its place once within this.
constexpr double CURSOR_EASE = 0.5;
constexpr double CURSOR_SNAP = 0.1;
// `purchase_select01x` from which the gem list means all gems at once.
constexpr int PRICES_ALL_GEMS = PURCHASE_GEM_KINDS;

GameValue PricesEntry(CInstance* self, const GameValue& index)
{
    return Game_Element(Game_Var(self, VAR_price_array), index.Int());
}

void PricesEaseAxis(GameValue& at, const GameValue& destination)
{
    at += (destination - at) * CURSOR_EASE;
    if (at > destination - CURSOR_SNAP && at < destination + CURSOR_SNAP) at = destination;
}
} // namespace

void Purchase_CursorEase(CInstance* self, CInstance*)
{
    PricesEaseAxis(Game_Var(self, VAR_cursor_x), Game_Var(self, VAR_destination_x));
    PricesEaseAxis(Game_Var(self, VAR_cursor_y), Game_Var(self, VAR_destination_y));
}

// The worth of the gem selection (all gems: every gem owned, each counter to the nearest
// whole number, whatever the quantity; a kind without a counter adds nothing) and the cost of
// the item selection, for the current quantity.
void Purchase_Prices(CInstance* self, CInstance* other)
{
    const GameValue quantity = Game_Var(self, VAR_purchase_select03y);
    const GameValue kind = Game_Var(self, VAR_purchase_select01x);
    if (kind < PRICES_ALL_GEMS)
        Game_Var(self, VAR_juel_price) = PricesEntry(self, kind) * quantity;
    else
    {
        GameValue worth = 0;
        for (int k = 0; k < PURCHASE_GEM_KINDS; ++k)
        {
            GameValue count;
            if (Purchase_GemCount(self, other, k, count))
                worth += Game_Call(self, other, FN_round, count) * PricesEntry(self, k);
        }
        Game_Var(self, VAR_juel_price) = worth;
    }
    Game_Var(self, VAR_item_price) =
        PricesEntry(self, Game_Var(self, VAR_purchase_select02x) + PURCHASE_ITEM_PRICES) * quantity;
}

void Purchase_ArrowPhase(CInstance* self, CInstance*)
{
    Game_Var(self, VAR_triangle_sin) += 1;
}
