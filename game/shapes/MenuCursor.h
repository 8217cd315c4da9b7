// The menu cursor of the title menu, the game-over screen and the pause screen: a box over the
// menu frame whose offset `icon_x` moves a fifth of the way to 12 pixels per item in every step
// and snaps onto its place once within 0.1, and the menu caption (a `patapata_anim_s`) turned
// over to the chosen item's text whenever the choice differs from the one it last showed.
#pragma once

#include <span>

#include "game/runtime/Game_Runtime.h"

// Pixels from one item's cursor place to the next.
constexpr double MENU_CURSOR_PITCH = 12;

// One step of the cursor's easing toward item `choice`.
void Game_MenuCursorEase(GameValue& iconX, const GameValue& choice);

// Whether the turn-over also switches the caption's flip sound on (the title and game-over
// menus do; the pause screen leaves it as it is).
enum class GameMenuCaptionSound
{
    Unchanged,
    On,
};

// When a menu caption exists and `choice` differs from `shown`: every menu caption is given
// texts[choice] with `change_string` 1 (and `sound` 1 when asked), then `shown` = `choice`. A
// choice that names no text sets no text but is still taken as shown. Without a caption
// nothing changes, so the caption made later catches up with the choice.
void Game_MenuCaptionRetarget(CInstance* self, CInstance* other, const GameValue& choice, GameValue& shown,
                              std::span<const char* const> texts, GameMenuCaptionSound sound);
