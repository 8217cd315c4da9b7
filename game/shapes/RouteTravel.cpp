// Travel along a closed route of points and the time-stop variants.
#include "game/shapes/RouteTravel.h"

namespace
{
// Speeds in pixels per step: the gain per step, the share of the remaining distance that
// caps it, and the floor below which it never falls.
constexpr double SPEED_GAIN = 0.025;
constexpr double EASE_SHARE = 0.1;
constexpr double SPEED_FLOOR = 0.2;

// The route's length in values.
int32_t RouteLength(CInstance* self, CInstance* other, const GameValue& route)
{
    return Game_Call(self, other, FN_array_length_1d, route).Int();
}

// Brings the target index back onto the route: below 0 to the last point, past the last to
// the first; with no points it stays 0.
void WrapCount(GameValue& count, const GameValue& points)
{
    // The order matters for an empty route: count -1 becomes 0 - 1 = -1, passes the second test
    // and is set to 0 only by the third. With four points, -1 becomes 3 and 4 becomes 0.
    if (count < 0) count = points - 1;
    if (count >= points) count = 0;
    if (count < 0) count = 0;
}

// One axis's speed rules: gain, cap at a tenth of the distance left, floor, top speed.
void SetAxisSpeed(CInstance* self, CInstance* other, GameValue& speed, const GameValue& target,
                  const GameValue& offset)
{
    const GameValue slow = Game_Global(VAR_slow_speed);
    // At normal speed, 10 pixels from the target the cap is 1. Below 2 pixels the cap falls under
    // 0.2 and the floor takes over, so the approach does not stall short of the target.
    const GameValue left = Game_Call(self, other, FN_abs, target - offset) * EASE_SHARE;
    if (speed < left) speed += GameValue(SPEED_GAIN) * slow;
    if (speed > left) speed = left * slow;
    if (speed < SPEED_FLOOR) speed = SPEED_FLOOR;
    const GameValue top = Game_Var(self, VAR_move_speed_max) * slow;
    // The top speed is applied last, so it wins even over the floor when `move_speed_max` times
    // the slow factor is below 0.2.
    if (speed > top) speed = top;
}

void SetImageSpeed(CInstance* self, VariantAnimation animation, int speed)
{
    if (animation != VariantAnimation::Untouched) Game_SetBuiltin(self, BV_image_speed, speed);
}
} // namespace

TimeStopVariant Game_TimeStopVariantOf(CInstance* self)
{
    TimeStopVariant variant;
    variant.nonstop = Game_Var(self, VAR_nonstop).Bool();
    variant.green = Game_Var(self, VAR_green).Bool();
    variant.reverse = Game_Var(self, VAR_reverse).Bool();
    return variant;
}

bool Game_TimeStopHeld()
{
    return Game_FirstVarOr(OBJ_player, VAR_pause, 0).Bool();
}

bool Game_TimeStopOpening()
{
    // The default equals the limit and the test is strict, so a missing count reads as an opening
    // already over.
    return Game_TimeStopHeld() &&
           Game_FirstVarOr(OBJ_player, VAR_pause_ivent_count, GAME_STOP_OPENING) < GAME_STOP_OPENING;
}

bool Game_TimeStopVariantHolds(CInstance* self, CInstance* other, VariantAnimation animation, bool greenGrace)
{
    const TimeStopVariant variant = Game_TimeStopVariantOf(self);
    if (variant.Plain()) return Game_Script(psl_Script_theworld, self, other).Bool();
    const bool stopped = Game_TimeStopHeld();
    const bool opening = Game_TimeStopOpening();
    // A green one moves only in stopped time once the opening is over; outside that it is held
    // here, whatever its other flags say.
    if (variant.green && !greenGrace)
    {
        SetImageSpeed(self, animation, stopped && !opening ? 1 : 0);
        if (!stopped || opening) return true;
    }
    // These move both in running and in stopped time and are held only during the opening.
    if (variant.nonstop || variant.reverse)
    {
        if (!stopped) SetImageSpeed(self, animation, 1);
        if (opening)
        {
            SetImageSpeed(self, animation, 0);
            return true;
        }
        // Past the opening, only `WhileRunning` sets the image speed to 1 during the stop; other
        // settings leave it as it stands here.
        if (animation == VariantAnimation::WhileRunning) SetImageSpeed(self, animation, 1);
    }
    return false;
}

GameValue Game_RouteValue(CInstance* self, CInstance* other, const GameValue& route, int32_t index)
{
    // A value outside the route reads as 0, checked before the element is touched.
    if (index < 0 || index >= RouteLength(self, other, route)) return 0;
    return Game_Element(route, index);
}

