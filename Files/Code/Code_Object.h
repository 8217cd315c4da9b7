// Code_Object: script objects: the root classes, variables by slot in pooled cells, named
// properties, allocation and pooling, method values and marking.
#pragma once

#include <cstdint>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Platform/RobinHoodMap.h"

class TBObjectBase;
class CScript;
class CInstance;
struct GCObjectList;

// The object runtime's per-object hooks: the own-property lookup, the delete and the define
// (0 rejected, 1 done, 2 rejected and the caller throws).
using JSGetOwnPropertyHook = void (*)(TBObjectBase* object, ScriptValue* out, const char* name);
using JSDeletePropertyHook = void (*)(TBObjectBase* object, ScriptValue* out, const char* name, bool strict);
using JSDefineOwnPropertyHook = int (*)(TBObjectBase* object, const char* name, const ScriptValue* descriptor,
                                        bool throwFlag);

class CInstanceBase
{
  public:
    virtual ~CInstanceBase() = default;
    // The variable of that slot: the slot array's element when the object has one that
    // covers the slot, else the variable map's cell, created (with the object's default
    // kind) when absent. Never null.
    virtual ScriptValue* GetVariableRef(int32_t slot) = 0;
};

enum TBObjectKind : int32_t
{
    OBJECT_KIND_PLAIN = 0,
    OBJECT_KIND_INSTANCE = 1,
    OBJECT_KIND_ACCESSOR = 2,
    OBJECT_KIND_SCRIPTREF = 3,
};

constexpr uint32_t OBJECT_FLAG_EXTENSIBLE = 1; // named properties may be added
constexpr uint32_t OBJECT_FLAG_DISPOSED = 2;   // cleared by marking
constexpr uint32_t VALUE_KIND_UNSET = static_cast<uint32_t>(ValueKind::Unset);
constexpr uint32_t VALUE_KIND_UNDEFINED = static_cast<uint32_t>(ValueKind::Undefined);

// The hash of a variable map key: one multiplication. Never 0 (0 marks an empty entry).
inline uint32_t VariableMap_Hash(int32_t key)
{
    uint32_t h = (1u - static_cast<uint32_t>(key) * 1640531535u) & 0x7fffffffu;
    return h ? h : 0x7fffffffu;
}
// The variables of an object by slot: key = variable number, value = a pooled cell.
using VariableMap = RobinHoodMap<int32_t, ScriptValue*, &VariableMap_Hash>;
constexpr int32_t VARIABLE_MAP_START = 8;

// The 16-byte cells that variable maps point to: 1 MB blocks from the system allocator,
// carved into 65,535 cells, and a last-in first-out list of freed cells consulted first.
// Main thread only.
namespace VariableCellPool
{
constexpr size_t BLOCK_BYTES = 1048600;
constexpr int32_t CELLS_PER_BLOCK = 65535;

ScriptValue* Take();
void Give(ScriptValue* cell);
// Puts a chain of freed cells (linked through their first word, as Give links them) back
// on the free list; the collector's thread gathers cells this way for the main thread.
void GiveChain(ScriptValue* first);
// Links a freed cell into a chain of its own instead of the free list.
void Chain(ScriptValue** chain, ScriptValue* cell);
int64_t HandedOut(); // cells handed out since the counters were reset
int64_t Left();      // cells left in the blocks, free list not counted
int32_t Blocks();
void ResetCounters();
// Frees every block; only when no variable map holds a cell any more.
void FreeAll();
} // namespace VariableCellPool

// A script object with variable storage.
class TBObjectBase : public CInstanceBase
{
  public:
    TBObjectBase(int32_t slotCount, uint32_t defaultKind);
    ~TBObjectBase() override;
    TBObjectBase(const TBObjectBase&) = delete;
    TBObjectBase& operator=(const TBObjectBase&) = delete;

    ScriptValue* GetVariableRef(int32_t slot) override;
    // The variable of that slot, as GetVariableRef gives it (every subclass keeps that one
    // implementation), with the slot array and an existing map cell reached without a call.
    ScriptValue* GetVarRef(int32_t slot)
    {
        if (slots && static_cast<uint32_t>(slot) < static_cast<uint32_t>(slotCount)) return &slots[slot];
        if (varMap)
        {
            if (VariableMap::Entry* e = varMap->FindEntry(slot)) return e->value;
        }
        return FindOrAddMapVariable(this, slot);
    }

    static ScriptValue* FindOrAddMapVariable(TBObjectBase* object, int32_t slot);
    // The map's cell of the slot, or null; never creates a cell (an absent map is made empty).
    ScriptValue* GetVariableBySlot(int32_t slot);
    // Named variables: the name's variable number (added when new for the first).
    ScriptValue* GetOrCreateVariableByName(const char* name);
    ScriptValue* FindVariableByName(const char* name);
    bool HasVariable(const char* name);

    bool IsExtensible() const { return (objFlags & OBJECT_FLAG_EXTENSIBLE) != 0; }
    // Named properties; nothing happens unless the object is extensible. The property
    // flags go into the value's flags word (never the ownership bit).
    void AddString(const char* name, const char* text, uint32_t propertyFlags);
    void AddValue(const char* name, const ScriptValue* value, uint32_t propertyFlags);
    void AddInt(const char* name, int64_t value, uint32_t propertyFlags);
    void AddReal(const char* name, double value, uint32_t propertyFlags);
    void AddObject(const char* name, TBObjectBase* object, uint32_t propertyFlags);
    void AddPtr(const char* name, void* pointer, uint32_t propertyFlags);
    void AddBool(const char* name, bool value, uint32_t propertyFlags);

