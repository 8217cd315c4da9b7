// Object_Main: the object table by index and name, its preparation, and the current-event globals.
#include "Files/Object/Object_Main.h"
#include "Files/Code/Code_AssetNames.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Files/Base/Common.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Object_Class.h"
#include "Files/Room/Room_CollisionTree.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Error.h"
#include "Files/Support/Support_GameDataChunk.h"
#include "Platform/MemoryManager.h"

int32_t CurrentEventType = 0;
CInstance* Instance_DrawingSelf = nullptr;
int32_t CurrentEventSubtype = 0;
int32_t CurrentEventObject = -1;
int32_t CurrentEventAction = 0;

CObjectPN** ObjectTable = nullptr;
int32_t ObjectTableSlots = 0;

namespace
{
constexpr int32_t NAME_ORDER_BUCKETS = 512;
int32_t s_count = 0;
// Records Object_Delete took out of the table, waiting for Object_FreeDeleted.
std::vector<CObjectPN*> s_deleted;

// Calls fn(object) for every record in index order.
template <typename Fn> void ForEachObject(Fn fn)
{
    for (int32_t i = 0; i < ObjectTableSlots; ++i)
        if (ObjectTable[i]) fn(ObjectTable[i]);
}

bool GrowTable(int32_t slots)
{
    void* grown = MemoryManager::Realloc(ObjectTable, sizeof(CObjectPN*) * static_cast<size_t>(slots),
                                         "Files\\Object\\Object_Main", __LINE__);
    if (!grown) return false;
    ObjectTable = static_cast<CObjectPN**>(grown);
    for (int32_t i = ObjectTableSlots; i < slots; ++i)
        ObjectTable[i] = nullptr;
    ObjectTableSlots = slots;
    return true;
}

CObjectPN* ParentRecord(int32_t parentIndex, int32_t limit = OBJECT_INDEX_LIMIT)
{
    if (parentIndex < 0 || parentIndex > limit) return nullptr;
    return Object_FindByIndex(parentIndex);
}
// object_set_parent links parents of index 0..999999, beyond the loader's limit: an object added
// at run time after 100000 others can be a parent.
constexpr int32_t SET_PARENT_LINK_LIMIT = 999999;

// Whether following parent indices from the object's parent comes back to the object
// (bounded: a loop elsewhere in the chain ends the walk too).
bool ParentChainLoops(const CObjectPN* object)
{
    int32_t steps = s_count + 1;
    for (CObjectPN* p = ParentRecord(object->parentIndex); p && steps > 0;
         p = ParentRecord(p->parentIndex), --steps)
    {
        if (p == object) return true;
    }
    return false;
}

void CutParentLoops()
{
    for (int32_t i = 0; i < s_count; ++i)
    {
        CObjectPN* object = Object_FindByIndex(i);
        if (!object || !ParentChainLoops(object)) continue;
        char text[512];
        std::snprintf(
            text, sizeof text,
            "Object %s: parent %s would create a cycle in the parent relation; the object keeps no parent",
            Object_GetName(i), Object_GetName(object->parentIndex));
        Error_Report(text, false);
        object->parentIndex = -1;
    }
}

void LinkParents()
{
    ForEachObject(
        [](CObjectPN* object)
        {
            object->parent = ParentRecord(object->parentIndex);
            if (object->parent) object->parent->children.Insert(ChildKey(object->objectIndex), object);
        });
}

// Every other record forgets a record that is going away.
void Forget(CObjectPN* gone)
{
    const int32_t index = gone->objectIndex;
    ForEachObject(
        [gone, index](CObjectPN* object)
        {
            if (object == gone) return;
            object->events.EraseIf([index](uint64_t, CEvent* event)
                                   { return event && event->owner == index; });
            object->children.Erase(ChildKey(index));
            if (object->parent == gone) object->parent = nullptr;
        });
}

// Instances that left an ancestor's subtree when an object below it took another parent, each
// with the number of its nodes in that ancestor's list of instances with descendants that are
// still to go: until then a walk along the list may stand on one of them.
std::unordered_map<CObjectPN*, std::unordered_map<CInstance*, int32_t>> s_leaving;

// How many of the instance's nodes in the record's list of instances with descendants are still
// to go.
int32_t Leaving(CObjectPN* record, CInstance* instance)
{
    auto ancestor = s_leaving.find(record);
    if (ancestor == s_leaving.end()) return 0;
    auto entry = ancestor->second.find(instance);
    return entry == ancestor->second.end() ? 0 : entry->second;
}

// The instances the record's list of instances with descendants still counts: its items less
// those that are to leave it, in list order.
std::vector<CInstance*> CountedInstances(CObjectPN* record)
{
    std::unordered_map<CInstance*, int32_t> leaving;
    auto ancestor = s_leaving.find(record);
    if (ancestor != s_leaving.end()) leaving = ancestor->second;
    std::vector<CInstance*> counted;
    for (auto* node = record->instancesWithDescendants.first; node; node = node->next)
    {
        if (!node->item) continue;
        auto entry = leaving.find(node->item);
        if (entry != leaving.end() && entry->second > 0)
        {
            --entry->second;
            continue;
        }
        counted.push_back(node->item);
    }
    return counted;
}

// The record and its ancestors, through the parent links the instance lists follow.
std::unordered_set<CObjectPN*> Chain(CObjectPN* record)
{
    std::unordered_set<CObjectPN*> chain;
    for (; record; record = record->parent)
        chain.insert(record);
    return chain;
}

// The object's parent link is about to change from its present parent to `parent`: the instances
// its list counts (its own and its descendants') join the lists of the ancestors it gains, where
// a node of one that is still to leave such a list stays instead; they are noted to leave the
// lists of the ancestors it loses. Those nodes are freed by Object_DetachMovedInstances, since a
// walk along one of the lists may be under way; appending a node disturbs no walk.
void MoveInstances(CObjectPN* object, CObjectPN* parent)
{
    if (object->parent == parent) return;
    const std::vector<CInstance*> moving = CountedInstances(object);
    if (moving.empty()) return;
    const std::unordered_set<CObjectPN*> before = Chain(object->parent), after = Chain(parent);
    for (CObjectPN* gained = parent; gained; gained = gained->parent)
    {
        if (before.count(gained)) continue;
        for (CInstance* instance : moving)
        {
            if (Leaving(gained, instance) > 0)
            {
                auto& entries = s_leaving[gained];
                if (--entries[instance] == 0) entries.erase(instance);
                if (entries.empty()) s_leaving.erase(gained);
            }
            else
            {
                gained->instancesWithDescendants.Append(instance);
            }
        }
    }
    for (CObjectPN* lost = object->parent; lost; lost = lost->parent)
    {
        if (after.count(lost)) continue;
        auto& entries = s_leaving[lost];
        for (CInstance* instance : moving)
            ++entries[instance];
    }
    ++CObjectPN::instanceListChanges;
}

// A query over an object whose instances the tree tracks searches the tree alone, so it finds
// only the instances the tree holds. An object that has just joined the subtree of such an
// object is tracked from now on with its descendants, and their instances are entered before
// the next query, or queries over the new ancestors would miss them.
void TrackUnderTrackedAncestor(CObjectPN* object)
{
    if (!CollisionTree_InUse) return;
    bool tracked = false;
    for (const CObjectPN* ancestor = object->parent; ancestor && !tracked; ancestor = ancestor->parent)
        tracked = (ancestor->flags & COLLISION_TREE_TRACKING_BITS) != 0;
    if (!tracked) return;
    Object_MarkSubtreeTracked(object);
    CollisionTree_ObjectsChanged();
    for (auto* node = object->instancesWithDescendants.first; node; node = node->next)
        if (CInstance* instance = node->item; instance && instance->IsLive()) instance->MarkMoved();
}

// Instances of a deleted record and of its descendants, to leave the lists of its ancestors.
struct PendingDetach
{
    CObjectPN* gone;
    std::vector<CInstance*> instances;
};
std::vector<PendingDetach> s_detach;

// A record leaving the table: its own lists keep their nodes (a walk may stand on one) but no
// instance, so that a walk along them ends at the next node and none of them is met after it is
// freed. Its instances and its descendants' are noted for Object_DetachDeletedInstances, since
// nothing would take them out of its ancestors' lists once the record is gone.
void DetachInstances(CObjectPN* gone)
{
    if (gone->parent)
    {
        // Those already leaving its list (their object took another parent) are left out: they
        // no longer count for its ancestors through it.
        PendingDetach pending{gone, CountedInstances(gone)};
        if (!pending.instances.empty()) s_detach.push_back(std::move(pending));
    }
    for (auto* node = gone->instances.first; node; node = node->next)
        node->item = nullptr;
    for (auto* node = gone->instancesWithDescendants.first; node; node = node->next)
        node->item = nullptr;
    gone->instancesChanged = ++CObjectPN::instanceListChanges;
}
} // namespace

