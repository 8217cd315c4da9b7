// The pouncing walkers' shared pieces.
#include "game/objects/enemies/EnemyPouncer.h"

#include "game/objects/enemies/EnemyLeaper.h"
#include "game/shapes/BossFrame.h"
#include "game/shapes/EnemyFrame.h"
#include "game/shapes/SoundRequests.h"
#include "game/shapes/WaterSurface.h"
#include "game/shapes/PlayerPosition.h"

namespace
{
// Supplies the building blocks from which a walking, dashing enemy puts together its events. The
// two triggers share one clock, `system_count`: part way through a cycle a walk is chosen, and at
// the cycle's end an attack may begin. Move turns the walk and dash flags into steps with wall
// corrections, Ceiling and Ground then correct the height, and Finish settles the position before
// recording the trail and testing for water. The dash flags and `gravity_C` are only read here, so
// the enemy using these pieces has to drive them.
constexpr GameVariable POUNCER_TRAILS[] = {VAR_afterarray_index, VAR_afterarray_image, VAR_afterarray_x,
                                           VAR_afterarray_y, VAR_afterarray_xscale};
// The afterimages, oldest first.
constexpr int POUNCER_AFTER_AGES[3] = {15, 10, 5};
constexpr int POUNCER_WALK_AT = 30;
constexpr int POUNCER_CYCLE_END = 100;
constexpr int POUNCER_REACH_X = 192;
constexpr int POUNCER_REACH_Y = 64;
constexpr int POUNCER_WALK_STEPS = 60;
// Depths below the feet, 8 pixels apart, at which ground ahead is looked for; one solid hit is
// enough to keep walking.
constexpr int POUNCER_LEDGE_DEPTHS[] = {32, 24, 16, 8, 0};
constexpr int POUNCER_CEILING_PASSES = 16;
constexpr double POUNCER_CEILING_PUSH = 0.5;
constexpr int POUNCER_HIDE_MARGIN = 128;
constexpr int POUNCER_GRAZE = 32;
// Entering water: the surface's push, and where the splash lands about the enemy and below
// the surface's line.
constexpr int POUNCER_WATER_PUSH = 2;
constexpr int POUNCER_SPLASH_SPREAD = 16;
constexpr int POUNCER_SPLASH_DEPTH = 16;
// GameMaker's `noone`, which collision_rectangle gives when nothing overlaps.
constexpr int TARGET_NOONE = -4;

// Carries out one step of a walk to one side, 1 for right and -1 for left, while its flag is set.
// `dir` runs the other way round, 1 being left, hence the negated side.
void PouncerWalk(CInstance* self, CInstance* other, GameVariable flag, int side,
                 const EnemyPouncerMotion& motion)
{
    if (!Game_Var(self, flag)) return;
    if (motion.walkTurns) Game_Var(self, VAR_dir) = -side;
    // The ground is probed a full `xsize` ahead of the centre, so the walker stops before its body
    // is over the drop.
    const GameValue probeX = Game_X(self) + Game_Var(self, VAR_xsize) * side;
    const GameValue feet = Game_Y(self) + EnemyGround_FeetBelow(self);
    bool ground = false;
    for (int depth : POUNCER_LEDGE_DEPTHS)
        if (!ground) ground = EnemyGround_Solid(self, other, probeX, feet + depth);
    // At a ledge only the movement stops. The count goes on, so the enemy waits at the edge until
    // the walk's time is up.
    if (ground) EnemyGround_MoveX(self, EnemyGround_Stride(self) * side);
    GameValue& count = Game_Var(self, VAR_move_count);
    count += Game_Global(VAR_slow_speed);
    // The test is strictly greater, so a walk lasts 61 steps at a slow rate of 1 and 121 at 0.5.
    // Both directions share `move_count`, which is why it is zeroed when a walk ends.
    if (count > POUNCER_WALK_STEPS)
    {
        count = 0;
        Game_Var(self, flag) = 0;
        Game_SetBuiltin(self, BV_sprite_index, Game_Var(self, VAR_stand));
        if (motion.walkEndsOnFrame2) Game_SetBuiltin(self, BV_image_index, 2);
    }
}

// Tests the top of the body at both its sides, so a ceiling over just one edge counts. With a
// `hotspot` of 8 and a `ysize` of 48 the probes sit 16 above y.
bool HeadInCeiling(CInstance* self, CInstance* other)
{
    const GameValue head = Game_Y(self) + Game_Var(self, VAR_hotspot) - Game_Var(self, VAR_ysize) / 2;
    const GameValue half = EnemyGround_HalfWidth(self);
    return EnemyGround_Solid(self, other, Game_X(self) - half, head) ||
           EnemyGround_Solid(self, other, Game_X(self) + half, head);
}

// Entering water stirs its surface under the enemy once, splashes and asks for the splash
// sound; out of all water the flag clears.
void PouncerWater(CInstance* self, CInstance* other)
{
    const GameValue found =
        Game_Call(self, other, FN_collision_rectangle, Game_Builtin(self, BV_bbox_left),
                  Game_Builtin(self, BV_bbox_top), Game_Builtin(self, BV_bbox_right),
                  Game_Builtin(self, BV_bbox_bottom), Game_Object(OBJ_water_ob), false, true);
    // The flag holds for as long as some water overlaps the body, so passing straight from one
    // water into a touching one makes no second splash.
    GameValue& inWater = Game_Var(self, VAR_watar_in);
    if (found != TARGET_NOONE && !inWater)
    {
        const int32_t water = Game_Target(found);
        // The place on the surface is half the distance from the water's own x: an enemy 40 pixels
        // in stirs position 20.
        Game_WaterStir(water, (Game_X(self) - Game_BuiltinOf(water, BV_x)) / 2, POUNCER_WATER_PUSH);
        const GameValue x = Game_X(self) + Game_Call(self, other, FN_random_range, -POUNCER_SPLASH_SPREAD,
                                                     POUNCER_SPLASH_SPREAD);
        const GameValue y =
            Game_BuiltinOf(water, BV_y) + Game_Call(self, other, FN_random_range, 0, POUNCER_SPLASH_DEPTH);
        Game_Make(self, other, x, y, 0, OBJ_mizusibuki_maker);
        inWater = 1;
        Game_RequestSound(VAR_loop_audio_40);
    }
    else if (found == TARGET_NOONE && inWater)
        inWater = 0;
}
} // namespace

