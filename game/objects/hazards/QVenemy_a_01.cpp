// The vane: one arm of a vane machine, turning by `rot_speed` degrees a step about the hub
// and hurting on contact. Its first turn is taken whatever the time; from then on its
// time-stop variant decides when it turns. Far off the view it turns on undrawn.
#include "game/objects/hazards/RotatingHazard.h"
#include "game/runtime/Game_StartValues.h"
#include "game/shapes/EnemyContract.h"
#include "game/shapes/EnemyRecord.h"
#include "game/shapes/RouteTravel.h"

namespace
{
constexpr EnemyStats VANE_STATS = {2, 3, 30, 2, nullptr, 0, 0, ENEMY_CONTACT_ONLY};
constexpr GameStartValue VANE_START_VALUES[] = {
    {VAR_rot_speed, 1},        {VAR_rot_angle, 0},  {VAR_nonstop, 0}, {VAR_green, 0},
    {VAR_reverse, 0},          {VAR_image, 0},      {VAR_count, 0},   {VAR_backobject, 0},
    {VAR_backobject_temp, -1}, {VAR_backcreate, 0},
};
// The look of `image` 1, and its glows; those of `image` 0.
constexpr int VANE_SPRITE_ALT = 414;
constexpr int VANE_GLOW_ALT = 415;
constexpr int VANE_GLOW_NONSTOP = 296;
constexpr int VANE_GLOW_GREEN = 297;
// Vanes are drawn over their machine (at 90).
constexpr int VANE_DEPTH = 80;
// A vane of the Chinese edition shows this frame.
constexpr int VANE_CHINA_FRAME = 3;
// A vane this far outside the view is not drawn.
constexpr int VANE_DRAW_MARGIN = 128;
// Its share of the turn in the player's slow mode.
constexpr double VANE_SLOW_SHARE = 0.25;
} // namespace

void psl_Object_QVenemy_a_01_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_SetFirstSixWithFlash(self, other, VANE_STATS);
    Game_SetStartValues(self, other, VANE_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_a_01)

void psl_Object_QVenemy_a_01_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetBuiltin(self, BV_image_speed, 0);
    Rotating_KeepBackWheel(self, other);
    if (Game_Var(self, VAR_image) == 1) Game_SetBuiltin(self, BV_sprite_index, VANE_SPRITE_ALT);
    if (Game_Script(psl_Script_pause_code, self, other)) return;
    if (Game_Exists(self, other, OBJ_input_task) && Game_FirstVarOr(OBJ_input_task, VAR_ignore_A, 0)) return;
    if (Game_Exists(self, other, OBJ_player)) Game_SetBuiltin(self, BV_depth, VANE_DEPTH);
    if (Game_Var(self, VAR_count) > 0 && Game_TimeStopVariantHolds(self, other, VariantAnimation::Untouched))
        return;
    Rotating_Turn(self, VAR_rot_angle, VANE_SLOW_SHARE);
    Game_SetBuiltin(self, BV_image_angle, Game_Var(self, VAR_rot_angle));
    if (Game_Var(self, VAR_rot_speed) < 0) Game_SetBuiltin(self, BV_image_xscale, -1);
    Rotating_TurnBackWheel(self, -Game_Var(self, VAR_rot_angle));
    Game_Var(self, VAR_count) += 1;
    if (Game_Global(VAR_steam_china)) Game_SetBuiltin(self, BV_image_index, VANE_CHINA_FRAME);
}

void psl_Object_QVenemy_a_01_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Script(psl_Script_frameout, self, other, VANE_DRAW_MARGIN, VANE_DRAW_MARGIN)) return;
    const GameValue xscale = Game_Builtin(self, BV_image_xscale);
    const GameValue look = Game_Var(self, VAR_image);
    const TimeStopVariant variant = Game_TimeStopVariantOf(self);
    if (look == 0)
    {
        if (variant.nonstop) Rotating_Glow(self, other, VANE_GLOW_NONSTOP, 0, xscale);
        if (variant.green) Rotating_Glow(self, other, VANE_GLOW_GREEN, 0, xscale);
    }
    if (look == 1)
    {
        if (variant.nonstop) Rotating_Glow(self, other, VANE_GLOW_ALT, 0, xscale);
        if (variant.green) Rotating_Glow(self, other, VANE_GLOW_ALT, 1, xscale);
        if (variant.reverse) Rotating_Glow(self, other, VANE_GLOW_ALT, 2, xscale);
    }
    Game_Call(self, other, FN_draw_self);
}
