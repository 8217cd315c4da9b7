// A loose gem thrown out by the ending's scenery, the ending controller and a boss's defeat: one
// of seven kinds, turning as it goes, falling under its own gravity and hopping on the room's
// solid tiles for ever (every bounce leaves at 1.2 pixels a step or more), sliding off slopes,
// glancing off walls and ceilings and flashing white at each bounce and each hop's top. At depth
// 1000 or more it is background and touches nothing. When the winged boss orders a sweep, each
// gem waits its own delay, then glides in 30 steps into its kind's slot on the boss and is gone.
#include "game/runtime/Game_StartValues.h"
#include "game/shapes/BossStart.h"
#include "game/shapes/SoundRequests.h"
#include "game/shapes/Travel.h"
#include "game/shapes/WhiteCopy.h"

namespace
{
constexpr int GEM_SPRITE = 198;
// Speeds are in pixels a step and positive is down. With slow_speed at 1, a gem falling from rest
// reaches the cap of 6 after 80 steps (6 / 0.075), and a bounce at 1.2 takes 16 steps to top out.
constexpr double GEM_GRAVITY = 0.075;
constexpr double GEM_TOP_FALL = 6;
constexpr double GEM_BOUNCE = 0.8;
constexpr double GEM_LEAST_BOUNCE = 1.2;
constexpr double GEM_ENDING_MOST_BOUNCE = 3;
constexpr double GEM_BOUNCE_KEEPS = 0.98;
constexpr double GEM_SLOPE_PUSH = 0.2;
constexpr double GEM_ENDING_TOP_SPEED = 1.75;
constexpr double GEM_TURN = 2;
constexpr double GEM_BACKGROUND = 1000;
constexpr double GEM_HALF = 5;
constexpr int GEM_LIFTS = 12;
constexpr int GEM_SLOPE_ROWS = 10;
constexpr int GEM_PUSH_TRIES = 25;
constexpr double GEM_PUSH_STEP = 4;
constexpr double GEM_SWEEP_STEP = 3;
constexpr double GEM_SWEEP_END = 90;
// In this room a bounce is silent and capped at 3, and the drift is held within 1.75 either way.
// Elsewhere neither limit applies.
constexpr int GEM_ENDING_ROOM = 13;

// Up is negative, so the gem starts with a hop of 1 to 2 pixels a step.
GameValue GemKick(CInstance* self, CInstance* other)
{
    return Game_Call(self, other, FN_random_range, -2, -1);
}
// Gives a drift between -1 and 1 pixel a step. Its sign also sets the first turning direction.
GameValue GemDrift(CInstance* self, CInstance* other)
{
    return Game_Call(self, other, FN_random_range, -10, 10) * 0.1;
}
// The wait in steps before a gem answers the sweep; the spread keeps the gems from leaving
// together.
GameValue GemDelay(CInstance* self, CInstance* other)
{
    return Game_Call(self, other, FN_random_range, 0, 80);
}

constexpr GameStartValue GEM_START[] = {
    {VAR_collision_Tiles, 0, GameStartKind::Computed, Game_StartCollisionMap},
    {VAR_juel_number, 0},
    {VAR_kabe_out, 0},
    {VAR_angle, 0},
    {VAR_bound, 0},
    {VAR_top, 0},
    {VAR_gravity_C, 0, GameStartKind::Computed, GemKick},
    {VAR_velocity_X, 0, GameStartKind::Computed, GemDrift},
};
constexpr GameStartValue GEM_SWEEP_START[] = {
    {VAR_start_x, 0, GameStartKind::Computed, Game_StartX},
    {VAR_start_y, 0, GameStartKind::Computed, Game_StartY},
    {VAR_end_x, 0},
    {VAR_end_y, 0},
    {VAR_sweep, 0},
    {VAR_sweep_count, 0},
    {VAR_number, 0, GameStartKind::Computed, GemDelay},
};

bool Solid(CInstance* self, CInstance* other, const GameValue& x, const GameValue& y)
{
    return Game_Script(psl_Script_TestCollision, self, other, x, y).Bool();
}

// Three points at one height, tested in the order given and stopping at the first solid one.
bool AnySolid(CInstance* self, CInstance* other, const GameValue& x, const GameValue& y, double dx1, double dx2,
              double dx3, double dy)
{
    return Solid(self, other, x + dx1, y + dy) || Solid(self, other, x + dx2, y + dy) ||
           Solid(self, other, x + dx3, y + dy);
}

// Out of a wall: the start, then 4, 8, 12... pixels away going right, up, left, down, right...
// until the centre and three corners are free.
void GemPushOut(CInstance* self, CInstance* other, const GameValue& px, const GameValue& py)
{
    const GameValue x = Game_X(self), y = Game_Y(self);
    if (!(Solid(self, other, x - GEM_HALF, y - GEM_HALF) || Solid(self, other, x + GEM_HALF, y - GEM_HALF) ||
          Solid(self, other, x - GEM_HALF, y + GEM_HALF) || Solid(self, other, x + GEM_HALF, y + GEM_HALF)))
        return;
    // Try 0 stays in place but tests the centre instead of the upper-left corner, so a gem with
    // just that corner in a wall can pass without moving. If all 25 fail, the gem is left at the
    // last try, 24 * 4 = 96 pixels below its start, and searches again from there next step.
    for (int i = 0; i < GEM_PUSH_TRIES; ++i)
    {
        const GameValue nx = px + Game_Sin360(self, other, i * 90) * (i * GEM_PUSH_STEP);
        const GameValue ny = py + Game_Cos360(self, other, i * 90) * (i * GEM_PUSH_STEP);
        Game_SetBuiltin(self, BV_x, nx);
        Game_SetBuiltin(self, BV_y, ny);
        if (!Solid(self, other, nx, ny) && !Solid(self, other, nx + GEM_HALF, ny - GEM_HALF) &&
            !Solid(self, other, nx - GEM_HALF, ny + GEM_HALF) && !Solid(self, other, nx + GEM_HALF, ny + GEM_HALF))
        {
            // Ends the search for good: Step skips the push-out once this is set.
            Game_Var(self, VAR_kabe_out) = 1;
            return;
        }
    }
}

// Runs while the gem is falling with solid ground under it. The lift comes first because the slope
// rows further down are counted from the lifted position.
void GemBounce(CInstance* self, CInstance* other, bool endingRoom)
{
    GameValue& fall = Game_Var(self, VAR_gravity_C);
    // Rises a pixel per pass while one of the three points below is solid, so the passes left over
    // once it is clear do nothing.
    for (int i = 0; i < GEM_LIFTS; ++i)
        if (AnySolid(self, other, Game_X(self), Game_Y(self), 0, 1, -1, GEM_HALF))
            Game_SetBuiltin(self, BV_y, Game_Y(self) - 1);
    // The new speed is negative, so the limits read reversed. A fall of 1 gives -0.8 and is raised
    // to -1.2; a fall of 5 gives -4, which the ending room cuts to -3.
    fall = -fall * GEM_BOUNCE;
    if (fall > -GEM_LEAST_BOUNCE) fall = -GEM_LEAST_BOUNCE;
    if (endingRoom)
    {
        if (fall < -GEM_ENDING_MOST_BOUNCE) fall = -GEM_ENDING_MOST_BOUNCE;
    }
    else
        Game_RequestSound(VAR_loop_audio_1004);
    Game_Var(self, VAR_bound) = 1;
    GameValue& drift = Game_Var(self, VAR_velocity_X);
    drift = drift * GEM_BOUNCE_KEEPS;
    // On a slope it is pushed toward the lower side.
    const GameValue x = Game_X(self), y = Game_Y(self);
    int right = 0, left = 0;
    // Counts, on each side, the rows from the centre to 9 pixels below that are open both 5 and 6
    // pixels out. With 10 open on the right and 6 on the left, the drift gains 4 * 0.2 = 0.8 to
    // the right; on flat ground the counts cancel.
    for (int i = 0; i < GEM_SLOPE_ROWS; ++i)
    {
        if (!Solid(self, other, x + 5, y + i) && !Solid(self, other, x + 6, y + i)) ++right;
        if (!Solid(self, other, x - 5, y + i) && !Solid(self, other, x - 6, y + i)) ++left;
    }
    drift += GameValue(right - left) * GEM_SLOPE_PUSH;
}

// Runs after the step's ordinary motion and overwrites the position, so gravity and drift do not
// add up along the glide.
void GemSweep(CInstance* self, CInstance* other)
{
    // The delay may be a fraction: 12.4 takes 13 steps to fall to zero or below, and the glide
    // starts on the next.
    GameValue& delay = Game_Var(self, VAR_number);
    if (delay > 0)
    {
        delay -= 1;
        return;
    }
    GameValue& progress = Game_Var(self, VAR_sweep_count);
    // Without the boss the gem glides to the end point it last had.
    if (progress == 0 && Game_Exists(self, other, OBJ_QVenemy_0_70))
    {
        const int32_t boss = Game_Object(OBJ_QVenemy_0_70);
        // The slots lie flat, three entries to a kind, x offset first and y offset second: kind 2
        // reads elements 6 and 7.
        const GameValue slots = Game_VarOf(boss, VAR_juel_pos);
        const int32_t k = static_cast<int32_t>(Game_Var(self, VAR_juel_number).Real());
        const GameValue dx = Game_Element(slots, 3 * k);
        const GameValue bx = Game_BuiltinOf(boss, BV_x);
        // The drift's sign picks the side, mirroring the x offset for a gem going left or standing
        // still. Both ends are fixed here, while progress is 0, so the glide does not follow a
        // boss that moves later.
        Game_Var(self, VAR_end_x) = Game_Var(self, VAR_velocity_X) > 0 ? bx + dx : bx - dx;
        Game_Var(self, VAR_end_y) = Game_BuiltinOf(boss, BV_y) + Game_Element(slots, 3 * k + 1);
        Game_Var(self, VAR_start_x) = Game_X(self);
        Game_Var(self, VAR_start_y) = Game_Y(self);
    }
    // Thirty steps of 3 bring progress to 90; the step after that asks for the sound and destroys
    // the gem, which still gets its final position below.
    if (progress < GEM_SWEEP_END)
        progress += GEM_SWEEP_STEP;
    else
    {
        Game_RequestSound(VAR_loop_audio_804);
        Game_Call(self, other, FN_instance_destroy);
    }
    // Starts slowly and arrives fast: 0 at progress 0, about 0.29 at 45, and 1 at 90, exactly on
    // the slot.
    const GameValue ease = GameValue(1) - Game_Cos360(self, other, progress);
    const GameValue sx = Game_Var(self, VAR_start_x), sy = Game_Var(self, VAR_start_y);
    Game_SetBuiltin(self, BV_x, sx + (Game_Var(self, VAR_end_x) - sx) * ease);
    Game_SetBuiltin(self, BV_y, sy + (Game_Var(self, VAR_end_y) - sy) * ease);
}
} // namespace

