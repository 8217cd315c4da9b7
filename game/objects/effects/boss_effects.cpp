// The short effects bosses leave around themselves: stars that sink as they play, mist that
// drifts (and may sink in depth), the charge that follows the boss that gathers it, and the
// puff of mist that fades. None draws for itself.
#include "game/runtime/Game_Runtime.h"
#include "game/shapes/AnimateOnce.h"
#include "game/shapes/EffectGate.h"

namespace
{
constexpr double STAR_SINK = 0.2;
constexpr double MIST_FADE = 0.02;
constexpr int CHARGE_BACK = 7, CHARGE_DOWN = 7;
constexpr double END_AT_LAST_FRAME = 1;

void Sink(CInstance* self, const GameValue& speed)
{
    Game_SetBuiltin(self, BV_y, Game_Builtin(self, BV_y) + speed * Game_Global(VAR_slow_speed));
}
} // namespace

GAME_PRECREATE_INHERITED(koveth_after_star)

void psl_Object_koveth_after_star_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Game_EffectGate(self, other)) return;
    Game_AnimateOnceEnd(self, other);
    Sink(self, STAR_SINK);
}

GAME_PRECREATE_INHERITED(koveth_after_mist)

void psl_Object_koveth_after_mist_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    Game_Var(self, VAR_x_ran) = 0;
    Game_Var(self, VAR_y_ran) = 0;
    Game_Var(self, VAR_depth_mode) = 0;
}

void psl_Object_koveth_after_mist_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Game_EffectGate(self, other)) return;
    Game_AnimateOnceEnd(self, other, END_AT_LAST_FRAME);
    const GameValue slow = Game_Global(VAR_slow_speed);
    Game_SetBuiltin(self, BV_x, Game_Builtin(self, BV_x) + Game_Var(self, VAR_x_ran) * slow);
    Game_SetBuiltin(self, BV_y, Game_Builtin(self, BV_y) + Game_Var(self, VAR_y_ran) * slow);
    if (Game_Var(self, VAR_depth_mode)) Game_SetBuiltin(self, BV_depth, Game_Builtin(self, BV_depth) + 1);
}

GAME_PRECREATE_INHERITED(koveth_power_chage)

// Follows the gathering boss; without one it stays where it is until it has played.
void psl_Object_koveth_power_chage_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Game_EffectGate(self, other)) return;
    Game_AnimateOnceEnd(self, other, END_AT_LAST_FRAME);
    if (!Game_Exists(self, other, OBJ_QVenemy_0_12)) return;
    const int32_t boss = Game_Object(OBJ_QVenemy_0_12);
    Game_SetBuiltin(self, BV_x,
                    Game_BuiltinOf(boss, BV_x) -
                        GameValue(CHARGE_BACK) * Game_BuiltinOf(boss, BV_image_xscale));
    Game_SetBuiltin(self, BV_y, Game_BuiltinOf(boss, BV_y) + CHARGE_DOWN);
}

GAME_PRECREATE_INHERITED(brell_star_effect)

void psl_Object_brell_star_effect_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    Game_Var(self, VAR_move_speed) = 1;
}

void psl_Object_brell_star_effect_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Game_EffectGate(self, other)) return;
    Game_AnimateOnceEnd(self, other);
    Sink(self, Game_Var(self, VAR_move_speed));
}

GAME_PRECREATE_INHERITED(brell_mist_effect)

// Fades over 50 running steps; no slow-motion rate and no view test.
void psl_Object_brell_mist_effect_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Script(psl_Script_pause_code, self, other)) return;
    if (Game_Script(psl_Script_theworld, self, other)) return;
    Game_SetBuiltin(self, BV_image_alpha, Game_Builtin(self, BV_image_alpha) - MIST_FADE);
    if (Game_Builtin(self, BV_image_alpha) <= 0) Game_Call(self, other, FN_instance_destroy);
}
