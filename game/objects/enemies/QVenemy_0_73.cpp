// The water spirit of the winged boss's third pattern: it grows in at the boss over 10 steps,
// then runs its route along the view's edges: out to one side until 48 pixels inside it, down
// that side to 32 pixels above the floor line, back across the bottom and out past the other
// edge, where it goes. From its 50th step it drops a shot every 15 steps, down, then toward the
// middle, then up. Weapons hurt it; touching it hurts; it breaks with no reward.
#include <cmath>

#include "game/shapes/EnemyDeath.h"
#include "game/shapes/EnemyFrame.h"
#include "game/shapes/EnemyRecord.h"
#include "game/shapes/GameConstants.h"
#include "game/shapes/HeadingMove.h"
#include "game/shapes/SoundRequests.h"
#include "game/shapes/SpawnedEnemyFrame.h"

namespace
{
constexpr EnemyStats SPIRIT_STATS = {20, 3, 25, 0, "suiko", 5, 8, 0};

constexpr GameStartValue SPIRIT_START_VALUES[] = {
    {VAR_collision_Tiles, 0, GameStartKind::Computed, Game_StartCollisionMap},
    {VAR_set_dir, 0},
    {VAR_set_speed, 3},
    {VAR_rot, 0},
    {VAR_scale, 0},
    {VAR_move_count, 0},
    {VAR_left_or_right, 0},
    {VAR_y_set_bottom, 672},
    {VAR_shot_dir, 0},
    {VAR_shot_count, 0},
};

void SpiritBreak(CInstance* self, CInstance* other)
{
    Enemy_Break(self, other);
}
constexpr SpawnedEnemyFrame SPIRIT_FRAME = {NAN, SpiritBreak, 0, 0};

constexpr double SPIRIT_GROWTH = 0.1;
// The turning points: 48 pixels inside the view's sides, 32 above the floor line, and 48
// beyond the far side.
constexpr int SPIRIT_SIDE_INSET = 48;
constexpr int SPIRIT_FLOOR_GAP = 32;
// The headings of its legs and shots: down, right, up, left.
constexpr int SPIRIT_DOWN = 0;
constexpr int SPIRIT_RIGHT = 90;
constexpr int SPIRIT_UP = 180;
constexpr int SPIRIT_LEFT = -90;
// The shot timer fires at 50 and restarts at 35 (every 15 steps).
constexpr int SPIRIT_SHOT_AT = 50;
constexpr int SPIRIT_SHOT_RESTART = 35;
// The glow turning beneath it, 2 degrees a step, drawn additively.
constexpr int SPIRIT_GLOW_SPRITE = 552;
constexpr int SPIRIT_WHITE = 16777215;
constexpr int SPIRIT_GRAZE = 48;

// The route's legs in turn; a leg entered here is acted on by the next check of this step.
void SpiritRoute(CInstance* self, CInstance* other)
{
    const GameValue left = Game_FirstVarOr(OBJ_gauge, VAR_xx, 0);
    // Any side but 0 heads right first (-1 as well as 1).
    const bool toRight = Game_Var(self, VAR_left_or_right) != 0;
    GameValue& leg = Game_Var(self, VAR_move_count);
    if (leg == 0)
    {
        Game_Var(self, VAR_set_dir) = toRight ? SPIRIT_RIGHT : SPIRIT_LEFT;
        Game_Var(self, VAR_shot_dir) = SPIRIT_DOWN;
        const GameValue x = Game_X(self);
        if (toRight ? x >= left + GameValue(GAME_VIEW_WIDTH - SPIRIT_SIDE_INSET)
                    : x <= left + GameValue(SPIRIT_SIDE_INSET))
            leg = 1;
    }
    if (leg == 1)
    {
        Game_Var(self, VAR_set_dir) = SPIRIT_DOWN;
        if (Game_Y(self) >= Game_Var(self, VAR_y_set_bottom) - GameValue(SPIRIT_FLOOR_GAP)) leg = 2;
        Game_Var(self, VAR_shot_dir) = toRight ? SPIRIT_LEFT : SPIRIT_RIGHT;
    }
    if (leg == 2)
    {
        Game_Var(self, VAR_shot_dir) = SPIRIT_UP;
        Game_Var(self, VAR_set_dir) = toRight ? SPIRIT_LEFT : SPIRIT_RIGHT;
        const GameValue x = Game_X(self);
        if (toRight ? x <= left - GameValue(SPIRIT_SIDE_INSET)
                    : x >= left + GameValue(GAME_VIEW_WIDTH + SPIRIT_SIDE_INSET))
            Game_Call(self, other, FN_instance_destroy);
    }
}

void SpiritShoot(CInstance* self, CInstance* other)
{
    GameValue& count = Game_Var(self, VAR_shot_count);
    count += Game_Global(VAR_slow_speed);
    if (count < SPIRIT_SHOT_AT) return;
    count = SPIRIT_SHOT_RESTART;
    const int32_t shot = Game_Make(self, other, Game_X(self), Game_Y(self),
                                   Game_Builtin(self, BV_depth) + GameValue(1), OBJ_QVenemy_0_74);
    Game_SetVarOn(shot, VAR_y_set_bottom, Game_Var(self, VAR_y_set_bottom));
    Game_SetVarOn(shot, VAR_set_dir, Game_Var(self, VAR_shot_dir));
    Game_RequestSound(VAR_loop_audio_14);
}

void SpiritBody(CInstance* self, CInstance* other)
{
    Game_Call(self, other, FN_draw_sprite_ext, Game_Builtin(self, BV_sprite_index),
              Game_Builtin(self, BV_image_index).Int(), Game_X(self) + Game_Var(self, VAR_dmage_shockwave),
              Game_Y(self), Game_Builtin(self, BV_image_xscale), Game_Builtin(self, BV_image_yscale), 0,
              SPIRIT_WHITE, 1);
}
} // namespace

