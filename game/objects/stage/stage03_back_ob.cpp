// The clock-tower stage's far backdrop: it follows the view at 0.7 of its movement (so it
// slides 0.3 pixel against each pixel the view moves), whatever the pause or the time, and is
// drawn while the player is in the stage's first 27 map columns.
#include "game/shapes/MistBand.h"
#include "game/shapes/TimeStopTint.h"

namespace
{
constexpr int DEPTH = 800;
constexpr double FOLLOW = 0.7;
constexpr int SPRITE = 779;
} // namespace

void psl_Object_stage03_back_ob_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    Game_SetBuiltin(self, BV_depth, DEPTH);
    Game_Var(self, VAR_pos_x) = Game_X(self);
    Game_Var(self, VAR_pos_y) = Game_Y(self);
}

GAME_PRECREATE_INHERITED(stage03_back_ob)

void psl_Object_stage03_back_ob_Step_2(CInstance* self, CInstance*)
{
    GameFrame frame;
    const GameValue px = Game_Var(self, VAR_pos_x), py = Game_Var(self, VAR_pos_y);
    Game_SetBuiltin(self, BV_x, px + (Game_FirstVarOr(OBJ_gauge, VAR_xx, 0) - px) * FOLLOW);
    Game_SetBuiltin(self, BV_y, py + (Game_FirstVarOr(OBJ_gauge, VAR_yy, 0) - py) * FOLLOW);
    // Frame 1 marks the time stop; the draw shows frame 0 all the same.
    Game_SetBuiltin(self, BV_image_index, Game_TimeStopOn() ? 1 : 0);
}

void psl_Object_stage03_back_ob_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Stage03_SceneryShown()) Game_Call(self, other, FN_draw_sprite, SPRITE, 0, Game_X(self), Game_Y(self));
}
