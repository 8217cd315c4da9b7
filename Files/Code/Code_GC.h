// Garbage-collector state that the object model keeps up to date: the object table, the
// generations and their remembered sets, the context stack and the write barrier.
#pragma once

#include <cstdint>

#include "Platform/RobinHoodMap.h"

class TBObjectBase;

extern bool GC_Enabled; // bit 15 of the game header's flags; off until the game data says so

// The collection counter: new objects take it as their stamps, marking compares with it.
extern uint32_t GC_CollectionCounter;
// The generation a marking run collects (objects of older generations are not descended into).
extern int32_t GC_MarkGeneration;
// Objects marked since the counter was last cleared.
extern int32_t GC_MarkedCount;

// The table of every registered script object by slot.
struct GCSlotTable
{
    TBObjectBase** places = nullptr;
    int32_t capacity = 0;
    int32_t count = 0;
    int32_t cursor = 0;
};
extern GCSlotTable GC_SlotTable;

constexpr int32_t GC_SLOT_TABLE_START = 128;

// Stores the object in the first free place from the cursor; the index, or -1.
int32_t GC_RegisterObject(TBObjectBase* object);
// Empties the object's place (when it holds the object) and sets its slot to -1.
void GC_UnregisterObject(TBObjectBase* object);
// The object registered at the index, or null.
TBObjectBase* GC_ObjectAt(int32_t index);

// A set of object pointers.
inline uint32_t GC_PointerHash(TBObjectBase* object)
{
    uint32_t h = static_cast<uint32_t>((reinterpret_cast<uintptr_t>(object) >> 8) + 1) & 0x7fffffffu;
    return h ? h : 1u;
}
struct GCRememberedSet : RobinHoodMap<TBObjectBase*, TBObjectBase*, &GC_PointerHash>
{
    void Add(TBObjectBase* object)
    {
        if (!object) return;
        if (!entries) Init(16);
        Insert(object, object);
    }
    void Remove(TBObjectBase* object)
    {
        if (object) Erase(object);
    }
    bool Contains(TBObjectBase* object) const { return object && FindEntry(object); }
};

constexpr int32_t GC_GENERATION_COUNT = 4;

struct GCGeneration
{
    GCRememberedSet set;
    int32_t counters[3] = {0, 0, 0};
    int32_t slotMin = 2147483647;
    int32_t slotMax = -1;
    int32_t lastCollection = -1;
    int32_t referenceWord = 0;
    int32_t defaultWord = 0;
    int32_t survivors = 0;
    int32_t freed = 0;
    int32_t maximumAge = 0;

    // Empties the set (fresh 16-entry storage) and restores the start values.
    void Reset();
    void IncludeSlot(int32_t slot)
    {
        if (slot < slotMin) slotMin = slot;
        if (slot > slotMax) slotMax = slot;
    }
};
extern GCGeneration GC_Generations[GC_GENERATION_COUNT];

// Work lists of objects queued for marking.
struct GCObjectList
{
    TBObjectBase** objects = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
    int32_t generation = 0;

    // Appends a non-null object when forced or when its generation is the list's.
    void PushObject(TBObjectBase* object, bool force);
    void Clear() { count = 0; }
    void Free();
};

// The context stack: the container whose code runs. Nothing happens while the collector is off.
TBObjectBase* GC_PushContext(TBObjectBase* container);
int32_t GC_PopContext();
TBObjectBase* GC_GetContext();
void GC_WriteBarrier(TBObjectBase* container, TBObjectBase* stored);

// Back to the start: empty object table, generations reset, counters 0, collector off.
void GC_ResetState();
