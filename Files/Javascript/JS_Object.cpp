// JS_Object: property storage, lookup, put, define and delete, and the property-name walk.
#include "Files/Javascript/JS_Object.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Files/Code/Code_GC.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Javascript/JS_Array.h"
#include "Files/Javascript/JS_Convert.h"
#include "Files/Javascript/JS_Exception.h"
#include "Files/Javascript/JS_Function.h"
#include "Platform/MemoryManager.h"

TBObjectBase* JS_ObjectPrototype = nullptr;
TBObjectBase* JS_FunctionPrototype = nullptr;
TBObjectBase* JS_ArrayPrototype = nullptr;
TBObjectBase* JS_ErrorPrototype = nullptr;
TBObjectBase* JS_EvalErrorPrototype = nullptr;
TBObjectBase* JS_RangeErrorPrototype = nullptr;
TBObjectBase* JS_ReferenceErrorPrototype = nullptr;
TBObjectBase* JS_SyntaxErrorPrototype = nullptr;
TBObjectBase* JS_TypeErrorPrototype = nullptr;
TBObjectBase* JS_URIErrorPrototype = nullptr;
TBObjectBase* JS_BooleanPrototype = nullptr;
TBObjectBase* JS_NumberPrototype = nullptr;
TBObjectBase* JS_StringPrototype = nullptr;
TBObjectBase* JS_RegExpPrototype = nullptr;
TBObjectBase* JS_DatePrototype = nullptr;
TBObjectBase* JS_PnObject = nullptr;
ScriptValue JS_ObjectConstructor = {{0}, 0, VALUE_KIND_UNDEFINED};
int32_t JS_FixedGlobalIds[3] = {-1, -1, -1};

void JS_ForgetStandardObjects()
{
    for (TBObjectBase** p : {&JS_ObjectPrototype, &JS_FunctionPrototype, &JS_ArrayPrototype, &JS_ErrorPrototype,
                             &JS_EvalErrorPrototype, &JS_RangeErrorPrototype, &JS_ReferenceErrorPrototype,
                             &JS_SyntaxErrorPrototype, &JS_TypeErrorPrototype, &JS_URIErrorPrototype,
                             &JS_BooleanPrototype, &JS_NumberPrototype, &JS_StringPrototype, &JS_RegExpPrototype,
                             &JS_DatePrototype, &JS_PnObject})
        *p = nullptr;
    ScriptValue_SetUndefined(&JS_ObjectConstructor);
    JS_ForgetFixedGlobals();
}

void JS_ForgetFixedGlobals()
{
    for (int32_t& id : JS_FixedGlobalIds)
        id = -1;
}

bool JS_IsFixedGlobal(int32_t id, const ScriptValue* cell)
{
    if (id < 0 || !cell || (cell->flags & JS_PROP_WRITABLE)) return false;
    for (int32_t fixed : JS_FixedGlobalIds)
        if (fixed == id) return true;
    return false;
}

