// The HUD sections of the item-get window: they come with that feature and are empty until
// then.
#include "game/objects/hud/Gauge.h"

void Gauge_ItemWindowStep(CInstance*, CInstance*) {}
void Gauge_ItemWindow(CInstance*, CInstance*, GaugeDraw&) {}
void Gauge_SkipHint(CInstance*, CInstance*, GaugeDraw&) {}
