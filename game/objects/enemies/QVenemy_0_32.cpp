// The boss's scattering glow: fired ten at a time, each starts on a random frame and drifts
// apart in a random direction at a speed that dies away over 14 steps, while it gathers speed
// along its launcher's aim. Once the drift is over it aims once at the point 32 pixels above
// the player. Ten steps later its speed follows the player's time stop the other way round:
// in running time it slows to a standstill, its animation stopped; in a time stop in full
// effect it flies again at 5. It is drawn over an additive glow that pulses with the room's
// step counter; it passes through walls, hurts on touch and gives nothing to a graze.
#include "game/shapes/EnemyContract.h"
#include "game/shapes/EnemyRecord.h"
#include "game/shapes/HeadingMove.h"
#include "game/shapes/StepGate.h"

namespace
{
// Its start frame is a real in [0, 7).
constexpr int GLOW_START_FRAMES = 7;
GameValue GlowDriftSpeed(CInstance* self, CInstance* other)
{
    return Game_Call(self, other, FN_random_range, 0, 1);
}

constexpr EnemyBaseStats GLOW_STATS = {20, 17, 2, 1, 2, ENEMY_CONTACT_ONLY};
// The drift's countdown starts here and falls by half a step.
constexpr double GLOW_DRIFT_START = 7;
constexpr double GLOW_DRIFT_FALL = 0.5;
// Before and after its random start frame.
constexpr GameStartValue GLOW_FIRST_VALUES[] = {{VAR_two_dir, 0}, {VAR_set_dir, 0}, {VAR_des_anim, 0}};
constexpr GameStartValue GLOW_START_VALUES[] = {
    {VAR_random_speed, 0, GameStartKind::Computed, GlowDriftSpeed},
    {VAR_random_sihou, GLOW_DRIFT_START},
    {VAR_random_dir, 0, GameStartKind::Computed, Game_StartRandomAngle},
    {VAR_count, 0},
    {VAR_move_speed, 0},
    {VAR_dir_on, 0},
};
constexpr int GLOW_FAR_X = 320;
constexpr int GLOW_FAR_Y = 180;
// It aims at the point this far above the player; `point_direction` counts from the right,
// counter-clockwise: a quarter turn makes it a heading.
constexpr int GLOW_AIM_ABOVE = 32;
constexpr float GLOW_HEADING_FROM_DIRECTION = 90;
// For 10 steps after aiming it gathers speed by half a step up to 5; then the time stop rules
// its speed, and its animation runs at a fifth of it.
constexpr int GLOW_LAUNCH_STEPS = 10;
constexpr double GLOW_SPEED_STEP = 0.5;
constexpr int GLOW_TOP_SPEED = 5;
constexpr double GLOW_ANIMATION_PER_SPEED = 0.2;
// The player's time stop is in full effect from this step of its count on.
constexpr int GLOW_STOP_IN_EFFECT = 40;
// The glow: sprite 382, white, additive, its opacity 0.75 swinging by 0.25 with the room's
// counter, one swing in 72 counts.
constexpr int GLOW_LOOK = 382;
constexpr int GLOW_BLEND_ADD = 1;
constexpr int GLOW_BLEND_NORMAL = 0;
constexpr int GLOW_WHITE = 16777215;
constexpr double GLOW_OPACITY = 0.75;
constexpr double GLOW_SWING = 0.25;
constexpr int GLOW_SWING_PER_COUNT = 5;

// Once the drift is over it aims (once), and counts the steps since.
void GlowAim(CInstance* self, CInstance* other)
{
    GameValue& drift = Game_Var(self, VAR_random_sihou);
    if (drift > 0)
    {
        drift -= GLOW_DRIFT_FALL;
        return;
    }
    if (!Game_Var(self, VAR_dir_on))
    {
        const int32_t player = Game_Object(OBJ_player);
        const GameValue toward =
            Game_Call(self, other, FN_point_direction, Game_X(self), Game_Y(self),
                      Game_BuiltinOf(player, BV_x), Game_BuiltinOf(player, BV_y) - GLOW_AIM_ABOVE);
        Game_Var(self, VAR_set_dir) =
            static_cast<double>(static_cast<float>(toward.Real()) + GLOW_HEADING_FROM_DIRECTION);
        Game_Var(self, VAR_dir_on) = 1;
    }
    Game_Var(self, VAR_count) += 1;
}

void GlowSpeed(CInstance* self)
{
    GameValue& speed = Game_Var(self, VAR_move_speed);
    const GameValue count = Game_Var(self, VAR_count);
    if (count < GLOW_LAUNCH_STEPS && speed < GLOW_TOP_SPEED) speed += GLOW_SPEED_STEP;
    if (count < GLOW_LAUNCH_STEPS) return;
    const bool stopped = Game_FirstVarOr(OBJ_player, VAR_pause, 0).Bool() &&
                         Game_FirstVarOr(OBJ_player, VAR_pause_ivent_count, 0) >= GLOW_STOP_IN_EFFECT;
    if (stopped)
    {
        if (speed < GLOW_TOP_SPEED) speed += GLOW_SPEED_STEP;
    }
    else if (speed > 0)
    {
        speed -= GLOW_SPEED_STEP;
    }
    Game_SetBuiltin(self, BV_image_speed, speed * GLOW_ANIMATION_PER_SPEED);
}
} // namespace

void psl_Object_QVenemy_0_32_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_SetBaseShotRecord(self, other, GLOW_STATS, GLOW_FIRST_VALUES);
    Game_SetBuiltin(self, BV_image_index, Game_Call(self, other, FN_random_range, 0, GLOW_START_FRAMES));
    Game_SetStartValues(self, other, GLOW_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_32)

void psl_Object_QVenemy_0_32_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    // No time-stop gate and no slow-motion rate: the time stop drives it.
    if (Game_Script(psl_Script_pause_code, self, other)) return;
    GlowAim(self, other);
    // The drift is not slowed by slow motion.
    Game_HeadingMove(self, other, Game_Var(self, VAR_random_dir), Game_Var(self, VAR_random_sihou),
                     Game_Var(self, VAR_random_speed));
    GlowSpeed(self);
    // Far off it is removed, and still finishes this step.
    Game_StepGateLeftView(self, other, GLOW_FAR_X, GLOW_FAR_Y);
    Game_HeadingMove(self, other, Game_Var(self, VAR_set_dir), Game_Var(self, VAR_move_speed),
                     Game_Global(VAR_slow_speed));
    Game_SetBuiltin(self, BV_image_angle, Game_Var(self, VAR_set_dir));
}

void psl_Object_QVenemy_0_32_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_gpu_set_blendmode, GLOW_BLEND_ADD);
    const GameValue swing =
        Game_Sin360(self, other, Game_FirstVarOr(OBJ_stage_task, VAR_count, 0) * GLOW_SWING_PER_COUNT);
    Game_Call(self, other, FN_draw_sprite_ext, GLOW_LOOK, Game_Builtin(self, BV_image_index), Game_X(self),
              Game_Y(self), 1, 1, Game_Builtin(self, BV_image_angle), GLOW_WHITE,
              swing * GLOW_SWING + GLOW_OPACITY);
    Game_Call(self, other, FN_gpu_set_blendmode, GLOW_BLEND_NORMAL);
    Game_Call(self, other, FN_draw_self);
}
