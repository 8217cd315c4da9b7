// The missile a boss launches: 4 pixels a step along its angle, bursting on a solid tile 32
// pixels ahead or once its body has hurt the player; a burst above water splashes it. The
// weapons pass through it; level fliers trail smoke.
#include "game/objects/enemies/EnemyMissile.h"
#include "game/shapes/EnemyShot.h"

namespace
{
constexpr EnemyStats MISSILE_STATS = {20, ENEMY_SHOT_ID, 27, 2, nullptr, 1, 2, ENEMY_SHOT_INVINCIBLE};
constexpr GameStartValue MISSILE_START_VALUES[] = {
    {VAR_collision_Tiles, 0, GameStartKind::Computed, Game_StartCollisionMap},
    {VAR_set_dir, 0},
    {VAR_des_anim, 0},
    {VAR_smoke_anim_count, 0},
};
constexpr EnemyMissile MISSILE = {4, true, 286, ENEMY_SHOT_GRAZE_RADIUS};
} // namespace

void psl_Object_QVenemy_0_09_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    EnemyShot_SetRecord(self, other, MISSILE_STATS, MISSILE_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_09)

void psl_Object_QVenemy_0_09_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    EnemyMissile_Step(self, other, MISSILE);
}

void psl_Object_QVenemy_0_09_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    EnemyMissile_Draw(self, other, MISSILE);
}
