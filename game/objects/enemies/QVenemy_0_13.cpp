// The homing shot a boss throws: it leaves along its heading at 5 pixels a step, brakes, turns
// once toward the player and speeds up to 8 along that line; it bursts on touching the player
// or a solid tile 32 pixels ahead. The weapons pass through it; it trails stars and mist.
#include "game/objects/enemies/EnemyStarShot.h"
#include "game/shapes/EnemyShot.h"

namespace
{
constexpr EnemyStats HOMING_STATS = {20, ENEMY_SHOT_ID, 16, 2, nullptr, 1, 2, ENEMY_SHOT_INVINCIBLE};
constexpr GameStartValue HOMING_START_VALUES[] = {
    {VAR_collision_Tiles, 0, GameStartKind::Computed, Game_StartCollisionMap},
    {VAR_set_dir, 0},
    {VAR_des_anim, 0},
    {VAR_move_speed, 5},
    {VAR_second_speed, 0},
    {VAR_effect_count, 0},
};
constexpr EnemyStarShot HOMING = {32, 1, 8, false, false, true};
} // namespace

void psl_Object_QVenemy_0_13_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    EnemyShot_SetRecord(self, other, HOMING_STATS, HOMING_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_13)

void psl_Object_QVenemy_0_13_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    EnemyStarShot_Step(self, other, HOMING);
}

void psl_Object_QVenemy_0_13_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    EnemyStarShot_Draw(self, other);
}
