// Room_CollisionTree: the instance collision tree, its upkeep and the query callbacks.
#include "Files/Room/Room_CollisionTree.h"

#include "Files/Code/Code_AssetNames.h"
#include "Files/Code/Code_Main.h"
#include "Files/Object/Instance_Collision.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Main.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Support/Support_Data_Structures.h"

bool CollisionTree_InUse = false;
bool CollisionTree_KeepAll = false;
int32_t CollisionQuery_Target = -3;
CDS_List* CollisionQuery_ResultList = nullptr;
CInstance* CollisionQuery_FirstHit = nullptr;

namespace
{
constexpr int32_t FIRST_INSTANCE_ID = 100000;
constexpr int32_t TARGET_ALL = -3;

CollisionRTree* s_tree = nullptr;
constinit InstanceLinkList s_dirty(&CInstance::treeDirtyLink);
constinit InstanceLinkList s_moved(&CInstance::treeMovedLink);
// Instances whose box changed while a search walked the tree: their entries are moved by the
// next upkeep that touches them (the tree must not change under a search).
InstanceArray s_deferred;

// The answer of CollisionTree_HoldsEveryInstance, for the object table and flags it was
// worked out for.
struct HoldsEveryCheck
{
    uint64_t flagChanges = 0;
    uint64_t tableChanges = 0;
    bool valid = false;
    bool holds = false;
};
HoldsEveryCheck s_holdsEvery;
uint64_t s_objectFlagChanges = 0;

RTreeRect Normalised(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    return RTreeRect{left < right ? left : right, top < bottom ? top : bottom, left < right ? right : left,
                     top < bottom ? bottom : top};
}

int32_t Widen(int32_t v, int32_t by)
{
    const int64_t w = static_cast<int64_t>(v) + by;
    return w > INT32_MAX ? INT32_MAX : w < INT32_MIN ? INT32_MIN : static_cast<int32_t>(w);
}

RTreeRect HeldBox(const CInstance* instance)
{
    return RTreeRect{instance->treeBox[0], instance->treeBox[1], instance->treeBox[2], instance->treeBox[3]};
}

// Removes the entry under rect, and when it is not found there under the cover of the whole
// tree (a box that changed without the entry being moved); a second miss is silent.
void RemoveEntry(CInstance* instance, const RTreeRect& rect)
{
    if (s_tree->Remove(rect, instance)) s_tree->Remove(CollisionRTree::Cover(s_tree->Root()), instance);
}

// Enters the instance under its box enlarged, and remembers where it is held.
void InsertEntry(CInstance* instance)
{
    const RTreeRect held = CollisionTree_Enlarged(CollisionTree_BoxOf(instance));
    s_tree->Insert(held, instance);
    instance->treeBox[0] = held.minX;
    instance->treeBox[1] = held.minY;
    instance->treeBox[2] = held.maxX;
    instance->treeBox[3] = held.maxY;
    instance->instFlags |= INSTANCE_FLAG_IN_TREE;
}

// An instance about to be entered for a query: its box brought up to date without upkeep.
void InsertForQuery(CInstance* instance)
{
    CollisionTree_Create();
    if (instance->instFlags & INSTANCE_FLAG_BBOX_DIRTY) Compute_BoundingBox(instance, false);
    InsertEntry(instance);
}

bool Enterable(const CInstance* instance)
{
    return instance->IsLive() && !(instance->instFlags & INSTANCE_FLAG_IN_TREE);
}

// The filter every query callback applies first: live game instances matching the target.
bool Matches(const CInstance* hit)
{
    if ((hit->instFlags & INSTANCE_FLAGS_NOT_LIVE) || hit->objectKind != OBJECT_KIND_INSTANCE) return false;
    const int32_t target = CollisionQuery_Target;
    if (target == TARGET_ALL) return true;
    if (target >= FIRST_INSTANCE_ID) return hit->id == target;
    if (hit->object_index == target) return true;
    const CObjectPN* record = hit->ObjectRecord();
    return record && record->HasAncestor(target);
}

// A match: added to the result list (the search goes on) or kept as the first hit (it stops).
bool Report(CInstance* hit)
{
    if (CollisionQuery_ResultList)
    {
        ScriptValue value;
        value.ptr = hit;
        value.flags = 0;
        value.kind = static_cast<uint32_t>(ValueKind::Pointer);
        CollisionQuery_ResultList->Add(&value);
        return true;
    }
    CollisionQuery_FirstHit = hit;
    return false;
}

CollisionQueryArgs& ArgsOf(void* user)
{
    static CollisionQueryArgs none;
    return user ? *static_cast<CollisionQueryArgs*>(user) : none;
}
} // namespace

