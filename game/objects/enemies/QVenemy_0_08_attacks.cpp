// The fighter boss's four attacks: the ground slam with its ring shot along the floor; the
// leaping dash past the player with the shots fired from the air (with the jump and volley
// rules they set off); the leap to the far top corner and the diving kick; and, below half
// health, the guarded charge ending in the big shot, with its tremble and crackle.
#include "game/objects/enemies/Pemrith.h"
#include "game/shapes/Travel.h"
#include "game/shapes/WaterSurface.h"
#include "game/shapes/PlayerPosition.h"

namespace
{
constexpr int PEMRITH_STANDING = 32;
constexpr int PEMRITH_SHOT_DEPTH = 350;
constexpr int PEMRITH_SHOT_SOUND = 3;
constexpr int PEMRITH_WAVE_DROPLETS = 7;
// The shots' headings: 0 flies left, 180 right.
constexpr int PEMRITH_HEADING_LEFT = 0;
constexpr int PEMRITH_HEADING_RIGHT = 180;
constexpr int PEMRITH_DUST_OFFSET = 32;

// The slam: wind-up at 10, strike at 40, impact at 42, end at 60; water within 96 pixels
// below takes a wave lifted by 3.
constexpr int SLAM_WIND_UP = 10;
constexpr int SLAM_STRIKE = 40;
constexpr int SLAM_IMPACT = 42;
constexpr int SLAM_END = 60;
constexpr int SLAM_WATER_REACH = 96;
constexpr int SLAM_WAVE = -3;
constexpr int SLAM_SHAKE = 3;
constexpr int SLAM_MUZZLE = 32;

// The leaping dash: the jump at 5 (speed -8), the dash at 7 a step while rising is over and
// before 180 (its sound once), the shot point 128 pixels past the player or at 130, the hover
// rising 1 a step to 200, the hop at 200 (speed -4) drifting back 1 a step, the end past 240.
constexpr int LEAP_JUMP = 5;
constexpr double LEAP_JUMP_SPEED = -8;
constexpr int LEAP_DASH_BEFORE = 180;
constexpr int LEAP_DASH_SPEED = 7;
constexpr int LEAP_DASH_SOUND = 83;
constexpr int LEAP_PASSED = 128;
constexpr int LEAP_SHOT_POINT = 130;
constexpr int LEAP_HOP = 200;
constexpr double LEAP_HOP_SPEED = -4;
constexpr int LEAP_END = 240;
// The jump rule: gravity 0.3 a step while below 8; the landing's sound.
constexpr double JUMP_GRAVITY = 0.3;
constexpr int JUMP_FALL_LIMIT = 8;
constexpr int JUMP_LANDING_SOUND = 14;
// The volley: frame, muzzle offset, headings facing left and right, and the frame re-arming it.
struct PemrithVolleyShot
{
    int frame, muzzle, headingLeft, headingRight, rearm;
};
constexpr PemrithVolleyShot VOLLEY_SHOTS[] = {{1, 30, 30, 150, 2}, {5, 22, 45, 135, 6}};
constexpr int VOLLEY_SHAKE = 2;

// The diving kick: take-off at 10, the leap to 32 pixels inside the far edge and 96 below the
// top by 40, the hang, the dive from 55 to 70 to 64 pixels beyond the player, the impact at
// 70, the contact strength back at 71 and the end at 80.
constexpr int KICK_TAKE_OFF = 10;
constexpr int KICK_AIM = 40;
constexpr int KICK_DIVE = 55;
constexpr int KICK_IMPACT = 70;
constexpr int KICK_CALM = 71;
constexpr int KICK_END = 80;
constexpr double KICK_LEAP_RATE = 0.0333;
constexpr double KICK_DIVE_RATE = 0.06666;
constexpr int KICK_VIEW_HALF = 320;
constexpr int KICK_VIEW_WIDTH = 640;
constexpr int KICK_CORNER_INSET = 32;
constexpr int KICK_CORNER_DROP = 96;
constexpr int KICK_BEYOND = 64;
constexpr int KICK_TAKE_OFF_SOUND = 83;
constexpr int KICK_POSE_SOUND = 10;
constexpr int KICK_DIVE_SOUND = 9;
constexpr int KICK_LANDING_SOUND = 14;
constexpr int KICK_IMPACT_SOUND = 16;
constexpr int KICK_DIVE_STRENGTH = 27;
constexpr int KICK_STRENGTH = 13;
constexpr int KICK_IMPACT_SHAKE = 6;
constexpr int KICK_WAVE = -4;

// The charge: the stance at 10, the guard held and the counters running to 300, the early
// shot past 120 for a player within 128 pixels across or more than 24 below, the shot at
// 300, the end at 350.
constexpr int CHARGE_STANCE = 10;
constexpr int CHARGE_SHOT = 300;
constexpr int CHARGE_EARLY_AFTER = 120;
constexpr int CHARGE_NEAR = 128;
constexpr int CHARGE_BELOW = 24;
constexpr int CHARGE_END = 350;
constexpr int CHARGE_GUARD_COUNT = 48;
constexpr int CHARGE_STANCE_SOUNDS[] = {8, 53};
constexpr int CHARGE_SHOT_SOUND = 9;
constexpr int CHARGE_SHAKE = 6;
constexpr int CHARGE_MUZZLE = 38;
constexpr int CHARGE_RING = 32;
// The tremble every sixth step, and the crackle after a drawn 10 to 20 steps.
constexpr int CHARGE_TREMBLE_AFTER = 5;
constexpr int CHARGE_TREMBLE = 2;
constexpr int CHARGE_CRACKLE_SOUND = 118;

GameValue Slow()
{
    return Game_Global(VAR_slow_speed);
}
GameValue Facing(CInstance* self)
{
    return Game_Builtin(self, BV_image_xscale);
}
void SetShake(int strength)
{
    Game_SetVarOn(Game_Object(OBJ_scroll), VAR_vertical_shake, strength);
}
GameValue Floor(CInstance* self)
{
    return Game_Var(self, VAR_y_set_bottom) - GameValue(PEMRITH_STANDING);
}
void Look(CInstance* self, GameVariable look)
{
    Game_Var(self, VAR_sprite_anim) = Game_Var(self, look);
}
// A shot of the object in front of the boss on its heading, with the ring at `ringAhead`
// and, for the ground shots, the dust blowing behind (the heading chosen by the facing).
void GroundShot(CInstance* self, CInstance* other, GameObject shot, int muzzle, int ringAhead)
{
    const GameValue x = Game_X(self), y = Game_Y(self), facing = Facing(self);
    const int32_t made = Game_Make(self, other, x - GameValue(muzzle) * facing, y, PEMRITH_SHOT_DEPTH, shot);
    Game_Make(self, other, x - GameValue(ringAhead) * facing, y, PEMRITH_SHOT_DEPTH, OBJ_pemrith_bullet_ring_ob);
    const GameValue dustX = x + GameValue(PEMRITH_DUST_OFFSET) * facing;
    const bool left = Pemrith_FacesLeft(self);
    Pemrith_Dust(self, other, dustX, y + GameValue(PEMRITH_DUST_OFFSET), left ? 1 : -1);
    Game_SetVarOn(made, VAR_set_dir, left ? PEMRITH_HEADING_LEFT : PEMRITH_HEADING_RIGHT);
    Game_SetBuiltinOn(made, BV_image_angle, Game_VarOf(made, VAR_set_dir));
}
void DustBothSides(CInstance* self, CInstance* other)
{
    const GameValue x = Game_X(self), y = Game_Y(self) + GameValue(PEMRITH_DUST_OFFSET);
    Pemrith_Dust(self, other, x + GameValue(PEMRITH_DUST_OFFSET), y, 1);
    Pemrith_Dust(self, other, x - GameValue(PEMRITH_DUST_OFFSET), y, -1);
}
GameValue ViewLeft()
{
    return Game_VarOf(Game_Object(OBJ_gauge), VAR_xx);
}
GameValue ViewTop()
{
    return Game_VarOf(Game_Object(OBJ_gauge), VAR_yy);
}
// A straight move from (`temp_x`, `temp_y`) toward (tx, ty) by the share k.
void MoveBetween(CInstance* self, const GameValue& tx, const GameValue& ty, const GameValue& k)
{
    const GameValue sx = Game_Var(self, VAR_temp_x), sy = Game_Var(self, VAR_temp_y);
    Game_SetBuiltin(self, BV_x, sx + (tx - sx) * k);
    Game_SetBuiltin(self, BV_y, sy + (ty - sy) * k);
}
void KeepStart(CInstance* self)
{
    Game_Var(self, VAR_temp_x) = Game_X(self);
    Game_Var(self, VAR_temp_y) = Game_Y(self);
}
void Fire(CInstance* self, CInstance* other, const PemrithVolleyShot& volley)
{
    Game_Var(self, VAR_one_time) = 1;
    Game_Sound(self, other, PEMRITH_SHOT_SOUND);
    const GameValue x = Game_X(self) - GameValue(volley.muzzle) * Facing(self), y = Game_Y(self);
    const int32_t shot = Game_Make(self, other, x, y, PEMRITH_SHOT_DEPTH, OBJ_QVenemy_0_09);
    const int32_t ring = Game_Make(self, other, x, y, PEMRITH_SHOT_DEPTH, OBJ_pemrith_bullet_ring_ob);
    SetShake(VOLLEY_SHAKE);
    const int heading = Pemrith_FacesLeft(self) ? volley.headingLeft : volley.headingRight;
    Game_SetVarOn(shot, VAR_set_dir, heading);
    Game_SetBuiltinOn(ring, BV_image_angle, heading);
    Game_SetBuiltinOn(shot, BV_image_angle, Game_VarOf(shot, VAR_set_dir));
}
} // namespace

