// The decoy of the winged boss's fifth pattern: it hovers in a figure of eight about the base
// point the boss gives and moves, trembles as strongly as the boss asks, shows the look the
// boss names, and breaks with no reward when its hit points are spent (by the weapons once the
// boss opens it, or by the boss itself). Grazing it gives nothing.
#include <cmath>

#include "game/shapes/EnemyDeath.h"
#include "game/shapes/EnemyRecord.h"
#include "game/shapes/SpawnedEnemyFrame.h"
#include "game/shapes/Travel.h"

namespace
{
constexpr EnemyStats DECOY_STATS = {10, 3, 20, 0, "suiko", 3, 7.2, 2};

constexpr int DECOY_LOOK = 538;
constexpr GameStartValue DECOY_START_VALUES[] = {
    {VAR_huwahuwa_round, 0},
    {VAR_temp_x, 0, GameStartKind::Computed, Game_StartX},
    {VAR_temp_y, 0, GameStartKind::Computed, Game_StartY},
    {VAR_huwahuwa_span, 1},
    {VAR_draw_anim, 0},
    {VAR_sprite_anim, DECOY_LOOK},
    {VAR_shake_rot, 0},
    {VAR_shake_scale, 0},
};

void DecoyBreak(CInstance* self, CInstance* other)
{
    Enemy_Break(self, other);
}
constexpr SpawnedEnemyFrame DECOY_FRAME = {NAN, DecoyBreak, 0, 0};

// The hover: 5 pixels each side, 10 up and down at twice the rate; the tremble: 2 pixels each
// way at full strength, its phase 15 degrees a slowed step.
constexpr int DECOY_SWAY_X = 5;
constexpr int DECOY_SWAY_Y = 10;
constexpr int DECOY_TREMBLE = 2;
constexpr int DECOY_TREMBLE_RATE = 15;
// The layer beneath, a frame every 5 steps.
constexpr int DECOY_UNDER_SPRITE = 539;
constexpr double DECOY_UNDER_PACE = 0.2;
constexpr int DECOY_WHITE = 16777215;

void DecoyBody(CInstance* self, CInstance* other)
{
    Game_Call(self, other, FN_draw_sprite_ext, Game_Builtin(self, BV_sprite_index),
              Game_Builtin(self, BV_image_index).Int(), Game_X(self) + Game_Var(self, VAR_dmage_shockwave),
              Game_Y(self), Game_Builtin(self, BV_image_xscale), Game_Builtin(self, BV_image_yscale), 0,
              DECOY_WHITE, 1);
}
} // namespace

void psl_Object_QVenemy_0_75_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_SetRecord(self, other, DECOY_STATS, DECOY_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_75)

void psl_Object_QVenemy_0_75_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!SpawnedEnemy_StepFrame(self, other, DECOY_FRAME)) return;
    const GameValue slow = Game_Global(VAR_slow_speed);
    Game_SetBuiltin(self, BV_sprite_index, Game_Var(self, VAR_sprite_anim));
    Game_Var(self, VAR_shake_rot) += GameValue(DECOY_TREMBLE_RATE) * slow;
    Game_Var(self, VAR_huwahuwa_round) += slow;
    const GameValue hover = Game_Var(self, VAR_huwahuwa_round);
    const GameValue span = Game_Var(self, VAR_huwahuwa_span);
    const GameValue phase = Game_Var(self, VAR_shake_rot);
    const GameValue strength = Game_Var(self, VAR_shake_scale);
    const GameValue reach = DECOY_TREMBLE;
    Game_SetBuiltin(self, BV_x,
                    Game_Var(self, VAR_temp_x) +
                        Game_Sin360(self, other, hover) * GameValue(DECOY_SWAY_X) * span +
                        Game_Sin360(self, other, phase) * reach *
                            Game_Cos360(self, other, phase * GameValue(1.5)) * strength);
    Game_SetBuiltin(self, BV_y,
                    Game_Var(self, VAR_temp_y) +
                        Game_Cos360(self, other, hover * GameValue(2)) * GameValue(DECOY_SWAY_Y) * span +
                        Game_Cos360(self, other, phase * GameValue(2)) * reach *
                            Game_Sin360(self, other, phase * GameValue(1.25)) * strength);
    Game_Var(self, VAR_draw_anim) += slow;
}

void psl_Object_QVenemy_0_75_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_draw_sprite_ext, DECOY_UNDER_SPRITE,
              (Game_Var(self, VAR_draw_anim) * GameValue(DECOY_UNDER_PACE)).Int(), Game_X(self), Game_Y(self),
              1, 1, 0, DECOY_WHITE, 1);
    DecoyBody(self, other);
    if (!Game_Var(self, VAR_damage_flash)) return;
    Game_Call(self, other, FN_gpu_set_fog, true, DECOY_WHITE, 0, 1);
    DecoyBody(self, other);
    Game_Call(self, other, FN_gpu_set_fog, false, DECOY_WHITE, 0, 0);
}
