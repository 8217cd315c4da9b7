// Running, dashing, standing, turning and crouching, and the horizontal motion of the step.
#include "game/objects/player/Player.h"

void Player_GetUpEnd(CInstance*, CInstance*) {}
void Player_Running(CInstance*, CInstance*) {}
void Player_Dash(CInstance*, CInstance*) {}
void Player_Standing(CInstance*, CInstance*) {}
void Player_HorizontalMotion(CInstance*, CInstance*, PlayerStep&) {}
