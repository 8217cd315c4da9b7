// JS_Array: Array objects of the object runtime: the element store with its "length"
// accessor, the hooks that send index names to the store, the constructor and the methods
// of Array.prototype.
#pragma once

#include <cstdint>

class CInstance;
class TBObjectBase;
struct ScriptValue;

// Lengths and indices the element store accepts: a length past this, or storage that cannot
// be had, throws RangeError "NoMessage". Holes take no storage until they are written.
constexpr int64_t JS_ARRAY_MAX_LENGTH = 0x7FFFFFFF;
constexpr int32_t JS_ARRAY_MAX_STORAGE = 1 << 25;

void JS_Array_Construct(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// A new empty Array (length 0); only the capacity is used.
void JS_NewArray(ScriptValue* result, CInstance* self, CInstance* other, int capacity, ScriptValue* args);
// A new Array holding copies of the values as elements 0 .. count - 1.
TBObjectBase* JS_NewArrayOf(ScriptValue* result, int count, const ScriptValue* values);
// A digits-only name (the empty name counts as 0) as an index, a value above cap counting as
// cap; false for any other name.
bool JS_IndexOfDigitsName(const char* name, int64_t cap, int64_t* index);
bool JS_IsArray(const ScriptValue* value);
bool JS_IsArrayObject(const TBObjectBase* object);
// The element store of an Array (slot 1), or null.
TBObjectBase* JS_ArrayStore(const TBObjectBase* array);
// Writes one element (flags 6), growing the store; false (RangeError thrown) when the index
// cannot be stored.
bool JS_ArrayStore_Set(TBObjectBase* store, int64_t index, const ScriptValue* value);
bool JS_GetIndexed(const ScriptValue* object, const ScriptValue* key, ScriptValue* out);
bool JS_SetIndexed(const ScriptValue* array, const ScriptValue* key, const ScriptValue* value);
bool JS_PutIndexAware(TBObjectBase* object, const char* name, const ScriptValue* value);
void JS_Array_GetOwnProperty(TBObjectBase* object, ScriptValue* out, const char* name);
int JS_Array_DefineOwnProperty(TBObjectBase* object, const char* name, const ScriptValue* value, bool throwFlag);
void JS_Array_GetLength(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_Array_SetLength(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