void Object_Init()
{
    ResourceNames_Touch();
    Object_Release();
}

void Object_Release()
{
    ResourceNames_Touch();
    Object_FreeDeleted();
    for (int32_t i = 0; i < ObjectTableSlots; ++i)
    {
        CObjectPN* object = ObjectTable[i];
        ObjectTable[i] = nullptr;
        delete object;
    }
    MemoryManager::Free(ObjectTable);
    ObjectTable = nullptr;
    ObjectTableSlots = 0;
    s_count = 0;
}

bool Object_Load(const uint8_t* chunk, uint32_t size, const uint8_t*)
{
    ResourceNames_Touch();
    const GameDataReader& image = GameDataView;
    uint64_t at = 0;
    uint32_t count = 0;
    if (!GameData_OpenCountedChunk(chunk, size, &at, &count)) return false;
    if (count > OBJECT_INDEX_LIMIT + 1u)
    {
        GameData_Damaged("its count of %u objects is above the object index limit", count);
        return false;
    }
    if (count > static_cast<uint32_t>(ObjectTableSlots) && !GrowTable(static_cast<int32_t>(count))) return false;
    s_count = static_cast<int32_t>(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t record = 0, nameOffset = 0;
        const char* name;
        if (!image.U32(at + 4 + 4ull * i, &record)) return false;
        if (record == 0) continue;
        if (!image.U32(record, &nameOffset) || !image.String(nameOffset, &name))
        {
            GameData_Damaged("object %u: its record or name lies outside the game data", i);
            return false;
        }
        auto* object = new CObjectPN(static_cast<int32_t>(i));
        if (!object->Load(image, record, GameInfo.version) || !Object_Insert(static_cast<int32_t>(i), object))
        {
            delete object;
            GameData_Damaged("object %u (%s): its fields or events lie outside the game data", i,
                             GameData_Printable(name).c_str());
            return false;
        }
        object->SetName(name);
    }
    Object_LinkAndExpand();
    return true;
}

