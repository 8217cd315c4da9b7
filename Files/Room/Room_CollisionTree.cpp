// Room_CollisionTree: the instance collision tree's upkeep calls (the tree itself comes later).
#include "Files/Room/Room_CollisionTree.h"

#include "Files/Object/Instance_Class.h"
#include "Files/Object/Object_Class.h"

bool CollisionTree_InUse = false;
bool CollisionTree_KeepAll = false;

namespace
{
// Instances whose tree entry must be refreshed, most recent first.
InstanceArray s_dirty;

bool Tracks(const CInstance* instance)
{
    if (instance->instFlags & INSTANCE_FLAG_SOLID) return true;
    const CObjectPN* record = instance->ObjectRecord();
    return record && (record->flags & COLLISION_TREE_TRACKING_BITS);
}
} // namespace

void CollisionTree_MarkMoved(CInstance* instance)
{
    if (!CollisionTree_InUse || !instance || !Tracks(instance)) return;
    s_dirty.Remove(instance);
    s_dirty.Add(instance);
}

void CollisionTree_Update(CInstance*, const CollisionBox*)
{
    // The tree's entries are moved once the tree exists.
}

void CollisionTree_Remove(CInstance* instance)
{
    if (!instance) return;
    s_dirty.Remove(instance);
    instance->instFlags &= ~INSTANCE_FLAG_IN_TREE;
}

bool CollisionTree_IsDirty(const CInstance* instance)
{
    return s_dirty.Contains(instance);
}

int32_t CollisionTree_DirtyCount()
{
    return s_dirty.count;
}

void CollisionTree_Reset()
{
    s_dirty.Free();
    CollisionTree_InUse = false;
    CollisionTree_KeepAll = false;
}