namespace
{
constexpr int MAX_CHAIN = 1024; // prototype chains longer than this are treated as ended

bool IsUnsetValue(const ScriptValue* v)
{
    return v->kind == VALUE_KIND_UNSET;
}

bool IsUndefinedOrUnset(const ScriptValue* v)
{
    return v->kind == VALUE_KIND_UNSET || v->kind == VALUE_KIND_UNDEFINED;
}

// The existing cell of a variable id (the slot array's, when it covers the id), or null.
ScriptValue* FindCell(const TBObjectBase* object, int32_t id)
{
    if (object->slots && id >= 0 && id < object->slotCount && id < object->slotCapacity) return &object->slots[id];
    if (!object->varMap) return nullptr;
    VariableMap::Entry* e = object->varMap->FindEntry(id);
    return e ? e->value : nullptr;
}

// The cell of an id, created unset when missing.
ScriptValue* TakeCell(TBObjectBase* object, int32_t id)
{
    if (ScriptValue* cell = FindCell(object, id)) return cell;
    uint32_t saved = object->defaultKind;
    object->defaultKind = VALUE_KIND_UNSET;
    ScriptValue* cell = TBObjectBase::FindOrAddMapVariable(object, id);
    object->defaultKind = saved;
    return cell;
}

JSGetOwnPropertyHook FindGetHook(TBObjectBase* object)
{
    for (int d = 0; object && d < MAX_CHAIN; object = object->prototype, ++d)
        if (object->getOwnPropertyHook) return object->getOwnPropertyHook;
    return nullptr;
}

JSDefineOwnPropertyHook FindDefineHook(TBObjectBase* object)
{
    for (int d = 0; object && d < MAX_CHAIN; object = object->prototype, ++d)
        if (object->defineOwnPropertyHook) return object->defineOwnPropertyHook;
    return nullptr;
}

// Copies a value into a cell as a property store does, flags word from the descriptor;
// an owned pointer never gains a second owner. The value may be a bitwise copy of the cell
// itself (seal and freeze store each property's own value back): then only the flags change,
// since releasing the cell first would free the very text or record being stored. Any other
// value is stored before the old contents are released, as an assignment does, so that a
// value held inside those contents is read before they go.
void StoreCell(TBObjectBase* object, ScriptValue* cell, const ScriptValue* value, uint32_t flags)
{
    uint32_t owned = 0;
    if (cell->kind == value->kind && cell->i64 == value->i64)
        owned = cell->flags & JS_PROP_OWNED; // the one owner stays the owner
    else
    {
        GC_PushContext(object);
        ScriptValue::Assign(cell, value);
        GC_PopContext();
    }
    cell->flags = (flags & ~JS_PROP_OWNED) | owned;
}

bool IsDigits(const char* name)
{
    if (!name) return false;
    for (const char* p = name; *p; ++p)
        if (*p < '0' || *p > '9') return false;
    return true;
}

bool IsElementClass(const TBObjectBase* object)
{
    return object->className &&
           (std::strcmp(object->className, "Array") == 0 || std::strcmp(object->className, "Arguments") == 0);
}

bool IsArrayClass(const TBObjectBase* object)
{
    return object->className && std::strcmp(object->className, "Array") == 0;
}

const char* NameOfKey(const TBObjectBase* object, int32_t key)
{
    const bool global = object == GlobalObject;
    return Code_Variable_GetName(nullptr, global ? VARIABLE_SCOPE_GLOBAL : VARIABLE_SCOPE_INSTANCE,
                                 VARIABLE_SLOT_GAME_BASE + key);
}
} // namespace

// ---- Internal slots -------------------------------------------------------------------------------

ScriptValue* JS_InternalSlot(TBObjectBase* object, int32_t slot)
{
    return TakeCell(object, JS_InternalSlotKey(slot));
}

ScriptValue* JS_FindInternalSlot(const TBObjectBase* object, int32_t slot)
{
    return object ? FindCell(object, JS_InternalSlotKey(slot)) : nullptr;
}

TBObjectBase* JS_InternalSlotObject(const TBObjectBase* object, int32_t slot)
{
    const ScriptValue* v = JS_FindInternalSlot(object, slot);
    if (!v || !(v->Is(ValueKind::Object) || v->Is(ValueKind::Accessor))) return nullptr;
    return v->obj;
}

void JS_SetInternalSlotObject(TBObjectBase* object, int32_t slot, TBObjectBase* value, uint32_t flags, uint32_t kind)
{
    ScriptValue* cell = JS_InternalSlot(object, slot);
    ScriptValue_Release(cell);
    cell->obj = value;
    cell->flags = flags;
    cell->kind = kind;
    GC_WriteBarrier(object, value);
}

// ---- Objects --------------------------------------------------------------------------------------

void JS_InitClassObject(TBObjectBase* object, const char* className, TBObjectBase* prototype)
{
    object->prototype = prototype;
    GC_WriteBarrier(object, prototype);
    object->objFlags |= OBJECT_FLAG_EXTENSIBLE;
    object->className = className;
    object->getOwnPropertyHook = JS_DefaultGetOwnProperty;
    object->deletePropertyHook = JS_DefaultDelete;
    object->defineOwnPropertyHook = JS_DefaultDefineOwnProperty;
}

void JS_InitPlainObject(TBObjectBase* object)
{
    JS_InitClassObject(object, "Object", JS_ObjectPrototype);
}

