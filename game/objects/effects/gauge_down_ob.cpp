// The marker that plays once over a HUD gauge that is going down. It keeps the screen place it
// was made at, whatever the camera does: its position is renewed from the view in every Draw.
// Pause and time stop do not hold it.
#include "game/runtime/Game_Runtime.h"
#include "game/shapes/AnimateOnce.h"

GAME_PRECREATE_INHERITED(gauge_down_ob)

void psl_Object_gauge_down_ob_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const GameValue camera = Game_Builtin(self, BV_view_camera, 0);
    Game_Var(self, VAR_relative_x) =
        Game_Builtin(self, BV_x) - Game_Call(self, other, FN_camera_get_view_x, camera);
    Game_Var(self, VAR_relative_y) =
        Game_Builtin(self, BV_y) - Game_Call(self, other, FN_camera_get_view_y, camera);
}

void psl_Object_gauge_down_ob_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    // Ends half-way through its last frame; no pause or time-stop gate.
    Game_AnimateOnceEnd(self, other);
}

void psl_Object_gauge_down_ob_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const GameValue camera = Game_Builtin(self, BV_view_camera, 0);
    Game_SetBuiltin(self, BV_x,
                    Game_Call(self, other, FN_camera_get_view_x, camera) + Game_Var(self, VAR_relative_x));
    Game_SetBuiltin(self, BV_y,
                    Game_Call(self, other, FN_camera_get_view_y, camera) + Game_Var(self, VAR_relative_y));
    Game_Call(self, other, FN_draw_self);
}
