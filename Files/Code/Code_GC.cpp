// Code_GC: the generational collector of script objects, its object table, context stack,
// write barrier and the "GC Thread" that frees the contents of dead objects.
#include "Files/Code/Code_GC.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <iterator>
#include <cstring>
#include <mutex>

#include "Files/Base/Common.h"
#include "Files/Base/Thread.h"
#include "Files/Code/Code_Object.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Javascript/JS_Convert.h"
#include "Files/Javascript/JS_Function.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Room/Room_Main.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Platform/MemoryManager.h"

bool GC_Enabled = false;
bool GC_MultithreadOn = true;
uint32_t GC_CollectionCounter = 0;
int32_t GC_MarkGeneration = 0;
int32_t GC_MarkedCount = 0;
int32_t GC_CurrentGeneration = 0;
int32_t GC_TickCounter = 0;
GCSlotTable GC_SlotTable;
GCGeneration GC_Generations[GC_GENERATION_COUNT];
CInstance* ScriptHostInstances[2] = {nullptr, nullptr};
std::atomic<uint32_t> GC_WorkPostedCount{0};
std::atomic<uint32_t> GC_WorkDoneCount{0};

namespace
{
const char* const GC_FILE = "Files\\Code\\Code_GC";
constexpr int32_t MAX_ROOT_SCANNERS = 16;
constexpr int64_t THREAD_INTERVAL_CAP = 40000; // microseconds

struct ContextStack
{
    TBObjectBase** items = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
};
ContextStack s_contexts;

// One bit per slot of the object table, set when marking reaches the slot's object.
struct MarkBits
{
    uint32_t* words = nullptr;
    int32_t wordCount = 0;
    int32_t bitCount = 0;
};
MarkBits s_marks;

GCRootScanner s_scanners[MAX_ROOT_SCANNERS] = {};
int32_t s_scannerCount = 0;

// The window walk of GC_CollectUnreachable without an object.
struct UnreachableWindow
{
    int32_t window = 0; // 0 until the first call takes the slot count
    int32_t limit = 0;
    int32_t cursor = 0;
};
UnreachableWindow s_unreachable;

bool DefaultDisposeCaller(TBObjectBase* object);
GCDisposeCaller s_disposeCaller = DefaultDisposeCaller;

// The collector's thread and what it shares with the main thread. The main thread fills
// the queue and records the post times only while the thread is idle (done == posted) and
// then raises posted; the thread empties the queue, chains the shells and cells, and then
// raises done. Each side touches the shared fields only on its own side of that handshake.
struct CollectorThread
{
    Thread* thread = nullptr;
    std::mutex lock;
    std::condition_variable wake;     // posted work, or a stop request
    std::condition_variable finished; // done moved on
    std::atomic<uint32_t>& posted = GC_WorkPostedCount;
    std::atomic<uint32_t>& done = GC_WorkDoneCount;
    std::atomic<bool> stop{false};
    std::atomic<int64_t> lastPost{0};
    std::atomic<int64_t> previousPost{-1};
    TBObjectBase** queue = nullptr;
    int32_t queueCount = 0;
    int32_t queueCapacity = 0;
    TBObjectBase* freedShells = nullptr; // linked through poolNext
    ScriptValue* freedCells = nullptr;   // linked through their first word
};
// Made once and never destroyed: a thread that is still waiting when the process exits
// must not find its lock and condition variables gone.
CollectorThread& Collector()
{
    static CollectorThread* collector = new CollectorThread();
    return *collector;
}

bool GrowSlotTable()
{
    GCSlotTable& t = GC_SlotTable;
    int32_t grown = t.capacity < GC_SLOT_TABLE_START ? GC_SLOT_TABLE_START : t.capacity + t.capacity / 2;
    void* block = MemoryManager::Realloc(t.places, sizeof(TBObjectBase*) * static_cast<size_t>(grown),
                                         GC_FILE, __LINE__);
    if (!block) return false;
    t.places = static_cast<TBObjectBase**>(block);
    std::memset(t.places + t.capacity, 0, sizeof(TBObjectBase*) * static_cast<size_t>(grown - t.capacity));
    void* floors = MemoryManager::Realloc(t.generationFloors, static_cast<size_t>(grown), GC_FILE, __LINE__);
    if (!floors) return false; // the table keeps its old size; the places past it stay empty
    t.generationFloors = static_cast<uint8_t*>(floors);
    std::memset(t.generationFloors + t.capacity, 0, static_cast<size_t>(grown - t.capacity));
    t.capacity = grown;
    return true;
}

// Sizes the mark bits for the current slot count and clears them; the bit count.
int32_t ClearMarkBits()
{
    int32_t bits = GC_SlotTable.capacity;
    int32_t words = (bits + 31) / 32;
    if (words != s_marks.wordCount)
    {
        MemoryManager::Free(s_marks.words);
        s_marks.words = nullptr;
        s_marks.wordCount = 0;
        if (words > 0)
        {
            s_marks.words = static_cast<uint32_t*>(
                MemoryManager::Alloc(sizeof(uint32_t) * static_cast<size_t>(words), GC_FILE, __LINE__, true));
            if (!s_marks.words) words = 0;
        }
        s_marks.wordCount = words;
    }
    if (s_marks.words) std::memset(s_marks.words, 0, sizeof(uint32_t) * static_cast<size_t>(s_marks.wordCount));
    s_marks.bitCount = std::min(bits, s_marks.wordCount * 32);
    return s_marks.bitCount;
}

bool IsMarked(int32_t slot)
{
    // Slots past the bit set count as marked: nothing is freed that marking did not see.
    if (slot < 0 || slot >= s_marks.bitCount) return true;
    return (s_marks.words[slot >> 5] >> (slot & 31)) & 1u;
}

void QueueInstances(const InstanceList& list, GCObjectList* work)
{
    for (CInstance* instance = list.first; instance; instance = instance->listNext)
        work->PushObject(instance, true);
}

// Queues every root but the data structures (marked directly, under their lock).
void QueueRoots(GCObjectList* work)
{
    QueueInstances(RoomInstanceList, work);
    QueueInstances(RoomDeactivatedList, work);
    for (CInstance* host : ScriptHostInstances)
        if (host) work->PushObject(host, true);
    for (int32_t i = 0; i < s_scannerCount; ++i)
        s_scanners[i](work);
}

void MarkWorkList(const GCObjectList& work, uint32_t* bits, int32_t bitCount)
{
    // Index by index: marking never appends to this list. The roots (the room's instances
    // first) lie apart in memory: while one is marked, the next ones' records, variable maps
    // and first entries are fetched, each a step after what leads to it.
    const int32_t n = work.count;
    for (int32_t i = 0; i < n; ++i)
    {
        if (i + 3 < n) __builtin_prefetch(&work.objects[i + 3]->varMap);
        if (i + 2 < n && work.objects[i + 2]->varMap) __builtin_prefetch(work.objects[i + 2]->varMap);
        if (i + 1 < n)
            if (const VariableMap* map = work.objects[i + 1]->varMap)
                if (map->entries)
                    for (int32_t line = 0; line < 4; ++line)
                        __builtin_prefetch(reinterpret_cast<const char*>(map->entries) + 64 * line);
        work.objects[i]->GCMark(bits, bitCount);
    }
}

bool DefaultDisposeCaller(TBObjectBase* object)
{
    ScriptValue method;
    TBObjectBase_FindDisposeMethod(&method, object);
    if (method.Is(ValueKind::Unset)) return false;
    ScriptValue result;
    ScriptValue_SetUndefined(&result);
    JS_CallValue(object, &result, &method, 0, nullptr);
    ScriptValue_Release(&result);
    ScriptValue_Release(&method);
    return true;
}

// ---- The collector's thread -------------------------------------------------------------------

bool ThreadIdle()
{
    return Collector().done.load(std::memory_order_acquire) == Collector().posted.load(std::memory_order_acquire);
}

// Main thread: waits until the thread has finished everything posted to it.
void WaitForThread()
{
    CollectorThread& c = Collector();
    if (!c.thread) return;
    std::unique_lock<std::mutex> hold(c.lock);
    c.finished.wait(hold, [] { return ThreadIdle(); });
}

// Main thread, thread idle: the object leaves the table as TBObjectBase_Free has it leave,
// and its contents wait for the thread.
void QueueForThread(TBObjectBase* object)
{
    CollectorThread& c = Collector();
    if (c.queueCount >= c.queueCapacity)
    {
        int32_t grown = c.queueCapacity < 16 ? 16 : c.queueCapacity * 2;
        void* block =
            MemoryManager::Realloc(c.queue, sizeof(TBObjectBase*) * static_cast<size_t>(grown), GC_FILE, __LINE__);
        if (!block)
        {
            TBObjectBase_Free(object, false); // no room in the queue: freed here instead
            return;
        }
        c.queue = static_cast<TBObjectBase**>(block);
        c.queueCapacity = grown;
    }
    GC_UnregisterObject(object);
    object->gcGeneration = 0;
    object->constructorRef = nullptr;
    object->prototype = nullptr;
    c.queue[c.queueCount++] = object;
}

void PostWork()
{
    CollectorThread& c = Collector();
    c.previousPost.store(c.lastPost.load(std::memory_order_relaxed), std::memory_order_relaxed);
    c.lastPost.store(Timing_Time(), std::memory_order_relaxed);
    {
        std::lock_guard<std::mutex> hold(c.lock);
        c.posted.fetch_add(1, std::memory_order_release);
    }
    c.wake.notify_all();
}

bool StopRequested(Thread* thread)
{
    return Collector().stop.load(std::memory_order_acquire) || thread->stopFlag.load(std::memory_order_acquire);
}

int GC_ThreadMain(Thread* thread)
{
    CollectorThread& c = Collector();
    double sleep = -1.0; // unset until the first turn
    for (;;)
    {
        {
            std::unique_lock<std::mutex> hold(c.lock);
            c.wake.wait(hold, [thread] { return StopRequested(thread) || !ThreadIdle(); });
            if (ThreadIdle()) break; // asked to stop, nothing left to do
        }
        int64_t post = c.lastPost.load(std::memory_order_relaxed);
        int64_t previous = c.previousPost.load(std::memory_order_relaxed);
        int64_t interval = previous < 0 ? THREAD_INTERVAL_CAP : std::clamp<int64_t>(post - previous, 0, THREAD_INTERVAL_CAP);
        int64_t deadline = post + interval;

        TBObjectBase* shells = c.freedShells;
        ScriptValue* cells = c.freedCells;
        for (int32_t i = 0; i < c.queueCount; ++i)
        {
            TBObjectBase* object = c.queue[i];
            TBObjectBase_FreeContents(object, true, &cells);
            object->poolNext = shells;
            shells = object;
        }
        c.queueCount = 0;
        c.freedShells = shells;
        c.freedCells = cells;
        {
            std::lock_guard<std::mutex> hold(c.lock);
            c.done.fetch_add(1, std::memory_order_release);
        }
        c.finished.notify_all();

        // Paces itself to be done before the next step is due: a timed wait that a stop
        // request cuts short (never a spin, never the window's message pump).
        double d = static_cast<double>(deadline - Timing_Time());
        if (sleep < 0.0 || 0.9 * d < sleep)
            sleep = 0.9 * d;
        else
            sleep += 0.02 * (d - sleep);
        if (sleep < 0.0) sleep = 0.0;
        if (sleep >= 1.0)
        {
            std::unique_lock<std::mutex> hold(c.lock);
            c.wake.wait_for(hold, std::chrono::microseconds(static_cast<int64_t>(sleep)),
                            [thread] { return StopRequested(thread); });
        }
    }
    return 0;
}

void StopThread()
{
    CollectorThread& c = Collector();
    if (!c.thread) return;
    {
        std::lock_guard<std::mutex> hold(c.lock);
        c.stop.store(true, std::memory_order_release);
    }
    c.wake.notify_all();
    c.thread->Stop();
    delete c.thread;
    c.thread = nullptr;
    c.stop.store(false, std::memory_order_release);
}

// The work counters, the post times, the generation and the tick start again, as a fresh
// start leaves them, for a thread started later; called with the thread stopped.
void RestartCounters()
{
    CollectorThread& c = Collector();
    c.posted.store(0, std::memory_order_release);
    c.done.store(0, std::memory_order_release);
    c.lastPost.store(0, std::memory_order_relaxed);
    c.previousPost.store(-1, std::memory_order_relaxed);
    GC_CurrentGeneration = 0;
    GC_TickCounter = 0;
}

// ---- Collection steps ---------------------------------------------------------------------------

// The sweep of generations 0..g: unmarked objects of generation g or younger are freed,
// queued for the thread or, when they have a "dispose" method, disposed and kept.
int32_t Sweep(int32_t g, bool threaded)
{
    int32_t low = 2147483647, high = -1;
    for (int32_t k = 0; k <= g; ++k)
    {
        low = std::min(low, GC_Generations[k].slotMin);
        high = std::max(high, GC_Generations[k].slotMax);
    }
    high = std::min(high, GC_SlotTable.capacity - 1);
    if (low < 0) low = 0;
    const int32_t live = GC_SlotTable.count;
    int32_t visited = 0, freed = 0;
    for (int32_t base = low & ~31; base <= high && visited < live; base += 32)
    {
        int32_t word = base >> 5;
        if (word < s_marks.wordCount && s_marks.words[word] == 0xffffffffu)
        {
            visited += 32;
            continue;
        }
        for (int32_t slot = std::max(base, low); slot < base + 32 && slot <= high && visited < live; ++slot)
        {
            // Read through the table each time: a dispose method may register objects.
            if (slot >= GC_SlotTable.capacity) break;
            TBObjectBase* object = GC_SlotTable.places[slot];
            if (!object) continue;
            ++visited;
            if (IsMarked(slot) || GC_SlotTable.generationFloors[slot] > g || object->gcGeneration > g) continue;
            // Made during this collection (by a dispose method): not seen by marking.
            if (object->gcCreatedStamp == GC_CollectionCounter) continue;
            // Instances are freed by their room, never by the collector.
            if (object->objectKind == OBJECT_KIND_INSTANCE) continue;
            if (object->gcSlot != slot)
            {
                DebugConsole->Printf("Entry in wrong slot - entry = %d, actual = %d\n", object->gcSlot, slot);
                object->gcSlot = slot; // processed at its position
            }
            for (int32_t k = 0; k <= g; ++k)
                GC_Generations[k].set.Remove(object);
            if (threaded && object->objectKind != OBJECT_KIND_SCRIPTREF)
            {
                if ((object->objFlags & OBJECT_FLAG_DISPOSED) || !s_disposeCaller(object))
                    QueueForThread(object);
                else
                    object->objFlags |= OBJECT_FLAG_DISPOSED; // freed by a later collection
            }
            else
            {
                TBObjectBase_Free(object, false);
            }
            ++freed;
        }
    }
    return freed;
}

// The floor a place records for its object: its generation, within 0 to 255.
uint8_t GenerationFloor(const TBObjectBase* object)
{
    return static_cast<uint8_t>(std::clamp(object->gcGeneration, 0, 255));
}

// After a collection of generation 2 or 3: remembered objects move up one set, objects
// below generation g - 1 move up one generation, and the table is compacted.
void PromoteAndCompact(int32_t g)
{
    for (int32_t i = g - 2; i >= 0; --i)
    {
        GCRememberedSet& from = GC_Generations[i].set;
        for (int32_t e = 0; e < from.capacity; ++e)
            if (from.entries[e].hash != 0) GC_Generations[i + 1].set.Add(from.entries[e].key);
        from.ClearTo(from.capacity);
    }
    for (GCGeneration& generation : GC_Generations)
    {
        generation.slotMin = 2147483647;
        generation.slotMax = -1;
    }
    GCSlotTable& t = GC_SlotTable;
    int32_t next = 0;
    for (int32_t slot = 0; slot < t.capacity; ++slot)
    {
        TBObjectBase* object = t.places[slot];
        if (!object) continue;
        if (object->gcGeneration < g - 1) ++object->gcGeneration;
        if (slot != next)
        {
            t.places[next] = object;
            t.places[slot] = nullptr;
        }
        object->gcSlot = next;
        t.generationFloors[next] = GenerationFloor(object);
        if (slot != next) t.generationFloors[slot] = 0;
        if (object->gcGeneration >= 0 && object->gcGeneration < GC_GENERATION_COUNT)
            GC_Generations[object->gcGeneration].IncludeSlot(next);
        ++next;
    }
    t.cursor = next < t.capacity ? next : 0; // every free place now lies from here on
}

void UpdateStatistics(int32_t g, int32_t tick, int32_t freed, int32_t age, int64_t start)
{
    GCGeneration& G = GC_Generations[g];
    const int32_t survivors = GC_MarkedCount;
    if (G.lastCollection == -1)
    {
        G.referenceSurvivors = survivors;
        G.targetGeneration = g;
    }
    else if (G.lastCollection != tick - 1)
    {
        G.targetGeneration = g;
        for (int32_t k = g + 1; k < GC_GENERATION_COUNT; ++k)
        {
            if (GC_Generations[k].lastCollection <= G.lastCollection) continue;
            G.referenceSurvivors = survivors;
            G.referenceFreedRatio = survivors > 0 ? static_cast<double>(freed) / survivors : 4096.0;
            G.referenceAge = G.maximumAge;
            G.targetGeneration = k;
        }
    }
    G.maximumAge = age;
    G.lastCollection = tick;
    G.survivors = survivors;
    G.freed = freed;
    G.duration = Timing_Time() - start;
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
        t.generationFloors[i] = 0;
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
    if (GC_Enabled) GC_UntrackObject(object);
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
    work.Clear();
    slotMin = 2147483647;
    slotMax = -1;
    lastCollection = -1;
    referenceSurvivors = 0;
    survivors = 0;
    freed = 0;
    referenceFreedRatio = 0.0;
    referenceAge = 0;
    maximumAge = 0;
    targetGeneration = 0;
    duration = 0;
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

void GC_UntrackObject(TBObjectBase* object)
{
    if (!GC_Enabled || !object) return;
    int32_t own = std::min(object->gcGeneration, GC_GENERATION_COUNT - 1);
    for (int32_t g = 0; g <= own; ++g)
        if (GC_Generations[g].set.count > 0) GC_Generations[g].set.Remove(object);
}

// ---- Roots ----------------------------------------------------------------------------------

void GC_AddRootScanner(GCRootScanner scanner)
{
    if (!scanner || s_scannerCount >= MAX_ROOT_SCANNERS) return;
    for (int32_t i = 0; i < s_scannerCount; ++i)
        if (s_scanners[i] == scanner) return;
    s_scanners[s_scannerCount++] = scanner;
}

void GC_RemoveRootScanner(GCRootScanner scanner)
{
    for (int32_t i = 0; i < s_scannerCount; ++i)
    {
        if (s_scanners[i] != scanner) continue;
        s_scanners[i] = s_scanners[--s_scannerCount];
        s_scanners[s_scannerCount] = nullptr;
        return;
    }
}

// ---- Collections ----------------------------------------------------------------------------

void GC_Collect(int32_t g, int32_t tick, bool withRoots)
{
    if (!GC_Enabled || g < 0 || g >= GC_GENERATION_COUNT) return;
    ++GC_CollectionCounter;
    GC_RecycleFreed();
    const bool threaded = GC_MultithreadOn && Collector().thread != nullptr;
    const int64_t start = Timing_Time();

    GCGeneration& G = GC_Generations[g];
    const int32_t bitCount = ClearMarkBits();
    uint32_t* bits = s_marks.words;
    G.generation = g;
    G.work.generation = g;
    G.work.Clear();
    GC_MarkGeneration = g;
    GC_MarkedCount = 0;

    if (withRoots)
    {
        QueueRoots(&G.work);
        DS_MarkGCRefs(bits, bitCount);
    }
    int32_t age = 0;
    for (int32_t e = 0; e < G.set.capacity; ++e)
    {
        if (G.set.entries[e].hash == 0) continue;
        TBObjectBase* object = G.set.entries[e].key;
        if (object->gcGeneration == g)
            age = std::max(age, static_cast<int32_t>(GC_CollectionCounter - object->gcCreatedStamp));
        object->GCMark(bits, bitCount);
    }
    MarkWorkList(G.work, bits, bitCount);

    const int32_t freed = Sweep(g, threaded);
    if (threaded) PostWork();
    if (g >= 2) PromoteAndCompact(g);
    UpdateStatistics(g, tick, freed, age, start);
}

void GC_Tick()
{
    if (!GC_Enabled) return;
    int32_t g = GC_CurrentGeneration;
    if (g < 0 || g >= GC_GENERATION_COUNT) g = 0;
    GC_Collect(g, GC_TickCounter, true);

    GCGeneration& G = GC_Generations[g];
    const int32_t S = G.survivors, Sr = G.referenceSurvivors, F = G.freed, A = G.maximumAge;
    const int32_t Ar = G.referenceAge, T = G.targetGeneration;
    const double Rr = G.referenceFreedRatio;
    int32_t next = 0;
    if (Sr != 0 && S > 200)
    {
        int32_t advance = 0;
        if (static_cast<double>(S) / Sr > 2.0)
        {
            advance = 1;
        }
        else if (S > 0 && Rr > 0.0)
        {
            double r = static_cast<double>(F) / S;
            if (r < 4.0 && r / Rr < 0.5) advance = 1;
            G.referenceFreedRatio = Rr * 1.1;
        }
        if (advance == 0 && g == 1 && GC_Generations[0].duration > 0 &&
            static_cast<double>(GC_Generations[1].duration) / static_cast<double>(GC_Generations[0].duration) > 2.0)
            advance = 1;
        if ((g == 0 || g == 1) && A > 30)
        {
            advance = T > g && A >= Ar ? T - g + 1 : 1;
            if (advance > 2) advance = 2;
        }
        if (advance > 0)
        {
            next = g + advance;
            if (next >= GC_GENERATION_COUNT)
            {
                GC_Generations[3].referenceSurvivors = GC_Generations[3].survivors;
                next = 0;
            }
        }
    }
    GC_CurrentGeneration = next;
    ++GC_TickCounter;
}

bool GC_CollectUnreachable(TBObjectBase* object)
{
    if (!GC_Enabled) return false;
    ++GC_CollectionCounter;
    GC_RecycleFreed();
    const int32_t bitCount = ClearMarkBits();
    uint32_t* bits = s_marks.words;
    GC_MarkGeneration = GC_GENERATION_COUNT - 1;
    GC_MarkedCount = 0;
    GCObjectList work;
    work.generation = GC_GENERATION_COUNT - 1;
    work.PushObject(GlobalObject, true);
    QueueRoots(&work);
    DS_MarkGCRefs(bits, bitCount);
    MarkWorkList(work, bits, bitCount);
    work.Free();

    if (object) return object->gcSlot < 0 || !IsMarked(object->gcSlot);

    UnreachableWindow& w = s_unreachable;
    if (w.window == 0)
    {
        w.window = w.limit = GC_SlotTable.capacity;
        w.cursor = 0;
        if (w.window == 0) return false;
    }
    const int32_t end = w.cursor + w.window;
    for (int32_t slot = w.cursor; slot < end && slot < GC_SlotTable.capacity; ++slot)
    {
        if (IsMarked(slot)) continue;
        TBObjectBase* dead = GC_SlotTable.places[slot];
        if (!dead || dead->objectKind == OBJECT_KIND_INSTANCE || dead->gcCreatedStamp == GC_CollectionCounter)
            continue;
        if (dead->gcSlot != slot) dead->gcSlot = slot;
        TBObjectBase_Free(dead, false);
    }
    w.cursor = end >= w.limit ? 0 : end;
    return false;
}

void GC_SetDisposeCaller(GCDisposeCaller caller)
{
    s_disposeCaller = caller ? caller : DefaultDisposeCaller;
}

// ---- The collector's thread -------------------------------------------------------------------

bool GC_StartThread()
{
    if (!GC_Enabled) return false;
    if (TBObjectBase* global = GlobalObject)
    {
        global->gcGeneration = GC_GENERATION_COUNT - 1;
        GC_Generations[GC_GENERATION_COUNT - 1].set.Add(global);
        if (global->gcSlot >= 0) GC_Generations[GC_GENERATION_COUNT - 1].IncludeSlot(global->gcSlot);
    }
    CollectorThread& c = Collector();
    if (c.thread) return true;
    c.stop.store(false, std::memory_order_release);
    c.thread = new Thread();
    if (!c.thread->Start(GC_ThreadMain, nullptr, "GC Thread", ThreadPriority_Normal))
    {
        delete c.thread;
        c.thread = nullptr;
        return false;
    }
    return true;
}

bool GC_ThreadRunning()
{
    return Collector().thread != nullptr;
}

void GC_RecycleFreed()
{
    WaitForThread();
    CollectorThread& c = Collector();
    TBObjectBase_PoolChain(c.freedShells);
    c.freedShells = nullptr;
    VariableCellPool::GiveChain(c.freedCells);
    c.freedCells = nullptr;
    c.queueCount = 0;
}

// ---- Shutdown -----------------------------------------------------------------------------

void GC_FreeAllObjects()
{
    if (!GC_Enabled) return;
    GC_RecycleFreed();
    // A dispose method may make new objects: go round until no script object is left.
    for (bool freedOne = true; freedOne;)
    {
        freedOne = false;
        for (int32_t slot = 0; slot < GC_SlotTable.capacity; ++slot)
        {
            TBObjectBase* object = GC_SlotTable.places[slot];
            if (!object || object->objectKind == OBJECT_KIND_INSTANCE) continue;
            if (object->gcSlot != slot) object->gcSlot = slot;
            TBObjectBase_Free(object, false);
            freedOne = true;
        }
    }
    AccessorPair_FreeShared();
    GlobalObject = nullptr;
}

void GC_Reset()
{
    GC_RecycleFreed();
    StopThread();
    // With the thread gone every posted piece of work is done.
    RestartCounters();
    for (int32_t g = 0; g < GC_GENERATION_COUNT; ++g)
    {
        GC_Generations[g].Reset();
        GC_Generations[g].generation = g;
    }
}

void GC_ResetState()
{
    WaitForThread();
    StopThread();
    AccessorPair_FreeShared();
    CollectorThread& c = Collector();
    // The emptied shells are deleted rather than pooled: the pool may be gone already.
    while (TBObjectBase* shell = c.freedShells)
    {
        c.freedShells = shell->poolNext;
        delete shell;
    }
    // So is the pool: its shells keep the marks of the counter that starts again at 0, and an
    // object made from one would count as marked, its children unseen, until the counter
    // passed that mark again.
    TBObjectBase_FreePool();
    VariableCellPool::GiveChain(c.freedCells);
    c.freedCells = nullptr;
    MemoryManager::Free(c.queue);
    c.queue = nullptr;
    c.queueCount = c.queueCapacity = 0;
    RestartCounters();
    MemoryManager::Free(GC_SlotTable.places);
    MemoryManager::Free(GC_SlotTable.generationFloors);
    GC_SlotTable = GCSlotTable{};
    for (int32_t g = 0; g < GC_GENERATION_COUNT; ++g)
    {
        GC_Generations[g].Reset();
        GC_Generations[g].set.Free();
        GC_Generations[g].work.Free();
        GC_Generations[g].generation = g;
    }
    MemoryManager::Free(s_marks.words);
    s_marks = MarkBits{};
    MemoryManager::Free(s_contexts.items);
    s_contexts = ContextStack{};
    std::fill(std::begin(s_scanners), std::end(s_scanners), nullptr);
    s_scannerCount = 0;
    s_unreachable = UnreachableWindow{};
    s_disposeCaller = DefaultDisposeCaller;
    ScriptHostInstances[0] = ScriptHostInstances[1] = nullptr;
    GC_Enabled = false;
    GC_MultithreadOn = true;
    GC_CollectionCounter = 0;
    GC_MarkGeneration = 0;
    GC_MarkedCount = 0;
}