void Pemrith_Slam(CInstance* self, CInstance* other)
{
    Game_Var(self, VAR_attack_01a) += Slow();
    if (Pemrith_At(self, other, VAR_attack_01a, SLAM_WIND_UP))
    {
        Look(self, VAR_sprite_attack_tame);
        Game_Script(psl_Script_enemy_direction, self, other);
    }
    if (Pemrith_At(self, other, VAR_attack_01a, SLAM_STRIKE)) Look(self, VAR_sprite_attack);
    if (Pemrith_At(self, other, VAR_attack_01a, SLAM_IMPACT))
    {
        const GameValue x = Game_X(self), y = Game_Y(self);
        const GameValue water = Game_Call(self, other, FN_collision_line, x, y, x, y + GameValue(SLAM_WATER_REACH),
                                          Game_Object(OBJ_water_ob), false, false);
        if (Game_Target(water) != TARGET_NOONE) Game_WaterEndsWave(self, other, SLAM_WAVE, PEMRITH_WAVE_DROPLETS);
        Game_Script(psl_Script_window_shake, self, other, SLAM_SHAKE);
        Game_Sound(self, other, PEMRITH_SHOT_SOUND);
        GroundShot(self, other, OBJ_QVenemy_0_09, SLAM_MUZZLE, SLAM_MUZZLE);
    }
    if (Game_Var(self, VAR_attack_01a) >= SLAM_END)
    {
        Game_Var(self, VAR_attack_01a) = 0;
        Game_Var(self, VAR_attack_number) = PEMRITH_WALKING;
    }
}

