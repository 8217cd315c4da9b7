// A segment of the clock tower's collapsing bridge: a solid platform that collapses when the
// player steps onto it, throwing out smoke and fragments, tilting as it falls (carrying a rider
// by `y_move`) and breaking into four debris pieces, smoke and bouncing fragments where it
// lands. Its frame shows which sides have a neighbour. A time-reversible segment (`reverse`)
// collapses by itself as soon as time runs, records its fall and stays unseen once broken;
// 40 steps into the player's time stop it plays its idle time and its fall backwards until it
// stands whole and solid at its start, and it collapses anew once time runs again.
#include "game/runtime/Game_StartValues.h"
#include "game/shapes/ClockMachinery.h"
#include "game/shapes/RouteTravel.h"
#include "game/shapes/SoundRequests.h"
#include "game/shapes/TimeStopTint.h"
#include "game/shapes/PlayerPosition.h"

namespace
{
constexpr int STANDING_DEPTH = 90;
constexpr int BEHIND_DEPTH = 550;
constexpr int OWN_FRAME = 4;
// The neighbour probes stand this far to either side, this far above the origin.
constexpr int PROBE_DX = 128;
constexpr int PROBE_DY = 16;
// The trigger: the foot sensor within this box, the player no further left than x - 64.
constexpr int TRIGGER_HALF_WIDTH = 96;
constexpr int TRIGGER_HALF_HEIGHT = 16;
constexpr int TRIGGER_LEFT = 64;
constexpr int LANDING_DY = 53;
constexpr double GRAVITY = 0.2;
constexpr int GRAVITY_MAX = 8;
constexpr int TILT = 2;
constexpr int SMOKE_DEPTH = 10;
constexpr int FRAGMENT_DEPTH = 0;
constexpr double FRAGMENT_TURN = 33.5;
constexpr int FRAGMENTS_A_SIDE = 5;
constexpr int LANDING_FRAGMENTS = 15;
constexpr int COLLAPSE_SHAKE = 2;
constexpr int LANDING_SHAKE = 4;
constexpr int VIEW_WIDTH = 640;
constexpr int VIEW_REACH_DOWN = 720;
constexpr int SEGMENT = 774;
constexpr int GLOW = 777;
constexpr int WHITE = 16777215;
// Frames: both sides joined, open left, open right, open on both sides (also while falling).
constexpr int OPEN_BOTH = 3;

struct Piece
{
    double dx, dy;
    int depth, frame;
};
constexpr Piece PIECES[] = {{-4, 33, 550, 3}, {57, -15, 549, 2}, {-8, -25, 548, 1}, {-62, 11, 547, 0}};

constexpr GameStartValue SEGMENT_START_VALUES[] = {
    {VAR_collision_on, 1},
    {VAR_platform_move, 10},
    {VAR_x_move, 0},
    {VAR_y_move, 0},
    {VAR_drop_on, 0},
    {VAR_drop_count, 0},
    {VAR_gravity_C, 0},
    {VAR_anim, 0},
    {VAR_collision_Tiles, 0, GameStartKind::Computed, Game_StartCollisionMap},
    {VAR_drop_end, 0},
    {VAR_x_array, 0, GameStartKind::Computed, Game_StartArrayOfX},
    {VAR_y_array, 0, GameStartKind::Computed, Game_StartArrayOfY},
    {VAR_rot_array, 0, GameStartKind::Array},
    {VAR_grav_array, 0, GameStartKind::Array},
    {VAR_ivent_end, 0},
    {VAR_end_count, 0},
    {VAR_reverse, 0},
};

// Whether a side has a neighbour: another segment at the probe point, or anything solid there.
bool Joined(CInstance* self, CInstance* other, int side)
{
    const GameValue px = Game_X(self) + side * PROBE_DX, py = Game_Y(self) - PROBE_DY;
    const GameValue segment =
        Game_Call(self, other, FN_collision_point, px, py, Game_Object(OBJ_break_bridge_ob), false, true);
    if (segment != TARGET_NOONE) return true;
    return Game_Script(psl_Script_TestCollision, self, other, px, py).Bool();
}

bool OnScreen(CInstance* self)
{
    const GameValue vx = Game_FirstVarOr(OBJ_gauge, VAR_xx, 0), vy = Game_FirstVarOr(OBJ_gauge, VAR_yy, 0);
    const GameValue x = Game_X(self), y = Game_Y(self);
    return vx <= x && x <= vx + VIEW_WIDTH && vy <= y && y <= vy + VIEW_REACH_DOWN;
}

void Alarm(CInstance* self, CInstance* other, int shake)
{
    if (!OnScreen(self)) return;
    Game_RequestSound(VAR_loop_audio_15);
    Game_Script(psl_Script_window_shake, self, other, shake);
}

int32_t Smoke(CInstance* self, CInstance* other, const GameValue& x, const GameValue& y)
{
    const int32_t smoke = Game_Make(self, other, x, y, SMOKE_DEPTH, OBJ_break_smoke);
    Game_SetVarOn(smoke, VAR_parent_ob, Game_Builtin(self, BV_id));
    Game_SetVarOn(smoke, VAR_reverse, Game_Var(self, VAR_reverse));
    return smoke;
}

// The collapse: smoke at both ends and five fragments at each, which take the segment's
// `reverse` only when `passReverse` is set.
void Collapse(CInstance* self, CInstance* other, bool passReverse)
{
    Game_Var(self, VAR_drop_on) = 1;
    const GameValue x = Game_X(self), y = Game_Y(self);
    Smoke(self, other, x - TRIGGER_HALF_WIDTH, y);
    Smoke(self, other, x + TRIGGER_HALF_WIDTH, y);
    const GameValue id = Game_Builtin(self, BV_id);
    for (int i = 0; i < FRAGMENTS_A_SIDE; ++i)
    {
        const GameValue dx = Game_Script(psl_Script_sin360, self, other, FRAGMENT_TURN * i) * (3 * i);
        const GameValue dy = Game_Script(psl_Script_cos360, self, other, FRAGMENT_TURN * i) * (6 * i);
        for (int side : {-1, 1})
        {
            const int32_t fragment = Game_Make(self, other, x + side * TRIGGER_HALF_WIDTH + dx, y + dy,
                                               FRAGMENT_DEPTH, OBJ_hahen_ob);
            Game_SetVarOn(fragment, VAR_parent_ob, id);
            if (passReverse) Game_SetVarOn(fragment, VAR_reverse, Game_Var(self, VAR_reverse));
        }
    }
    Alarm(self, other, COLLAPSE_SHAKE);
}

void Land(CInstance* self, CInstance* other)
{
    const GameValue x = Game_X(self), y = Game_Y(self);
    const GameValue id = Game_Builtin(self, BV_id);
    const GameValue reverse = Game_Var(self, VAR_reverse);
    for (const Piece& piece : PIECES)
    {
        const int32_t debris =
            Game_Make(self, other, x + piece.dx, y + piece.dy, piece.depth, OBJ_break_bridge_des_ob);
        Game_SetBuiltinOn(debris, BV_image_index, piece.frame);
        Game_SetVarOn(debris, VAR_parent_ob, id);
        Game_SetVarOn(debris, VAR_reverse, reverse);
    }
    Game_Var(self, VAR_drop_end) = 1;
    Game_Var(self, VAR_collision_on) = 0;
    Smoke(self, other, x, y + LANDING_DY);
    Alarm(self, other, LANDING_SHAKE);
    for (int i = 0; i < LANDING_FRAGMENTS; ++i)
    {
        const GameValue dx = Game_Script(psl_Script_sin360, self, other, FRAGMENT_TURN * i) * (6 * i);
        const GameValue dy = Game_Script(psl_Script_cos360, self, other, FRAGMENT_TURN * i) * (2 * i);
        const int32_t fragment = Game_Make(self, other, x + dx, y + dy, FRAGMENT_DEPTH, OBJ_hahen_ob);
        Game_SetVarOn(fragment, VAR_gravity_C, Game_Call(self, other, FN_random_range, -3, -2));
        Game_SetVarOn(fragment, VAR_velocity_X, Game_Call(self, other, FN_random_range, -2.5, 2.5));
        Game_SetVarOn(fragment, VAR_second_hahen, 1);
        Game_SetVarOn(fragment, VAR_parent_ob, id);
        Game_SetVarOn(fragment, VAR_reverse, reverse);
    }
}

// One stopped step: a time-reversible segment, past the stop's opening, first plays back its
// idle steps, then its fall one record a step, and then stays whole at its first record.
void Replay(CInstance* self, bool joined)
{
    Game_Var(self, VAR_y_move) = 0;
    if (!(Game_Var(self, VAR_reverse) == 1)) return;
    if (Game_FirstVarOr(OBJ_player, VAR_pause_ivent_count, 0) < GAME_STOP_OPENING) return;
    GameValue& idle = Game_Var(self, VAR_end_count);
    if (idle > 0)
    {
        idle -= 1;
        Game_Var(self, VAR_ivent_end) = 0;
        return;
    }
    Game_Var(self, VAR_drop_end) = 0;
    GameValue& at = Game_Var(self, VAR_drop_count);
    if (at > 0)
        at -= 1;
    else
    {
        Game_Var(self, VAR_collision_on) = 1;
        Game_Var(self, VAR_drop_on) = 0;
        Game_SetBuiltin(self, BV_image_angle, 0);
    }
    const int32_t index = at.Int();
    Game_Var(self, VAR_anim) = OPEN_BOTH;
    const GameValue y = Game_Element(Game_Var(self, VAR_y_array), index);
    Game_Var(self, VAR_y_move) = y - Game_Y(self);
    Game_SetBuiltin(self, BV_x, Game_Element(Game_Var(self, VAR_x_array), index));
    Game_SetBuiltin(self, BV_y, y);
    Game_SetBuiltin(self, BV_image_angle, Game_Element(Game_Var(self, VAR_rot_array), index));
    Game_Var(self, VAR_gravity_C) = Game_Element(Game_Var(self, VAR_grav_array), index);
    if (Game_Var(self, VAR_drop_count) == 0)
    {
        Game_SetBuiltin(self, BV_image_angle, 0);
        Game_Var(self, VAR_gravity_C) = 0;
        if (joined) Game_Var(self, VAR_anim) = 0;
    }
}
} // namespace

