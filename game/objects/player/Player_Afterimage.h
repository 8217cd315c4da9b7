// The afterimage record shared by the held state and the afterimage phase of the player step.
#pragma once

#include "game/runtime/Game_Runtime.h"

// Shifts each of the player's five afterimage arrays by one (keeping at most 16 entries) and
// puts the overlay's sprite, frame, position and horizontal scale in entry 0, the newest.
void Player_RecordAfterimage(CInstance* self, CInstance* other);
