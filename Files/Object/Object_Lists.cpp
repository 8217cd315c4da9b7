// Object_Lists: per event, the objects that handle it; the pairs of objects with collision events.
#include "Files/Object/Object_Lists.h"

#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Main.h"
#include "Files/Option/Option_Main.h"
#include "Files/Runner/Runner_Form.h"
#include "Platform/MemoryManager.h"

// Turns the objects' event maps into lookup tables: an array of object indices per event type and
// subtype, and one flat list of object pairs for collisions. ObjectLists_Rebuild refills them by
// querying HasEvent on the records in the object table, so those must be loaded first. A rebuild
// zeroes the counts and reuses the cells' memory, but frees the pair list and grows it anew. Both
// kinds of rebuild advance ObjectListBuilds before touching the data.
ObjectListCell ObjectEventLists[OBJECT_LIST_TYPES][OBJECT_LIST_SUBTYPES];
int32_t ObjectEventCounts[OBJECT_LIST_TYPES][OBJECT_LIST_SUBTYPES];
CollisionPairList CollisionPairs;
uint64_t ObjectListBuilds = 0;

namespace
{
const char* const OBJECT_LISTS_FILE = "Files\\Object\\Object_Lists";
// Cells and the pair list grow by the same step: the first append gives a capacity of 5, the sixth
// entry raises it to 10.
constexpr int32_t GROWTH = 5;

// Covers all 256 subtypes, not just those about to be refilled, so cells above the highest rebuilt
// subtype read as empty. Arrays and capacities stay for the next Append.
void ClearCounts(int32_t type)
{
    for (int32_t s = 0; s < OBJECT_LIST_SUBTYPES; ++s)
        ObjectEventCounts[type][s] = 0;
}

void Append(int32_t type, int32_t subtype, int32_t objectIndex)
{
    ObjectListCell& cell = ObjectEventLists[type][subtype];
    int32_t& count = ObjectEventCounts[type][subtype];
    if (count >= cell.capacity)
    {
        void* grown = MemoryManager::Realloc(
            cell.indices, sizeof(int32_t) * static_cast<size_t>(count + GROWTH), OBJECT_LISTS_FILE, 163);
        if (!grown) return;
        cell.indices = static_cast<int32_t*>(grown);
        cell.capacity = count + GROWTH;
    }
    cell.indices[count++] = objectIndex;
}

bool AnyObjectUsesPhysics()
{
    for (int32_t i = 0; i < Object_Count(); ++i)
    {
        CObjectPN* object = Object_FindByIndex(i);
        if (object && object->physicsEnabled) return true;
    }
    return false;
}

bool PairStored(int32_t a, int32_t b)
{
    // Both sides are put in low-high order before comparing, so 7 with 3 matches a stored 3 with
    // 7.
    int32_t low = a < b ? a : b, high = a < b ? b : a;
    for (int32_t p = 0; p < CollisionPairs.count; ++p)
    {
        const CollisionPair& pair = CollisionPairs.pairs[p];
        int32_t storedLow = pair.first < pair.second ? pair.first : pair.second;
        int32_t storedHigh = pair.first < pair.second ? pair.second : pair.first;
        if (storedLow == low && storedHigh == high) return true;
    }
    return false;
}

void AppendPair(CObjectPN* first, CObjectPN* second)
{
    if (CollisionPairs.count >= CollisionPairs.capacity)
    {
        int32_t capacity = CollisionPairs.capacity + GROWTH;
        void* grown = MemoryManager::Realloc(CollisionPairs.pairs,
                                             sizeof(CollisionPair) * static_cast<size_t>(capacity),
                                             OBJECT_LISTS_FILE, 97);
        if (!grown) return;
        CollisionPairs.pairs = static_cast<CollisionPair*>(grown);
        CollisionPairs.capacity = capacity;
    }
    CollisionPairs.pairs[CollisionPairs.count++] =
        CollisionPair{first->objectIndex, second->objectIndex, first, second, 1};
}

// Calls fn(i, j) for every existing object i and index j with a collision event (4, j).
template <typename Fn> void ForEachCollision(Fn fn)
{
    int32_t count = Object_Count();
    for (int32_t i = 0; i < count; ++i)
    {
        // An index below the count may have no object, hence the null test. The same goes for j,
        // so fn has to look it up itself.
        CObjectPN* object = Object_FindByIndex(i);
        if (!object) continue;
        for (int32_t j = 0; j < count; ++j)
            if (object->HasEvent(EVENT_COLLISION, j)) fn(object, j);
    }
}

void FreePairs()
{
    MemoryManager::Free(CollisionPairs.pairs);
    CollisionPairs = CollisionPairList{nullptr, 0, 0};
}
} // namespace

