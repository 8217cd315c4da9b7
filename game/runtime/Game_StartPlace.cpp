// The start-table rows of self's place.
#include "game/runtime/Game_StartPlace.h"

GameValue Game_StartX(CInstance* self, CInstance*)
{
    return Game_X(self);
}

GameValue Game_StartY(CInstance* self, CInstance*)
{
    return Game_Y(self);
}
