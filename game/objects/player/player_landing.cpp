// Landing: the knife flags, the landing check and hold, hard landings and the dust of landing
// and running.
#include "game/objects/player/Player.h"

void Player_KnifeFlags(CInstance*, CInstance*) {}
void Player_LandingCheck(CInstance*, CInstance*) {}
void Player_LandingHold(CInstance*, CInstance*) {}
void Player_Dust(CInstance*, CInstance*) {}
