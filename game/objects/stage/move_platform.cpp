// The moving platform: a one-way floor (or, without `through_on`, an always solid one) that
// travels its route of points, given relative to where it was made, over and over, easing out
// before each point, and publishes this step's move so that the player standing on it is
// carried along. Its time-stop switches: an ordinary platform freezes while time is stopped,
// a `nonstop` one moves on after the stop's opening, a `green` one moves only then, and a
// `reverse` one moves on and turns back along its route as a stop takes hold and as it ends.
// A chained platform makes the chain that it hangs from and keeps its links turning. It
// knocks loose any knife stuck where it passes.
#include <cmath>

#include "game/runtime/Game_StartValues.h"
#include "game/shapes/KnifeRelease.h"
#include "game/shapes/RouteTravel.h"
#include "game/shapes/TimeStopTint.h"
#include "game/shapes/PlayerPosition.h"

namespace
{
// Solid while the player's origin is more than 2 pixels above the platform's.
constexpr int ONE_WAY_MARGIN = 2;
constexpr int CHAIN_DEPTH = 600;
// One link of the chain, in pixels: its phase stays within half a link either way.
constexpr int CHAIN_LINK = 16;
constexpr int CHAIN_HALF_LINK = 8;

// The rooms whose platforms take a look of their own.
constexpr int ROOM_STAGE00 = 5;
constexpr int ROOM_STAGE01 = 6;
constexpr int ROOM_STAGE02 = 7;
constexpr int ROOM_STAGE03 = 8;
constexpr int ROOM_STAGE04 = 9;
// Depth against the player's sight object: in front of it in room 5, behind it elsewhere.
constexpr int DEPTH_IN_FRONT = -10;
constexpr int DEPTH_BEHIND = 10;

// Sprites: the looks, the room-5 overlay and the glows that show the switches.
constexpr int SPRITE_STAGE00 = 732;
constexpr int SPRITE_STAGE00_OVERLAY = 731;
constexpr int SPRITE_PLAIN = 747;
constexpr int SPRITE_STAGE02_ALT = 748;
constexpr int SPRITE_SOLID = 755;
constexpr int SPRITE_STAGE03 = 761;
constexpr int GLOW_NONSTOP = 749;
constexpr int GLOW_GREEN = 750;
constexpr int GLOW_GREEN_ALT = 751;
constexpr int GLOW_REVERSE = 752;
constexpr int GLOW_STAGE03 = 770;
// The glow pulses between half and full strength over 72 counts of the stage's step counter.
constexpr double GLOW_MEAN = 0.75;
constexpr double GLOW_SWING = 0.25;
constexpr int GLOW_RATE = 5;
constexpr int WHITE = 16777215;
constexpr int BLEND_NORMAL = 0;
constexpr int BLEND_ADD = 1;

constexpr int NO_CHAIN = -1;

GameValue NewRoute(CInstance* self, CInstance* other)
{
    return Game_Array(self, other);
}

constexpr GameStartValue PLATFORM_START_VALUES[] = {
    {VAR_collision_on, 1},
    {VAR_platform_move, 10},
    {VAR_x_move, 0},
    {VAR_y_move, 0},
    {VAR_move_start, 0},
    {VAR_move_xspeed, 0},
    {VAR_move_yspeed, 0},
    {VAR_move_speed_max, 1},
    {VAR_move_count, 0},
    {VAR_move_array, 0, GameStartKind::Computed, NewRoute},
    {VAR_move_on, 1},
    {VAR_start_x, 0, GameStartKind::Computed, Game_StartX},
    {VAR_start_y, 0, GameStartKind::Computed, Game_StartY},
    {VAR_temp_x, 0},
    {VAR_temp_y, 0},
    {VAR_move_left, 0},
    {VAR_move_up, 0},
    {VAR_move_down, 0},
    {VAR_move_right, 0},
    {VAR_width_end, 0},
    {VAR_height_end, 0},
    {VAR_through_on, 1},
    {VAR_down_through, 1},
    {VAR_anim, 0},
    {VAR_nonstop, 0},
    {VAR_green, 0},
    {VAR_reverse, 0},
    {VAR_reverse_switch, 0},
    {VAR_reverse_switch_on, 10},
    {VAR_reverse_switch_off, 10},
    {VAR_reberse_true, 0},
    {VAR_sprite_numb, 0},
    {VAR_chain_mode, 0},
    {VAR_chain_create, 0},
    {VAR_chain_ob_temp, NO_CHAIN},
    {VAR_dis_m, 0},
    {VAR_dis_m2, 0},
    {VAR_backobject, 0},
};

// The chain's links scroll by the change of the platform's distance from its anchor, the
// route's second point, wrapped by one link a step.
void TurnChain(CInstance* self, CInstance* other, const GameValue& points)
{
    if (points < 2) return;
    const GameValue route = Game_Var(self, VAR_move_array);
    const GameValue ax = Game_Var(self, VAR_start_x) + Game_RouteValue(self, other, route, 2);
    const GameValue ay = Game_Var(self, VAR_start_y) + Game_RouteValue(self, other, route, 3);
    GameValue& distance = Game_Var(self, VAR_dis_m);
    distance = Game_Call(self, other, FN_point_distance, ax, ay, Game_X(self), Game_Y(self));
    const GameValue id = Game_Var(self, VAR_chain_ob_temp);
    if (id == NO_CHAIN) return;
    const int32_t chain = Game_Target(id);
    GameValue& before = Game_Var(self, VAR_dis_m2);
    GameValue phase = Game_FirstVarOr(chain, VAR_chain, 0) + before - distance;
    before = distance;
    if (phase <= -CHAIN_HALF_LINK) phase += CHAIN_LINK;
    if (phase >= CHAIN_HALF_LINK) phase -= CHAIN_LINK;
    Game_SetVarOn(chain, VAR_chain, phase);
}

// The pulsing additive glow under the platform that shows a switch.
void Glow(CInstance* self, CInstance* other, int sprite, int subimage)
{
    const GameValue count = Game_FirstVarOr(OBJ_stage_task, VAR_count, 0);
    const GameValue alpha =
        GameValue(GLOW_MEAN) + Game_Script(psl_Script_sin360, self, other, count * GLOW_RATE) * GLOW_SWING;
    Game_Call(self, other, FN_gpu_set_blendmode, BLEND_ADD);
    Game_Call(self, other, FN_draw_sprite_ext, sprite, subimage, Game_X(self), Game_Y(self),
              Game_Builtin(self, BV_image_xscale), 1, Game_Builtin(self, BV_image_angle), WHITE, alpha);
    Game_Call(self, other, FN_gpu_set_blendmode, BLEND_NORMAL);
}
} // namespace

