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
// The same, or 0 when the room holds no player, as a read of a missing object gives.
inline GameValue Player_XOrZero(CInstance* self, CInstance* other)
{
    return Game_Exists(self, other, OBJ_player) ? Player_X() : GameValue(0);
}
inline GameValue Player_YOrZero(CInstance* self, CInstance* other)
{
    return Game_Exists(self, other, OBJ_player) ? Player_Y() : GameValue(0);
}
