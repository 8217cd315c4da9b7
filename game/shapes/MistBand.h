// A band of mist of the clock-tower stage, in front of the play field or behind it: it follows
// the view at its own parallax, wrapped in steps of 320 pixels so that its drawing starts up to
// 320 pixels left of the view, drifts a quarter pixel left every step while time runs, sits a
// fixed height above the view's bottom and is drawn faintly while the player is in the stage's
// first 27 map columns.
#pragma once

#include "game/runtime/Game_Runtime.h"

struct MistBand
{
    int depth;
    // The parallax x: pos_x + (view x - pos_x) x share.
    double share;
    // Pixels above the view's bottom edge (of 360).
    int above;
    double alpha;
};

void MistBand_Create(CInstance* self, const MistBand& band);
void MistBand_EndStep(CInstance* self, CInstance* other, const MistBand& band);
void MistBand_Draw(CInstance* self, CInstance* other, const MistBand& band);

// Whether the stage's scenery is shown: the player's map column (0 without a pause map) is 26
// or less.
bool Stage03_SceneryShown();
