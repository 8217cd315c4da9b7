// The pouncing walker of stage 2: it paces toward the player keeping 32 pixels from her, and at
// the end of a cycle that finds her within reach it crouches for 14 steps and pounces at her in
// a leaping dash that ends on landing. Three fading afterimages trail it, its running makes
// footsteps and it splashes into water.
#include "game/objects/enemies/EnemyPouncer.h"
#include "game/shapes/EnemyContract.h"
#include "game/shapes/EnemyFrame.h"
#include "game/shapes/EnemyRecord.h"
#include "game/shapes/SoundRequests.h"

namespace
{
constexpr EnemyBaseStats POUNCER_STATS = {46, 23, 3, 7, 7.2, ENEMY_OPEN};
// The four looks are stored as sprite numbers in `stand`, `run`, `tame` and `attack`; the code
// below switches looks by copying one of them into `sprite_index`, and the footsteps compare
// against `run`.
constexpr GameStartValue POUNCER_START_VALUES[] = {
    {VAR_collision_Tiles, 0, GameStartKind::Computed, Game_StartCollisionMap},
    {VAR_xsize, 16},
    {VAR_ysize, 48},
    {VAR_hotspot, 8},
    {VAR_count, 0},
    {VAR_frame_on, 0},
    {VAR_move_speed, 6},
    {VAR_system_count, 0},
    {VAR_system_random, 0, GameStartKind::Computed, EnemyGround_CycleDelay},
    {VAR_player_distance, 32},
    {VAR_left_move, 0},
    {VAR_right_move, 0},
    {VAR_dir, 1},
    {VAR_move_count, 0},
    {VAR_gravity_C, 0},
    {VAR_gravity_MAX, 8},
    {VAR_gravity_P, 0.37},
    {VAR_stand, 390},
    {VAR_run, 391},
    {VAR_tame, 392},
    {VAR_attack, 393},
    {VAR_attack_on, 0},
    {VAR_attack_count, 0},
    {VAR_left_dash, 0},
    {VAR_right_dash, 0},
    {VAR_sound, 0},
};

// The pounce's marks: the crouch, then the leap.
constexpr int POUNCER_CROUCH_AT = 1;
// Counted in `attack_count`, which gains `slow_speed` a step: at full speed the marks 1 and 15 lie
// 14 steps apart, at half speed 28.
constexpr int POUNCER_LEAP_AT = 15;
constexpr int POUNCER_LEAP = -7;
constexpr int POUNCER_LANDING_SOUND = 2;
// A footstep on the first running step and every 9 steps after.
constexpr int POUNCER_FOOTSTEP_REST = -8;

constexpr EnemyPouncerMotion POUNCER_MOTION = {1, true, true, false};
constexpr EnemyFrame POUNCER_FRAME = {EnemyDepthRule::BehindPlayer, 1};

// Runs on each step while `attack_on` is set, and only sets state: the look, the upward speed and
// a dash flag. The move and fall calls later in the same step act on them.
void PouncerPounce(CInstance* self, CInstance* other)
{
    Game_Var(self, VAR_attack_count) += Game_Global(VAR_slow_speed);
    if (EnemyGround_Reached(self, other, Game_Var(self, VAR_attack_count), POUNCER_CROUCH_AT))
    {
        EnemyGround_FacePlayer(self);
        Game_SetBuiltin(self, BV_sprite_index, Game_Var(self, VAR_tame));
    }
    if (EnemyGround_Reached(self, other, Game_Var(self, VAR_attack_count), POUNCER_LEAP_AT))
    {
        Game_Var(self, VAR_gravity_C) = POUNCER_LEAP;
        Game_SetBuiltin(self, BV_sprite_index, Game_Var(self, VAR_attack));
        // A `dir` of 1 picks the left dash. The facing is taken at the crouch mark and not renewed
        // here, so she can slip past during the crouch.
        Game_Var(self, Game_Var(self, VAR_dir) == 1 ? VAR_left_dash : VAR_right_dash) = 1;
    }
}

// Handed to `EnemyPouncer_Ground` as its landing callback. Clearing the count matters as much as
// clearing `attack_on`: the next pounce must pass the marks 1 and 15 again.
void PouncerLanding(CInstance* self, CInstance* other)
{
    // Strictly greater: at full speed the count is exactly 15 on the leap's own step, when the
    // ground check still follows, so the pounce cannot end in the step it starts.
    if (!Game_Var(self, VAR_attack_on) || !(Game_Var(self, VAR_attack_count) > POUNCER_LEAP_AT)) return;
    Game_Var(self, VAR_attack_on) = 0;
    Game_Var(self, VAR_attack_count) = 0;
    Game_Var(self, VAR_left_dash) = 0;
    Game_Var(self, VAR_right_dash) = 0;
    Game_SetBuiltin(self, BV_sprite_index, Game_Var(self, VAR_stand));
    Game_Sound(self, other, POUNCER_LANDING_SOUND);
}

void PouncerFootsteps(CInstance* self)
{
    GameValue& timer = Game_Var(self, VAR_sound);
    if (Game_Builtin(self, BV_sprite_index) != Game_Var(self, VAR_run))
    {
        // Any other look rewinds the timer, so a new run sounds on its first full-speed step.
        timer = 0;
        return;
    }
    timer += Game_Global(VAR_slow_speed);
    if (timer >= 1)
    {
        // From -8 the timer needs nine full steps to reach 1 again.
        timer = POUNCER_FOOTSTEP_REST;
        Game_RequestSound(VAR_loop_audio_08);
    }
}
} // namespace

void psl_Object_QVenemy_0_38_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    EnemyPouncer_Create(self, other, POUNCER_STATS, POUNCER_START_VALUES);
}

void psl_Object_QVenemy_0_38_Destroy_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    EnemyPouncer_Destroy(self);
}

GAME_PRECREATE_INHERITED(QVenemy_0_38)

void psl_Object_QVenemy_0_38_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    // Returning here leaves the pounce count and footstep timer as they were.
    if (!Enemy_StepFrame(self, other, POUNCER_FRAME)) return;
    EnemyPouncer_FirstFacing(self);
    if (Game_Var(self, VAR_frame_on)) EnemyPouncer_WalkTrigger(self, other);
    EnemyPouncer_AttackTrigger(self, other);
    // Must come before the move and the fall, so the dash and the leap begin on the step that
    // reaches the mark.
    if (Game_Var(self, VAR_attack_on)) PouncerPounce(self, other);
    EnemyPouncer_Move(self, other, POUNCER_MOTION);
    EnemyGround_Fall(self);
    EnemyPouncer_Ceiling(self, other);
    EnemyPouncer_Ground(self, other, PouncerLanding);
    // Comes after the ground check, because a landing puts the standing look back and that
    // silences the footsteps.
    PouncerFootsteps(self);
    EnemyPouncer_Finish(self, other);
}

void psl_Object_QVenemy_0_38_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    EnemyPouncer_Draw(self, other, false);
}
