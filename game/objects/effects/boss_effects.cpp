// The short effects bosses leave around themselves: stars that sink as they play, mist that
// drifts (and may sink in depth), the charge that follows the boss that gathers it, the
// particles that circle that boss while they fall, and the puff of mist that fades. None draws
// for itself.
#include "game/runtime/Game_Runtime.h"
#include "game/shapes/AnimateOnce.h"
#include "game/shapes/EffectGate.h"
#include "game/shapes/StepGate.h"

namespace
{
constexpr double STAR_SINK = 0.2;
constexpr double MIST_FADE = 0.02;
constexpr int CHARGE_BACK = 7, CHARGE_DOWN = 7;
constexpr double END_AT_LAST_FRAME = 1;
// The circling particle: centred 8 pixels behind the boss, turning 2 degrees a step, its
// horizontal radius 70 x 0.05 x the boss's orbit size, falling 1.5 pixels a step at any speed;
// it passes 100 depth units in front of and behind the boss, and shows frames 0 to 9 along
// the same half circle.
constexpr int ORBIT_BACK = 8;
constexpr int ORBIT_TURN = 2;
constexpr int ORBIT_FULL_TURN = 360;
constexpr double ORBIT_RADIUS = 70, ORBIT_SIZE_SCALE = 0.05;
constexpr int ORBIT_DEPTH_OFFSET = 5, ORBIT_DEPTH_SWING = 100;
constexpr double ORBIT_FALL = 1.5;
constexpr double ORBIT_FRAME_MID = 4.5;
constexpr int ORBIT_BELOW_BOTTOM = 48;
constexpr double ORBIT_MARGIN = 32;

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

GAME_PRECREATE_INHERITED(koveth_supershot_e_ob)

void psl_Object_koveth_supershot_e_ob_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Var(self, VAR_set_x) = 0;
    Game_Var(self, VAR_set_dir) = Game_Call(self, other, FN_random_range, 0, ORBIT_FULL_TURN);
}

// Circles the boss that shoots it, seen only while the player's slow mode is on; it has no
// slow-motion rate, and goes out of view, 48 pixels below the boss's area or with the boss.
void psl_Object_koveth_supershot_e_ob_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_StepHeld(self, other)) return;
    Game_StepGateLeftView(self, other, ORBIT_MARGIN, ORBIT_MARGIN);
    GameValue& dir = Game_Var(self, VAR_set_dir);
    if (Game_Exists(self, other, OBJ_QVenemy_0_12))
    {
        const int32_t boss = Game_Object(OBJ_QVenemy_0_12);
        Game_Var(self, VAR_set_x) =
            Game_BuiltinOf(boss, BV_x) - GameValue(ORBIT_BACK) * Game_BuiltinOf(boss, BV_image_xscale);
        if (Game_VarOf(boss, VAR_attack_05f) == 0)
            dir = dir - ORBIT_TURN;
        else
            dir = dir + ORBIT_TURN;
        Game_SetBuiltin(self, BV_depth,
                        Game_BuiltinOf(boss, BV_depth) + ORBIT_DEPTH_OFFSET -
                            Game_Script(psl_Script_sin360, self, other, dir) * ORBIT_DEPTH_SWING);
        if (Game_Builtin(self, BV_y) >= Game_VarOf(boss, VAR_y_set_bottom) + ORBIT_BELOW_BOTTOM)
            Game_Call(self, other, FN_instance_destroy);
        Game_SetBuiltin(self, BV_x,
                        Game_Var(self, VAR_set_x) + Game_Script(psl_Script_cos360, self, other, dir) *
                                                        ORBIT_RADIUS *
                                                        (Game_VarOf(boss, VAR_attack_05c) * ORBIT_SIZE_SCALE));
    }
    else
        Game_Call(self, other, FN_instance_destroy);
    // Without a player the slow mode reads as off, so the particle stays unseen.
    Game_SetBuiltin(self, BV_image_alpha, Game_FirstVarOr(OBJ_player, VAR_slow, 0) ? 1 : 0);
    Game_SetBuiltin(self, BV_y, Game_Builtin(self, BV_y) + ORBIT_FALL);
    Game_SetBuiltin(self, BV_image_index,
                    ORBIT_FRAME_MID - Game_Script(psl_Script_sin360, self, other, dir) * ORBIT_FRAME_MID);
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
    if (Game_StepHeld(self, other)) return;
    Game_SetBuiltin(self, BV_image_alpha, Game_Builtin(self, BV_image_alpha) - MIST_FADE);
    if (Game_Builtin(self, BV_image_alpha) <= 0) Game_Call(self, other, FN_instance_destroy);
}