    // Replaces this object's map by copies of every variable of the source's map.
    void CopyPropertiesFrom(const TBObjectBase* source);

    // Marks this object and, through an explicit work stack, what it reaches: prototype,
    // map and slot values of kind object or accessor, a method value's bound values.
    void GCMark(uint32_t* bits, int32_t bitCount);

    // The number of live variables in the map (0 without one).
    int32_t MapCount() const { return varMap ? varMap->count : 0; }

    // Fields, in order.
    ScriptValue* slots = nullptr;
    TBObjectBase* poolNext = nullptr;
    void* poolWord = nullptr;
    TBObjectBase* prototype = nullptr;
    TBObjectBase* scopeParent = nullptr; // the next object of a scope chain (locals objects)
    void* auxBlock1 = nullptr; // memory-manager blocks the object runtime may attach
    void* auxBlock2 = nullptr;
    void* constructorRef = nullptr;
    void* reservedPointer = nullptr;
    // The object runtime's class name and hooks (null: none; lookups walk the prototypes).
    const char* className = nullptr;
    JSGetOwnPropertyHook getOwnPropertyHook = nullptr;
    JSDeletePropertyHook deletePropertyHook = nullptr;
    JSDefineOwnPropertyHook defineOwnPropertyHook = nullptr;
    intptr_t runtimeWords[2] = {0, 0};
    VariableMap* varMap = nullptr;
    int32_t slotCount = 0;
    uint32_t objFlags = OBJECT_FLAG_EXTENSIBLE;
    int32_t slotCapacity = 0;
    uint32_t printMark = 0; // print counter when last converted to text
    uint32_t gcMarkStamp = 0;
    int32_t gcGeneration = 0;
    uint32_t gcCreatedStamp = 0;
    int32_t gcSlot = -1;
    int32_t objectKind = OBJECT_KIND_PLAIN;
    uint32_t defaultKind = VALUE_KIND_UNSET;
    uint32_t mapWord = 0;

  protected:
    // Marks this object alone; true when it was not yet marked in this run.
    bool MarkSelf(uint32_t* bits, int32_t bitCount);
    virtual void QueueChildren(GCObjectList* work);

  private:
    ScriptValue* PropertyCell(const char* name);
    void ReleaseVariables();
};

// A method value: a script object bound to a function.
class CScriptRef : public TBObjectBase
{
  public:
    CScriptRef(int32_t slotCount, uint32_t defaultKind);
    ~CScriptRef() override;

    int32_t refWords[2] = {0, 0};
    ScriptValue boundFirst; // the collector follows object and accessor values
    ScriptValue boundSecond;
    int32_t refTail[3] = {0, 0, 0};
    // The function it calls: its id (built-in row, 100000 + script, 500000 + extension)
    // and, for a built-in, the native function. -1 and null when unbound.
    int32_t functionId = -1;
    BuiltinFunction nativeFunction = nullptr;
    // The object runtime's function fields: the script whose body runs (null for
    // built-ins), the scope its calls' locals hang from, the bound this, and the
    // instanceof and new hooks.
    CScript* script = nullptr;
    ScriptValue scope;
    ScriptValue boundThis;
    int (*hasInstanceHook)(CScriptRef* function, const ScriptValue* value) = nullptr;
    BuiltinFunction constructHook = nullptr;
    // A native accessor half: the built-in variable's getter and setter it runs on an
    // instance. Kept here, not in a script-visible property, so that no value a script
    // makes is ever called as code.
    bool (*nativeGetter)(CInstance* self, int32_t arrayIndex, ScriptValue* value) = nullptr;
    bool (*nativeSetter)(CInstance* self, int32_t arrayIndex, const ScriptValue* value) = nullptr;

  protected:
    void QueueChildren(GCObjectList* work) override;
};

// Lets TBObjectBase_Free and TBObjectBase_FindDisposeMethod call a "dispose" method.
extern bool DisposeEnabled;

TBObjectBase* TBObjectBase_Alloc(int32_t slotCount, uint32_t defaultKind, bool withSlots);
// Leaves the object table and pools the object (a method value is deleted). Instances
// are not pooled: they are left alone.
void TBObjectBase_Free(TBObjectBase* object, bool flag);
// With a cell chain, the map's cells go onto that chain (VariableCellPool::Chain) rather
// than the free list, so that another thread than the main one may free the contents.
void TBObjectBase_FreeContents(TBObjectBase* object, bool keepMap, ScriptValue** cellChain = nullptr);
// Puts a chain of emptied object shells (linked through poolNext) on the object free list.
void TBObjectBase_PoolChain(TBObjectBase* first);
void TBObjectBase_FindDisposeMethod(ScriptValue* out, TBObjectBase* object);
// Shutdown: deletes every pooled object.
void TBObjectBase_FreePool();
int32_t TBObjectBase_PoolCount();

void GC_MarkValue(const ScriptValue* value, uint32_t* bits, int32_t bitCount);
void GC_PushValueObject(const ScriptValue* value, GCObjectList* list);

// value becomes an object value holding a new method value (old contents not released).
CScriptRef* ScriptValue_NewScriptRef(ScriptValue* value);
