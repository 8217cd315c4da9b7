// The impact pillar a diving shot leaves where it bursts: it stands on the ring boss's arena
// floor and stretches upwards while its sprite plays once, then goes. Without the boss it goes
// at once. The weapons pass through it; touching it hurts.
#include "game/shapes/AnimateOnce.h"
#include "game/shapes/EnemyShot.h"

namespace
{
constexpr EnemyStats PILLAR_STATS = {20, ENEMY_SHOT_ID, 14, 2, nullptr, 1, 2, ENEMY_SHOT_INVINCIBLE};
constexpr GameStartValue PILLAR_START_VALUES[] = {
    {VAR_set_y, 0},
    {VAR_y_scale, 0},
};
constexpr EnemyShotFrame PILLAR_FRAME = {};

// It stands this far below the boss's floor line.
constexpr int PILLAR_BELOW_FLOOR = 32;
// It grows by a tenth of its height a counted step.
constexpr double PILLAR_GROWTH = 0.1;
} // namespace

void psl_Object_QVenemy_0_17_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    EnemyShot_SetRecord(self, other, PILLAR_STATS, PILLAR_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_17)

void psl_Object_QVenemy_0_17_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!EnemyShot_StepFrame(self, other, PILLAR_FRAME)) return;
    // Removed far off or without the boss; this step still runs to its end.
    Game_StepGateLeftView(self, other, ENEMY_SHOT_FAR_X, ENEMY_SHOT_FAR_Y);
    if (Game_Exists(self, other, OBJ_QVenemy_0_12))
        Game_Var(self, VAR_set_y) =
            Game_VarOf(Game_Object(OBJ_QVenemy_0_12), VAR_y_set_bottom) + PILLAR_BELOW_FLOOR;
    else
        Game_Call(self, other, FN_instance_destroy);
    Game_SetBuiltin(self, BV_y, Game_Var(self, VAR_set_y));
    GameValue& grown = Game_Var(self, VAR_y_scale);
    grown += Game_Global(VAR_slow_speed);
    Game_SetBuiltin(self, BV_image_yscale, GameValue(1) + grown * PILLAR_GROWTH);
    // It goes half-way through its last frame.
    Game_AnimateOnceEnd(self, other);
}

void psl_Object_QVenemy_0_17_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_draw_self);
}
