// The fast missile a boss launches: 16 pixels a step along its angle, through walls, bursting
// only once its body has hurt the player, without a splash. The weapons pass through it; it
// trails smoke.
#include "game/objects/enemies/EnemyMissile.h"
#include "game/shapes/EnemyShot.h"

namespace
{
constexpr EnemyStats FAST_MISSILE_STATS = {20, ENEMY_SHOT_ID, 52, 2, nullptr, 2, 4, ENEMY_SHOT_INVINCIBLE};
constexpr GameStartValue FAST_MISSILE_START_VALUES[] = {
    {VAR_set_dir, 0},
    {VAR_des_anim, 0},
    {VAR_smoke_anim_count, 0},
};
constexpr int FAST_MISSILE_GRAZE_RADIUS = 80;
constexpr EnemyMissile FAST_MISSILE = {16, false, 232, FAST_MISSILE_GRAZE_RADIUS};
} // namespace

void psl_Object_QVenemy_0_10_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    EnemyShot_SetRecord(self, other, FAST_MISSILE_STATS, FAST_MISSILE_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_10)

void psl_Object_QVenemy_0_10_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    EnemyMissile_Step(self, other, FAST_MISSILE);
}

void psl_Object_QVenemy_0_10_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    EnemyMissile_Draw(self, other, FAST_MISSILE);
}
