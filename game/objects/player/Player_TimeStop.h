// The end of the player's time stop, shared by the time-stop phase of the step and the water
// hold, which ends a stop itself.
#pragma once

#include "game/runtime/Game_Runtime.h"

// The sounds an end plays: the time-stop phase plays 23 and then 167, the water hold 23 alone.
enum class TimeStopEndSounds
{
    Button,
    WaterHold,
};

// Time runs again: a ring at the body's middle, the end sounds, the room's normal look, the
// stop's counters ready for the next one, and the music let play (player_timestop.cpp).
void Player_EndTimeStop(CInstance* self, CInstance* other, TimeStopEndSounds sounds);
