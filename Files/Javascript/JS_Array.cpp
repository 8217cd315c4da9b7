// JS_Array: Array objects: the element store, the "length" accessor, the index hooks, the
// constructor and the methods of Array.prototype.
#include "Files/Javascript/JS_Array.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Files/Code/Code_GC.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Object.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Javascript/JS_Convert.h"
#include "Files/Javascript/JS_Exception.h"
#include "Files/Javascript/JS_Function.h"
#include "Files/Javascript/JS_Global.h"
#include "Files/Javascript/JS_Object.h"
#include "Files/Javascript/JS_Standard.h"
#include "Platform/MemoryManager.h"

namespace
{
// The "length" accessor every Array of this load shares (its halves read the array they
// are called on), and the stores a sort is working on.
TBObjectBase* s_lengthAccessor = nullptr;
TBObjectBase* s_lengthAccessorPrototype = nullptr;
std::vector<TBObjectBase*> s_sortingStores;
std::vector<TBObjectBase*> s_joining;

bool IsUnset(const ScriptValue* v)
{
    return v->kind == VALUE_KIND_UNSET;
}

void SetHole(ScriptValue* v)
{
    v->i64 = 0;
    v->flags = 0;
    v->kind = VALUE_KIND_UNSET;
}

bool StoreLocked(const TBObjectBase* store)
{
    return std::find(s_sortingStores.begin(), s_sortingStores.end(), store) != s_sortingStores.end();
}

// Resizes the slot array to exactly count cells; new cells are holes. False (RangeError
// thrown) when the storage cannot be had or the store is being sorted.
bool ResizeStore(TBObjectBase* store, int64_t count)
{
    if (count < 0 || count > JS_ARRAY_MAX_STORAGE || StoreLocked(store))
    {
        if (StoreLocked(store))
            JS_ThrowTypeError("NoMessage");
        else
            JS_ThrowRangeError("NoMessage");
        return false;
    }
    const int32_t n = static_cast<int32_t>(count);
    const int32_t old = store->slots ? store->slotCapacity : 0;
    if (n == 0)
    {
        MemoryManager::Free(store->slots);
        store->slots = nullptr;
        store->slotCapacity = 0;
        return true;
    }
    const size_t bytes = sizeof(ScriptValue) * static_cast<size_t>(n);
    void* block = store->slots ? MemoryManager::Realloc(store->slots, bytes, __FILE__, __LINE__)
                               : MemoryManager::Alloc(bytes, __FILE__, __LINE__, false);
    if (!block)
    {
        JS_ThrowRangeError("NoMessage");
        return false;
    }
    store->slots = static_cast<ScriptValue*>(block);
    for (int32_t i = old; i < n; ++i)
        SetHole(&store->slots[i]);
    store->slotCapacity = n;
    return true;
}

int32_t Capacity(const TBObjectBase* store)
{
    return store->slots ? store->slotCapacity : 0;
}

// The slot of an index inside the length, or null for a hole that has no storage.
ScriptValue* SlotAt(TBObjectBase* store, int64_t index)
{
    if (index < 0 || index >= Capacity(store)) return nullptr;
    return &store->slots[index];
}

TBObjectBase* NewStore(int64_t capacity)
{
    TBObjectBase* store = TBObjectBase_Alloc(0, VALUE_KIND_UNSET, false);
    // An object from the pool may come back with a slot array: every cell is a hole.
    for (int32_t i = 0; store->slots && i < store->slotCapacity; ++i)
        SetHole(&store->slots[i]);
    store->slotCount = 0;
    if (capacity > 0 && capacity <= JS_ARRAY_MAX_STORAGE) ResizeStore(store, capacity);
    return store;
}

// What an index name too large for any index counts as: past every index.
constexpr int64_t PAST_EVERY_INDEX = 0x100000000ll;

void RealValue(ScriptValue* v, double d)
{
    ScriptValue_SetReal(v, d);
}

void SetReal(ScriptValue* result, double d)
{
    ScriptValue_Release(result);
    ScriptValue_SetReal(result, d);
}

void SetBoolResult(ScriptValue* result, bool b)
{
    ScriptValue_Release(result);
    ScriptValue_SetBool(result, b);
}

// Number readers of the argument conventions, with undefined and missing values as 0.
uint32_t ReadUint32(const ScriptValue* v)
{
    if (IsUnset(v) || v->Is(ValueKind::Undefined) || v->Is(ValueKind::Null)) return 0;
    return Arg_GetUint32(v, 0);
}

int32_t ReadInt32(const ScriptValue* v)
{
    if (IsUnset(v) || v->Is(ValueKind::Undefined) || v->Is(ValueKind::Null)) return 0;
    return Arg_GetInt32(v, 0);
}

void IndexText(char* out, size_t size, int64_t index)
{
    std::snprintf(out, size, "%u", static_cast<unsigned>(index));
}

// ---- The property-based helpers -------------------------------------------------------------------

uint32_t LengthOf(TBObjectBase* object)
{
    if (!object) return 0;
    ScriptValue length;
    JS_GetPropertyValueHeld(object, &length, "length");
    const uint32_t n = ReadUint32(&length);
    ScriptValue_Release(&length);
    return n;
}

// [[Get]] of element index (unset when absent): the value holds a reference of its own, a
// stored element's copy or a getter's result, which the caller releases.
void GetAt(TBObjectBase* object, int64_t index, ScriptValue* out)
{
    char name[16];
    IndexText(name, sizeof name, index);
    JS_GetPropertyValueHeld(object, out, name);
}

bool HasAt(TBObjectBase* object, int64_t index)
{
    char name[16];
    IndexText(name, sizeof name, index);
    ScriptValue v;
    JS_GetProperty(object, &v, name);
    return !IsUnset(&v);
}

// The index at which a walk by names over an Array next reads an element: k itself, or, for
// a hole past the element storage inside the count, the lowest later index (below end) that an
// object on the prototype chain holds a property for. Every index between is a hole whose
// lookup finds nothing, so the walk passes over a huge length of holes at once instead of
// looking each one up (which also registers its name). Where a prototype looks its names up
// through a hook of its own, each index is read.
int64_t NextIndexToRead(TBObjectBase* object, int64_t k, int64_t end)
{
    if (!object || object->getOwnPropertyHook != JS_Array_GetOwnProperty) return k;
    const TBObjectBase* store = JS_ArrayStore(object);
    if (!store || k < Capacity(store) || k >= store->slotCount) return k;
    return JS_LowestInheritedIndex(object, k, std::min<int64_t>(end, store->slotCount));
}

// The index past an Array's element storage: the Array holds no element at or above it, so a
// delete there finds nothing and changes nothing. INT64_MAX for any other object.
int64_t StorageEnd(TBObjectBase* object)
{
    if (!object || object->getOwnPropertyHook != JS_Array_GetOwnProperty) return INT64_MAX;
    const TBObjectBase* store = JS_ArrayStore(object);
    return store ? Capacity(store) : INT64_MAX;
}

// The highest index in [low, k] at which a walk by names over an Array reads an element, for
// a hole k past the element storage: a higher index a prototype holds a property for, else the
// last cell of the storage, or low - 1 when neither is in the span. k itself where k is read
// (see NextIndexToRead).
int64_t PreviousIndexToRead(TBObjectBase* object, int64_t k, int64_t low)
{
    if (NextIndexToRead(object, k, k + 1) == k) return k;
    const int64_t from = std::max(StorageEnd(object), low);
    int64_t highest = from - 1;
    for (int64_t r = NextIndexToRead(object, from, k + 1); r <= k; r = NextIndexToRead(object, r + 1, k + 1))
        highest = r;
    return highest;
}

// The lower index of the next pair that reverse exchanges anything for, from the pair of lower
// on: lower itself, or, where lower is past an Array's element storage (and so is every index
// of the span [lower, length - 1 - lower] that the remaining pairs take), the nearest pair with
// an index that a prototype holds a property for, or length / 2 when no pair has one. The
// pairs before it are two holes each, which reverse leaves as they are.
int64_t NextPairToReverse(TBObjectBase* object, int64_t lower, int64_t length)
{
    const int64_t top = length - 1 - lower;
    if (!object || object->getOwnPropertyHook != JS_Array_GetOwnProperty) return lower;
    const TBObjectBase* store = JS_ArrayStore(object);
    if (!store || lower < Capacity(store) || top >= store->slotCount) return lower;
    int64_t r = JS_LowestInheritedIndex(object, lower, top + 1);
    if (r == lower) return lower;
    int64_t pair = length / 2;
    for (; r <= top; r = JS_LowestInheritedIndex(object, r + 1, top + 1))
        pair = std::min(pair, std::min(r, length - 1 - r));
    return pair;
}

void PutAt(TBObjectBase* object, int64_t index, const ScriptValue* value)
{
    char name[16];
    IndexText(name, sizeof name, index);
    JS_Put(object, value, name, false);
}

void DeleteAt(TBObjectBase* object, int64_t index)
{
    char name[16];
    IndexText(name, sizeof name, index);
    ScriptValue out;
    JS_DefaultDelete(object, &out, name, true);
}

void PutLength(TBObjectBase* object, double length)
{
    ScriptValue v;
    RealValue(&v, length);
    JS_Put(object, &v, "length", false);
}

// A value's text appended; false when the conversion failed (code in *code).
bool AppendText(std::string* out, const ScriptValue* v, int* code)
{
    *code = 0;
    if (v->Is(ValueKind::String))
    {
        const char* t = ScriptValue_GetStringText(v);
        if (t) out->append(t);
        return true;
    }
    if (v->Is(ValueKind::Real) && std::isfinite(v->real) && v->real != 0.0)
    {
        char buffer[64];
        if (JS_FormatNumberShortest(buffer, &v->real, 0, sizeof buffer))
        {
            out->append(buffer);
            return true;
        }
    }
    ScriptValue text;
    ScriptValue_SetUndefined(&text);
    *code = JS_ToString(&text, v);
    if (*code != 0) return false;
    const char* t = ScriptValue_GetStringText(&text);
    if (t) out->append(t);
    ScriptValue_Release(&text);
    return true;
}

struct JoinGuard
{
    TBObjectBase* object;
    bool nested;
    explicit JoinGuard(TBObjectBase* o) : object(o)
    {
        nested = std::find(s_joining.begin(), s_joining.end(), o) != s_joining.end();
        if (!nested) s_joining.push_back(o);
    }
    ~JoinGuard()
    {
        if (!nested) s_joining.pop_back();
    }
};

void SetText(ScriptValue* result, const std::string& text)
{
    ScriptValue_Release(result);
    ScriptValue_MakeStringLen(result, text.data(), text.size());
}

// Copies of call arguments that hold their own references for the call's length.
struct CallArgs
{
    ScriptValue values[4];
    int count = 0;
    void Add(const ScriptValue* v)
    {
        ScriptValue::CopyConstruct(&values[count], v);
        if (IsUnset(v)) SetHole(&values[count]);
        ++count;
    }
    void AddReal(double d)
    {
        RealValue(&values[count++], d);
    }
    void AddObject(TBObjectBase* o)
    {
        ScriptValue& v = values[count++];
        v.obj = o;
        v.flags = 0;
        v.kind = static_cast<uint32_t>(ValueKind::Object);
    }
    ~CallArgs()
    {
        for (int i = 0; i < count; ++i)
            if (values[i].IsOwningKind()) ScriptValue::Free(&values[i]);
    }
};

// The Array a store method runs on; null (TypeError thrown) for any other this.
TBObjectBase* StoreOfThis(CInstance* self, TBObjectBase** array)
{
    TBObjectBase* object = JS_Self(self);
    TBObjectBase* store = JS_IsArrayObject(object) ? JS_ArrayStore(object) : nullptr;
    if (!store)
    {
        JS_ThrowTypeError("NoMessage");
        return nullptr;
    }
    if (array) *array = object;
    return store;
}

TBObjectBase* MakeArrayObject(ScriptValue* result, TBObjectBase* store)
{
    TBObjectBase* array = ScriptValue_NewObject(result);
    GC_PushContext(array);
    array->className = "Array";
    array->prototype = JS_ArrayPrototype;
    GC_WriteBarrier(array, JS_ArrayPrototype);
    array->objFlags |= OBJECT_FLAG_EXTENSIBLE;
    array->getOwnPropertyHook = JS_Array_GetOwnProperty;
    array->defineOwnPropertyHook = JS_Array_DefineOwnProperty;
    array->deletePropertyHook = JS_DefaultDelete;
    TBObjectBase* accessor = s_lengthAccessor && s_lengthAccessorPrototype == JS_ArrayPrototype && JS_ArrayPrototype
                                 ? s_lengthAccessor
                                 : JS_MakeBuiltinAccessor(JS_Array_GetLength, JS_Array_SetLength);
    array->AddObject("length", accessor, 6);
    JS_SetConstructorHolder(array, 0);
    JS_SetInternalSlotObject(array, JS_SLOT_ELEMENTS, store, 0);
    GC_PopContext();
    return array;
}
} // namespace

