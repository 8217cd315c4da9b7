// The gem that defeated enemies and broken crystals leave: it pops out, falls, bounces off
// walls, ceilings and floors (it never comes to rest), turns, is slowed in water, and once it
// is old enough flies to the player, who collects it into one of the seven gem counters. A
// gem that nobody takes blinks and goes. A gem found in something solid moves once to the
// first free place of a fixed search around it.
#include "game/runtime/Game_Runtime.h"
#include "game/shapes/GameConstants.h"
#include "game/shapes/SoundRequests.h"

namespace
{
constexpr int GEM_DEPTH = 400;
// The gem's reach: its corner points lie 5 pixels out on each axis.
constexpr int GEM_CORNER = 5;
// The push-out search: 25 probes, 4 pixels further out each, turning down, right, up, left.
constexpr int PUSH_OUT_PROBES = 25;
constexpr int PROBE_SPACING = 4;
constexpr int PROBE_TURN = 90;
// Collection by the player within 4 pixels.
constexpr int PICK_UP_RADIUS = 4;
// Gravity and the fall's cap.
constexpr double GEM_GRAVITY = 0.075;
constexpr double FALL_CAP = 6;
// A landing lifts the gem out of the floor in 12 passes of a pixel, throws it up again at
// 0.8 of its fall (1.2 to 3 pixels a step), keeps 0.8 of its roll and biases the roll by 0.2
// per open row of the 10 below its sides (5 and 6 pixels out).
constexpr int LIFT_PASSES = 12;
constexpr double BOUNCE_KEEP = 0.8;
constexpr double BOUNCE_SLOWEST = -1.2;
constexpr double BOUNCE_FASTEST = -3;
constexpr double ROLL_KEEP = 0.8;
constexpr int ROLL_ROWS = 10;
constexpr double ROLL_BIAS = 0.2;
// The roll is at least 0.3 and at most 1.75 either way.
constexpr double ROLL_FASTEST = 1.75;
constexpr double ROLL_SLOWEST = 0.3;
// The turn per step, in degrees: 2 in the air, 0.5 in water.
constexpr double TURN_AIR = 2;
constexpr double TURN_WATER = 0.5;
// The lifetime beyond the gem's own random extra: blinking after 200, gone after 300.
constexpr int BLINK_AGE = 200;
constexpr int END_AGE = 300;
// Attraction: past age 20, within 96 pixels; the flight aims 32 pixels above the player and
// speeds up by 0.5 a step to 10.
constexpr int ATTRACT_AGE = 20;
constexpr int ATTRACT_RADIUS = 96;
constexpr int AIM_ABOVE_PLAYER = 32;
constexpr double FLIGHT_ACCELERATION = 0.5;
constexpr double FLIGHT_TOP_SPEED = 10;
// The game's factor from radians to degrees for the flight's direction (not 180 / pi).
constexpr double FLIGHT_DEGREES = 57.324840764;
constexpr int HALF_TURN = 180;
// Water slows the roll by a tenth and caps the fall at 1.
constexpr double WATER_DRAG = 0.9;
constexpr double WATER_FALL_CAP = 1;
// The look: the gem sprite's frames are the kinds; the landing's white silhouette at half alpha.
constexpr int SPRITE_GEMS = 198;
constexpr double WHITE = 16777215;
constexpr double SILHOUETTE_ALPHA = 0.5;
constexpr int BLINK_PHASE = 90;
// The counter each kind raises.
constexpr GameVariable GEM_COUNTERS[] = {VAR_juel00, VAR_juel01, VAR_juel02, VAR_juel03,
                                         VAR_juel04, VAR_juel05, VAR_juel06};

struct Offset
{
    int dx, dy;
};
// Whether any of the points, offset from the gem, is solid; tested in order, stopping at the
// first solid one.
bool AnySolid(CInstance* self, CInstance* other, std::initializer_list<Offset> points)
{
    for (const Offset& p : points)
        if (Game_Script(psl_Script_TestCollision, self, other, Game_X(self) + p.dx, Game_Y(self) + p.dy))
            return true;
    return false;
}
bool Solid(CInstance* self, CInstance* other, const GameValue& x, const GameValue& y)
{
    return Game_Script(psl_Script_TestCollision, self, other, x, y).Bool();
}

// Whether the mask of an instance of the object meets the circle (precise, self left out).
bool Touches(CInstance* self, CInstance* other, int radius, GameObject object)
{
    return Game_Call(self, other, FN_collision_circle, Game_X(self), Game_Y(self), radius,
                     Game_Object(object), 1, 1) != TARGET_NOONE;
}

// The bounce sound, asked for only while the gem's box lies wholly inside the view, whose
// corner the HUD records. A room without the HUD reads that corner as (0, 0): the gem raises
// no error for it.
void BounceSound(CInstance* self)
{
    const GameValue left = Game_FirstVarOr(OBJ_gauge, VAR_xx, 0);
    const GameValue top = Game_FirstVarOr(OBJ_gauge, VAR_yy, 0);
    if (Game_Builtin(self, BV_bbox_left) > left &&
        Game_Builtin(self, BV_bbox_right) < left + GAME_VIEW_WIDTH && Game_Builtin(self, BV_bbox_top) > top &&
        Game_Builtin(self, BV_bbox_bottom) < top + GAME_VIEW_HEIGHT)
        Game_RequestSound(VAR_loop_audio_1004);
}

// Once a corner point is solid, the gem moves to the first free probe around where it
// stood; the probe point itself stands in for the upper-left corner. With none free it stays
// at the last probe and searches again next step.
void PushOut(CInstance* self, CInstance* other)
{
    const GameValue x0 = Game_X(self), y0 = Game_Y(self);
    if (!AnySolid(self, other,
                  {{-GEM_CORNER, -GEM_CORNER},
                   {GEM_CORNER, -GEM_CORNER},
                   {-GEM_CORNER, GEM_CORNER},
                   {GEM_CORNER, GEM_CORNER}}))
        return;
    for (int i = 0; i < PUSH_OUT_PROBES; ++i)
    {
        const int turn = i * PROBE_TURN;
        const int reach = i * PROBE_SPACING;
        Game_SetBuiltin(self, BV_x, x0 + Game_Script(psl_Script_sin360, self, other, turn) * reach);
        Game_SetBuiltin(self, BV_y, y0 + Game_Script(psl_Script_cos360, self, other, turn) * reach);
        if (!AnySolid(
                self, other,
                {{0, 0}, {GEM_CORNER, -GEM_CORNER}, {-GEM_CORNER, GEM_CORNER}, {GEM_CORNER, GEM_CORNER}}))
        {
            Game_Var(self, VAR_kabe_out) = 1;
            return;
        }
    }
}

// Touching the player collects the gem: its kind's counter rises (other kinds raise none),
// the pick-up sound is asked for and the gem goes after this step.
void PickUp(CInstance* self, CInstance* other)
{
    if (!Touches(self, other, PICK_UP_RADIUS, OBJ_player)) return;
    for (int kind = 0; kind < static_cast<int>(std::size(GEM_COUNTERS)); ++kind)
        if (Game_Var(self, VAR_juel_number) == kind) Game_Global(GEM_COUNTERS[kind]) += 1;
    Game_RequestSound(VAR_loop_audio_804);
    Game_Call(self, other, FN_instance_destroy);
}

// The landing: out of the floor, thrown up again, slowed, and rolled toward an open side.
void Land(CInstance* self, CInstance* other)
{
    const std::initializer_list<Offset> below = {{0, GEM_CORNER}, {1, GEM_CORNER}, {-1, GEM_CORNER}};
    for (int pass = 0; pass < LIFT_PASSES; ++pass)
        if (AnySolid(self, other, below)) Game_SetBuiltin(self, BV_y, Game_Y(self) - 1);
    GameValue& fall = Game_Var(self, VAR_gravity_C);
    fall = (GameValue(0) - fall) * BOUNCE_KEEP;
    if (fall > BOUNCE_SLOWEST) fall = BOUNCE_SLOWEST;
    if (fall < BOUNCE_FASTEST) fall = BOUNCE_FASTEST;
    BounceSound(self);
    Game_Var(self, VAR_bound) = 1;
    GameValue& roll = Game_Var(self, VAR_velocity_X);
    roll = roll * ROLL_KEEP;
    int right = 0, left = 0;
    for (int i = 0; i < ROLL_ROWS; ++i)
    {
        const GameValue y = Game_Y(self) + i;
        if (!Solid(self, other, Game_X(self) + GEM_CORNER, y) &&
            !Solid(self, other, Game_X(self) + GEM_CORNER + 1, y))
            ++right;
        if (!Solid(self, other, Game_X(self) - GEM_CORNER, y) &&
            !Solid(self, other, Game_X(self) - GEM_CORNER - 1, y))
            ++left;
    }
    Game_Var(self, VAR_velocity_X) += GameValue(right - left) * ROLL_BIAS;
}

// Gravity, the roll against walls, ceilings and floors, the limits of the roll, the turn,
// the flash at the top of a hop, and the lifetime.
void FreeMotion(CInstance* self, CInstance* other)
{
    const GameValue slow = Game_Global(VAR_slow_speed);
    Game_Var(self, VAR_gravity_C) += GameValue(GEM_GRAVITY) * slow;
    if (Game_Var(self, VAR_gravity_C) > FALL_CAP) Game_Var(self, VAR_gravity_C) = FALL_CAP;

    Game_SetBuiltin(self, BV_x, Game_X(self) + Game_Var(self, VAR_velocity_X) * slow);
    const int side = Game_Var(self, VAR_velocity_X) < 0 ? -GEM_CORNER : GEM_CORNER;
    if (AnySolid(self, other, {{side, 1}, {side, -1}, {side, 0}}))
    {
        Game_Var(self, VAR_velocity_X) = GameValue(0) - Game_Var(self, VAR_velocity_X);
        BounceSound(self);
    }

    Game_SetBuiltin(self, BV_y, Game_Y(self) + Game_Var(self, VAR_gravity_C) * slow);
    if (Game_Var(self, VAR_gravity_C) <= 0 &&
        AnySolid(self, other, {{0, -GEM_CORNER}, {1, -GEM_CORNER}, {-1, -GEM_CORNER}}))
    {
        Game_Var(self, VAR_gravity_C) = GameValue(0) - Game_Var(self, VAR_gravity_C);
        BounceSound(self);
    }
    if (Game_Var(self, VAR_gravity_C) > 0 &&
        AnySolid(self, other, {{0, GEM_CORNER}, {1, GEM_CORNER}, {-1, GEM_CORNER}}))
        Land(self, other);

    GameValue& roll = Game_Var(self, VAR_velocity_X);
    if (roll > ROLL_FASTEST) roll = ROLL_FASTEST;
    if (roll < -ROLL_FASTEST) roll = -ROLL_FASTEST;
    if (roll >= 0 && roll < ROLL_SLOWEST) roll = ROLL_SLOWEST;
    if (roll > -ROLL_SLOWEST && roll < 0) roll = -ROLL_SLOWEST;

    const double turn = Game_Var(self, VAR_in_water) ? TURN_WATER : TURN_AIR;
    if (Game_Var(self, VAR_velocity_X) < 0)
        Game_Var(self, VAR_angle) -= turn;
    else
        Game_Var(self, VAR_angle) += turn;

    if (Game_Var(self, VAR_gravity_C) < 0) Game_Var(self, VAR_top) = 1;
    if (Game_Var(self, VAR_gravity_C) > 0 && Game_Var(self, VAR_top) == 1)
    {
        Game_Var(self, VAR_top) = 0;
        Game_Var(self, VAR_bound) = 1;
    }

    if (Game_Var(self, VAR_count) > Game_Var(self, VAR_random_end) + BLINK_AGE) Game_Var(self, VAR_flash) = 1;
    if (Game_Var(self, VAR_flash) == 1) Game_Var(self, VAR_flash_count) += 1;
    if (Game_Var(self, VAR_count) > Game_Var(self, VAR_random_end) + END_AGE)
        Game_Call(self, other, FN_instance_destroy);
}

// The flight to a point, through walls, speeding up to its top speed.
void FlyTo(CInstance* self, CInstance* other, const GameValue& aimX, const GameValue& aimY)
{
    const GameValue dir =
        Game_Call(self, other, FN_arctan2, Game_X(self) - aimX, Game_Y(self) - aimY) * FLIGHT_DEGREES;
    GameValue& speed = Game_Var(self, VAR_move_speed);
    if (speed < FLIGHT_TOP_SPEED) speed += FLIGHT_ACCELERATION;
    const GameValue step = Game_Var(self, VAR_move_speed) * Game_Global(VAR_slow_speed);
    Game_SetBuiltin(self, BV_x,
                    Game_X(self) + Game_Script(psl_Script_sin360, self, other, dir + HALF_TURN) * step);
    Game_SetBuiltin(self, BV_y,
                    Game_Y(self) + Game_Script(psl_Script_cos360, self, other, dir + HALF_TURN) * step);
}

// Whether the gem is drawn to the object, its flag set once the gem is old enough and near;
// never let go.
bool DrawnTo(CInstance* self, CInstance* other, GameVariable flag, GameObject target)
{
    if (Game_Var(self, flag) == 0 && Game_Var(self, VAR_count) > ATTRACT_AGE &&
        Touches(self, other, ATTRACT_RADIUS, target))
        Game_Var(self, flag) = 1;
    return Game_Var(self, flag) == 1;
}

// Drawn to the player, to a point above it.
void AttractToPlayer(CInstance* self, CInstance* other)
{
    if (!DrawnTo(self, other, VAR_suction, OBJ_player)) return;
    const int32_t player = Game_Object(OBJ_player);
    FlyTo(self, other, Game_BuiltinOf(player, BV_x), Game_BuiltinOf(player, BV_y) - AIM_ABOVE_PLAYER);
}

// Drawn to the stage-2 story character the same way, to its own position.
void AttractToStoryCharacter(CInstance* self, CInstance* other)
{
    if (!DrawnTo(self, other, VAR_suction2, OBJ_tesvi_stage02_ivent)) return;
    const int32_t character = Game_Object(OBJ_tesvi_stage02_ivent);
    FlyTo(self, other, Game_BuiltinOf(character, BV_x), Game_BuiltinOf(character, BV_y));
}

// Water of either kind under the gem's origin slows its roll and caps its fall; inside both
// it is slowed twice.
void Water(CInstance* self, CInstance* other)
{
    Game_Var(self, VAR_in_water) = 0;
    for (GameObject water : {OBJ_water_ob, OBJ_water_dummy})
    {
        if (!Game_Exists(self, other, water)) continue;
        if (Game_Call(self, other, FN_collision_point, Game_X(self), Game_Y(self), Game_Object(water), 1,
                      0) == TARGET_NOONE)
            continue;
        Game_Var(self, VAR_velocity_X) = Game_Var(self, VAR_velocity_X) * WATER_DRAG;
        if (Game_Var(self, VAR_gravity_C) > WATER_FALL_CAP) Game_Var(self, VAR_gravity_C) = WATER_FALL_CAP;
        Game_Var(self, VAR_in_water) = 1;
    }
}
} // namespace

