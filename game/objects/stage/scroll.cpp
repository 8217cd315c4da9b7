// The pause-map object, as far as the player and the collision test need it until the pause
// map itself is built. This Create is PARTIAL: it gives the shake, the mode flags and the
// screen lock their start values, its depth, and keeps the room's list of solid objects as
// it started. The scroll controller and camera complete it (the world map grids and explored
// cells, the camera's follow state and map-room bounds, the change veil, the sway) and add
// its Room End and Step events.
#include "game/runtime/Game_Runtime.h"

void psl_Object_scroll_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    Game_Var(self, VAR_vertical_shake) = 0;
    Game_Var(self, VAR_shake_count) = 0;
    Game_SetBuiltin(self, BV_depth, -1900);
    Game_Var(self, VAR_scroll_mode) = 0;
    Game_Var(self, VAR_wall_mode) = 0;
    Game_Var(self, VAR_collision_temp) = Game_Global(VAR_collision_array);
    Game_Var(self, VAR_pause_count) = 0;
}

GAME_PRECREATE_INHERITED(scroll)
