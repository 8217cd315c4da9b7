// The leaping sprayer: a heavy ground enemy that stands until, at one of its checks every 30 to
// 45 counts of on-screen time, the player is close or it has been hurt at all; from then on it
// runs a 280-count cycle for good: a crouch, a leap toward its facing under its own gravity, a
// heavy landing, and from count 120 to 240 a stream of shots sweeping up and down in front of
// it. The leap's look leaves a three-image trail; it splashes in and out of water.
#include "game/objects/enemies/EnemyGround.h"
#include "game/objects/enemies/EnemyLeaper.h"
#include "game/shapes/EnemyContract.h"
#include "game/shapes/EnemyFrame.h"
#include "game/shapes/HeadingMove.h"
#include "game/shapes/SoundRequests.h"
#include "game/shapes/PlayerPosition.h"

namespace
{
constexpr EnemyStats SPRAYER_STATS = {450, 3, 38, 10, "suiko", 10, 15, ENEMY_OPEN};
constexpr int SPRAYER_GEM_GRADE = 3;
constexpr int SPRAYER_STAND = 462;
constexpr int SPRAYER_ATTACK = 463;
constexpr int SPRAYER_SPRAY = 464;

void SprayerDeath(CInstance* self, CInstance* other);
constexpr EnemyFrame SPRAYER_FRAME = {.death = SprayerDeath};

GameValue SprayerHitPoints(CInstance* self, CInstance*)
{
    return Game_Var(self, VAR_enemy_hp);
}

// After the ground body's rows.
constexpr GameStartValue SPRAYER_START_VALUES[] = {
    {VAR_gravity_P, 0.25},
    {VAR_stand, SPRAYER_STAND},
    {VAR_run, SPRAYER_STAND},
    {VAR_attack, SPRAYER_ATTACK},
    {VAR_attack_on, 0},
    {VAR_attack_count, 0},
    {VAR_left_dash, 0},
    {VAR_right_dash, 0},
    {VAR_hp_temp, 0, GameStartKind::Computed, SprayerHitPoints},
    {VAR_fire_on, 0},
    {VAR_fire_count, 0},
    {VAR_fire_angle, 0},
    {VAR_shot_count, 0},
    {VAR_afterarray_index, 0, GameStartKind::Array},
    {VAR_afterarray_image, 0, GameStartKind::Array},
    {VAR_afterarray_x, 0, GameStartKind::Array},
    {VAR_afterarray_y, 0, GameStartKind::Array},
    {VAR_afterarray_xscale, 0, GameStartKind::Array},
    {VAR_watar_in, 0},
    {VAR_water_object, -1},
};

// The regained magic: a thousandth a step while below 4.
constexpr double SPRAYER_MP_FLOOR = 4;
constexpr double SPRAYER_MP_GAIN = 0.001;
// The idle check: every 30 + `system_random` counts, the player within these across and up or
// down (or a hurt) starts the cycle.
constexpr int SPRAYER_CHECK_AFTER = 30;
constexpr int SPRAYER_REACH_X = 192;
constexpr int SPRAYER_REACH_Y = 64;
// The cycle's marks: facing and the attack look, the leap, the spray's start and end, the end.
constexpr int SPRAYER_FACE_AT = 1;
constexpr int SPRAYER_LEAP_AT = 15;
constexpr int SPRAYER_SPRAY_FROM = 120;
constexpr int SPRAYER_SPRAY_UNTIL = 240;
constexpr int SPRAYER_CYCLE = 280;
constexpr double SPRAYER_TAKE_OFF = -8;
constexpr int SPRAYER_LEAP_SOUND = 9;
constexpr int SPRAYER_CROUCH_FRAME = 0, SPRAYER_RISE_FRAME = 1, SPRAYER_FALL_FRAME = 2;
constexpr int SPRAYER_SHAKE = 3;
constexpr int SPRAYER_LANDING_SHAKE = 10;
constexpr int SPRAYER_SHOT_SHAKE = 1;
// The spray: the first shot 40 counts in, then one every 5; from 25 pixels in front and 5 below
// its origin, on depth 101, sweeping 10 degrees either way.
constexpr int SPRAYER_SHOT_FIRST = 40;
constexpr int SPRAYER_SHOT_AGAIN = 35;
constexpr int SPRAYER_SHOT_AHEAD = 25;
constexpr int SPRAYER_SHOT_BELOW = 5;
constexpr int SPRAYER_SHOT_DEPTH = 101;
constexpr int SPRAYER_SWEEP = 10;
// The probes' pushes: walls half a pixel at a time (at most 10 times), the head at most 24.
constexpr double SPRAYER_PUSH = 0.5;
constexpr int SPRAYER_WALL_PASSES = 10;
constexpr int SPRAYER_HEAD_PASSES = 24;
constexpr int SPRAYER_DASH_PROBE_STRIDES = 4;
constexpr double SPRAYER_WATER_PUSH = 4;
constexpr int SPRAYER_GRAZE_RADIUS = 54;
constexpr int SPRAYER_HIDE_MARGIN = 128;

void SprayerDeath(CInstance* self, CInstance* other)
{
    const GameValue x = Game_X(self), y = Game_Y(self);
    const int32_t blast = Game_Make(self, other, x, y, 0, OBJ_bomb_maker);
    Game_SetVarOn(blast, VAR_is_big, 1);
    Game_Call(self, other, FN_instance_destroy, Game_Builtin(self, BV_id), true);
    Game_RequestSound(VAR_loop_audio_15);
    Game_Script(psl_Script_window_shake, self, other, SPRAYER_SHAKE);
    Game_Global(VAR_experience) += Game_Var(self, VAR_experience);
    Game_Script(psl_Script_juel_create, self, other, SPRAYER_GEM_GRADE, x, y);
    Game_Make(self, other, x, y, -500, OBJ_mini_status);
}

bool SprayerSolid(CInstance* self, CInstance* other, const GameValue& x, const GameValue& y)
{
    return EnemyGround_Solid(self, other, x, y);
}

// At the check: the player close (or a hurt) starts the cycle; the check's wait is drawn anew.
void SprayerCheck(CInstance* self, CInstance* other)
{
    if (!(Game_Var(self, VAR_system_count) >= Game_Var(self, VAR_system_random) + SPRAYER_CHECK_AFTER))
        return;
    const GameValue x = Game_X(self), y = Game_Y(self);
    const GameValue px = Player_X(), py = Player_Y();
    if ((x + SPRAYER_REACH_X > px && x - SPRAYER_REACH_X < px && y - SPRAYER_REACH_Y < py &&
         y + SPRAYER_REACH_Y > py) ||
        Game_Var(self, VAR_hp_temp) > Game_Var(self, VAR_enemy_hp))
    {
        if (!Game_Var(self, VAR_attack_on).Bool())
        {
            Game_Var(self, VAR_attack_on) = 1;
            Game_Var(self, VAR_attack_count) = 0;
        }
    }
    Game_Var(self, VAR_system_count) = 0;
    Game_Var(self, VAR_system_random) = EnemyGround_CycleDelay(self, other);
}

void SprayerCycle(CInstance* self, CInstance* other)
{
    GameValue& count = Game_Var(self, VAR_attack_count);
    count += GameValue(1) * Game_Global(VAR_slow_speed);
    if (EnemyGround_Reached(self, other, count, SPRAYER_FACE_AT))
    {
        EnemyGround_FacePlayer(self);
        Game_SetBuiltin(self, BV_sprite_index, Game_Var(self, VAR_attack));
    }
    if (count < SPRAYER_LEAP_AT) Game_SetBuiltin(self, BV_image_index, SPRAYER_CROUCH_FRAME);
    if (EnemyGround_Reached(self, other, count, SPRAYER_LEAP_AT))
    {
        Game_Var(self, VAR_gravity_C) = SPRAYER_TAKE_OFF;
        Game_Sound(self, other, SPRAYER_LEAP_SOUND);
        Game_Script(psl_Script_window_shake, self, other, SPRAYER_SHAKE);
        Game_Var(self, Game_Var(self, VAR_dir) == GameValue(1) ? VAR_left_dash : VAR_right_dash) = 1;
    }
    if (count >= SPRAYER_LEAP_AT && Game_Builtin(self, BV_sprite_index) == Game_Var(self, VAR_attack))
        Game_SetBuiltin(self, BV_image_index,
                        Game_Var(self, VAR_gravity_C) < 0 ? SPRAYER_RISE_FRAME : SPRAYER_FALL_FRAME);
    if (EnemyGround_Reached(self, other, count, SPRAYER_SPRAY_FROM) &&
        !Game_Var(self, VAR_left_dash).Bool() && !Game_Var(self, VAR_right_dash).Bool())
    {
        Game_Var(self, VAR_fire_on) = 1;
        Game_Var(self, VAR_dir) = Game_X(self) < Player_X() ? -1 : 1;
    }
    if (EnemyGround_Reached(self, other, count, SPRAYER_SPRAY_UNTIL) && Game_Var(self, VAR_fire_on).Bool())
    {
        Game_Var(self, VAR_fire_on) = 0;
        Game_SetBuiltin(self, BV_sprite_index, SPRAYER_STAND);
    }
    if (Game_Var(self, VAR_attack_count) >= SPRAYER_CYCLE) Game_Var(self, VAR_attack_count) = 0;
}

void SprayerSpray(CInstance* self, CInstance* other)
{
    const GameValue slow = Game_Global(VAR_slow_speed);
    Game_Var(self, VAR_fire_angle) += GameValue(1) * slow;
    Game_Var(self, VAR_shot_count) += GameValue(1) * slow;
    Game_SetBuiltin(self, BV_sprite_index, SPRAYER_SPRAY);
    if (!(Game_Var(self, VAR_shot_count) >= SPRAYER_SHOT_FIRST)) return;
    Game_Var(self, VAR_shot_count) = SPRAYER_SHOT_AGAIN;
    const GameValue facing = Game_Builtin(self, BV_image_xscale);
    const int32_t shot = Game_Make(self, other, Game_X(self) - facing * SPRAYER_SHOT_AHEAD,
                                   Game_Y(self) + SPRAYER_SHOT_BELOW, SPRAYER_SHOT_DEPTH, OBJ_QVenemy_0_80);
    Game_SetVarOn(
        shot, VAR_set_dir,
        GameValue(-90) * facing +
            GameValue(SPRAYER_SWEEP) *
                Game_Sin360(self, other, GameValue(SPRAYER_SWEEP) * Game_Var(self, VAR_fire_angle)));
    Game_RequestSound(VAR_loop_audio_16);
    Game_Script(psl_Script_window_shake, self, other, SPRAYER_SHOT_SHAKE);
}

// A wall at either probe pushes the body back half a pixel at a time, until one probe is free.
void SprayerWall(CInstance* self, CInstance* other, int side, const GameValue& low, const GameValue& high)
{
    const GameValue half = EnemyGround_HalfWidth(self);
    auto hit = [&](bool both)
    {
        const GameValue px = Game_X(self) + half * side;
        const bool a = SprayerSolid(self, other, px, low), b = SprayerSolid(self, other, px, high);
        return both ? a && b : a || b;
    };
    if (!hit(false)) return;
    for (int pass = 0; pass < SPRAYER_WALL_PASSES; ++pass)
    {
        Game_SetBuiltin(self, BV_x, Game_X(self) - GameValue(SPRAYER_PUSH) * side);
        if (!hit(true)) break;
    }
}

void SprayerLeapAndProbes(CInstance* self, CInstance* other)
{
    const GameValue half = EnemyGround_HalfWidth(self);
    const GameValue stride = EnemyGround_Stride(self);
    const GameValue speed = Game_Var(self, VAR_move_speed);
    const GameValue feet = EnemyGround_FeetBelow(self);
    // The probes' heights follow the body as it moves.
    auto low = [&] { return Game_Y(self) + feet - (speed * SPRAYER_DASH_PROBE_STRIDES + 2); };
    auto high = [&] { return Game_Y(self) - feet; };
    if (Game_Var(self, VAR_right_dash).Bool()) EnemyGround_MoveX(self, stride);
    SprayerWall(self, other, 1, low(), high());
    if (Game_Var(self, VAR_left_dash).Bool()) EnemyGround_MoveX(self, GameValue(0) - stride);
    SprayerWall(self, other, -1, low(), high());
    // A second wall probe on the left only, pushing back one stride.
    const GameValue px = Game_X(self) - half;
    if (SprayerSolid(self, other, px, Game_Y(self) + feet - (speed + 2)) ||
        SprayerSolid(self, other, px, high()))
        EnemyGround_MoveX(self, stride);

    EnemyGround_Fall(self);

    // Rising into a ceiling pushes the body down half a pixel at a time until its head is free.
    auto headIn = [&]
    {
        const GameValue head = Game_Y(self) + Game_Var(self, VAR_hotspot) - Game_Var(self, VAR_ysize) / 2;
        return SprayerSolid(self, other, Game_X(self) - half, head) ||
               SprayerSolid(self, other, Game_X(self) + half, head);
    };
    if (Game_Var(self, VAR_gravity_C) < 0 && headIn())
        for (int pass = 0; pass < SPRAYER_HEAD_PASSES; ++pass)
        {
            if (!headIn()) break;
            Game_SetBuiltin(self, BV_y, Game_Y(self) + SPRAYER_PUSH);
        }

    if (EnemyGround_FeetInFloor(self, other))
    {
        if (Game_Var(self, VAR_attack_on).Bool() &&
            (Game_Var(self, VAR_left_dash).Bool() || Game_Var(self, VAR_right_dash).Bool()) &&
            Game_Var(self, VAR_attack_count) > SPRAYER_LEAP_AT)
        {
            Game_RequestSound(VAR_loop_audio_15);
            Game_Script(psl_Script_window_shake, self, other, SPRAYER_LANDING_SHAKE);
            Game_Var(self, VAR_left_dash) = 0;
            Game_Var(self, VAR_right_dash) = 0;
            Game_SetBuiltin(self, BV_sprite_index, Game_Var(self, VAR_stand));
        }
        EnemyGround_LiftOutOfFloor(self, other);
    }
}
} // namespace

