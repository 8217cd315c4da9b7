// Code_Object: script objects: variables by slot in pooled cells, named properties, pooling, marking.
#include "Files/Code/Code_Object.h"

#include <cstdlib>
#include <cstring>

#include "Files/Code/Code_GC.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Javascript/JS_Convert.h"
#include "Files/Javascript/JS_Function.h"
#include "Platform/MemoryManager.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// Under address sanitizer a free cell is off limits until Take or GiveChain unpoisons it, so a
// stale pointer into the pool is reported at the moment of use.
#define CELL_POISON(p) ASAN_POISON_MEMORY_REGION((p), sizeof(ScriptValue))
#define CELL_UNPOISON(p) ASAN_UNPOISON_MEMORY_REGION((p), sizeof(ScriptValue))
#else
#define CELL_POISON(p) ((void)(p))
#define CELL_UNPOISON(p) ((void)(p))
#endif

bool DisposeEnabled = false;

namespace
{
const char* const OBJECT_FILE = "Files\\Code\\Code_Object";

// ---- Variable cells -----------------------------------------------------------------------------

struct CellBlock
{
    CellBlock* next;
};

// Two sources of cells: the free list, and the uncarved tail of the newest block. fresh and
// freshLeft describe that one block only, so a new block may be added only once freshLeft is 0.
struct CellPoolState
{
    CellBlock* blocks = nullptr;
    ScriptValue* freeCells = nullptr; // freed cells, linked through their first word
    ScriptValue* fresh = nullptr;     // next never-used cell of the newest block
    int32_t freshLeft = 0;
    int64_t handedOut = 0;
    // Counts uncarved cells only, so reusing a freed cell leaves it unchanged.
    int64_t left = 0;
    int32_t blockCount = 0;
};
CellPoolState s_cells;

bool AddCellBlock()
{
    auto* raw = static_cast<unsigned char*>(std::malloc(VariableCellPool::BLOCK_BYTES));
    if (!raw)
    {
        OutOfMemoryHandler(VariableCellPool::BLOCK_BYTES);
        return false;
    }
    // Cells that were never used hold this fill and not zeros, so whoever takes one must set
    // payload, flags and kind before the cell is read or released.
    std::memset(raw, 0x78, VariableCellPool::BLOCK_BYTES);
    auto* block = reinterpret_cast<CellBlock*>(raw);
    block->next = s_cells.blocks;
    s_cells.blocks = block;
    // Rounds up to 16 bytes past the header. With 8-byte pointers and a block at 0x1000, 0x1008 +
    // 15 rounded down gives 0x1010; 65,535 cells of 16 bytes then end 1,048,576 bytes into the
    // block, inside its 1,048,600.
    auto first = (reinterpret_cast<uintptr_t>(raw) + sizeof(CellBlock) + 15) & ~static_cast<uintptr_t>(15);
    s_cells.fresh = reinterpret_cast<ScriptValue*>(first);
    s_cells.freshLeft = VariableCellPool::CELLS_PER_BLOCK;
    s_cells.left += VariableCellPool::CELLS_PER_BLOCK;
    ++s_cells.blockCount;
    return true;
}

// Overlays the link on the cell's own first word. Writing it destroys part of the stored value, so
// that value must have been released before.
ScriptValue*& FreeLink(ScriptValue* cell)
{
    return *reinterpret_cast<ScriptValue**>(cell);
}

// ---- The object free list -----------------------------------------------------------------------

TBObjectBase* s_objectPool = nullptr;
int32_t s_objectPoolCount = 0;
bool s_constructedOnce = false;

bool IsObjectValue(const ScriptValue* v)
{
    return (v->Is(ValueKind::Object) || v->Is(ValueKind::Accessor)) && v->obj;
}

// Writes the kind word alone; payload and flags stay as they are, which is zero for cells that
// ReserveSlots has just added.
void InitSlots(ScriptValue* slots, int32_t from, int32_t to, uint32_t kind)
{
    if (kind == VALUE_KIND_UNDEFINED) return;
    for (int32_t i = from; i < to; ++i)
        slots[i].kind = kind;
}

// Grows the slot array to count cells, the new part zeroed; false without memory.
bool ReserveSlots(TBObjectBase* object, int32_t count)
{
    size_t bytes = sizeof(ScriptValue) * static_cast<size_t>(count);
    void* block = object->slots ? MemoryManager::Realloc(object->slots, bytes, "Platform/MemoryManager", 74)
                                : MemoryManager::Alloc(bytes, "Platform/MemoryManager", 74, true);
    // The object's fields have not been touched yet, so the caller still sees the former array
    // pointer and capacity and decides what to do with them.
    if (!block) return false;
    auto* grown = static_cast<ScriptValue*>(block);
    // slotCapacity can be set while there is no array, since the constructor stores the count
    // there. With capacity 10 and null slots, keep must be 0 so that all ten new cells are zeroed.
    int32_t keep = object->slots ? object->slotCapacity : 0;
    if (keep < 0) keep = 0;
    if (count > keep) std::memset(grown + keep, 0, sizeof(ScriptValue) * static_cast<size_t>(count - keep));
    object->slots = grown;
    object->slotCapacity = count;
    return true;
}

// The pointers are nulled because a pooled object passes here when it is freed and again when it
// is finally deleted.
void ReleaseAux(TBObjectBase* object)
{
    MemoryManager::Free(object->auxBlock1);
    MemoryManager::Free(object->auxBlock2);
    object->auxBlock1 = nullptr;
    object->auxBlock2 = nullptr;
}

// Frees the entry table and the map itself but not the cells the entries point to; callers release
// those and hand them back first.
void FreeMap(VariableMap* map)
{
    if (!map) return;
    map->Free();
    MemoryManager::Free(map);
}

VariableMap* NewMap()
{
    auto* map =
        static_cast<VariableMap*>(MemoryManager::Alloc(sizeof(VariableMap), OBJECT_FILE, __LINE__, true));
    // The map lives in raw memory where no constructor has run, so Init has to come before any
    // other use.
    if (map) map->Init(VARIABLE_MAP_START);
    return map;
}

// Copies a value into a new variable cell as a property store does (strings and arrays
// gain a reference, objects pass the write barrier of the current context).
ScriptValue* NewCellCopy(const ScriptValue* value)
{
    ScriptValue* cell = VariableCellPool::Take();
    ScriptValue::CopyConstruct(cell, value);
    return cell;
}
} // namespace