void Pemrith_Leap(CInstance* self, CInstance* other)
{
    GameValue& clock = Game_Var(self, VAR_attack_02a);
    clock += Slow();
    if (Pemrith_At(self, other, VAR_attack_02a, LEAP_JUMP))
    {
        Game_Script(psl_Script_enemy_direction, self, other);
        Game_Var(self, VAR_jump_mode) = 1;
        Game_Var(self, VAR_gravity_C) = LEAP_JUMP_SPEED;
        Look(self, VAR_sprite_jump);
    }
    if (Game_Var(self, VAR_jump_mode) == 1 && Game_Var(self, VAR_attack_02a) < LEAP_DASH_BEFORE &&
        Game_Var(self, VAR_gravity_C) >= 0)
    {
        Game_Var(self, VAR_gravity_C) = 0;
        if (Game_Var(self, VAR_anim) != Game_Var(self, VAR_sprite_dash)) Game_Sound(self, other, LEAP_DASH_SOUND);
        Look(self, VAR_sprite_dash);
        const GameValue x = Game_X(self), step = GameValue(LEAP_DASH_SPEED) * Slow();
        if (Pemrith_FacesLeft(self))
        {
            if (x > Game_Var(self, VAR_x_set_left)) Game_SetBuiltin(self, BV_x, x - step);
        }
        else if (x < Game_Var(self, VAR_x_set_right))
            Game_SetBuiltin(self, BV_x, x + step);
    }
    const GameValue x = Game_X(self), px = Player_X();
    const bool early = Game_Var(self, VAR_attack_02a) < LEAP_SHOT_POINT;
    const GameValue facing = Facing(self);
    if (Pemrith_At(self, other, VAR_attack_02a, LEAP_SHOT_POINT) ||
        (facing == 1 && x < px - GameValue(LEAP_PASSED) && early) ||
        (facing == -1 && x > px + GameValue(LEAP_PASSED) && early))
    {
        Game_Var(self, VAR_jump_mode) = 0;
        Game_Script(psl_Script_enemy_direction, self, other);
        Look(self, VAR_sprite_jump_shot);
        Game_Var(self, VAR_attack_02a) = LEAP_SHOT_POINT;
    }
    if (Game_Var(self, VAR_attack_02a) > LEAP_SHOT_POINT && Game_Var(self, VAR_attack_02a) < LEAP_HOP)
        Game_SetBuiltin(self, BV_y, Game_Y(self) - Slow());
    if (Pemrith_At(self, other, VAR_attack_02a, LEAP_HOP))
    {
        Look(self, VAR_sprite_falling);
        Game_Var(self, VAR_jump_mode) = 1;
        Game_Var(self, VAR_gravity_C) = LEAP_HOP_SPEED;
    }
    if (Game_Var(self, VAR_attack_02a) > LEAP_HOP && Game_Var(self, VAR_jump_mode) == 1)
    {
        const GameValue now = Game_X(self);
        if (!Pemrith_FacesLeft(self))
        {
            if (now > Game_Var(self, VAR_x_set_left)) Game_SetBuiltin(self, BV_x, now - Slow());
        }
        else if (now < Game_Var(self, VAR_x_set_right))
            Game_SetBuiltin(self, BV_x, now + Slow());
    }
    if (Game_Var(self, VAR_attack_02a) > LEAP_END)
    {
        Game_Var(self, VAR_attack_02a) = 0;
        Game_Var(self, VAR_attack_number) = PEMRITH_WALKING;
    }
}

