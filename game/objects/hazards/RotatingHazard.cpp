// The back wheel, the turn and the glow of the turning hazards.
#include "game/objects/hazards/RotatingHazard.h"

#include "game/shapes/RouteTravel.h"

namespace
{
constexpr int BACK_WHEEL_DEPTH = 550;
// The glow pulses between half and full strength over 72 counts of the stage's step counter.
constexpr double GLOW_MEAN = 0.75;
constexpr double GLOW_SWING = 0.25;
// At 5 degrees a count a full wave takes 360 / 5 = 72 counts: count 18 gives 0.75 + 0.25 = 1,
// count 54 gives 0.5.
constexpr int GLOW_RATE = 5;
} // namespace

void Rotating_KeepBackWheel(CInstance* self, CInstance* other)
{
    if (!Game_Var(self, VAR_backobject)) return;
    // `backcreate` latches after the first pass; without it a new wheel would be made every step.
    if (!Game_Var(self, VAR_backcreate))
        Game_Var(self, VAR_backobject_temp) =
            Game_Make(self, other, Game_X(self), Game_Y(self), BACK_WHEEL_DEPTH, OBJ_rotate_draw);
    Game_Var(self, VAR_backcreate) = 1;
}

void Rotating_TurnBackWheel(CInstance* self, const GameValue& rot)
{
    // The spinner's `backobject_temp` starts at -1, so it is used as a target only once
    // `backcreate` says a wheel was made.
    if (!Game_Var(self, VAR_backcreate)) return;
    Game_SetVarOn(Game_Target(Game_Var(self, VAR_backobject_temp)), VAR_rot, rot);
}

void Rotating_Turn(CInstance* self, GameVariable angle, double slowShare)
{
    GameValue speed = Game_Var(self, VAR_rot_speed);
    // With `rot_speed` 2 and a share of 0.2, a reverse hazard in stopped time turns by -2, or -0.4
    // in slow mode.
    if (Game_TimeStopHeld() && Game_Var(self, VAR_reverse)) speed = -Game_Var(self, VAR_rot_speed);
    if (Game_FirstVarOr(OBJ_player, VAR_slow, 0))
        Game_Var(self, angle) += GameValue(slowShare) * speed;
    else
        Game_Var(self, angle) += speed;
}

void Rotating_Glow(CInstance* self, CInstance* other, int sprite, int subimage, const GameValue& xscale)
{
    // The shared stage counter keeps all glows pulsing in phase, whenever their hazards were made.
    const GameValue count = Game_FirstVarOr(OBJ_stage_task, VAR_count, 0);
    const GameValue alpha =
        GameValue(GLOW_MEAN) + Game_Script(psl_Script_sin360, self, other, count * GLOW_RATE) * GLOW_SWING;
    Game_Call(self, other, FN_gpu_set_blendmode, ROTATING_BLEND_ADD);
    Game_Call(self, other, FN_draw_sprite_ext, sprite, subimage, Game_X(self), Game_Y(self), xscale, 1,
              Game_Builtin(self, BV_image_angle), ROTATING_WHITE, alpha);
    // The blend mode outlasts the call, so it is reset before the spinner draws its own sprite
    // over the glow.
    Game_Call(self, other, FN_gpu_set_blendmode, ROTATING_BLEND_NORMAL);
}