// ---- VariableCellPool -----------------------------------------------------------------------------

ScriptValue* VariableCellPool::Take()
{
    ScriptValue* cell = s_cells.freeCells;
    if (cell)
    {
        // The link sits inside the poisoned cell, so the poison must come off before it is read.
        CELL_UNPOISON(cell);
        s_cells.freeCells = FreeLink(cell);
    }
    else
    {
        // A new block is requested only when the free list is empty and the newest block is used
        // up.
        if (s_cells.freshLeft == 0 && !AddCellBlock()) return nullptr;
        cell = s_cells.fresh++;
        --s_cells.freshLeft;
        --s_cells.left;
    }
    ++s_cells.handedOut;
    return cell;
}

// Takes the cell back without releasing its value, which is the caller's job. The cell given last
// is the next one taken, and handedOut is not lowered.
void VariableCellPool::Give(ScriptValue* cell)
{
    if (!cell) return;
    FreeLink(cell) = s_cells.freeCells;
    s_cells.freeCells = cell;
    // Poisoned last, because the link above has to be written while the cell is still accessible.
    CELL_POISON(cell);
}

void VariableCellPool::GiveChain(ScriptValue* first)
{
    while (ScriptValue* cell = first)
    {
        CELL_UNPOISON(cell);
        // The next link is read before Give overwrites it with the free list's head. A chain A, B,
        // C therefore ends up with C on top of the free list.
        first = FreeLink(cell);
        Give(cell);
    }
}

// Touches only the cell and the caller's chain head, none of the pool's shared state, which is
// what lets another thread use it. The head must start as null, since GiveChain stops there.
void VariableCellPool::Chain(ScriptValue** chain, ScriptValue* cell)
{
    FreeLink(cell) = *chain;
    *chain = cell;
    CELL_POISON(cell);
}

