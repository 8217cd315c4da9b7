// The waterfall: a column of falling water from its position down `yscale` × 32 pixels, its
// two edges carried down in rows 4 pixels apart that wave, fan out and bend around the player.
// It throws drops from its top, splashes where it lands (stirring a pool there, or spraying on
// the ground or at its foot), sprays over a player standing in it and keeps the looped
// waterfall sound as loud as its distance from the view's centre allows. While time is
// stopped it freezes (after its first step) and pushes the player out sideways.
#include <cmath>

#include "game/runtime/Game_Runtime.h"
#include "game/runtime/Game_StartValues.h"
#include "game/shapes/GameConstants.h"
#include "game/shapes/ScreenSurface.h"
#include "game/shapes/SoundRequests.h"
#include "game/shapes/Travel.h"
#include "game/shapes/WaterSurface.h"

namespace
{
GameValue WallWaterPlaceholder(CInstance* self, CInstance* other)
{
    return Game_Array(self, other, 0, 0);
}
GameValue WallWaterSurface(CInstance* self, CInstance* other)
{
    return Game_Call(self, other, FN_surface_create, 128, 512);
}

constexpr GameStartValue WALL_WATER_START_VALUES[] = {
    {VAR_yscale, 4},
    {VAR_array_left, 0, GameStartKind::Computed, WallWaterPlaceholder},
    {VAR_array_right, 0, GameStartKind::Computed, WallWaterPlaceholder},
    {VAR_begin_on, 0},
    {VAR_left_sin, 0},
    {VAR_left_power_sin, 0},
    {VAR_right_sin, 0},
    {VAR_right_power_sin, 0},
    {VAR_tex1, 0},
    {VAR_tex2, 0},
    {VAR_wall_water_surf, 0, GameStartKind::Computed, WallWaterSurface},
    {VAR_shibuki_count, 0},
    {VAR_shibuki_count2, 0},
    {VAR_array_shift_count, 0},
    {VAR_anim, 0},
    {VAR_mizutama_count, 0},
    {VAR_notstop_count, 0},
    {VAR_move_mode, 0},
    {VAR_collision_Tiles, 0, GameStartKind::Computed, Game_StartCollisionMap},
    {VAR_self_sibuki, 0},
    {VAR_self_sibuki_count, 0},
};

constexpr int WALL_WATER_DEPTH = 340;
// The column is yscale units of this many pixels; an edge row covers 4 of them.
constexpr int WALL_WATER_UNIT = 32;
constexpr int WALL_WATER_ROWS_PER_UNIT = 8;
constexpr int WALL_WATER_ROW_HEIGHT = 4;
// The step rate while the global time scale is not 1.
constexpr double WALL_WATER_SLOW_RATE = 0.2;
// Time-stop push-out: the band either side of the centre, the player held 16 px out, at most
// 20 moves of half a pixel a step.
constexpr int WALL_WATER_PUSH_BAND = 32;
constexpr int WALL_WATER_PUSH_TO = 16;
constexpr int WALL_WATER_PUSHES = 20;
constexpr double WALL_WATER_PUSH_STEP = 0.5;
// Each edge shift: the carried sway decays by 0.8 and moves the edge by a tenth of it, and the
// column widens by 0.1 on each side.
constexpr double WALL_WATER_SWAY_MOVE = 0.1;
constexpr double WALL_WATER_SWAY_DECAY = 0.8;
constexpr double WALL_WATER_FAN = 0.1;
constexpr double WALL_WATER_POWER_SWAY = 1.5;
// Texture scroll speeds and the tile height they wrap at.
constexpr double WALL_WATER_TEX1_SPEED = 5;
constexpr double WALL_WATER_TEX2_SPEED = 2;
constexpr double WALL_WATER_TILE = 128;
// Drops from the top: within 12 px of the centre and 3 of the top, one every 4 steps at rate 1.
constexpr int WALL_WATER_DROP_DEPTH = 330;
constexpr int WALL_WATER_DROP_REST = -3;
// Landing: every 5th step (15th on a pool); a pool within 10 px of the foot; 8 probes 32 px
// apart for the ground in moving mode, each with 8 looks 4 px up for open air above it.
constexpr double WALL_WATER_LANDING_AFTER = 4;
constexpr int WALL_WATER_POOL_REACH = 10;
constexpr int WALL_WATER_POOL_REST = -10;
constexpr int WALL_WATER_PROBES = 8;
constexpr int WALL_WATER_PROBE_STEP = 32;
constexpr int WALL_WATER_LOOKS = 8;
constexpr int WALL_WATER_LOOK_STEP = 4;
constexpr int WALL_WATER_SPRAY_DEPTH = 150;
// Over the player: a spray every 3 steps, 55 px above her origin.
constexpr int WALL_WATER_PLAYER_HALF = 8;
constexpr int WALL_WATER_HEAD = 55;
constexpr int WALL_WATER_SPRAY_REST = -2;
// The player's row is counted from 64 px above her origin; the bend is 0.8 of her distance from
// the point 4 px beside the centre.
constexpr int WALL_WATER_HEAD_ROW = 64;
constexpr int WALL_WATER_BEND_OFFSET = 4;
constexpr double WALL_WATER_BEND = 0.8;

GameValue Random(CInstance* self, CInstance* other, double low, double high)
{
    return Game_Call(self, other, FN_random_range, low, high);
}
int32_t Row(double i)
{
    return static_cast<int32_t>(std::trunc(i));
}
GameValue Edge(CInstance* self, GameVariable side, int32_t row, int32_t column)
{
    return Game_Element(Game_Var(self, side), Game_Index(row, column));
}
void SetEdge(CInstance* self, GameVariable side, int32_t row, int32_t column, const GameValue& value)
{
    Game_SetElement(Game_Var(self, side), Game_Index(row, column), value);
}

// While time is stopped the column is a wall: a player in the 32 px beside it is moved half a
// pixel at a time, at most 20 times, until she stands 16 px from the centre.
void PushOut(CInstance* self, CInstance* other, const GameValue& x, const GameValue& y,
             const GameValue& bottom)
{
    const int32_t player = Game_Object(OBJ_player);
    if (Game_Call(self, other, FN_collision_rectangle, x - WALL_WATER_PUSH_BAND, y, x, bottom, player, false,
                  false) &&
        Game_BuiltinOf(player, BV_x) > x - WALL_WATER_PUSH_TO)
    {
        for (int i = 0; i < WALL_WATER_PUSHES; ++i)
        {
            Game_SetBuiltinOn(player, BV_x, Game_BuiltinOf(player, BV_x) - WALL_WATER_PUSH_STEP);
            if (!(Game_BuiltinOf(player, BV_x) > x - WALL_WATER_PUSH_TO)) break;
        }
    }
    if (Game_Call(self, other, FN_collision_rectangle, x + 1, y, x + WALL_WATER_PUSH_BAND, bottom, player,
                  false, false) &&
        Game_BuiltinOf(player, BV_x) < x + WALL_WATER_PUSH_TO)
    {
        for (int i = 0; i < WALL_WATER_PUSHES; ++i)
        {
            Game_SetBuiltinOn(player, BV_x, Game_BuiltinOf(player, BV_x) + WALL_WATER_PUSH_STEP);
            if (!(Game_BuiltinOf(player, BV_x) < x + WALL_WATER_PUSH_TO)) break;
        }
    }
}

// The edges move down one row; row 0 takes the four phases' new wave.
void ShiftEdges(CInstance* self, CInstance* other, double len)
{
    for (double i = len; i >= 1; i -= 1)
    {
        const int32_t row = Row(i), above = Row(i - 1);
        for (GameVariable side : {VAR_array_left, VAR_array_right})
            for (int32_t column = 0; column < 3; ++column)
                SetEdge(self, side, row, column, Edge(self, side, above, column));
        SetEdge(self, VAR_array_left, row, 0,
                Edge(self, VAR_array_left, row, 0) +
                    Edge(self, VAR_array_left, row, 1) * WALL_WATER_SWAY_MOVE);
        SetEdge(self, VAR_array_right, row, 0,
                Edge(self, VAR_array_right, row, 0) +
                    Edge(self, VAR_array_right, row, 1) * WALL_WATER_SWAY_MOVE);
        SetEdge(self, VAR_array_left, row, 1, Edge(self, VAR_array_left, row, 1) * WALL_WATER_SWAY_DECAY);
        SetEdge(self, VAR_array_right, row, 1, Edge(self, VAR_array_right, row, 1) * WALL_WATER_SWAY_DECAY);
        SetEdge(self, VAR_array_left, row, 0, Edge(self, VAR_array_left, row, 0) - WALL_WATER_FAN);
        SetEdge(self, VAR_array_right, row, 0, Edge(self, VAR_array_right, row, 0) + WALL_WATER_FAN);
    }
    SetEdge(self, VAR_array_left, 0, 0, Game_Sin360(self, other, Game_Var(self, VAR_left_sin)));
    SetEdge(self, VAR_array_left, 0, 1,
            Game_Sin360(self, other, Game_Var(self, VAR_left_power_sin)) * WALL_WATER_POWER_SWAY);
    SetEdge(self, VAR_array_right, 0, 0, Game_Sin360(self, other, Game_Var(self, VAR_right_sin)));
    SetEdge(self, VAR_array_right, 0, 1,
            Game_Sin360(self, other, Game_Var(self, VAR_right_power_sin)) * WALL_WATER_POWER_SWAY);
}

int32_t Spray(CInstance* self, CInstance* other, const GameValue& x, double xSpread, const GameValue& y,
              double ySpread)
{
    const GameValue sx = x + Random(self, other, -xSpread, xSpread);
    const GameValue sy = y + Random(self, other, -ySpread, ySpread);
    return Game_Make(self, other, sx, sy, WALL_WATER_SPRAY_DEPTH, OBJ_mizushibuki_ob);
}

// Where the fall lands: a pool within 10 px of its foot gets its landing point and a random
// push at the point under the fall; otherwise a moving fall sprays on the first ground below
// it, a fixed one at its foot.
void Land(CInstance* self, CInstance* other, const GameValue& x, const GameValue& y, const GameValue& bottom)
{
    const int32_t pool =
        Game_Target(Game_Call(self, other, FN_collision_circle, x, bottom, WALL_WATER_POOL_REACH,
                              Game_Object(OBJ_water_ob), false, false));
    if (pool != TARGET_NOONE)
    {
        const GameValue poolX = Game_BuiltinOf(pool, BV_x);
        Game_SetVarOn(pool, VAR_shibuki_on, Game_Call(self, other, FN_round, (x - poolX) / 2));
        const GameValue push = Random(self, other, 1, 3);
        // A pool found just right of the fall would give a point before its first: the point
        // is held within the surface's points 0 .. N.
        GameValue point = Game_WaterPointUnder(self, other, pool, x, WaterPointRule::Nearest);
        const GameValue last =
            GameValue(64) / Game_VarOf(pool, VAR_wave_scale) * Game_VarOf(pool, VAR_xscale);
        if (point < 0) point = 0;
        if (point > last) point = last;
        Game_WaterStir(pool, point, push);
        Game_Var(self, VAR_shibuki_count) = WALL_WATER_POOL_REST;
        return;
    }
    if (Game_Var(self, VAR_move_mode))
    {
        for (int i = 0; i < WALL_WATER_PROBES; ++i)
        {
            const GameValue ground = y + WALL_WATER_PROBE_STEP * i;
            if (!Game_Script(psl_Script_TestCollision, self, other, x, ground)) continue;
            for (int j = 0; j < WALL_WATER_LOOKS; ++j)
            {
                const GameValue air = ground - WALL_WATER_LOOK_STEP * j;
                if (Game_Script(psl_Script_TestCollision, self, other, x, air)) continue;
                const int32_t spray = Spray(self, other, x, 5, air + 8, 3);
                Game_SetVarOn(spray, VAR_gravity_C, Random(self, other, -1.5, -3));
                break;
            }
            break;
        }
    }
    else
    {
        Spray(self, other, x, 5, bottom, 3);
    }
    Game_Var(self, VAR_shibuki_count) = 0;
}

// A player in the stream: sprays over her head and the edge on her side bent from her row to
// the bottom along a quarter sine.
void PlayerInStream(CInstance* self, CInstance* other, const GameValue& x, const GameValue& y, double len)
{
    const int32_t player = Game_Object(OBJ_player);
    const GameValue px = Game_BuiltinOf(player, BV_x);
    const GameValue py = Game_BuiltinOf(player, BV_y);
    GameValue& sprays = Game_Var(self, VAR_shibuki_count2);
    sprays += 1;
    if (sprays > 0)
    {
        Game_RequestSound(VAR_loop_audio_40);
        Spray(self, other, px, 5, py - WALL_WATER_HEAD, 5);
        sprays = WALL_WATER_SPRAY_REST;
    }
    GameValue k = Game_Call(self, other, FN_round, (py - WALL_WATER_HEAD_ROW - y) / WALL_WATER_ROW_HEIGHT);
    if (k < 0) k = 0;
    if (k > len) k = len;
    const double first = k.Real();
    // The bend grows from 0 at her row; a player at the bottom row bends only that row, by 0.
    auto bend = [&](GameVariable side, const GameValue& reach)
    {
        for (double i = 0; i < len; i += 1)
        {
            if (first + i > len) break;
            const GameValue angle = first == len ? GameValue(0) : GameValue(90) / (len - first) * i;
            SetEdge(self, side, Row(first + i), 2, Game_Sin360(self, other, angle) * (reach * WALL_WATER_BEND));
        }
    };
    if (px < x + WALL_WATER_BEND_OFFSET) bend(VAR_array_left, px - (x + WALL_WATER_BEND_OFFSET));
    if (px > x - WALL_WATER_BEND_OFFSET) bend(VAR_array_right, px - (x - WALL_WATER_BEND_OFFSET));
}

// The waterfall sound: 200 - d / 2 (0 .. 100) from the view's centre as the HUD last kept it;
// the loudest fall wins.
void Loudness(CInstance* self, CInstance* other, const GameValue& x, const GameValue& y)
{
    const GameValue cx = Game_FirstVarOr(OBJ_gauge, VAR_xx, 0) + GAME_VIEW_WIDTH / 2;
    const GameValue cy = Game_FirstVarOr(OBJ_gauge, VAR_yy, 0) + GAME_VIEW_HEIGHT / 2;
    const GameValue d = Game_Call(self, other, FN_point_distance, x,
                                  y + Game_Var(self, VAR_yscale) * (WALL_WATER_UNIT / 2), cx, cy);
    GameValue loud = GameValue(100) - (d * 0.5 - 100);
    if (loud <= 0) loud = 0;
    if (loud >= 100) loud = 100;
    if (Game_FirstVarOr(OBJ_audio_task, VAR_volume_1018, 0) < loud)
        Game_SetVarOn(Game_Object(OBJ_audio_task), VAR_volume_1018, loud);
}
} // namespace