void psl_Object_juel_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Var(self, VAR_collision_Tiles) = Game_Call(self, other, FN_layer_tilemap_get_id, "collision_map");
    for (GameVariable var : {VAR_juel_number, VAR_kabe_out, VAR_angle, VAR_count, VAR_bound, VAR_top})
        Game_Var(self, var) = 0;
    Game_Var(self, VAR_gravity_C) = Game_Call(self, other, FN_random_range, -2, -1);
    Game_Var(self, VAR_velocity_X) = Game_Call(self, other, FN_random_range, -1, 1);
    Game_SetBuiltin(self, BV_image_speed, 0);
    for (GameVariable var : {VAR_suction, VAR_suction2, VAR_flash, VAR_flash_count})
        Game_Var(self, var) = 0;
    Game_Var(self, VAR_random_end) = Game_Call(self, other, FN_random_range, 0, 60);
    Game_Var(self, VAR_move_speed) = 0;
    Game_Var(self, VAR_in_water) = 0;
}

GAME_PRECREATE_INHERITED(juel)

// Paused, nothing happens; with time stopped only the push-out and the pick-up run. A
// collected or expired gem still finishes its step.
void psl_Object_juel_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Script(psl_Script_pause_code, self, other)) return;
    Game_SetBuiltin(self, BV_depth, GEM_DEPTH);
    if (Game_Var(self, VAR_kabe_out) == 0) PushOut(self, other);
    PickUp(self, other);
    if (Game_Script(psl_Script_theworld, self, other)) return;
    Game_Var(self, VAR_count) += GameValue(1) * Game_Global(VAR_slow_speed);
    Game_Var(self, VAR_bound) = 0;
    Game_SetBuiltin(self, BV_image_angle, Game_Var(self, VAR_angle));
    Game_SetBuiltin(self, BV_image_index, Game_Var(self, VAR_juel_number));
    if (Game_Var(self, VAR_suction) == 0) FreeMotion(self, other);
    if (Game_Var(self, VAR_suction2) == 0) AttractToPlayer(self, other);
    if (Game_Exists(self, other, OBJ_tesvi_stage02_ivent) && Game_Var(self, VAR_suction) == 0)
        AttractToStoryCharacter(self, other);
    Water(self, other);
}

