// The second stage's enemies' own frame: their shorter record (hit points, contact damage,
// experience, the MP to graze and the protection state, then the hit's flash and shake and a
// white blend), the ground walkers' body and pacing block, and the Step's head with the gates
// each of them takes (pause, room transition, depth behind the player, death, the hit's flash
// and shake, a time stop, slow motion, far off, the view's activation).
#pragma once

#include "game/runtime/Game_Runtime.h"

struct Stage2Stats
{
    double hp;         // `enemy_hp`
    double attack;     // `enemy_atk`
    double experience; // `experience`
    // `enemy_mp` is drawn between these.
    double mpLow, mpHigh;
    // `invincible`: 0 for the full enemies, 3 for the small ones.
    double invincible;
};

// The record in order: `enemy_hp`, `enemy_atk`, `experience`, `enemy_mp`, `invincible`, the
// flash and shake variables at 0, `image_blend` white.
void Stage2_SetRecord(CInstance* self, CInstance* other, const Stage2Stats& stats);
// `collision_Tiles`: the room's "collision_map" tile map, which TestCollision reads.
void Stage2_SetCollisionMap(CInstance* self, CInstance* other);

// The walkers' block, from `xsize` to `gravity_MAX`; what differs between them is given.
struct Stage2Ground
{
    double ysize = 48;
    double moveSpeed = 2;
    double dir = 1;
    // `system_random` is a whole number from 0 to this.
    double randomTop = 15;
};
// `xsize` 16, `ysize`, `hotspot` 8, `count`, `frame_on`, `move_speed`, `system_count`,
// `system_random`, `player_distance` 64, the walk flags, `dir`, `move_count`, `gravity_C` 0 and
// `gravity_MAX` 8. The walker's `gravity_P`, looks and attack state follow it.
void Stage2_SetGround(CInstance* self, CInstance* other, const Stage2Ground& ground);

enum class Stage2Death
{
    Large, // the explosion, experience, gems and the popup
    Big,   // the same with the big explosion
    Small, // a small explosion and its sound, nothing given
};
enum class Stage2Stop
{
    World,           // the whole time stop holds it
    WorldAfterFirst, // the same, tested once `count` is 1 or more (its first step always runs)
    Opening,         // only the stop's first 40 steps hold it, before slow motion
    OpeningAfterFar, // the same, tested after the far-off test
};
enum class Stage2Far
{
    Wait,    // the Step ends while it lies far off
    Destroy, // it is destroyed there, and its Step goes on to its end
    Ignore,  // no far-off test
};

struct Stage2Head
{
    bool followDepth = true;
    Stage2Death death = Stage2Death::Large;
    // The grade of the gem drop of a full enemy.
    int gems = 3;
    // An enemy with a death of its own runs it in the death's place (null: the chosen death).
    void (*ownDeath)(CInstance* self, CInstance* other) = nullptr;
    Stage2Stop stop = Stage2Stop::World;
    Stage2Far far = Stage2Far::Wait;
    int farX = 320, farY = 180;
    bool viewTest = true;
};

// The Step's head in order. False when a gate ends the Step; true when the enemy's own
// behaviour runs next.
bool Stage2_StepHead(CInstance* self, CInstance* other, const Stage2Head& head);
// The full enemies' deaths, for an enemy that runs one in its own place.
void Stage2_DieLarge(CInstance* self, CInstance* other, int gems, bool big);
// The stop's first 40 steps: the animation held and true (the Step ends).
bool Stage2_StopOpening(CInstance* self);

// The common Draw: nothing far beyond the view (128 pixels); else what the enemy draws under
// its body (null: nothing), the body shaken sideways and its white flash, and the graze with
// the radius.
void Stage2_Draw(CInstance* self, CInstance* other, int grazeRadius,
                 void (*underBody)(CInstance* self, CInstance* other) = nullptr);
