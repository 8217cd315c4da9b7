// The diving shot a boss throws: it leaves along its heading at 4 pixels a step, brakes, turns
// once toward the player but never more than 20 degrees from straight down, and speeds up to
// 13; it bursts on touching the player or a solid tile 5 pixels ahead, leaving a pillar with a
// sound. The weapons pass through it; it trails stars and mist.
#include "game/objects/enemies/EnemyStarShot.h"
#include "game/shapes/EnemyShot.h"

namespace
{
constexpr EnemyStats DIVING_STATS = {20, ENEMY_SHOT_ID, 20, 2, nullptr, 2, 3, ENEMY_SHOT_INVINCIBLE};
constexpr GameStartValue DIVING_START_VALUES[] = {
    {VAR_collision_Tiles, 0, GameStartKind::Computed, Game_StartCollisionMap},
    {VAR_set_dir, 0},
    {VAR_des_anim, 0},
    {VAR_move_speed, 4},
    {VAR_second_speed, 0},
    {VAR_effect_count, 0},
};
constexpr EnemyStarShot DIVING = {5, 2, 13, true, true, false};
} // namespace

void psl_Object_QVenemy_0_14_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    EnemyShot_SetRecord(self, other, DIVING_STATS, DIVING_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_14)

void psl_Object_QVenemy_0_14_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    EnemyStarShot_Step(self, other, DIVING);
}

void psl_Object_QVenemy_0_14_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    EnemyStarShot_Draw(self, other);
}
