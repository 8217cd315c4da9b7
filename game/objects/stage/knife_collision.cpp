// The invisible platform that rides on a halted knife while time is stopped: a one-way
// floor turned to the knife's angle that the player can drop through, gone once time runs
// again or its knife is gone.
#include "game/runtime/Game_StartValues.h"
#include "game/shapes/AngledOneWay.h"

namespace
{
// The platform sits this far below its knife's offset point.
constexpr int PLATFORM_BELOW_KNIFE = 4;
constexpr int NO_KNIFE = -1;

constexpr GameStartValue PLATFORM_START_VALUES[] = {
    {VAR_count, 0},  {VAR_collision_on, 1},     {VAR_space, 6},
    {VAR_spacem, 5}, {VAR_fit_ob_id, NO_KNIFE}, {VAR_xpos, 0},
    {VAR_ypos, 0},   {VAR_down_through, 1},     {VAR_platform_move, 10},
    {VAR_x_move, 0}, {VAR_y_move, 0},
};

void Decide(CInstance* self, CInstance* other)
{
    Game_AngledOneWay(self, other, Game_Var(self, VAR_space), Game_Var(self, VAR_spacem));
}
} // namespace

void psl_Object_knife_collision_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetStartValues(self, other, PLATFORM_START_VALUES);
    Decide(self, other);
}

GAME_PRECREATE_INHERITED(knife_collision)

void psl_Object_knife_collision_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Var(self, VAR_count) += 1;
    Game_Var(self, VAR_platform_move) += 1;
    if (!Game_FirstVarOr(OBJ_player, VAR_pause, 0)) Game_Call(self, other, FN_instance_destroy);
    const GameValue knife = Game_Var(self, VAR_fit_ob_id);
    if (knife != NO_KNIFE && Game_Call(self, other, FN_instance_exists, knife))
    {
        const int32_t target = Game_Target(knife);
        Game_SetBuiltin(self, BV_x, Game_BuiltinOf(target, BV_x) + Game_Var(self, VAR_xpos));
        Game_SetBuiltin(self, BV_y,
                        Game_BuiltinOf(target, BV_y) + Game_Var(self, VAR_ypos) + PLATFORM_BELOW_KNIFE);
        Game_SetBuiltin(self, BV_image_angle, Game_BuiltinOf(target, BV_image_angle));
    }
    else
        Game_Call(self, other, FN_instance_destroy);
    Decide(self, other);
}

// The platform is never drawn: only its knife is seen.
void psl_Object_knife_collision_Draw_0(CInstance*, CInstance*)
{
    GameFrame frame;
}