void psl_Object_juel_ending_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetStartValues(self, other, GEM_START);
    // The frame stands for the gem's kind, so it must not animate.
    Game_SetBuiltin(self, BV_image_speed, 0);
    Game_SetStartValues(self, other, GEM_SWEEP_START);
}

GAME_PRECREATE_INHERITED(juel_ending)

void psl_Object_juel_ending_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const GameValue px = Game_X(self), py = Game_Y(self);
    if (!Game_Var(self, VAR_kabe_out).Bool()) GemPushOut(self, other, px, py);
    // Cleared every step and set again by a bounce or a hop's top, so the white flash lasts one
    // step.
    Game_Var(self, VAR_bound) = 0;
    Game_SetBuiltin(self, BV_image_angle, Game_Var(self, VAR_angle));
    Game_SetBuiltin(self, BV_image_index, Game_Var(self, VAR_juel_number));
    const GameValue slow = Game_Global(VAR_slow_speed);
    // A reference, like drift below: what GemBounce changes is seen by the checks that follow it.
    GameValue& fall = Game_Var(self, VAR_gravity_C);
    fall += GameValue(GEM_GRAVITY) * slow;
    if (fall > GEM_TOP_FALL) fall = GEM_TOP_FALL;
    GameValue& drift = Game_Var(self, VAR_velocity_X);
    Game_SetBuiltin(self, BV_x, Game_X(self) + drift * slow);
    // Gates the wall, ceiling and floor tests and the sweep; gravity, drift and turning go on
    // without it.
    const bool inPlay = Game_Builtin(self, BV_depth) < GEM_BACKGROUND;
    if (inPlay)
    {
        // Looks just at the side the gem is heading for. A hit reverses the drift without moving
        // the gem back; the next step carries it away.
        const double side = drift < 0 ? -GEM_HALF : GEM_HALF;
        const GameValue wx = Game_X(self) + side, wy = Game_Y(self);
        if (Solid(self, other, wx, wy + 1) || Solid(self, other, wx, wy - 1) || Solid(self, other, wx, wy))
            drift = -drift;
    }
    Game_SetBuiltin(self, BV_y, Game_Y(self) + fall * slow);
    const bool endingRoom = Game_Builtin(self, BV_room) == GEM_ENDING_ROOM;
    if (inPlay)
    {
        // Must come before the floor test: a gem turned down by the ceiling can then bounce in the
        // same step if the floor is also within reach.
        if (fall <= 0 && AnySolid(self, other, Game_X(self), Game_Y(self), 0, 1, -1, -GEM_HALF)) fall = -fall;
        if (fall > 0 && AnySolid(self, other, Game_X(self), Game_Y(self), 0, 1, -1, GEM_HALF))
            GemBounce(self, other, endingRoom);
        if (Game_Var(self, VAR_sweep).Bool()) GemSweep(self, other);
    }
    // Comes after the bounce, whose slope push can add up to 10 * 0.2 = 2 to the drift.
    if (endingRoom)
    {
        if (drift > GEM_ENDING_TOP_SPEED) drift = GEM_ENDING_TOP_SPEED;
        if (drift < -GEM_ENDING_TOP_SPEED) drift = -GEM_ENDING_TOP_SPEED;
    }
    Game_Var(self, VAR_angle) += drift < 0 ? -GEM_TURN : GEM_TURN;
    // Remembers that the gem was rising, so the first step with a downward speed counts as the
    // hop's top and flashes once. A ceiling hit ends the rise the same way.
    if (fall < 0) Game_Var(self, VAR_top) = 1;
    if (fall > 0 && Game_Var(self, VAR_top).Bool())
    {
        Game_Var(self, VAR_top) = 0;
        Game_Var(self, VAR_bound) = 1;
    }
}

void psl_Object_juel_ending_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_draw_sprite_ext, GEM_SPRITE, Game_Builtin(self, BV_image_index), Game_X(self),
              Game_Y(self), Game_Builtin(self, BV_image_xscale), Game_Builtin(self, BV_image_yscale),
              Game_Builtin(self, BV_image_angle), GAME_WHITE, 1);
    if (Game_Var(self, VAR_bound).Bool())
    {
        Game_Call(self, other, FN_draw_set_alpha, 0.5);
        Game_WhiteCopy(self, other, [&] { Game_Call(self, other, FN_draw_self); });
    }
    // The drawing alpha outlasts this event, so it is put back for whatever draws next.
    Game_Call(self, other, FN_draw_set_alpha, 1);
}