void JS_SetConstructorHolder(TBObjectBase* object, uint32_t flags)
{
    TBObjectBase* holder = TBObjectBase_Alloc(0, VALUE_KIND_UNSET, false);
    holder->prototype = JS_ObjectPrototype;
    GC_WriteBarrier(holder, JS_ObjectPrototype);
    holder->AddObject("constructor", object, 6);
    JS_SetInternalSlotObject(object, JS_SLOT_PROTOTYPE, holder, flags);
}

TBObjectBase* JS_NewPlainObject(ScriptValue* value)
{
    TBObjectBase* object = ScriptValue_NewObject(value);
    JS_InitPlainObject(object);
    return object;
}

TBObjectBase* JS_NewAccessorPair(TBObjectBase* getter, TBObjectBase* setter)
{
    TBObjectBase* pair = TBObjectBase_Alloc(2, VALUE_KIND_UNSET, false);
    pair->objectKind = OBJECT_KIND_ACCESSOR;
    const uint32_t accessor = static_cast<uint32_t>(ValueKind::Accessor);
    if (getter) JS_SetInternalSlotObject(pair, JS_SLOT_GETTER, getter, 0, accessor);
    if (setter) JS_SetInternalSlotObject(pair, JS_SLOT_SETTER, setter, 0, accessor);
    return pair;
}

bool JS_IsAccessorPair(const ScriptValue* value)
{
    return value->Is(ValueKind::Object) && value->obj && value->obj->objectKind == OBJECT_KIND_ACCESSOR;
}

int32_t JS_NameId(TBObjectBase* object, const char* name)
{
    return Code_Variable_SlotForTarget(object, name ? name : "");
}

int32_t JS_FindNameId(TBObjectBase* object, const char* name)
{
    return Code_Variable_FindSlot(object, name ? name : "");
}

// ---- Lookups ---------------------------------------------------------------------------------------

void JS_DefaultGetOwnProperty(TBObjectBase* object, ScriptValue* out, const char* name)
{
    ScriptValue_InitUnset(out);
    if (!object->varMap && !object->slots) return;
    const int32_t id = JS_NameId(object, name);
    if (id < 0) return;
    if (const ScriptValue* cell = FindCell(object, id)) *out = *cell;
}

void JS_GetOwnProperty(TBObjectBase* object, ScriptValue* out, const char* name)
{
    ScriptValue_InitUnset(out);
    if (!object) return;
    if (JSGetOwnPropertyHook hook = FindGetHook(object)) hook(object, out, name);
}

void JS_GetProperty(TBObjectBase* object, ScriptValue* out, const char* name)
{
    ScriptValue_InitUnset(out);
    for (int d = 0; object && d < MAX_CHAIN; object = object->prototype, ++d)
    {
        JS_GetOwnProperty(object, out, name);
        if (!IsUnsetValue(out)) return;
    }
}

void JS_GetPropertyValue(TBObjectBase* object, ScriptValue* out, const char* name)
{
    JS_GetProperty(object, out, name);
    if (IsUndefinedOrUnset(out) || !JS_IsAccessorPair(out)) return;
    ScriptValue pair = *out;
    const ScriptValue* getter = JS_FindInternalSlot(pair.obj, JS_SLOT_GETTER);
    if (getter && !IsUndefinedOrUnset(getter))
    {
        ScriptValue result;
        ScriptValue_SetUndefined(&result);
        JS_CallGetter(object, &result, &pair);
        *out = result;
        return;
    }
    ScriptValue_SetUndefined(out);
}

void JS_GetPropertyValueHeld(TBObjectBase* object, ScriptValue* out, const char* name)
{
    JS_GetProperty(object, out, name);
    if (out->kind == VALUE_KIND_UNSET) return;
    if (!JS_IsAccessorPair(out))
    {
        const ScriptValue cell = *out;
        ScriptValue::CopyConstruct(out, &cell);
        return;
    }
    const ScriptValue pair = *out;
    ScriptValue_SetUndefined(out);
    const ScriptValue* getter = JS_FindInternalSlot(pair.obj, JS_SLOT_GETTER);
    if (getter && !IsUndefinedOrUnset(getter)) JS_CallGetter(object, out, &pair);
}

