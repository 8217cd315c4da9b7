// Room_CollisionTree: the instance collision tree's upkeep calls (the tree itself comes later).
#pragma once

#include <cstdint>

class CInstance;

// The collision-tree option, decided when the game data is loaded.
extern bool CollisionTree_InUse;
// The tree keeps every instance whose object has collisions on, not only tracked ones.
extern bool CollisionTree_KeepAll;

// Object flags that make the tree track an object's instances.
constexpr uint32_t COLLISION_TREE_TRACKING_BITS = 0x28;

struct CollisionBox
{
    int32_t left, top, right, bottom;
};

// Moves a tracked instance to the front of the dirty list when the tree is in use.
void CollisionTree_MarkMoved(CInstance* instance);
void CollisionTree_Update(CInstance* instance, const CollisionBox* previous);
// Takes the instance out of the tree and the dirty list; clears its in-tree flag.
void CollisionTree_Remove(CInstance* instance);
bool CollisionTree_IsDirty(const CInstance* instance);
int32_t CollisionTree_DirtyCount();
void CollisionTree_Reset();