// ---- The intrusive lists ---------------------------------------------------------------------

InstanceLink* InstanceLinkList::LinkOf(const CInstance* instance) const
{
    return const_cast<InstanceLink*>(&(instance->*m_member));
}

void InstanceLinkList::PushFront(CInstance* instance)
{
    InstanceLink* link = LinkOf(instance);
    if (link->list == this && m_head.next == link) return;
    if (link->list) static_cast<InstanceLinkList*>(link->list)->Unlink(instance);
    link->next = m_head.next;
    link->prev = &m_head;
    m_head.next->prev = link;
    m_head.next = link;
    link->list = this;
    ++m_count;
}

void InstanceLinkList::Unlink(CInstance* instance)
{
    InstanceLink* link = LinkOf(instance);
    if (link->list != this) return;
    link->prev->next = link->next;
    link->next->prev = link->prev;
    link->next = link->prev = link;
    link->list = nullptr;
    --m_count;
}

bool InstanceLinkList::Contains(const CInstance* instance) const
{
    return instance && LinkOf(instance)->list == this;
}

CInstance* InstanceLinkList::First() const
{
    return m_head.next == &m_head ? nullptr : m_head.next->instance;
}

CInstance* InstanceLinkList::Next(const CInstance* instance) const
{
    const InstanceLink* link = LinkOf(instance);
    if (link->list != this || link->next == &m_head) return nullptr;
    return link->next->instance;
}

void InstanceLinkList::Clear()
{
    while (CInstance* instance = First())
        Unlink(instance);
}

InstanceLinkList& CollisionTree_DirtyList()
{
    return s_dirty;
}

InstanceLinkList& CollisionTree_MovedList()
{
    return s_moved;
}

bool CollisionTree_IsDirty(const CInstance* instance)
{
    return s_dirty.Contains(instance);
}

int32_t CollisionTree_DirtyCount()
{
    return s_dirty.Count();
}

// ---- The tree ------------------------------------------------------------------------------------

CollisionRTree* CollisionTree_Get()
{
    return s_tree;
}

CollisionRTree* CollisionTree_Create()
{
    if (!s_tree) s_tree = new CollisionRTree(COLLISION_TREE_NODES_PER_BLOCK);
    return s_tree;
}

void CollisionTree_Delete()
{
    delete s_tree;
    s_tree = nullptr;
    s_deferred.Clear();
}

RTreeRect CollisionTree_BoxOf(const CInstance* instance)
{
    return Normalised(instance->bbox_left, instance->bbox_top, instance->bbox_right, instance->bbox_bottom);
}

RTreeRect CollisionTree_Enlarged(const RTreeRect& box)
{
    return RTreeRect{Widen(box.minX, -COLLISION_TREE_MARGIN), Widen(box.minY, -COLLISION_TREE_MARGIN),
                     Widen(box.maxX, COLLISION_TREE_MARGIN), Widen(box.maxY, COLLISION_TREE_MARGIN)};
}

bool CollisionTree_Search(const RTreeRect& rect, CollisionRTree::Callback callback, void* user)
{
    return CollisionTree_Search(rect, [callback, user](CInstance* hit) { return callback ? callback(hit, user) : true; });
}

void CollisionTree_ObjectsChanged()
{
    ++s_objectFlagChanges;
}