void psl_Object_move_platform_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetStartValues(self, other, PLATFORM_START_VALUES);
    const GameValue room = Game_Builtin(self, BV_room);
    int look = 0;
    int offset = DEPTH_BEHIND;
    if (room == ROOM_STAGE00)
    {
        look = SPRITE_STAGE00;
        offset = DEPTH_IN_FRONT;
    }
    if (room == ROOM_STAGE01 || room == ROOM_STAGE04) look = SPRITE_PLAIN;
    if (room == ROOM_STAGE02) look = SPRITE_SOLID;
    if (room == ROOM_STAGE03) look = SPRITE_STAGE03;
    if (look == 0) return;
    const GameValue sight = Game_BuiltinOf(Game_Object(OBJ_player_vision), BV_depth);
    Game_SetBuiltin(self, BV_depth, sight + offset);
    Game_SetBuiltin(self, BV_sprite_index, look);
}

GAME_PRECREATE_INHERITED(move_platform)

void psl_Object_move_platform_Step_1(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Script(psl_Script_pause_code, self, other)) return;
    if (Game_Var(self, VAR_chain_mode))
    {
        if (!Game_Var(self, VAR_chain_create))
        {
            const int32_t chain = Game_Make(self, other, Game_Var(self, VAR_start_x),
                                            Game_Var(self, VAR_start_y), CHAIN_DEPTH, OBJ_chain_draw);
            Game_SetVarOn(chain, VAR_move_array, Game_Var(self, VAR_move_array));
            Game_SetVarOn(chain, VAR_backobject, Game_Var(self, VAR_backobject));
            Game_Var(self, VAR_chain_ob_temp) = chain;
        }
        Game_Var(self, VAR_chain_create) = 1;
    }
    GameValue& solid = Game_Var(self, VAR_collision_on);
    if (Game_Var(self, VAR_through_on))
    {
        const GameValue py = Player_Y();
        const GameValue y = Game_Y(self);
        if (py < y - ONE_WAY_MARGIN) solid = 1;
        if (py > y + ONE_WAY_MARGIN) solid = 0;
    }
    else
        solid = 1;
    Game_Var(self, VAR_x_move) = 0;
    Game_Var(self, VAR_y_move) = 0;
    if (Game_TimeStopVariantHolds(self, other, VariantAnimation::Animated)) return;

    const GameValue points = Game_RoutePoints(self, other);
    if (Game_Var(self, VAR_reverse)) Game_RouteTurnBack(self, other, points);
    if (Game_Var(self, VAR_move_on) && points > 0)
    {
        const RouteMove move = Game_RouteStep(self, other, points);
        if (move.movedX) Game_Var(self, VAR_x_move) = move.dx;
        if (move.movedY) Game_Var(self, VAR_y_move) = move.dy;
    }
    Game_ReleaseKnifeUnderSprite(self, other);
    Game_SetBuiltin(self, BV_x, Game_Var(self, VAR_start_x) + Game_Var(self, VAR_temp_x));
    Game_SetBuiltin(self, BV_y, Game_Var(self, VAR_start_y) + Game_Var(self, VAR_temp_y));
    Game_Var(self, VAR_anim) += 1;
    if (Game_Var(self, VAR_chain_mode)) TurnChain(self, other, points);
}

