// Room_Collision: the collision event pass of one step: collision events (type 4, subtype the
// other instance's object) on both instances of every colliding pair, solid instances moved back.
#pragma once

#include <cstdint>

class CInstance;

// The pass. With the collision tree in use only the instances of the moved list search the
// tree; otherwise every pair of objects joined by a collision event is tested instance by
// instance.
void HandleCollision();

// The tree-mode search callback: records the pair {searcher, hit} when either instance's object
// has a collision event with the other's object and the hit has not searched in this pass.
// Always true (the search never stops early).
bool CollisionPairCallback(CInstance* hit, void* searcher);

// One colliding pair of the tree pass: skipped unless they still collide and neither is
// deactivated; b is queued for the next pass; then the events and the solid handling.
void Collision_HandlePair(CInstance* a, CInstance* b);

// The number of tree-mode passes so far (the collision stamp of the instances that searched).
int32_t Collision_PassCount();
// The pairs the last tree-mode pass found.
int32_t Collision_PairCount();

// Back to the start values.
void Collision_Reset();
