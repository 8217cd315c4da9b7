// The gun boss's parts that its two files share: what its attacks read of the fight (the
// player's x, the arena's floor line, the running step's time scale) and its six attack
// blocks, each one run in the steps its `attack_number` holds the attack's value.
#pragma once

#include "game/runtime/Game_Runtime.h"

// The sprites of its animation that the attacks and the movement ask for.
constexpr int GUN_SPRITE_IDLE = 827;
constexpr int GUN_SPRITE_TURN = 828;
constexpr int GUN_SPRITE_WIND_UP = 837;
constexpr int GUN_SPRITE_FIRING = 839;
constexpr int GUN_SPRITE_FIRE_END = 842;
constexpr int GUN_SPRITE_LANDING = 829;
constexpr int GUN_SPRITE_DASH = 848;
constexpr int GUN_SPRITE_BRAKE = 825;
constexpr int GUN_SPRITE_RECOVER = 826;
// Its looping dash sound.
constexpr int GUN_LOOP_SOUND = 51;

// `attack_number` of the waits between attacks, and of attack 00 (the others follow it).
constexpr int GUN_BETWEEN_ATTACKS = 1;
constexpr int GUN_FIRST_ATTACK = 2;

// Whether the counter is on its mark in this step (every mark is hit once at either speed).
bool GunBoss_At(CInstance* self, CInstance* other, GameVariable counter, double mark);
// The point `distance` beside the player on the boss's own side (left of her when its x is not
// greater than hers), and beyond her on the side it faces.
GameValue GunBoss_OwnSide(CInstance* self, double distance);

void GunBoss_Attack00(CInstance* self, CInstance* other);
void GunBoss_Attack01(CInstance* self, CInstance* other);
void GunBoss_Attack02(CInstance* self, CInstance* other);
void GunBoss_Attack03(CInstance* self, CInstance* other);
void GunBoss_Attack04(CInstance* self, CInstance* other);
void GunBoss_Attack05(CInstance* self, CInstance* other);
