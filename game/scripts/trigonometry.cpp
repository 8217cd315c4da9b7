// Degree trigonometry and aiming. Angles are in degrees; room y grows downwards, so with
// x += sin360(d) * s and y += cos360(d) * s direction 0 moves down, 90 right, 180 up.
#include <cmath>

#include "Files/Function/Function_Math.h"
#include "game/runtime/Game_Runtime.h"

namespace
{
// pi / 180 as the game writes it.
constexpr double DEGREES_TO_RADIANS = 0.017453292519943295;
// Angles beyond this many turns lose whole turns before dir360's loop, which would otherwise
// run once per turn.
constexpr double DIR360_FAR_TURNS = 1000;
// homing360 is at its target within 181 passes from any finite angle; a larger rate (or a
// NaN angle, which never arrives) stops here.
constexpr double HOMING360_MAX_PASSES = 360;
} // namespace

// The sine of an angle in degrees, through the engine's single-precision sin (a magnitude
// below 1e-5 comes back as exactly 0).
ScriptValue* psl_Script_sin360(CInstance* self, CInstance* other, ScriptValue* result, int argc, ScriptValue** args)
{
    GameFrame frame;
    return Game_Return(result, Game_Call(self, other, FN_sin, Game_Arg(argc, args, 0) * DEGREES_TO_RADIANS));
}

// The cosine of an angle in degrees, at double precision (a magnitude below the
// single-precision 1e-5 comes back as exactly 0).
ScriptValue* psl_Script_cos360(CInstance*, CInstance*, ScriptValue* result, int argc, ScriptValue** args)
{
    GameFrame frame;
    return Game_Return(result, Math_Cos((Game_Arg(argc, args, 0) * DEGREES_TO_RADIANS).Real()));
}

// The angle brought into [0, 360]: an angle already there (360 included, and anything the
// comparison's epsilon counts as 0) stays as it is.
ScriptValue* psl_Script_dir360(CInstance* self, CInstance* other, ScriptValue* result, int argc, ScriptValue** args)
{
    GameFrame frame;
    GameValue a = Game_Arg(argc, args, 0);
    if (a >= 0 && a <= 360) return Game_Return(result, a);
    const double r = a.Real();
    if (!std::isfinite(r)) return Game_Return(result, a);
    if (std::fabs(r) > DIR360_FAR_TURNS * 360)
    {
        // Keeps one turn more than the loop needs, so the loop's own result stays. The whole
        // turns come off exactly (fmod is exact): a turn count multiplied back is rounded at
        // such magnitudes and left a wrong remainder, or millions of turns for the loop.
        const double rest = std::fmod(std::fabs(r), 360) + 360;
        a = r > 0 ? rest : -rest;
    }
    GameValue passes = Game_Call(self, other, FN_round, Game_Call(self, other, FN_abs, a) / 360) + 1;
    for (GameValue i = 0; i < passes; i += 1)
    {
        if (a > 360) a -= 360;
        if (a < 0) a += 360;
    }
    return Game_Return(result, a);
}

// The angle turned the shorter way towards the target by one degree per pass (by the rate
// itself when it is below 1), at most ceil(rate) passes, stopping within half a degree of
// the target. The result is not wrapped after the last step.
ScriptValue* psl_Script_homing360(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                  ScriptValue** args)
{
    GameFrame frame;
    const GameValue& rate = Game_Arg(argc, args, 2);
    GameValue step = 1;
    if (rate < 1) step = rate;
    GameValue a = Game_Script(psl_Script_dir360, self, other, Game_Arg(argc, args, 0));
    GameValue t = Game_Script(psl_Script_dir360, self, other, Game_Arg(argc, args, 1));
    for (GameValue i = 0; i < rate && i < HOMING360_MAX_PASSES; i += 1)
    {
        if (a < 0) a += 360;
        if (a > 360) a -= 360;
        if (t < 0) t += 360;
        if (t > 360) t -= 360;
        GameValue d1 = a - t;
        GameValue d2 = t - a;
        if (d2 > 0 && d2 <= 360) d1 = 360 - d2;
        if (d1 > 0 && d1 < 180)
            a -= step;
        else if (d1 >= 180)
            a += step;
        if (a - 0.5 <= t && t <= a + 0.5) break;
    }
    return Game_Return(result, a);
}

// Turns the caller's sprite towards the player: image_xscale 1 when the caller is right of
// the player, else -1. Without a player nothing changes.
ScriptValue* psl_Script_enemy_direction(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    GameFrame frame;
    const int32_t player = Game_Object(OBJ_player);
    if (Game_Exists(self, other, OBJ_player))
        Game_SetBuiltin(self, BV_image_xscale, Game_Builtin(self, BV_x) > Game_BuiltinOf(player, BV_x) ? 1 : -1);
    return result;
}
