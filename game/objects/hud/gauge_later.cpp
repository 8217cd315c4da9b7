// The HUD sections of the sub-weapon window, the boss gauge, the graze
// counter and the music-title banner: they come with those features and are empty until then.
#include "game/objects/hud/Gauge.h"

void Gauge_GrazeLifetime(CInstance*, CInstance*) {}
void Gauge_BossFillIn(CInstance*, CInstance*) {}
void Gauge_MusicTitleTimer(CInstance*, CInstance*) {}
void Gauge_BossRatio(CInstance*, CInstance*) {}
void Gauge_BossTrail(CInstance*, CInstance*) {}
void Gauge_GrazeCounter(CInstance*, CInstance*, GaugeDraw&) {}
void Gauge_BossGauge(CInstance*, CInstance*, GaugeDraw&) {}
void Gauge_SubWeaponWindow(CInstance*, CInstance*, GaugeDraw&) {}
void Gauge_BossHpNumber(CInstance*, CInstance*, GaugeDraw&) {}
void Gauge_MusicTitle(CInstance*, CInstance*, GaugeDraw&) {}
