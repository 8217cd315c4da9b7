// The second stage's segmented bouncer: a head that hops along the floor, bouncing lower each
// time and turning towards the player on every landing and back from walls, with ten body
// segments of its own object laid every step on the path it has travelled. Only the head can
// be hurt; the segments hurt on touch. A hit freezes the whole creature while the head flashes.
// When the head dies it explodes and the segments follow one after another, 10 steps apart.
#include "game/runtime/Game_StartValues.h"
#include "game/shapes/EnemyContract.h"
#include "game/shapes/EnemyFrame.h"
#include "game/shapes/SoundRequests.h"
#include "game/shapes/Stage2Frame.h"
#include "game/shapes/Travel.h"
#include "game/shapes/PlayerPosition.h"

namespace
{
constexpr Stage2Stats BOUNCER_STATS = {500, 30, 12, 6, 7.2, 0};
constexpr int BOUNCER_GEMS = 4;
constexpr int BOUNCER_GRAZE = 50;
constexpr int BOUNCER_HEAD = -1;
constexpr int BOUNCER_SEGMENTS = 10;
// The segments explode this many steps apart, the nearest first.
constexpr int BOUNCER_FUSE_STEP = 10;
// The frames: the head, a segment, and the third and seventh segments.
constexpr int BOUNCER_HEAD_FRAME = 0, BOUNCER_SEGMENT_FRAME = 1, BOUNCER_MARKED_FRAME = 2;
// The path: 50 points kept; a segment every 5 points; it starts as an arc 3 pixels a point
// turning 3 degrees a point from leftwards.
constexpr int BOUNCER_PATH = 50;
constexpr int BOUNCER_SPACING = 5;
constexpr int BOUNCER_ARC_STEP = 3;
constexpr int BOUNCER_ARC_START = 90;
constexpr int BOUNCER_ARC_BACK = 180;
// The hop: gravity to a limit, probes 16 pixels out, a bounce at 0.9 of the fall and a fresh
// hop at 6 once the bounces are weaker than 2; walls send it back at 2 to 5.
constexpr double BOUNCER_GRAVITY = 0.1;
constexpr double BOUNCER_FALL_MOST = 8;
constexpr int BOUNCER_PROBE = 16;
constexpr double BOUNCER_BOUNCE = 0.9;
constexpr double BOUNCER_WEAKEST = -2;
constexpr double BOUNCER_HOP = -6;
constexpr double BOUNCER_BACK_LEAST = 2, BOUNCER_BACK_MOST = 5;
constexpr int BOUNCER_LANDING_SOUND = 178;
constexpr int BOUNCER_WALL_SOUND = 179;
constexpr int BOUNCER_LANDING_STEPS = 2;
constexpr int BOUNCER_SIDEWAYS = 90;

constexpr GameStartValue BOUNCER_START_VALUES[] = {
    {VAR_count, 0},
    {VAR_gravity_C, 0},
    {VAR_x_velo, 3},
    {VAR_afterarray_x, 0, GameStartKind::Array},
    {VAR_afterarray_y, 0, GameStartKind::Array},
    {VAR_afterarray_dir, 0, GameStartKind::Array},
    {VAR_after_ob, 0, GameStartKind::Array},
    {VAR_first_on, 0},
    {VAR_master_ob, BOUNCER_HEAD},
    {VAR_landing, 0},
    {VAR_landing_count, 0},
    {VAR_des_count, -1},
};

bool IsHead(CInstance* self)
{
    return Game_Var(self, VAR_master_ob) == BOUNCER_HEAD;
}

bool Solid(CInstance* self, CInstance* other, const GameValue& px, const GameValue& py)
{
    return Game_Script(psl_Script_TestCollision, self, other, px, py) > 0.5;
}

// The segment the head made at place i (noone when it has made none there).
int32_t Segment(CInstance* self, int i)
{
    const GameValue* id = Game_ElementIn(Game_Var(self, VAR_after_ob), i);
    return id ? Game_Target(*id) : TARGET_NOONE;
}

void Die(CInstance* self, CInstance* other)
{
    if (!IsHead(self))
    {
        Game_Make(self, other, Game_X(self), Game_Y(self), 0, OBJ_bomb_maker);
        Game_Call(self, other, FN_instance_destroy);
        Game_RequestSound(VAR_loop_audio_15);
        return;
    }
    // Only segments it has made are lit: a head that dies before its first step has none.
    if (Game_Var(self, VAR_first_on))
        for (int i = 0; i < BOUNCER_SEGMENTS; ++i)
        {
            const int32_t segment = Segment(self, i);
            if (segment == TARGET_NOONE) continue;
            Game_SetVarOn(segment, VAR_des_count, (i + 1) * BOUNCER_FUSE_STEP);
            Game_SetVarOn(segment, VAR_invincible, ENEMY_CLOSED);
        }
    Stage2_DieLarge(self, other, BOUNCER_GEMS, true);
}

void MakeBody(CInstance* self, CInstance* other)
{
    const GameValue x = Game_X(self), y = Game_Y(self), depth = Game_Builtin(self, BV_depth);
    const GameValue head = Game_Builtin(self, BV_id);
    for (int i = 0; i < BOUNCER_SEGMENTS; ++i)
    {
        const int32_t segment = Game_Make(self, other, x, y, depth + 1 + i, OBJ_QVenemy_0_2a);
        Game_SetVarOn(segment, VAR_master_ob, head);
        Game_SetVarOn(segment, VAR_invincible, ENEMY_CONTACT_ONLY);
        Game_SetBuiltinOn(segment, BV_image_index, BOUNCER_SEGMENT_FRAME);
        Game_SetBuiltinOn(segment, BV_image_speed, 0);
        Game_SetElement(Game_Var(self, VAR_after_ob), i, segment);
    }
    Game_Var(self, VAR_first_on) = 1;
    GameValue a = x, b = y;
    GameValue turn = BOUNCER_ARC_START;
    for (int j = 0; j < BOUNCER_PATH; ++j)
    {
        Game_SetElement(Game_Var(self, VAR_afterarray_x), j, a);
        Game_SetElement(Game_Var(self, VAR_afterarray_y), j, b);
        Game_SetElement(Game_Var(self, VAR_afterarray_dir), j, 1);
        turn += BOUNCER_ARC_STEP;
        a += Game_Sin360(self, other, turn - BOUNCER_ARC_BACK) * BOUNCER_ARC_STEP;
        b += Game_Cos360(self, other, turn - BOUNCER_ARC_BACK) * BOUNCER_ARC_STEP;
    }
}

void Hop(CInstance* self, CInstance* other)
{
    GameValue& fall = Game_Var(self, VAR_gravity_C);
    if (fall < BOUNCER_FALL_MOST) fall += BOUNCER_GRAVITY;
    Game_SetBuiltin(self, BV_y, Game_Y(self) + Game_Var(self, VAR_gravity_C));
    if (Game_Var(self, VAR_gravity_C) < 0 && Solid(self, other, Game_X(self), Game_Y(self) - BOUNCER_PROBE))
        Game_Var(self, VAR_gravity_C) = 0;
    if (Game_Var(self, VAR_gravity_C) > 0 && Solid(self, other, Game_X(self), Game_Y(self) + BOUNCER_PROBE))
    {
        GameValue& speed = Game_Var(self, VAR_gravity_C);
        speed = GameValue(0) - speed * BOUNCER_BOUNCE;
        if (speed > BOUNCER_WEAKEST) speed = BOUNCER_HOP;
        const GameValue px = Player_X();
        GameValue& velocity = Game_Var(self, VAR_x_velo);
        if (Game_X(self) >= px && velocity > 0) velocity = -velocity;
        if (Game_X(self) < px && velocity < 0) velocity = -velocity;
        Game_Var(self, VAR_landing) = 1;
        Game_Sound(self, other, BOUNCER_LANDING_SOUND);
    }
    Game_SetBuiltin(self, BV_x, Game_X(self) + Game_Var(self, VAR_x_velo));
    if (Solid(self, other, Game_X(self) + BOUNCER_PROBE, Game_Y(self)))
    {
        Game_Var(self, VAR_x_velo) =
            Game_Call(self, other, FN_random_range, -BOUNCER_BACK_LEAST, -BOUNCER_BACK_MOST);
        Game_Sound(self, other, BOUNCER_WALL_SOUND);
    }
    if (Solid(self, other, Game_X(self) - BOUNCER_PROBE, Game_Y(self)))
    {
        Game_Var(self, VAR_x_velo) =
            Game_Call(self, other, FN_random_range, BOUNCER_BACK_LEAST, BOUNCER_BACK_MOST);
        Game_Sound(self, other, BOUNCER_WALL_SOUND);
    }
    Game_SetBuiltin(self, BV_image_xscale, Game_Var(self, VAR_x_velo) > 0 ? 1 : -1);
    if (Game_Var(self, VAR_landing) == 1)
    {
        GameValue& timer = Game_Var(self, VAR_landing_count);
        timer += Game_Global(VAR_slow_speed);
        if (timer >= BOUNCER_LANDING_STEPS)
        {
            Game_Var(self, VAR_landing) = 0;
            timer = 0;
        }
    }
}

// The angle that points along the chain from (fromX, fromY) towards (toX, toY).
GameValue ChainAngle(CInstance* self, CInstance* other, const GameValue& fromX, const GameValue& fromY,
                     const GameValue& toX, const GameValue& toY, const GameValue& facing)
{
    const GameValue a = Game_Call(self, other, FN_point_direction, fromX, fromY, toX, toY) + BOUNCER_SIDEWAYS;
    return facing == 1 ? a - BOUNCER_SIDEWAYS : a + BOUNCER_SIDEWAYS;
}

void PlaceBody(CInstance* self, CInstance* other)
{
    GameValue px = Game_X(self), py = Game_Y(self);
    const int places =
        Game_Call(self, other, FN_floor,
                  Game_Call(self, other, FN_array_length_1d, Game_Var(self, VAR_afterarray_x)) /
                      BOUNCER_SPACING)
            .Int();
    for (int i = 0; i < places; ++i)
    {
        const int k = BOUNCER_SPACING * i;
        const GameValue sx = Game_Element(Game_Var(self, VAR_afterarray_x), k);
        const GameValue sy = Game_Element(Game_Var(self, VAR_afterarray_y), k);
        const GameValue sd = Game_Element(Game_Var(self, VAR_afterarray_dir), k);
        const int32_t segment = Segment(self, i);
        Game_SetBuiltinOn(segment, BV_x, sx);
        Game_SetBuiltinOn(segment, BV_y, sy);
        Game_SetBuiltinOn(segment, BV_image_xscale, sd);
        Game_SetBuiltinOn(segment, BV_image_angle, ChainAngle(self, other, sx, sy, px, py, sd));
        Game_SetBuiltinOn(segment, BV_image_index,
                          i == 2 || i == 6 ? BOUNCER_MARKED_FRAME : BOUNCER_SEGMENT_FRAME);
        px = sx;
        py = sy;
    }
}

void Record(CInstance* self, CInstance* other)
{
    const GameValue values[] = {Game_X(self), Game_Y(self), Game_Builtin(self, BV_image_xscale)};
    const GameVariable paths[] = {VAR_afterarray_x, VAR_afterarray_y, VAR_afterarray_dir};
    for (size_t i = 0; i < std::size(paths); ++i)
    {
        GameValue& path = Game_Var(self, paths[i]);
        path = Game_Script(psl_Script_array_shift, self, other, path, 0, BOUNCER_PATH);
        Game_SetElement(path, 0, values[i]);
    }
}
} // namespace