// `groundBody` picks which base record is laid down; `own` is applied either way. The trail arrays
// and the water flag are set last, so rows for them in `own` would be overwritten.
void EnemyPouncer_Create(CInstance* self, CInstance* other, const EnemyBaseStats& stats,
                         std::span<const GameStartValue> own, bool groundBody)
{
    if (groundBody)
    {
        EnemyGround_SetBaseRecord(self, other, stats);
        Game_SetStartValues(self, other, own);
    }
    else
        Enemy_SetBaseRecord(self, other, stats, own);
    for (GameVariable trail : POUNCER_TRAILS)
        Game_Var(self, trail) = Game_Array(self, other, 0);
    Game_Var(self, VAR_watar_in) = 0;
}

// Faces the player on the first call only. This relies on `count` starting at 0 and on nothing
// else advancing it before then.
void EnemyPouncer_FirstFacing(CInstance* self)
{
    Game_Var(self, VAR_count) += 1;
    if (Game_Var(self, VAR_count) == 1) EnemyGround_FacePlayer(self);
}

// Advances the cycle clock and picks a walk when it reaches the delay plus 30. With a
// `system_random` of 20 that is count 50, and the cycle ends at 120. The clock stands still during
// an attack.
void EnemyPouncer_WalkTrigger(CInstance* self, CInstance* other)
{
    if (!Game_Var(self, VAR_attack_on)) Game_Var(self, VAR_system_count) += Game_Global(VAR_slow_speed);
    if (EnemyGround_Reached(self, other, Game_Var(self, VAR_system_count),
                            Game_Var(self, VAR_system_random) + POUNCER_WALK_AT))
        EnemyGround_ChooseWalk(self);
}

// Ends the cycle. The clock restarts with a new delay whether or not an attack began, so a player
// out of reach at this moment gives the enemy another full cycle to wait.
void EnemyPouncer_AttackTrigger(CInstance* self, CInstance* other)
{
    if (Game_Var(self, VAR_system_count) < Game_Var(self, VAR_system_random) + POUNCER_CYCLE_END) return;
    const GameValue x = Game_X(self), y = Game_Y(self);
    const GameValue px = Player_X(), py = Player_Y();
    // The limits are exclusive: a player exactly 192 across or 64 up or down is out of reach.
    if (x - POUNCER_REACH_X < px && px < x + POUNCER_REACH_X && y - POUNCER_REACH_Y < py &&
        py < y + POUNCER_REACH_Y && !Game_Var(self, VAR_attack_on))
    {
        Game_Var(self, VAR_attack_on) = 1;
        Game_Var(self, VAR_attack_count) = 0;
    }
    // Since an attack begins with the clock at 0 and WalkTrigger then holds it, a full cycle
    // follows the attack.
    Game_Var(self, VAR_system_count) = 0;
    Game_Var(self, VAR_system_random) = EnemyGround_CycleDelay(self, other);
}

