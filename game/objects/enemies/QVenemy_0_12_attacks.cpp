// The attack states of the flying boss of stage 01, each one block of its step that runs while
// `attack_number` holds its state: the low sweep past the player dropping poison bombs, the
// volley of three homing stars, the high sweep over the player firing straight down, the dash
// out of the arena and through it behind and in front of the scene, the wheel of sixty orbs
// swept across the player, and the beam from above swept toward her. The attacks choose their
// side from where the anchor is, glide there with the eased movement, lock their facing for
// the part that fires, and return to the interval state.
#include <cmath>

#include "game/objects/enemies/EnemyGround.h"
#include "game/objects/enemies/QVenemy_0_12.h"
#include "game/shapes/GameConstants.h"
#include "game/shapes/Travel.h"
#include "game/shapes/PlayerPosition.h"

namespace
{
constexpr int KOVETH_BEHIND_OVERLAY = 10;
// An attack's working height counts as reached within 16 pixels; the walls' margin is 24.
constexpr double KOVETH_HEIGHT_NEAR = 16;
constexpr double KOVETH_WALL_MARGIN = 24;
// The ring flash that goes with a shot.
constexpr int KOVETH_RING_FLASH = 320;

// ---- Low sweep (state 2) -----------------------------------------------------------------------

// The approach 240 pixels from the player, 32 above the floor line, reached within 5 pixels;
// the sweep toward 240 beyond her, 64 above the floor line, over once 200 past her.
constexpr double LOW_SWEEP_AHEAD = 240;
constexpr double LOW_SWEEP_APPROACH_HEIGHT = 32;
constexpr double LOW_SWEEP_HEIGHT = 64;
constexpr double LOW_SWEEP_REACHED = 5;
constexpr double LOW_SWEEP_PAST = 200;
// A bomb once the timer passes 1, which then restarts at -24 (never reset between sweeps).
constexpr double LOW_SWEEP_BOMB_AT = 1;
constexpr double LOW_SWEEP_BOMB_RESTART = -24;
constexpr int LOW_SWEEP_BOMB_BEHIND = 15;
constexpr int LOW_SWEEP_BOMB_SOUND = 15;

// ---- Star volley (state 3) ---------------------------------------------------------------------

// The volley 320 pixels from the player, 96 above the floor line, started within 80 pixels.
constexpr double VOLLEY_AHEAD = 320;
constexpr double VOLLEY_HEIGHT = 96;
constexpr double VOLLEY_REACHED = 80;
// A shot once the timer reaches 5, which then restarts at -15; three shots.
constexpr double VOLLEY_SHOT_AT = 5;
constexpr double VOLLEY_SHOT_RESTART = -15;
constexpr double VOLLEY_SHOTS = 3;
// The muzzle 38 pixels ahead and 6 up, the shot 10 depths in front; its heading 75 degrees
// from straight down toward the faced side, swung by 10 with the shot's number.
constexpr double VOLLEY_MUZZLE_AHEAD = 38;
constexpr double VOLLEY_MUZZLE_UP = 6;
constexpr int VOLLEY_IN_FRONT = 10;
constexpr double VOLLEY_HEADING = 75;
constexpr double VOLLEY_SWING = 10;
constexpr double VOLLEY_SWING_PACE = 90;
constexpr int VOLLEY_SHAKE = 1;
constexpr int VOLLEY_SOUND = 3;

// ---- High sweep (state 4) ----------------------------------------------------------------------

// The crossing to 310 pixels beyond the player, 192 above the floor line, reached within 5;
// the sweep back over her, over once 300 past her.
constexpr double HIGH_SWEEP_AHEAD = 310;
constexpr double HIGH_SWEEP_HEIGHT = 192;
constexpr double HIGH_SWEEP_REACHED = 5;
constexpr double HIGH_SWEEP_PAST = 300;
// A shot once the timer passes 5, which then restarts at -15; reset at the end.
constexpr double HIGH_SWEEP_SHOT_AT = 5;
constexpr double HIGH_SWEEP_SHOT_RESTART = -15;
// The muzzle 8 pixels ahead and 5 down, the shot 10 depths in front, straight down.
constexpr double HIGH_SWEEP_MUZZLE_AHEAD = 8;
constexpr double HIGH_SWEEP_MUZZLE_DOWN = 5;
constexpr int HIGH_SWEEP_IN_FRONT = 10;
constexpr int HIGH_SWEEP_SHAKE = 3;
constexpr int HIGH_SWEEP_SOUND = 9;

// ---- Dash (state 5) ----------------------------------------------------------------------------

// It rises to 128 above the floor line; the charge gains 0.5 a step up to 20; each pass leaves
// the arena 128 beyond a wall; the background pass at 20 and 60 % size 160 above the floor line,
// the foreground pass at 25 with contact damage 30 just 30 above it; the return 192 above it,
// braking toward 160 above and 240 beyond the player.
constexpr double DASH_HEIGHT = 128;
constexpr double DASH_ACCEL = 0.5;
constexpr double DASH_CHARGE_TOP = 20;
constexpr double DASH_OUTSIDE = 128;
constexpr double DASH_FAR_SPEED = 20;
constexpr double DASH_FAR_SCALE = 0.6;
constexpr int DASH_FAR_DEPTH = 700;
constexpr double DASH_FAR_HEIGHT = 160;
constexpr double DASH_NEAR_SPEED = 25;
constexpr double DASH_NEAR_HEIGHT = 30;
constexpr double DASH_NEAR_ATK = 30;
constexpr double DASH_ATK = 22;
constexpr double DASH_RETURN_HEIGHT = 192;
constexpr double DASH_BRAKE_HEIGHT = 160;
constexpr double DASH_BRAKE_AHEAD = 240;
constexpr double DASH_SPARKLE = 5;
constexpr int DASH_PASS_SOUND = 44;
constexpr int DASH_UNTOUCHABLE = 2;

// ---- Orb wheel (state 6) -----------------------------------------------------------------------

// The wheel 320 beyond the player, 128 above the floor line, released within 5 of the target;
// sixty orbs on six spokes, 30 depths in front; the sweep at 2 a step, over 256 past the player
// or 64 from a wall.
constexpr double WHEEL_AHEAD = 320;
constexpr double WHEEL_HEIGHT = 128;
constexpr double WHEEL_REACHED = 5;
constexpr int WHEEL_ORBS = 60;
constexpr int WHEEL_SPOKES = 6;
constexpr int WHEEL_IN_FRONT = 30;
constexpr int WHEEL_SHAKE = 5;
constexpr int WHEEL_SOUND = 9;
constexpr int WHEEL_BREAK_SOUND = 40;
constexpr double WHEEL_SWEEP = 2;
constexpr double WHEEL_PAST = 256;
constexpr double WHEEL_WALL = 64;
constexpr double WHEEL_DONE = 5;

// ---- Beam (state 7) ----------------------------------------------------------------------------

// The firing point 256 above the floor line over the arena's middle (within 16 and 10); the
// charge of 60 counted steps with its glow, the beam's three segments 320 above the boss, its
// width of 20, the sweep at 2 a step to 256 past the player or 24 from a wall; sprays every 9
// steps; the closing pose until 90.
constexpr double BEAM_HEIGHT = 256;
constexpr double BEAM_MIDDLE_NEAR = 10;
constexpr double BEAM_CHARGE_AT = 1;
constexpr double BEAM_FIRE_AT = 60;
constexpr double BEAM_END_AT = 90;
constexpr int BEAM_CHARGE_SHAKE = 5;
constexpr int BEAM_FIRE_SHAKE = 7;
constexpr double BEAM_GLOW_AHEAD = 7;
constexpr double BEAM_GLOW_BELOW = 7;
constexpr int BEAM_GLOW_DEPTH = 150;
constexpr int BEAM_CHARGE_SOUND = 8;
constexpr int BEAM_FIRE_SOUND = 12;
constexpr double BEAM_SEGMENTS_ABOVE = 320;
constexpr int BEAM_SEGMENT_DEPTH = 160;
constexpr int BEAM_SEGMENTS = 3;
constexpr double BEAM_FRAME_RATE = 0.5;
constexpr double BEAM_WIDTH = 20;
constexpr double BEAM_SPRAY_AT = 3;
constexpr double BEAM_SPRAY_RESTART = -5;
constexpr double BEAM_FLARE_BELOW = 128;
constexpr int BEAM_FLARE_BEHIND = 10;
constexpr double BEAM_MIST_SPREAD = 70;
constexpr double BEAM_MIST_BELOW = 32;
constexpr int BEAM_MIST_BEHIND = 50;
constexpr double BEAM_MIST_DRIFT = 2;
constexpr double BEAM_MIST_RISE_LOW = -4, BEAM_MIST_RISE_HIGH = -1;
constexpr int BEAM_SLOW_SHAKE = 1;
constexpr int BEAM_SPRAY_SHAKE = 4;
constexpr int BEAM_SPRAY_SOUND = 9;
constexpr double BEAM_SWEEP = 2;
constexpr double BEAM_PAST = 256;

void BehindOverlay(CInstance* self)
{
    Game_SetBuiltin(self, BV_depth,
                    Game_BuiltinOf(Game_Object(OBJ_player_vision), BV_depth) + GameValue(KOVETH_BEHIND_OVERLAY));
}

// Whether the anchor is within 16 pixels of the height that far above the floor line.
bool AtHeight(CInstance* self, double above)
{
    const GameValue height = Game_Var(self, VAR_y_set_bottom) - GameValue(above);
    const GameValue y = Game_Var(self, VAR_temp_y);
    return y >= height - GameValue(KOVETH_HEIGHT_NEAR) && y <= height + GameValue(KOVETH_HEIGHT_NEAR);
}
GameValue NearLeftWall(CInstance* self)
{
    return Game_Var(self, VAR_x_set_left) + GameValue(KOVETH_WALL_MARGIN);
}
GameValue NearRightWall(CInstance* self)
{
    return Game_Var(self, VAR_x_set_right) - GameValue(KOVETH_WALL_MARGIN);
}

// The side from the anchor against the player: `right` when the anchor is right of her, `left`
// when left; level with her nothing is chosen yet.
void ChooseSide(CInstance* self, GameVariable state, int right, int left, double rightX, double leftX, double above)
{
    GameValue& chosen = Game_Var(self, state);
    if (chosen != 0) return;
    const GameValue px = Player_X();
    const GameValue tempX = Game_Var(self, VAR_temp_x);
    if (!(tempX < px) && !(tempX > px)) return;
    const bool isRight = tempX > px;
    Game_Var(self, VAR_move_dis_x) = px + GameValue(isRight ? rightX : leftX);
    Game_Var(self, VAR_move_dis_y) = Game_Var(self, VAR_y_set_bottom) - GameValue(above);
    chosen = isRight ? right : left;
}

// The upright pose: from the low pose it rises first. False until the boss stands.
bool RiseToStand(CInstance* self)
{
    if (Koveth_PoseIs(self, VAR_sprite_stand)) return true;
    if (Koveth_PoseIs(self, VAR_sprite_down)) Koveth_Pose(self, VAR_sprite_down_to_up);
    return false;
}

// A shot with its ring flash at one point and depth; the ring takes the shot's heading.
void FireWithRing(CInstance* self, CInstance* other, GameObject shot, const GameValue& x, const GameValue& y,
                  const GameValue& depth, const GameValue& heading)
{
    const int32_t made = Game_Make(self, other, x, y, depth, shot);
    Game_SetVarOn(made, VAR_set_dir, heading);
    const int32_t ring = Game_Make(self, other, x, y, depth, OBJ_pemrith_bullet_ring_ob);
    Game_SetBuiltinOn(ring, BV_sprite_index, KOVETH_RING_FLASH);
    Game_SetBuiltinOn(ring, BV_image_angle, heading);
}

void EndAttack(CInstance* self)
{
    Game_Var(self, VAR_attack_number) = KOVETH_INTERVAL;
    Game_Var(self, VAR_houkou_lock) = 0;
}

// ---- Low sweep -------------------------------------------------------------------------------

void LowSweepEnd(CInstance* self)
{
    Game_Var(self, VAR_attack_00a) = 0;
    EndAttack(self);
}

void LowSweep(CInstance* self, CInstance* other)
{
    BehindOverlay(self);
    ChooseSide(self, VAR_attack_00a, 1, 2, LOW_SWEEP_AHEAD, -LOW_SWEEP_AHEAD, LOW_SWEEP_APPROACH_HEIGHT);
    if (!Koveth_PoseIs(self, VAR_sprite_down))
    {
        if (Koveth_PoseIs(self, VAR_sprite_stand)) Koveth_Pose(self, VAR_sprite_up_to_down);
        return;
    }
    GameValue& state = Game_Var(self, VAR_attack_00a);
    const GameValue tempX = Game_Var(self, VAR_temp_x);
    const GameValue floor = Game_Var(self, VAR_y_set_bottom);
    if (AtHeight(self, LOW_SWEEP_APPROACH_HEIGHT))
    {
        const GameValue target = Game_Var(self, VAR_move_dis_x);
        if (state == 1 && (tempX >= target - GameValue(LOW_SWEEP_REACHED) || tempX >= NearRightWall(self)))
        {
            Game_Var(self, VAR_move_dis_x) = Player_X() - GameValue(LOW_SWEEP_AHEAD);
            Game_Var(self, VAR_move_dis_y) = floor - GameValue(LOW_SWEEP_HEIGHT);
            state = 3;
            Game_Var(self, VAR_houkou_lock) = 1;
        }
        else if (state == 2 && (tempX <= target + GameValue(LOW_SWEEP_REACHED) || tempX <= NearLeftWall(self)))
        {
            Game_Var(self, VAR_move_dis_x) = Player_X() + GameValue(LOW_SWEEP_AHEAD);
            Game_Var(self, VAR_move_dis_y) = floor - GameValue(LOW_SWEEP_HEIGHT);
            state = 4;
            Game_Var(self, VAR_houkou_lock) = 1;
        }
    }
    const GameValue slow = Game_Global(VAR_slow_speed);
    if (state == 3)
    {
        Game_Var(self, VAR_attack_00b) += slow;
        const GameValue px = Player_X();
        Game_Var(self, VAR_move_dis_x) = px - GameValue(LOW_SWEEP_AHEAD);
        if (tempX <= px - GameValue(LOW_SWEEP_PAST) || tempX <= NearLeftWall(self)) LowSweepEnd(self);
    }
    if (Game_Var(self, VAR_attack_00a) == 4)
    {
        Game_Var(self, VAR_attack_00b) += slow;
        const GameValue px = Player_X();
        Game_Var(self, VAR_move_dis_x) = px + GameValue(LOW_SWEEP_AHEAD);
        if (tempX >= px + GameValue(LOW_SWEEP_PAST) || tempX >= NearRightWall(self)) LowSweepEnd(self);
    }
    GameValue& timer = Game_Var(self, VAR_attack_00b);
    if (timer > LOW_SWEEP_BOMB_AT)
    {
        timer = LOW_SWEEP_BOMB_RESTART;
        Game_Make(self, other, Game_X(self), Game_Y(self), Game_Builtin(self, BV_depth) + GameValue(LOW_SWEEP_BOMB_BEHIND),
                  OBJ_QVpoison_0_01);
        Game_Sound(self, other, LOW_SWEEP_BOMB_SOUND);
    }
}

// ---- Star volley -----------------------------------------------------------------------------

void VolleyShot(CInstance* self, CInstance* other)
{
    const GameValue facing = Game_Builtin(self, BV_image_xscale);
    const GameValue swing =
        GameValue(VOLLEY_SWING) *
        Game_Sin360(self, other, Game_Var(self, VAR_attack_01d) * GameValue(VOLLEY_SWING_PACE));
    GameValue heading;
    if (facing == 1) heading = GameValue(-VOLLEY_HEADING) + swing;
    if (facing == -1) heading = GameValue(VOLLEY_HEADING) + swing;
    // A facing of neither side (none of the attacks leaves one) fires no shot.
    if (heading.Kind() != ValueKind::Real) return;
    FireWithRing(self, other, OBJ_QVenemy_0_13, Game_X(self) - GameValue(VOLLEY_MUZZLE_AHEAD) * facing,
                 Game_Y(self) - GameValue(VOLLEY_MUZZLE_UP), Game_Builtin(self, BV_depth) - GameValue(VOLLEY_IN_FRONT),
                 heading);
    Game_Script(psl_Script_window_shake, self, other, VOLLEY_SHAKE);
    Game_Sound(self, other, VOLLEY_SOUND);
}

void StarVolley(CInstance* self, CInstance* other)
{
    BehindOverlay(self);
    ChooseSide(self, VAR_attack_01a, 1, 2, VOLLEY_AHEAD, -VOLLEY_AHEAD, VOLLEY_HEIGHT);
    if (RiseToStand(self) && AtHeight(self, VOLLEY_HEIGHT))
    {
        const GameValue side = Game_Var(self, VAR_attack_01a);
        const GameValue tempX = Game_Var(self, VAR_temp_x);
        const GameValue target = Game_Var(self, VAR_move_dis_x);
        if ((side == 1 && (tempX >= target - GameValue(VOLLEY_REACHED) || tempX >= NearRightWall(self))) ||
            (side == 2 && (tempX <= target + GameValue(VOLLEY_REACHED) || tempX < NearLeftWall(self))))
        {
            Koveth_Pose(self, VAR_sprite_attack);
            Game_Var(self, VAR_attack_01b) = 1;
            Game_Var(self, VAR_houkou_lock) = 1;
        }
    }
    if (Game_Var(self, VAR_attack_01b) != 1) return;
    GameValue& timer = Game_Var(self, VAR_attack_01c);
    timer += Game_Global(VAR_slow_speed);
    if (timer >= VOLLEY_SHOT_AT)
    {
        timer = VOLLEY_SHOT_RESTART;
        Game_Var(self, VAR_attack_01d) += 1;
        VolleyShot(self, other);
    }
    if (Game_Var(self, VAR_attack_01d) >= VOLLEY_SHOTS)
    {
        for (GameVariable field : {VAR_attack_01a, VAR_attack_01b, VAR_attack_01c, VAR_attack_01d})
            Game_Var(self, field) = 0;
        Koveth_Pose(self, VAR_sprite_stand);
        EndAttack(self);
    }
}

// ---- High sweep ------------------------------------------------------------------------------

void HighSweepEnd(CInstance* self)
{
    Game_Var(self, VAR_attack_02a) = 0;
    Game_Var(self, VAR_attack_02b) = 0;
    Koveth_Pose(self, VAR_sprite_stand);
    EndAttack(self);
}

// One step of the sweep toward `ahead` from the player, over once `past` beyond her or at
// the wall it heads for.
void HighSweepLeg(CInstance* self, double ahead, bool toRight)
{
    const GameValue px = Player_X();
    Game_Var(self, VAR_move_dis_x) = px + GameValue(ahead);
    Koveth_Pose(self, VAR_sprite_underattack);
    Game_Var(self, VAR_houkou_lock) = 1;
    Game_Var(self, VAR_attack_02b) += Game_Global(VAR_slow_speed);
    const GameValue tempX = Game_Var(self, VAR_temp_x);
    const bool over = toRight
                          ? (tempX >= px + GameValue(HIGH_SWEEP_PAST) || tempX >= NearRightWall(self))
                          : (tempX <= px - GameValue(HIGH_SWEEP_PAST) || tempX <= NearLeftWall(self));
    if (over) HighSweepEnd(self);
}

void HighSweep(CInstance* self, CInstance* other)
{
    BehindOverlay(self);
    ChooseSide(self, VAR_attack_02a, 1, 2, -HIGH_SWEEP_AHEAD, HIGH_SWEEP_AHEAD, HIGH_SWEEP_HEIGHT);
    GameValue& state = Game_Var(self, VAR_attack_02a);
    if (RiseToStand(self) && AtHeight(self, HIGH_SWEEP_HEIGHT))
    {
        const GameValue tempX = Game_Var(self, VAR_temp_x);
        const GameValue target = Game_Var(self, VAR_move_dis_x);
        if (state == 1 && (tempX <= target + GameValue(HIGH_SWEEP_REACHED) || tempX <= NearLeftWall(self)))
        {
            state = 3;
            Game_Var(self, VAR_move_dis_x) = Player_X() + GameValue(HIGH_SWEEP_AHEAD);
        }
        else if (state == 2 && (tempX >= target - GameValue(HIGH_SWEEP_REACHED) || tempX >= NearRightWall(self)))
        {
            state = 4;
            Game_Var(self, VAR_move_dis_x) = Player_X() - GameValue(HIGH_SWEEP_AHEAD);
        }
    }
    if (Game_Var(self, VAR_attack_02a) == 3) HighSweepLeg(self, HIGH_SWEEP_AHEAD, true);
    if (Game_Var(self, VAR_attack_02a) == 4) HighSweepLeg(self, -HIGH_SWEEP_AHEAD, false);
    GameValue& timer = Game_Var(self, VAR_attack_02b);
    if (timer > HIGH_SWEEP_SHOT_AT)
    {
        timer = HIGH_SWEEP_SHOT_RESTART;
        FireWithRing(self, other, OBJ_QVenemy_0_14,
                     Game_X(self) - GameValue(HIGH_SWEEP_MUZZLE_AHEAD) * Game_Builtin(self, BV_image_xscale),
                     Game_Y(self) + GameValue(HIGH_SWEEP_MUZZLE_DOWN),
                     Game_Builtin(self, BV_depth) - GameValue(HIGH_SWEEP_IN_FRONT), 0);
        Game_Script(psl_Script_window_shake, self, other, HIGH_SWEEP_SHAKE);
        Game_Sound(self, other, HIGH_SWEEP_SOUND);
    }
}

// ---- Dash ------------------------------------------------------------------------------------

// The passes' settings: contact and depth, speed, pose, scales, height and sparkles.
struct DashPass
{
    double invincible, speed, xscale, yscale, height;
    int depth;
    bool near;
};

void DashPassStep(CInstance* self, const DashPass& pass)
{
    Game_Var(self, VAR_invincible) = pass.invincible;
    if (pass.near) Game_Var(self, VAR_enemy_atk) = DASH_NEAR_ATK;
    Game_Var(self, VAR_attack_03c) = pass.speed;
    Game_SetBuiltin(self, BV_depth, pass.depth);
    Koveth_Pose(self, VAR_sprite_dash);
    Game_SetBuiltin(self, BV_image_xscale, pass.xscale);
    Game_SetBuiltin(self, BV_image_yscale, pass.yscale);
    Game_Var(self, VAR_temp_y) = Game_Var(self, VAR_y_set_bottom) - GameValue(pass.height);
    Game_Var(self, VAR_after_kirakira) += DASH_SPARKLE;
}
// The in-view shake of a pass, after its exit test.
void DashPassShake(CInstance* self, bool near)
{
    if (Koveth_InView(self)) Game_Var(self, near ? VAR_big_shake_count : VAR_shake_count) += 1;
}
GameValue DashRightExit(CInstance* self)
{
    return Game_Var(self, VAR_x_set_right) + GameValue(DASH_OUTSIDE);
}
GameValue DashLeftExit(CInstance* self)
{
    return Game_Var(self, VAR_x_set_left) - GameValue(DASH_OUTSIDE);
}
void DashReturn(CInstance* self)
{
    Game_Var(self, VAR_temp_y) = Game_Var(self, VAR_y_set_bottom) - GameValue(DASH_RETURN_HEIGHT);
    Game_Var(self, VAR_move_dis_y) = Game_Var(self, VAR_y_set_bottom) - GameValue(DASH_BRAKE_HEIGHT);
}
void DashBrake(CInstance* self, int facing, double ahead)
{
    Game_Var(self, VAR_free_move) = 1;
    Game_SetBuiltin(self, BV_image_xscale, facing);
    Koveth_Pose(self, VAR_sprite_stop);
    Game_Var(self, VAR_houkou_lock) = 0;
    Game_Var(self, VAR_move_dis_x) = Player_X() + GameValue(ahead);
}
void DashEnd(CInstance* self)
{
    Game_Var(self, VAR_attack_03a) = 0;
    Game_Var(self, VAR_attack_03c) = 0;
    Game_Var(self, VAR_attack_number) = KOVETH_INTERVAL;
    BehindOverlay(self);
    Game_Var(self, VAR_camera_vs) = 1;
}

constexpr DashPass DASH_FAR_LEFT = {DASH_UNTOUCHABLE, -DASH_FAR_SPEED, DASH_FAR_SCALE, DASH_FAR_SCALE,
                                    DASH_FAR_HEIGHT, DASH_FAR_DEPTH, false};
constexpr DashPass DASH_FAR_RIGHT = {DASH_UNTOUCHABLE, DASH_FAR_SPEED, -DASH_FAR_SCALE, DASH_FAR_SCALE,
                                     DASH_FAR_HEIGHT, DASH_FAR_DEPTH, false};
constexpr DashPass DASH_NEAR_RIGHT = {0, DASH_NEAR_SPEED, -1, 1, DASH_NEAR_HEIGHT, 0, true};
constexpr DashPass DASH_NEAR_LEFT = {0, -DASH_NEAR_SPEED, 1, 1, DASH_NEAR_HEIGHT, 0, true};

void Dash(CInstance* self, CInstance* other)
{
    GameValue& state = Game_Var(self, VAR_attack_03a);
    GameValue& speed = Game_Var(self, VAR_attack_03c);
    const GameValue slow = Game_Global(VAR_slow_speed);
    if (state == 0) Game_Var(self, VAR_move_dis_y) = Game_Var(self, VAR_y_set_bottom) - GameValue(DASH_HEIGHT);
    if (RiseToStand(self) && AtHeight(self, DASH_HEIGHT) && state == 0)
    {
        const GameValue px = Player_X();
        const GameValue tempX = Game_Var(self, VAR_temp_x);
        if (tempX < px)
        {
            Game_Var(self, VAR_free_move) = 0;
            state = 1;
        }
        if (tempX > px)
        {
            Game_Var(self, VAR_free_move) = 0;
            state = 2;
        }
    }
    const GameValue& tempX = Game_Var(self, VAR_temp_x);
    if (state == 1)
    {
        if (speed < DASH_CHARGE_TOP) speed += GameValue(DASH_ACCEL) * slow;
        Game_SetBuiltin(self, BV_depth, 0);
        if (tempX >= DashRightExit(self))
        {
            state = 3;
            Game_Sound(self, other, DASH_PASS_SOUND);
        }
        if (tempX >= Player_X()) Game_Var(self, VAR_camera_vs) = 0;
    }
    if (state == 2)
    {
        if (speed > -DASH_CHARGE_TOP) speed -= GameValue(DASH_ACCEL) * slow;
        Game_SetBuiltin(self, BV_depth, 0);
        if (tempX <= DashLeftExit(self))
        {
            state = 4;
            Game_Sound(self, other, DASH_PASS_SOUND);
        }
        if (tempX <= Player_X()) Game_Var(self, VAR_camera_vs) = 0;
    }
    if (state == 3)
    {
        DashPassStep(self, DASH_FAR_LEFT);
        if (tempX <= DashLeftExit(self))
        {
            state = 5;
            Game_Sound(self, other, DASH_PASS_SOUND);
        }
        DashPassShake(self, false);
    }
    if (state == 4)
    {
        DashPassStep(self, DASH_FAR_RIGHT);
        if (tempX >= DashRightExit(self))
        {
            state = 6;
            Game_Sound(self, other, DASH_PASS_SOUND);
        }
        DashPassShake(self, false);
    }
    if (state == 5)
    {
        DashPassStep(self, DASH_NEAR_RIGHT);
        if (tempX >= DashRightExit(self))
        {
            state = 7;
            DashReturn(self);
        }
        DashPassShake(self, true);
    }
    if (state == 6)
    {
        DashPassStep(self, DASH_NEAR_LEFT);
        if (tempX <= DashLeftExit(self))
        {
            state = 8;
            DashReturn(self);
        }
        DashPassShake(self, true);
    }
    const GameValue viewLeft = Game_FirstVarOr(OBJ_gauge, VAR_xx, 0);
    if (state == 7)
    {
        Game_Var(self, VAR_enemy_atk) = DASH_ATK;
        speed = -DASH_NEAR_SPEED;
        if (tempX <= viewLeft + GameValue(GAME_VIEW_WIDTH))
        {
            state = 9;
            speed = 0;
            Game_Var(self, VAR_move_x) = -DASH_NEAR_SPEED;
        }
    }
    if (state == 8)
    {
        Game_Var(self, VAR_enemy_atk) = DASH_ATK;
        speed = DASH_NEAR_SPEED;
        if (tempX >= viewLeft)
        {
            state = 10;
            speed = 0;
            Game_Var(self, VAR_move_x) = DASH_NEAR_SPEED;
        }
    }
    if (state == 9)
    {
        DashBrake(self, 1, -DASH_BRAKE_AHEAD);
        const GameValue px = Player_X();
        if (tempX <= px || tempX <= NearLeftWall(self)) DashEnd(self);
        if (Game_Var(self, VAR_temp_x) <= px) Game_Var(self, VAR_camera_vs) = 1;
    }
    if (state == 10)
    {
        DashBrake(self, -1, DASH_BRAKE_AHEAD);
        const GameValue px = Player_X();
        if (tempX >= px || tempX >= NearRightWall(self)) DashEnd(self);
        if (Game_Var(self, VAR_temp_x) >= px) Game_Var(self, VAR_camera_vs) = 1;
    }
    Game_Var(self, VAR_temp_x) += Game_Var(self, VAR_attack_03c) * slow;
}

// ---- Orb wheel -------------------------------------------------------------------------------

void WheelRelease(CInstance* self, CInstance* other, int sense)
{
    Game_Script(psl_Script_window_shake, self, other, WHEEL_SHAKE);
    Game_Sound(self, other, WHEEL_SOUND);
    for (int i = 0; i < WHEEL_ORBS; ++i)
    {
        const int32_t orb = Game_Make(self, other, Game_X(self), Game_Y(self),
                                      Game_Builtin(self, BV_depth) - GameValue(WHEEL_IN_FRONT), OBJ_QVenemy_0_15);
        Game_SetVarOn(orb, VAR_set_dir, sense);
        Game_SetVarOn(orb, VAR_set_pos, i % WHEEL_SPOKES);
        Game_SetVarOn(orb, VAR_set_sep, i / WHEEL_SPOKES);
    }
    Game_Var(self, VAR_attack_04a) = Game_Var(self, VAR_temp_x) < Player_X() ? 3 : 4;
}

// One step of the sweep, 2 a step with its target; over once `past` beyond the player or near
// the wall it heads for.
void WheelSweep(CInstance* self, CInstance* other, bool toRight)
{
    const GameValue step = GameValue(WHEEL_SWEEP) * Game_Global(VAR_slow_speed);
    GameValue& tempX = Game_Var(self, VAR_temp_x);
    GameValue& target = Game_Var(self, VAR_move_dis_x);
    if (toRight)
    {
        tempX += step;
        target += step;
    }
    else
    {
        tempX -= step;
        target -= step;
    }
    const GameValue px = Player_X();
    const bool over =
        toRight ? (tempX >= px + GameValue(WHEEL_PAST) ||
                   tempX >= Game_Var(self, VAR_x_set_right) - GameValue(WHEEL_WALL))
                : (tempX <= px - GameValue(WHEEL_PAST) || tempX <= Game_Var(self, VAR_x_set_left) + GameValue(WHEEL_WALL));
    if (!over) return;
    Game_Var(self, VAR_attack_04a) = WHEEL_DONE;
    Game_Call(self, other, FN_show_debug_message, toRight ? "3end" : "4end");
}

void OrbWheel(CInstance* self, CInstance* other)
{
    BehindOverlay(self);
    ChooseSide(self, VAR_attack_04a, 1, 2, -WHEEL_AHEAD, WHEEL_AHEAD, WHEEL_HEIGHT);
    GameValue& state = Game_Var(self, VAR_attack_04a);
    if (!Koveth_PoseIs(self, VAR_sprite_down))
    {
        if (Koveth_PoseIs(self, VAR_sprite_stand) || Koveth_PoseIs(self, VAR_sprite_stop))
            Koveth_Pose(self, VAR_sprite_up_to_down);
    }
    else if (AtHeight(self, WHEEL_HEIGHT))
    {
        const GameValue tempX = Game_Var(self, VAR_temp_x);
        const GameValue target = Game_Var(self, VAR_move_dis_x);
        if (state == 1 && (tempX <= target + GameValue(WHEEL_REACHED) || tempX <= NearLeftWall(self)))
            WheelRelease(self, other, 1);
        else if (state == 2 && (tempX >= target - GameValue(WHEEL_REACHED) || tempX >= NearRightWall(self)))
            WheelRelease(self, other, 0);
    }
    if (state == WHEEL_DONE)
    {
        state = 0;
        Game_Var(self, VAR_attack_number) = KOVETH_INTERVAL;
        Game_Sound(self, other, WHEEL_BREAK_SOUND);
        if (Game_Exists(self, other, OBJ_QVenemy_0_15)) Game_SetVarOn(Game_Object(OBJ_QVenemy_0_15), VAR_destroy, 1);
    }
    if (state == 3) WheelSweep(self, other, true);
    if (state == 4) WheelSweep(self, other, false);
}

// ---- Beam ------------------------------------------------------------------------------------

bool BeamAt(CInstance* self, CInstance* other, double mark)
{
    return Game_Script(psl_Script_slow_round, self, other, Game_Var(self, VAR_attack_05b), mark).Bool();
}
GameValue BeamMiddle(CInstance* self)
{
    return (Game_Var(self, VAR_x_set_left) + Game_Var(self, VAR_x_set_right)) / GameValue(2);
}

void BeamCharge(CInstance* self, CInstance* other)
{
    Game_Var(self, VAR_attack_05b) += Game_Global(VAR_slow_speed);
    if (BeamAt(self, other, BEAM_CHARGE_AT))
    {
        Game_Script(psl_Script_window_shake, self, other, BEAM_CHARGE_SHAKE);
        Game_Make(self, other, Game_X(self) - GameValue(BEAM_GLOW_AHEAD) * Game_Builtin(self, BV_image_xscale),
                  Game_Y(self) + GameValue(BEAM_GLOW_BELOW), BEAM_GLOW_DEPTH, OBJ_koveth_power_chage);
        Game_Sound(self, other, BEAM_CHARGE_SOUND);
    }
    if (!BeamAt(self, other, BEAM_FIRE_AT)) return;
    Game_Script(psl_Script_window_shake, self, other, BEAM_FIRE_SHAKE);
    Koveth_Pose(self, VAR_sprite_superattack);
    Game_Var(self, VAR_houkou_lock) = 1;
    Game_Var(self, VAR_attack_05a) = 3;
    Game_Sound(self, other, BEAM_FIRE_SOUND);
    const int side = Game_Var(self, VAR_temp_x) < Player_X() ? 0 : 1;
    for (int sep = 0; sep < BEAM_SEGMENTS; ++sep)
    {
        const int32_t segment = Game_Make(self, other, Game_X(self), Game_Y(self) - GameValue(BEAM_SEGMENTS_ABOVE),
                                          BEAM_SEGMENT_DEPTH, OBJ_QVenemy_0_16);
        Game_SetVarOn(segment, VAR_set_dir, side);
        Game_SetVarOn(segment, VAR_set_sep, sep);
    }
    Game_Var(self, VAR_attack_05f) = side;
}

void BeamSpray(CInstance* self, CInstance* other)
{
    const GameValue depth = Game_Builtin(self, BV_depth);
    Game_Make(self, other, Game_X(self), Game_Y(self) + GameValue(BEAM_FLARE_BELOW), depth + GameValue(BEAM_FLARE_BEHIND),
              OBJ_koveth_supershot_e_ob);
    const GameValue spread = Game_Call(self, other, FN_random_range, -BEAM_MIST_SPREAD, BEAM_MIST_SPREAD);
    const int32_t mist =
        Game_Make(self, other, Game_X(self) + spread, Game_Var(self, VAR_y_set_bottom) + GameValue(BEAM_MIST_BELOW),
                  depth + GameValue(BEAM_MIST_BEHIND), OBJ_koveth_after_mist);
    Game_SetVarOn(mist, VAR_x_ran, Game_Call(self, other, FN_random_range, -BEAM_MIST_DRIFT, BEAM_MIST_DRIFT));
    Game_SetVarOn(mist, VAR_y_ran, Game_Call(self, other, FN_random_range, BEAM_MIST_RISE_LOW, BEAM_MIST_RISE_HIGH));
    if (Game_FirstVarOr(OBJ_player, VAR_slow, 0))
        Game_Script(psl_Script_window_shake, self, other, BEAM_SLOW_SHAKE);
    else
    {
        Game_Script(psl_Script_window_shake, self, other, BEAM_SPRAY_SHAKE);
        Game_Sound(self, other, BEAM_SPRAY_SOUND);
    }
}

void BeamFire(CInstance* self, CInstance* other)
{
    const GameValue slow = Game_Global(VAR_slow_speed);
    GameValue& width = Game_Var(self, VAR_attack_05c);
    if (width < BEAM_WIDTH) width += slow;
    GameValue& spray = Game_Var(self, VAR_attack_05e);
    spray += slow;
    if (spray > BEAM_SPRAY_AT)
    {
        spray = BEAM_SPRAY_RESTART;
        BeamSpray(self, other);
    }
    const GameValue step = GameValue(BEAM_SWEEP) * slow;
    GameValue& tempX = Game_Var(self, VAR_temp_x);
    GameValue& target = Game_Var(self, VAR_move_dis_x);
    const GameValue side = Game_Var(self, VAR_attack_05f);
    if (side == 0 && Game_Var(self, VAR_attack_05c) >= BEAM_WIDTH)
    {
        tempX += step;
        target += step;
        if (tempX >= Player_X() + GameValue(BEAM_PAST) || tempX >= NearRightWall(self))
            Game_Var(self, VAR_attack_05a) = 4;
    }
    if (side == 1 && Game_Var(self, VAR_attack_05c) >= BEAM_WIDTH)
    {
        tempX -= step;
        target -= step;
        if (tempX <= Player_X() - GameValue(BEAM_PAST) || tempX <= NearLeftWall(self))
            Game_Var(self, VAR_attack_05a) = 4;
    }
}

void BeamClose(CInstance* self, CInstance* other)
{
    const GameValue slow = Game_Global(VAR_slow_speed);
    GameValue& width = Game_Var(self, VAR_attack_05c);
    if (width > 0) width -= slow;
    if (!(width <= 0)) return;
    Koveth_Pose(self, VAR_sprite_underattack);
    Game_Var(self, VAR_attack_05b) += slow;
    if (!BeamAt(self, other, BEAM_END_AT)) return;
    for (GameVariable field : {VAR_attack_05a, VAR_attack_05b, VAR_attack_05c, VAR_attack_05d, VAR_attack_05e,
                               VAR_attack_05f})
        Game_Var(self, field) = 0;
    Game_Var(self, VAR_attack_number) = KOVETH_INTERVAL;
    Koveth_Pose(self, VAR_sprite_stand);
    Game_Var(self, VAR_houkou_lock) = 0;
}

void Beam(CInstance* self, CInstance* other)
{
    BehindOverlay(self);
    GameValue& state = Game_Var(self, VAR_attack_05a);
    if (state == 0)
    {
        Game_Var(self, VAR_move_dis_x) = BeamMiddle(self);
        Game_Var(self, VAR_move_dis_y) = Game_Var(self, VAR_y_set_bottom) - GameValue(BEAM_HEIGHT);
        state = 1;
    }
    if (RiseToStand(self) && AtHeight(self, BEAM_HEIGHT))
    {
        const GameValue off = Game_Var(self, VAR_temp_x) - BeamMiddle(self);
        if (off >= -BEAM_MIDDLE_NEAR && off <= BEAM_MIDDLE_NEAR)
        {
            state = 2;
            Koveth_Pose(self, VAR_sprite_underattack);
        }
    }
    if (state == 2) BeamCharge(self, other);
    Game_Var(self, VAR_attack_05d) += GameValue(BEAM_FRAME_RATE) * Game_Global(VAR_slow_speed);
    if (Game_Var(self, VAR_attack_05a) == 3) BeamFire(self, other);
    if (Game_Var(self, VAR_attack_05a) == 4) BeamClose(self, other);
}

struct KovethAttackBlock
{
    int state;
    void (*run)(CInstance* self, CInstance* other);
};
constexpr KovethAttackBlock KOVETH_ATTACK_BLOCKS[] = {
    {KOVETH_LOW_SWEEP, LowSweep},
    {KOVETH_STAR_VOLLEY, StarVolley},
    {KOVETH_HIGH_SWEEP, HighSweep},
    {KOVETH_DASH, Dash},
    {KOVETH_ORB_WHEEL, OrbWheel},
    {KOVETH_BEAM, Beam},
};
} // namespace

void Koveth_AttackBlocks(CInstance* self, CInstance* other)
{
    for (const KovethAttackBlock& block : KOVETH_ATTACK_BLOCKS)
        if (Game_Var(self, VAR_attack_number) == block.state) block.run(self, other);
}
