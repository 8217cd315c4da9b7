// JS_Object: script objects as the object runtime sees them: property lookup, put, define
// and delete with attributes, prototype chains, accessor pairs, the numbered internal slots,
// the property-name walk, and the UTF-16 form of a text.
#pragma once

#include <cstdint>
#include <vector>

#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Object.h"

struct ScriptValue;

// A record that a value owns through the owned-pointer flag (bit 3): releasing the value
// deletes it through this virtual destructor. It holds no variables.
class COwnedObject : public CInstanceBase
{
  public:
    ScriptValue* GetVariableRef(int32_t) override { return nullptr; }
};

// Property attribute bits of a cell's flags word.
constexpr uint32_t JS_PROP_ENUMERABLE = 1;
constexpr uint32_t JS_PROP_CONFIGURABLE = 2;
constexpr uint32_t JS_PROP_WRITABLE = 4;
constexpr uint32_t JS_PROP_OWNED = 8;
constexpr uint32_t JS_PROP_ALL = 7;

// Numbered internal slots: 0 holds a function's "prototype" object (an accessor pair's
// getter), 1 the element store of arrays and arguments objects (an accessor pair's setter).
// They live in the variable map under keys of their own, below every variable id, so that a
// named property whose id is 0 or 1 never shares their cell.
constexpr int32_t JS_SLOT_PROTOTYPE = 0;
constexpr int32_t JS_SLOT_ELEMENTS = 1;
constexpr int32_t JS_SLOT_GETTER = 0;
constexpr int32_t JS_SLOT_SETTER = 1;
inline int32_t JS_InternalSlotKey(int32_t slot)
{
    return -1 - slot;
}
inline bool JS_IsInternalSlotKey(int32_t key)
{
    return key < 0;
}
// The cell of numbered internal slot n (created unset when absent).
ScriptValue* JS_InternalSlot(TBObjectBase* object, int32_t slot);
// The cell when it exists, else null; never creates one.
ScriptValue* JS_FindInternalSlot(const TBObjectBase* object, int32_t slot);
// The object held in an internal slot (object or accessor value), else null.
TBObjectBase* JS_InternalSlotObject(const TBObjectBase* object, int32_t slot);
// Stores an object value in internal slot n with the flags (write barrier against object).
void JS_SetInternalSlotObject(TBObjectBase* object, int32_t slot, TBObjectBase* value, uint32_t flags,
                              uint32_t kind = static_cast<uint32_t>(ValueKind::Object));

// The well-known objects (null until the standard objects are built).
extern TBObjectBase* JS_ObjectPrototype;
extern TBObjectBase* JS_FunctionPrototype;
extern TBObjectBase* JS_ArrayPrototype;
extern TBObjectBase* JS_ErrorPrototype;
extern TBObjectBase* JS_EvalErrorPrototype;
extern TBObjectBase* JS_RangeErrorPrototype;
extern TBObjectBase* JS_ReferenceErrorPrototype;
extern TBObjectBase* JS_SyntaxErrorPrototype;
extern TBObjectBase* JS_TypeErrorPrototype;
extern TBObjectBase* JS_URIErrorPrototype;
extern TBObjectBase* JS_BooleanPrototype;
extern TBObjectBase* JS_NumberPrototype;
extern TBObjectBase* JS_StringPrototype;
extern TBObjectBase* JS_RegExpPrototype;
extern TBObjectBase* JS_DatePrototype;
extern TBObjectBase* JS_PnObject;
extern ScriptValue JS_ObjectConstructor; // undefined until the standard objects are built
// The global object's value properties that no assignment replaces ("undefined", "NaN",
// "Infinity"): their variable ids, -1 until the standard objects are built.
extern int32_t JS_FixedGlobalIds[3];
// Whether a store into the global object's cell of that id must leave it alone: the id is
// one of the fixed value properties and the cell is not writable.
bool JS_IsFixedGlobal(int32_t id, const ScriptValue* cell);
// Forgets those ids (the global object they belong to is going).
void JS_ForgetFixedGlobals();
// Clears every well-known pointer (the objects themselves are left to their owners).
void JS_ForgetStandardObjects();
// Back to the start: the well-known pointers cleared, the exception state emptied, the
// cached name ids forgotten.
void JS_Reset();

// A new plain object in value (old contents not released): prototype Object.prototype,
// extensible, class "Object", the default hooks.
TBObjectBase* JS_NewPlainObject(ScriptValue* value);
// Sets up an allocated object as a plain object (prototype, class, hooks, extensible).
void JS_InitPlainObject(TBObjectBase* object);
// Sets up an allocated object as the runtime's objects of a class are: the prototype given
// (null allowed), extensible, the class name given, the default hooks.
void JS_InitClassObject(TBObjectBase* object, const char* className, TBObjectBase* prototype);
// Gives object a prototype slot: a new object (prototype Object.prototype) whose "constructor"
// property is object itself, stored in the slot with the flags given.
void JS_SetConstructorHolder(TBObjectBase* object, uint32_t flags);
// An accessor pair (object kind 2, two slots) holding the getter and setter function
// objects (either may be null: that half is left unset).
TBObjectBase* JS_NewAccessorPair(TBObjectBase* getter, TBObjectBase* setter);
bool JS_IsAccessorPair(const ScriptValue* value);

// The variable id of a property name (registered when new), or of an existing name only.
int32_t JS_NameId(TBObjectBase* object, const char* name);
int32_t JS_FindNameId(TBObjectBase* object, const char* name);

