// Split views: every frame the first view drawn turns view 1 on and routes it into a surface
// of its own, the second places view 2's camera around the camera controller's position, turns it
// on and routes it into another; each moves the "background" and "tile_map3" layers to its
// camera. View 0 draws to the screen, view 3 into a small surface, and the arrow keys shift
// view 2's camera. Nothing shows the two view surfaces. They are freed when the instance goes.
#include "game/runtime/Game_Runtime.h"
#include "game/shapes/ScreenSurface.h"

namespace
{
// The view surfaces are 1028 pixels wide, not 1024.
constexpr int SPLIT_VIEW_WIDTH = 1028;
constexpr int SPLIT_VIEW_HEIGHT = 512;
constexpr int SPLIT_SMALL_SIZE = 16;
// View 2's camera stands this far up and left of the camera controller's position.
constexpr int SPLIT_CAMERA_LEFT = 320;
constexpr int SPLIT_CAMERA_UP = 180;
constexpr int SPLIT_WHITE = 16777215;
// The normal target of a view.
constexpr int SPLIT_SCREEN_TARGET = -1;
constexpr int SPLIT_KEY_LEFT = 37, SPLIT_KEY_UP = 38, SPLIT_KEY_RIGHT = 39, SPLIT_KEY_DOWN = 40;

bool SplitExists(CInstance* self, CInstance* other, GameVariable surface)
{
    return Game_Call(self, other, FN_surface_exists, Game_Var(self, surface)).Bool();
}

void SplitMakeAgain(CInstance* self, CInstance* other, GameVariable surface)
{
    if (!SplitExists(self, other, surface))
        Game_Var(self, surface) = Game_Call(self, other, FN_surface_create, SPLIT_VIEW_WIDTH, SPLIT_VIEW_HEIGHT);
}

// The background at the camera's position, the far tiles at half its x and at its y.
void SplitPlaceLayers(CInstance* self, CInstance* other, const GameValue& background, const GameValue& tiles,
                      int view)
{
    const GameValue camera = Game_Builtin(self, BV_view_camera, view);
    const GameValue cx = Game_Call(self, other, FN_camera_get_view_x, camera);
    const GameValue cy = Game_Call(self, other, FN_camera_get_view_y, camera);
    Game_Call(self, other, FN_layer_x, background, cx);
    Game_Call(self, other, FN_layer_y, background, cy);
    Game_Call(self, other, FN_layer_x, tiles, cx / 2);
    Game_Call(self, other, FN_layer_y, tiles, cy);
}
} // namespace

void psl_Object_draw_split_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Var(self, VAR_view_temp) = Game_Call(self, other, FN_surface_create, SPLIT_SMALL_SIZE, SPLIT_SMALL_SIZE);
    Game_Var(self, VAR_view1) = Game_Call(self, other, FN_surface_create, SPLIT_VIEW_WIDTH, SPLIT_VIEW_HEIGHT);
    Game_Var(self, VAR_view2) = Game_Call(self, other, FN_surface_create, SPLIT_VIEW_WIDTH, SPLIT_VIEW_HEIGHT);
    Game_Var(self, VAR_testx) = 0;
    Game_Var(self, VAR_testy) = 0;
    Game_Var(self, VAR_draw_count) = 0;
}

void psl_Object_draw_split_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Var(self, VAR_draw_count) = 0;
    SplitMakeAgain(self, other, VAR_view1);
    SplitMakeAgain(self, other, VAR_view2);
}

// A view takes its target when its drawing begins: what the first view's draw-begin routes
// counts for the views drawn after it in this frame, and for view 0 from the next frame on.
void psl_Object_draw_split_Draw_72(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const GameValue background = Game_Call(self, other, FN_layer_get_id, "background");
    const GameValue tiles = Game_Call(self, other, FN_layer_get_id, "tile_map3");
    Game_Call(self, other, FN_draw_set_alpha, 1);
    if (Game_Var(self, VAR_draw_count) == 0)
    {
        Game_Call(self, other, FN_view_set_visible, 1, true);
        SplitPlaceLayers(self, other, background, tiles, 1);
        Game_SetBuiltin(self, BV_view_surface_id, Game_Var(self, VAR_view1), 1);
    }
    if (Game_Var(self, VAR_draw_count) == 1)
    {
        const int32_t scroll = Game_Object(OBJ_scroll);
        const GameValue x = Game_BuiltinOf(scroll, BV_x) - SPLIT_CAMERA_LEFT + Game_Var(self, VAR_testx);
        const GameValue y = Game_BuiltinOf(scroll, BV_y) - SPLIT_CAMERA_UP + Game_Var(self, VAR_testy);
        Game_Call(self, other, FN_camera_set_view_pos, Game_Builtin(self, BV_view_camera, 2), x, y);
        Game_Call(self, other, FN_view_set_visible, 2, true);
        SplitPlaceLayers(self, other, background, tiles, 2);
        Game_SetBuiltin(self, BV_view_surface_id, Game_Var(self, VAR_view2), 2);
    }
    Game_SetBuiltin(self, BV_view_surface_id, Game_Var(self, VAR_view_temp), 3);
    Game_SetBuiltin(self, BV_view_surface_id, SPLIT_SCREEN_TARGET, 0);

    if (Game_Call(self, other, FN_keyboard_check, SPLIT_KEY_RIGHT)) Game_Var(self, VAR_testx) += 1;
    if (Game_Call(self, other, FN_keyboard_check, SPLIT_KEY_LEFT)) Game_Var(self, VAR_testx) -= 1;
    if (Game_Call(self, other, FN_keyboard_check, SPLIT_KEY_UP)) Game_Var(self, VAR_testy) -= 1;
    if (Game_Call(self, other, FN_keyboard_check, SPLIT_KEY_DOWN)) Game_Var(self, VAR_testy) += 1;
}

// An empty part of the small surface: nothing shows. Counts the views drawn this frame.
void psl_Object_draw_split_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (SplitExists(self, other, VAR_view_temp))
        Game_Call(self, other, FN_draw_surface_general, Game_Var(self, VAR_view_temp), 0, 0, 0, 0, 0, 0, 0, 0, 0,
                  SPLIT_WHITE, SPLIT_WHITE, SPLIT_WHITE, SPLIT_WHITE, 1);
    Game_Var(self, VAR_draw_count) += 1;
}

// The instance goes (destroyed, or its room ends): its three surfaces go with it, so that
// rooms visited again and again do not pile surfaces up. Views 1 and 2, whose surfaces these
// were, are hidden again: without their surfaces they would draw over view 0 on the screen.
void psl_Object_draw_split_CleanUp_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    for (GameVariable surface : {VAR_view_temp, VAR_view1, VAR_view2})
        Game_FreeOwnSurface(self, other, surface);
    Game_Call(self, other, FN_view_set_visible, 1, false);
    Game_Call(self, other, FN_view_set_visible, 2, false);
}

GAME_PRECREATE_INHERITED(draw_split)