int64_t VariableCellPool::HandedOut()
{
    return s_cells.handedOut;
}
int64_t VariableCellPool::Left()
{
    return s_cells.left;
}
int32_t VariableCellPool::Blocks()
{
    return s_cells.blockCount;
}

// Clears the statistics only; blocks, free cells and the uncarved tail stay in use.
void VariableCellPool::ResetCounters()
{
    s_cells.handedOut = 0;
    s_cells.left = 0;
    s_cells.blockCount = 0;
}

void VariableCellPool::FreeAll()
{
    AccessorPair_FreeShared(); // the shared accessor pairs hold cells of these blocks
    for (CellBlock* block = s_cells.blocks; block;)
    {
        // Read before the block is freed, as the link is stored in the block itself.
        CellBlock* next = block->next;
#if defined(__SANITIZE_ADDRESS__)
        // Blocks go back to the system allocator, so no part of them may stay poisoned for their
        // next user.
        ASAN_UNPOISON_MEMORY_REGION(block, BLOCK_BYTES);
#endif
        std::free(block);
        block = next;
    }
    // Drops the free list and the fresh pointer, which led into the freed blocks; the next Take
    // starts with a new block.
    s_cells = CellPoolState{};
}

// ---- TBObjectBase ---------------------------------------------------------------------------------

TBObjectBase::TBObjectBase(int32_t count, uint32_t kind)
    : slotCount(count < 0 ? 0 : count), slotCapacity(count < 0 ? 0 : count),
      gcMarkStamp(GC_CollectionCounter), gcCreatedStamp(GC_CollectionCounter), defaultKind(kind)
{
    // Runs for the first object constructed in the process, so the cell counters leave out cells
    // taken before that.
    if (!s_constructedOnce)
    {
        s_constructedOnce = true;
        VariableCellPool::ResetCounters();
    }
}

TBObjectBase::~TBObjectBase()
{
    // Leaves the collector's table before any storage goes, so the table does not lead to a
    // half-destroyed object.
    GC_UnregisterObject(this);
    ReleaseVariables();
    prototype = nullptr;
    slotCount = 0;
    ReleaseAux(this);
}

// Empties both storages, the map and the slot array, and leaves their pointers null, so the object
// can be filled again as CopyPropertiesFrom does.
void TBObjectBase::ReleaseVariables()
{
    if (varMap)
    {
        for (int32_t i = 0; i < varMap->capacity; ++i)
        {
            VariableMap::Entry& e = varMap->entries[i];
            if (e.hash == 0) continue;
            // The value must be released while the cell is intact, because Give overwrites its
            // first word.
            ScriptValue_Release(e.value);
            VariableCellPool::Give(e.value);
        }
        FreeMap(varMap);
        varMap = nullptr;
    }
    if (slots)
    {
        for (int32_t i = 0; i < slotCount && i < slotCapacity; ++i)
            ScriptValue_Release(&slots[i]);
        MemoryManager::Free(slots);
        slots = nullptr;
    }
}

// With a slotCount of 10, slot 3 comes from the array, while slot 12 or a negative slot goes to
// the map. A map cell keeps its address when the map grows, since entries hold pointers; an array
// element moves when the array is reallocated.
ScriptValue* TBObjectBase::GetVariableRef(int32_t slot)
{
    if (slots && slot >= 0 && slot < slotCount) return &slots[slot];
    return FindOrAddMapVariable(this, slot);
}

ScriptValue* TBObjectBase::FindOrAddMapVariable(TBObjectBase* object, int32_t slot)
{
    if (!object->varMap)
    {
        object->varMap = NewMap();
        object->mapWord = 0;
    }
    if (VariableMap::Entry* e = object->varMap->FindEntry(slot)) return e->value;
    ScriptValue* cell = VariableCellPool::Take();
    // A cell that was never stored to still releases safely: no payload, no flags.
    cell->i64 = 0;
    cell->flags = 0;
    // A variable read before it was stored to takes on the object's default kind, so a lookup that
    // misses still yields a valid value.
    cell->kind = object->defaultKind;
    object->varMap->Insert(slot, cell);
    return cell;
}