bool CollisionTree_HoldsEveryInstance()
{
    if (!CollisionTree_InUse || !CollisionTree_KeepAll || !s_tree) return false;
    HoldsEveryCheck& check = s_holdsEvery;
    if (check.valid && check.flagChanges == s_objectFlagChanges && check.tableChanges == ResourceNames_Changes)
        return check.holds;
    bool holds = true;
    const int32_t count = Object_Count();
    for (int32_t index = 0; index < count && holds; ++index)
    {
        const CObjectPN* object = Object_FindByIndex(index);
        holds = !object || ((object->flags & OBJECT_FLAG_COLLISIONS_ON) &&
                            (object->flags & COLLISION_TREE_TRACKING_BITS));
    }
    check = HoldsEveryCheck{s_objectFlagChanges, ResourceNames_Changes, true, holds};
    return holds;
}

int32_t CollisionTree_Prepare(int32_t target, CObjectPN** objectOut)
{
    if (objectOut) *objectOut = nullptr;
    if (target >= FIRST_INSTANCE_ID || !CollisionTree_InUse) return 2;
    if (target == TARGET_ALL)
    {
        CollisionTree_Create(); // a query that uses the tree always finds one
        if (CollisionTree_KeepAll) return 1;
        CollisionTree_KeepAll = true;
        CollisionTree_ObjectsChanged();
        const int32_t count = Object_Count();
        for (int32_t index = 0; index < count; ++index)
        {
            CObjectPN* object = Object_FindByIndex(index);
            if (!object || (object->flags & COLLISION_TREE_TRACKING_BITS)) continue;
            object->flags |= OBJECT_FLAG_COLLISION_RELEVANT;
            if (object->instancesWithDescendants.count <= 0 || !object->instances.first) continue;
            for (auto* node = object->instances.first; node; node = node->next)
            {
                CInstance* instance = node->item;
                if (instance && Enterable(instance) && Instance_CollisionSprite(instance))
                    InsertForQuery(instance);
            }
        }
        return 1;
    }
    CObjectPN* object = Object_FindByIndex(target);
    if (objectOut) *objectOut = object;
    if (!object || object->instancesWithDescendants.count <= 0) return -1;
    const int32_t height = s_tree ? s_tree->Height() : 0;
    if (object->instancesWithDescendants.count < height) return 2;
    CollisionTree_Create();
    if ((object->flags & COLLISION_TREE_TRACKING_BITS) || CollisionTree_KeepAll) return 1;
    object->MarkCollisionRelevant();
    CollisionTree_ObjectsChanged();
    for (auto* node = object->instancesWithDescendants.first; node; node = node->next)
    {
        CInstance* instance = node->item;
        if (instance && Enterable(instance)) InsertForQuery(instance);
    }
    return 1;
}

// ---- Query callbacks -------------------------------------------------------------------------

bool CollisionQuery_LineHit(CInstance* hit, void* user)
{
    CollisionQueryArgs& a = ArgsOf(user);
    if (!hit || (a.notMe && hit == a.self) || !Matches(hit)) return true;
    if (!hit->CollisionLine(a.x1, a.y1, a.x2, a.y2, a.precise)) return true;
    return Report(hit);
}

bool CollisionQuery_RectangleHit(CInstance* hit, void* user)
{
    CollisionQueryArgs& a = ArgsOf(user);
    if (!hit || (a.notMe && hit == a.self) || !Matches(hit)) return true;
    if (!hit->CollisionRectangle(a.x1, a.y1, a.x2, a.y2, a.precise)) return true;
    return Report(hit);
}

bool CollisionQuery_PlaceHit(CInstance* hit, void* user)
{
    CollisionQueryArgs& a = ArgsOf(user);
    if (!hit || hit == a.self || !a.self || !Matches(hit)) return true;
    if (!Collision_Instance(hit, a.self, true)) return true;
    return Report(hit);
}

