// The window-size check and the surfaces of the screen-effect objects.
#include "game/shapes/ScreenSurface.h"

#include "game/runtime/Game_Runtime.h"

bool Game_WindowSizeDiffers(CInstance* self, CInstance* other)
{
    const GameValue& kept = Game_Var(self, VAR_temp_window_x);
    return Game_Call(self, other, FN_window_get_width) != kept || Game_Call(self, other, FN_window_get_height) != kept;
}

void Game_StoreWindowSize(CInstance* self, CInstance* other)
{
    Game_Var(self, VAR_temp_window_x) = Game_Call(self, other, FN_window_get_width);
    Game_Var(self, VAR_temp_window_x) = Game_Call(self, other, FN_window_get_height);
}

void Game_FreeOwnSurface(CInstance* self, CInstance* other, GameVariable surface)
{
    const GameValue held = Game_Var(self, surface);
    if (Game_Call(self, other, FN_surface_exists, held)) Game_Call(self, other, FN_surface_free, held);
}
