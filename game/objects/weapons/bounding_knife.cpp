// The bouncing knife: it flies straight at 10 pixels a step, mirrors off walls that carry front
// tiles and off the view's edges, flashes at each reflection and, after its seventh (or any
// once it has lived 90 steps), falls out of play. In stopped time it stands still and spreads
// from the other bouncing knives it overlaps.
#include <cmath>

#include "game/objects/weapons/BoundingKnife.h"
#include "game/runtime/Game_StartValues.h"
#include "game/shapes/GameConstants.h"
#include "game/shapes/HaltedThrower.h"
#include "game/shapes/SoundRequests.h"
#include "game/shapes/WaterSurface.h"

namespace
{
// The flight sound, restarted at the start of every leg.
constexpr int BOUNCING_FLIGHT_SOUND = 190;
// A flight step is this many sub-steps of `move_speed` pixels.
constexpr int BOUNCING_SUB_STEPS = 10;
// The wall probe lies this far ahead; the back-off tries at most this many moves.
constexpr int BOUNCING_PROBE_AHEAD = 5;
constexpr int BOUNCING_BACK_OFF = 10;
// The side points lie this far either side of the heading; the surface scan runs this many
// points along the heading from this start.
constexpr int BOUNCING_SIDE = 10;
constexpr int BOUNCING_SCAN_FROM = -20;
constexpr int BOUNCING_SCAN_TO = 20;
// The reflections before the fall, and the steps after which any reflection starts it.
constexpr int BOUNCING_REFLECTIONS = 7;
constexpr int BOUNCING_LIFETIME = 90;
// The fall starts at this many times `move_speed` along the last heading.
constexpr int BOUNCING_FALL_START = 3;
// The flash shows frames 1, 2 and 3 from these counts and ends at the last.
constexpr int BOUNCING_FLASH_FRAME_1 = 1;
constexpr int BOUNCING_FLASH_FRAME_2 = 3;
constexpr int BOUNCING_FLASH_FRAME_3 = 5;
constexpr int BOUNCING_FLASH_END = 7;
// The depth the knife flies at once it runs.
constexpr int BOUNCING_DEPTH = 110;
// The overlap box of two bouncing knives; their push lives in `x_velos`, `y_velos`.
constexpr ThrowerSpreadBox THROWER_SPREAD_BOUNCING = {14, 1.5, true, VAR_x_velos, VAR_y_velos};
// The drawn knife points back along the heading.
constexpr int BOUNCING_BACKWARD = 180;
// The view edges' surfaces: right, left, bottom, top.
constexpr int BOUNCING_SURFACE_RIGHT = 270;
constexpr int BOUNCING_SURFACE_LEFT = 90;
constexpr int BOUNCING_SURFACE_BOTTOM = 0;
constexpr int BOUNCING_SURFACE_TOP = 180;

GameValue BouncingSpin(CInstance* self, CInstance* other)
{
    return Game_Call(self, other, FN_random_range, 7, 13);
}
GameValue BouncingFrontMap(CInstance* self, CInstance* other)
{
    return Game_Call(self, other, FN_layer_tilemap_get_id, "tile_map1_front");
}

constexpr GameStartKind COMPUTED = GameStartKind::Computed;
// clang-format off
constexpr GameStartValue BOUNCING_START_VALUES[] = {
    {VAR_set_dir, 0}, {VAR_move_speed, 1}, {VAR_x_velo, 0}, {VAR_x_velos, 0}, {VAR_y_velos, 0},
    {VAR_gravity_C, 0}, {VAR_bound, 0}, {VAR_bound_anim_count, 0}, {VAR_bound_count, 0},
    {VAR_second_angle, 0}, {VAR_second_rot, 0, COMPUTED, BouncingSpin}, {VAR_life, 0}, {VAR_bound_on, 0},
    {VAR_bound_end, 0}, {VAR_bound_end_count, 0}, {VAR_sound, 0},
    {VAR_start_x, 0, COMPUTED, Game_StartX}, {VAR_start_y, 0, COMPUTED, Game_StartY},
    {VAR_temp_x, 0, COMPUTED, Game_StartX}, {VAR_temp_y, 0, COMPUTED, Game_StartY},
    {VAR_collision_Tiles, 0, COMPUTED, Game_StartCollisionMap},
    {VAR_collision_Tiles2, 0, COMPUTED, BouncingFrontMap}, {VAR_watar_in, 0},
    {VAR_collision_interval, 0}, {VAR_interval_count, 0}, {VAR_collision_interval2, 0},
    {VAR_interval_count2, 0},
};
// clang-format on

void BouncingMoveBy(CInstance* self, const GameValue& dx, const GameValue& dy)
{
    Game_SetBuiltin(self, BV_x, Game_X(self) + dx);
    Game_SetBuiltin(self, BV_y, Game_Y(self) + dy);
}

// The drawn angle: backward along the heading, with the fall's spin.
void BouncingFaceHeading(CInstance* self)
{
    Game_SetBuiltin(self, BV_image_angle,
                    Game_Var(self, VAR_set_dir) + BOUNCING_BACKWARD + Game_Var(self, VAR_second_angle));
}

// The heading mirrored about a surface of direction s.
void BouncingMirror(CInstance* self, const GameValue& s)
{
    GameValue& heading = Game_Var(self, VAR_set_dir);
    heading = s - ((heading + BOUNCING_BACKWARD) - s);
    Game_Var(self, VAR_bound_on) = 1;
}

// Whether the point `distance` pixels ahead along the heading is solid.
bool BouncingSolidAhead(CInstance* self, CInstance* other, int distance)
{
    const GameValue heading = Game_Var(self, VAR_set_dir);
    return Bouncing_Solid(self, other, Game_X(self) + Game_Sin360(self, other, heading) * distance,
                          Game_Y(self) + Game_Cos360(self, other, heading) * distance);
}

// A wall with a front tile under the knife: back off until the way ahead is free, find the
// wall's surface from the furthest free points either side, and mirror the heading about it.
void BouncingWall(CInstance* self, CInstance* other)
{
    if (!Game_Call(self, other, FN_tilemap_get_at_pixel, Game_Var(self, VAR_collision_Tiles2), Game_X(self),
                   Game_Y(self))
             .Bool())
        return;
    if (!BouncingSolidAhead(self, other, BOUNCING_PROBE_AHEAD)) return;
    const GameValue slow = Game_Global(VAR_slow_speed);
    for (int i = 0; i < BOUNCING_BACK_OFF; ++i)
    {
        if (!BouncingSolidAhead(self, other, BOUNCING_PROBE_AHEAD)) break;
        const GameValue heading = Game_Var(self, VAR_set_dir);
        const GameValue step = Game_Var(self, VAR_move_speed) * slow;
        BouncingMoveBy(self, -(Game_Sin360(self, other, heading) * step),
                       -(Game_Cos360(self, other, heading) * step));
    }
    const GameValue heading = Game_Var(self, VAR_set_dir);
    const GameValue x = Game_X(self);
    const GameValue y = Game_Y(self);
    const GameValue p1x = x + Game_Sin360(self, other, heading + 90) * BOUNCING_SIDE;
    const GameValue p1y = y + Game_Cos360(self, other, heading + 90) * BOUNCING_SIDE;
    const GameValue p2x = x + Game_Sin360(self, other, heading - 90) * BOUNCING_SIDE;
    const GameValue p2y = y + Game_Cos360(self, other, heading - 90) * BOUNCING_SIDE;
    GameValue q1x = p1x, q1y = p1y, q2x = p2x, q2y = p2y;
    const GameValue ux = Game_Sin360(self, other, heading);
    const GameValue uy = Game_Cos360(self, other, heading);
    for (int i = BOUNCING_SCAN_FROM; i < BOUNCING_SCAN_TO; ++i)
    {
        const GameValue ax = p1x + GameValue(i) * ux, ay = p1y + GameValue(i) * uy;
        if (!Bouncing_Solid(self, other, ax, ay))
        {
            q1x = ax;
            q1y = ay;
        }
        const GameValue bx = p2x + GameValue(i) * ux, by = p2y + GameValue(i) * uy;
        if (!Bouncing_Solid(self, other, bx, by))
        {
            q2x = bx;
            q2y = by;
        }
    }
    Game_Var(self, VAR_temp_x) = x;
    Game_Var(self, VAR_temp_y) = y;
    BouncingMirror(self, Game_Call(self, other, FN_point_direction, q1x, q1y, q2x, q2y));
}

// A coordinate past an edge; one that is not a number lies past every edge.
bool BouncingBeyondHigh(const GameValue& at, const GameValue& edge)
{
    return std::isnan(at.Real()) || at > edge;
}
bool BouncingBeyondLow(const GameValue& at, const GameValue& edge)
{
    return std::isnan(at.Real()) || at < edge;
}

// The view's edges, in the order right, left, bottom, top, each with the heading the one
// before left: a knife past an edge it heads toward is put on it and mirrored.
void BouncingEdges(CInstance* self, CInstance* other)
{
    const GameValue left = Game_FirstVarOr(OBJ_gauge, VAR_xx, 0);
    const GameValue top = Game_FirstVarOr(OBJ_gauge, VAR_yy, 0);
    auto reflect = [&](GameBuiltinVariable axis, const GameValue& edge, int surface)
    {
        Game_SetBuiltin(self, axis, edge);
        BouncingMirror(self, surface);
        Game_Var(self, VAR_temp_x) = Game_X(self);
        Game_Var(self, VAR_temp_y) = Game_Y(self);
    };
    auto across = [&] { return Game_Sin360(self, other, Game_Var(self, VAR_set_dir)); };
    auto down = [&] { return Game_Cos360(self, other, Game_Var(self, VAR_set_dir)); };
    const GameValue right = left + GAME_VIEW_WIDTH;
    const GameValue bottom = top + GAME_VIEW_HEIGHT;
    if (across() > 0 && BouncingBeyondHigh(Game_X(self), right)) reflect(BV_x, right, BOUNCING_SURFACE_RIGHT);
    if (across() < 0 && BouncingBeyondLow(Game_X(self), left)) reflect(BV_x, left, BOUNCING_SURFACE_LEFT);
    if (down() > 0 && BouncingBeyondHigh(Game_Y(self), bottom))
        reflect(BV_y, bottom, BOUNCING_SURFACE_BOTTOM);
    if (down() < 0 && BouncingBeyondLow(Game_Y(self), top)) reflect(BV_y, top, BOUNCING_SURFACE_TOP);
}

// One flight step: ten sub-steps of moving and testing; a reflection stops the moving, puts
// the knife back where the step began and starts the flash (and, the last time, the fall).
void BouncingFlight(CInstance* self, CInstance* other)
{
    GameValue& sound = Game_Var(self, VAR_sound);
    if (sound == 0)
    {
        Game_Call(self, other, FN_audio_stop_sound, BOUNCING_FLIGHT_SOUND);
        Game_Sound(self, other, BOUNCING_FLIGHT_SOUND);
        Game_Var(self, VAR_sound) = 1;
    }
    const GameValue ox = Game_X(self);
    const GameValue oy = Game_Y(self);
    const GameValue slow = Game_Global(VAR_slow_speed);
    for (int i = 0; i < BOUNCING_SUB_STEPS; ++i)
    {
        if (Game_Var(self, VAR_bound_on) == 0)
        {
            const GameValue heading = Game_Var(self, VAR_set_dir);
            const GameValue step = Game_Var(self, VAR_move_speed) * slow;
            BouncingMoveBy(self, Game_Sin360(self, other, heading) * step,
                           Game_Cos360(self, other, heading) * step);
        }
        BouncingWall(self, other);
        BouncingEdges(self, other);
    }
    if (Game_Var(self, VAR_bound_on) != 1) return;
    Game_RequestSound(VAR_loop_audio_1045);
    Game_SetBuiltin(self, BV_x, ox);
    Game_SetBuiltin(self, BV_y, oy);
    Game_Var(self, VAR_bound_count) += 1;
    Game_Var(self, VAR_bound) = 1;
    if (Game_Var(self, VAR_bound_count) >= BOUNCING_REFLECTIONS) Game_Var(self, VAR_bound_end) = 1;
    if (Game_Var(self, VAR_bound_end_count) >= BOUNCING_LIFETIME) Game_Var(self, VAR_bound_end) = 1;
    if (Game_Var(self, VAR_bound_end) == 1)
    {
        const GameValue heading = Game_Var(self, VAR_set_dir);
        const GameValue start = Game_Var(self, VAR_move_speed) * BOUNCING_FALL_START;
        Game_Var(self, VAR_x_velo) = Game_Sin360(self, other, heading) * start;
        Game_Var(self, VAR_gravity_C) = Game_Cos360(self, other, heading) * start;
    }
    Game_Var(self, VAR_bound_on) = 0;
}

// The reflection flash: frames 1, 2 and 3, then flight again from the reflection point.
void BouncingFlash(CInstance* self)
{
    GameValue& count = Game_Var(self, VAR_bound_anim_count);
    count += Game_Global(VAR_slow_speed);
    if (count == BOUNCING_FLASH_FRAME_1)
    {
        Game_SetBuiltin(self, BV_image_index, 1);
        Game_SetBuiltin(self, BV_image_angle, 0);
    }
    if (count == BOUNCING_FLASH_FRAME_2) Game_SetBuiltin(self, BV_image_index, 2);
    if (count == BOUNCING_FLASH_FRAME_3) Game_SetBuiltin(self, BV_image_index, 3);
    if (count >= BOUNCING_FLASH_END)
    {
        Game_SetBuiltin(self, BV_image_index, 0);
        Game_Var(self, VAR_bound_anim_count) = 0;
        Game_Var(self, VAR_bound) = 0;
        BouncingFaceHeading(self);
        Game_Var(self, VAR_start_x) = Game_Var(self, VAR_temp_x);
        Game_Var(self, VAR_start_y) = Game_Var(self, VAR_temp_y);
        Game_Var(self, VAR_sound) = 0;
    }
}
} // namespace

