// Body collision: screen lock, slopes and walls after the horizontal move; ceiling and floor
// after the vertical move.
#include "game/objects/player/Player.h"

void Player_Walls(CInstance*, CInstance*, PlayerStep&) {}
void Player_CeilingAndFloor(CInstance*, CInstance*) {}
