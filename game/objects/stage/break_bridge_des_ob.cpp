// A debris piece of a collapsed bridge segment: it falls straight down, turns to the final angle
// its frame gives and lies as rubble, puffing two clouds of smoke where it lands. A piece of a
// time-reversible segment records its motion and, 40 steps into the player's time stop, plays
// back its idle time and then its motion, and goes when the replay reaches its start.
#include "game/runtime/Game_StartValues.h"
#include "game/shapes/ClockMachinery.h"
#include "game/shapes/RouteTravel.h"
#include "game/shapes/TimeStopTint.h"

namespace
{
constexpr double GRAVITY = 0.2;
constexpr int GRAVITY_MAX = 8;
constexpr int LANDING_DY = 22;
constexpr int SMOKE_DX = 16;
constexpr int SMOKE_SPREAD = 32;
constexpr int PIECE = 776;
constexpr int GLOW = 778;
constexpr int WHITE = 16777215;

// The turn of each piece, by its frame: while the angle has not passed `limit` it turns `rate`
// a step.
struct Turn
{
    double limit, rate;
};
constexpr Turn TURNS[] = {{62, 3}, {20, 1}, {-36, -3}, {22, 1}};

constexpr GameStartValue PIECE_START_VALUES[] = {
    {VAR_rot, 16},
    {VAR_collision_Tiles, 0, GameStartKind::Computed, Game_StartCollisionMap},
    {VAR_gravity_C, 5},
    {VAR_drop_end, 0},
    {VAR_drop_count, 0},
    {VAR_x_array, 0, GameStartKind::Computed, Game_StartArrayOfX},
    {VAR_y_array, 0, GameStartKind::Computed, Game_StartArrayOfY},
    {VAR_rot_array, 16, GameStartKind::Array},
    {VAR_grav_array, 0, GameStartKind::Array},
    {VAR_parent_ob, -1},
    {VAR_end_count, 0},
    {VAR_reverse, 0},
    {VAR_rot_end, 0},
};

bool ParentRunning(CInstance* self)
{
    return Game_FirstVarOr(Game_Target(Game_Var(self, VAR_parent_ob)), VAR_ivent_end, 0) == 0;
}

void Rewind(CInstance* self, CInstance* other)
{
    GameValue& idle = Game_Var(self, VAR_end_count);
    if (idle > 0)
    {
        idle -= 1;
        return;
    }
    Game_Var(self, VAR_drop_end) = 0;
    Game_Var(self, VAR_rot_end) = 0;
    GameValue& at = Game_Var(self, VAR_drop_count);
    at -= 1;
    if (at < 0)
    {
        Game_Call(self, other, FN_instance_destroy);
        return;
    }
    const int32_t index = at.Int();
    const GameValue angle = Game_Element(Game_Var(self, VAR_rot_array), index);
    Game_SetBuiltin(self, BV_x, Game_Element(Game_Var(self, VAR_x_array), index));
    Game_SetBuiltin(self, BV_y, Game_Element(Game_Var(self, VAR_y_array), index));
    Game_SetBuiltin(self, BV_image_angle, angle);
    Game_Var(self, VAR_rot) = angle;
    Game_Var(self, VAR_gravity_C) = Game_Element(Game_Var(self, VAR_grav_array), index);
}

void Smoke(CInstance* self, CInstance* other, double side)
{
    const GameValue rx = Game_Call(self, other, FN_random_range, -SMOKE_SPREAD, SMOKE_SPREAD);
    const GameValue ry = Game_Call(self, other, FN_random_range, -SMOKE_SPREAD, SMOKE_SPREAD);
    const int32_t smoke =
        Game_Make(self, other, Game_X(self) + side * SMOKE_DX + rx, Game_Y(self) + LANDING_DY + ry,
                  Game_Builtin(self, BV_depth) - 1, OBJ_break_smoke);
    Game_SetVarOn(smoke, VAR_parent_ob, Game_Var(self, VAR_parent_ob));
    Game_SetVarOn(smoke, VAR_reverse, Game_Var(self, VAR_reverse));
}

void Fall(CInstance* self, CInstance* other)
{
    if (Game_Var(self, VAR_reverse) == 1) Machinery_RecordFall(self);
    if (Game_Var(self, VAR_drop_end) != 0) return;
    const GameValue slow = Game_Global(VAR_slow_speed);
    GameValue& fall = Game_Var(self, VAR_gravity_C);
    if (fall < GRAVITY_MAX) fall += GameValue(GRAVITY) * slow;
    Game_SetBuiltin(self, BV_y, Game_Y(self) + Game_Var(self, VAR_gravity_C) * slow);
    if (!Game_Script(psl_Script_TestCollision, self, other, Game_X(self), Game_Y(self) + LANDING_DY)) return;
    Game_Var(self, VAR_drop_end) = 1;
    Smoke(self, other, -1);
    Smoke(self, other, 1);
}

// The turn its frame gives, unscaled by slow motion; the step after the last change marks it done.
void TurnOn(CInstance* self, CInstance* other)
{
    const GameValue which = Game_Call(self, other, FN_round, Game_Builtin(self, BV_image_index));
    GameValue& rot = Game_Var(self, VAR_rot);
    for (int i = 0; i < 4; ++i)
    {
        if (which != i) continue;
        const Turn& turn = TURNS[i];
        const bool turning = turn.rate > 0 ? rot < turn.limit : rot > turn.limit;
        if (turning)
            rot += turn.rate;
        else
            Game_Var(self, VAR_rot_end) = 1;
    }
    Game_SetBuiltin(self, BV_image_angle, Game_Var(self, VAR_rot));
    Game_SetBuiltin(self, BV_image_speed, 0);
}
} // namespace

void psl_Object_break_bridge_des_ob_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetStartValues(self, other, PIECE_START_VALUES);
}

GAME_PRECREATE_INHERITED(break_bridge_des_ob)

void psl_Object_break_bridge_des_ob_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Script(psl_Script_pause_code, self, other)) return;
    if (Game_Script(psl_Script_theworld, self, other))
    {
        if (Game_Var(self, VAR_reverse) == 1 &&
            Game_FirstVarOr(OBJ_player, VAR_pause_ivent_count, 0) >= GAME_STOP_OPENING)
            Rewind(self, other);
        return;
    }
    if (Game_Var(self, VAR_rot_end) == 1 && Game_Var(self, VAR_drop_end) == 1)
    {
        if (Game_Var(self, VAR_reverse) == 1 && ParentRunning(self)) Game_Var(self, VAR_end_count) += 1;
    }
    else
        Fall(self, other);
    TurnOn(self, other);
}

void psl_Object_break_bridge_des_ob_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const GameValue x = Game_X(self), y = Game_Y(self), piece = Game_Builtin(self, BV_image_index);
    const GameValue angle = Game_Builtin(self, BV_image_angle);
    if (Game_Var(self, VAR_reverse) == 1) Machinery_Glow(self, other, GLOW, piece, x, y, 1, angle);
    Game_TimeStopTinted(
        self, other,
        [&] { Game_Call(self, other, FN_draw_sprite_ext, PIECE, piece, x, y, 1, 1, angle, WHITE, 1); });
}

// The motion record is let go with the piece.
void psl_Object_break_bridge_des_ob_Destroy_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    Machinery_ReleaseFallRecord(self);
}