// Looks at the map alone: a variable held in the slot array is not found here, and null means only
// that the map has no entry.
ScriptValue* TBObjectBase::GetVariableBySlot(int32_t slot)
{
    if (!varMap)
    {
        varMap = NewMap();
        mapWord = 0;
    }
    VariableMap::Entry* e = varMap->FindEntry(slot);
    return e ? e->value : nullptr;
}

ScriptValue* TBObjectBase::GetOrCreateVariableByName(const char* name)
{
    int32_t slot = Code_Variable_SlotForTarget(this, name);
    if (slot < 0) return nullptr;
    return GetVariableRef(slot);
}

// Does not add the name itself, but a name that already has a number gets a cell in this object
// through GetVariableRef if it had none. Use HasVariable to test without creating one.
ScriptValue* TBObjectBase::FindVariableByName(const char* name)
{
    int32_t slot = Code_Variable_FindSlot(this, name);
    if (slot < 0) return nullptr;
    return GetVariableRef(slot);
}

// Sees map variables only, and treats a cell whose kind is Unset as absent.
bool TBObjectBase::HasVariable(const char* name)
{
    if (!varMap) return false;
    int32_t slot = Code_Variable_FindSlot(this, name);
    if (slot < 0) return false;
    VariableMap::Entry* e = varMap->FindEntry(slot);
    return e && !e->value->Is(ValueKind::Unset);
}

// ---- Named properties ----------------------------------------------------------------------------

ScriptValue* TBObjectBase::PropertyCell(const char* name)
{
    // A non-extensible object gives null for existing names too, so the Add methods cannot
    // overwrite its properties either.
    if (!IsExtensible() || !name) return nullptr;
    ScriptValue* cell = GetOrCreateVariableByName(name);
    // The old value is released here, so the callers can write payload, kind and flags straight
    // over it.
    if (cell) ScriptValue_Release(cell);
    return cell;
}

void TBObjectBase::AddString(const char* name, const char* text, uint32_t propertyFlags)
{
    if (ScriptValue* cell = PropertyCell(name))
    {
        ScriptValue_MakeString(cell, text);
        cell->flags = propertyFlags & ~VALUE_FLAG_OWNED;
    }
}

// Bypasses PropertyCell so that Assign receives the cell with its old value still in place. If
// value pointed at this very cell, releasing it first would destroy the source.
void TBObjectBase::AddValue(const char* name, const ScriptValue* value, uint32_t propertyFlags)
{
    if (!IsExtensible() || !name) return;
    ScriptValue* cell = GetOrCreateVariableByName(name);
    if (!cell) return;
    // Names this object as the holder for the write barrier that Assign runs when the value is an
    // object.
    GC_PushContext(this);
    ScriptValue::Assign(cell, value);
    GC_PopContext();
    // Flags are set after Assign so that the requested ones stand, whatever the assignment left
    // there. Without the ownership bit the cell does not claim the object it refers to.
    cell->flags = propertyFlags & ~VALUE_FLAG_OWNED;
}

// Stored as a double, so integers beyond 2^53 may be rounded: 9007199254740993 becomes
// 9007199254740992.
void TBObjectBase::AddInt(const char* name, int64_t value, uint32_t propertyFlags)
{
    AddReal(name, static_cast<double>(value), propertyFlags);
}

void TBObjectBase::AddReal(const char* name, double value, uint32_t propertyFlags)
{
    if (ScriptValue* cell = PropertyCell(name))
    {
        ScriptValue_SetReal(cell, value);
        cell->flags = propertyFlags & ~VALUE_FLAG_OWNED;
    }
}

void TBObjectBase::AddObject(const char* name, TBObjectBase* object, uint32_t propertyFlags)
{
    if (ScriptValue* cell = PropertyCell(name))
    {
        cell->obj = object;
        cell->kind = static_cast<uint32_t>(ValueKind::Object);
        cell->flags = propertyFlags & ~VALUE_FLAG_OWNED;
        // Marking passes over objects older than the generation being collected, so a young object
        // held only by an old one would be missed. The barrier tells the collector about the new
        // reference.
        GC_WriteBarrier(this, object);
    }
}

