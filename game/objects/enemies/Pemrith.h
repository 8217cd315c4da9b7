// The fighter boss's blocks that its Step runs in order, shared between its files: the
// walking phase with its walk and guard, the rotation that picks the next attack, and its four
// attacks with the jump and volley rules and the charge's tremble and crackle.
#pragma once

#include "game/runtime/Game_Runtime.h"

// Attack states: 0 waiting for the fight, 1 the walking phase, 2 to 5 the attacks.
constexpr int PEMRITH_WAITING = 0;
constexpr int PEMRITH_WALKING = 1;
constexpr int PEMRITH_SLAM = 2;
constexpr int PEMRITH_LEAP = 3;
constexpr int PEMRITH_KICK = 4;
constexpr int PEMRITH_CHARGE = 5;

// Whether the clock has reached the mark this step (the game's slow_round).
bool Pemrith_At(CInstance* self, CInstance* other, GameVariable clock, int mark);
// Whether the boss faces left exactly (`image_xscale` 1).
bool Pemrith_FacesLeft(CInstance* self);
// A dust cloud at (x, y) on depth 500 blowing to the side `xscale` gives.
void Pemrith_Dust(CInstance* self, CInstance* other, const GameValue& x, const GameValue& y, int xscale);

// The rotation: the next attack by `attack_number00`, the half-health message before the
// charge, and the place moved on.
void Pemrith_Rotation(CInstance* self, CInstance* other);

// The walking-phase block and the walking movement (while not guarding), and the guard block.
void Pemrith_Walk(CInstance* self, CInstance* other);
void Pemrith_Guard(CInstance* self, CInstance* other);

// The attack blocks, each for its own state, and the rules that run with them.
void Pemrith_Slam(CInstance* self, CInstance* other);
void Pemrith_Leap(CInstance* self, CInstance* other);
void Pemrith_JumpRule(CInstance* self, CInstance* other);
void Pemrith_Volley(CInstance* self, CInstance* other);
void Pemrith_Kick(CInstance* self, CInstance* other);
void Pemrith_Charge(CInstance* self, CInstance* other);
void Pemrith_ChargeTail(CInstance* self, CInstance* other);