bool JS_IndexOfDigitsName(const char* name, int64_t cap, int64_t* index)
{
    if (!name) name = "";
    int64_t value = 0;
    for (const char* p = name; *p; ++p)
    {
        if (*p < '0' || *p > '9') return false;
        value = value * 10 + (*p - '0');
        if (value > cap) value = cap;
    }
    *index = value;
    return true;
}

// ---- The element store ---------------------------------------------------------------------------

bool JS_IsArrayObject(const TBObjectBase* object)
{
    return JS_HasClass(object, "Array");
}

bool JS_IsArray(const ScriptValue* value)
{
    return value->kind == static_cast<uint32_t>(ValueKind::Object) && JS_IsArrayObject(value->obj);
}

TBObjectBase* JS_ArrayStore(const TBObjectBase* array)
{
    return array ? JS_InternalSlotObject(array, JS_SLOT_ELEMENTS) : nullptr;
}

bool JS_ArrayStore_Set(TBObjectBase* store, int64_t index, const ScriptValue* value)
{
    if (!store) return false;
    if (index < 0 || index >= JS_ARRAY_MAX_STORAGE)
    {
        JS_ThrowRangeError("NoMessage");
        return false;
    }
    GC_PushContext(store);
    const int64_t capacity = Capacity(store);
    if (index >= capacity)
    {
        int64_t grown = capacity * 3 / 2;
        if (grown <= index) grown = index + 1;
        if (grown > JS_ARRAY_MAX_STORAGE) grown = index + 1;
        if (!ResizeStore(store, grown))
        {
            GC_PopContext();
            return false;
        }
    }
    if (index >= store->slotCount)
    {
        for (int64_t i = store->slotCount; i < index; ++i)
            if (IsUnset(&store->slots[i])) ScriptValue_SetUndefined(&store->slots[i]);
        store->slotCount = static_cast<int32_t>(index + 1);
    }
    ScriptValue* slot = &store->slots[index];
    ScriptValue_Release(slot);
    ScriptValue::CopyConstruct(slot, value);
    if (IsUnset(value)) SetHole(slot);
    if (slot->Is(ValueKind::Object) || slot->Is(ValueKind::Accessor)) GC_WriteBarrier(store, slot->obj);
    slot->flags = 6;
    GC_PopContext();
    return true;
}

