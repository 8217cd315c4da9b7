// The dashing wisps: floating enemies that, once seen, drift toward a point 24 pixels above the
// player, and every 100 to 200 charged steps (or at once, out of a knife's way) make a
// 17-count dash: a wind-up, a fast lunge, a 32-pixel jump and a recovery. They are drawn over
// a pulsing outline glow of their own colours, built each frame on a canvas of their own.
// One kind acts while time flows, the other only in stopped time; each has its own Step
// gates around the shared active part.
#pragma once

#include "game/shapes/EnemyRecord.h"

// The glow's colours: the outer ring (3 pixels out) and the three inner ones.
struct WispGlow
{
    int outerRed, outerGreen, outerBlue;
    int innerRed, innerGreen, innerBlue;
};

// The record (stats, hit feedback, white tint), then the wisp's own start values: not yet seen,
// no drift, a charge between -100 and 0, no dash, and its glow canvas.
void Wisp_Create(CInstance* self, CInstance* other, const EnemyStats& stats);
// The Step's head both kinds share: the pause and room-transition gates (true: the Step ends),
// then depth 0, the full death (gems of grade 0) when no hit points are left, and the hit's
// flash and shake.
bool Wisp_StepHead(CInstance* self, CInstance* other);
// The active part, once the kind's own gates have let the Step through: the view activation,
// then while seen the drift toward the player with the dash or the charge and the knife
// watch, and the count of active steps that clears `invincible` on the fifteenth.
void Wisp_StepActive(CInstance* self, CInstance* other);
// The Draw: nothing far off; else the glow canvas (re-made when lost), added over the scene
// with the pulse of the room controller's counter, the body at scale 1 shaken sideways, its
// white flash, and the graze reward of radius 32.
void Wisp_Draw(CInstance* self, CInstance* other, const WispGlow& glow);
// The Destroy: the glow canvas freed.
void Wisp_Destroy(CInstance* self, CInstance* other);
