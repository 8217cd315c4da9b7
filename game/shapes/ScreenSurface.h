// What the screen-effect objects share: the window-size check that keeps one dimension of the
// window in `temp_window_x` (the width is stored and at once replaced by the height, so the
// check finds a change in every step of a window that is not square), and the freeing of an
// off-screen surface that an instance owns when the instance goes.
#pragma once

#include "game/Game_Table.h"

class CInstance;

// Whether the window's width or its height differs from self's `temp_window_x`.
bool Game_WindowSizeDiffers(CInstance* self, CInstance* other);
// `temp_window_x` := the window's width, then := its height.
void Game_StoreWindowSize(CInstance* self, CInstance* other);
// Frees the surface that self's variable holds when it still exists (a lost one, or -1 before
// the first was made, is left alone).
void Game_FreeOwnSurface(CInstance* self, CInstance* other, GameVariable surface);
