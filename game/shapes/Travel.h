// Motion along a direction as the knives and their effects move: direction d moves by
// (sin((d + 90) x 0.0174532925), cos((d + 90) x 0.0174532925)) times the distance, which is
// (cos d, -sin d) on the screen, with the degree factor as the game writes it.
#pragma once

#include "game/runtime/Game_Runtime.h"

inline void Game_TravelAlong(CInstance* self, CInstance* other, const GameValue& dir,
                             const GameValue& distance)
{
    constexpr double TRAVEL_RADIANS = 0.0174532925;
    const GameValue angle = (dir + 90) * TRAVEL_RADIANS;
    Game_SetBuiltin(self, BV_x, Game_Builtin(self, BV_x) + Game_Call(self, other, FN_sin, angle) * distance);
    Game_SetBuiltin(self, BV_y, Game_Builtin(self, BV_y) + Game_Call(self, other, FN_cos, angle) * distance);
}