GAME_PRECREATE_INHERITED(wall_water_ob)

void psl_Object_wall_water_ob_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetStartValues(self, other, WALL_WATER_START_VALUES);
    Game_SetBuiltin(self, BV_depth, WALL_WATER_DEPTH);
}

void psl_Object_wall_water_ob_Destroy_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Call(self, other, FN_surface_exists, Game_Var(self, VAR_wall_water_surf)))
        Game_Call(self, other, FN_surface_free, Game_Var(self, VAR_wall_water_surf));
}

// The waterfall goes with its room without its destroy event: its surface goes then as well,
// so that rooms entered again and again do not pile surfaces up.
void psl_Object_wall_water_ob_CleanUp_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_FreeOwnSurface(self, other, VAR_wall_water_surf);
}

void psl_Object_wall_water_ob_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Script(psl_Script_pause_code, self, other)) return;
    const GameValue x = Game_X(self);
    const GameValue y = Game_Y(self);
    const GameValue yscale = Game_Var(self, VAR_yscale);
    const GameValue bottom = y + yscale * WALL_WATER_UNIT;
    if (Game_FirstVarOr(OBJ_player, VAR_pause, 0)) PushOut(self, other, x, y, bottom);
    GameValue& steps = Game_Var(self, VAR_notstop_count);
    steps += 1;
    // The first step runs in full even while time is stopped.
    if (steps > 1 && Game_Script(psl_Script_theworld, self, other)) return;
    const GameValue rate = Game_Global(VAR_slow_speed) == 1 ? GameValue(1) : GameValue(WALL_WATER_SLOW_RATE);
    const double len = (yscale * WALL_WATER_ROWS_PER_UNIT).Real();
    if (!Game_Var(self, VAR_begin_on))
    {
        for (double i = 0; i <= len; i += 1)
            for (GameVariable side : {VAR_array_left, VAR_array_right})
                for (int32_t column = 0; column < 3; ++column)
                    SetEdge(self, side, Row(i), column, 0);
        Game_Var(self, VAR_begin_on) = 1;
        Game_SetBuiltin(self, BV_image_yscale, yscale);
    }
    // Four phase draws, in this order.
    Game_Var(self, VAR_left_sin) += (Random(self, other, -5, 30) + 20) * rate;
    Game_Var(self, VAR_left_power_sin) += (Random(self, other, -5, 30) + 20) * rate;
    Game_Var(self, VAR_right_sin) += (Random(self, other, -5, 10) + 20) * rate;
    Game_Var(self, VAR_right_power_sin) += (Random(self, other, -5, 30) + 20) * rate;
    GameValue& shift = Game_Var(self, VAR_array_shift_count);
    shift += rate;
    if (shift >= 1)
    {
        ShiftEdges(self, other, len);
        Game_Var(self, VAR_array_shift_count) = 0;
    }
    GameValue& tex1 = Game_Var(self, VAR_tex1);
    GameValue& tex2 = Game_Var(self, VAR_tex2);
    tex1 += GameValue(WALL_WATER_TEX1_SPEED) * rate;
    tex2 += GameValue(WALL_WATER_TEX2_SPEED) * rate;
    if (tex1 >= WALL_WATER_TILE) tex1 -= WALL_WATER_TILE;
    if (tex2 >= WALL_WATER_TILE) tex2 -= WALL_WATER_TILE;
    GameValue& drops = Game_Var(self, VAR_mizutama_count);
    drops += rate;
    if (drops >= 1)
    {
        const GameValue dx = x + Random(self, other, -12, 12);
        const GameValue dy = y + Random(self, other, -3, 3);
        Game_Make(self, other, dx, dy, WALL_WATER_DROP_DEPTH, OBJ_taki_mizushibuki);
        Game_Var(self, VAR_mizutama_count) = WALL_WATER_DROP_REST;
    }
    GameValue& landing = Game_Var(self, VAR_shibuki_count);
    landing += rate;
    if (landing > WALL_WATER_LANDING_AFTER) Land(self, other, x, y, bottom);
    if (Game_Call(self, other, FN_collision_rectangle, x - WALL_WATER_PLAYER_HALF, y,
                  x + WALL_WATER_PLAYER_HALF, bottom, Game_Object(OBJ_player), false, false))
        PlayerInStream(self, other, x, y, len);
    else
        Game_Var(self, VAR_shibuki_count2) = 0;
    Game_Var(self, VAR_anim) += rate;
    Loudness(self, other, x, y);
    if (Game_Var(self, VAR_self_sibuki) && !Game_Script(psl_Script_frameout, self, other, 0, 0))
    {
        GameValue& own = Game_Var(self, VAR_self_sibuki_count);
        own += GameValue(1) * Game_Global(VAR_slow_speed);
        if (own > 0)
        {
            Spray(self, other, x, 5, bottom, 5);
            Game_Var(self, VAR_self_sibuki_count) = WALL_WATER_SPRAY_REST;
        }
    }
}
