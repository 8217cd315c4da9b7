// The sword knife: a blade that floats behind the player and, whenever an enemy is on screen,
// turns toward the enemy nearest the point ahead of the player and rushes 64 pixels past the
// spot where it stood, once for each rush paying MP (or time-stop gauge in stopped time). A
// blade that pointed away from a near target first swings a quarter turn around it. When MP
// runs out or the player dismisses it, it bursts into a ring and is gone. It moves through
// everything and writes no player variable but the time-stop drain.
#include "game/objects/weapons/SordKnife.h"
#include "game/runtime/Game_StartValues.h"
#include "game/shapes/TargetSearch.h"
#include "game/shapes/Travel.h"

namespace
{
// The time stop holds the blade for the first steps of its own count.
constexpr int SORD_STOP_START_UP = 40;
// The ring it bursts into.
constexpr int SORD_RING_SPRITE = 227;
// The rush: the distance past the target, the step of its progress, and its costs.
constexpr int SORD_RUSH_PAST = 64;
constexpr double SORD_RUSH_STEP = 0.2;
constexpr double SORD_RUSH_MP = 1.5;
constexpr int SORD_RUSH_TIME = 4;
constexpr int SORD_RUSH_SOUND = 153;
// How far the hit line reaches behind the origin while rushing.
constexpr int SORD_RUSH_REACH = 48;
// Aiming turns at most this many degrees a step; the rush starts within this of the aim.
constexpr int SORD_AIM_TURN = 20;
constexpr int SORD_AIM_CLOSE = 1;
// A target at this difference of direction or more lies behind the blade; a swing takes a
// target nearer than this.
constexpr int SORD_TURNED_AWAY = 160;
constexpr int SORD_SWING_NEAR = 128;
// The swing: degrees a step, and its steps.
constexpr int SORD_SWING_TURN = 9;
constexpr int SORD_SWING_STEPS = 10;
// The attack phase's depth, and the hovering blade's depth behind the player.
constexpr int SORD_ATTACK_DEPTH = 90;
constexpr int SORD_BEHIND_PLAYER = 10;
// The hover point beside and above the player, its figure (16 across at twice the clock's
// rate, 24 up and down at three times) and the share of the gap closed a step.
constexpr int SORD_HOVER_SIDE = 48;
constexpr int SORD_HOVER_ABOVE = 48;
constexpr int SORD_BOB_ACROSS = 16;
constexpr int SORD_BOB_ACROSS_RATE = 2;
constexpr int SORD_BOB_UPDOWN = 24;
constexpr int SORD_BOB_UPDOWN_RATE = 3;
constexpr double SORD_HOVER_EASE = 0.05;
// The resting angle: point down and away from the player, rocking by 15 degrees, turned at
// most a degree a step.
constexpr int SORD_REST_ANGLE = 45;
constexpr int SORD_REST_ROCK = 15;
constexpr int SORD_REST_TURN = 1;
// The player may dismiss the blade from this step on.
constexpr int SORD_APPEAR_STEPS = 30;

constexpr GameStartKind COMPUTED = GameStartKind::Computed;

// clang-format off
constexpr GameStartValue SORD_START_VALUES[] = {
    {VAR_des, 0}, {VAR_set_dir, 180}, {VAR_dir, 0}, {VAR_dis, 0}, {VAR_attack, 0}, {VAR_rush, 0},
    {VAR_rush_count, 0}, {VAR_rush_speed, 0},
    {VAR_start_x, 0, COMPUTED, Game_StartX}, {VAR_start_y, 0, COMPUTED, Game_StartY},
    {VAR_end_x, 0, COMPUTED, Game_StartX}, {VAR_end_y, 0, COMPUTED, Game_StartY},
    {VAR_over_170, 0}, {VAR_rot_mode, 0}, {VAR_t_x, 0}, {VAR_t_y, 0}, {VAR_t_dir, 0}, {VAR_rot_count, 0},
    {VAR_count, 0}, {VAR_collision_interval, 0}, {VAR_interval_count, 0},
    {VAR_afterarray_x, 0, COMPUTED, Game_StartArrayOfX}, {VAR_afterarray_y, 0, COMPUTED, Game_StartArrayOfY},
    {VAR_afterarray_a, 0, GameStartKind::Array}, {VAR_huwahuwa_round, 0}, {VAR_app, 0}, {VAR_app_count, 0},
};
// clang-format on

// The frame that shows the blade at its angle (unwrapped: everything from 315 up is frame 0).
struct SordFrame
{
    double from, to;
    int frame;
};
constexpr SordFrame SORD_FRAMES[] = {{45, 135, 3}, {135, 225, 2}, {225, 315, 1}};

bool SordIs(CInstance* self, GameVariable var, int value)
{
    return Game_Var(self, var) == value;
}

// The player's time stop, read quietly (no player: time runs).
bool SordTimeStopped()
{
    return Game_FirstVarOr(OBJ_player, VAR_pause, 0).Bool();
}

// Steps 1 and 2: nothing happens while the game is paused, nor in a time stop's first 40
// counts.
bool SordHeld(CInstance* self, CInstance* other)
{
    if (Game_Script(psl_Script_pause_code, self, other)) return true;
    return SordTimeStopped() && Game_FirstVarOr(OBJ_player, VAR_pause_ivent_count, 0) < SORD_STOP_START_UP;
}

// Step 4: an acquisition waits while the player is down or its actions are ignored; an
// acquisition step with too little MP, or after a dismissal, ends the blade in a ring.
void SordAcquisitionChecks(CInstance* self, CInstance* other)
{
    if (!SordIs(self, VAR_count, 1)) return;
    if (Game_Global(VAR_hp) < 1 || Game_FirstVarOr(OBJ_input_task, VAR_ignore_A, 0).Bool())
        Game_Var(self, VAR_count) = 0;
    if (Game_Global(VAR_mp) < 1 || Game_Var(self, VAR_des).Bool())
    {
        const int32_t ring =
            Game_Make(self, other, Game_X(self), Game_Y(self), 0, OBJ_pemrith_bullet_ring_ob);
        Game_SetBuiltinOn(ring, BV_sprite_index, SORD_RING_SPRITE);
        Game_Call(self, other, FN_instance_destroy);
    }
}

// Step 5: the target's direction and distance are fixed now; a target found while the blade
// pointed away from it counts toward a swing, which a target nearer than 128 pixels gets.
void SordAcquire(CInstance* self, CInstance* other)
{
    if (!SordIs(self, VAR_count, 1)) return;
    const int32_t target = Weapon_NearestEnemyAhead(self, other);
    if (target == TARGET_SEARCH_NONE)
    {
        Game_Var(self, VAR_attack) = 0;
        return;
    }
    const GameValue tx = Game_BuiltinOf(target, BV_x);
    const GameValue ty = Game_BuiltinOf(target, BV_y);
    const GameValue toward = Game_Call(self, other, FN_point_direction, Game_X(self), Game_Y(self), tx, ty);
    Game_Var(self, VAR_dir) = Game_Script(psl_Script_dir360, self, other, toward + 90);
    Game_Var(self, VAR_dis) = Game_Call(self, other, FN_point_distance, Game_X(self), Game_Y(self), tx, ty);
    Game_Var(self, VAR_attack) = 1;

    GameValue apart = Game_Call(self, other, FN_abs,
                                Game_Script(psl_Script_dir360, self, other, Game_Var(self, VAR_dir)) -
                                    Game_Script(psl_Script_dir360, self, other, Game_Var(self, VAR_set_dir)));
    if (apart > 180) apart -= 180;
    if (apart >= SORD_TURNED_AWAY)
    {
        GameValue& away = Game_Var(self, VAR_over_170);
        away += 1;
        Game_Call(self, other, FN_show_debug_message, Game_Call(self, other, FN_string, away));
    }
    if (Game_Var(self, VAR_over_170) > 0 && Game_Var(self, VAR_dis) < SORD_SWING_NEAR)
    {
        Game_Var(self, VAR_rot_mode) = 1;
        Game_Var(self, VAR_over_170) = 0;
        Game_Var(self, VAR_t_x) = tx;
        Game_Var(self, VAR_t_y) = ty;
        Game_Var(self, VAR_t_dir) = Game_Var(self, VAR_dir);
    }
}

// The swing: a step around the target's spot while the blade turns the other way; after the
// last step the blade's own direction becomes the rush's.
void SordSwing(CInstance* self, CInstance* other)
{
    GameValue& around = Game_Var(self, VAR_t_dir);
    around += SORD_SWING_TURN;
    Game_Var(self, VAR_rot_count) += 1;
    const GameValue dis = Game_Var(self, VAR_dis);
    const GameValue seen = Game_Var(self, VAR_t_dir) - 180;
    Game_SetBuiltin(self, BV_x, Game_Var(self, VAR_t_x) + Game_Sin360(self, other, seen) * dis);
    Game_SetBuiltin(self, BV_y, Game_Var(self, VAR_t_y) + Game_Cos360(self, other, seen) * dis);
    Game_Var(self, VAR_set_dir) -= SORD_SWING_TURN;
    if (Game_Var(self, VAR_rot_count) >= SORD_SWING_STEPS)
    {
        Game_Var(self, VAR_rot_count) = 0;
        Game_Var(self, VAR_rot_mode) = 0;
        Game_Var(self, VAR_dir) = Game_Var(self, VAR_set_dir);
    }
}

// One rush step: the blade eases out along the rush line; the fifth step ends the rush and
// makes the next step an acquisition step.
void SordRushOn(CInstance* self, CInstance* other)
{
    GameValue& progress = Game_Var(self, VAR_rush_count);
    const GameValue share = Game_Sin360(self, other, progress * 90);
    const GameValue sx = Game_Var(self, VAR_start_x);
    const GameValue sy = Game_Var(self, VAR_start_y);
    Game_SetBuiltin(self, BV_x, sx + (Game_Var(self, VAR_end_x) - sx) * share);
    Game_SetBuiltin(self, BV_y, sy + (Game_Var(self, VAR_end_y) - sy) * share);
    if (progress < 1) progress += SORD_RUSH_STEP;
    if (progress >= 1)
    {
        Game_Var(self, VAR_rush) = 0;
        Game_Var(self, VAR_count) = 0;
        Game_Var(self, VAR_rush_count) = 0;
    }
}

// Whether the blade points along the aim: its direction within a degree of the stored one,
// compared as plain numbers. The turn can settle a whole turn away from the stored direction
// (on 0 for a stored 360, or on the wrapped value of a swing's unwrapped direction), where the
// plain test would never hold and the blade would aim for ever; such a settled turn counts
// too. A turn still under way across 0 waits for the plain test.
bool SordOnAim(CInstance* self, CInstance* other)
{
    const GameValue dir = Game_Var(self, VAR_dir);
    const GameValue facing = Game_Var(self, VAR_set_dir);
    if (dir - SORD_AIM_CLOSE <= facing && facing <= dir + SORD_AIM_CLOSE) return true;
    const GameValue apart = Game_Script(psl_Script_dir360, self, other, facing - dir);
    if (apart > SORD_AIM_CLOSE && apart < 360 - SORD_AIM_CLOSE) return false;
    return Game_Script(psl_Script_homing360, self, other, facing, dir, SORD_AIM_TURN) == facing;
}

// The rush starts from where the blade is, to 64 pixels past the target's spot, and is paid.
void SordRushStart(CInstance* self, CInstance* other)
{
    Game_Var(self, VAR_rush) = 1;
    const GameValue x = Game_X(self);
    const GameValue y = Game_Y(self);
    Game_Var(self, VAR_start_x) = x;
    Game_Var(self, VAR_start_y) = y;
    const GameValue dir = Game_Var(self, VAR_dir);
    const GameValue reach = Game_Var(self, VAR_dis) + SORD_RUSH_PAST;
    Game_Var(self, VAR_end_x) = x + Game_Sin360(self, other, dir) * reach;
    Game_Var(self, VAR_end_y) = y + Game_Cos360(self, other, dir) * reach;
    if (SordTimeStopped())
    {
        const int32_t player = Game_Object(OBJ_player);
        Game_SetVarOn(player, VAR_time_decrease,
                      Game_FirstVarOr(player, VAR_time_decrease, 0) + SORD_RUSH_TIME);
    }
    else
        Game_Global(VAR_mp) -= SORD_RUSH_MP;
    Game_Sound(self, other, SORD_RUSH_SOUND);
}

// Step 6: the attack phase after an acquisition: swing, aim, rush.
void SordAttack(CInstance* self, CInstance* other)
{
    if (!(Game_Var(self, VAR_count) > 1)) return;
    Game_SetBuiltin(self, BV_depth, SORD_ATTACK_DEPTH);
    if (!SordIs(self, VAR_attack, 1)) return;
    if (SordIs(self, VAR_rot_mode, 1)) SordSwing(self, other);
    if (SordIs(self, VAR_rot_mode, 0))
        Game_Var(self, VAR_set_dir) =
            Game_Script(psl_Script_homing360, self, other, Game_Var(self, VAR_set_dir),
                        Game_Var(self, VAR_dir), SORD_AIM_TURN);
    if (SordIs(self, VAR_rush, 1))
        SordRushOn(self, other);
    else if (SordOnAim(self, other) && SordIs(self, VAR_rot_mode, 0))
        SordRushStart(self, other);
}

// Step 9: without a target the blade eases toward its point behind the player, drifting on
// a 2:3 figure that repeats every 360 steps, and turns slowly to its rocking rest.
void SordHover(CInstance* self, CInstance* other)
{
    if (!SordIs(self, VAR_attack, 0)) return;
    const int32_t player = Game_Object(OBJ_player);
    Game_SetBuiltin(self, BV_depth, Game_BuiltinOf(player, BV_depth) + SORD_BEHIND_PLAYER);
    const bool right = Game_BuiltinOf(Game_Object(OBJ_player_vision), BV_image_xscale) == 1;
    const int side = right ? -SORD_HOVER_SIDE : SORD_HOVER_SIDE;
    const GameValue clock = Game_Var(self, VAR_huwahuwa_round);
    const GameValue x = Game_X(self);
    const GameValue px = Game_BuiltinOf(player, BV_x) + side +
                         Game_Sin360(self, other, clock * SORD_BOB_ACROSS_RATE) * SORD_BOB_ACROSS;
    Game_SetBuiltin(self, BV_x, x + (px - x) * SORD_HOVER_EASE);
    const GameValue y = Game_Y(self);
    const GameValue py = Game_BuiltinOf(player, BV_y) - SORD_HOVER_ABOVE +
                         Game_Cos360(self, other, clock * SORD_BOB_UPDOWN_RATE) * SORD_BOB_UPDOWN;
    Game_SetBuiltin(self, BV_y, y + (py - y) * SORD_HOVER_EASE);
    Game_Var(self, VAR_count) = 0;
    if (Game_Call(self, other, FN_array_length_1d, Game_Var(self, VAR_afterarray_x)) > 1)
    {
        const GameValue rest = GameValue(right ? -SORD_REST_ANGLE : SORD_REST_ANGLE) +
                               Game_Sin360(self, other, clock) * SORD_REST_ROCK;
        Game_Var(self, VAR_set_dir) =
            Game_Script(psl_Script_homing360, self, other, Game_Var(self, VAR_set_dir), rest, SORD_REST_TURN);
    }
}

// Step 10: the angle follows the direction; the frame shows the quarter it points into.
void SordImage(CInstance* self)
{
    const GameValue angle = Game_Var(self, VAR_set_dir) + 90;
    Game_SetBuiltin(self, BV_image_angle, angle);
    if ((angle >= 0 && angle < 45) || angle >= 315) Game_SetBuiltin(self, BV_image_index, 0);
    for (const SordFrame& frame : SORD_FRAMES)
        if (angle >= frame.from && angle < frame.to) Game_SetBuiltin(self, BV_image_index, frame.frame);
}

// Step 13: the player may dismiss the blade once it has lived 30 running steps.
void SordAppear(CInstance* self)
{
    GameValue& lived = Game_Var(self, VAR_app_count);
    lived += 1;
    if (lived >= SORD_APPEAR_STEPS) Game_Var(self, VAR_app) = 1;
}
} // namespace

void psl_Object_sord_knife_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetStartValues(self, other, SORD_START_VALUES);
}

GAME_PRECREATE_INHERITED(sord_knife)

// A block that ends the blade does not end the step: the later blocks still run.
void psl_Object_sord_knife_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (SordHeld(self, other)) return;
    Game_Var(self, VAR_count) += 1;
    SordAcquisitionChecks(self, other);
    SordAcquire(self, other);
    SordAttack(self, other);
    Game_Var(self, VAR_huwahuwa_round) += 1;
    Game_Var(self, VAR_rush_speed) = SordIs(self, VAR_rush, 1) ? SORD_RUSH_REACH : 0;
    SordHover(self, other);
    SordImage(self);
    SordKnife_Cut(self, other);
    SordKnife_Remember(self, other);
    SordAppear(self);
}