namespace
{
// The index that a name is the decimal text of, as "%u" writes an index (no sign, no leading
// zero, below 2^32).
bool DecimalIndexName(const char* name, int64_t* index)
{
    if (!name || !*name || (name[0] == '0' && name[1])) return false;
    int64_t value = 0;
    for (const char* p = name; *p; ++p)
    {
        if (*p < '0' || *p > '9') return false;
        value = value * 10 + (*p - '0');
        if (value > 0xFFFFFFFFll) return false;
    }
    *index = value;
    return true;
}
} // namespace

int64_t JS_LowestInheritedIndex(const TBObjectBase* object, int64_t from, int64_t below)
{
    int64_t lowest = below;
    int d = 1;
    for (TBObjectBase* p = object ? object->prototype : nullptr; p && d < MAX_CHAIN; p = p->prototype, ++d)
    {
        const JSGetOwnPropertyHook hook = FindGetHook(p);
        if (!hook) continue; // its lookups find nothing
        // The global object's cells may be keyed by the global names: it is not walked either.
        if (hook != JS_DefaultGetOwnProperty || p == GlobalObject) return from;
        const auto consider = [&](int32_t key, const ScriptValue* cell)
        {
            int64_t index = 0;
            if (!IsUnsetValue(cell) && DecimalIndexName(NameOfKey(p, key), &index) && index >= from &&
                index < lowest)
                lowest = index;
        };
        // The cells a lookup reaches: the slot array's for the ids it covers, the map's for the others.
        const int32_t covered = p->slots ? std::min(p->slotCount, p->slotCapacity) : 0;
        for (int32_t id = 0; id < covered; ++id)
            consider(id, &p->slots[id]);
        if (const VariableMap* map = p->varMap)
            for (int32_t at = 0; at < map->capacity; ++at)
            {
                const VariableMap::Entry& e = map->entries[at];
                if (e.hash != 0 && !JS_IsInternalSlotKey(e.key) && e.key >= covered) consider(e.key, e.value);
            }
    }
    return lowest;
}

namespace
{
// Whether an own lookup's undefined is a property the object really holds and has made
// read-only (the global "undefined" is one). Hooks answer undefined for names they do not
// hold (an index past an Array's or a String's end) and such a name has no cell of the
// object's own; an object whose cells start undefined makes them by reading, so there a
// flags word of 0 says nothing.
bool IsHeldReadOnlyUndefined(TBObjectBase* object, const char* name, const ScriptValue* own)
{
    if (!own->Is(ValueKind::Undefined) || (own->flags & JS_PROP_WRITABLE)) return false;
    if (object->defaultKind == VALUE_KIND_UNDEFINED) return false;
    const int32_t id = JS_FindNameId(object, name);
    const ScriptValue* cell = id >= 0 ? FindCell(object, id) : nullptr;
    return cell && cell->Is(ValueKind::Undefined) && !(cell->flags & JS_PROP_WRITABLE);
}
} // namespace

bool JS_CanPut(TBObjectBase* object, const char* name)
{
    ScriptValue own;
    JS_GetOwnProperty(object, &own, name);
    // An own undefined counts as absent unless the object holds it read-only: a data
    // property that is not writable refuses the put whatever its value.
    if (IsUndefinedOrUnset(&own) && !IsHeldReadOnlyUndefined(object, name, &own))
    {
        if (!object->prototype) return object->IsExtensible();
        ScriptValue inherited;
        JS_GetProperty(object, &inherited, name);
        if (IsUndefinedOrUnset(&inherited) || JS_IsAccessorPair(&inherited)) return object->IsExtensible();
        return (inherited.flags & JS_PROP_WRITABLE) != 0;
    }
    if (JS_IsAccessorPair(&own))
    {
        const ScriptValue* setter = JS_FindInternalSlot(own.obj, JS_SLOT_SETTER);
        return setter && !IsUndefinedOrUnset(setter);
    }
    return (own.flags & JS_PROP_WRITABLE) != 0;
}