void ObjectLists_BuildType(int32_t type, int32_t highest)
{
    if (type < 0 || type >= OBJECT_LIST_TYPES) return;
    // The clamp keeps Append inside the table: 300 becomes 255. With a negative value the counts
    // are still cleared, but the loop never runs and the type ends up empty.
    if (highest >= OBJECT_LIST_SUBTYPES) highest = OBJECT_LIST_SUBTYPES - 1;
    ++ObjectListBuilds;
    ++CObjectPN::instanceListChanges; // the event walks in progress go on along the links
    ClearCounts(type);
    int32_t count = Object_Count();
    // Scanning objects by rising index within each subtype gives every cell the increasing order
    // that ObjectLists_FirstAbove relies on.
    for (int32_t s = 0; s <= highest; ++s)
    {
        for (int32_t i = 0; i < count; ++i)
        {
            CObjectPN* object = Object_FindByIndex(i);
            if (object && object->HasEvent(type, s)) Append(type, s, i);
        }
    }
}

void ObjectLists_BuildCollisionPairs()
{
    ++ObjectListBuilds;
    ++CObjectPN::instanceListChanges;
    FreePairs();
    // One of three conditions is enough to build pairs: the option bit, an object with physics, or
    // the collision tree switched off. Otherwise only flags are set.
    bool build = (GameInfoOptionMask & GAMEINFO_OPTION_COLLISION_PAIRS) != 0 || AnyObjectUsesPhysics() ||
                 !GameOptions.collisionTree;
    ForEachCollision(
        [build](CObjectPN* object, int32_t j)
        {
            CObjectPN* other = Object_FindByIndex(j);
            if (!build)
            {
                // Flags only: the object with the event takes part even when its target
                // names no object.
                object->flags |= OBJECT_FLAG_COLLISION_EVENTS;
                if (other) other->flags |= OBJECT_FLAG_COLLISION_EVENTS;
                return;
            }
            // If objects 3 and 7 each have an event with the other, the visit from 3 stores the
            // pair and the one from 7 stops here, both already flagged.
            if (!other || PairStored(object->objectIndex, j)) return;
            object->flags |= OBJECT_FLAG_COLLISION_EVENTS;
            other->flags |= OBJECT_FLAG_COLLISION_EVENTS;
            AppendPair(object, other);
        });
}

void ObjectLists_Rebuild()
{
    ObjectLists_BuildType(EVENT_CREATE, 0);
    ObjectLists_BuildType(EVENT_DESTROY, 0);
    ObjectLists_BuildType(EVENT_ALARM, 12);
    ObjectLists_BuildType(EVENT_STEP, 16);
    // A collision subtype is an object index, which can exceed the table's 255, so these cells
    // stay empty and the pair step at the end covers collisions.
    ClearCounts(EVENT_COLLISION);
    ObjectLists_BuildType(EVENT_KEYBOARD, 128);
    ObjectLists_BuildType(EVENT_MOUSE, 128);
    ObjectLists_BuildType(EVENT_OTHER, 128);
    ObjectLists_BuildType(EVENT_DRAW, 77);
    ObjectLists_BuildType(EVENT_KEYPRESS, 128);
    ObjectLists_BuildType(EVENT_KEYRELEASE, 128);
    ObjectLists_BuildType(EVENT_GESTURE, 128);
    ObjectLists_BuildType(EVENT_PRECREATE, 0);
    ObjectLists_BuildCollisionPairs();
}

void ObjectLists_Free()
{
    for (int32_t t = 0; t < OBJECT_LIST_TYPES; ++t)
    {
        for (int32_t s = 0; s < OBJECT_LIST_SUBTYPES; ++s)
        {
            ObjectListCell& cell = ObjectEventLists[t][s];
            // A capacity of 0 means Append never allocated an array for this cell.
            if (cell.capacity > 0) MemoryManager::Free(cell.indices);
            cell = ObjectListCell{0, nullptr};
            ObjectEventCounts[t][s] = 0;
        }
    }
    FreePairs();
}
