// The ground enemies' shared footing and pacing: the tile probes around their body, facing
// the player, the walk toward or away from her that keeps their distance, the ledge and wall
// tests of a walk, gravity and the lift out of the floor. Their bodies are given by
// `xsize`, `ysize` and `hotspot`, read at every probe.
#pragma once

#include "game/runtime/Game_Runtime.h"
#include "game/shapes/EnemyRecord.h"

// The standard record with the body and pacing rows every ground enemy starts with, in this
// order: `collision_Tiles`, a 16 by 48 body 8 above its feet's middle (`xsize`, `ysize`,
// `hotspot`), `count`, `frame_on`, `move_speed` 2, `system_count`, `system_random` (the
// cycle's wait), `player_distance` 64, the walk's flags, `dir` 1, `move_count`, and the fall
// (`gravity_C` 0, `gravity_MAX` 8). The enemy's own rows follow.
void EnemyGround_SetRecord(CInstance* self, CInstance* other, const EnemyStats& stats);
// The same body and pacing rows after the shorter record of the enemies without a kind number.
void EnemyGround_SetBaseRecord(CInstance* self, CInstance* other, const EnemyBaseStats& stats);

// Whether the tile map is solid at the point (TestCollision above 0.5).
bool EnemyGround_Solid(CInstance* self, CInstance* other, const GameValue& px, const GameValue& py);
// Whether a counter that grows by the slow-motion rate reaches its mark in this step.
bool EnemyGround_Reached(CInstance* self, CInstance* other, const GameValue& counter, const GameValue& mark);
// A cycle's random extra wait: a whole number from 0 to 15.
GameValue EnemyGround_CycleDelay(CInstance* self, CInstance* other);

void EnemyGround_MoveX(CInstance* self, const GameValue& dx);
// `move_speed` at the game's speed.
GameValue EnemyGround_Stride(CInstance* self);
// Half the body's width, and its feet below the origin (`hotspot` + `ysize` / 2).
GameValue EnemyGround_HalfWidth(CInstance* self);
GameValue EnemyGround_FeetBelow(CInstance* self);

// `dir` 1 while the player is on its left, -1 on her right (kept when level with her).
void EnemyGround_FacePlayer(CInstance* self);
// A walk toward the player beyond `player_distance`, away from her nearer (none at exactly
// that, and no walking flag cleared), facing her.
void EnemyGround_ChooseWalk(CInstance* self);
// One step of a walk to one side (+1 right, -1 left) while its flag is set: it moves only
// while the ground ahead holds within 32 pixels below its feet, and the walk ends once its
// count passes 60.
void EnemyGround_Walk(CInstance* self, CInstance* other, GameVariable flag, int side);
// A wall beside the body, at `reach` above its feet or at its head's height, pushes it back
// by `push` (toward the other side).
void EnemyGround_WallPush(CInstance* self, CInstance* other, int side, const GameValue& reach,
                          const GameValue& push);
// The pacing's count: `count` grows by one and faces the player at its first step; inside the
// view `system_count` grows at the game's speed while no attack is under way, and a walk is
// chosen as it reaches `system_random` + `walkAt`.
void EnemyGround_Pace(CInstance* self, CInstance* other, int walkAt);
// The walks to the right and to the left, each followed by its wall test (at `move_speed` + 2
// above the feet, pushing back one stride).
void EnemyGround_WalkBothWays(CInstance* self, CInstance* other);

// The last rows of a standing attacker's record: the fields of its family that it never reads,
// in this order: `xsize` 16, `ysize` 48, `hotspot` 8, `move_speed` 2, `player_distance` 64, the
// walk's flags, `move_count`, the fall (`gravity_C` 0, `gravity_MAX` 8, `gravity_P` 0.25) and
// the dashes at 0.
void EnemyGround_SetStandingUnread(CInstance* self, CInstance* other);

// An attack made standing still: its marks, the variable holding its pose look (`attack` or
// `chage`), the enemy's own firing, and the bounds of the rest drawn after it.
struct EnemyGroundAttack
{
    int poseAt;        // the pose look shows from here
    GameVariable pose; // the variable holding the pose look
    int fireAt;        // the firing runs here
    void (*fire)(CInstance* self, CInstance* other);
    int endAt;         // the attack ends from here on
    int restMost;      // the rest drawn after it: up to this,
    int restLeast = 0; // from this
};
// One step of it: `attack_count` grows at the game's speed; reaching `poseAt` shows the pose
// look from its first frame, reaching `fireAt` fires, and from `endAt` on the attack ends: its
// count and flag cleared, the standing look (`stand`) back and `system_count` set back by a
// whole number drawn between the rest's bounds. Whether it ended in this step.
bool EnemyGround_StandingAttack(CInstance* self, CInstance* other, const EnemyGroundAttack& attack);
// The end of a standing attacker's step: once `system_count` reaches `system_random` +
// `idleSteps` with no attack under way, `attack_on` is set; while it is set the attack runs a
// step; then the body's y is rounded and it faces along `dir`.
void EnemyGround_StandingCycle(CInstance* self, CInstance* other, int idleSteps,
                               const EnemyGroundAttack& attack);

// Gravity: `gravity_C` grows by `gravity_P` up to `gravity_MAX`, and moves the body down.
void EnemyGround_Fall(CInstance* self);
// Whether either foot stands in something solid.
bool EnemyGround_FeetInFloor(CInstance* self, CInstance* other);
// With the feet in the floor: lifted half a pixel at a time, at most 16 times, until free,
// its fall stopped.
void EnemyGround_LiftOutOfFloor(CInstance* self, CInstance* other);
