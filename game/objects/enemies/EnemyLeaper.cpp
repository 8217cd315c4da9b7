// The leaping ground enemies' Create, Step, Draw and Destroy.
#include "game/objects/enemies/EnemyLeaper.h"

#include <cmath>

#include "game/objects/enemies/EnemyGround.h"
#include "game/shapes/BossFrame.h"
#include "game/shapes/EnemyFrame.h"
#include "game/shapes/SoundRequests.h"
#include "game/shapes/WaterSurface.h"
#include "game/shapes/PlayerPosition.h"

namespace
{
constexpr EnemyFrame LEAPER_FRAME = {};

// After `gravity_P` and the three looks.
constexpr GameStartValue LEAPER_LEAP_VALUES[] = {
    {VAR_attack_on, 0},
    {VAR_attack_count, 0},
    {VAR_left_dash, 0},
    {VAR_right_dash, 0},
    {VAR_afterarray_index, 0, GameStartKind::Array},
    {VAR_afterarray_image, 0, GameStartKind::Array},
    {VAR_afterarray_x, 0, GameStartKind::Array},
    {VAR_afterarray_y, 0, GameStartKind::Array},
    {VAR_afterarray_xscale, 0, GameStartKind::Array},
    {VAR_watar_in, 0},
};
// The afterimages: the entries drawn, oldest first, and their alphas.
struct LeaperAfterimage
{
    int entry;
    double alpha;
};
constexpr LeaperAfterimage LEAPER_AFTERIMAGES[] = {{15, 0.25}, {10, 0.5}, {5, 0.75}};
constexpr int LEAPER_WHITE = 16777215;
constexpr int LEAPER_HIDE_MARGIN = 128;

// The walk is chosen this far into the cycle, and the cycle ends this far.
constexpr int LEAPER_WALK_AT = 30;
constexpr int LEAPER_CYCLE_END = 100;
// The player is in leaping reach within these distances across and up or down.
constexpr int LEAPER_REACH_X = 192;
constexpr int LEAPER_REACH_Y = 64;
// It crouches until this count and takes off at it; it faces the player at the first count.
constexpr int LEAPER_TAKE_OFF_AT = 15;
constexpr int LEAPER_FACE_AT = 1;
// The leap's frames.
constexpr int LEAPER_CROUCH_FRAME = 0;
constexpr int LEAPER_RISE_FRAME = 1;
constexpr int LEAPER_FALL_FRAME = 2;
constexpr int LEAPER_LANDING_SOUND = 2;
// The dash's wall probe sits this many strides (and 2 pixels) above the feet, for every leaper.
constexpr int LEAPER_DASH_PROBE_STRIDES = 4;
// A ceiling pushes it down half a pixel at a time, at most this many times a step.
constexpr int LEAPER_CEILING_PASSES = 16;
constexpr double LEAPER_CEILING_PUSH = 0.5;
// The splash lands within these of its place across and below the surface.
constexpr int LEAPER_SPLASH_SPREAD = 16;
constexpr int LEAPER_SPLASH_DEPTH = 16;

// At the cycle's end the clock restarts, and with the player in reach a leap begins.
void EndOfCycle(CInstance* self, CInstance* other)
{
    GameValue& clock = Game_Var(self, VAR_system_count);
    if (!(clock >= Game_Var(self, VAR_system_random) + LEAPER_CYCLE_END)) return;
    const GameValue x = Game_X(self);
    const GameValue y = Game_Y(self);
    const GameValue px = Player_X();
    const GameValue py = Player_Y();
    if (px > x - LEAPER_REACH_X && px < x + LEAPER_REACH_X && py > y - LEAPER_REACH_Y && py < y + LEAPER_REACH_Y &&
        Game_Var(self, VAR_attack_on) == 0)
    {
        Game_Var(self, VAR_attack_on) = 1;
        Game_Var(self, VAR_attack_count) = 0;
    }
    clock = 0;
    Game_Var(self, VAR_system_random) = EnemyGround_CycleDelay(self, other);
}

// The crouch, then the take-off into a dash toward the facing.
void Leap(CInstance* self, CInstance* other, const EnemyLeaper& leaper)
{
    if (Game_Var(self, VAR_attack_on) != 1) return;
    GameValue& count = Game_Var(self, VAR_attack_count);
    count += Game_Global(VAR_slow_speed);
    if (EnemyGround_Reached(self, other, count, LEAPER_FACE_AT)) EnemyGround_FacePlayer(self);
    Game_SetBuiltin(self, BV_sprite_index, Game_Var(self, VAR_attack));
    if (count < LEAPER_TAKE_OFF_AT) Game_SetBuiltin(self, BV_image_index, LEAPER_CROUCH_FRAME);
    const bool takeOff = EnemyGround_Reached(self, other, count, LEAPER_TAKE_OFF_AT);
    if (takeOff)
    {
        Game_Var(self, VAR_gravity_C) = leaper.takeOff;
        Game_Var(self, Game_Var(self, VAR_dir) == 1 ? VAR_left_dash : VAR_right_dash) = 1;
    }
    if (count >= LEAPER_TAKE_OFF_AT)
        Game_SetBuiltin(self, BV_image_index, Game_Var(self, VAR_gravity_C) < 0 ? LEAPER_RISE_FRAME : LEAPER_FALL_FRAME);
    if (takeOff && leaper.takeOffSound >= 0) Game_Sound(self, other, leaper.takeOffSound);
}

// The dash, and its wall tests every step, dashing or not.
void Dash(CInstance* self, CInstance* other, const EnemyLeaper& leaper)
{
    const GameValue dash = EnemyGround_Stride(self) * leaper.dashStrides;
    const GameValue reach = Game_Var(self, VAR_move_speed) * LEAPER_DASH_PROBE_STRIDES + 2;
    if (Game_Var(self, VAR_right_dash)) EnemyGround_MoveX(self, dash);
    EnemyGround_WallPush(self, other, 1, reach, dash);
    if (Game_Var(self, VAR_left_dash)) EnemyGround_MoveX(self, GameValue(0) - dash);
    EnemyGround_WallPush(self, other, -1, reach, dash);
}

bool HeadInCeiling(CInstance* self, CInstance* other)
{
    const GameValue head = Game_Y(self) + (Game_Var(self, VAR_hotspot) - Game_Var(self, VAR_ysize) / 2);
    return EnemyGround_Solid(self, other, Game_X(self) - EnemyGround_HalfWidth(self), head) ||
           EnemyGround_Solid(self, other, Game_X(self) + EnemyGround_HalfWidth(self), head);
}

// Rising into a ceiling pushes it down out of it (its rise goes on).
void Ceiling(CInstance* self, CInstance* other)
{
    if (!(Game_Var(self, VAR_gravity_C) < 0) || !HeadInCeiling(self, other)) return;
    for (int pass = 0; pass < LEAPER_CEILING_PASSES; ++pass)
    {
        if (pass > 0 && !HeadInCeiling(self, other)) break;
        Game_SetBuiltin(self, BV_y, Game_Y(self) + LEAPER_CEILING_PUSH);
    }
}

// Standing in the floor: a leap past its take-off ends with the landing sound, and the floor
// lifts it out.
void Floor(CInstance* self, CInstance* other)
{
    if (!EnemyGround_FeetInFloor(self, other)) return;
    if (Game_Var(self, VAR_attack_on) == 1 && Game_Var(self, VAR_attack_count) > LEAPER_TAKE_OFF_AT)
    {
        Game_Var(self, VAR_attack_on) = 0;
        Game_Var(self, VAR_attack_count) = 0;
        Game_Var(self, VAR_left_dash) = 0;
        Game_Var(self, VAR_right_dash) = 0;
        Game_SetBuiltin(self, BV_sprite_index, Game_Var(self, VAR_stand));
        Game_Sound(self, other, LEAPER_LANDING_SOUND);
    }
    EnemyGround_LiftOutOfFloor(self, other);
}

// A splash at the enemy's place across, at the surface's height, and its sound asked for.
void Splash(CInstance* self, CInstance* other, const GameValue& surfaceY)
{
    const GameValue x = Game_X(self) + Game_Call(self, other, FN_random_range, -LEAPER_SPLASH_SPREAD, LEAPER_SPLASH_SPREAD);
    const GameValue y = surfaceY + Game_Call(self, other, FN_random_range, 0, LEAPER_SPLASH_DEPTH);
    Game_Make(self, other, x, y, 0, OBJ_mizusibuki_maker);
}

// Entering water splashes once; leaving clears the flag, with a splash of its own for a
// leaper that has one.
void Water(CInstance* self, CInstance* other, const EnemyLeaper& leaper)
{
    const GameValue found =
        Game_Call(self, other, FN_collision_rectangle, Game_Builtin(self, BV_bbox_left), Game_Builtin(self, BV_bbox_top),
                  Game_Builtin(self, BV_bbox_right), Game_Builtin(self, BV_bbox_bottom),
                  Game_Object(OBJ_water_ob), false, true);
    GameValue& inWater = Game_Var(self, VAR_watar_in);
    if (found != TARGET_NOONE)
    {
        if (inWater != 0) return;
        const int32_t water = Game_Target(found);
        Game_WaterStirInside(self, other, water, (Game_X(self) - Game_BuiltinOf(water, BV_x)) / 2, leaper.entryPush);
        Splash(self, other, Game_BuiltinOf(water, BV_y));
        inWater = 1;
        if (leaper.exitPush != 0) Game_Var(self, VAR_water_object) = Game_BuiltinOf(water, BV_object_index);
        Game_RequestSound(VAR_loop_audio_40);
        return;
    }
    if (leaper.exitPush == 0)
    {
        inWater = 0;
        return;
    }
    if (inWater != 1) return;
    // The water left is read through its object: the first instance's place, every
    // instance's surface.
    const int32_t water = Game_Var(self, VAR_water_object).Int();
    const GameValue surfaceY = Game_BuiltinOf(water, BV_y);
    Game_WaterStirInside(self, other, water, (Game_X(self) - Game_BuiltinOf(water, BV_x)) / 2, leaper.exitPush);
    Splash(self, other, surfaceY);
    Game_Var(self, VAR_watar_in) = 0;
    Game_RequestSound(VAR_loop_audio_40);
}
} // namespace

