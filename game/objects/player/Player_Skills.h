// The timed skills that the skill phase runs after the skill start (player_barrage.cpp).
#pragma once

#include "game/runtime/Game_Runtime.h"

// The knife barrage, then the fairy-arrow volley, on every step their flags are set.
void Player_TimedSkills(CInstance* self, CInstance* other);