void psl_Object_bounding_knife_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetStartValues(self, other, BOUNCING_START_VALUES);
}

GAME_PRECREATE_INHERITED(bounding_knife)

void psl_Object_bounding_knife_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Script(psl_Script_pause_code, self, other)) return;
    if (Game_Exists(self, other, OBJ_player) && Game_ThrowerTimeStopped())
        Game_ThrowerSpread(self, other, OBJ_bounding_knife, THROWER_SPREAD_BOUNCING);
    if (Game_Script(psl_Script_theworld, self, other))
    {
        if (Game_Var(self, VAR_bound) == 0) BouncingFaceHeading(self);
        return;
    }
    Game_SetBuiltin(self, BV_depth, BOUNCING_DEPTH);
    Game_SetBuiltin(self, BV_image_speed, 0);
    if (Game_Var(self, VAR_bound) == 1)
        BouncingFlash(self);
    else
    {
        Game_Var(self, VAR_start_x) = Game_Var(self, VAR_temp_x);
        Game_Var(self, VAR_start_y) = Game_Var(self, VAR_temp_y);
        Game_SetBuiltin(self, BV_image_index, 0);
        BouncingFaceHeading(self);
        if (Game_Var(self, VAR_bound_end) == 1)
            Bouncing_FallStep(self, other);
        else
            BouncingFlight(self, other);
    }
    if (Game_Var(self, VAR_life) < BOUNCING_LAST_HITS) Bouncing_Sweeps(self, other);
    Game_Var(self, VAR_bound_end_count) += Game_Global(VAR_slow_speed);
    Game_KnifeWaterEntry(self, other);
}