void psl_Object_move_platform_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const GameValue room = Game_Builtin(self, BV_room);
    const bool nonstop = Game_Var(self, VAR_nonstop).Bool();
    const bool green = Game_Var(self, VAR_green).Bool();
    const bool reverse = Game_Var(self, VAR_reverse).Bool();
    const GameValue look = Game_Var(self, VAR_sprite_numb);
    if (room == ROOM_STAGE00)
    {
        Game_TimeStopTinted(self, other,
                            [&]
                            {
                                Game_Call(self, other, FN_draw_self);
                                const GameValue frameIndex =
                                    std::trunc((Game_Var(self, VAR_anim) * 0.5).Real());
                                Game_Call(self, other, FN_draw_sprite, SPRITE_STAGE00_OVERLAY, frameIndex,
                                          Game_X(self), Game_Y(self));
                            });
        return;
    }
    if (room == ROOM_STAGE01)
    {
        if (nonstop) Glow(self, other, GLOW_NONSTOP, 0);
    }
    else if (room == ROOM_STAGE02)
    {
        if (look == 0) Game_SetBuiltin(self, BV_sprite_index, SPRITE_PLAIN);
        if (look == 1) Game_SetBuiltin(self, BV_sprite_index, SPRITE_STAGE02_ALT);
        if (look == 2)
        {
            Game_SetBuiltin(self, BV_sprite_index, SPRITE_SOLID);
            Game_Var(self, VAR_down_through) = 0;
        }
        if (nonstop) Glow(self, other, GLOW_NONSTOP, 0);
        if (green)
        {
            if (look == 0) Glow(self, other, GLOW_GREEN, 0);
            if (look == 1) Glow(self, other, GLOW_GREEN_ALT, 0);
        }
    }
    else if (room == ROOM_STAGE03)
    {
        if (look == 0) Game_SetBuiltin(self, BV_sprite_index, SPRITE_STAGE03);
        if (nonstop) Glow(self, other, GLOW_STAGE03, 0);
        if (green) Glow(self, other, GLOW_STAGE03, 1);
        if (reverse) Glow(self, other, GLOW_STAGE03, 2);
    }
    else if (room == ROOM_STAGE04)
    {
        if (nonstop) Glow(self, other, GLOW_NONSTOP, 0);
        if (green) Glow(self, other, GLOW_GREEN, 0);
        if (reverse) Glow(self, other, GLOW_REVERSE, 2);
    }
    else
        return;
    Game_Call(self, other, FN_draw_self);
}
