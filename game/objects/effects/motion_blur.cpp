// The slow-motion zoom blur: while the player's `slow_red` is above 0, view 0 is drawn into an
// off-screen surface that the GUI-begin pass lays over the window, with a second copy at
// alpha 0.4 enlarged about the player's point (32 pixels above her y) by 1 + 0.004 x `slow_red`.
// It also keeps camera 1 on camera 0, and a window-size check makes that pass cover the
// window with black first. The surface is freed when the instance goes.
#include "game/runtime/Game_Runtime.h"
#include "game/shapes/GameConstants.h"
#include "game/shapes/ScreenSurface.h"

namespace
{
constexpr double BLUR_ALPHA = 0.4;
constexpr double BLUR_ZOOM_PER_STEP = 0.004;
// The zoom centre stands this far above the player's y.
constexpr int BLUR_CENTRE_ABOVE = 32;
constexpr int BLUR_BLACK = 0;
constexpr int BLUR_WHITE = 16777215;
// The normal target of a view.
constexpr int BLUR_SCREEN_TARGET = -1;

// The player's slow-motion strength and flag; 0 without a player.
GameValue BlurSlowRed()
{
    return Game_FirstVarOr(OBJ_player, VAR_slow_red, 0);
}
GameValue BlurSlow()
{
    return Game_FirstVarOr(OBJ_player, VAR_slow, 0);
}

void BlurRouteView0(CInstance* self, const GameValue& target)
{
    Game_SetBuiltin(self, BV_view_surface_id, target, 0);
}
} // namespace

void psl_Object_motion_blur_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Var(self, VAR_stretch_s) = -1;
    Game_StoreWindowSize(self, other);
    Game_Var(self, VAR_change_resize) = 0;
}

// A view takes its target when its drawing begins, so the routing set here counts from view
// 0's next drawing: in the last step of the fade-out view 0 goes back to the screen one frame
// before `slow_red` reaches 0, so the first frame without the effect is drawn normally.
void psl_Object_motion_blur_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const GameValue camera0 = Game_Builtin(self, BV_view_camera, 0);
    const GameValue cx = Game_Call(self, other, FN_camera_get_view_x, camera0);
    const GameValue cy = Game_Call(self, other, FN_camera_get_view_y, camera0);
    Game_Call(self, other, FN_camera_set_view_pos, Game_Builtin(self, BV_view_camera, 1), cx, cy);

    const GameValue red = BlurSlowRed();
    if (red > 0)
    {
        if (!Game_Call(self, other, FN_surface_exists, Game_Var(self, VAR_stretch_s)))
            Game_Var(self, VAR_stretch_s) =
                Game_Call(self, other, FN_surface_create, GAME_VIEW_WIDTH, GAME_VIEW_HEIGHT);
        BlurRouteView0(self, Game_Var(self, VAR_stretch_s));
    }
    else
        BlurRouteView0(self, BLUR_SCREEN_TARGET);
    if (!BlurSlow() && red == 1) BlurRouteView0(self, BLUR_SCREEN_TARGET);

    if (Game_WindowSizeDiffers(self, other)) Game_Var(self, VAR_change_resize) = 1;
    if (Game_Var(self, VAR_change_resize)) Game_StoreWindowSize(self, other);
}

// The surface over the window, and the enlarged copy whose offset keeps the player's point
// where it is on the window while everything else is pushed outward from it.
void psl_Object_motion_blur_Draw_74(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const GameValue red = BlurSlowRed();
    if (!(red > 0)) return;
    if (Game_Var(self, VAR_change_resize))
    {
        Game_Call(self, other, FN_draw_set_colour, BLUR_BLACK);
        Game_Call(self, other, FN_draw_rectangle, 0, 0, Game_Call(self, other, FN_window_get_width),
                  Game_Call(self, other, FN_window_get_height), false);
        Game_Call(self, other, FN_draw_set_colour, BLUR_WHITE);
        Game_Var(self, VAR_change_resize) = 0;
    }
    const GameValue camera0 = Game_Builtin(self, BV_view_camera, 0);
    const GameValue vx = Game_Call(self, other, FN_camera_get_view_x, camera0);
    const GameValue vy = Game_Call(self, other, FN_camera_get_view_y, camera0);
    const GameValue surface = Game_Var(self, VAR_stretch_s);
    if (Game_Call(self, other, FN_surface_exists, surface))
    {
        const GameValue w = Game_Call(self, other, FN_window_get_width);
        const GameValue h = Game_Call(self, other, FN_window_get_height);
        Game_Call(self, other, FN_draw_surface_stretched, surface, 0, 0, w, h);
        Game_Call(self, other, FN_draw_set_alpha, BLUR_ALPHA);
        const GameValue zoom = GameValue(1) + red * BLUR_ZOOM_PER_STEP;
        const int32_t player = Game_Object(OBJ_player);
        const GameValue ox = (w * zoom - w) * ((Game_BuiltinOf(player, BV_x) - vx) / GAME_VIEW_WIDTH);
        const GameValue oy =
            (h * zoom - h) * ((Game_BuiltinOf(player, BV_y) - BLUR_CENTRE_ABOVE - vy) / GAME_VIEW_HEIGHT);
        Game_Call(self, other, FN_draw_surface_stretched, surface, -ox, -oy, w * zoom, h * zoom);
    }
    Game_Call(self, other, FN_draw_set_alpha, 1);
}

// The instance goes (destroyed, or its room ends): its surface goes with it, so that rooms
// visited again and again do not pile surfaces up. View 0 then draws to the screen again.
void psl_Object_motion_blur_CleanUp_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_FreeOwnSurface(self, other, VAR_stretch_s);
}

GAME_PRECREATE_INHERITED(motion_blur)