void JS_Put(TBObjectBase* object, const ScriptValue* value, const char* name, bool throwFlag)
{
    if (!object) return;
    if (!JS_CanPut(object, name))
    {
        if (throwFlag) JS_ThrowTypeError("NoMessage");
        return;
    }
    ScriptValue own;
    JS_GetOwnProperty(object, &own, name);
    if (IsUnsetValue(&own) || JS_IsAccessorPair(&own))
    {
        ScriptValue found;
        JS_GetProperty(object, &found, name);
        if (JS_IsAccessorPair(&found))
        {
            JS_CallSetter(object, value, &found);
            return;
        }
        ScriptValue descriptor = *value;
        descriptor.flags = JS_PROP_ALL;
        if (IsArrayClass(object))
            JS_PutIndexAware(object, name, &descriptor);
        else if (JS_DefineOwnProperty(object, name, &descriptor, throwFlag) == 2)
            JS_ThrowTypeError("NoMessage"); // a refused define asks its caller to throw
        return;
    }
    ScriptValue descriptor = *value;
    descriptor.flags = own.flags;
    if (object->className && std::strcmp(object->className, "Arguments") == 0)
    {
        JS_Arguments_Put(object, &descriptor, name);
        return;
    }
    if (IsArrayClass(object))
    {
        JS_PutIndexAware(object, name, &descriptor);
        return;
    }
    if (JS_DefineOwnProperty(object, name, &descriptor, throwFlag) == 2) JS_ThrowTypeError("NoMessage");
}

// ---- Define and delete -------------------------------------------------------------------------------

int JS_DefineOwnProperty(TBObjectBase* object, const char* name, const ScriptValue* descriptor, bool throwFlag)
{
    if (!object) return throwFlag ? 2 : 0;
    if (JSDefineOwnPropertyHook hook = FindDefineHook(object)) return hook(object, name, descriptor, throwFlag);
    return JS_DefaultDefineOwnProperty(object, name, descriptor, throwFlag);
}

int JS_DefineOwnPropertyByValue(TBObjectBase* object, const ScriptValue* name, const ScriptValue* descriptor,
                                bool throwFlag)
{
    const char* text = ScriptValue_GetStringText(name);
    return JS_DefineOwnProperty(object, text ? text : "", descriptor, throwFlag);
}

bool JS_IsDataValue(const ScriptValue* value)
{
    return !IsUnsetValue(value) && !JS_IsAccessorPair(value);
}

bool JS_IsGenericValue(const ScriptValue* value)
{
    return IsUnsetValue(value);
}

bool JS_SameValue(const ScriptValue* a, const ScriptValue* b)
{
    if (a->Kind() != b->Kind()) return false;
    switch (a->Kind())
    {
    case ValueKind::Real:
    case ValueKind::Int32:
    case ValueKind::Int64:
        return a->real == b->real;
    case ValueKind::Bool:
        return (a->real != 0.0) == (b->real != 0.0);
    case ValueKind::String:
    {
        const char* x = ScriptValue_GetStringText(a);
        const char* y = ScriptValue_GetStringText(b);
        return std::strcmp(x ? x : "", y ? y : "") == 0;
    }
    case ValueKind::Undefined:
    case ValueKind::Null:
        return true;
    case ValueKind::Object:
        return a->obj == b->obj;
    default:
        return false;
    }
}

int JS_DefaultDefineOwnProperty(TBObjectBase* object, const char* name, const ScriptValue* descriptor, bool throwFlag)
{
    const int reject = throwFlag ? 2 : 0;
    GC_PushContext(object);
    struct PopOnExit
    {
        ~PopOnExit() { GC_PopContext(); }
    } pop;
    ScriptValue current;
    JS_GetOwnProperty(object, &current, name);
    if (IsUndefinedOrUnset(&current))
    {
        if (!object->IsExtensible()) return reject;
        const int32_t id = JS_NameId(object, name);
        if (id < 0) return reject;
        StoreCell(object, TakeCell(object, id), descriptor, descriptor->flags);
        return 1;
    }
    if (IsUnsetValue(descriptor)) return 1;
    if (JS_SameValue(&current, descriptor) && current.flags == descriptor->flags) return 1;
    const bool configurable = (current.flags & JS_PROP_CONFIGURABLE) != 0;
    if (!configurable)
    {
        if (descriptor->flags & JS_PROP_CONFIGURABLE) return reject;
        if ((descriptor->flags & JS_PROP_ENUMERABLE) && !(current.flags & JS_PROP_ENUMERABLE)) return reject;
    }
    uint32_t flags = descriptor->flags;
    if (!JS_IsGenericValue(descriptor))
    {
        const bool descriptorData = JS_IsDataValue(descriptor), currentData = JS_IsDataValue(&current);
        if (descriptorData != currentData)
        {
            if (!configurable) return reject;
            flags &= current.flags | ~3u;
        }
        else if (descriptorData)
        {
            if (!configurable && !(current.flags & JS_PROP_WRITABLE))
                if ((descriptor->flags & JS_PROP_WRITABLE) || !JS_SameValue(&current, descriptor)) return reject;
        }
        // Both accessors: the new pair replaces the old one (a redefinition is no error).
    }
    const int32_t id = JS_FindNameId(object, name);
    if (id < 0)
    {
        object->AddValue(name, descriptor, flags);
        return 1;
    }
    StoreCell(object, TakeCell(object, id), descriptor, flags);
    return 1;
}

