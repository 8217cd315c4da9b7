// Motion along a direction as the knives and their effects move: direction d moves by
// (sin((d + 90) x 0.0174532925), cos((d + 90) x 0.0174532925)) times the distance, which is
// (cos d, -sin d) on the screen, with the degree factor as the game writes it.
#pragma once

#include "game/runtime/Game_Runtime.h"

// The game's degree functions (its scripts `sin360` and `cos360`): the point at heading a and
// distance 1, 0 pointing down, 90 right, 180 up and 270 left.
inline GameValue Game_Sin360(CInstance* self, CInstance* other, const GameValue& a)
{
    return Game_Script(psl_Script_sin360, self, other, a);
}
inline GameValue Game_Cos360(CInstance* self, CInstance* other, const GameValue& a)
{
    return Game_Script(psl_Script_cos360, self, other, a);
}

inline void Game_TravelAlong(CInstance* self, CInstance* other, const GameValue& dir,
                             const GameValue& distance)
{
    constexpr double TRAVEL_RADIANS = 0.0174532925;
    const GameValue angle = (dir + 90) * TRAVEL_RADIANS;
    Game_SetBuiltin(self, BV_x, Game_Builtin(self, BV_x) + Game_Call(self, other, FN_sin, angle) * distance);
    Game_SetBuiltin(self, BV_y, Game_Builtin(self, BV_y) + Game_Call(self, other, FN_cos, angle) * distance);
}

// One step of a knife or its effect at the game's speed: `move_speed` times `slow_speed`
// along `dir`, or straight down for a second-jump knife's (`second_jump_mode` 1).
inline void Game_KnifeTravel(CInstance* self, CInstance* other)
{
    const GameValue step = Game_Var(self, VAR_move_speed) * Game_Global(VAR_slow_speed);
    if (Game_Var(self, VAR_second_jump_mode) == 1)
        Game_SetBuiltin(self, BV_y, Game_Builtin(self, BV_y) + step);
    else
        Game_TravelAlong(self, other, Game_Var(self, VAR_dir), step);
}