GameValue Game_RoutePoints(CInstance* self, CInstance* other)
{
    const GameValue route = Game_Var(self, VAR_move_array);
    // Two values make a point. Three values give 1.5, rounded to 2 points, and the second point's
    // y then reads as 0.
    return Game_Call(self, other, FN_round, GameValue(RouteLength(self, other, route)) * 0.5);
}

void Game_RouteTurnBack(CInstance* self, CInstance* other, const GameValue& points)
{
    const bool stopped = Game_TimeStopHeld();
    GameValue& during = Game_Var(self, VAR_reverse_switch_on);
    GameValue& after = Game_Var(self, VAR_reverse_switch_off);
    // Each step one counter grows and the other is cleared, so a value of 1 marks the first step
    // after time stopped or resumed. This relies on one call per step.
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
        // The target becomes the point before it on the route: a mover heading for point 3 turns
        // to 2 when time stops and back to 3 when it resumes.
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
    // A negated speed is below the floor, so the next SetAxisSpeed on that axis lifts it to 0.2
    // (or the lower top speed) and the mover picks up speed again.
    Game_Var(self, VAR_move_xspeed) = -Game_Var(self, VAR_move_xspeed);
    Game_Var(self, VAR_move_yspeed) = -Game_Var(self, VAR_move_yspeed);
    // Game_RouteStep must choose its directions anew for the new target. An old "toward larger"
    // flag with the target now behind would count as arrived and jump the offset straight there.
    for (GameVariable flag : {VAR_move_start, VAR_move_left, VAR_move_up, VAR_move_down, VAR_move_right})
        Game_Var(self, flag) = 0;
}

RouteMove Game_RouteStep(CInstance* self, CInstance* other, const GameValue& points)
{
    RouteMove move;
    GameValue& count = Game_Var(self, VAR_move_count);
    if (count >= points) count = 0;
    const GameValue route = Game_Var(self, VAR_move_array);
    const GameValue tx = Game_RouteValue(self, other, route, count.Int() * 2);
    const GameValue ty = Game_RouteValue(self, other, route, count.Int() * 2 + 1);
    GameValue& ox = Game_Var(self, VAR_temp_x);
    GameValue& oy = Game_Var(self, VAR_temp_y);
    GameValue& toLarger = Game_Var(self, VAR_move_left);
    GameValue& toSmaller = Game_Var(self, VAR_move_right);
    GameValue& down = Game_Var(self, VAR_move_down);
    GameValue& up = Game_Var(self, VAR_move_up);
    GameValue& started = Game_Var(self, VAR_move_start);
    // Directions are chosen once per leg and kept until both axes arrive. An axis already on its
    // target gets no flag, so it does not move and is done at once.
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
    if (toLarger && ox < tx)
    {
        ox += xspeed;
        move.dx = xspeed;
        move.movedX = true;
    }
    if (toSmaller && ox > tx)
    {
        ox -= xspeed;
        move.dx = -xspeed;
        move.movedX = true;
    }
    if (down && oy < ty)
    {
        oy += yspeed;
        move.dy = yspeed;
        move.movedY = true;
    }
    if (up && oy > ty)
    {
        oy -= yspeed;
        move.dy = -yspeed;
        move.movedY = true;
    }
    // An overshoot is cut back onto the target, which the equality tests below depend on: from 9.9
    // toward 10 at speed 0.2 the offset reaches 10.1 and is set to 10.
    if (toLarger && ox >= tx) ox = tx;
    if (toSmaller && ox <= tx) ox = tx;
    if (down && oy >= ty) oy = ty;
    if (up && oy <= ty) oy = ty;
    GameValue& xdone = Game_Var(self, VAR_width_end);
    GameValue& ydone = Game_Var(self, VAR_height_end);
    if (ox == tx) xdone = 1;
    if (oy == ty) ydone = 1;
    // The axes may arrive on different steps; the first stays on its target until the other is
    // there too.
    if (!(xdone && ydone)) return move;
    for (GameVariable flag : {VAR_width_end, VAR_height_end, VAR_move_start, VAR_move_left, VAR_move_up,
                              VAR_move_down, VAR_move_right})
        Game_Var(self, flag) = 0;
    // Game_RouteTurnBack sets this flag while time is stopped, so the route is then followed
    // backwards.
    if (!Game_Var(self, VAR_reberse_true))
        count += 1;
    else
        count -= 1;
    // Stepping past either end closes the loop, so the next call starts with an index on the
    // route.
    WrapCount(count, points);
    return move;
}
