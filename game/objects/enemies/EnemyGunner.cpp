// The stationary gunners' record, attack cycle and Draw.
#include "game/objects/enemies/EnemyGunner.h"

#include "game/objects/enemies/EnemyGround.h"
#include "game/shapes/EnemyDeath.h"
#include "game/shapes/EnemyFrame.h"
#include "game/shapes/EnemyRecord.h"
#include "game/shapes/GameConstants.h"
#include "game/shapes/SoundRequests.h"
#include "game/shapes/Travel.h"

namespace
{
// Runs a gun emplacement that stays in place and alternates between waiting and a timed burst.
// Create fills the instance's variables, and Step moves two clocks: `system_count` while idle and
// `attack_count` during a burst, with `attack_on` choosing between them. GunnerArm turns the burst
// on, GunnerAttack walks it through its stages and calls GunnerFire for the shots, and leaving the
// view cancels it through GunnerReset. Draw changes none of this state and reads `attack_count` to
// decide whether the muzzle flash shows.
constexpr EnemyStats GUNNER_STATS = {300, 4, 15, 5, "yadokai", 6, 7.2, 0};

constexpr int GUNNER_STAND = 508;
constexpr int GUNNER_ATTACK = 507;

// `system_random` is drawn here at creation and is not drawn again by the attack cycle below, so a
// gunner keeps the same extra delay on top of GUNNER_WAIT.
constexpr GameStartValue GUNNER_START_VALUES[] = {
    {VAR_collision_Tiles, 0, GameStartKind::Computed, Game_StartCollisionMap},
    {VAR_count, 0},
    {VAR_frame_on, 0},
    {VAR_system_count, 0},
    {VAR_system_random, 0, GameStartKind::Computed, EnemyGround_CycleDelay},
};
// The rows after the facing: its looks and the attack's counters, then the rows nothing reads.
constexpr GameStartValue GUNNER_MORE_START_VALUES[] = {
    {VAR_stand, GUNNER_STAND}, {VAR_attack, GUNNER_ATTACK},
    {VAR_attack_on, 0},        {VAR_attack_count, 0},
    {VAR_shake_count, 0},      {VAR_fire_anim, 0},
    {VAR_shot_count, 0},       {VAR_shot_rot, 0},
    {VAR_xsize, 16},           {VAR_ysize, 48},
    {VAR_hotspot, 8},          {VAR_move_speed, 2},
    {VAR_player_distance, 64}, {VAR_left_move, 0},
    {VAR_right_move, 0},       {VAR_move_count, 0},
    {VAR_gravity_C, 0},        {VAR_gravity_MAX, 8},
    {VAR_gravity_P, 0.25},     {VAR_chage, 355},
    {VAR_left_dash, 0},        {VAR_right_dash, 0},
};

constexpr EnemyFrame GUNNER_FRAME = {EnemyDepthRule::BehindPlayer, 2, EnemySpriteCall::Extended, 32};

// The slow mode's rate gives the gunner's counters a fifth of a step instead of a half.
constexpr double GUNNER_SLOW_RATE = 0.5;
// At this step a count of 1 takes five game steps, so shots come about 25 steps apart and a whole
// attack lasts about 1800 steps instead of 360.
constexpr double GUNNER_SLOW_STEP = 0.2;
// Arming: after 60 steps and its own delay, the player within 96 of its height in front of it.
constexpr int GUNNER_WAIT = 60;
constexpr int GUNNER_BAND = 96;
// The attack: wind-up to 60, fire to 240, cool-down to 300, the idle pose to 360; a shake every
// 3 counts, a shot every 5.
constexpr int GUNNER_FIRE_FROM = 60;
constexpr int GUNNER_FIRE_UNTIL = 240;
constexpr int GUNNER_POSE_UNTIL = 300;
constexpr int GUNNER_ATTACK_END = 360;
constexpr int GUNNER_SHAKE_EVERY = 3;
constexpr int GUNNER_SHOT_EVERY = 5;
// The muzzle 60 ahead and 8 up (4 up or down by turns); the casing out 20 behind and 15 up.
constexpr int GUNNER_MUZZLE_X = 60;
constexpr int GUNNER_MUZZLE_Y = 8;
constexpr int GUNNER_MUZZLE_SWAY = 4;
constexpr int GUNNER_CASING_X = 20;
constexpr int GUNNER_CASING_Y = 15;
constexpr int GUNNER_CASING_DEPTH = -1;
constexpr int GUNNER_CASING_DIR = 160;
constexpr double GUNNER_CASING_SPEED = 1.5;
// The muzzle flash, 74 ahead and 8 up.
constexpr int GUNNER_FLASH_SPRITE = 506;
constexpr int GUNNER_FLASH_X = 74;
constexpr int GUNNER_WHITE = 16777215;

// Puts the gunner back to idle with its wait to serve again from zero. Clearing `attack_count`
// matters as much as clearing `attack_on`, because GunnerFlash looks only at the count. The shot,
// shake and animation counters keep their values.
void GunnerReset(CInstance* self)
{
    Game_Var(self, VAR_attack_on) = 0;
    Game_Var(self, VAR_system_count) = 0;
    Game_Var(self, VAR_attack_count) = 0;
    Game_SetBuiltin(self, BV_sprite_index, Game_Var(self, VAR_stand));
}

// Turns the attack on when the wait is over and the player is in front. The clock is not cleared
// here or at the attack's end, so a gunner that stays in view serves its wait once and can then
// start a new attack as soon as the last one is over.
void GunnerArm(CInstance* self)
{
    if (!(Game_Var(self, VAR_system_count) >= GameValue(GUNNER_WAIT) + Game_Var(self, VAR_system_random)))
        return;
    if (Game_Var(self, VAR_attack_on)) return;
    const int32_t player = Game_Object(OBJ_player);
    const GameValue px = Game_BuiltinOf(player, BV_x), py = Game_BuiltinOf(player, BV_y);
    const GameValue y = Game_Y(self);
    if (!(py >= y - GameValue(GUNNER_BAND) && py <= y + GameValue(GUNNER_BAND))) return;
    const GameValue x = Game_X(self);
    // An `image_xscale` of 1 means facing left. A player at exactly the gunner's x counts as in
    // front for neither facing.
    const bool facesLeft = Game_Builtin(self, BV_image_xscale) == 1;
    if ((facesLeft && px < x) || (!facesLeft && px > x)) Game_Var(self, VAR_attack_on) = 1;
}

// Makes one shot and one casing. It is called from the firing stage once `shot_count` reaches
// GUNNER_SHOT_EVERY, and restarts that count itself.
void GunnerFire(CInstance* self, CInstance* other)
{
    const GameValue f = Game_Var(self, VAR_dir);
    const GameValue x = Game_X(self), y = Game_Y(self);
    // `shot_rot` turns the sine by a quarter circle per shot, so four shots in a row leave at y -
    // 8, y - 4, y - 8 and y - 12 before the pattern repeats.
    const GameValue shotY = y - GameValue(GUNNER_MUZZLE_Y) +
                            GameValue(GUNNER_MUZZLE_SWAY) *
                                Game_Sin360(self, other, GameValue(90) * Game_Var(self, VAR_shot_rot));
    // With `dir` 1 the muzzle is at x - 60, on the left. One less depth draws the shot in front of
    // the gunner.
    const int32_t shot = Game_Make(self, other, x - GameValue(GUNNER_MUZZLE_X) * f, shotY,
                                   Game_Builtin(self, BV_depth) - GameValue(1), OBJ_QVenemy_0_86);
    Game_SetVarOn(shot, VAR_set_dir, GameValue(-90) * f);
    Game_Var(self, VAR_shot_count) = 0;
    Game_RequestSound(VAR_loop_audio_1027);
    Game_Var(self, VAR_shot_rot) += 1;
    // `shot_rot` has already gone up, so the casing uses the next shot's number. At 6 degrees a
    // shot the swing repeats after 60 shots; with `dir` 1 and `shot_rot` 15 the sine is 1, giving
    // a `set_dir` of 170 and an `angle` of -5.
    const GameValue turn = Game_Sin360(self, other, GameValue(6) * Game_Var(self, VAR_shot_rot));
    const int32_t casing = Game_Make(self, other, x + GameValue(GUNNER_CASING_X) * f,
                                     y - GameValue(GUNNER_CASING_Y), GUNNER_CASING_DEPTH, OBJ_balkan_yakkyou);
    Game_SetVarOn(casing, VAR_set_dir, GameValue(GUNNER_CASING_DIR) * f + GameValue(10) * turn);
    Game_SetVarOn(casing, VAR_set_speed, GUNNER_CASING_SPEED);
    Game_SetVarOn(casing, VAR_angle, GameValue(-10) * f + GameValue(5) * turn);
}

// Advances the burst by `s` and acts on the stage the count has reached. At an `s` of 1 and with
// `shot_count` starting from 0, the first shot comes at count 64 and the last at 239, which makes
// 36 shots.
void GunnerAttack(CInstance* self, CInstance* other, const GameValue& s)
{
    Game_Var(self, VAR_attack_count) += s;
    // The attack look is set on each step first, and the pose stage further down replaces it with
    // the standing look, so the two assignments must stay in this order.
    Game_SetBuiltin(self, BV_sprite_index, Game_Var(self, VAR_attack));
    Game_Var(self, VAR_shake_count) += s;
    // This is a copy, so the stage tests below all see the same value even after the last one has
    // zeroed the variable.
    const GameValue count = Game_Var(self, VAR_attack_count);
    GameValue& shake = Game_Var(self, VAR_shake_count);
    // During the wind-up the shake counter only wraps and shakes nothing. This also brings down
    // whatever built up in the idle pose of the previous attack, where nothing wraps it.
    if (count >= 1 && count < GUNNER_FIRE_FROM && shake >= GUNNER_SHAKE_EVERY) shake = 0;
    if (count >= GUNNER_FIRE_FROM && count < GUNNER_FIRE_UNTIL)
    {
        if (Game_Var(self, VAR_shake_count) >= GUNNER_SHAKE_EVERY)
        {
            Game_Var(self, VAR_shake_count) = 0;
            // The screen shakes only while the gunner passes the out-of-view test with no margin.
            if (!Game_Script(psl_Script_frameout, self, other, 0, 0))
                Game_Script(psl_Script_window_shake, self, other, 1);
        }
        Game_Var(self, VAR_shot_count) += s;
        if (Game_Var(self, VAR_shot_count) >= GUNNER_SHOT_EVERY) GunnerFire(self, other);
        // `fire_anim` is not restarted between bursts, so the flash animation carries on from
        // where it stopped.
        Game_Var(self, VAR_fire_anim) += s;
    }
    if (count >= GUNNER_FIRE_UNTIL && count < GUNNER_POSE_UNTIL &&
        Game_Var(self, VAR_shake_count) >= GUNNER_SHAKE_EVERY)
        Game_Var(self, VAR_shake_count) = 0;
    if (count >= GUNNER_POSE_UNTIL) Game_SetBuiltin(self, BV_sprite_index, Game_Var(self, VAR_stand));
    if (count >= GUNNER_ATTACK_END)
    {
        Game_Var(self, VAR_attack_count) = 0;
        Game_Var(self, VAR_attack_on) = 0;
    }
}

// Draws the flash through the firing stage only. It needs no test of `attack_on`, since the count
// is zeroed whenever an attack ends or is cancelled. The frame number moves on by one for two
// counts of `fire_anim`, and draw_sprite_ext wraps numbers past the sprite's last frame.
void GunnerFlash(CInstance* self, CInstance* other)
{
    const GameValue count = Game_Var(self, VAR_attack_count);
    if (!(count >= GUNNER_FIRE_FROM && count < GUNNER_FIRE_UNTIL)) return;
    const GameValue f = Game_Var(self, VAR_dir);
    Game_Call(self, other, FN_draw_sprite_ext, GUNNER_FLASH_SPRITE,
              (Game_Var(self, VAR_fire_anim) * GameValue(0.5)).Int(),
              Game_X(self) - GameValue(GUNNER_FLASH_X) * f, Game_Y(self) - GameValue(GUNNER_MUZZLE_Y),
              Game_Builtin(self, BV_image_xscale), 1, 0, GUNNER_WHITE, 1);
}
} // namespace