void JS_DefaultDelete(TBObjectBase* object, ScriptValue* out, const char* name, bool strict)
{
    ScriptValue_SetBool(out, true);
    if (name && *name && IsDigits(name) && IsElementClass(object))
    {
        TBObjectBase* store = JS_InternalSlotObject(object, JS_SLOT_ELEMENTS);
        // The name's decimal value, leading zeros and all; a value past every count stops at
        // the largest count, which no index reaches.
        int64_t index = 0;
        JS_IndexOfDigitsName(name, INT32_MAX, &index);
        if (store && index < store->slotCount)
        {
            // Past an Array's slot array an index the store holds no cell for is a hole: there
            // is nothing to delete, and a cell made for it would be named as an element.
            if (IsArrayClass(object) && !FindCell(store, static_cast<int32_t>(index))) return;
            ScriptValue* element = TakeCell(store, static_cast<int32_t>(index));
            ScriptValue_Release(element);
            ScriptValue_SetUndefined(element);
            return;
        }
        ScriptValue_SetBool(out, false);
        return;
    }
    const int32_t id = JS_FindNameId(object, name);
    ScriptValue* cell = id >= 0 ? FindCell(object, id) : nullptr;
    if (!cell || IsUnsetValue(cell)) return;
    if (!(cell->flags & JS_PROP_CONFIGURABLE))
    {
        ScriptValue_SetBool(out, false);
        if (strict) JS_ThrowTypeError("Trying to delete a non-configurable variable in a strict mode script.");
        return;
    }
    ScriptValue_Release(cell);
    ScriptValue_InitUnset(cell);
}

// ---- Enumeration ------------------------------------------------------------------------------------

JS_PropertyIterator::~JS_PropertyIterator()
{
    delete child;
}

void JS_PropertyIterator::Init(TBObjectBase* of)
{
    InitFiltered(of, 1);
}

void JS_PropertyIterator::InitFiltered(TBObjectBase* of, int32_t mask)
{
    object = of;
    filter = mask;
    walkPrototypes = 0;
    showInternal = 0;
    origin = nullptr;
    delete child;
    child = nullptr;
    counter = 0;
    // Objects made with no declared slots still hold named properties in their map: only
    // a missing map ends the walk at once.
    phase = of && of->varMap ? 0 : 2;
}

