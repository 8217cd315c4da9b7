// The HUD sections of the item-get window and the sub-weapon window: they come with those
// features and are empty until then.
#include "game/objects/hud/Gauge.h"

void Gauge_ItemWindowStep(CInstance*, CInstance*) {}
void Gauge_SubWeaponWindow(CInstance*, CInstance*, GaugeDraw&) {}
void Gauge_ItemWindow(CInstance*, CInstance*, GaugeDraw&) {}
void Gauge_SkipHint(CInstance*, CInstance*, GaugeDraw&) {}
