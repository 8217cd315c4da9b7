// The enemy sweep that the orbiting-knives weapon and its knives share: every enemy touching a
// circle is hit for a share of the attack strength, the sweeping instance recoils toward each
// and its cool-down starts.
#pragma once

#include "game/runtime/Game_Runtime.h"
#include "game/shapes/WeaponHit.h"

// Runs while the caller's `collision_interval` is 0. The circle is taken once, before any
// recoil; the hit is the weapons' shared one with the kind's factor and damage kind, followed
// by the caller's recoil of 10 pixels toward the enemy (for this step's drawing: the next
// placement puts it back), its cool-down and a shake of 1.
void Orbit_Sweep(CInstance* self, CInstance* other, const GameValue& cx, const GameValue& cy, int radius,
                 const WeaponHitKind& kind);