bool JS_PropertyIterator::OwnStep(ScriptValue* name, ScriptValue* value)
{
    if (phase == 0)
    {
        const VariableMap* map = object->varMap;
        while (map && counter < map->capacity)
        {
            const VariableMap::Entry& e = map->entries[counter++];
            if (e.hash == 0 || JS_IsInternalSlotKey(e.key)) continue;
            ScriptValue_MakeString(name, NameOfKey(object, e.key));
            *value = *e.value;
            return true;
        }
        phase = 1;
        counter = 0;
    }
    if (phase == 1)
    {
        TBObjectBase* store = JS_InternalSlotObject(object, JS_SLOT_ELEMENTS);
        if (store && counter < store->slotCount && IsArrayClass(object) &&
            counter >= (store->slots ? store->slotCapacity : 0))
        {
            // Past an Array's slot array an index has a cell only where the store's map holds
            // one; every index between is a hole, which the walk skips. It goes on at the
            // lowest such index instead of naming each of a huge length of holes.
            int32_t next = store->slotCount;
            if (const VariableMap* map = store->varMap)
                for (int32_t at = 0; at < map->capacity; ++at)
                {
                    const VariableMap::Entry& e = map->entries[at];
                    if (e.hash != 0 && e.key >= counter && e.key < next) next = e.key;
                }
            counter = next;
        }
        if (store && store->slotCount > 0)
        {
            if (counter < store->slotCount)
            {
                char text[16];
                std::snprintf(text, sizeof text, "%d", counter);
                ScriptValue_MakeString(name, text);
                const ScriptValue* element = FindCell(store, counter);
                if (element)
                {
                    *value = *element;
                    value->flags |= JS_PROP_ENUMERABLE; // elements are enumerated by index
                }
                else if (IsArrayClass(object))
                    ScriptValue_InitUnset(value); // a hole without storage
                else
                    ScriptValue_SetUndefined(value);
                ++counter;
                return true;
            }
        }
        phase = 2;
    }
    return false;
}

bool JS_PropertyIterator::Next(ScriptValue* outName)
{
    ScriptValue name, value;
    while (object && OwnStep(&name, &value))
    {
        const char* text = ScriptValue_GetStringText(&name);
        const size_t length = text ? std::strlen(text) : 0;
        bool skip = (!showInternal && length > 2 && text[0] == '[' && text[1] == '[') ||
                    ((filter & 1) && !(filter & static_cast<int32_t>(value.flags))) || IsUnsetValue(&value);
        if (!skip && origin)
        {
            ScriptValue near, here;
            JS_GetProperty(origin, &near, text);
            JS_GetProperty(object, &here, text);
            skip = near.kind != here.kind || near.i64 != here.i64;
        }
        if (!skip)
        {
            *outName = name;
            return true;
        }
        ScriptValue_Release(&name);
    }
    if (!walkPrototypes || !object) return false;
    if (!child)
    {
        if (!object->prototype) return false;
        child = new JS_PropertyIterator();
        child->InitFiltered(object->prototype, filter);
        child->walkPrototypes = 1;
        child->origin = origin ? origin : object;
    }
    if (child->Next(outName)) return true;
    delete child;
    child = nullptr;
    object = nullptr; // the walk has ended
    return false;
}

namespace
{
// Appends one name, its fields stored one by one into the new slot. A record made on the stack
// and copied in would be read back with wide loads that each span several of its narrower
// stores, which the core cannot forward to them: a wait of some cycles for every name.
void AppendOwnName(std::vector<JS_OwnName>* names, const char* name, int32_t element, int32_t key,
                   const ScriptValue* cell)
{
    JS_OwnName& own = names->emplace_back();
    own.name = name;
    own.element = element;
    own.key = key;
    own.cell = cell;
}
} // namespace

void JS_EnumerableOwnNames(const TBObjectBase* object, std::vector<JS_OwnName>* names)
{
    if (!object || !object->varMap) return;
    const VariableMap* map = object->varMap;
    for (int32_t at = 0; at < map->capacity; ++at)
    {
        const VariableMap::Entry& e = map->entries[at];
        if (e.hash == 0 || JS_IsInternalSlotKey(e.key)) continue;
        const ScriptValue* cell = e.value;
        if (!(cell->flags & JS_PROP_ENUMERABLE) || IsUnsetValue(cell)) continue;
        const char* name = NameOfKey(object, e.key);
        if (name[0] == '[' && name[1] == '[' && name[2] != '\0') continue;
        AppendOwnName(names, name, -1, e.key, cell);
    }
    const TBObjectBase* store = JS_InternalSlotObject(object, JS_SLOT_ELEMENTS);
    if (!store) return;
    // Every stored element passes the filter (elements are enumerated by index); a hole
    // without storage gives no name.
    for (int32_t i = 0; i < store->slotCount; ++i)
    {
        const ScriptValue* element = FindCell(store, i);
        if (element && !IsUnsetValue(element)) AppendOwnName(names, nullptr, i, i, element);
    }
}

void JS_NameLookupMemo::Forget()
{
    for (int32_t& key : keys)
        key = -1;
}

