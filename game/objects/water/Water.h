// What the pool's step and its drawing share: the number of its surface's last point and the
// size of the surface it paints into.
#pragma once

#include <cstdint>

#include "game/runtime/Game_Runtime.h"

// The room above the rest level that the pool's picture keeps for waves and droplets.
constexpr int WATER_POOL_HEADROOM = 128;
// The spacing of the droplets' landing point, in pixels per unit of `shibuki_on`.
constexpr int WATER_POOL_LANDING_UNIT = 2;
// A built droplet array has at least this many rows.
constexpr int WATER_POOL_DROPLET_ROWS_BUILT = 4;
constexpr int WATER_POOL_DROPLETS = 10;
// The droplet array's columns.
constexpr int WATER_DROPLET_AGE = 0;
constexpr int WATER_DROPLET_X = 1;
constexpr int WATER_DROPLET_Y = 2;
constexpr int WATER_DROPLET_XSPEED = 3;
constexpr int WATER_DROPLET_YSPEED = 4;

// N, the pool's last surface point: (64 / `wave_scale`) * `xscale`, truncated; a value no array
// row can hold (negative, not a number, too large) gives no points.
int32_t Water_PoolLastPoint(CInstance* self);
// The width and height of the picture surface the pool's first running step chose.
struct WaterPoolSurfaceSize
{
    double width, height;
};
WaterPoolSurfaceSize Water_PoolSurfaceSize(CInstance* self);
// Whether the droplet array has been built.
bool Water_PoolDropletsBuilt(CInstance* self, CInstance* other);
