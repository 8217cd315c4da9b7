// Jump and second jump, the air poses with the glide, and gravity with the vertical move.
#include "game/objects/player/Player.h"

void Player_Jump(CInstance*, CInstance*) {}
void Player_AirPoses(CInstance*, CInstance*) {}
void Player_Gravity(CInstance*, CInstance*, PlayerStep&) {}