void psl_Object_QVenemy_0_2a_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Stage2_SetRecord(self, other, BOUNCER_STATS);
    Game_Var(self, VAR_frame_on) = 0;
    Stage2_SetCollisionMap(self, other);
    Game_SetStartValues(self, other, BOUNCER_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_2a)

void psl_Object_QVenemy_0_2a_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Enemy_PauseGate(self, other) || Enemy_TransitionGate(self, other)) return;
    Game_SetBuiltin(self, BV_image_speed, 0);
    if (Game_Var(self, VAR_enemy_hp) <= 0) Die(self, other);
    Enemy_FlashAndShake(self);
    if (Game_Var(self, VAR_count) >= 1 && Game_Script(psl_Script_theworld, self, other)) return;
    Game_Script(psl_Script_slow_motion, self, other);
    if (Game_Script(psl_Script_frameout, self, other, 320, 180)) return;
    Enemy_ActivateByView(self, other);
    Game_Var(self, VAR_count) += 1;
    if (Game_Var(self, VAR_damage_flash)) return;
    if (!IsHead(self))
    {
        GameValue& fuse = Game_Var(self, VAR_des_count);
        if (fuse > 0)
        {
            fuse -= 1;
            if (fuse == 0) Game_Var(self, VAR_enemy_hp) = -1;
        }
        Game_SetBuiltin(self, BV_image_speed, 0);
        return;
    }
    Game_SetBuiltin(self, BV_image_index, BOUNCER_HEAD_FRAME);
    // A head that dies before it has made its body makes none: its segments would never be
    // lit and would stand for good.
    if (!Game_Var(self, VAR_first_on) && Game_Var(self, VAR_enemy_hp) > 0) MakeBody(self, other);
    if (Game_Var(self, VAR_frame_on)) Hop(self, other);
    PlaceBody(self, other);
    if (Game_Var(self, VAR_landing) == 1)
        Game_SetBuiltin(self, BV_image_angle, 0);
    else if (Game_Call(self, other, FN_array_length_1d, Game_Var(self, VAR_afterarray_x)) >= 2)
        Game_SetBuiltin(self, BV_image_angle,
                        ChainAngle(self, other, Game_Element(Game_Var(self, VAR_afterarray_x), 1),
                                   Game_Element(Game_Var(self, VAR_afterarray_y), 1), Game_X(self),
                                   Game_Y(self), Game_Builtin(self, BV_image_xscale)));
    Record(self, other);
}

void psl_Object_QVenemy_0_2a_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Script(psl_Script_frameout, self, other, 128, 128)) return;
    Enemy_DrawBodyAndFlash(self, other, EnemySpriteCall::Extended);
    if (IsHead(self)) Game_Script(psl_Script_mp_sweeper, self, other, BOUNCER_GRAZE);
}
