// One bat of the swarm the stage-3 boss's defeat releases: it loops around a centre that rises
// ever faster (up to 8 pixels a step), the loop opening over 100 steps; then its coloured
// overlay fades over 100 more. It is gone once it is 32 pixels above the view. Nothing gates
// it: it flies on while the game is paused or time is stopped.
#include "game/runtime/Game_Runtime.h"
#include "game/shapes/Travel.h"

namespace
{
constexpr double BAT_PHASE_RANGE = 320;
constexpr double BAT_PHASE_SCALE = 6;
constexpr double BAT_OPENING = 0.01;
constexpr double BAT_FADE = 0.01;
constexpr double BAT_RADIUS = 32;
constexpr double BAT_TOP_SPEED = 8;
constexpr double BAT_SPEED_UP = 0.01;
constexpr double BAT_ABOVE_VIEW = 32;
// The overlays by colour; any other colour has none.
constexpr int BAT_COLOUR_FIRST = 0;
constexpr int BAT_COLOUR_THIRD = 2;
constexpr int BAT_OVERLAY_FIRST = 420;
constexpr int BAT_OVERLAY_THIRD = 418;
} // namespace

void psl_Object_drusk_bat_end_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Var(self, VAR_span) = 0;
    Game_Var(self, VAR_rot) = Game_Call(self, other, FN_random_range, 0, BAT_PHASE_RANGE) * GameValue(BAT_PHASE_SCALE);
    Game_Var(self, VAR_temp_x) = Game_X(self);
    Game_Var(self, VAR_temp_y) = Game_Y(self);
    Game_Var(self, VAR_y_velo) = 0;
    Game_Var(self, VAR_color) = 0;
    Game_Var(self, VAR_alpha) = 1;
}

GAME_PRECREATE_INHERITED(drusk_bat_end)

void psl_Object_drusk_bat_end_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    GameValue& rot = Game_Var(self, VAR_rot);
    rot += 1;
    GameValue& span = Game_Var(self, VAR_span);
    GameValue& alpha = Game_Var(self, VAR_alpha);
    if (span < 1)
        span += GameValue(BAT_OPENING);
    else if (alpha > 0)
        alpha -= GameValue(BAT_FADE);
    const GameValue r = rot;
    const GameValue s = span;
    Game_SetBuiltin(self, BV_x,
                    Game_Var(self, VAR_temp_x) + GameValue(BAT_RADIUS) * Game_Sin360(self, other, r * 4) *
                                                     Game_Cos360(self, other, r * 3) * s);
    Game_SetBuiltin(self, BV_y,
                    Game_Var(self, VAR_temp_y) + GameValue(BAT_RADIUS) * Game_Cos360(self, other, r * 6) *
                                                     Game_Sin360(self, other, r * 5) * s);
    GameValue& speed = Game_Var(self, VAR_y_velo);
    if (speed < BAT_TOP_SPEED) speed += GameValue(BAT_SPEED_UP);
    Game_Var(self, VAR_temp_y) -= speed;
    // The view's top edge as the HUD last drew it; 0 without a HUD.
    if (Game_Y(self) < Game_FirstVarOr(OBJ_gauge, VAR_yy, 0) - GameValue(BAT_ABOVE_VIEW))
        Game_Call(self, other, FN_instance_destroy);
}

void psl_Object_drusk_bat_end_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_draw_self);
    Game_Call(self, other, FN_draw_set_alpha, Game_Var(self, VAR_alpha));
    const GameValue colour = Game_Var(self, VAR_color);
    int overlay = -1;
    if (colour == BAT_COLOUR_FIRST) overlay = BAT_OVERLAY_FIRST;
    if (colour == BAT_COLOUR_THIRD) overlay = BAT_OVERLAY_THIRD;
    if (overlay >= 0)
        Game_Call(self, other, FN_draw_sprite, overlay, Game_Builtin(self, BV_image_index), Game_X(self), Game_Y(self));
    Game_Call(self, other, FN_draw_set_alpha, 1);
}
