// Code_GC: the generational collector of script objects: the object table, four generations
// with their remembered sets, the context stack and write barrier, one collection per step,
// and the "GC Thread" that frees the contents of dead objects while the game goes on.
#pragma once

#include <atomic>
#include <cstdint>

#include "Platform/RobinHoodMap.h"

class TBObjectBase;
class CInstance;
struct ScriptValue;

extern bool GC_Enabled; // bit 15 of the game header's flags; off until the game data says so

// Lets collections hand the freeing of dead objects to the collector's thread (on at start;
// the debug commands turn it off and on). Read once at the start of each collection.
extern bool GC_MultithreadOn;

// The collection counter: new objects take it as their stamps, marking compares with it.
extern uint32_t GC_CollectionCounter;
// The generation a marking run collects (objects of older generations are not descended into).
extern int32_t GC_MarkGeneration;
// Objects marked since the counter was last cleared.
extern int32_t GC_MarkedCount;
// The generation the next step collects (0 to 3) and the steps counted so far.
extern int32_t GC_CurrentGeneration;
extern int32_t GC_TickCounter;

// The table of every registered script object by slot.
struct GCSlotTable
{
    TBObjectBase** places = nullptr;
    int32_t capacity = 0;
    int32_t count = 0;
    int32_t cursor = 0;
    // Per place, a generation its object is known to have reached (never more than the
    // object's own): 0 when it takes the place, its generation after each compaction. The
    // sweep passes over places whose floor is above the collected generation without
    // reading their objects (most unmarked objects of a young collection are older).
    uint8_t* generationFloors = nullptr;
};
extern GCSlotTable GC_SlotTable;

constexpr int32_t GC_SLOT_TABLE_START = 128;

// Stores the object in the first free place from the cursor; the index, or -1.
int32_t GC_RegisterObject(TBObjectBase* object);
// Empties the object's place (when it holds the object) and sets its slot to -1. With the
// collector on, the object also leaves every remembered set, so that no set keeps a
// pointer to an object its owner frees.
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

constexpr int32_t GC_GENERATION_COUNT = 4;

struct GCGeneration
{
    GCRememberedSet set; // objects that count as roots when this generation is collected
    GCObjectList work;   // objects queued to be marked
    int32_t generation = 0;
    int32_t slotMin = 2147483647;
    int32_t slotMax = -1;
    int32_t lastCollection = -1;       // the tick of its last collection; -1 never
    int32_t referenceSurvivors = 0;    // survivors at the reference point
    int32_t survivors = 0;             // objects marked in its last collection
    int32_t freed = 0;                 // objects freed in its last collection
    double referenceFreedRatio = 0.0;  // freed / survivors at the reference point
    int32_t referenceAge = 0;          // maximum age at the reference point
    int32_t maximumAge = 0;            // oldest remembered object of this generation, last time
    int32_t targetGeneration = 0;      // oldest generation collected since the reference point
    int64_t duration = 0;              // microseconds its last collection took

    // Empties the set (fresh 16-entry storage) and the work list, and restores the start
    // values (the generation number stays).
    void Reset();
    void IncludeSlot(int32_t slot)
    {
        if (slot < slotMin) slotMin = slot;
        if (slot > slotMax) slotMax = slot;
    }
};
extern GCGeneration GC_Generations[GC_GENERATION_COUNT];

// The context stack: the container whose code runs. Nothing happens while the collector is off.
TBObjectBase* GC_PushContext(TBObjectBase* container);
int32_t GC_PopContext();
TBObjectBase* GC_GetContext();
// Records a stored object younger than its container: the stored object in its own
// generation's set, the container in the sets of the generations in between.
void GC_WriteBarrier(TBObjectBase* container, TBObjectBase* stored);
// Removes the object from the remembered sets of generations 0 up to its own.
void GC_UntrackObject(TBObjectBase* object);

// ---- Roots ----------------------------------------------------------------------------------
// The two engine-held instances (the layer-script and camera-script instances) that the
// frame loop keeps; null when absent. Both are roots.
extern CInstance* ScriptHostInstances[2];
constexpr int32_t SCRIPT_HOST_LAYER = 0;  // set and cleared by the layers with their instance
constexpr int32_t SCRIPT_HOST_CAMERA = 1; // the camera-script instance's place
// Further roots: modules that hold objects outside instances and data structures (the
// interpreter's stack, for one) register a scanner that queues them on the work list.
using GCRootScanner = void (*)(GCObjectList* work);
void GC_AddRootScanner(GCRootScanner scanner); // once per scanner; at most 16
void GC_RemoveRootScanner(GCRootScanner scanner);

// ---- Collections ----------------------------------------------------------------------------
// Once per step, first in the step: collects the current generation and picks the next.
void GC_Tick();
// Collects generation 0..3 (and every younger one); with roots, the room's instances, the
// engine-held instances, the registered scanners and every data structure's values are roots.
void GC_Collect(int32_t generation, int32_t tick, bool withRoots);
// A full mark from the global object and the roots. With an object: whether it is
// unreachable. Without: frees the unreachable objects of the next window of slots.
bool GC_CollectUnreachable(TBObjectBase* object);

// How the sweep calls an object's "dispose" method: with no arguments, true when the
// object had a callable "dispose" property and it was called. The start value reads and
// calls the property through the script-object runtime; null restores it.
using GCDisposeCaller = bool (*)(TBObjectBase* object);
void GC_SetDisposeCaller(GCDisposeCaller caller);

// ---- The collector's thread -------------------------------------------------------------------
// With the collector on: puts the global object in generation 3 and its remembered set and
// starts "GC Thread" (once). False when the collector is off or the thread could not start.
bool GC_StartThread();
bool GC_ThreadRunning();
// The hand-over with the thread: the main thread raises posted after filling the queue,
// the thread raises done after emptying it; they are equal when the thread is idle.
extern std::atomic<uint32_t> GC_WorkPostedCount;
extern std::atomic<uint32_t> GC_WorkDoneCount;
// Waits for the thread's posted work, then moves the freed object shells and their
// variable cells back to the pools of the main thread.
void GC_RecycleFreed();

// ---- Shutdown -----------------------------------------------------------------------------
// With the collector on: frees every registered script object (instances stay with their
// room) until none is left and forgets the global object.
void GC_FreeAllObjects();
// Waits for and stops the thread, recycles, sets the thread's work counters, the current
// generation and the tick counter to 0 and resets each generation.
void GC_Reset();
// Back to the start: GC_Reset, then an empty object table and object pool, no contexts, no
// scanners, counters 0, collector off, threads allowed, the start-up dispose caller.
void GC_ResetState();