void EnemyLeaper_Create(CInstance* self, CInstance* other, const EnemyLeaper& leaper)
{
    EnemyGround_SetRecord(self, other, leaper.stats);
    EnemyLeaper_SetLeap(self, other, leaper);
}

void EnemyLeaper_SetLeap(CInstance* self, CInstance* other, const EnemyLeaper& leaper)
{
    Game_Var(self, VAR_gravity_P) = leaper.gravity;
    Game_Var(self, VAR_stand) = leaper.stand;
    Game_Var(self, VAR_run) = leaper.run;
    Game_Var(self, VAR_attack) = leaper.attack;
    Game_SetStartValues(self, other, LEAPER_LEAP_VALUES);
    if (leaper.exitPush != 0) Game_Var(self, VAR_water_object) = -1;
}

// Past the standard gates everything runs whether or not it has come into the view, but for
// the walk decision.
void EnemyLeaper_Step(CInstance* self, CInstance* other, const EnemyLeaper& leaper)
{
    if (!Enemy_StepFrame(self, other, LEAPER_FRAME)) return;
    EnemyLeaper_Act(self, other, leaper);
}

void EnemyLeaper_Act(CInstance* self, CInstance* other, const EnemyLeaper& leaper)
{
    EnemyGround_Pace(self, other, LEAPER_WALK_AT);
    EnemyLeaper_ActAfterPace(self, other, leaper);
}