void Pemrith_JumpRule(CInstance* self, CInstance* other)
{
    GameValue& speed = Game_Var(self, VAR_gravity_C);
    if (speed < JUMP_FALL_LIMIT) speed += GameValue(JUMP_GRAVITY) * Slow();
    Game_SetBuiltin(self, BV_y, Game_Y(self) + Game_Var(self, VAR_gravity_C) * Slow());
    if (Game_Y(self) < Floor(self)) return;
    Game_SetBuiltin(self, BV_y, Floor(self));
    Game_Var(self, VAR_gravity_C) = 0;
    Game_Var(self, VAR_jump_mode) = 0;
    Game_Sound(self, other, JUMP_LANDING_SOUND);
    Look(self, VAR_sprite_landing);
}

void Pemrith_Volley(CInstance* self, CInstance* other)
{
    const GameValue frame = Game_Call(self, other, FN_round, Game_Builtin(self, BV_image_index));
    for (const PemrithVolleyShot& volley : VOLLEY_SHOTS)
        if (Game_Var(self, VAR_one_time) == 0 && frame == volley.frame)
        {
            Fire(self, other, volley);
            break;
        }
    if (Game_Var(self, VAR_one_time) == 1)
        for (const PemrithVolleyShot& volley : VOLLEY_SHOTS)
            if (frame == volley.rearm) Game_Var(self, VAR_one_time) = 0;
}