// The gem's kind from the gem sprite, blinking (visible one frame in four) before its end,
// with a white silhouette in a step that landed or topped a hop. Also while paused.
void psl_Object_juel_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    GameValue alpha = 1;
    if (Game_Var(self, VAR_flash) == 1)
    {
        alpha = Game_Script(psl_Script_sin360, self, other, Game_Var(self, VAR_flash_count) * BLINK_PHASE);
        Game_Call(self, other, FN_draw_set_alpha, alpha);
    }
    Game_Call(self, other, FN_draw_sprite_ext, SPRITE_GEMS, Game_Builtin(self, BV_image_index), Game_X(self),
              Game_Y(self), Game_Builtin(self, BV_image_xscale), Game_Builtin(self, BV_image_yscale),
              Game_Builtin(self, BV_image_angle), WHITE, alpha);
    if (Game_Var(self, VAR_bound) == 1)
    {
        Game_Call(self, other, FN_draw_set_alpha, SILHOUETTE_ALPHA);
        Game_Call(self, other, FN_gpu_set_fog, 1, WHITE, 0, 1);
        Game_Call(self, other, FN_draw_self);
        Game_Call(self, other, FN_gpu_set_fog, 0, WHITE, 0, 0);
    }
    Game_Call(self, other, FN_draw_set_alpha, 1);
}