void EnemyLeaper_ActAfterPace(CInstance* self, CInstance* other, const EnemyLeaper& leaper)
{
    EndOfCycle(self, other);
    Leap(self, other, leaper);
    Dash(self, other, leaper);
    EnemyGround_WalkBothWays(self, other);
    EnemyGround_Fall(self);
    Ceiling(self, other);
    Floor(self, other);
    Game_SetBuiltin(self, BV_y, Game_Call(self, other, FN_round, Game_Y(self)));
    Game_SetBuiltin(self, BV_image_xscale, Game_Var(self, VAR_dir));
    Boss_RecordAfterImages(self, other);
    Water(self, other, leaper);
}

void EnemyLeaper_Draw(CInstance* self, CInstance* other)
{
    if (Game_Script(psl_Script_frameout, self, other, LEAPER_HIDE_MARGIN, LEAPER_HIDE_MARGIN)) return;
    EnemyLeaper_DrawAfterimages(self, other);
    Enemy_DrawFrame(self, other, LEAPER_FRAME);
}

void EnemyLeaper_Destroy(CInstance* self)
{
    Boss_ReleaseAfterImages(self);
}

void EnemyLeaper_RecordTrail(CInstance* self, CInstance* other)
{
    Boss_RecordAfterImages(self, other);
}

void EnemyLeaper_Splashes(CInstance* self, CInstance* other, double entryPush, double exitPush)
{
    EnemyLeaper pushes{};
    pushes.entryPush = entryPush;
    pushes.exitPush = exitPush;
    Water(self, other, pushes);
}

void EnemyLeaper_DrawAfterimages(CInstance* self, CInstance* other)
{
    const GameValue& sprites = Game_Var(self, VAR_afterarray_index);
    const GameValue recorded = Game_Call(self, other, FN_array_length_1d, sprites);
    for (const LeaperAfterimage& image : LEAPER_AFTERIMAGES)
    {
        if (!(recorded > image.entry) || Game_Element(sprites, image.entry) != Game_Var(self, VAR_attack)) continue;
        Game_Call(self, other, FN_draw_sprite_ext, Game_Element(sprites, image.entry),
                  Game_Element(Game_Var(self, VAR_afterarray_image), image.entry),
                  Game_Element(Game_Var(self, VAR_afterarray_x), image.entry),
                  Game_Element(Game_Var(self, VAR_afterarray_y), image.entry),
                  Game_Element(Game_Var(self, VAR_afterarray_xscale), image.entry), 1, 0, LEAPER_WHITE,
                  image.alpha);
    }
}
