// Code_Main arrays: shared copy-on-write arrays with an owner value and packed indices.
#include <atomic>
#include <cstring>
#include <mutex>
#include <unordered_set>

#include "Files/Code/Code_Main.h"
#include "Files/Code/VM_Exec.h"
#include "Platform/MemoryManager.h"

ArrayIndexError ArrayIndexErrorState = {false, 0, 0, 0, -1};

namespace
{
const char* const CODE_MAIN_FILE = "Files\\Code\\Code_Main";

// A value that compiled code may write through when an element reference fails and the
// game goes on: writes land here instead of through a null pointer.
ScriptValue s_scratchElement;

ScriptValue* ScratchElement()
{
    ScriptValue_Release(&s_scratchElement);
    ScriptValue_SetReal(&s_scratchElement, 0.0);
    return &s_scratchElement;
}

void RecordIndexError(const ValueArray* array, int32_t row, int32_t column)
{
    ArrayIndexErrorState.pending = true;
    ArrayIndexErrorState.row = row;
    ArrayIndexErrorState.column = column;
    ArrayIndexErrorState.rowCount = array ? array->rowCount : 0;
    ArrayIndexErrorState.rowLength =
        (array && row >= 0 && row < array->rowCount) ? array->rows[row].length : -1;
}

bool GrowRows(ValueArray* array, int32_t row, int line)
{
    if (row < array->rowCount) return true;
    int32_t newCount = row + 1;
    void* rows = MemoryManager::Realloc(array->rows, sizeof(ArrayRow) * static_cast<size_t>(newCount),
                                        CODE_MAIN_FILE, line);
    if (!rows) return false;
    array->rows = static_cast<ArrayRow*>(rows);
    std::memset(array->rows + array->rowCount, 0, sizeof(ArrayRow) * (newCount - array->rowCount));
    array->rowCount = newCount;
    return true;
}

bool GrowColumns(ArrayRow* row, int32_t column, int line)
{
    if (column < row->length) return true;
    int32_t newLength = column + 1;
    void* values = MemoryManager::Realloc(row->values, sizeof(ScriptValue) * static_cast<size_t>(newLength),
                                          CODE_MAIN_FILE, line);
    if (!values) return false;
    row->values = static_cast<ScriptValue*>(values);
    // Fresh elements read as the real 0 (zero-filled storage).
    std::memset(row->values + row->length, 0, sizeof(ScriptValue) * (newLength - row->length));
    row->length = newLength;
    return true;
}

bool InRange(const ValueArray* array, int32_t row, int32_t column)
{
    return row >= 0 && row < array->rowCount && column >= 0 && column < array->rows[row].length;
}

// A value that is about to be written through: gives it an array of its own when it has
// none, and copies a shared array it does not own.
void PrepareForWrite(ScriptValue* value)
{
    if (!value->Is(ValueKind::Array) || !value->arr)
    {
        if (value->IsOwningKind()) ScriptValue::Free(value);
        value->flags = 0;
        value->kind = static_cast<uint32_t>(ValueKind::Array);
        value->i64 = 0;
        value->arr = ValueArray_Create(value);
        return;
    }
    ValueArray* array = value->arr;
    // A count of 1 is this value's own reference, which no other thread can take away; a
    // larger count may fall at any moment (the collector's thread releasing a dead object's
    // values), so the shared array is copied and this value's reference released as any
    // other: the last one frees it.
    if (array->owner != value && array->refCount.load(std::memory_order_acquire) != 1)
    {
        value->arr = ValueArray_Copy(array, value);
        ValueArray_Release(array, value);
    }
}
// The arrays made while tracking is on (the collector's thread frees arrays too).
std::atomic<bool> s_trackArrays{false};
std::mutex s_trackedMutex;
std::unordered_set<const ValueArray*> s_trackedArrays;
} // namespace

void ValueArray_SetTracking(bool on)
{
    std::lock_guard<std::mutex> lock(s_trackedMutex);
    s_trackArrays.store(on, std::memory_order_relaxed);
    if (!on) s_trackedArrays.clear();
}

bool ValueArray_IsLive(const ValueArray* array)
{
    std::lock_guard<std::mutex> lock(s_trackedMutex);
    return array && s_trackedArrays.count(array) != 0;
}

void ValueArray_Untrack(const ValueArray* array)
{
    if (!s_trackArrays.load(std::memory_order_relaxed)) return;
    std::lock_guard<std::mutex> lock(s_trackedMutex);
    s_trackedArrays.erase(array);
}

ValueArray* ValueArray_Create(ScriptValue* owner)
{
    auto* array = static_cast<ValueArray*>(MemoryManager::Alloc(sizeof(ValueArray), CODE_MAIN_FILE, 580, true));
    if (!array) return nullptr;
    if (s_trackArrays.load(std::memory_order_relaxed))
    {
        std::lock_guard<std::mutex> lock(s_trackedMutex);
        s_trackedArrays.insert(array);
    }
    array->refCount.store(1, std::memory_order_relaxed);
    array->owner = owner;
    return array;
}

ValueArray* ValueArray_Copy(const ValueArray* array, ScriptValue* newOwner)
{
    ValueArray* copy = ValueArray_Create(newOwner);
    if (!copy || array->rowCount <= 0) return copy;
    copy->rows = static_cast<ArrayRow*>(
        MemoryManager::Alloc(sizeof(ArrayRow) * array->rowCount, CODE_MAIN_FILE, 643, true));
    if (!copy->rows) return copy;
    copy->rowCount = array->rowCount;
    for (int32_t r = 0; r < array->rowCount; ++r)
    {
        const ArrayRow& from = array->rows[r];
        if (from.length <= 0) continue;
        ArrayRow& to = copy->rows[r];
        to.values = static_cast<ScriptValue*>(
            MemoryManager::Alloc(sizeof(ScriptValue) * from.length, CODE_MAIN_FILE, 658, true));
        if (!to.values) continue;
        to.length = from.length;
        for (int32_t c = 0; c < from.length; ++c) ScriptValue::CopyConstruct(&to.values[c], &from.values[c]);
    }
    return copy;
}

