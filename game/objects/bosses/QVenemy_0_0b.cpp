// Boss 0_0a's eruption: a hazard that stands where the boss's ground attack made it, plays its
// animation once at the slow-motion rate and removes itself at its last frame. The weapons
// pass through it; the player can graze it for magic. It freezes while the game is paused, time
// is stopped or the player is held.
#include "game/shapes/EnemyRecord.h"
#include "game/shapes/EnemyShot.h"
#include "game/shapes/ShotGate.h"
#include "game/shapes/StepGate.h"

namespace
{
constexpr EnemyStats ERUPTION_STATS = {1, ENEMY_SHOT_ID, 40, 0, "suiko", 10, 15, ENEMY_SHOT_INVINCIBLE};
// The rows after the record; none of them is read by its own events.
constexpr GameStartValue ERUPTION_START_VALUES[] = {
    {VAR_collision_Tiles, 0, GameStartKind::Computed, Game_StartCollisionMap},
    {VAR_set_dir, 0},
    {VAR_des_anim, 0},
    {VAR_smoke_anim_count, 0},
    {VAR_move_speed, 8},
    {VAR_second_speed, 0},
    {VAR_effect_count, 0},
};
// It stays while it lies within these margins of the view.
constexpr int ERUPTION_FAR_X = 720;
constexpr int ERUPTION_FAR_Y = 160;
} // namespace

void psl_Object_QVenemy_0_0b_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_SetRecord(self, other, ERUPTION_STATS, ERUPTION_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_0b)

void psl_Object_QVenemy_0_0b_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Shot_StepGate(self, other, ShotGate{})) return;
    Game_StepGateLeftView(self, other, ERUPTION_FAR_X, ERUPTION_FAR_Y);
    if (Game_Builtin(self, BV_image_index) >= Game_Builtin(self, BV_image_number) - 1)
        Game_Call(self, other, FN_instance_destroy);
}

void psl_Object_QVenemy_0_0b_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_draw_self);
    EnemyShot_Graze(self, other);
}
