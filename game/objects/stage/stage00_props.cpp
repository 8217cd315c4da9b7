// Scenery of stage 00: the far-away shrine, which hangs 64 pixels below the top of the view and
// drifts at a fifth of the view's scrolling, and the stuffed deer on the trick door's wall,
// which turns with the door. Neither has a pause or time-stop gate; both draw tinted while
// time is stopped.
#include "game/runtime/Game_Runtime.h"
#include "game/shapes/TimeStopTint.h"

namespace
{
constexpr int SHRINE_DEPTH = 800;
// The shrine follows the view's left edge by 0.8 of its movement, so it shows moving by 0.2.
constexpr double SHRINE_FOLLOW = 0.8;
constexpr int SHRINE_BELOW_TOP = 64;
// The deer takes the rotation of a trick door whose box meets 16 pixels around it.
constexpr int DEER_REACH = 16;
constexpr int DEER_DEPTH = 600;

void DrawTinted(CInstance* self, CInstance* other)
{
    Game_TimeStopTinted(self, other, [&] { Game_Call(self, other, FN_draw_self); });
}
} // namespace

void psl_Object_tolmaze_ob_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    Game_SetBuiltin(self, BV_depth, SHRINE_DEPTH);
    Game_Var(self, VAR_pos_x) = Game_X(self);
}

GAME_PRECREATE_INHERITED(tolmaze_ob)

// At the end of the step, from the view's edges as the HUD last stored them.
void psl_Object_tolmaze_ob_Step_2(CInstance* self, CInstance*)
{
    GameFrame frame;
    const GameValue home = Game_Var(self, VAR_pos_x);
    const GameValue left = Game_FirstVarOr(OBJ_gauge, VAR_xx, 0);
    const GameValue top = Game_FirstVarOr(OBJ_gauge, VAR_yy, 0);
    Game_SetBuiltin(self, BV_x, home + (left - home) * SHRINE_FOLLOW);
    Game_SetBuiltin(self, BV_y, top + SHRINE_BELOW_TOP);
}

void psl_Object_tolmaze_ob_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    DrawTinted(self, other);
}

GAME_PRECREATE_INHERITED(sika_hakusei_ob)

void psl_Object_sika_hakusei_ob_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const int32_t door = Game_Target(Game_Call(self, other, FN_collision_circle, Game_X(self), Game_Y(self),
                                               DEER_REACH, Game_Object(OBJ_karakuri_door), 0, 0));
    if (door != TARGET_NOONE) Game_SetBuiltin(self, BV_image_angle, Game_VarOf(door, VAR_center_rot));
    Game_SetBuiltin(self, BV_depth, DEER_DEPTH);
}

void psl_Object_sika_hakusei_ob_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    DrawTinted(self, other);
}