// The collector does not follow Pointer values, so whatever this points to must be kept alive by
// other means.
void TBObjectBase::AddPtr(const char* name, void* pointer, uint32_t propertyFlags)
{
    if (ScriptValue* cell = PropertyCell(name))
    {
        cell->ptr = pointer;
        cell->kind = static_cast<uint32_t>(ValueKind::Pointer);
        cell->flags = propertyFlags & ~VALUE_FLAG_OWNED;
    }
}

void TBObjectBase::AddBool(const char* name, bool value, uint32_t propertyFlags)
{
    if (ScriptValue* cell = PropertyCell(name))
    {
        ScriptValue_SetBool(cell, value);
        cell->flags = propertyFlags & ~VALUE_FLAG_OWNED;
    }
}

// A source without a map leaves this object untouched. Otherwise all its variables go, the slot
// array included, and the source's slot values are not copied; later accesses to low slots then
// land in the map.
void TBObjectBase::CopyPropertiesFrom(const TBObjectBase* source)
{
    if (!source || source == this || !source->varMap) return;
    ReleaseVariables();
    varMap = NewMap();
    mapWord = 0;
    GC_PushContext(this);
    const VariableMap& from = *source->varMap;
    for (int32_t i = 0; i < from.capacity; ++i)
    {
        const VariableMap::Entry& e = from.entries[i];
        if (e.hash == 0) continue;
        ScriptValue* cell = NewCellCopy(e.value);
        cell->flags &= ~VALUE_FLAG_OWNED; // the source keeps any object it owns
        varMap->Insert(e.key, cell);
    }
    GC_PopContext();
}

// ---- Marking --------------------------------------------------------------------------------------

bool TBObjectBase::MarkSelf(uint32_t* bits, int32_t bitCount)
{
    // The stamp equals the counter once an object is marked. With the counter at 7, a stamp of 6
    // becomes 7 and returns true; a second visit returns false, which is what ends cycles. New
    // objects are built with the current counter and so count as marked already.
    if (gcMarkStamp >= GC_CollectionCounter) return false;
    gcMarkStamp = GC_CollectionCounter;
    ++GC_MarkedCount;
    objFlags &= ~OBJECT_FLAG_DISPOSED;
    // One bit per table slot, 32 to a word: slot 37 sets bit 5 of word 1. bitCount is in bits, and
    // with null bits the object is only stamped.
    if (bits && gcSlot >= 0 && gcSlot < bitCount) bits[gcSlot >> 5] |= 1u << (gcSlot & 31);
    return true;
}

namespace
{
// Queues a child for marking unless marking would pass it over when it comes off the stack:
// an object older than the generation being marked, or one marked in this run already. The
// same tests as GCMark's, made before the push, so that the objects of older generations
// that every instance refers to (its accessor properties, once promoted) cost no stack room.
inline void QueueForMarking(GCObjectList* work, TBObjectBase* child)
{
    if (child && child->gcGeneration <= GC_MarkGeneration && child->gcMarkStamp < GC_CollectionCounter)
        work->PushObject(child, true);
}

inline void QueueValueForMarking(GCObjectList* work, const ScriptValue* value)
{
    if (IsObjectValue(value)) QueueForMarking(work, value->obj);
}

// The marking stack, kept from one run to the next (one run per root object, thousands per
// collection); a run inside a run (none is known) takes a stack of its own.
GCObjectList s_markStack;
bool s_markStackInUse = false;
} // namespace

