// The water spirit of the winged boss's sixth pattern: laid out in the lines that frame the
// arena, it drifts 24 pixels and stops. It does not freeze in the player's time stop: once a
// stop has lasted 40 steps it turns toward its own heading and, after 36 such steps, flies off
// along it, gaining speed, and bursts into a ring on solid ground. It fades out when the boss
// asks. One hit breaks it in a small explosion.
#include <cmath>

#include "game/shapes/EnemyDeath.h"
#include "game/shapes/EnemyRecord.h"
#include "game/shapes/HeadingMove.h"
#include "game/shapes/SpawnedEnemyFrame.h"

namespace
{
constexpr EnemyStats LINE_STATS = {1, 3, 24, 0, "suiko", 3, 7.2, 0};
constexpr GameStartValue LINE_START_VALUES[] = {
    {VAR_collision_Tiles, 0, GameStartKind::Computed, Game_StartCollisionMap},
    {VAR_set_dir, 0},
    {VAR_move_speed, 3},
    {VAR_second_speed, 0},
    {VAR_second_count, 0},
    {VAR_second_dir, 0},
    {VAR_des, 0},
    {VAR_alpha, 1},
};

void LineBreak(CInstance* self, CInstance* other)
{
    Enemy_DieSmall(self, other, false);
}
// No time-stop gate: it acts in the player's stop.
constexpr SpawnedEnemyFrame LINE_FRAME = {NAN, LineBreak, 720, 160, false};

// The drift slows by 0.2 a slowed step; the fade loses 0.05 a step.
constexpr double LINE_DRIFT_LOSS = 0.2;
constexpr double LINE_FADE = 0.05;
// The flight: once the stop has lasted 40 steps, turning 10 degrees a step, off from 36
// counted steps, gaining 0.01 a step up to 6.
constexpr int LINE_STOP_SETTLED = 40;
constexpr int LINE_TURN = 10;
constexpr int LINE_FLIGHT_FROM = 36;
constexpr double LINE_FLIGHT_GAIN = 0.01;
constexpr int LINE_FLIGHT_TOP = 6;
// The burst on solid ground.
constexpr int LINE_BURST_SPRITE = 454;
constexpr double LINE_BURST_SCALE = 0.5;
// The glow: frame 1 additively, pulsing with the stage's count.
constexpr int LINE_GLOW_FRAME = 1;
constexpr int LINE_GLOW_RATE = 5;
constexpr double LINE_GLOW_MIDDLE = 0.75;
constexpr double LINE_GLOW_SWING = 0.25;
constexpr int LINE_WHITE = 16777215;

void LineMove(CInstance* self, CInstance* other, const GameValue& speed, const GameValue& slow)
{
    const GameValue heading = Game_Var(self, VAR_set_dir);
    const GameValue step = speed * slow;
    Game_HeadingMove(self, other, heading, step);
}

// In a stop that has lasted long enough, a spirit whose drift is over turns and flies.
void LineFlight(CInstance* self, CInstance* other, const GameValue& slow)
{
    const int32_t player = Game_Object(OBJ_player);
    if (!Game_FirstVarOr(player, VAR_pause, 0)) return;
    if (Game_FirstVarOr(player, VAR_pause_ivent_count, 0) < LINE_STOP_SETTLED) return;
    if (Game_Var(self, VAR_move_speed) <= 0)
    {
        Game_Var(self, VAR_second_count) += slow;
        Game_Var(self, VAR_set_dir) =
            Game_Script(psl_Script_homing360, self, other, Game_Var(self, VAR_set_dir),
                        Game_Var(self, VAR_second_dir), LINE_TURN);
        if (Game_Var(self, VAR_second_count) >= LINE_FLIGHT_FROM)
        {
            GameValue& speed = Game_Var(self, VAR_second_speed);
            if (speed < LINE_FLIGHT_TOP) speed += LINE_FLIGHT_GAIN;
            LineMove(self, other, Game_Var(self, VAR_second_speed), slow);
        }
    }
    if (!Game_Script(psl_Script_TestCollision, self, other, Game_X(self), Game_Y(self))) return;
    const int32_t ring = Game_Make(self, other, Game_X(self), Game_Y(self), Game_Builtin(self, BV_depth),
                                   OBJ_pemrith_bullet_ring_ob);
    Game_SetBuiltinOn(ring, BV_sprite_index, LINE_BURST_SPRITE);
    Game_SetBuiltinOn(ring, BV_image_xscale, LINE_BURST_SCALE);
    Game_SetBuiltinOn(ring, BV_image_yscale, LINE_BURST_SCALE);
    Game_Call(self, other, FN_instance_destroy);
}
} // namespace

void psl_Object_QVenemy_0_76_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_SetRecord(self, other, LINE_STATS, LINE_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_76)

void psl_Object_QVenemy_0_76_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!SpawnedEnemy_StepFrame(self, other, LINE_FRAME)) return;
    const GameValue slow = Game_Global(VAR_slow_speed);
    LineMove(self, other, Game_Var(self, VAR_move_speed), slow);
    GameValue& drift = Game_Var(self, VAR_move_speed);
    if (drift > 0) drift -= GameValue(LINE_DRIFT_LOSS) * slow;
    Game_SetBuiltin(self, BV_image_angle, Game_Var(self, VAR_set_dir));
    Game_SetBuiltin(self, BV_image_speed, 0);
    Game_SetBuiltin(self, BV_image_index, 0);
    if (Game_Var(self, VAR_des))
    {
        GameValue& alpha = Game_Var(self, VAR_alpha);
        if (alpha <= 0)
            Game_Call(self, other, FN_instance_destroy);
        else
            alpha -= LINE_FADE;
    }
    Game_SetBuiltin(self, BV_image_alpha, Game_Var(self, VAR_alpha));
    LineFlight(self, other, slow);
}

void psl_Object_QVenemy_0_76_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const GameValue count = Game_FirstVarOr(OBJ_stage_task, VAR_count, 0);
    const GameValue pulse = GameValue(LINE_GLOW_MIDDLE) +
                            Game_Script(psl_Script_sin360, self, other, count * GameValue(LINE_GLOW_RATE)) *
                                GameValue(LINE_GLOW_SWING);
    Game_Call(self, other, FN_gpu_set_blendmode, 1);
    Game_Call(self, other, FN_draw_sprite_ext, Game_Builtin(self, BV_sprite_index), LINE_GLOW_FRAME,
              Game_X(self), Game_Y(self), 1, 1, Game_Builtin(self, BV_image_angle), LINE_WHITE,
              pulse * Game_Var(self, VAR_alpha));
    Game_Call(self, other, FN_gpu_set_blendmode, 0);
    Game_Call(self, other, FN_draw_self);
}