bool Object_Insert(int32_t index, CObjectPN* object)
{
    ResourceNames_Touch();
    if (index < 0 || !object) return false;
    if (index >= ObjectTableSlots &&
        !GrowTable(index + 1 > ObjectTableSlots * 2 ? index + 1 : ObjectTableSlots * 2))
        return false;
    if (CObjectPN* old = ObjectTable[index])
    {
        Forget(old);
        s_leaving.erase(old); // its nodes go with it
        ObjectTable[index] = nullptr;
        delete old;
    }
    object->objectIndex = index;
    ObjectTable[index] = object;
    if (index >= s_count) s_count = index + 1;
    return true;
}

int32_t Object_Add()
{
    ResourceNames_Touch();
    int32_t index = s_count;
    auto* object = new CObjectPN(index);
    char name[32];
    std::snprintf(name, sizeof name, "__newobject%d", index);
    object->SetName(name);
    if (!Object_Insert(index, object))
    {
        delete object;
        return -1;
    }
    return index;
}

bool Object_Delete(int32_t index)
{
    ResourceNames_Touch();
    CObjectPN* object = Object_FindByIndex(index);
    if (!object) return false;
    Forget(object);
    DetachInstances(object);
    ObjectTable[index] = nullptr;
    s_deleted.push_back(object);
    return true;
}

