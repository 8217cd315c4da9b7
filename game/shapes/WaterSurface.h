// What the water bodies share with the objects around them: the stirring of a pool's surface
// (a writer picks the surface point under it and writes that point's forcing into the pool's
// `suimen_power`), the view-rectangle test with which pools and plain water volumes decide
// whether they run, and their test of the player against their box.
#pragma once

#include <cstdint>

#include "game/runtime/Game_Runtime.h"

// How a writer makes the point under it a whole number.
enum class WaterPointRule
{
    Truncate, // towards zero
    Nearest,  // to the nearest whole number, an exact half to the even one
};

// The surface point of the pool (an instance id, or an object index for its first instance)
// under room x: (x - the pool's `x`) / its `wave_scale`, made whole by the rule.
GameValue Game_WaterPointUnder(CInstance* self, CInstance* other, int32_t pool, const GameValue& x,
                               WaterPointRule rule);
// The point held within 0 .. 32 * the pool's `xscale`, as the writers that clamp hold it.
GameValue Game_WaterPointClamped(int32_t pool, const GameValue& k);

// Writes `suimen_power`[k] = v on the pool, or on every pool when the target is an object
// index: the entry is replaced, a positive v pushes the point down, a negative one lifts it.
// k is truncated like any array index; an entry past the surface's last point lengthens the
// array and moves nothing. A negative or non-number k writes nothing, nor does one past the
// reach of an array's row.
void Game_WaterStir(int32_t pool, const GameValue& k, const GameValue& v);

// Writes `suimen_power`[k] = v on every pool the target names whose surface already has that
// point: k is truncated, and one below 0, not a number, or past a pool's last point writes
// nothing on that pool, so no surface ever grows from it.
void Game_WaterStirInside(CInstance* self, CInstance* other, int32_t pools, const GameValue& k, const GameValue& v);

// A wave from both ends of the water, as a landing or a blow near it sends one: on every pool
// the surface points 3 inside each end of the first pool (its ends counted at 32 points per 64
// pixels) are lifted by `lift` where the surface has them, `droplets` splashes rise at each
// end of the first pool drifting inwards (`velo_X` 1 at the left, -1 at the right), and the
// splash sound plays. Only where a `water_ob` exists.
void Game_WaterEndsWave(CInstance* self, CInstance* other, const GameValue& lift, int droplets);

// Whether the rectangle from (left, top), width by height, meets the 640 x 360 view of view
// camera 0; every edge counts (a rectangle whose right edge is the view's left edge meets it).
bool Game_WaterRectInView(CInstance* self, CInstance* other, const GameValue& left, const GameValue& top,
                          const GameValue& width, const GameValue& height);
// The same for the caller's own body: from (`x`, `y`), 64 * `xscale` by 64 * `yscale`.
bool Game_WaterInView(CInstance* self, CInstance* other);
// A thrown knife's entry into a pool (its bounding box meets a `water_ob` while it lies less
// than 32 pixels below the pool's line, and `watar_in` was 0): the surface point under it,
// held within the surface's existing points, is kicked, a splash maker lands near the line and
// the splash sound is asked for. Out of every pool `watar_in` returns to 0.
void Game_KnifeWaterEntry(CInstance* self, CInstance* other);
// Whether the player instance meets the caller's bounding box, tested precisely.
bool Game_WaterBoxMeetsPlayer(CInstance* self, CInstance* other, int32_t player);