void TBObjectBase::QueueChildren(GCObjectList* work)
{
    QueueForMarking(work, prototype);
    QueueForMarking(work, scopeParent);
    if (varMap)
    {
        // In batches, each step over the whole batch before the next: the value cells, then
        // the objects they hold, are fetched from memory side by side rather than one miss
        // after the other (an instance holds a hundred accessor objects). The objects are
        // queued in entry order as before.
        constexpr int32_t BATCH = 32;
        const VariableMap::Entry* entries = varMap->entries;
        const int32_t capacity = varMap->capacity;
        const ScriptValue* cells[BATCH];
        TBObjectBase* children[BATCH];
        // The scan below advances i past empty entries, so a batch is 32 live cells and not 32
        // entries. A map with 100 live entries runs as 32, 32, 32 and 4.
        for (int32_t i = 0; i < capacity;)
        {
            // The entries of the next batches, ahead of the scan.
            for (int32_t ahead = i + 64; ahead < i + 128 && ahead < capacity; ahead += 4)
                __builtin_prefetch(&entries[ahead]);
            int32_t cellCount = 0;
            for (; i < capacity && cellCount < BATCH; ++i)
                if (entries[i].hash != 0)
                {
                    cells[cellCount++] = entries[i].value;
                    __builtin_prefetch(entries[i].value);
                }
            int32_t childCount = 0;
            for (int32_t c = 0; c < cellCount; ++c)
                if (IsObjectValue(cells[c]))
                {
                    // IsObjectValue has ruled out null, so the child can be dereferenced in the
                    // next step.
                    TBObjectBase* child = cells[c]->obj;
                    __builtin_prefetch(&child->gcGeneration);
                    children[childCount++] = child;
                }
            for (int32_t c = 0; c < childCount; ++c)
                QueueForMarking(work, children[c]);
        }
    }
    for (int32_t i = 0; slots && i < slotCount && i < slotCapacity; ++i)
        QueueValueForMarking(work, &slots[i]);
}

// Uses a work list where recursion would be simpler, so a long chain of objects, such as a linked
// list built by a script, cannot exhaust the call stack.
void TBObjectBase::GCMark(uint32_t* bits, int32_t bitCount)
{
    GCObjectList own;
    const bool shared = !s_markStackInUse;
    GCObjectList& work = shared ? s_markStack : own;
    if (shared) s_markStackInUse = true;
    // The shared stack keeps its storage between runs, so it is emptied here before use.
    work.Clear();
    // The object the run starts from is marked whatever its generation.
    if (MarkSelf(bits, bitCount)) QueueChildren(&work);
    while (work.count > 0)
    {
        TBObjectBase* object = work.objects[--work.count];
        // Older generations are not descended into; references from them to young objects are left
        // to the write barrier.
        if (object->gcGeneration > GC_MarkGeneration) continue;
        // An object reached by two paths can be on the stack twice; MarkSelf refuses the second,
        // so its children are queued once. QueueChildren is virtual, which is how a CScriptRef
        // adds its bound values.
        if (object->MarkSelf(bits, bitCount)) object->QueueChildren(&work);
    }
    if (shared)
        s_markStackInUse = false;
    else
        own.Free();
}

void GC_MarkValue(const ScriptValue* value, uint32_t* bits, int32_t bitCount)
{
    if (IsObjectValue(value)) value->obj->GCMark(bits, bitCount);
}

void GC_PushValueObject(const ScriptValue* value, GCObjectList* list)
{
    if (IsObjectValue(value)) list->PushObject(value->obj, true);
}

// ---- CScriptRef -----------------------------------------------------------------------------------

CScriptRef::CScriptRef(int32_t count, uint32_t kind) : TBObjectBase(count, kind)
{
    objectKind = OBJECT_KIND_SCRIPTREF;
    // The four bound values start as Unset so that marking and the destructor find valid, empty
    // values even if nothing is ever bound.
    ScriptValue_SetKind(&boundFirst, ValueKind::Unset);
    ScriptValue_SetKind(&boundSecond, ValueKind::Unset);
    ScriptValue_SetKind(&scope, ValueKind::Unset);
    ScriptValue_SetKind(&boundThis, ValueKind::Unset);
    GC_RegisterObject(this);
    // A negative gcSlot means the object has no place in the collector's table, and then there is
    // no slot to include in the generation's range.
    if (GC_Enabled && gcSlot >= 0) GC_Generations[gcGeneration].IncludeSlot(gcSlot);
}

