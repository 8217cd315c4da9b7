// The stationary hazard the rooms place: it never moves, shows the first image of its look
// stretched upward by its `count`, hurts on touch and lets the knives pass through it.
#include "game/shapes/EnemyRecord.h"
#include "game/shapes/EnemyShot.h"
#include "game/shapes/ShotGate.h"

namespace
{
constexpr EnemyStats HAZARD_STATS = {1, ENEMY_SHOT_ID, 37, 0, "suiko", 3, 7.2, ENEMY_SHOT_INVINCIBLE};

constexpr GameStartValue HAZARD_START_VALUES[] = {
    {VAR_count, 0},
    {VAR_anim, 0},
};
constexpr ShotGate HAZARD_GATE = {true, ShotDeath::Small, true};

constexpr double HAZARD_ANIM_RATE = 0.5;
constexpr double HAZARD_STRETCH = 0.05;
// The look it is drawn with, whatever its own sprite.
constexpr int HAZARD_LOOK = 485;
constexpr int HAZARD_WHITE = 16777215;
} // namespace

void psl_Object_QVenemy_0_64_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_SetRecord(self, other, HAZARD_STATS, HAZARD_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_64)

void psl_Object_QVenemy_0_64_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Shot_StepGate(self, other, HAZARD_GATE)) return;
    Game_Var(self, VAR_anim) += Game_Global(VAR_slow_speed) * HAZARD_ANIM_RATE;
    Game_SetBuiltin(self, BV_image_yscale, Game_Var(self, VAR_count) * HAZARD_STRETCH + 1);
    Game_SetBuiltin(self, BV_image_index, 0);
    // Only a sprite without images ends it here.
    if (Game_Builtin(self, BV_image_index) >= Game_Builtin(self, BV_image_number) - 0.5)
        Game_Call(self, other, FN_instance_destroy);
}

void psl_Object_QVenemy_0_64_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_draw_sprite_ext, HAZARD_LOOK, Game_Builtin(self, BV_image_index), Game_X(self),
              Game_Y(self), Game_Builtin(self, BV_image_xscale), Game_Builtin(self, BV_image_yscale), 0,
              HAZARD_WHITE, 1);
}