void Pemrith_Kick(CInstance* self, CInstance* other)
{
    Game_Var(self, VAR_attack_03a) += Slow();
    const bool controller = Game_Exists(self, other, OBJ_stage00_task);
    if (Pemrith_At(self, other, VAR_attack_03a, KICK_TAKE_OFF))
    {
        KeepStart(self);
        if (controller)
        {
            Game_SetVarOn(Game_Object(OBJ_scroll), VAR_v_scrollx, Player_X());
            Game_SetVarOn(Game_Object(OBJ_stage00_task), VAR_window_lock, 1);
        }
        // It faces the wall of its own half of the view, which after the leap is the middle.
        Game_SetBuiltin(self, BV_image_xscale, Game_X(self) < ViewLeft() + GameValue(KICK_VIEW_HALF) ? 1 : -1);
        Pemrith_Dust(self, other, Game_X(self) - GameValue(PEMRITH_DUST_OFFSET) * Facing(self),
                     Game_Y(self) + GameValue(PEMRITH_DUST_OFFSET), Pemrith_FacesLeft(self) ? -1 : 1);
        Game_Sound(self, other, KICK_TAKE_OFF_SOUND);
        Look(self, VAR_sprite_rising);
    }
    if (Pemrith_At(self, other, VAR_attack_03a, KICK_AIM))
        Game_Var(self, VAR_player_x) = Pemrith_FacesLeft(self) ? Player_X() - GameValue(KICK_BEYOND)
                                                               : Player_X() + GameValue(KICK_BEYOND);
    const GameValue clock = Game_Var(self, VAR_attack_03a);
    if (clock >= KICK_TAKE_OFF && clock <= KICK_AIM)
    {
        const GameValue left = ViewLeft();
        const GameValue tx = Pemrith_FacesLeft(self) ? left + GameValue(KICK_VIEW_WIDTH - KICK_CORNER_INSET)
                                                     : left + GameValue(KICK_CORNER_INSET);
        MoveBetween(self, tx, ViewTop() + GameValue(KICK_CORNER_DROP),
                    GameValue(KICK_LEAP_RATE) * (clock - GameValue(KICK_TAKE_OFF)));
    }
    if (Pemrith_At(self, other, VAR_attack_03a, KICK_AIM))
    {
        Look(self, VAR_sprite_kick);
        Game_Sound(self, other, KICK_POSE_SOUND);
        Game_Make(self, other, Game_X(self) + GameValue(PEMRITH_DUST_OFFSET) * Facing(self), Game_Y(self), 0,
                  OBJ_smoke);
        KeepStart(self);
    }
    if (Pemrith_At(self, other, VAR_attack_03a, KICK_DIVE))
    {
        Game_Sound(self, other, KICK_DIVE_SOUND);
        Game_Var(self, VAR_enemy_atk) = KICK_DIVE_STRENGTH;
    }
    if (clock >= KICK_DIVE && clock <= KICK_IMPACT)
        MoveBetween(self, Game_Var(self, VAR_player_x), Floor(self),
                    GameValue(KICK_DIVE_RATE) * (clock - GameValue(KICK_DIVE)));
    if (Pemrith_At(self, other, VAR_attack_03a, KICK_IMPACT))
    {
        if (controller) Game_SetVarOn(Game_Object(OBJ_stage00_task), VAR_window_lock, 0);
        if (Game_Exists(self, other, OBJ_water_ob))
            Game_WaterEndsWave(self, other, KICK_WAVE, PEMRITH_WAVE_DROPLETS);
        Game_SetBuiltin(self, BV_y, Floor(self));
        Look(self, VAR_sprite_landing);
        Game_Sound(self, other, KICK_LANDING_SOUND);
        SetShake(KICK_IMPACT_SHAKE);
        Game_Sound(self, other, KICK_IMPACT_SOUND);
        DustBothSides(self, other);
    }
    if (Pemrith_At(self, other, VAR_attack_03a, KICK_CALM)) Game_Var(self, VAR_enemy_atk) = KICK_STRENGTH;
    if (Pemrith_At(self, other, VAR_attack_03a, KICK_END))
    {
        Game_Var(self, VAR_attack_03a) = 0;
        Game_Var(self, VAR_attack_number) = PEMRITH_WALKING;
    }
}

