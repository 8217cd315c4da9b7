// The gun boss's shots' gate and effects.
#include "game/shapes/ShotGate.h"

#include "game/shapes/EnemyContract.h"
#include "game/shapes/EnemyDeath.h"
#include "game/shapes/EnemyFrame.h"
#include "game/shapes/Travel.h"

namespace
{
constexpr int SHOT_WHITE = 16777215;
constexpr int SHOT_BLEND_ADD = 1;
constexpr int SHOT_BLEND_NORMAL = 0;
// The glow's alpha: 0.75 swinging by 0.25, five degrees of phase a controller step.
constexpr double SHOT_GLOW_MIDDLE = 0.75;
constexpr double SHOT_GLOW_SWING = 0.25;
constexpr int SHOT_GLOW_RATE = 5;
} // namespace

bool Shot_StepGate(CInstance* self, CInstance* other, const ShotGate& gate)
{
    if (Enemy_PauseGate(self, other)) return false;
    if (gate.inputLock && Enemy_TransitionGate(self, other)) return false;
    if (gate.groundDepth) Game_SetBuiltin(self, BV_depth, SHOT_GROUND_DEPTH);
    if (Game_Var(self, VAR_enemy_hp) <= 0)
    {
        if (gate.death == ShotDeath::Large)
            Enemy_Break(self, other);
        else
            Enemy_DieSmall(self, other, false);
    }
    Enemy_FlashAndShake(self);
    if (gate.timeStop && Game_Script(psl_Script_theworld, self, other)) return false;
    Game_Script(psl_Script_slow_motion, self, other);
    return true;
}

int32_t Shot_Mist(CInstance* self, CInstance* other, const GameValue& x, const GameValue& y,
                  const GameValue& depth, int sprite, double scale)
{
    const int32_t mist = Game_Make(self, other, x, y, depth, OBJ_koveth_after_mist);
    Game_SetBuiltinOn(mist, BV_sprite_index, sprite);
    if (scale != 1)
    {
        Game_SetBuiltinOn(mist, BV_image_xscale, scale);
        Game_SetBuiltinOn(mist, BV_image_yscale, scale);
    }
    return mist;
}

void Shot_Ring(CInstance* self, CInstance* other, const GameValue& x, const GameValue& y,
               const GameValue& colour)
{
    const int32_t ring = Game_Make(self, other, x, y, 0, OBJ_white_ring);
    Game_SetVarOn(ring, VAR_color, colour);
}

void Shot_DrawGlow(CInstance* self, CInstance* other, int sprite, int image, bool controllerRequired)
{
    const GameValue count = controllerRequired ? Game_VarOf(Game_Object(OBJ_stage_task), VAR_count)
                                               : Game_FirstVarOr(OBJ_stage_task, VAR_count, 0);
    const GameValue alpha =
        Game_Sin360(self, other, count * SHOT_GLOW_RATE) * SHOT_GLOW_SWING + SHOT_GLOW_MIDDLE;
    Game_Call(self, other, FN_gpu_set_blendmode, SHOT_BLEND_ADD);
    Game_Call(self, other, FN_draw_sprite_ext, sprite, image, Game_X(self), Game_Y(self), 1, 1,
              Game_Builtin(self, BV_image_angle), SHOT_WHITE, alpha);
    Game_Call(self, other, FN_gpu_set_blendmode, SHOT_BLEND_NORMAL);
}