void Object_DetachDeletedInstances()
{
    if (s_detach.empty()) return;
    std::vector<PendingDetach> pending;
    pending.swap(s_detach);
    for (const PendingDetach& p : pending)
        for (CInstance* instance : p.instances)
            for (CObjectPN* up = p.gone->parent; up; up = up->parent)
                up->instancesWithDescendants.Remove(instance);
    ++CObjectPN::instanceListChanges;
}

void Object_DetachMovedInstances()
{
    if (s_leaving.empty()) return;
    std::unordered_map<CObjectPN*, std::unordered_map<CInstance*, int32_t>> leaving;
    leaving.swap(s_leaving);
    for (const auto& [ancestor, entries] : leaving)
        for (const auto& [instance, nodes] : entries)
            for (int32_t n = 0; n < nodes; ++n)
                ancestor->instancesWithDescendants.Remove(instance);
    ++CObjectPN::instanceListChanges;
}

void Object_FreeDeleted()
{
    Object_DetachMovedInstances();
    Object_DetachDeletedInstances();
    if (s_deleted.empty()) return;
    std::vector<CObjectPN*> deleted;
    deleted.swap(s_deleted);
    for (CObjectPN* object : deleted)
        delete object;
}

bool Object_Exists(int32_t index)
{
    return Object_FindByIndex(index) != nullptr;
}

const char* Object_GetName(int32_t index)
{
    CObjectPN* object = Object_FindByIndex(index);
    return object && object->name ? object->name : "<undefined>";
}

int32_t Object_Find(const char* name)
{
    if (!name) return -1;
    for (int32_t bucket = 0; bucket < NAME_ORDER_BUCKETS; ++bucket)
    {
        for (int32_t i = bucket; i < ObjectTableSlots; i += NAME_ORDER_BUCKETS)
        {
            CObjectPN* object = ObjectTable[i];
            if (object && object->name && std::strcmp(object->name, name) == 0) return i;
        }
    }
    return -1;
}

int32_t Object_Count()
{
    return s_count;
}

void Object_LinkAndExpand()
{
    CutParentLoops();
    LinkParents();
    int64_t start = Timing_Time();
    ForEachObject([](CObjectPN* object) { object->InheritEvents(); });
    ForEachObject([](CObjectPN* object) { object->ExpandCollisionEvents(); });
    long elapsed = static_cast<long>(Timing_Time() - start);
    ReleaseConsole->Printf("Collision Event time(microsecs)=%ld\n", elapsed);
}

bool Object_Prepare()
{
    StartupConsole->Printf("Preparing %d objects:\n", s_count);
    return true;
}

void Object_ClearAllInstanceLists()
{
    ForEachObject([](CObjectPN* object) { object->ClearInstanceLists(); });
}

void Object_MarkSubtreeTracked(CObjectPN* object)
{
    if (!(object->flags & COLLISION_TREE_TRACKING_BITS)) object->flags |= OBJECT_FLAG_COLLISION_RELEVANT;
    object->children.ForEach([](uint64_t, CObjectPN* child) { Object_MarkSubtreeTracked(child); });
}

bool Object_SetParent(CObjectPN* object, int32_t parentIndex)
{
    if (!object) return false;
    CObjectPN* parent = ParentRecord(parentIndex, SET_PARENT_LINK_LIMIT);
    if (parent && (parent == object || parent->HasAncestor(object->objectIndex))) return false;
    MoveInstances(object, parent);
    if (object->parent) object->parent->children.Erase(ChildKey(object->objectIndex));
    object->parentIndex = parentIndex;
    object->parent = parent;
    if (parent) parent->children.Insert(ChildKey(object->objectIndex), object);
    TrackUnderTrackedAncestor(object);
    return true;
}

void Object_ResetEventGlobals()
{
    CurrentEventType = 0;
    CurrentEventSubtype = 0;
    CurrentEventObject = -1;
    CurrentEventAction = 0;
    Instance_DrawingSelf = nullptr;
}