bool JS_GetIndexed(const ScriptValue* object, const ScriptValue* key, ScriptValue* out)
{
    if (!object->Is(ValueKind::Object) || !object->obj) return false;
    TBObjectBase* o = object->obj;
    if (!JS_IsArrayObject(o))
    {
        if (!key->Is(ValueKind::String)) return false;
        const char* name = ScriptValue_GetStringText(key);
        ScriptValue own;
        JS_DefaultGetOwnProperty(o, &own, name ? name : "");
        if (IsUnset(&own)) return false;
        ScriptValue::CopyConstruct(out, &own);
        return true;
    }
    if (key->Is(ValueKind::Undefined))
    {
        ScriptValue_SetUndefined(out);
        return true;
    }
    TBObjectBase* store = JS_ArrayStore(o);
    const uint32_t index = static_cast<uint32_t>(ReadInt32(key));
    if (!store || index >= static_cast<uint32_t>(store->slotCount))
    {
        ScriptValue_SetUndefined(out);
        return true;
    }
    const ScriptValue* slot = SlotAt(store, index);
    if (!slot || IsUnset(slot))
    {
        SetHole(out);
        return true;
    }
    ScriptValue::CopyConstruct(out, slot);
    return true;
}

bool JS_SetIndexed(const ScriptValue* array, const ScriptValue* key, const ScriptValue* value)
{
    if (!JS_IsArray(array)) return false;
    const double k = key->Is(ValueKind::Real) ? key->real : static_cast<double>(ReadInt32(key));
    if (!(k >= 0.0) || k >= static_cast<double>(JS_ARRAY_MAX_STORAGE))
    {
        JS_ThrowRangeError("NoMessage");
        return false;
    }
    return JS_ArrayStore_Set(JS_ArrayStore(array->obj), static_cast<int64_t>(k), value);
}

bool JS_PutIndexAware(TBObjectBase* object, const char* name, const ScriptValue* value)
{
    int64_t index = 0;
    if (JS_IsArrayObject(object) && JS_IndexOfDigitsName(name, PAST_EVERY_INDEX, &index))
    {
        ScriptValue array, key;
        array.obj = object;
        array.flags = 0;
        array.kind = static_cast<uint32_t>(ValueKind::Object);
        RealValue(&key, static_cast<double>(index));
        return JS_SetIndexed(&array, &key, value);
    }
    return JS_DefineOwnProperty(object, name, value, false) != 0;
}

void JS_Array_GetOwnProperty(TBObjectBase* object, ScriptValue* out, const char* name)
{
    int64_t index = 0;
    if (!JS_IndexOfDigitsName(name, PAST_EVERY_INDEX, &index))
    {
        JS_DefaultGetOwnProperty(object, out, name);
        return;
    }
    // A bitwise look at the slot, as the other own-property lookups give it.
    ScriptValue_InitUnset(out);
    TBObjectBase* store = JS_ArrayStore(object);
    if (!store || index >= store->slotCount)
    {
        ScriptValue_SetUndefined(out);
        return;
    }
    if (const ScriptValue* slot = SlotAt(store, index)) *out = *slot;
}

int JS_Array_DefineOwnProperty(TBObjectBase* object, const char* name, const ScriptValue* value, bool throwFlag)
{
    int64_t index = 0;
    if (!JS_IndexOfDigitsName(name, PAST_EVERY_INDEX, &index)) return JS_DefaultDefineOwnProperty(object, name, value, throwFlag);
    ScriptValue array, key;
    array.obj = object;
    array.flags = 0;
    array.kind = static_cast<uint32_t>(ValueKind::Object);
    RealValue(&key, static_cast<double>(index));
    JS_SetIndexed(&array, &key, value);
    return 1;
}

void JS_Array_GetLength(ScriptValue* result, CInstance* self, CInstance*, int, ScriptValue*)
{
    TBObjectBase* object = JS_Self(self);
    TBObjectBase* store = JS_IsArrayObject(object) ? JS_ArrayStore(object) : nullptr;
    SetReal(result, store ? store->slotCount : 0);
}

void JS_Array_SetLength(ScriptValue*, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    TBObjectBase* object = JS_Self(self);
    TBObjectBase* store = JS_IsArrayObject(object) ? JS_ArrayStore(object) : nullptr;
    if (!store) return;
    const int64_t n = ReadUint32(JS_Arg(args, argc, 0));
    if (n > JS_ARRAY_MAX_LENGTH)
    {
        JS_ThrowRangeError("NoMessage");
        return;
    }
    const int64_t capacity = Capacity(store), oldCount = store->slotCount;
    GC_PushContext(store);
    if (n < capacity)
    {
        if (StoreLocked(store))
        {
            JS_ThrowTypeError("NoMessage");
            GC_PopContext();
            return;
        }
        for (int64_t i = n; i < capacity; ++i)
        {
            ScriptValue_Release(&store->slots[i]);
            SetHole(&store->slots[i]);
        }
        ResizeStore(store, n);
    }
    else if (n > capacity && n > oldCount)
    {
        // Only a longer length needs cells, for the undefined elements it adds; a length
        // shortened inside the holes past the storage leaves the storage as it is.
        if (!ResizeStore(store, n))
        {
            GC_PopContext();
            return;
        }
        // New cells past the old length read as undefined; cells inside it stay holes.
        for (int64_t i = std::max(capacity, oldCount); i < n; ++i)
            ScriptValue_SetUndefined(&store->slots[i]);
    }
    store->slotCount = static_cast<int32_t>(n);
    GC_PopContext();
}

void JS_NewArray(ScriptValue* result, CInstance*, CInstance*, int capacity, ScriptValue*)
{
    MakeArrayObject(result, NewStore(capacity > 0 ? capacity : 0));
}

