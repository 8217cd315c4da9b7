// The blast a floor mine leaves: it plays its animation once while stretching upward a
// twentieth a counted step, hurts on touch and is proof against the knives; it neither dies
// nor waits for the input lock.
#include "game/shapes/EnemyRecord.h"
#include "game/shapes/EnemyShot.h"
#include "game/shapes/StepGate.h"

namespace
{
constexpr EnemyStats BLAST_STATS = {20, ENEMY_SHOT_ID, 37, 2, nullptr, 1, 2, ENEMY_SHOT_INVINCIBLE};

constexpr GameStartValue BLAST_START_VALUES[] = {
    {VAR_count, 0},
};
// Only the pause and the time stop hold it.
constexpr EnemyShotFrame BLAST_FRAME = {};

constexpr int BLAST_FAR_X = 320;
constexpr int BLAST_FAR_Y = 180;
constexpr double BLAST_STRETCH = 0.05;
} // namespace

void psl_Object_QVenemy_0_69_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    EnemyShot_SetRecord(self, other, BLAST_STATS, BLAST_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_69)

void psl_Object_QVenemy_0_69_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!EnemyShot_StepFrame(self, other, BLAST_FRAME)) return;
    Game_StepGateLeftView(self, other, BLAST_FAR_X, BLAST_FAR_Y);
    Game_Var(self, VAR_count) += Game_Global(VAR_slow_speed);
    Game_SetBuiltin(self, BV_image_yscale, Game_Var(self, VAR_count) * BLAST_STRETCH + 1);
    if (Game_Builtin(self, BV_image_index) >= Game_Builtin(self, BV_image_number) - 0.5)
        Game_Call(self, other, FN_instance_destroy);
}

void psl_Object_QVenemy_0_69_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_draw_self);
}
