// The reviving wisp: once it has been in the view it drifts slowly toward a point above the
// player, sinking a little all the time and hopping up now and then, its body pulsing and a
// five-strand tail trailing its recent path. Its hit points spent, it bursts with the usual
// effects but without reward, vanishes, grows back where it was and returns whole.
#include <cmath>

#include "game/shapes/EnemyContract.h"
#include "game/shapes/EnemyDeath.h"
#include "game/shapes/EnemyFrame.h"
#include "game/shapes/EnemyRecord.h"
#include "game/shapes/SoundRequests.h"
#include "game/shapes/Travel.h"

namespace
{
constexpr EnemyStats WISP_STATS = {10, 0, 26, 3, "hitodama", 3, 5.2, 0};

GameValue WispHopStart(CInstance* self, CInstance* other)
{
    return Game_Call(self, other, FN_round, Game_Call(self, other, FN_random_range, -240, 0));
}
GameValue WispTrail(CInstance* self, CInstance* other)
{
    return Game_Array(self, other, 0);
}

constexpr GameStartValue WISP_START_VALUES[] = {
    {VAR_frame_on, 0},
    {VAR_move_speed, 0},
    {VAR_system_count, 0, GameStartKind::Computed, WispHopStart},
    {VAR_gravity_C, 0},
    {VAR_jel_rot, 0},
    {VAR_afterarray_x, 0, GameStartKind::Computed, WispTrail},
    {VAR_afterarray_y, 0, GameStartKind::Computed, WispTrail},
    {VAR_temp_des, 0},
    {VAR_des_count, 0},
    {VAR_asi0, 0, GameStartKind::Computed, Game_StartRandomAngle},
    {VAR_asi1, 0, GameStartKind::Computed, Game_StartRandomAngle},
    {VAR_asi2, 0, GameStartKind::Computed, Game_StartRandomAngle},
    {VAR_asi3, 0, GameStartKind::Computed, Game_StartRandomAngle},
    {VAR_asi4, 0, GameStartKind::Computed, Game_StartRandomAngle},
};

constexpr int WISP_HP = 10;
constexpr int WISP_SHAKE = 3;
constexpr int WISP_POPUP_DEPTH = -500;
// The regrowth: 2 a slowed step, drawn growing from 120, whole again at 320.
constexpr int WISP_REGROWTH_RATE = 2;
constexpr int WISP_REGROWN = 320;
constexpr int WISP_REGROW_SHOWN = 120;
constexpr double WISP_REGROW_SCALE = 0.005;
// The approach: up to 0.5 by 0.025 a step, toward 24 above the player, sinking 0.2 a step.
constexpr double WISP_TOP_SPEED = 0.5;
constexpr double WISP_ACCELERATION = 0.025;
constexpr int WISP_AIM_ABOVE = 24;
constexpr double WISP_DEGREES = 57.324840764;
constexpr double WISP_SINK = 0.2;
// The hop: when the timer is at 15, up by 5 decaying 0.1 a step, then the timer restarts at -240.
constexpr int WISP_HOP_AT = 15;
constexpr int WISP_HOP = -5;
constexpr int WISP_HOP_RESTART = -240;
constexpr double WISP_HOP_DECAY = 0.1;
// The pulse, 9 degrees a step, 15 percent each way; the trail of 31 positions.
constexpr int WISP_PULSE_RATE = 9;
constexpr double WISP_PULSE = 0.15;
constexpr int WISP_TRAIL_LENGTH = 30;
// The tail's colour and the body's white.
constexpr int WISP_WHITE = 16777215;
constexpr GameVariable WISP_STRAND_PHASES[5] = {VAR_asi0, VAR_asi1, VAR_asi2, VAR_asi3, VAR_asi4};

// The burst in place of a death: the explosion, its sound, a shake and the popup, then the
// wisp turns untouchable and waits to grow back. No reward.
void WispBurst(CInstance* self, CInstance* other)
{
    Game_Make(self, other, Game_X(self), Game_Y(self), 0, OBJ_bomb_maker);
    Game_RequestSound(VAR_loop_audio_15);
    Game_Script(psl_Script_window_shake, self, other, WISP_SHAKE);
    Game_Make(self, other, Game_X(self), Game_Y(self), WISP_POPUP_DEPTH, OBJ_mini_status);
    Game_Var(self, VAR_temp_des) = 1;
    Game_Var(self, VAR_invincible) = ENEMY_CLOSED;
}

constexpr EnemyFrame WISP_FRAME = {EnemyDepthRule::Zero, 0, EnemySpriteCall::Extended, 32, WispBurst};

// While burst only the regrowth counts; true then.
bool WispRegrow(CInstance* self)
{
    if (!Game_Var(self, VAR_temp_des)) return false;
    GameValue& count = Game_Var(self, VAR_des_count);
    count += GameValue(WISP_REGROWTH_RATE) * Game_Global(VAR_slow_speed);
    if (count >= WISP_REGROWN)
    {
        Game_Var(self, VAR_temp_des) = 0;
        Game_Var(self, VAR_des_count) = 0;
        Game_Var(self, VAR_enemy_hp) = WISP_HP;
        Game_Var(self, VAR_invincible) = ENEMY_OPEN;
    }
    return true;
}

void WispApproach(CInstance* self, CInstance* other, const GameValue& slow)
{
    GameValue& speed = Game_Var(self, VAR_move_speed);
    if (speed < WISP_TOP_SPEED) speed += WISP_ACCELERATION;
    // Without a player it only sinks and hops where it is.
    GameValue dx = 0, dy = 0;
    if (Game_Exists(self, other, OBJ_player))
    {
        const int32_t player = Game_Object(OBJ_player);
        const GameValue aim =
            Game_Call(self, other, FN_arctan2, Game_BuiltinOf(player, BV_x) - Game_X(self),
                      Game_BuiltinOf(player, BV_y) - GameValue(WISP_AIM_ABOVE) - Game_Y(self)) *
            GameValue(WISP_DEGREES);
        const GameValue step = Game_Var(self, VAR_move_speed) * slow;
        dx = Game_Sin360(self, other, aim) * step;
        dy = Game_Cos360(self, other, aim) * step;
    }
    Game_SetBuiltin(self, BV_x, Game_X(self) + dx);
    Game_SetBuiltin(self, BV_y, Game_Y(self) + dy + Game_Var(self, VAR_gravity_C) + GameValue(WISP_SINK));
}

void WispKeepTrail(CInstance* self, CInstance* other, GameVariable trail, const GameValue& now)
{
    Game_Var(self, trail) =
        Game_Script(psl_Script_array_shift, self, other, Game_Var(self, trail), 0, WISP_TRAIL_LENGTH);
    Game_SetElement(Game_Var(self, trail), 0, now);
}

void WispBody(CInstance* self, CInstance* other, const GameValue& scale)
{
    Game_Call(self, other, FN_draw_sprite_ext, Game_Builtin(self, BV_sprite_index),
              Game_Builtin(self, BV_image_index).Int(), Game_X(self) + Game_Var(self, VAR_dmage_shockwave),
              Game_Y(self), scale * Game_Builtin(self, BV_image_xscale),
              scale * Game_Builtin(self, BV_image_yscale), 0, WISP_WHITE, 1);
}

// The tail: 14 segments of 5 strands along the last 28 positions, leaning with the climb and
// lagging with the drift, each strand swaying more toward its tip.
void WispTail(CInstance* self, CInstance* other)
{
    const GameValue xs = Game_Var(self, VAR_afterarray_x);
    const GameValue ys = Game_Var(self, VAR_afterarray_y);
    const GameValue x = Game_X(self), y = Game_Y(self);
    const GameValue pulse = Game_Var(self, VAR_jel_rot);
    GameValue lean = 0, lag = 0;
    const GameValue top = GameValue(10) + GameValue(2) * Game_Cos360(self, other, pulse);
    for (int i = 0; i < 14; ++i)
    {
        lean += ((Game_Element(ys, 2 * i + 1) - GameValue(1)) - Game_Element(ys, 2 * i)) * GameValue(0.15);
        lag += (Game_Element(xs, 2 * i + 1) - Game_Element(xs, 2 * i)) * GameValue(0.5);
        for (int k = 0; k < 5; ++k)
        {
            const int z = k - 2;
            const GameValue arc = GameValue(2) * Game_Cos360(self, other, GameValue(z * 22.5));
            const GameValue phase = Game_Var(self, WISP_STRAND_PHASES[k]) + pulse * GameValue(0.2);
            const GameValue sx = x - GameValue(2 * z) + lean * GameValue(z) + lag +
                                 Game_Sin360(self, other, phase + GameValue(5 * i)) * GameValue(0.5 * i);
            const GameValue y1 = y + top + (GameValue(0.25) * lean + GameValue(1)) * GameValue(i) + arc;
            const GameValue y2 = y1 + GameValue(0.25) * lean + GameValue(2);
            Game_Call(self, other, FN_draw_line, sx, y1, sx, y2);
        }
    }
}
} // namespace

