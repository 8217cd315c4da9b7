// Travel along a closed route of points and the time-stop variants of the objects that do
// it (moving platforms, path orbs) or that turn on the spot (vanes, spinners).
//
// The route is `move_array`: x0, y0, x1, y1, ... offsets from the start, walked as legs that
// ease in and out: each axis gains 0.025 x `slow_speed` a step, keeps under a tenth of the
// distance left, never crawls below 0.2 and never passes `move_speed_max` x `slow_speed`.
//
// The time-stop variant is chosen by three flags: none (plain) freezes for the whole stop;
// `nonstop` runs except in the stop's opening (the player's `pause_ivent_count` below 40);
// `green` runs only in the stop past the opening; `reverse` runs like `nonstop` and turns
// back along its route as a stop takes hold and as it ends.
#pragma once

#include "game/runtime/Game_Runtime.h"

// The steps of a time stop's opening, during which every flagged object holds still.
constexpr int GAME_STOP_OPENING = 40;

// The three flags as the object holds them.
struct TimeStopVariant
{
    bool nonstop = false;
    bool green = false;
    bool reverse = false;
    bool Plain() const { return !nonstop && !green && !reverse; }
};
TimeStopVariant Game_TimeStopVariantOf(CInstance* self);

// Whether the player's time stop holds (a missing player: no).
bool Game_TimeStopHeld();
// Whether it holds and is still in its opening.
bool Game_TimeStopOpening();

// What the gate writes to `image_speed`: nothing, or 0 while it holds a flagged object, 1 while
// a green one runs and 1 while a nonstop or reverse one runs in normal time (stopped past the
// opening they keep the 0 of the opening).
enum class VariantAnimation
{
    Untouched,
    Animated,
    // As Animated, and 1 too while a nonstop or reverse object runs in stopped time (the path
    // orbs and their beams).
    WhileRunning,
};

// The time-stop gate: true when the variant holds the object still this step, so that the
// step ends. A plain object asks `theworld` (which freezes and restores its animation); a
// flagged one tests the player's time stop itself.
// With `greenGrace` a green object runs whatever the time (a path orb's first steps).
bool Game_TimeStopVariantHolds(CInstance* self, CInstance* other, VariantAnimation animation,
                               bool greenGrace = false);

// The number of points of the route: the rounded half of its length.
GameValue Game_RoutePoints(CInstance* self, CInstance* other);

// A value of the route: one past its end (the y of an odd route's last point) reads 0.
GameValue Game_RouteValue(CInstance* self, CInstance* other, const GameValue& route, int32_t index);

// A reverse object's turn-back, before its leg: it counts its running steps in stopped and in
// normal time, and in the first of either it walks its points the other way, aims at the
// neighbouring point at once, reports "reverse" to the debug console, flips its speeds and
// starts the leg afresh.
void Game_RouteTurnBack(CInstance* self, CInstance* other, const GameValue& points);

// The move one route step made along each axis (0 on an axis that did not move).
struct RouteMove
{
    GameValue dx = 0;
    GameValue dy = 0;
    bool movedX = false;
    bool movedY = false;
};

// One step of the current leg toward the target point, on `temp_x` and `temp_y`; a leg that
// reaches its point ends, and the next point (the previous one when walking backwards) becomes
// the target, wrapping round the route.
RouteMove Game_RouteStep(CInstance* self, CInstance* other, const GameValue& points);
