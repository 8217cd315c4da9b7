// The spark where a weapon of the player strikes: it plays its sprite once at its own speed
// and, in its first step past the pause, throws three line sparks around itself at the full
// graphics level while few are about.
#include "game/runtime/Game_Runtime.h"
#include "game/shapes/AnimateOnce.h"

namespace
{
// Three sparks within 32 pixels on each axis, only while at most 7 are alive.
constexpr int IMPACT_SPARKS = 3;
constexpr int IMPACT_SPARK_REACH = 32;
constexpr int IMPACT_SPARKS_ALIVE_MAX = 7;
constexpr int FULL_GRAPHICS = 0;
} // namespace

GAME_PRECREATE_INHERITED(impact_effect)

void psl_Object_impact_effect_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    Game_Var(self, VAR_first_on) = 0;
}

void psl_Object_impact_effect_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Script(psl_Script_pause_code, self, other)) return;
    if (!Game_Var(self, VAR_first_on))
    {
        Game_Var(self, VAR_first_on) = 1;
        // The count is taken once, before the three are made.
        if (Game_Global(VAR_graphic_level) == FULL_GRAPHICS &&
            Game_Call(self, other, FN_instance_number, Game_Object(OBJ_particle)) <= IMPACT_SPARKS_ALIVE_MAX)
        {
            for (int i = 0; i < IMPACT_SPARKS; ++i)
            {
                const GameValue px =
                    Game_Builtin(self, BV_x) +
                    Game_Call(self, other, FN_random_range, -IMPACT_SPARK_REACH, IMPACT_SPARK_REACH);
                const GameValue py =
                    Game_Builtin(self, BV_y) +
                    Game_Call(self, other, FN_random_range, -IMPACT_SPARK_REACH, IMPACT_SPARK_REACH);
                Game_Make(self, other, px, py, Game_Builtin(self, BV_depth), OBJ_particle);
            }
        }
    }
    Game_AnimateOnceEnd(self, other);
}