void psl_Object_QVenemy_0_81_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_SetRecord(self, other, WISP_STATS, WISP_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_81)

void psl_Object_QVenemy_0_81_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    // The regrowth comes after the pause and transition gates and before everything else; the
    // frame then takes those two gates again, which changes nothing.
    if (Enemy_PauseGate(self, other) || Enemy_TransitionGate(self, other)) return;
    if (WispRegrow(self)) return;
    if (!Enemy_StepFrame(self, other, WISP_FRAME)) return;
    const GameValue slow = Game_Global(VAR_slow_speed);
    if (Game_Var(self, VAR_frame_on)) WispApproach(self, other, slow);
    GameValue& hop = Game_Var(self, VAR_system_count);
    hop += slow;
    if (hop == WISP_HOP_AT)
    {
        Game_Var(self, VAR_gravity_C) = WISP_HOP;
        Game_Var(self, VAR_system_count) = WISP_HOP_RESTART;
    }
    GameValue& lift = Game_Var(self, VAR_gravity_C);
    if (lift < 0) lift += WISP_HOP_DECAY;
    Game_Var(self, VAR_jel_rot) += WISP_PULSE_RATE;
    const GameValue pulse = Game_Var(self, VAR_jel_rot);
    Game_SetBuiltin(self, BV_image_xscale,
                    GameValue(1) + Game_Sin360(self, other, pulse + GameValue(45)) * GameValue(WISP_PULSE));
    Game_SetBuiltin(self, BV_image_yscale,
                    GameValue(1) + Game_Cos360(self, other, pulse) * GameValue(WISP_PULSE));
    WispKeepTrail(self, other, VAR_afterarray_x, Game_X(self));
    WispKeepTrail(self, other, VAR_afterarray_y, Game_Y(self));
}

