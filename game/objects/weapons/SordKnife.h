// The sword knife's trail history (sord_knife_cuts.cpp), which the hovering blade's rest waits
// for and the ribbon is drawn from.
#pragma once

#include "game/runtime/Game_Runtime.h"

// The blade's place and angle after this step's movement become the newest trail entries.
void SordKnife_Remember(CInstance* self, CInstance* other);