CScriptRef::~CScriptRef()
{
    ScriptValue_Release(&boundFirst);
    ScriptValue_Release(&boundSecond);
    ScriptValue_Release(&scope);
    ScriptValue_Release(&boundThis);
}

// The bound values are neither in the map nor in the slot array, so the base method alone would
// miss them and their objects could be collected while still in use.
void CScriptRef::QueueChildren(GCObjectList* work)
{
    QueueValueForMarking(work, &boundFirst);
    QueueValueForMarking(work, &boundSecond);
    QueueValueForMarking(work, &scope);
    QueueValueForMarking(work, &boundThis);
    TBObjectBase::QueueChildren(work);
}

CScriptRef* ScriptValue_NewScriptRef(ScriptValue* value)
{
    // The instance count only sets slotCount. No slot array is allocated, so the variables of a
    // method value live in its map.
    auto* ref = new CScriptRef(Code_Variable_InstanceCount(), VALUE_KIND_UNSET);
    value->obj = ref;
    value->flags = 0;
    value->kind = static_cast<uint32_t>(ValueKind::Object);
    return ref;
}

// ---- Allocation, freeing and the object pool --------------------------------------------------------

TBObjectBase* TBObjectBase_Alloc(int32_t count, uint32_t kind, bool withSlots)
{
    if (count < 0) count = 0;
    TBObjectBase* object = s_objectPool;
    if (object)
    {
        s_objectPool = object->poolNext;
        --s_objectPoolCount;
        // Unlinked from the pool before use, since the same field links the object into a list
        // again when it is freed.
        object->poolNext = nullptr;
        // A slot array, when there is one, always covers the slot count.
        if (object->slots && object->slotCapacity < count && !ReserveSlots(object, count))
        {
            // Without memory to grow, the array is dropped altogether and the variables fall back
            // to the map.
            MemoryManager::Free(object->slots);
            object->slots = nullptr;
        }
        if (!object->slots && object->slotCapacity < count) object->slotCapacity = count;
        object->slotCount = count;
        object->defaultKind = kind;
        object->objectKind = OBJECT_KIND_PLAIN;
        object->objFlags |= OBJECT_FLAG_EXTENSIBLE; // a frozen object comes back extensible
        object->className = nullptr;
        object->scopeParent = nullptr;
        object->getOwnPropertyHook = nullptr;
        object->deletePropertyHook = nullptr;
        object->defineOwnPropertyHook = nullptr;
        if (object->slots) InitSlots(object->slots, 0, count, kind);
    }
    else
    {
        object = new TBObjectBase(count, kind);
    }
    // If the array cannot be allocated the object is still returned; GetVariableRef then serves
    // its slots from the map.
    if (withSlots && !object->slots && count > 0 && ReserveSlots(object, count))
        InitSlots(object->slots, 0, count, kind);
    GC_RegisterObject(object);
    // A pooled object starts over in the youngest generation, whatever it had reached in its
    // former life.
    object->gcGeneration = 0;
    object->gcCreatedStamp = GC_CollectionCounter;
    if (GC_Enabled && object->gcSlot >= 0) GC_Generations[0].IncludeSlot(object->gcSlot);
    return object;
}

void TBObjectBase_FindDisposeMethod(ScriptValue* out, TBObjectBase* object)
{
    ScriptValue_SetKind(out, ValueKind::Unset);
    if (!object || object->objectKind != OBJECT_KIND_PLAIN || object->slots ||
        (object->objFlags & OBJECT_FLAG_DISPOSED))
        return;
    // The lookup hands out the stored cell without a reference: a value that is no method is
    // dropped without a release, which would take the reference the object holds.
    JS_GetProperty(object, out, "dispose");
    // Unset is what the caller gets when there is no usable method, so that is the one kind it has
    // to test for.
    if (out->Is(ValueKind::Unset) || JS_IsCallable(out)) return;
    ScriptValue_SetKind(out, ValueKind::Unset);
}

