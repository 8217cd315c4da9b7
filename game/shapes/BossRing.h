// The formation around the talisman boss that its ring members and its guards share: each
// grows in at the boss, keeps a distance from it at its own place in the formation, turns its
// sprite 2 degrees a step and pulses a white silhouette over its body with that turn.
#pragma once

#include "game/runtime/Game_Runtime.h"

// The common fields after the enemy's: `number` 0, `master_ob` none, `wakeup_count`, `rot`,
// `rot_velo` and `end_on` 0, `dis` as given.
void BossRing_SetFields(CInstance* self, CInstance* other, double distance);
// The scale of the grow-in (a tenth per step of `wakeup_count`), then, while `master_ob`
// names a live instance, the place `dis` pixels from it along the game's heading
// `rot` + `number` x `spacing`.
void BossRing_Place(CInstance* self, CInstance* other, double spacing);
// While the grow-in runs (`wakeup_count` below 10) it grows by the slow-motion rate: true.
bool BossRing_GrowIn(CInstance* self);
// `rot_velo` up by 0.005 x the rate while below 0.5.
void BossRing_SpeedUp(CInstance* self, const GameValue& slow);
// The body, image 0 in white, then the white silhouette over it with the pulse of
// `image_angle`, then the graze.
void BossRing_DrawBodyAndPulse(CInstance* self, CInstance* other);