// Property operations. Values handed out by lookups are bitwise copies of the stored cell
// that take no reference.
void JS_GetOwnProperty(TBObjectBase* object, ScriptValue* out, const char* name);
void JS_GetProperty(TBObjectBase* object, ScriptValue* out, const char* name);
void JS_GetPropertyValue(TBObjectBase* object, ScriptValue* out, const char* name);
// As JS_GetPropertyValue, but the value handed out holds a reference of its own whether it is
// a stored cell (copied) or a getter's result (the call's reference): the caller releases it.
// Unset stays unset when the property is absent.
void JS_GetPropertyValueHeld(TBObjectBase* object, ScriptValue* out, const char* name);
// The lowest index in [from, below) whose decimal name ("%u") names a property (a cell that
// is not unset) of an object on the prototype chain of object (object itself excluded), or
// below when there is none; from when an object of the chain looks its names up with a hook
// other than the default one, which may answer any name, or is the global object.
int64_t JS_LowestInheritedIndex(const TBObjectBase* object, int64_t from, int64_t below);
bool JS_CanPut(TBObjectBase* object, const char* name);
void JS_Put(TBObjectBase* object, const ScriptValue* value, const char* name, bool throwFlag);
// 0 rejected, 1 done, 2 rejected and the caller must throw.
int JS_DefineOwnProperty(TBObjectBase* object, const char* name, const ScriptValue* descriptor, bool throwFlag);
int JS_DefineOwnPropertyByValue(TBObjectBase* object, const ScriptValue* name, const ScriptValue* descriptor,
                                bool throwFlag);
void JS_DefaultGetOwnProperty(TBObjectBase* object, ScriptValue* out, const char* name);
int JS_DefaultDefineOwnProperty(TBObjectBase* object, const char* name, const ScriptValue* descriptor, bool throwFlag);
void JS_DefaultDelete(TBObjectBase* object, ScriptValue* out, const char* name, bool strict);
bool JS_IsDataValue(const ScriptValue* value);
bool JS_IsGenericValue(const ScriptValue* value);
bool JS_SameValue(const ScriptValue* a, const ScriptValue* b);

// The property-name walk of for-in and of the Object functions.
struct JS_PropertyIterator
{
    TBObjectBase* object = nullptr;
    int32_t phase = 2;
    int32_t counter = 0;
    int32_t filter = 1;
    uint8_t walkPrototypes = 0;
    uint8_t showInternal = 0;
    TBObjectBase* origin = nullptr;
    JS_PropertyIterator* child = nullptr;

    JS_PropertyIterator() = default;
    ~JS_PropertyIterator();
    JS_PropertyIterator(const JS_PropertyIterator&) = delete;
    JS_PropertyIterator& operator=(const JS_PropertyIterator&) = delete;

    void Init(TBObjectBase* of);
    void InitFiltered(TBObjectBase* of, int32_t mask);
    // The next name as a new string value (the caller releases it); false when done.
    bool Next(ScriptValue* outName);

  private:
    bool OwnStep(ScriptValue* name, ScriptValue* value);
};

// An own name as the walk below gives it: a named property's text in the name registry, or
// (name null) the decimal name of an element; with the number the cell was found under (the
// name's registry number, or the element's index) and the cell.
struct JS_OwnName
{
    const char* name;
    int32_t element;
    int32_t key;
    const ScriptValue* cell;
};
// Appends the names that JS_PropertyIterator::InitFiltered (object, 1) and Next give, in
// their order, without a string value per name: the enumerable named properties whose names
// do not begin with "[[" (three bytes or more), then the stored elements.
void JS_EnumerableOwnNames(const TBObjectBase* object, std::vector<JS_OwnName>* names);

// Registry numbers whose names were seen to look up to the same number again (objects other
// than the global object), so that a walk over many objects looks each name up once. Valid
// while no name is bound again (the loader), which no property read does.
class JS_NameLookupMemo
{
  public:
    JS_NameLookupMemo() { Forget(); }
    void Forget();
    bool Knows(int32_t key) const { return keys[Slot(key)] == key; }
    void Learn(int32_t key) { keys[Slot(key)] = key; }

  private:
    static constexpr int32_t SIZE = 256;
    static int32_t Slot(int32_t key) { return static_cast<int32_t>(static_cast<uint32_t>(key) % SIZE); }
    int32_t keys[SIZE];
};

// Reads the properties of the names that JS_EnumerableOwnNames just gave for an object, as
// JS_GetProperty (object, name) gives them: the walk's own cell where the object's lookup is
// known to reach that cell, else through JS_GetProperty itself.
class JS_EnumeratedReader
{
  public:
    JS_EnumeratedReader(TBObjectBase* object, JS_NameLookupMemo* memo);
    // name: the text of the walk's name.
    void Get(const JS_OwnName& own, const char* name, ScriptValue* out) const;

  private:
    TBObjectBase* object;
    JS_NameLookupMemo* memo;
    JSGetOwnPropertyHook hook;
    const TBObjectBase* store; // the element store of an Array that looks up its own elements
};

// The UTF-16 form of a text.
class C_UTF16String : public COwnedObject
{
  public:
    explicit C_UTF16String(const char* utf8);
    ~C_UTF16String() override;
    C_UTF16String(const C_UTF16String&) = delete;
    C_UTF16String& operator=(const C_UTF16String&) = delete;

    int32_t IndexOf(const C_UTF16String* search, int32_t from) const;
    // out becomes a new string of count units from start, in UTF-8 (old contents not released).
    void ToUtf8Range(ScriptValue* out, int32_t start, int32_t count) const;

    uint16_t* units = nullptr;
    int32_t length = 0;
};

// A text and a position in it, decoded code point by code point.
struct Utf8Cursor
{
    const char* text;
    int32_t position;

    uint32_t Next();
};
