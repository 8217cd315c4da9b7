// The sword knife's last Step blocks (sord_knife_cuts.cpp): the cut along the blade with its
// cool-down, and the trail history that the hovering blade's rest waits for and the ribbon is
// drawn from.
#pragma once

#include "game/runtime/Game_Runtime.h"

// Every enemy the blade's edge touches is cut, unless the cool-down runs; then the cool-down
// counts this step.
void SordKnife_Cut(CInstance* self, CInstance* other);
// The blade's place and angle after this step's movement become the newest trail entries.
void SordKnife_Remember(CInstance* self, CInstance* other);
