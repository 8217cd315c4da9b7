// The stretched view: view 0 is drawn into an off-screen surface of the view's size, which the
// GUI pass lays over the whole 640 x 360 GUI; a window-size check makes that pass clear its
// target once more first. The surface is freed when the instance goes.
#include "game/runtime/Game_Runtime.h"
#include "game/shapes/GameConstants.h"
#include "game/shapes/ScreenSurface.h"

namespace
{
constexpr int STRETCH_CLEAR_COLOUR = 0; // black
constexpr int STRETCH_CLEAR_ALPHA = 0;

bool StretchSurfaceExists(CInstance* self, CInstance* other)
{
    return Game_Call(self, other, FN_surface_exists, Game_Var(self, VAR_stretch_s)).Bool();
}

void StretchClear(CInstance* self, CInstance* other)
{
    Game_Call(self, other, FN_draw_clear_alpha, STRETCH_CLEAR_COLOUR, STRETCH_CLEAR_ALPHA);
}
} // namespace

void psl_Object_Stretch_screen_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Var(self, VAR_stretch_s) = -1;
    Game_StoreWindowSize(self, other);
    Game_Var(self, VAR_change_resize) = 0;
}

// A view takes its target when its drawing begins, so view 0 goes into a new surface from its
// next drawing on; a lost surface is made again the same way.
void psl_Object_Stretch_screen_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!StretchSurfaceExists(self, other))
    {
        Game_Var(self, VAR_stretch_s) = Game_Call(self, other, FN_surface_create, GAME_VIEW_WIDTH, GAME_VIEW_HEIGHT);
        Game_SetBuiltin(self, BV_view_surface_id, Game_Var(self, VAR_stretch_s), 0);
    }
    if (Game_WindowSizeDiffers(self, other)) Game_Var(self, VAR_change_resize) = 1;
    if (Game_Var(self, VAR_change_resize)) Game_StoreWindowSize(self, other);
}

void psl_Object_Stretch_screen_Draw_64(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Var(self, VAR_change_resize))
    {
        StretchClear(self, other);
        Game_Var(self, VAR_change_resize) = 0;
    }
    if (StretchSurfaceExists(self, other))
    {
        StretchClear(self, other);
        Game_Call(self, other, FN_draw_surface_stretched, Game_Var(self, VAR_stretch_s), 0, 0, GAME_VIEW_WIDTH,
                  GAME_VIEW_HEIGHT);
    }
}

// The instance goes (destroyed, or its room ends): its surface goes with it, so that rooms
// visited again and again do not pile surfaces up. View 0 then draws to the screen again.
void psl_Object_Stretch_screen_CleanUp_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_FreeOwnSurface(self, other, VAR_stretch_s);
}

GAME_PRECREATE_INHERITED(Stretch_screen)
