// Object_Lists: per event, the objects that handle it; the pairs of objects with collision events.
#pragma once

#include <cstdint>

class CObjectPN;

constexpr int32_t OBJECT_LIST_TYPES = 15;
constexpr int32_t OBJECT_LIST_SUBTYPES = 256;

// One cell: object indices in increasing order; its count is in ObjectEventCounts.
struct ObjectListCell
{
    int32_t capacity;
    int32_t* indices;
};
extern ObjectListCell ObjectEventLists[OBJECT_LIST_TYPES][OBJECT_LIST_SUBTYPES];
extern int32_t ObjectEventCounts[OBJECT_LIST_TYPES][OBJECT_LIST_SUBTYPES];
// Counts the rebuilds of the cells and of the pair list, so that a walk of a cell or of the pairs
// knows when an event it ran (through object_set_parent or object_event_clear) has rebuilt it.
extern uint64_t ObjectListBuilds;

struct CollisionPair
{
    int32_t first;
    int32_t second;
    CObjectPN* firstObject;
    CObjectPN* secondObject;
    uint8_t active; // always 1
};
struct CollisionPairList
{
    CollisionPair* pairs;
    int32_t count;
    int32_t capacity;
};
extern CollisionPairList CollisionPairs;

// Rebuilds every list and the pair list from the objects' event maps.
void ObjectLists_Rebuild();
// Rebuilds cells (type, 0 .. highest) (highest below 256).
void ObjectLists_BuildType(int32_t type, int32_t highest);
// Marks the objects that take part in collision events and, when the pair list is in use,
// builds it (one pair per unordered pair of objects).
void ObjectLists_BuildCollisionPairs();
// Frees every cell and the pair list.
void ObjectLists_Free();

// The count and the indices of a cell; 0 and null outside the table.
inline int32_t ObjectLists_Count(int32_t type, int32_t subtype)
{
    if (type < 0 || type >= OBJECT_LIST_TYPES || subtype < 0 || subtype >= OBJECT_LIST_SUBTYPES) return 0;
    return ObjectEventCounts[type][subtype];
}
inline const int32_t* ObjectLists_Indices(int32_t type, int32_t subtype)
{
    if (type < 0 || type >= OBJECT_LIST_TYPES || subtype < 0 || subtype >= OBJECT_LIST_SUBTYPES)
        return nullptr;
    return ObjectEventLists[type][subtype].indices;
}
// The position in the cell of the first object index above objectIndex (the count when none is):
// indices are in increasing order, so a walk of a rebuilt cell goes on from there.
inline int32_t ObjectLists_FirstAbove(int32_t type, int32_t subtype, int32_t objectIndex)
{
    const int32_t count = ObjectLists_Count(type, subtype);
    const int32_t* indices = ObjectLists_Indices(type, subtype);
    int32_t position = 0;
    while (position < count && indices[position] <= objectIndex)
        ++position;
    return position;
}
