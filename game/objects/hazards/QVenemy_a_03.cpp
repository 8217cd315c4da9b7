// The spinner: a single hazard turning by `rot_speed` degrees a step on the spot, hurting on
// contact. Its time-stop variant decides from its first step when it turns; it shows the
// angle of its previous turn, and an odd frame of its own sprite gives its mask.
#include "game/objects/hazards/RotatingHazard.h"
#include "game/runtime/Game_StartValues.h"
#include "game/shapes/EnemyContract.h"
#include "game/shapes/EnemyRecord.h"
#include "game/shapes/RouteTravel.h"

namespace
{
constexpr EnemyStats SPINNER_STATS = {2, 3, 25, 2, nullptr, 0, 0, ENEMY_CONTACT_ONLY};
constexpr GameStartValue SPINNER_START_VALUES[] = {
    {VAR_rot_speed, 2}, {VAR_rot, 0},        {VAR_nonstop, 0},          {VAR_green, 0},      {VAR_reverse, 0},
    {VAR_image, 0},     {VAR_backobject, 0}, {VAR_backobject_temp, -1}, {VAR_backcreate, 0},
};
// The mask frame until the first turn.
constexpr int SPINNER_FIRST_MASK = 1;
constexpr int SPINNER_SPRITE = 765;
constexpr int SPINNER_SPRITE_CHINA = 766;
constexpr int SPINNER_GLOW = 771;
// Its share of the turn in the player's slow mode; its back wheel turns at half its angle
// the other way.
constexpr double SPINNER_SLOW_SHARE = 0.2;
constexpr double SPINNER_WHEEL_SHARE = -0.5;
} // namespace

void psl_Object_QVenemy_a_03_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_SetFirstSix(self, SPINNER_STATS);
    Game_SetBuiltin(self, BV_image_speed, 0);
    Game_SetBuiltin(self, BV_image_index, SPINNER_FIRST_MASK);
    Game_SetStartValues(self, other, SPINNER_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_a_03)

void psl_Object_QVenemy_a_03_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetBuiltin(self, BV_image_angle, Game_Var(self, VAR_rot));
    Rotating_KeepBackWheel(self, other);
    if (Game_Script(psl_Script_pause_code, self, other)) return;
    if (Game_TimeStopVariantHolds(self, other, VariantAnimation::Untouched)) return;
    Rotating_Turn(self, VAR_rot, SPINNER_SLOW_SHARE);
    Rotating_TurnBackWheel(self, Game_Var(self, VAR_rot) * SPINNER_WHEEL_SHARE);
    Game_SetBuiltin(self, BV_image_speed, 0);
    Game_SetBuiltin(self, BV_image_index, Game_Var(self, VAR_image) * 2 + 1);
}

void psl_Object_QVenemy_a_03_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const TimeStopVariant variant = Game_TimeStopVariantOf(self);
    if (variant.nonstop) Rotating_Glow(self, other, SPINNER_GLOW, 0, 1);
    if (variant.green) Rotating_Glow(self, other, SPINNER_GLOW, 1, 1);
    if (variant.reverse) Rotating_Glow(self, other, SPINNER_GLOW, 2, 1);
    const int sprite = Game_Global(VAR_steam_china) ? SPINNER_SPRITE_CHINA : SPINNER_SPRITE;
    Game_Call(self, other, FN_draw_sprite_ext, sprite, Game_Var(self, VAR_image) * 2, Game_X(self),
              Game_Y(self), 1, 1, Game_Builtin(self, BV_image_angle), ROTATING_WHITE, 1);
}
