// The clock tower machinery's shared reads, gate and glow.
#include "game/shapes/ClockMachinery.h"

#include "game/shapes/RouteTravel.h"

namespace
{
// The sine swings between -1 and 1, so the alpha runs from 0.75 - 0.25 = 0.5 to 0.75 + 0.25 = 1
// and the glow dims without going out.
constexpr double GLOW_MEAN = 0.75;
constexpr double GLOW_SWING = 0.25;
constexpr int GLOW_RATE = 5;
constexpr int WHITE = 16777215;
constexpr int BLEND_NORMAL = 0;
constexpr int BLEND_ADD = 1;
} // namespace

bool Machinery_HeldStill(CInstance* self, CInstance* other)
{
    if (!Game_TimeStopVariantHolds(self, other, VariantAnimation::Untouched)) return false;
    // The skipped motion alone is not enough: without these zeros the two fields would still hold
    // the displacement of an earlier step.
    Game_Var(self, VAR_x_move) = 0;
    Game_Var(self, VAR_y_move) = 0;
    return true;
}

GameValue Machinery_GlowAlpha(CInstance* self, CInstance* other)
{
    const GameValue count = Game_FirstVarOr(OBJ_stage_task, VAR_count, 0);
    return GameValue(GLOW_MEAN) + Game_Script(psl_Script_sin360, self, other, count * GLOW_RATE) * GLOW_SWING;
}

void Machinery_Glow(CInstance* self, CInstance* other, int sprite, const GameValue& frame, const GameValue& x,
                    const GameValue& y, const GameValue& xscale, const GameValue& angle)
{
    const GameValue alpha = Machinery_GlowAlpha(self, other);
    // The blend mode is shared drawing state, so it is switched around this one sprite and put
    // back for what draws next.
    Game_Call(self, other, FN_gpu_set_blendmode, BLEND_ADD);
    Game_Call(self, other, FN_draw_sprite_ext, sprite, frame, x, y, xscale, 1, angle, WHITE, alpha);
    Game_Call(self, other, FN_gpu_set_blendmode, BLEND_NORMAL);
}

void Machinery_RecordFall(CInstance* self)
{
    // A reference, so the last line advances the field itself. With `drop_count` at 3, element 3
    // of all four arrays is written and 4 is left for the next call, which keeps the arrays in
    // step.
    GameValue& at = Game_Var(self, VAR_drop_count);
    const int32_t index = at.Int();
    Game_SetElement(Game_Var(self, VAR_x_array), index, Game_X(self));
    Game_SetElement(Game_Var(self, VAR_y_array), index, Game_Y(self));
    Game_SetElement(Game_Var(self, VAR_rot_array), index, Game_Builtin(self, BV_image_angle));
    Game_SetElement(Game_Var(self, VAR_grav_array), index, Game_Var(self, VAR_gravity_C));
    at += 1;
}

void Machinery_ReleaseFallRecord(CInstance* self)
{
    Game_Var(self, VAR_x_array) = 0;
    Game_Var(self, VAR_y_array) = 0;
    Game_Var(self, VAR_rot_array) = 0;
    Game_Var(self, VAR_grav_array) = 0;
}
