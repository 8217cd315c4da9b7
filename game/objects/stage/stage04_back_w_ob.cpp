// The sky stage's white backdrop: a still picture at depth 650, drawn through the time-stop
// shader while the player's time stop is on. The stage's controller removes it once the area
// "d" scene has been seen.
#include "game/shapes/TimeStopTint.h"

namespace
{
constexpr int DEPTH = 650;
} // namespace

void psl_Object_stage04_back_w_ob_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    Game_SetBuiltin(self, BV_depth, DEPTH);
}

GAME_PRECREATE_INHERITED(stage04_back_w_ob)

void psl_Object_stage04_back_w_ob_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_TimeStopTinted(self, other, [&] { Game_Call(self, other, FN_draw_self); });
}
