// Garbage-collector state kept by the object model: object table, generations, context stack, barrier.
#include "Files/Code/Code_GC.h"

#include <cstring>

#include "Files/Code/Code_Object.h"
#include "Platform/MemoryManager.h"

bool GC_Enabled = false;
uint32_t GC_CollectionCounter = 0;
int32_t GC_MarkGeneration = 0;
int32_t GC_MarkedCount = 0;
GCSlotTable GC_SlotTable;
GCGeneration GC_Generations[GC_GENERATION_COUNT];

namespace
{
const char* const GC_FILE = "Files\\Code\\Code_GC";

struct ContextStack
{
    TBObjectBase** items = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
};
ContextStack s_contexts;

bool GrowSlotTable()
{
    GCSlotTable& t = GC_SlotTable;
    int32_t grown = t.capacity < GC_SLOT_TABLE_START ? GC_SLOT_TABLE_START : t.capacity + t.capacity / 2;
    void* block = MemoryManager::Realloc(t.places, sizeof(TBObjectBase*) * static_cast<size_t>(grown),
                                         GC_FILE, __LINE__);
    if (!block) return false;
    t.places = static_cast<TBObjectBase**>(block);
    std::memset(t.places + t.capacity, 0, sizeof(TBObjectBase*) * static_cast<size_t>(grown - t.capacity));
    t.capacity = grown;
    return true;
}
} // namespace

// ---- Object table ---------------------------------------------------------------------------

int32_t GC_RegisterObject(TBObjectBase* object)
{
    GCSlotTable& t = GC_SlotTable;
    if (t.count >= t.capacity && !GrowSlotTable())
    {
        object->gcSlot = -1;
        return -1;
    }
    if (t.cursor < 0 || t.cursor >= t.capacity) t.cursor = 0;
    for (int32_t n = 0, i = t.cursor; n < t.capacity; ++n, i = (i + 1 == t.capacity ? 0 : i + 1))
    {
        if (t.places[i]) continue;
        t.places[i] = object;
        ++t.count;
        t.cursor = i;
        object->gcSlot = i;
        return i;
    }
    object->gcSlot = -1;
    return -1;
}

void GC_UnregisterObject(TBObjectBase* object)
{
    GCSlotTable& t = GC_SlotTable;
    int32_t index = object->gcSlot;
    object->gcSlot = -1;
    if (index < 0 || index >= t.capacity || t.places[index] != object) return;
    t.places[index] = nullptr;
    --t.count;
    if (index < t.cursor) t.cursor = index;
}

TBObjectBase* GC_ObjectAt(int32_t index)
{
    const GCSlotTable& t = GC_SlotTable;
    return index >= 0 && index < t.capacity ? t.places[index] : nullptr;
}

// ---- Generations ----------------------------------------------------------------------------

void GCGeneration::Reset()
{
    set.Free();
    set.Init(16);
    counters[0] = counters[1] = counters[2] = 0;
    slotMin = 2147483647;
    slotMax = -1;
    lastCollection = -1;
    referenceWord = 0;
    defaultWord = 0;
    survivors = 0;
    freed = 0;
    maximumAge = 0;
}

void GCObjectList::PushObject(TBObjectBase* object, bool force)
{
    if (!object || (!force && object->gcGeneration != generation)) return;
    if (count >= capacity)
    {
        int32_t grown = capacity < 1 ? 1 : capacity * 2;
        void* block = MemoryManager::Realloc(objects, sizeof(TBObjectBase*) * static_cast<size_t>(grown),
                                             "Platform/MemoryManager", 74);
        if (!block) return;
        objects = static_cast<TBObjectBase**>(block);
        capacity = grown;
    }
    objects[count++] = object;
}

void GCObjectList::Free()
{
    MemoryManager::Free(objects);
    objects = nullptr;
    count = capacity = 0;
}

// ---- Context stack and write barrier ----------------------------------------------------------

TBObjectBase* GC_PushContext(TBObjectBase* container)
{
    if (!GC_Enabled) return container;
    ContextStack& s = s_contexts;
    if (s.count >= s.capacity)
    {
        int32_t grown = s.capacity < 1 ? 1 : s.capacity * 2;
        void* block = MemoryManager::Realloc(s.items, sizeof(TBObjectBase*) * static_cast<size_t>(grown),
                                             "MemoryManager", 74);
        if (!block) return container;
        s.items = static_cast<TBObjectBase**>(block);
        s.capacity = grown;
    }
    s.items[s.count++] = container;
    return container;
}

int32_t GC_PopContext()
{
    if (s_contexts.count > 0) --s_contexts.count;
    return s_contexts.count;
}

TBObjectBase* GC_GetContext()
{
    if (!GC_Enabled || s_contexts.count == 0) return nullptr;
    return s_contexts.items[s_contexts.count - 1];
}

void GC_WriteBarrier(TBObjectBase* container, TBObjectBase* stored)
{
    if (!GC_Enabled || !container || !stored) return;
    int32_t young = stored->gcGeneration, old = container->gcGeneration;
    if (young >= old || young < 0 || old >= GC_GENERATION_COUNT) return;
    GC_Generations[young].set.Add(stored);
    for (int32_t g = young + 1; g < old; ++g)
        GC_Generations[g].set.Add(container);
}

// ---- Reset ----------------------------------------------------------------------------------

void GC_ResetState()
{
    MemoryManager::Free(GC_SlotTable.places);
    GC_SlotTable = GCSlotTable{};
    for (GCGeneration& g : GC_Generations)
    {
        g.Reset();
        g.set.Free();
    }
    MemoryManager::Free(s_contexts.items);
    s_contexts = ContextStack{};
    GC_Enabled = false;
    GC_CollectionCounter = 0;
    GC_MarkGeneration = 0;
    GC_MarkedCount = 0;
}