ScriptValue* ScriptValue::ElementRef(ScriptValue* value, int32_t index)
{
    if (!value->Is(ValueKind::Array) || !value->arr)
    {
        VM_RuntimeError("trying to index variable that is not an array");
        return value;
    }
    ValueArray* array = value->arr;
    int32_t row = ArrayIndex_Row(index), column = ArrayIndex_Column(index);
    array->owner.SetIfNone(value);
    if (row < 0 || row >= array->rowCount)
    {
        VM_RuntimeError("first index out of bounds request %d maximum size is %d", row, array->rowCount);
        return ScratchElement();
    }
    if (column < 0 || column >= array->rows[row].length)
    {
        VM_RuntimeError("second index out of bounds request %d,%d maximum size is %d", row, column,
                        array->rowCount);
        return ScratchElement();
    }
    return &array->rows[row].values[column];
}

ScriptValue* ScriptValue::ArrayElementForWrite(ScriptValue* value, int32_t index)
{
    PrepareForWrite(value);
    ValueArray* array = value->arr;
    int32_t row = ArrayIndex_Row(index), column = ArrayIndex_Column(index);
    if (!array) return ScratchElement();
    if (row < 0)
    {
        VM_RuntimeError("first index out of bounds request %d maximum size is %d", row, array->rowCount);
        return ScratchElement();
    }
    if (column < 0)
    {
        // The row table grows to the row before the column is refused (no row's length
        // changes), as the element store does.
        GrowRows(array, row, 972);
        VM_RuntimeError("second index out of bounds request %d,%d maximum size is %d", row, column,
                        array->rowCount);
        return ScratchElement();
    }
    if (!GrowRows(array, row, 972) || !GrowColumns(&array->rows[row], column, 985)) return ScratchElement();
    return &array->rows[row].values[column];
}

bool ScriptValue_GetElement(ScriptValue* out, ScriptValue* source, int32_t index)
{
    if (!source->Is(ValueKind::Array))
    {
        if (index != ARRAY_INDEX_NONE) VM_RuntimeError("trying to index a variable which is not an array");
        ScriptValue::Assign(out, source);
        return true;
    }
    ValueArray* array = source->arr;
    if (array) array->owner.SetIfNone(source);
    if (index == ARRAY_INDEX_NONE)
    {
        ScriptValue::Assign(out, source);
        return true;
    }
    int32_t row = ArrayIndex_Row(index), column = ArrayIndex_Column(index);
    if (array && InRange(array, row, column))
    {
        ScriptValue::Assign(out, &array->rows[row].values[column]);
        return true;
    }
    RecordIndexError(array, row, column);
    if (out->IsOwningKind()) ScriptValue::Free(out);
    ScriptValue_SetReal(out, 0.0);
    return false;
}

void ScriptValue_SetElement(ScriptValue* destination, const ScriptValue* newValue, int32_t index)
{
    if (index == ARRAY_INDEX_NONE)
    {
        if (newValue->Is(ValueKind::Array) && newValue->arr)
            newValue->arr->owner.SetIfNone(const_cast<ScriptValue*>(newValue));
        ScriptValue::Assign(destination, newValue);
        return;
    }
    PrepareForWrite(destination);
    if (destination->arr) destination->arr->owner.SetIfNone(destination);
    ValueArray_SetElement(destination, newValue, index);
}

void ValueArray_SetElement(ScriptValue* arrayValue, const ScriptValue* newValue, int32_t index)
{
    ValueArray_SetRowElement(arrayValue, newValue, ArrayIndex_Row(index), ArrayIndex_Column(index));
}

void ValueArray_SetRowElement(ScriptValue* arrayValue, const ScriptValue* newValue, int32_t row, int32_t column)
{
    ValueArray* array = arrayValue->arr;
    if (!array) return;
    MemoryManager::PushTag("Array Set Value");
    if (row < 0 || column < 0)
    {
        // The row table grows to the row before the column is looked at, so a refused column
        // still leaves the row made (an empty row), and the recorded error counts it.
        if (row >= 0) GrowRows(array, row, 840);
        RecordIndexError(array, row, column);
    }
    else
    {
        // The new value may live in this very row, which growing moves: take it first.
        ScriptValue held;
        ScriptValue::CopyConstruct(&held, newValue);
        if (GrowRows(array, row, 840) && GrowColumns(&array->rows[row], column, 853))
            ScriptValue::Assign(&array->rows[row].values[column], &held);
        if (held.IsOwningKind()) ScriptValue::Free(&held);
    }
    MemoryManager::PopTag();
}

ScriptValue* ScriptValue_ArrayElementPtr(ScriptValue* value, int32_t index)
{
    if (value->Is(ValueKind::Unset))
    {
        VM_RuntimeError("ARRAY argument is unset");
        return nullptr;
    }
    if (!value->Is(ValueKind::Array) || !value->arr) return nullptr;
    int32_t row = ArrayIndex_Row(index), column = ArrayIndex_Column(index);
    if (!InRange(value->arr, row, column)) return nullptr;
    return &value->arr->rows[row].values[column];
}
