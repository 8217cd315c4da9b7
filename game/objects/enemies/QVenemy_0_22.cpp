// The spinning shot a flier fires: straight along its heading at 5 pixels a step, through
// walls and the player, spinning 3 degrees a step, with a puff of mist every few steps, until
// it is far off. The weapons pass through it; it hurts on contact.
#include "game/objects/enemies/EnemyStarShot.h"
#include "game/shapes/EnemyShot.h"
#include "game/shapes/HeadingMove.h"

namespace
{
constexpr EnemyStats SPINNING_STATS = {20, ENEMY_SHOT_ID, 18, 2, nullptr, 1, 2, ENEMY_SHOT_INVINCIBLE};
constexpr GameStartValue SPINNING_START_VALUES[] = {
    {VAR_collision_Tiles, 0, GameStartKind::Computed, Game_StartCollisionMap},
    {VAR_set_dir, 0},
    {VAR_des_anim, 0},
    {VAR_move_speed, 5},
    {VAR_second_speed, 0},
    {VAR_effect_count, 0},
};
// The spin is not slowed by slow motion.
constexpr int SPINNING_SPIN = 3;
// A puff when the count passes 1, which then starts again from -3.
constexpr int SPINNING_MIST_ABOVE = 1;
constexpr int SPINNING_MIST_RESTART = -3;
} // namespace

void psl_Object_QVenemy_0_22_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    EnemyShot_SetRecord(self, other, SPINNING_STATS, SPINNING_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_22)

void psl_Object_QVenemy_0_22_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!EnemyShot_StepFrame(self, other, {})) return;
    EnemyShot_RemoveFarOff(self, other);
    const GameValue slow = Game_Global(VAR_slow_speed);
    Game_HeadingMove(self, other, Game_Var(self, VAR_set_dir), Game_Var(self, VAR_move_speed), slow);
    Game_SetBuiltin(self, BV_image_angle, Game_Builtin(self, BV_image_angle) + SPINNING_SPIN);
    GameValue& count = Game_Var(self, VAR_effect_count);
    count += GameValue(1) * slow;
    if (!(count > SPINNING_MIST_ABOVE)) return;
    EnemyStarShot_Mist(self, other, true);
    Game_Var(self, VAR_effect_count) = SPINNING_MIST_RESTART;
}

void psl_Object_QVenemy_0_22_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    EnemyStarShot_Draw(self, other);
}
