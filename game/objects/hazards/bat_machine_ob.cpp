// The vane machine: a hub that, in its first step whatever the pause or the time stop, makes
// its `hane_number` vanes spread evenly around it and hands them its turning speed, time-stop
// variant and look; the first vane also takes its back wheel. It is drawn behind its vanes.
#include "game/runtime/Game_StartValues.h"

namespace
{
constexpr GameStartValue MACHINE_START_VALUES[] = {
    {VAR_rot_speed, 1},
    {VAR_hane_number, 1},
    {VAR_first_on, 0},
};
constexpr GameStartValue MACHINE_VARIANT_VALUES[] = {
    {VAR_nonstop, 0}, {VAR_green, 0}, {VAR_reverse, 0}, {VAR_image, 0}, {VAR_backobject, 0},
};
constexpr int MACHINE_DEPTH = 90;
// Its vanes are drawn this much nearer.
constexpr int MACHINE_VANE_NEARER = 10;
// A whole turn, and the most vanes a machine makes.
constexpr double MACHINE_TURN = 360;
constexpr int MACHINE_MOST_VANES = 360;
} // namespace

void psl_Object_bat_machine_ob_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetStartValues(self, other, MACHINE_START_VALUES);
    Game_SetBuiltin(self, BV_depth, MACHINE_DEPTH);
    Game_SetStartValues(self, other, MACHINE_VARIANT_VALUES);
}

GAME_PRECREATE_INHERITED(bat_machine_ob)

void psl_Object_bat_machine_ob_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Var(self, VAR_first_on)) return;
    Game_Var(self, VAR_first_on) = 1;
    const GameValue count = Game_Var(self, VAR_hane_number);
    for (GameValue i = 0; i < count && i < MACHINE_MOST_VANES; i += 1)
    {
        const int32_t vane = Game_Make(self, other, Game_X(self), Game_Y(self),
                                       Game_Builtin(self, BV_depth) - MACHINE_VANE_NEARER, OBJ_QVenemy_a_01);
        Game_SetVarOn(vane, VAR_rot_angle, GameValue(MACHINE_TURN) / count * i);
        for (GameVariable handed : {VAR_nonstop, VAR_green, VAR_reverse, VAR_image, VAR_rot_speed})
            Game_SetVarOn(vane, handed, Game_Var(self, handed));
        Game_SetBuiltinOn(vane, BV_image_index, i);
        if (i == 0) Game_SetVarOn(vane, VAR_backobject, Game_Var(self, VAR_backobject));
    }
}
