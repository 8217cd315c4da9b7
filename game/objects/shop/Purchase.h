// The shop `purchase`: one Create, Step and Draw made of named sections in a fixed order. The
// frame (purchase.cpp) holds the shop's data, the pause it holds, the opening and closing of
// its window and the transport to the boss-rush room; the top menu and the gem list live in
// purchase_menus.cpp, the drawing in purchase_draw.cpp, and the inner menus, the cursor, the
// prices and the description text in files of their own. A section whose feature comes later
// is an empty hook.
#pragma once

#include "game/runtime/Game_Runtime.h"

// Menu states (`purchase_numb`).
constexpr int PURCHASE_TOP_MENU = 0;
constexpr int PURCHASE_GEM_LIST = 1;
constexpr int PURCHASE_ITEM_LIST = 2;
constexpr int PURCHASE_QUANTITY = 3;
constexpr int PURCHASE_BOSS_RUSH = 4;

// The menus take input once the window's contents have faded in this far.
constexpr int PURCHASE_CONTENT_SHOWN = 10;

// The shop's sounds.
constexpr int PURCHASE_SOUND_OPEN = 52;       // the window starts to open
constexpr int PURCHASE_SOUND_MOVE = 116;      // a selection moves
constexpr int PURCHASE_SOUND_ACCEPT = 112;    // an entry is accepted
constexpr int PURCHASE_SOUND_BACK = 73;       // going back, leaving the shop
constexpr int PURCHASE_SOUND_REFUSED = 39;    // an entry is refused
constexpr int PURCHASE_SOUND_TRANSPORT = 127; // the transport to the boss-rush room begins

// The gem kinds (0 to 6) and, in `price_array`, where the item prices start (item i at 7 + i).
constexpr int PURCHASE_GEM_KINDS = 7;
constexpr int PURCHASE_ITEMS = 7;
constexpr int PURCHASE_ITEM_PRICES = 7;

// The boss-rush room: its entry is refused there, and the transport ends in it.
constexpr int PURCHASE_BOSS_RUSH_ROOM = 11;

// A counter of the input object (`systembutton05_count` and the like); 0 without one, so no
// menu reacts.
GameValue Purchase_Input(GameVariable counter);
// Whether the counter marks the first step of a press (it equals 1).
bool Purchase_Pressed(GameVariable counter);
// A confirm press handled: the counter becomes 2, so no later block of the step takes it.
void Purchase_UseConfirm();
// The count of gem kind k, read by name ("juel0" and the kind's digits); false, leaving
// `count` as it was, when no global of that name exists.
bool Purchase_GemCount(CInstance* self, CInstance* other, int kind, GameValue& count);

// Menu blocks of the step, run in this order while `draw_count` is at least 10; each tests
// `purchase_numb` itself, so a block that opens a menu lets that menu's block run in the same
// step.
// Top menu and gem list (purchase_menus.cpp).
void Purchase_TopMenu(CInstance* self, CInstance* other);
void Purchase_GemList(CInstance* self, CInstance* other);
// Item list, the reset of its row, quantity dialog with the sale and the purchase, boss-rush
// dialog and the reset of the quantity dialog.
void Purchase_ItemList(CInstance* self, CInstance* other);
void Purchase_ItemRowReset(CInstance* self, CInstance* other);
void Purchase_QuantityDialog(CInstance* self, CInstance* other);
void Purchase_BossRushDialog(CInstance* self, CInstance* other);
void Purchase_QuantityReset(CInstance* self, CInstance* other);

// Sections after the menus, run on every step whatever `draw_count` is: the cursor's easing,
// the prices of the current selection, the arrows' phase and the description text.
void Purchase_CursorEase(CInstance* self, CInstance* other);
void Purchase_Prices(CInstance* self, CInstance* other);
void Purchase_ArrowPhase(CInstance* self, CInstance* other);
void Purchase_Description(CInstance* self, CInstance* other);