void Pemrith_Charge(CInstance* self, CInstance* other)
{
    Game_Var(self, VAR_attack_04a) += Slow();
    if (Pemrith_At(self, other, VAR_attack_04a, CHARGE_STANCE))
    {
        Game_Script(psl_Script_enemy_direction, self, other);
        Look(self, VAR_sprite_big_shot_tame);
        for (int sound : CHARGE_STANCE_SOUNDS)
            Game_Sound(self, other, sound);
        SetShake(CHARGE_SHAKE);
        DustBothSides(self, other);
    }
    if (Game_Var(self, VAR_attack_04a) >= CHARGE_STANCE && Game_Var(self, VAR_attack_04a) < CHARGE_SHOT)
    {
        // Renewed every step, the guard stays up through the charge, past its wind-up.
        Game_Var(self, VAR_gurad_count) = CHARGE_GUARD_COUNT;
        Game_Var(self, VAR_gurad_mode) = 1;
        Game_Var(self, VAR_shake_count) += 1;
        Game_Var(self, VAR_sound_count) += 1;
    }
    if (Game_Var(self, VAR_attack_04a) > CHARGE_EARLY_AFTER && Game_Var(self, VAR_attack_04a) < CHARGE_SHOT)
    {
        const GameValue x = Game_X(self), px = Player_X();
        if (px - GameValue(CHARGE_NEAR) < x && x < px + GameValue(CHARGE_NEAR)) Game_Var(self, VAR_attack_04a) = CHARGE_SHOT;
        if (Game_Y(self) + GameValue(CHARGE_BELOW) < Player_Y())
            Game_Var(self, VAR_attack_04a) = CHARGE_SHOT;
    }
    if (Pemrith_At(self, other, VAR_attack_04a, CHARGE_SHOT))
    {
        Look(self, VAR_sprite_big_shot);
        Game_Sound(self, other, CHARGE_SHOT_SOUND);
        GroundShot(self, other, OBJ_QVenemy_0_10, CHARGE_MUZZLE, CHARGE_RING);
    }
    if (Pemrith_At(self, other, VAR_attack_04a, CHARGE_END))
    {
        Game_Var(self, VAR_attack_04a) = 0;
        Game_Var(self, VAR_attack_number) = PEMRITH_WALKING;
        Look(self, VAR_sprite_stand);
    }
}

void Pemrith_ChargeTail(CInstance* self, CInstance* other)
{
    if (Game_Var(self, VAR_shake_count) > CHARGE_TREMBLE_AFTER)
    {
        SetShake(CHARGE_TREMBLE);
        Game_Var(self, VAR_shake_count) = 0;
    }
    if (Game_Var(self, VAR_sound_count) > Game_Var(self, VAR_sound_range))
    {
        Game_Var(self, VAR_sound_range) = Game_Call(self, other, FN_random_range, 10, 20);
        Game_Var(self, VAR_sound_count) = 0;
        Game_Sound(self, other, CHARGE_CRACKLE_SOUND);
    }
}