namespace
{
void CallDispose(TBObjectBase* object)
{
    // Skips everything but plain objects without a slot array, the same restriction as in
    // TBObjectBase_FindDisposeMethod.
    if (!DisposeEnabled || object->objectKind != OBJECT_KIND_PLAIN || object->slots) return;
    // The method as the lookup hands it out (the stored cell, no reference taken): only the
    // call's result is released, never the object's own "dispose" value.
    ScriptValue method;
    ScriptValue_SetKind(&method, ValueKind::Unset);
    JS_GetProperty(object, &method, "dispose");
    if (!method.Is(ValueKind::Unset) && JS_IsCallable(&method))
    {
        ScriptValue result;
        ScriptValue_SetUndefined(&result);
        JS_CallValue(object, &result, &method, 0, nullptr);
        ScriptValue_Release(&result);
    }
}
} // namespace

void TBObjectBase_Free(TBObjectBase* object, bool)
{
    // Instances are left entirely alone, while method values are deleted because the pool hands
    // out plain objects only.
    if (!object || object->objectKind == OBJECT_KIND_INSTANCE) return;
    if (object->objectKind == OBJECT_KIND_SCRIPTREF)
    {
        GC_UnregisterObject(object);
        delete object;
        return;
    }
    GC_UnregisterObject(object);
    object->gcGeneration = 0;
    // Runs while the prototype and the properties are still there: the lookup may find the method
    // on the prototype, and the method may read the object.
    CallDispose(object);
    object->constructorRef = nullptr;
    object->prototype = nullptr;
    // A pooled object keeps an empty eight-entry map for the object it becomes next.
    TBObjectBase_FreeContents(object, true);
    // The shell goes on top of the pool, so TBObjectBase_Alloc reuses the object freed last.
    object->poolNext = s_objectPool;
    object->poolWord = nullptr;
    s_objectPool = object;
    ++s_objectPoolCount;
}

// Releases every value but keeps the object itself, ready for the pool. It does not unregister the
// object or call its dispose method; TBObjectBase_Free does both beforehand.
void TBObjectBase_FreeContents(TBObjectBase* object, bool keepMap, ScriptValue** cellChain)
{
    if (object->slots)
    {
        // Has to run before slotCount and slotCapacity are zeroed below, as they bound the loop.
        for (int32_t i = 0; i < object->slotCount && i < object->slotCapacity; ++i)
            ScriptValue_Release(&object->slots[i]);
        MemoryManager::Free(object->slots);
        object->slots = nullptr;
    }
    object->slotCapacity = 0;
    object->slotCount = 0;
    if (VariableMap* map = object->varMap)
    {
        for (int32_t i = 0; i < map->capacity; ++i)
        {
            VariableMap::Entry& e = map->entries[i];
            if (e.hash == 0) continue;
            ScriptValue_Release(e.value);
            if (cellChain)
                VariableCellPool::Chain(cellChain, e.value);
            else
                VariableCellPool::Give(e.value);
        }
        if (keepMap)
        {
            // The entries still point at cells already handed back, so they must be cleared or the
            // next owner of this map would share cells with the pool.
            map->ClearTo(VARIABLE_MAP_START);
        }
        else
        {
            FreeMap(map);
            object->varMap = nullptr;
        }
    }
    ReleaseAux(object);
    object->prototype = nullptr;
    object->scopeParent = nullptr;
}

void TBObjectBase_FreePool()
{
    while (TBObjectBase* object = s_objectPool)
    {
        // The head moves on before the delete, because the link is a field of the deleted object.
        // The destructor also frees the empty map a pooled object keeps.
        s_objectPool = object->poolNext;
        delete object;
    }
    s_objectPoolCount = 0;
}

// Only relinks and counts. The shells must already be emptied and out of the collector's table,
// because TBObjectBase_Alloc registers them anew.
void TBObjectBase_PoolChain(TBObjectBase* first)
{
    while (TBObjectBase* object = first)
    {
        first = object->poolNext;
        object->poolNext = s_objectPool;
        object->poolWord = nullptr;
        s_objectPool = object;
        ++s_objectPoolCount;
    }
}

int32_t TBObjectBase_PoolCount()
{
    return s_objectPoolCount;
}