bool CollisionQuery_PlaceEmptyHit(CInstance* hit, void* user)
{
    CollisionQueryArgs& a = ArgsOf(user);
    if (!hit || !a.self || hit->id == a.self->id || !Matches(hit)) return true;
    if (!Collision_Instance(hit, a.self, true)) return true;
    a.free = false;
    return false;
}

bool CollisionQuery_PlaceFreeHit(CInstance* hit, void* user)
{
    CollisionQueryArgs& a = ArgsOf(user);
    if (!hit || !a.self || hit == a.self) return true;
    if ((hit->instFlags & INSTANCE_FLAGS_NOT_LIVE) || hit->objectKind != OBJECT_KIND_INSTANCE) return true;
    if (!(hit->instFlags & INSTANCE_FLAG_SOLID)) return true;
    if (!Collision_Instance(hit, a.self, true)) return true;
    a.free = false;
    return false;
}

// ---- Upkeep ------------------------------------------------------------------------------------

void CollisionTree_MarkMoved(CInstance* instance)
{
    if (!CollisionTree_InUse || !instance) return;
    const CObjectPN* record = instance->ObjectRecord();
    if (!record) return;
    // While the tree holds every instance, every box change must reach it, whatever the
    // object's marks: restarting a persistent room clears the marks and keeps the tree whole.
    if (!CollisionTree_KeepAll && !(record->flags & COLLISION_TREE_TRACKING_BITS) &&
        !(instance->instFlags & INSTANCE_FLAG_SOLID))
        return;
    s_dirty.PushFront(instance);
    CollisionTree_QueueForCollision(instance);
}

void CollisionTree_QueueForCollision(CInstance* instance)
{
    if (!CollisionTree_InUse || !instance) return;
    const CObjectPN* record = instance->ObjectRecord();
    if (record && (record->flags & OBJECT_FLAG_COLLISION_EVENTS)) s_moved.PushFront(instance);
}

void CollisionTree_UpdateInstance(CInstance* instance, const CollisionBox* previous)
{
    if (!CollisionTree_InUse || !instance) return;
    const bool held = (instance->instFlags & INSTANCE_FLAG_IN_TREE) != 0;
    if (!held && !instance->IsLive()) return;
    const CObjectPN* record = instance->ObjectRecord();
    if (!record || !(record->flags & OBJECT_FLAG_COLLISIONS_ON)) return;
    if (!CollisionTree_KeepAll && !(record->flags & COLLISION_TREE_TRACKING_BITS) &&
        !(instance->instFlags & INSTANCE_FLAG_SOLID))
        return;
    CollisionTree_Create();
    if (s_tree->Searching())
    {
        if (held) s_deferred.AddUnique(instance);
        return;
    }
    // An entry left behind by a change during a search is found through the whole tree.
    const bool stale = s_deferred.count > 0 && s_deferred.Remove(instance);
    if (held)
    {
        // Searches test the exact box, so an entry whose enlarged box still covers it stays.
        if (!stale && previous && CollisionTree_Inside(CollisionTree_BoxOf(instance), HeldBox(instance))) return;
        RemoveEntry(instance, HeldBox(instance));
    }
    InsertEntry(instance);
}

void CollisionTree_Update(CInstance* instance, const CollisionBox* previous)
{
    CollisionTree_UpdateInstance(instance, previous);
}

void CollisionTree_AddInstance(CInstance* instance)
{
    if (!CollisionTree_InUse || !instance) return;
    CollisionTree_Create();
    Compute_BoundingBox(instance, true);
    CollisionTree_QueueForCollision(instance);
}

void CollisionTree_Remove(CInstance* instance)
{
    if (!instance) return;
    if (s_deferred.count > 0) s_deferred.Remove(instance);
    // Even under a search: the tree must never keep a pointer to an instance that goes away.
    if (s_tree && (instance->instFlags & INSTANCE_FLAG_IN_TREE))
        RemoveEntry(instance, HeldBox(instance));
    instance->instFlags &= ~INSTANCE_FLAG_IN_TREE;
    s_dirty.Unlink(instance);
    s_moved.Unlink(instance);
}

