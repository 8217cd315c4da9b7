// The call to the glide that the air phase of the player's step makes between the switch to
// falling and gravity.
#pragma once

#include "game/objects/player/Player.h"

// The glide and the plain fall pose of a falling player (player_glide.cpp).
void Player_Glide(CInstance* self, CInstance* other);
