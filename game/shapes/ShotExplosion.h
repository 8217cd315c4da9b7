// The shot explosion: a shot-like enemy that bursts (`des_anim` 1) shows its explosion sprite
// from frame 0, stands still, neither hurts nor can be hit from its next step on (`invincible`
// 2), and is removed half-way through the animation's last frame, whose pace follows the
// slow-motion rate its Step sets.
#pragma once

#include "game/runtime/Game_Runtime.h"

// The burst begins: `des_anim` 1 and the explosion sprite from frame 0.
void Game_ShotExplosionStart(CInstance* self, int sprite);
// Whether the burst plays (`des_anim` set); while it does, `invincible` is held at 2.
bool Game_ShotExploding(CInstance* self);
// The burst's end: with `des_anim` set and `image_index` at `image_number` - 0.5 or past it,
// self is destroyed (it finishes the step).
void Game_ShotExplosionEnd(CInstance* self, CInstance* other);