void psl_Object_QVenemy_0_50_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    EnemyGround_SetRecord(self, other, SPRAYER_STATS);
    Game_SetStartValues(self, other, SPRAYER_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_50)

void psl_Object_QVenemy_0_50_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Enemy_StepFrame(self, other, SPRAYER_FRAME)) return;
    GameValue& count = Game_Var(self, VAR_count);
    count += 1;
    if (count == GameValue(1)) EnemyGround_FacePlayer(self);
    if (Game_Var(self, VAR_enemy_mp) < SPRAYER_MP_FLOOR) Game_Var(self, VAR_enemy_mp) += SPRAYER_MP_GAIN;
    if (Game_Var(self, VAR_frame_on).Bool() && !Game_Var(self, VAR_attack_on).Bool())
        Game_Var(self, VAR_system_count) += GameValue(1) * Game_Global(VAR_slow_speed);
    SprayerCheck(self, other);
    if (Game_Var(self, VAR_attack_on).Bool()) SprayerCycle(self, other);
    if (Game_Var(self, VAR_fire_on).Bool()) SprayerSpray(self, other);
    SprayerLeapAndProbes(self, other);
    Game_SetBuiltin(self, BV_y, Game_Call(self, other, FN_round, Game_Y(self)));
    Game_SetBuiltin(self, BV_image_xscale, Game_Var(self, VAR_dir));
    EnemyLeaper_RecordTrail(self, other);
    EnemyLeaper_Splashes(self, other, SPRAYER_WATER_PUSH, -SPRAYER_WATER_PUSH);
}

void psl_Object_QVenemy_0_50_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Script(psl_Script_frameout, self, other, SPRAYER_HIDE_MARGIN, SPRAYER_HIDE_MARGIN).Bool())
        return;
    EnemyLeaper_DrawAfterimages(self, other);
    Enemy_DrawBodyAndFlash(self, other, EnemySpriteCall::Extended);
    Game_Script(psl_Script_mp_sweeper, self, other, SPRAYER_GRAZE_RADIUS);
}

void psl_Object_QVenemy_0_50_Destroy_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    EnemyLeaper_Destroy(self);
}