JS_EnumeratedReader::JS_EnumeratedReader(TBObjectBase* of, JS_NameLookupMemo* lookups)
    : object(of), memo(lookups), hook(FindGetHook(of)),
      store(hook == JS_Array_GetOwnProperty ? JS_ArrayStore(of) : nullptr)
{
}

void JS_EnumeratedReader::Get(const JS_OwnName& own, const char* name, ScriptValue* out) const
{
    if (!own.name)
    {
        // An Array's lookup of an element's decimal name reads the element's slot, which the
        // walk found holding a value.
        if (store && store->slots && own.element < store->slotCount && own.element < store->slotCapacity &&
            own.cell == &store->slots[own.element])
        {
            *out = *own.cell;
            return;
        }
    }
    else if (object != GlobalObject &&
             (hook == JS_DefaultGetOwnProperty || (hook == JS_Array_GetOwnProperty && !IsDigits(name))))
    {
        // The default lookup reads the cell of the name's registry number: the walk's cell when
        // that number is the one the walk found it under (and no slot array covers it).
        const bool inSlots = object->slots && own.key < object->slotCount && own.key < object->slotCapacity;
        if (!inSlots && (memo->Knows(own.key) || JS_NameId(object, name) == own.key))
        {
            memo->Learn(own.key);
            *out = *own.cell;
            return;
        }
    }
    JS_GetProperty(object, out, name);
}

// ---- UTF-16 texts -------------------------------------------------------------------------------------

namespace
{
uint32_t DecodeOne(const unsigned char** cursor)
{
    const unsigned char* p = *cursor;
    uint32_t c = p[0];
    int more = 0;
    if (c < 0x80)
        more = 0;
    else if ((c & 0xF8) == 0xF0)
    {
        c &= 0x07;
        more = 3;
    }
    else if (c & 0x20)
    {
        c &= 0x0F;
        more = 2;
    }
    else
    {
        c &= 0x1F;
        more = 1;
    }
    ++p;
    for (int i = 0; i < more && *p; ++i, ++p)
        c = (c << 6) | (*p & 0x3F);
    *cursor = p;
    return c;
}
} // namespace

C_UTF16String::C_UTF16String(const char* utf8)
{
    const auto* text = reinterpret_cast<const unsigned char*>(utf8 ? utf8 : "");
    // The text ends at the first code point of 0, also one written in more than one byte,
    // as the walks over the same text with Utf8Cursor end there.
    int32_t count = 0;
    for (const unsigned char* p = text; *p;)
    {
        const uint32_t c = DecodeOne(&p);
        if (c == 0) break;
        count += c >= 0x10000 ? 2 : 1;
    }
    length = count;
    units = static_cast<uint16_t*>(std::calloc(static_cast<size_t>(count) + 1, sizeof(uint16_t)));
    if (!units)
    {
        length = 0;
        return;
    }
    int32_t at = 0;
    for (const unsigned char* p = text; at < count;)
    {
        const uint32_t c = DecodeOne(&p);
        if (c < 0x10000)
            units[at++] = static_cast<uint16_t>(c);
        else
        {
            units[at++] = static_cast<uint16_t>(0xD800 | (((c - 0x10000) >> 10) & 0x3FF));
            units[at++] = static_cast<uint16_t>(0xDC00 | (c & 0x3FF));
        }
    }
}

C_UTF16String::~C_UTF16String()
{
    std::free(units);
}

int32_t C_UTF16String::IndexOf(const C_UTF16String* search, int32_t from) const
{
    if (from < 0) from = 0;
    if (!search || search->length == 0) return from < length ? from : length;
    if (from >= length) return -1;
    for (int32_t p = from; p + search->length <= length; ++p)
        if (std::memcmp(units + p, search->units, sizeof(uint16_t) * static_cast<size_t>(search->length)) == 0)
            return p;
    return -1;
}

uint32_t Utf8Cursor::Next()
{
    const auto* p = reinterpret_cast<const unsigned char*>(text + position);
    if (!*p) return 0;
    const uint32_t c = DecodeOne(&p);
    position = static_cast<int32_t>(reinterpret_cast<const char*>(p) - text);
    return c;
}