void psl_Object_break_bridge_ob_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetBuiltin(self, BV_image_speed, 0);
    Game_SetBuiltin(self, BV_depth, STANDING_DEPTH);
    Game_SetStartValues(self, other, SEGMENT_START_VALUES);
}

GAME_PRECREATE_INHERITED(break_bridge_ob)

void psl_Object_break_bridge_ob_Step_1(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetBuiltin(self, BV_image_index, OWN_FRAME);
    if (Game_Script(psl_Script_pause_code, self, other)) return;
    const bool left = Joined(self, other, -1), right = Joined(self, other, 1);
    GameValue& anim = Game_Var(self, VAR_anim);
    anim = left ? (right ? 0 : 2) : (right ? 1 : OPEN_BOTH);
    if (Game_Script(psl_Script_theworld, self, other))
    {
        Replay(self, left && right);
        return;
    }
    const GameValue slow = Game_Global(VAR_slow_speed);
    const bool reverse = Game_Var(self, VAR_reverse) == 1;
    if (Game_Var(self, VAR_drop_on) == 1)
    {
        Game_Var(self, VAR_anim) = OPEN_BOTH;
        GameValue& fall = Game_Var(self, VAR_gravity_C);
        if (fall < GRAVITY_MAX) fall += GameValue(GRAVITY) * slow;
        if (Game_Var(self, VAR_drop_end) == 1)
        {
            Game_Var(self, VAR_collision_on) = 0;
            if (Game_Var(self, VAR_ivent_end) == 0) Game_Var(self, VAR_end_count) += 1;
            if (!reverse) Game_Call(self, other, FN_instance_destroy);
        }
        else
        {
            if (reverse) Machinery_RecordFall(self);
            const GameValue drop = Game_Var(self, VAR_gravity_C) * slow;
            Game_Var(self, VAR_y_move) = drop;
            Game_SetBuiltin(self, BV_y, Game_Y(self) + drop);
            if (Game_Script(psl_Script_TestCollision, self, other, Game_X(self), Game_Y(self) + LANDING_DY))
                Land(self, other);
        }
    }
    if (Game_Var(self, VAR_drop_on) == 0)
    {
        const GameValue x = Game_X(self), y = Game_Y(self);
        const bool near = Player_XOrZero(self, other) >= x - TRIGGER_LEFT;
        if (near && Game_Call(self, other, FN_collision_rectangle, x - TRIGGER_HALF_WIDTH,
                              y - TRIGGER_HALF_HEIGHT, x + TRIGGER_HALF_WIDTH, y + TRIGGER_HALF_HEIGHT,
                              Game_Object(OBJ_player_under), true, true) != TARGET_NOONE)
            Collapse(self, other, true);
    }
    Game_SetBuiltin(self, BV_image_angle, Game_Var(self, VAR_gravity_C) * TILT);
    if (reverse && Game_Var(self, VAR_drop_on) == 0) Collapse(self, other, false);
    const bool above = Game_Y(self) < Player_YOrZero(self, other);
    Game_SetBuiltin(self, BV_depth, above ? BEHIND_DEPTH : STANDING_DEPTH);
}

void psl_Object_break_bridge_ob_Step_0(CInstance*, CInstance*)
{
    GameFrame frame;
}

void psl_Object_break_bridge_ob_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Var(self, VAR_drop_end) == 1) return;
    const GameValue x = Game_X(self), y = Game_Y(self), anim = Game_Var(self, VAR_anim);
    const GameValue angle = Game_Builtin(self, BV_image_angle);
    if (Game_Var(self, VAR_reverse) == 1 && Game_Var(self, VAR_drop_on) == 1)
        Machinery_Glow(self, other, GLOW, anim, x, y, 1, angle);
    Game_TimeStopTinted(
        self, other,
        [&] { Game_Call(self, other, FN_draw_sprite_ext, SEGMENT, anim, x, y, 1, 1, angle, WHITE, 1); });
}

// The fall record is let go with the segment.
void psl_Object_break_bridge_ob_Destroy_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    Machinery_ReleaseFallRecord(self);
}