void psl_Object_QVenemy_0_73_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_SetRecord(self, other, SPIRIT_STATS, SPIRIT_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_73)

void psl_Object_QVenemy_0_73_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!SpawnedEnemy_StepFrame(self, other, SPIRIT_FRAME)) return;
    GameValue& scale = Game_Var(self, VAR_scale);
    if (scale < 1)
        scale += SPIRIT_GROWTH;
    else
        SpiritRoute(self, other);
    SpiritShoot(self, other);
    const GameValue slow = Game_Global(VAR_slow_speed);
    Game_Var(self, VAR_rot) += slow;
    const GameValue size = Game_Var(self, VAR_scale);
    Game_SetBuiltin(self, BV_image_xscale, size);
    Game_SetBuiltin(self, BV_image_yscale, size);
    const GameValue heading = Game_Var(self, VAR_set_dir);
    const GameValue step = Game_Var(self, VAR_set_speed) * slow;
    Game_HeadingMove(self, other, heading, step);
}

void psl_Object_QVenemy_0_73_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const GameValue scale = Game_Var(self, VAR_scale);
    Game_Call(self, other, FN_gpu_set_blendmode, 1);
    Game_Call(self, other, FN_draw_sprite_ext, SPIRIT_GLOW_SPRITE, 0, Game_X(self), Game_Y(self), scale,
              scale, Game_Var(self, VAR_rot) * GameValue(2), SPIRIT_WHITE, 1);
    Game_Call(self, other, FN_gpu_set_blendmode, 0);
    SpiritBody(self, other);
    if (Game_Var(self, VAR_damage_flash))
    {
        Game_Call(self, other, FN_gpu_set_fog, true, SPIRIT_WHITE, 0, 1);
        SpiritBody(self, other);
        Game_Call(self, other, FN_gpu_set_fog, false, SPIRIT_WHITE, 0, 0);
    }
    Game_Script(psl_Script_mp_sweeper, self, other, SPIRIT_GRAZE);
}
