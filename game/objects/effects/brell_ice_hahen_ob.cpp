// A falling shard of ice: a still frame that gains speed downward each running step (the gain
// is not scaled by slow motion, the motion is) and ends at the bottom edge of the view as the
// HUD keeps it (360 without a HUD).
#include "game/runtime/Game_Runtime.h"
#include "game/shapes/StepGate.h"

namespace
{
constexpr double GRAVITY = 0.2;
constexpr int GRAVITY_MAX = 8;
constexpr double FRAME_TOP = 4;
constexpr int VIEW_HEIGHT = 360;
} // namespace

GAME_PRECREATE_INHERITED(brell_ice_hahen_ob)

void psl_Object_brell_ice_hahen_ob_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Var(self, VAR_set_gravity) = GRAVITY;
    Game_Var(self, VAR_set_g_MAX) = GRAVITY_MAX;
    Game_Var(self, VAR_gravity_C) = 0;
    Game_Var(self, VAR_velocity_X) = 0;
    Game_SetBuiltin(self, BV_image_index,
                    Game_Call(self, other, FN_round, Game_Call(self, other, FN_random_range, 0, FRAME_TOP)));
    Game_SetBuiltin(self, BV_image_speed, 0);
}

void psl_Object_brell_ice_hahen_ob_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_StepHeld(self, other)) return;
    if (Game_Var(self, VAR_gravity_C) < Game_Var(self, VAR_set_g_MAX))
        Game_Var(self, VAR_gravity_C) += Game_Var(self, VAR_set_gravity);
    const GameValue slow = Game_Global(VAR_slow_speed);
    Game_SetBuiltin(self, BV_x, Game_Builtin(self, BV_x) + Game_Var(self, VAR_velocity_X) * slow);
    Game_SetBuiltin(self, BV_y, Game_Builtin(self, BV_y) + Game_Var(self, VAR_gravity_C) * slow);
    if (Game_Builtin(self, BV_y) >= Game_FirstVarOr(OBJ_gauge, VAR_yy, 0) + VIEW_HEIGHT)
        Game_Call(self, other, FN_instance_destroy);
}