TBObjectBase* JS_NewArrayOf(ScriptValue* result, int count, const ScriptValue* values)
{
    TBObjectBase* store = NewStore(count);
    TBObjectBase* array = MakeArrayObject(result, store);
    for (int i = 0; i < count && values; ++i)
        JS_ArrayStore_Set(store, i, &values[i]);
    return array;
}

void JS_Array_Construct(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (argc == 1 && (args[0].Is(ValueKind::Real) || args[0].Is(ValueKind::Int32) || args[0].Is(ValueKind::Int64)))
    {
        double x = 0.0;
        if (args[0].Is(ValueKind::Real))
        {
            x = args[0].real;
            if (std::isnan(x) || x < 0 || x > 4294967295.0 || x != std::floor(x))
            {
                JS_ThrowRangeError("NoMessage");
                return;
            }
        }
        else
        {
            const int64_t i = args[0].Is(ValueKind::Int32) ? args[0].i32 : args[0].i64;
            if (i < 0 || i > 4294967295ll)
            {
                JS_ThrowRangeError("NoMessage");
                return;
            }
            x = static_cast<double>(i);
        }
        // The holes take no storage until they are written.
        if (x > static_cast<double>(JS_ARRAY_MAX_LENGTH))
        {
            JS_ThrowRangeError("NoMessage");
            return;
        }
        ScriptValue made;
        TBObjectBase* store = NewStore(0);
        MakeArrayObject(&made, store);
        store->slotCount = static_cast<int32_t>(x);
        ScriptValue_Release(result);
        *result = made;
        return;
    }
    ScriptValue made;
    JS_NewArrayOf(&made, argc > 0 ? argc : 0, args);
    ScriptValue_Release(result);
    *result = made;
}

