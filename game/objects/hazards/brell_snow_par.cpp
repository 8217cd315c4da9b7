// A snow puff of the ice boss's bursts: it flies out in a random direction at a random speed,
// slowing by 0.1 a step, spinning and growing to full size in 10 steps, fades as its speed
// falls below 1 and is gone in the step after its speed has run out. Slow motion slows its
// flight only; a pause or a time stop holds it.
#include "game/runtime/Game_StartValues.h"
#include "game/shapes/HeadingMove.h"
#include "game/shapes/StepGate.h"

namespace
{
constexpr double PUFF_SLOWING = 0.1;
constexpr double PUFF_GROWTH = 0.1;

GameValue Between(CInstance* self, CInstance* other, double low, double high)
{
    return Game_Call(self, other, FN_random_range, low, high);
}
GameValue PuffDir(CInstance* self, CInstance* other)
{
    return Between(self, other, 0, 360);
}
GameValue PuffSpeed(CInstance* self, CInstance* other)
{
    return Between(self, other, 2, 6.5);
}
GameValue PuffSpin(CInstance* self, CInstance* other)
{
    return Between(self, other, -4, 4);
}

constexpr GameStartValue PUFF_START_VALUES[] = {
    {VAR_set_dir, 0, GameStartKind::Computed, PuffDir},
    {VAR_set_speed, 0, GameStartKind::Computed, PuffSpeed},
    {VAR_set_rot, 0, GameStartKind::Computed, PuffSpin},
    {VAR_scale, 0},
};
} // namespace

void psl_Object_brell_snow_par_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetStartValues(self, other, PUFF_START_VALUES);
    Game_SetBuiltin(self, BV_image_xscale, 0);
    Game_SetBuiltin(self, BV_image_yscale, 0);
}

GAME_PRECREATE_INHERITED(brell_snow_par)

void psl_Object_brell_snow_par_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_StepHeld(self, other)) return;
    const GameValue slow = Game_Global(VAR_slow_speed);
    const GameValue dir = Game_Var(self, VAR_set_dir);
    const GameValue move = Game_Var(self, VAR_set_speed) * slow;
    Game_HeadingMove(self, other, dir, move);
    GameValue& speed = Game_Var(self, VAR_set_speed);
    if (speed > 0)
        speed -= PUFF_SLOWING;
    else
        Game_Call(self, other, FN_instance_destroy);
    if (Game_Var(self, VAR_set_speed) < 1)
        Game_SetBuiltin(self, BV_image_alpha, Game_Var(self, VAR_set_speed));
    Game_SetBuiltin(self, BV_image_angle, Game_Builtin(self, BV_image_angle) + Game_Var(self, VAR_set_rot));
    GameValue& scale = Game_Var(self, VAR_scale);
    if (scale < 1) scale += PUFF_GROWTH;
    Game_SetBuiltin(self, BV_image_xscale, Game_Var(self, VAR_scale));
    Game_SetBuiltin(self, BV_image_yscale, Game_Var(self, VAR_scale));
}