// `facing` is 1 for left and -1 for right; it multiplies the offsets of the muzzle, casing and
// flash, so other values would also stretch them.
void EnemyGunner_Create(CInstance* self, CInstance* other, int facing)
{
    Enemy_SetRecord(self, other, GUNNER_STATS, GUNNER_START_VALUES);
    Game_Var(self, VAR_dir) = facing;
    Game_SetStartValues(self, other, GUNNER_MORE_START_VALUES);
    Game_SetBuiltin(self, BV_image_xscale, Game_Var(self, VAR_dir));
}

void EnemyGunner_Step(CInstance* self, CInstance* other)
{
    if (!Enemy_StepFrame(self, other, GUNNER_FRAME)) return;
    Game_Var(self, VAR_count) += 1;
    const GameValue slow = Game_Global(VAR_slow_speed);
    // Only a rate of exactly 0.5 is replaced; other rates pass through as they are.
    const GameValue s = slow == GUNNER_SLOW_RATE ? GameValue(GUNNER_SLOW_STEP) : slow;
    // The wait runs only once `frame_on` is set and stands still during an attack.
    if (Game_Var(self, VAR_frame_on) && !Game_Var(self, VAR_attack_on)) Game_Var(self, VAR_system_count) += s;
    const GameValue left = Game_FirstVarOr(OBJ_gauge, VAR_xx, 0);
    // The view's left edge counts as inside and its right edge as outside. Both tests come before
    // arming, so an attack is cancelled in the step the gunner leaves.
    if (Game_X(self) < left) GunnerReset(self);
    if (Game_X(self) >= left + GameValue(GAME_VIEW_WIDTH)) GunnerReset(self);
    GunnerArm(self);
    if (Game_Var(self, VAR_attack_on)) GunnerAttack(self, other, s);
    Game_SetBuiltin(self, BV_y, Game_Call(self, other, FN_round, Game_Y(self)));
    // GunnerArm reads the facing from `image_xscale` while the shots use `dir`, so the two have to
    // agree.
    Game_SetBuiltin(self, BV_image_xscale, Game_Var(self, VAR_dir));
}

// The flash goes over the body. Beyond the 128 pixel margin the graze check is skipped along with
// the drawing.
void EnemyGunner_Draw(CInstance* self, CInstance* other, int grazeRadius)
{
    if (Game_Script(psl_Script_frameout, self, other, 128, 128)) return;
    Enemy_DrawBodyAndFlash(self, other, EnemySpriteCall::Extended);
    GunnerFlash(self, other);
    Game_Script(psl_Script_mp_sweeper, self, other, grazeRadius);
}
