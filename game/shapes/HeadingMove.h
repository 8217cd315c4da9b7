// The heading move of the enemies and their shots: a body on heading d moves by
// (sin360(d), cos360(d)) times its speed (0 down, 90 right, 180 up, 270 left), and looks ahead
// along its heading for a set tile of the room's collision map.
#pragma once

#include "game/shapes/Travel.h"

// x += sin360(heading) x speed x rate, then y += cos360(heading) x speed x rate (the rate is
// most often `global.slow_speed`).
void Game_HeadingMove(CInstance* self, CInstance* other, const GameValue& heading, const GameValue& speed,
                      const GameValue& rate = 1);
// Whether the tile of the map `tiles` at `reach` pixels ahead of self's origin along the
// heading is set (tilemap_get_at_pixel gives more than 0.5).
bool Game_HeadingTileAhead(CInstance* self, CInstance* other, const GameValue& tiles,
                           const GameValue& heading, const GameValue& reach);
