// The water spirit's shot: it flies straight at 6 pixels a step along the heading it was given,
// turned to face it, and bursts into a green ring with a light shake on the floor line; far off
// the view it goes. Weapons pass through it; touching it hurts.
#include "game/shapes/EnemyContract.h"
#include "game/shapes/EnemyShot.h"
#include "game/shapes/HeadingMove.h"
#include "game/shapes/StepGate.h"

namespace
{
constexpr EnemyStats DROP_STATS = {20, ENEMY_SHOT_ID, 25, 2, nullptr, 4, 6, ENEMY_CONTACT_ONLY};
constexpr GameStartValue DROP_START_VALUES[] = {
    {VAR_collision_Tiles, 0, GameStartKind::Computed, Game_StartCollisionMap},
    {VAR_set_dir, 0},
    {VAR_set_speed, 6},
    {VAR_y_set_bottom, 672},
};
constexpr EnemyShotFrame DROP_FRAME = {};
constexpr int DROP_RING_GREEN = 65280;
constexpr int DROP_SHAKE = 1;
constexpr int DROP_GRAZE = 48;
} // namespace

void psl_Object_QVenemy_0_74_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    EnemyShot_SetRecord(self, other, DROP_STATS, DROP_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_74)

void psl_Object_QVenemy_0_74_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!EnemyShot_StepFrame(self, other, DROP_FRAME)) return;
    Game_StepGateLeftView(self, other, ENEMY_SHOT_FAR_X, ENEMY_SHOT_FAR_Y);
    const GameValue heading = Game_Var(self, VAR_set_dir);
    const GameValue step = Game_Var(self, VAR_set_speed) * Game_Global(VAR_slow_speed);
    Game_HeadingMove(self, other, heading, step);
    Game_SetBuiltin(self, BV_image_angle, heading + GameValue(90));
    if (Game_Y(self) < Game_Var(self, VAR_y_set_bottom)) return;
    const int32_t ring = Game_Make(self, other, Game_X(self), Game_Y(self), 0, OBJ_white_ring);
    Game_SetVarOn(ring, VAR_color, DROP_RING_GREEN);
    Game_Script(psl_Script_window_shake, self, other, DROP_SHAKE);
    Game_Call(self, other, FN_instance_destroy);
}

void psl_Object_QVenemy_0_74_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_draw_self);
    EnemyShot_Graze(self, other, DROP_GRAZE);
}