void CollisionTree_Flush()
{
    if (!CollisionTree_InUse) return;
    // Entries left behind by a change during a search first.
    while (s_deferred.count > 0)
    {
        CInstance* instance = s_deferred.elements[s_deferred.count - 1];
        CollisionTree_UpdateInstance(instance, nullptr);
        s_deferred.Remove(instance);
    }
    while (CInstance* instance = s_dirty.First())
    {
        s_dirty.Unlink(instance);
        if (!instance->IsLive()) continue;
        const CollisionBox previous{instance->bbox_left, instance->bbox_top, instance->bbox_right,
                                    instance->bbox_bottom};
        int32_t box[4];
        if (instance->GetSkeleton() && InstancePrecise.skeletonBox &&
            InstancePrecise.skeletonBox(instance, box))
        {
            instance->bbox_left = box[0];
            instance->bbox_top = box[1];
            instance->bbox_right = box[2];
            instance->bbox_bottom = box[3];
            instance->instFlags = (instance->instFlags & ~INSTANCE_FLAG_BBOX_DIRTY) | INSTANCE_FLAG_PRECISE;
            CollisionTree_UpdateInstance(instance, &previous);
        }
        else
        {
            Compute_BoundingBox(instance, true);
        }
    }
}

void CollisionTree_Rebuild(bool resetMarks)
{
    CollisionTree_Delete();
    CollisionTree_Create();
    if (resetMarks)
    {
        CollisionTree_ObjectsChanged();
        const int32_t count = Object_Count();
        for (int32_t index = 0; index < count; ++index)
            if (CObjectPN* object = Object_FindByIndex(index))
                object->flags &= ~OBJECT_FLAG_COLLISION_RELEVANT;
        // The descendants of an object with collision events stay tracked: queries over that
        // object search the tree alone. The game data gives them collision events of their own,
        // but an object that took such a parent at run time has none.
        for (int32_t index = 0; index < count; ++index)
        {
            CObjectPN* object = Object_FindByIndex(index);
            if (object && (object->flags & OBJECT_FLAG_COLLISION_EVENTS)) Object_MarkSubtreeTracked(object);
        }
    }
    for (CInstance* instance = RoomInstanceList.first; instance; instance = instance->listNext)
    {
        instance->instFlags &= ~INSTANCE_FLAG_IN_TREE;
        instance->instFlags |= INSTANCE_FLAG_BBOX_DIRTY;
        CollisionTree_MarkMoved(instance);
        const CObjectPN* record = instance->ObjectRecord();
        if (instance->IsLive() && record && (record->flags & OBJECT_FLAG_COLLISIONS_ON))
            Compute_BoundingBox(instance, true);
    }
    for (CInstance* instance = RoomDeactivatedList.first; instance; instance = instance->listNext)
        instance->instFlags &= ~INSTANCE_FLAG_IN_TREE;
}

void CollisionTree_Reset()
{
    if (!CollisionTree_InUse) return;
    CollisionTree_Delete();
    CollisionTree_Create();
    s_dirty.Clear();
    s_moved.Clear();
}

void CollisionTree_RoomDeleted()
{
    // The tree stops holding every instance before it is rebuilt: the rebuild then enters only
    // the instances whose moves keep reaching it, and a later query enters the others afresh.
    CollisionTree_KeepAll = false;
    CollisionTree_Delete();
    CollisionTree_Rebuild(true);
}

void CollisionTree_Shutdown()
{
    CollisionTree_Delete();
    s_deferred.Free();
    s_dirty.Clear();
    s_moved.Clear();
    CollisionTree_InUse = false;
    CollisionTree_KeepAll = false;
    s_holdsEvery = HoldsEveryCheck{};
    CollisionQuery_Target = TARGET_ALL;
    CollisionQuery_ResultList = nullptr;
    CollisionQuery_FirstHit = nullptr;
}
