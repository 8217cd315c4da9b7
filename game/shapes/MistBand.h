// A band of mist in front of the play field or behind it: it follows the view at its own
// parallax, wrapped in steps of 320 pixels so that its drawing starts up to 320 pixels left of
// the view, drifts a quarter pixel sideways every step while time runs and sits a fixed height
// above the view's bottom. The clock-tower stage's bands are drawn faintly while the player is
// in the stage's first 27 map columns; the sky stage's draw themselves (see its objects).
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
    // Pixels a step while time runs: a quarter left, or a quarter right for a far band.
    double drift = -0.25;
    // Whether the Create stills the band's own sprite (`image_speed` 0).
    bool stillImage = false;
};

void MistBand_Create(CInstance* self, const MistBand& band);
// True when the band drifted (neither the pause nor the time stop held it).
bool MistBand_EndStep(CInstance* self, CInstance* other, const MistBand& band);
void MistBand_Draw(CInstance* self, CInstance* other, const MistBand& band);

// Whether the stage's scenery is shown: the player's map column (0 without a pause map) is 26
// or less.
bool Stage03_SceneryShown();
