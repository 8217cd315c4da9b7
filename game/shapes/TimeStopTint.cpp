// The time-stop tint's reading of the player's time stop.
#include "game/shapes/TimeStopTint.h"

bool Game_TimeStopOn()
{
    return Game_FirstVarOr(OBJ_player, VAR_pause, 0).Bool();
}
