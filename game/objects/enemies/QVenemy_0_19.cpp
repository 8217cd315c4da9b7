// The burst the caster releases: it stays where it was made, plays its sprite once at the
// game's speed and vanishes before its last frame shows. The weapons pass through it; it
// hurts by touching, and grazing it gives nothing.
#include "game/shapes/EnemyShot.h"

namespace
{
constexpr EnemyStats BURST_STATS = {35, ENEMY_SHOT_ID, 20, 2, nullptr, 1, 2, ENEMY_SHOT_INVINCIBLE};
constexpr EnemyShotFrame BURST_FRAME = {};
} // namespace

void psl_Object_QVenemy_0_19_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    EnemyShot_SetRecord(self, other, BURST_STATS, {});
}

GAME_PRECREATE_INHERITED(QVenemy_0_19)

// Paused or in a time stop it holds its frame (and still hurts by touching).
void psl_Object_QVenemy_0_19_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!EnemyShot_StepFrame(self, other, BURST_FRAME)) return;
    if (Game_Builtin(self, BV_image_index) >= Game_Builtin(self, BV_image_number) - 1)
        Game_Call(self, other, FN_instance_destroy);
}

void psl_Object_QVenemy_0_19_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_draw_self);
}