void psl_Object_QVenemy_0_81_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Var(self, VAR_temp_des))
    {
        const GameValue count = Game_Var(self, VAR_des_count);
        if (count >= WISP_REGROW_SHOWN)
            WispBody(self, other, (count - GameValue(WISP_REGROW_SHOWN)) * GameValue(WISP_REGROW_SCALE));
        return;
    }
    if (Game_Script(psl_Script_frameout, self, other, 128, 128)) return;
    WispBody(self, other, 1);
    if (Game_Var(self, VAR_damage_flash))
    {
        Game_Call(self, other, FN_gpu_set_fog, true, WISP_WHITE, 0, 1);
        WispBody(self, other, 1);
        Game_Call(self, other, FN_gpu_set_fog, false, WISP_WHITE, 0, 0);
    }
    Game_Call(self, other, FN_draw_set_colour, Game_Call(self, other, FN_make_colour_rgb, 168, 239, 242));
    if (Game_Call(self, other, FN_array_length_1d, Game_Var(self, VAR_afterarray_x)) > WISP_TRAIL_LENGTH)
        WispTail(self, other);
    Game_Call(self, other, FN_draw_set_colour, WISP_WHITE);
    Game_Script(psl_Script_mp_sweeper, self, other, WISP_FRAME.grazeRadius);
}
