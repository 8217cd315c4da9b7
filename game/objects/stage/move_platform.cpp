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
#include "game/shapes/TimeStopTint.h"

namespace
{
// Speeds in pixels per step: the gain per step, the share of the remaining distance that
// caps it, and the floor below which it never falls.
constexpr double SPEED_GAIN = 0.025;
constexpr double EASE_SHARE = 0.1;
constexpr double SPEED_FLOOR = 0.2;
// Solid while the player's origin is more than 2 pixels above the platform's.
constexpr int ONE_WAY_MARGIN = 2;
// The opening of a time stop, in steps, during which every platform holds still.
constexpr int STOP_OPENING = 40;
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
GameValue StartX(CInstance* self, CInstance*)
{
    return Game_X(self);
}
GameValue StartY(CInstance* self, CInstance*)
{
    return Game_Y(self);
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
    {VAR_start_x, 0, GameStartKind::Computed, StartX},
    {VAR_start_y, 0, GameStartKind::Computed, StartY},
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

// The route's length in values, and a value of it: one past the end (the y of an odd
// route's last point) reads 0.
int32_t RouteLength(CInstance* self, CInstance* other, const GameValue& route)
{
    return Game_Call(self, other, FN_array_length_1d, route).Int();
}
GameValue RouteValue(CInstance* self, CInstance* other, const GameValue& route, int32_t index)
{
    if (index < 0 || index >= RouteLength(self, other, route)) return 0;
    return Game_Element(route, index);
}

// Brings the target index back onto the route: below 0 to the last point, past the last to
// the first; with no points it stays 0.
void WrapCount(GameValue& count, const GameValue& points)
{
    if (count < 0) count = points - 1;
    if (count >= points) count = 0;
    if (count < 0) count = 0;
}

// One axis's speed rules: gain, cap at a tenth of the distance left, floor, top speed.
void SetAxisSpeed(CInstance* self, CInstance* other, GameValue& speed, const GameValue& target,
                  const GameValue& offset)
{
    const GameValue slow = Game_Global(VAR_slow_speed);
    const GameValue left = Game_Call(self, other, FN_abs, target - offset) * EASE_SHARE;
    if (speed < left) speed += GameValue(SPEED_GAIN) * slow;
    if (speed > left) speed = left * slow;
    if (speed < SPEED_FLOOR) speed = SPEED_FLOOR;
    const GameValue top = Game_Var(self, VAR_move_speed_max) * slow;
    if (speed > top) speed = top;
}

// Whether the step ends at the time-stop gate, which also sets the animation speed.
bool HeldByTimeStop(CInstance* self, CInstance* other)
{
    const bool nonstop = Game_Var(self, VAR_nonstop).Bool();
    const bool green = Game_Var(self, VAR_green).Bool();
    const bool reverse = Game_Var(self, VAR_reverse).Bool();
    if (!nonstop && !green && !reverse) return Game_Script(psl_Script_theworld, self, other).Bool();
    const bool stopped = Game_FirstVarOr(OBJ_player, VAR_pause, 0).Bool();
    const bool opening =
        stopped && Game_FirstVarOr(OBJ_player, VAR_pause_ivent_count, STOP_OPENING) < STOP_OPENING;
    if (green)
    {
        Game_SetBuiltin(self, BV_image_speed, stopped && !opening ? 1 : 0);
        if (!stopped || opening) return true;
    }
    if (nonstop || reverse)
    {
        if (!stopped) Game_SetBuiltin(self, BV_image_speed, 1);
        if (opening)
        {
            Game_SetBuiltin(self, BV_image_speed, 0);
            return true;
        }
    }
    return false;
}

// A reverse platform turns back along its route in the first running step of a stop and
// in the first running step after it.
void Reverse(CInstance* self, CInstance* other, const GameValue& points)
{
    const bool stopped = Game_FirstVarOr(OBJ_player, VAR_pause, 0).Bool();
    GameValue& during = Game_Var(self, VAR_reverse_switch_on);
    GameValue& after = Game_Var(self, VAR_reverse_switch_off);
    if (stopped)
    {
        during += 1;
        after = 0;
    }
    else
    {
        after += 1;
        during = 0;
    }
    GameValue& turned = Game_Var(self, VAR_reverse_switch);
    turned = 0;
    GameValue& count = Game_Var(self, VAR_move_count);
    if (during == 1)
    {
        Game_Var(self, VAR_reberse_true) = 1;
        turned = 1;
        count -= 1;
        if (count < 0) count = points - 1;
    }
    if (after == 1)
    {
        Game_Var(self, VAR_reberse_true) = 0;
        turned = 1;
        count += 1;
        if (count >= points) count = 0;
    }
    if (!turned) return;
    Game_Call(self, other, FN_show_debug_message, "reverse");
    Game_Var(self, VAR_move_xspeed) = -Game_Var(self, VAR_move_xspeed);
    Game_Var(self, VAR_move_yspeed) = -Game_Var(self, VAR_move_yspeed);
    for (GameVariable flag : {VAR_move_start, VAR_move_left, VAR_move_up, VAR_move_down, VAR_move_right})
        Game_Var(self, flag) = 0;
}

// One step along the route toward the current target point.
void FollowRoute(CInstance* self, CInstance* other, const GameValue& points)
{
    GameValue& count = Game_Var(self, VAR_move_count);
    if (count >= points) count = 0;
    const GameValue route = Game_Var(self, VAR_move_array);
    const GameValue tx = RouteValue(self, other, route, count.Int() * 2);
    const GameValue ty = RouteValue(self, other, route, count.Int() * 2 + 1);
    GameValue& ox = Game_Var(self, VAR_temp_x);
    GameValue& oy = Game_Var(self, VAR_temp_y);
    GameValue& toLarger = Game_Var(self, VAR_move_left);
    GameValue& toSmaller = Game_Var(self, VAR_move_right);
    GameValue& down = Game_Var(self, VAR_move_down);
    GameValue& up = Game_Var(self, VAR_move_up);
    GameValue& started = Game_Var(self, VAR_move_start);
    if (!started)
    {
        if (ox < tx) toLarger = 1;
        if (ox > tx) toSmaller = 1;
        if (oy < ty) down = 1;
        if (oy > ty) up = 1;
        started = 1;
    }
    GameValue& xspeed = Game_Var(self, VAR_move_xspeed);
    GameValue& yspeed = Game_Var(self, VAR_move_yspeed);
    if (toLarger || toSmaller) SetAxisSpeed(self, other, xspeed, tx, ox);
    if (down || up) SetAxisSpeed(self, other, yspeed, ty, oy);
    GameValue& xmove = Game_Var(self, VAR_x_move);
    GameValue& ymove = Game_Var(self, VAR_y_move);
    if (toLarger && ox < tx)
    {
        ox += xspeed;
        xmove = xspeed;
    }
    if (toSmaller && ox > tx)
    {
        ox -= xspeed;
        xmove = -xspeed;
    }
    if (down && oy < ty)
    {
        oy += yspeed;
        ymove = yspeed;
    }
    if (up && oy > ty)
    {
        oy -= yspeed;
        ymove = -yspeed;
    }
    if (toLarger && ox >= tx) ox = tx;
    if (toSmaller && ox <= tx) ox = tx;
    if (down && oy >= ty) oy = ty;
    if (up && oy <= ty) oy = ty;
    GameValue& xdone = Game_Var(self, VAR_width_end);
    GameValue& ydone = Game_Var(self, VAR_height_end);
    if (ox == tx) xdone = 1;
    if (oy == ty) ydone = 1;
    if (!(xdone && ydone)) return;
    for (GameVariable flag : {VAR_width_end, VAR_height_end, VAR_move_start, VAR_move_left, VAR_move_up,
                              VAR_move_down, VAR_move_right})
        Game_Var(self, flag) = 0;
    if (!Game_Var(self, VAR_reberse_true))
        count += 1;
    else
        count -= 1;
    WrapCount(count, points);
}

// The chain's links scroll by the change of the platform's distance from its anchor, the
// route's second point, wrapped by one link a step.
void TurnChain(CInstance* self, CInstance* other, const GameValue& points)
{
    if (points < 2) return;
    const GameValue route = Game_Var(self, VAR_move_array);
    const GameValue ax = Game_Var(self, VAR_start_x) + RouteValue(self, other, route, 2);
    const GameValue ay = Game_Var(self, VAR_start_y) + RouteValue(self, other, route, 3);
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
        const GameValue py = Game_BuiltinOf(Game_Object(OBJ_player), BV_y);
        const GameValue y = Game_Y(self);
        if (py < y - ONE_WAY_MARGIN) solid = 1;
        if (py > y + ONE_WAY_MARGIN) solid = 0;
    }
    else
        solid = 1;
    Game_Var(self, VAR_x_move) = 0;
    Game_Var(self, VAR_y_move) = 0;
    if (HeldByTimeStop(self, other)) return;

    const GameValue route = Game_Var(self, VAR_move_array);
    const GameValue points =
        Game_Call(self, other, FN_round, GameValue(RouteLength(self, other, route)) * 0.5);
    if (Game_Var(self, VAR_reverse)) Reverse(self, other, points);
    if (Game_Var(self, VAR_move_on) && points > 0) FollowRoute(self, other, points);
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
