// PlayerPosition: the player's position as the game's objects read it, through the player
// object (the checked read: a room without a player is the engine's runtime error).
#pragma once

#include "game/runtime/Game_Runtime.h"

inline GameValue Player_X()
{
    return Game_BuiltinOf(Game_Object(OBJ_player), BV_x);
}
inline GameValue Player_Y()
{
    return Game_BuiltinOf(Game_Object(OBJ_player), BV_y);
}