namespace
{
void F_Array_isArray(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetBoolResult(result, argc > 0 && JS_IsArray(&args[0]));
}

// ---- Text --------------------------------------------------------------------------------------------

// join and toLocaleString: elements in order, the separator before each but the first
// except right after an absent one; undefined and null add nothing.
template <typename AppendElement>
bool JoinElements(TBObjectBase* object, uint32_t length, const std::string& separator, std::string* out,
                  AppendElement append)
{
    bool previousAbsent = false;
    for (uint32_t k = 0; k < length; ++k)
    {
        if (k > 0 && !previousAbsent) out->append(separator);
        const int64_t next = NextIndexToRead(object, k, length);
        if (next != k)
        {
            // Absent up to next: nothing is added and no separator comes before next.
            previousAbsent = true;
            k = static_cast<uint32_t>(next - 1);
            continue;
        }
        ScriptValue element;
        GetAt(object, k, &element);
        if (JS_Exception.unwinding)
        {
            ScriptValue_Release(&element);
            return false;
        }
        previousAbsent = IsUnset(&element);
        if (previousAbsent || element.Is(ValueKind::Undefined) || element.Is(ValueKind::Null)) continue;
        const bool ok = append(&element);
        ScriptValue_Release(&element);
        if (!ok) return false;
    }
    return true;
}

void F_ArrayProto_join(ScriptValue* result, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    TBObjectBase* object = JS_Self(self);
    // The length is read first: converting the separator may run script that changes it.
    const uint32_t length = LengthOf(object);
    std::string separator = ",";
    if (argc > 0)
    {
        separator.clear();
        int code = 0;
        if (!AppendText(&separator, &args[0], &code))
        {
            if (code == 1) JS_ThrowTypeError("Array.join : toString on seperator caused exception");
            return;
        }
    }
    JoinGuard guard(object);
    std::string text;
    if (!guard.nested && object)
    {
        const bool ok = JoinElements(object, length, separator, &text, [&text](const ScriptValue* element) {
            int code = 0;
            if (AppendText(&text, element, &code)) return true;
            if (code == 1) JS_ThrowTypeError("Array.join : toString on element caused exception");
            return false;
        });
        if (!ok) return;
    }
    SetText(result, text);
}

void F_ArrayProto_toString(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)
{
    TBObjectBase* object = JS_Self(self);
    ScriptValue join;
    ScriptValue_InitUnset(&join);
    if (object) JS_GetPropertyValueHeld(object, &join, "join");
    if (JS_IsCallable(&join))
    {
        JS_CallValue(object, result, &join, 0, nullptr);
        ScriptValue_Release(&join);
        return;
    }
    ScriptValue_Release(&join);
    const char* className = object && object->className ? object->className : "";
    SetText(result, std::string("[object ") + className + "]");
    (void)other;
    (void)argc;
    (void)args;
}

void F_ArrayProto_toLocaleString(ScriptValue* result, CInstance* self, CInstance*, int, ScriptValue*)
{
    TBObjectBase* object = JS_Self(self);
    JoinGuard guard(object);
    std::string text;
    if (!guard.nested && object)
    {
        const bool ok = JoinElements(object, LengthOf(object), ",", &text, [&text](const ScriptValue* element) {
            ScriptValue wrapped;
            ScriptValue_SetUndefined(&wrapped);
            if (F_JS_ToObject(&wrapped, element) != 0 || !wrapped.Is(ValueKind::Object) || !wrapped.obj)
            {
                JS_ThrowTypeError("Array.toLocaleString : toString on element caused exception");
                return false;
            }
            ScriptValue method;
            JS_GetPropertyValueHeld(wrapped.obj, &method, "toLocaleString");
            if (!JS_IsCallable(&method))
            {
                ScriptValue_Release(&method);
                return true;
            }
            ScriptValue called;
            ScriptValue_SetUndefined(&called);
            const int code = JS_CallValue(wrapped.obj, &called, &method, 0, nullptr);
            ScriptValue_Release(&method);
            if (code == 2)
            {
                ScriptValue_Release(&called);
                return false;
            }
            if (called.Is(ValueKind::String))
            {
                const char* t = ScriptValue_GetStringText(&called);
                text.append(t ? t : "");
            }
            else
            {
                const char* t = Arg_GetString(&called, 0);
                text.append(t ? t : "");
            }
            ScriptValue_Release(&called);
            return true;
        });
        if (!ok) return;
    }
    SetText(result, text);
}

// ---- concat, pop, push, reverse, shift, slice, splice, unshift ------------------------------------

void F_ArrayProto_concat(ScriptValue* result, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    ScriptValue made;
    TBObjectBase* array = JS_NewArrayOf(&made, 0, nullptr);
    TBObjectBase* target = JS_ArrayStore(array);
    int64_t next = 0;
    auto add = [&](const ScriptValue* item) {
        if (JS_IsArray(item))
        {
            TBObjectBase* source = JS_ArrayStore(item->obj);
            const int64_t count = source ? std::min<int64_t>(source->slotCount, Capacity(source)) : 0;
            for (int64_t k = 0; k < count && k < Capacity(source); ++k)
            {
                const ScriptValue element = source->slots[k];
                if (IsUnset(&element)) continue;
                if (!JS_ArrayStore_Set(target, next++, &element)) return false;
            }
            return true;
        }
        ScriptValue text;
        ScriptValue_SetUndefined(&text);
        const int code = JS_ToString(&text, item);
        if (code != 0)
        {
            if (code == 1) JS_ThrowTypeError("Array.concat : toString on element caused exception");
            return false;
        }
        const bool stored = JS_ArrayStore_Set(target, next++, &text);
        ScriptValue_Release(&text);
        return stored;
    };
    ScriptValue thisValue;
    thisValue.obj = JS_Self(self);
    thisValue.flags = 0;
    thisValue.kind = thisValue.obj ? static_cast<uint32_t>(ValueKind::Object) : VALUE_KIND_UNDEFINED;
    GC_PushContext(array);
    bool ok = add(&thisValue);
    for (int i = 0; ok && i < argc; ++i)
        ok = add(&args[i]);
    GC_PopContext();
    if (!ok) return;
    ScriptValue_Release(result);
    *result = made;
}

void F_ArrayProto_pop(ScriptValue* result, CInstance* self, CInstance*, int, ScriptValue*)
{
    TBObjectBase* object = JS_Self(self);
    const uint32_t length = LengthOf(object);
    if (length == 0)
    {
        ScriptValue_Release(result);
        ScriptValue_SetUndefined(result);
        return;
    }
    ScriptValue element;
    GetAt(object, length - 1, &element);
    if (IsUnset(&element)) ScriptValue_SetUndefined(&element);
    // The element's own reference keeps it alive after the delete releases the slot.
    DeleteAt(object, length - 1);
    PutLength(object, length - 1);
    ScriptValue_Release(result);
    *result = element;
}

void F_ArrayProto_push(ScriptValue* result, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    TBObjectBase* object = JS_Self(self);
    if (JS_IsArrayObject(object) && argc == 1)
    {
        TBObjectBase* store = JS_ArrayStore(object);
        if (store && JS_ArrayStore_Set(store, store->slotCount, &args[0])) SetReal(result, store->slotCount);
        return;
    }
    const double length = LengthOf(object);
    for (int i = 0; i < argc && object; ++i)
        PutAt(object, static_cast<int64_t>(length) + i, &args[i]);
    if (object) PutLength(object, length + argc);
    SetReal(result, length + argc);
}

void F_ArrayProto_reverse(ScriptValue* result, CInstance* self, CInstance*, int, ScriptValue*)
{
    TBObjectBase* object = JS_Self(self);
    const uint32_t length = LengthOf(object);
    const uint32_t middle = length / 2;
    for (uint32_t lower = 0; lower != middle; ++lower)
    {
        const int64_t next = NextPairToReverse(object, lower, length);
        if (next >= middle) break;
        lower = static_cast<uint32_t>(next);
        const uint32_t upper = length - lower - 1;
        // Each element is read with its own reference: reading the upper one may run a getter
        // that replaces the lower one and frees what it held.
        ScriptValue a, b;
        GetAt(object, lower, &a);
        GetAt(object, upper, &b);
        const bool lowerExists = HasAt(object, lower), upperExists = HasAt(object, upper);
        if (lowerExists && upperExists)
        {
            PutAt(object, lower, &b);
            PutAt(object, upper, &a);
        }
        else if (upperExists)
        {
            PutAt(object, lower, &b);
            DeleteAt(object, upper);
        }
        else if (lowerExists)
        {
            DeleteAt(object, lower);
            PutAt(object, upper, &a);
        }
        if (a.IsOwningKind()) ScriptValue::Free(&a);
        if (b.IsOwningKind()) ScriptValue::Free(&b);
        if (JS_Exception.unwinding) return;
    }
    JS_SetObjectResult(result, object);
}

void F_ArrayProto_shift(ScriptValue* result, CInstance* self, CInstance*, int, ScriptValue*)
{
    TBObjectBase* object = JS_Self(self);
    if (!object) return;
    const uint32_t length = LengthOf(object);
    if (length == 0)
    {
        PutLength(object, 0);
        ScriptValue_Release(result);
        ScriptValue_SetUndefined(result);
        return;
    }
    ScriptValue kept;
    GetAt(object, 0, &kept);
    if (IsUnset(&kept)) ScriptValue_SetUndefined(&kept);
    for (uint32_t k = 1; k < length; ++k)
    {
        // Holes past an Array's storage move down as holes: nothing is read or written for
        // them, up to the next index a prototype holds a property for.
        const int64_t next = NextIndexToRead(object, k - 1, length);
        if (next > k)
        {
            k = static_cast<uint32_t>(next - 1);
            continue;
        }
        if (HasAt(object, k))
        {
            ScriptValue v;
            GetAt(object, k, &v);
            PutAt(object, k - 1, &v);
            ScriptValue_Release(&v);
        }
        else
            DeleteAt(object, k - 1);
    }
    DeleteAt(object, length - 1);
    PutLength(object, length - 1);
    ScriptValue_Release(result);
    *result = kept;
}

int64_t RelativeIndex(int64_t relative, int64_t length)
{
    return relative < 0 ? std::max<int64_t>(length + relative, 0) : std::min<int64_t>(relative, length);
}

void F_ArrayProto_slice(ScriptValue* result, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    TBObjectBase* object = JS_Self(self);
    const int64_t length = LengthOf(object);
    const int64_t k0 = RelativeIndex(ReadInt32(JS_Arg(args, argc, 0)), length);
    const int64_t final = argc < 2 ? length : RelativeIndex(ReadInt32(&args[1]), length);
    ScriptValue made;
    TBObjectBase* array = JS_NewArrayOf(&made, 0, nullptr);
    int64_t n = 0;
    for (int64_t k = k0; k < final && object; ++k, ++n)
    {
        const int64_t next = NextIndexToRead(object, k, final);
        if (next != k)
        {
            // Missing up to next: nothing is defined, and the new indices move on with the old.
            n += next - k - 1;
            k = next - 1;
            continue;
        }
        if (!HasAt(object, k)) continue;
        ScriptValue v;
        GetAt(object, k, &v);
        char name[16];
        IndexText(name, sizeof name, n);
        JS_Array_DefineOwnProperty(array, name, &v, false);
        ScriptValue_Release(&v);
    }
    ScriptValue_Release(result);
    *result = made;
}

void F_ArrayProto_splice(ScriptValue* result, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    TBObjectBase* object = JS_Self(self);
    if (!object) return;
    const int64_t length = LengthOf(object);
    const int64_t start = RelativeIndex(ReadInt32(JS_Arg(args, argc, 0)), length);
    const int64_t deleteCount = std::min<int64_t>(std::max<int64_t>(ReadInt32(JS_Arg(args, argc, 1)), 0), length - start);
    const int64_t itemCount = argc > 2 ? argc - 2 : 0;
    ScriptValue made;
    TBObjectBase* removed = JS_NewArrayOf(&made, 0, nullptr);
    GC_PushContext(removed);
    // Holes past an Array's storage are passed over up to the next index read: a hole is
    // neither read nor removed, nor moved into a hole, and is not deleted.
    for (int64_t k = 0; k < deleteCount; ++k)
    {
        const int64_t next = NextIndexToRead(object, start + k, start + deleteCount);
        if (next != start + k)
        {
            k = next - start - 1;
            continue;
        }
        if (!HasAt(object, start + k)) continue;
        ScriptValue v;
        GetAt(object, start + k, &v);
        char name[16];
        IndexText(name, sizeof name, k);
        JS_Array_DefineOwnProperty(removed, name, &v, false);
        ScriptValue_Release(&v);
    }
    auto move = [object](int64_t from, int64_t to) {
        if (HasAt(object, from))
        {
            ScriptValue v;
            GetAt(object, from, &v);
            PutAt(object, to, &v);
            ScriptValue_Release(&v);
        }
        else
            DeleteAt(object, to);
    };
    if (itemCount < deleteCount)
    {
        for (int64_t k = start; k < length - deleteCount; ++k)
        {
            const int64_t from = k + deleteCount;
            const int64_t next = NextIndexToRead(object, from, length);
            if (next > from && k + itemCount >= StorageEnd(object))
            {
                k = next - deleteCount - 1;
                continue;
            }
            move(from, k + itemCount);
        }
        for (int64_t k = std::min(length, StorageEnd(object)); k > length - deleteCount + itemCount; --k)
            DeleteAt(object, k - 1);
    }
    else if (itemCount > deleteCount)
    {
        for (int64_t k = length - deleteCount; k > start; --k)
        {
            const int64_t from = k + deleteCount - 1;
            const int64_t below = PreviousIndexToRead(object, from, start + deleteCount);
            if (below < from && k + itemCount - 1 >= StorageEnd(object))
            {
                k = below - deleteCount + 2;
                continue;
            }
            move(from, k + itemCount - 1);
        }
    }
    for (int64_t i = 0; i < itemCount; ++i)
        PutAt(object, start + i, &args[2 + i]);
    PutLength(object, static_cast<double>(length - deleteCount + itemCount));
    GC_PopContext();
    ScriptValue_Release(result);
    *result = made;
}

void F_ArrayProto_unshift(ScriptValue* result, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    TBObjectBase* store = StoreOfThis(self, nullptr);
    if (!store) return;
    const int64_t count = store->slotCount;
    SetReal(result, static_cast<double>(count + argc));
    if (argc <= 0) return;
    if (count + argc > JS_ARRAY_MAX_LENGTH)
    {
        JS_ThrowRangeError("NoMessage");
        return;
    }
    // Elements move up whole, without reference traffic; holes past the old storage stay holes
    // past the new one, which only grows by the cells the new elements take.
    const int64_t oldCapacity = Capacity(store), moved = std::min(count, oldCapacity);
    if (!ResizeStore(store, std::max<int64_t>(moved + argc, oldCapacity))) return;
    std::memmove(store->slots + argc, store->slots, sizeof(ScriptValue) * static_cast<size_t>(moved));
    for (int64_t i = moved + argc; i < std::min<int64_t>(count + argc, Capacity(store)); ++i)
        SetHole(&store->slots[i]);
    GC_PushContext(store);
    for (int i = 0; i < argc; ++i)
    {
        ScriptValue::CopyConstruct(&store->slots[i], &args[i]);
        if (store->slots[i].Is(ValueKind::Object)) GC_WriteBarrier(store, store->slots[i].obj);
        store->slots[i].flags = 6;
    }
    GC_PopContext();
    if (Capacity(store) > count + argc) ResizeStore(store, count + argc);
    store->slotCount = static_cast<int32_t>(count + argc);
}

// ---- Searches ---------------------------------------------------------------------------------------

void F_ArrayProto_indexOf(ScriptValue* result, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    TBObjectBase* store = StoreOfThis(self, nullptr);
    if (!store) return;
    SetReal(result, -1);
    const int64_t length = store->slotCount;
    if (length == 0) return;
    const ScriptValue* search = JS_Arg(args, argc, 0);
    const int64_t start = argc >= 2 ? ReadInt32(&args[1]) : 0;
    if (start < 0 || start >= length) return;
    const int64_t end = std::min<int64_t>(length, Capacity(store));
    for (int64_t k = start; k < end; ++k)
        if (JS_StrictEquals(search, &store->slots[k]))
        {
            SetReal(result, static_cast<double>(k));
            return;
        }
}

void F_ArrayProto_lastIndexOf(ScriptValue* result, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    TBObjectBase* store = StoreOfThis(self, nullptr);
    if (!store) return;
    SetReal(result, -1);
    const int64_t length = store->slotCount;
    if (length == 0) return;
    const ScriptValue* search = JS_Arg(args, argc, 0);
    int64_t start = argc >= 2 ? ReadInt32(&args[1]) : length - 1;
    if (start > length - 1) start = length - 1;
    // Indices past the storage are holes, which equal no value: the search starts below them.
    if (start > Capacity(store) - 1) start = Capacity(store) - 1;
    for (int64_t k = start; k >= 0; --k)
    {
        const ScriptValue* slot = SlotAt(store, k);
        if (slot && JS_StrictEquals(search, slot))
        {
            SetReal(result, static_cast<double>(k));
            return;
        }
    }
}

// ---- The callback methods --------------------------------------------------------------------------

enum class Walk
{
    Every,
    Some,
    ForEach,
    Map,
    Filter
};

const char* WalkMessage(Walk walk)
{
    switch (walk)
    {
    case Walk::Every: return "Could not call comparison function from Array.prototype.every";
    case Walk::Some: return "Could not call comparison function from Array.prototype.some";
    case Walk::ForEach: return "Could not call comparison function from Array.prototype.forEach";
    case Walk::Map: return "Could not call comparison function from Array.prototype.map";
    default: return "Could not call comparison function from Array.prototype.filter";
    }
}

void WalkElements(Walk walk, ScriptValue* result, CInstance* self, int argc, ScriptValue* args)
{
    if (argc == 0 || !JS_IsCallable(&args[0]))
    {
        JS_ThrowTypeError(WalkMessage(walk));
        return;
    }
    TBObjectBase* array = nullptr;
    TBObjectBase* store = StoreOfThis(self, &array);
    if (!store) return;
    CScriptRef* callback = JS_FunctionOf(&args[0]);
    TBObjectBase* thisObject = argc >= 2 && args[1].Is(ValueKind::Object) ? args[1].obj : nullptr;
    const int64_t length = store->slotCount;
    ScriptValue made;
    ScriptValue_SetUndefined(&made);
    TBObjectBase* out = nullptr;
    if (walk == Walk::Map || walk == Walk::Filter) out = JS_NewArrayOf(&made, 0, nullptr);
    bool answer = walk == Walk::Every;
    GC_PushContext(out ? out : array);
    for (int64_t k = 0; k < length; ++k)
    {
        if (k >= Capacity(store))
        {
            // Past the storage every index is a hole, and no callback runs there that could
            // fill one: the walk ends, and map's result has the remaining holes as its own.
            TBObjectBase* outStore = walk == Walk::Map ? JS_ArrayStore(out) : nullptr;
            if (outStore && outStore->slotCount < length) outStore->slotCount = static_cast<int32_t>(length);
            break;
        }
        // Read again at every step: a callback may have shortened the array.
        const ScriptValue* slot = SlotAt(store, k);
        if (!slot || IsUnset(slot))
        {
            if (walk == Walk::Map)
            {
                char name[16];
                IndexText(name, sizeof name, k);
                ScriptValue hole;
                SetHole(&hole);
                JS_PutIndexAware(out, name, &hole);
            }
            continue;
        }
        CallArgs call;
        call.Add(slot);
        call.AddReal(static_cast<double>(k));
        call.AddObject(array);
        ScriptValue value;
        ScriptValue_SetUndefined(&value);
        const int code = JS_Call(thisObject, &value, callback, 3, call.values);
        if (code == 2 || JS_Exception.unwinding)
        {
            ScriptValue_Release(&value);
            GC_PopContext();
            return;
        }
        const bool truth = JS_ToBoolean(&value);
        bool stop = false;
        switch (walk)
        {
        case Walk::Every:
            if (!truth)
            {
                answer = false;
                stop = true;
            }
            break;
        case Walk::Some:
            if (truth)
            {
                answer = true;
                stop = true;
            }
            break;
        case Walk::Map:
        {
            char name[16];
            IndexText(name, sizeof name, k);
            JS_PutIndexAware(out, name, &value);
            break;
        }
        case Walk::Filter:
            if (truth)
            {
                TBObjectBase* outStore = JS_ArrayStore(out);
                const ScriptValue* again = SlotAt(store, k);
                ScriptValue element;
                if (again)
                    element = *again;
                else
                    SetHole(&element);
                char name[16];
                IndexText(name, sizeof name, outStore ? outStore->slotCount : 0);
                JS_PutIndexAware(out, name, &element);
            }
            break;
        default: break;
        }
        ScriptValue_Release(&value);
        if (stop) break;
    }
    GC_PopContext();
    switch (walk)
    {
    case Walk::Every:
    case Walk::Some: SetBoolResult(result, answer); break;
    case Walk::ForEach:
        ScriptValue_Release(result);
        ScriptValue_SetUndefined(result);
        break;
    default:
        ScriptValue_Release(result);
        *result = made;
        break;
    }
}

void F_ArrayProto_every(ScriptValue* r, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    WalkElements(Walk::Every, r, self, argc, args);
}
void F_ArrayProto_some(ScriptValue* r, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    WalkElements(Walk::Some, r, self, argc, args);
}
void F_ArrayProto_forEach(ScriptValue* r, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    WalkElements(Walk::ForEach, r, self, argc, args);
}
void F_ArrayProto_map(ScriptValue* r, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    WalkElements(Walk::Map, r, self, argc, args);
}
void F_ArrayProto_filter(ScriptValue* r, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    WalkElements(Walk::Filter, r, self, argc, args);
}

void Reduce(bool right, ScriptValue* result, CInstance* self, int argc, ScriptValue* args)
{
    if (argc == 0 || !JS_IsCallable(&args[0]))
    {
        JS_ThrowTypeError(right ? "Could not call comparison function from Array.prototype.reduceRight"
                                : "Could not call comparison function from Array.prototype.reduce");
        return;
    }
    TBObjectBase* array = nullptr;
    TBObjectBase* store = StoreOfThis(self, &array);
    if (!store) return;
    CScriptRef* callback = JS_FunctionOf(&args[0]);
    const int64_t length = store->slotCount;
    ScriptValue accumulator;
    int64_t k = right ? length - 1 : 0;
    if (argc >= 2)
        ScriptValue::CopyConstruct(&accumulator, &args[1]);
    else
    {
        // Without an initial value an empty array has no first element to start from.
        if (length == 0)
        {
            JS_ThrowTypeError("NoMessage");
            return;
        }
        const ScriptValue* first = SlotAt(store, k);
        if (first)
            ScriptValue::CopyConstruct(&accumulator, first);
        else
            SetHole(&accumulator);
        if (first && IsUnset(first)) SetHole(&accumulator);
        k += right ? -1 : 1;
    }
    for (; right ? k >= 0 : k < length; k += right ? -1 : 1)
    {
        // Past the storage every index is a hole and no callback runs there: going up the
        // walk ends, going down it resumes at the last index with storage.
        if (k >= Capacity(store))
        {
            if (!right) break;
            k = Capacity(store);
            continue;
        }
        const ScriptValue* slot = SlotAt(store, k);
        if (!slot || IsUnset(slot)) continue;
        CallArgs call;
        call.Add(&accumulator);
        call.Add(slot);
        call.AddReal(static_cast<double>(k));
        call.AddObject(array);
        ScriptValue value;
        ScriptValue_SetUndefined(&value);
        const int code = JS_Call(nullptr, &value, callback, 4, call.values);
        if (accumulator.IsOwningKind()) ScriptValue::Free(&accumulator);
        accumulator = value;
        if (code == 2 || JS_Exception.unwinding)
        {
            ScriptValue_Release(&accumulator);
            return;
        }
    }
    ScriptValue_Release(result);
    *result = accumulator;
}

void F_ArrayProto_reduce(ScriptValue* r, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    Reduce(false, r, self, argc, args);
}
void F_ArrayProto_reduceRight(ScriptValue* r, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    Reduce(true, r, self, argc, args);
}

// ---- Sort ----------------------------------------------------------------------------------------------

// Comparison results: -1, 0, 1, or -4 (an exception is pending) and -5 (a conversion failed).
int CompareTexts(const char* a, const char* b)
{
    const int c = std::strcmp(a, b); // unsigned bytes, as strcmp compares them
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// A value's text for the default order in a buffer (short numbers) or a string value.
bool SortText(const ScriptValue* v, char* buffer, size_t size, ScriptValue* holder, const char** text, int* code)
{
    *code = 0;
    if (v->Is(ValueKind::String))
    {
        const char* t = ScriptValue_GetStringText(v);
        *text = t ? t : "";
        return true;
    }
    if (v->Is(ValueKind::Real) && std::isfinite(v->real) && v->real != 0.0 &&
        JS_FormatNumberShortest(buffer, &v->real, 0, size))
    {
        *text = buffer;
        return true;
    }
    ScriptValue_SetUndefined(holder);
    *code = JS_ToString(holder, v);
    if (*code != 0) return false;
    const char* t = ScriptValue_GetStringText(holder);
    *text = t ? t : "";
    return true;
}

int CompareDefault(const ScriptValue* a, const ScriptValue* b)
{
    if (a->Is(ValueKind::Undefined)) return 1;
    if (b->Is(ValueKind::Undefined)) return -1;
    char ba[64], bb[64];
    ScriptValue ha, hb;
    ScriptValue_InitUnset(&ha);
    ScriptValue_InitUnset(&hb);
    const char* ta = nullptr;
    const char* tb = nullptr;
    int code = 0;
    int answer = 0;
    // Converting an object b runs its script, which may overwrite a's slot and free a's
    // text: a string a is then held by its own reference while b is converted.
    const bool bRunsScript = !b->Is(ValueKind::String) && !b->Is(ValueKind::Real);
    if (bRunsScript && a->Is(ValueKind::String)) ScriptValue::CopyConstruct(&ha, a);
    if (!SortText(ha.Is(ValueKind::String) ? &ha : a, ba, sizeof ba, &ha, &ta, &code) ||
        !SortText(b, bb, sizeof bb, &hb, &tb, &code))
        answer = code == 2 || JS_Exception.unwinding ? -4 : -5;
    else
        answer = CompareTexts(ta, tb);
    if (ha.Is(ValueKind::String)) ScriptValue_Release(&ha);
    if (hb.Is(ValueKind::String)) ScriptValue_Release(&hb);
    if (answer != -5 && JS_Exception.unwinding) answer = -4;
    return answer;
}

int CompareCallback(CScriptRef* function, const ScriptValue* a, const ScriptValue* b)
{
    CallArgs call;
    call.Add(a);
    call.Add(b);
    ScriptValue value;
    ScriptValue_SetUndefined(&value);
    const int code = JS_Call(nullptr, &value, function, 2, call.values);
    if (code == 2 || JS_Exception.unwinding)
    {
        ScriptValue_Release(&value);
        return -4;
    }
    double d = value.real;
    if (value.Is(ValueKind::Int32))
        d = value.i32;
    else if (value.Is(ValueKind::Int64))
        d = static_cast<double>(value.i64);
    ScriptValue_Release(&value);
    const int32_t n = Real_TruncToInt32(d);
    return n < 0 ? -1 : n > 0 ? 1 : 0;
}

// The partition sort over an explicit stack of ranges, in the order the recursive form
// takes them (left part first), so that equal keys cannot deepen the native stack.
int QuickSort(ScriptValue* slots, int64_t low, int64_t high, CScriptRef* function)
{
    std::vector<std::pair<int64_t, int64_t>> ranges;
    ranges.emplace_back(low, high);
    while (!ranges.empty())
    {
        auto [lo, hi] = ranges.back();
        ranges.pop_back();
        if (lo >= hi) continue;
        const int64_t pivot = (lo + hi) / 2;
        std::swap(slots[pivot], slots[lo]);
        int64_t i = lo;
        for (int64_t j = lo + 1; j <= hi; ++j)
        {
            const int c = function ? CompareCallback(function, &slots[j], &slots[lo]) : CompareDefault(&slots[j], &slots[lo]);
            if (c == -4 || c == -5) return c;
            if (c < 0)
            {
                ++i;
                std::swap(slots[i], slots[j]);
            }
        }
        std::swap(slots[lo], slots[i]);
        ranges.emplace_back(i + 1, hi);
        ranges.emplace_back(lo, i - 1);
    }
    return 0;
}

void F_ArrayProto_sort(ScriptValue* result, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    TBObjectBase* array = nullptr;
    TBObjectBase* store = StoreOfThis(self, &array);
    if (!store) return;
    CScriptRef* function = nullptr;
    if (argc > 0)
    {
        if (!JS_IsCallable(&args[0]))
        {
            JS_ThrowTypeError("Could not call comparison function from Array.prototype.sort");
            return;
        }
        function = JS_FunctionOf(&args[0]);
    }
    // Holes past the storage take part as the unset values they are: they get cells first.
    // Where the length is more than the storage can ever hold they cannot: the elements the
    // storage holds are gathered at its front, in order, and sorted there, and every hole
    // (those inside the storage too) stays a hole after them.
    int64_t sorted = store->slotCount;
    if (sorted > JS_ARRAY_MAX_STORAGE)
    {
        sorted = 0;
        for (int32_t i = 0; i < Capacity(store); ++i)
        {
            if (IsUnset(&store->slots[i])) continue;
            if (i != sorted)
            {
                store->slots[sorted] = store->slots[i];
                SetHole(&store->slots[i]);
            }
            ++sorted;
        }
    }
    else if (sorted > Capacity(store) && !ResizeStore(store, sorted))
        return;
    // The slot array stays where it is while comparisons run: nothing may move or free it.
    s_sortingStores.push_back(store);
    const int code = sorted > 0 ? QuickSort(store->slots, 0, sorted - 1, function) : 0;
    s_sortingStores.erase(std::find(s_sortingStores.begin(), s_sortingStores.end(), store));
    if (code == -5)
    {
        JS_ThrowTypeError("Could not convert array entry to string in call to Array.prototype.sort.");
        return;
    }
    if (code == -4) return;
    JS_SetObjectResult(result, array);
}

} // namespace

void JS_Array_Init()
{
    ScriptValue prototypeValue, constructorValue;
    TBObjectBase* prototype = ScriptValue_NewObject(&prototypeValue);
    JS_InitPlainObject(prototype);
    prototype->className = "[[Array]]";
    const JS_BuiltinMethod methods[] = {
        {"toString", F_ArrayProto_toString, 0},     {"toLocaleString", F_ArrayProto_toLocaleString, 0},
        {"concat", F_ArrayProto_concat, 1},         {"join", F_ArrayProto_join, 0},
        {"pop", F_ArrayProto_pop, 0},               {"push", F_ArrayProto_push, 1},
        {"reverse", F_ArrayProto_reverse, 0},       {"shift", F_ArrayProto_shift, 0},
        {"slice", F_ArrayProto_slice, 2},           {"sort", F_ArrayProto_sort, 1},
        {"splice", F_ArrayProto_splice, 2},         {"unshift", F_ArrayProto_unshift, 1},
        {"indexOf", F_ArrayProto_indexOf, 1},       {"lastIndexOf", F_ArrayProto_lastIndexOf, 1},
        {"every", F_ArrayProto_every, 1},           {"some", F_ArrayProto_some, 1},
        {"forEach", F_ArrayProto_forEach, 1},       {"map", F_ArrayProto_map, 1},
        {"filter", F_ArrayProto_filter, 1},         {"reduce", F_ArrayProto_reduce, 1},
        {"reduceRight", F_ArrayProto_reduceRight, 1},
    };
    JS_AddBuiltinMethods(prototype, methods, 6);
    CScriptRef* constructor = JS_NewBuiltinFunction(&constructorValue, JS_Array_Construct, 0);
    constructor->constructHook = JS_Array_Construct;
    JS_SetInternalSlotObject(constructor, JS_SLOT_PROTOTYPE, prototype, 0);
    JS_AddBuiltinFunction(constructor, "isArray", F_Array_isArray, 0, 0);
    prototype->AddObject("constructor", constructor, 0);
    JS_ArrayPrototype = prototype;
    // One "length" accessor serves every Array of this load; the prototype keeps it alive.
    s_lengthAccessor = JS_MakeBuiltinAccessor(JS_Array_GetLength, JS_Array_SetLength);
    s_lengthAccessorPrototype = prototype;
    prototype->AddObject("[[ArrayLength]]", s_lengthAccessor, 0);
    GlobalObject->AddObject("Array", constructor, 0);
}