// Moves and corrects one direction at a time, dash before walk. The wall tests run even when no
// dash or walk is on, and each push is as long as the matching move, so a step into a wall is
// taken back.
void EnemyPouncer_Move(CInstance* self, CInstance* other, const EnemyPouncerMotion& motion)
{
    const GameValue dash = EnemyGround_Stride(self) * motion.dashStrides;
    // With a `move_speed` of 2 this is 10, against 4 for the walk. Both come straight from
    // `move_speed`, so slow motion does not change them.
    const GameValue dashReach = Game_Var(self, VAR_move_speed) * 4 + 2;
    if (motion.dashing && Game_Var(self, VAR_right_dash)) EnemyGround_MoveX(self, dash);
    EnemyGround_WallPush(self, other, 1, dashReach, dash);
    if (motion.dashing && Game_Var(self, VAR_left_dash)) EnemyGround_MoveX(self, -dash);
    EnemyGround_WallPush(self, other, -1, dashReach, dash);
    const GameValue walkReach = Game_Var(self, VAR_move_speed) + 2;
    PouncerWalk(self, other, VAR_right_move, 1, motion);
    EnemyGround_WallPush(self, other, 1, walkReach, EnemyGround_Stride(self));
    PouncerWalk(self, other, VAR_left_move, -1, motion);
    EnemyGround_WallPush(self, other, -1, walkReach, EnemyGround_Stride(self));
}

// Acts only while rising, which is a negative `gravity_C`, and leaves that speed alone. Sixteen
// passes of half a pixel limit the push to 8 pixels a step.
void EnemyPouncer_Ceiling(CInstance* self, CInstance* other)
{
    if (!(Game_Var(self, VAR_gravity_C) < 0) || !HeadInCeiling(self, other)) return;
    for (int pass = 0; pass < POUNCER_CEILING_PASSES && HeadInCeiling(self, other); ++pass)
        Game_SetBuiltin(self, BV_y, Game_Y(self) + POUNCER_CEILING_PUSH);
}

// `landing` may be null. It runs in each step that finds the feet in the floor, not just at
// touchdown, so it must tell for itself whether a leap has ended. It is called before the lift and
// sees the height still inside the floor.
void EnemyPouncer_Ground(CInstance* self, CInstance* other,
                         void (*landing)(CInstance* self, CInstance* other))
{
    if (!EnemyGround_FeetInFloor(self, other)) return;
    if (landing) landing(self, other);
    EnemyGround_LiftOutOfFloor(self, other);
}

// Belongs after the movement and the floor and ceiling corrections. Rounding clears the half
// pixels the ceiling push can leave, and the trail is recorded after it so the afterimages keep
// the settled position and facing.
void EnemyPouncer_Finish(CInstance* self, CInstance* other)
{
    Game_SetBuiltin(self, BV_y, Game_Call(self, other, FN_round, Game_Y(self)));
    Game_SetBuiltin(self, BV_image_xscale, Game_Var(self, VAR_dir));
    Boss_RecordAfterImages(self, other);
    PouncerWater(self, other);
}

// Afterimages go first so the body covers them. With `attackTrailOnly` just those entries showing
// the sprite in `attack` are drawn, so that variable must be set. A null `body` draws the standard
// one, and the graze check comes last in both cases.
void EnemyPouncer_Draw(CInstance* self, CInstance* other, bool attackTrailOnly,
                       void (*body)(CInstance* self, CInstance* other))
{
    if (Game_Script(psl_Script_frameout, self, other, POUNCER_HIDE_MARGIN, POUNCER_HIDE_MARGIN)) return;
    if (attackTrailOnly)
        EnemyLeaper_DrawAfterimages(self, other);
    else
        Boss_DrawAfterImages(self, other, POUNCER_AFTER_AGES);
    if (body)
        body(self, other);
    else
        Enemy_DrawBodyAndFlash(self, other, EnemySpriteCall::Extended);
    Game_Script(psl_Script_mp_sweeper, self, other, POUNCER_GRAZE);
}

// Gives back the trail arrays that Create made.
void EnemyPouncer_Destroy(CInstance* self)
{
    Boss_ReleaseAfterImages(self);
}
