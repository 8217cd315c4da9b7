// Function_Array: the array built-ins, the type tests and the bool, int64 and ptr
// conversions. Array arguments are the caller's values copied without a reference, so every
// write goes into the array the caller's value refers to, in place.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Function/Function_Math.h"

#define MATH_BUILTIN(name)                                                                                   \
    void F_##name([[maybe_unused]] ScriptValue* result, [[maybe_unused]] CInstance* self, [[maybe_unused]] CInstance* other,   \
                  [[maybe_unused]] int argc, [[maybe_unused]] ScriptValue* args)

namespace
{
constexpr uint32_t KIND_ARRAY = static_cast<uint32_t>(ValueKind::Array);

void SetReal(ScriptValue* result, double d)
{
    if (result->IsOwningKind()) ScriptValue::Free(result);
    ScriptValue_SetReal(result, d);
}

// The whole kind word (flag bits included) compared with the kind number.
void KindTest(ScriptValue* result, const ScriptValue* args, int argc, ValueKind kind)
{
    SetReal(result, argc >= 1 && args[0].kind == static_cast<uint32_t>(kind) ? 1.0 : 0.0);
}

// The array (whole kind word 2) with its record, or null.
ValueArray* ArrayOf(const ScriptValue* value)
{
    return value->kind == KIND_ARRAY ? value->arr : nullptr;
}

// The shared checks of the read and write built-ins: the argument count (when checked), the
// array kind and its record. The message names the count when the value is an array.
bool CheckArray(const char* name, const ScriptValue* args, int argc, int expected, bool checkCount)
{
    bool countOk = checkCount ? argc == expected : argc >= expected;
    if (countOk && argc >= 1 && ArrayOf(&args[0])) return true;
    if (argc >= 1 && args[0].kind == KIND_ARRAY)
        VM_RuntimeError("%s :: takes %d arguments", name, expected);
    else if (argc >= 1)
        VM_RuntimeError("%s :: argument 0 is not an array", name);
    else
        VM_RuntimeError("%s :: takes %d arguments", name, expected);
    return false;
}

// The packed index of a one- or two-index built-in.
int32_t IndexOf(const ScriptValue* args, bool twoD)
{
    int32_t i = Arg_GetInt32(args, 1);
    if (!twoD) return i;
    int32_t j = Arg_GetInt32(args, 2);
    return static_cast<int32_t>(static_cast<uint32_t>(i) * static_cast<uint32_t>(ARRAY_ROW_STRIDE) +
                                static_cast<uint32_t>(j));
}

// Raises the index error the last element access recorded, if any, with its four numbers.
void ReportIndexError(const char* format)
{
    if (!ArrayIndexErrorState.pending) return;
    ArrayIndexErrorState.pending = false;
    const ArrayIndexError& e = ArrayIndexErrorState;
    char text[256];
    std::snprintf(text, sizeof text, format, e.row, e.column, e.rowCount, e.rowLength);
    VM_RuntimeError("%s", text);
}

enum class SetForm
{
    Plain,
    Pre,
    Post,
};

struct SetNames
{
    const char* check;      // the name in the count and kind messages
    const char* indexError; // the out-of-range format
};

void ArraySet(ScriptValue* result, ScriptValue* args, int argc, bool twoD, SetForm form, const SetNames& names)
{
    int expected = twoD ? 4 : 3;
    // array_set_post makes no count or kind test (the element read reports a value that is
    // not an array, and nothing is stored into one); it still needs its index and value.
    bool checked = form != SetForm::Post || twoD;
    if (checked ? !CheckArray(names.check, args, argc, expected, true) : argc < expected)
    {
        if (!checked) VM_RuntimeError("%s :: takes %d arguments", names.check, expected);
        return;
    }
    const ScriptValue* value = &args[expected - 1];
    int32_t index = IndexOf(args, twoD);
    ArrayIndexErrorState.pending = false;
    bool readFailed = false;
    if (form == SetForm::Post)
    {
        // The old element first; a failed read is reported and the store still made.
        ScriptValue_GetElement(result, &args[0], index);
        readFailed = ArrayIndexErrorState.pending;
        ReportIndexError(names.indexError);
    }
    if (ArrayOf(&args[0])) ValueArray_SetElement(&args[0], value, index);
    if (form == SetForm::Pre) ScriptValue::Assign(result, value);
    if (readFailed)
        ArrayIndexErrorState.pending = false;
    else
        ReportIndexError(names.indexError);
}

void ArrayGet(ScriptValue* result, ScriptValue* args, int argc, bool twoD, const char* name, const char* indexError)
{
    int expected = twoD ? 3 : 2;
    // array_get makes no count test beyond having its index; array_get_2D wants exactly 3.
    if (!CheckArray(name, args, argc, expected, twoD)) return;
    ArrayIndexErrorState.pending = false;
    ScriptValue_GetElement(result, &args[0], IndexOf(args, twoD));
    ReportIndexError(indexError);
}

int32_t RowCount(const ValueArray* array) { return array ? array->rowCount : 0; }
int32_t RowLength(const ValueArray* array, int32_t row)
{
    return (array && row >= 0 && row < array->rowCount) ? array->rows[row].length : 0;
}
} // namespace

// ---- Type tests -------------------------------------------------------------------------------

MATH_BUILTIN(is_real) { KindTest(result, args, argc, ValueKind::Real); }
MATH_BUILTIN(is_string) { KindTest(result, args, argc, ValueKind::String); }
MATH_BUILTIN(is_array) { KindTest(result, args, argc, ValueKind::Array); }
MATH_BUILTIN(is_ptr) { KindTest(result, args, argc, ValueKind::Pointer); }
MATH_BUILTIN(is_vec3) { KindTest(result, args, argc, ValueKind::Vec3); }
MATH_BUILTIN(is_undefined) { KindTest(result, args, argc, ValueKind::Undefined); }
MATH_BUILTIN(is_int32) { KindTest(result, args, argc, ValueKind::Int32); }
MATH_BUILTIN(is_vec4) { KindTest(result, args, argc, ValueKind::Vec4); }
MATH_BUILTIN(is_matrix) { KindTest(result, args, argc, ValueKind::Vec44); }
MATH_BUILTIN(is_int64) { KindTest(result, args, argc, ValueKind::Int64); }
MATH_BUILTIN(is_bool) { KindTest(result, args, argc, ValueKind::Bool); }

MATH_BUILTIN(is_nan)
{
    if (Function_ArgsPassed(argc, 1)) SetReal(result, std::isnan(Arg_GetReal(args, 0)) ? 1.0 : 0.0);
}
MATH_BUILTIN(is_infinity)
{
    if (Function_ArgsPassed(argc, 1)) SetReal(result, std::isinf(Arg_GetReal(args, 0)) ? 1.0 : 0.0);
}

MATH_BUILTIN(typeof)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    if (result->IsOwningKind()) ScriptValue::Free(result);
    ScriptValue_MakeString(result, ScriptValue_KindName(&args[0]));
}

// ---- Conversions ------------------------------------------------------------------------------

MATH_BUILTIN(bool)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    bool b = ScriptValue::ToBool(&args[0]);
    if (result->IsOwningKind()) ScriptValue::Free(result);
    ScriptValue_SetBool(result, b);
}

MATH_BUILTIN(int64)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    int64_t i = ScriptValue::ToInt64(&args[0]);
    if (result->IsOwningKind()) ScriptValue::Free(result);
    ScriptValue_SetInt64(result, i);
}

MATH_BUILTIN(ptr)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    uintptr_t p = ScriptValue::ToPointer(&args[0]);
    if (result->IsOwningKind()) ScriptValue::Free(result);
    ScriptValue_SetKind(result, ValueKind::Pointer);
    result->i64 = static_cast<int64_t>(p);
}

// ---- Sizes ------------------------------------------------------------------------------------

MATH_BUILTIN(array_length_1d)
{
    const ValueArray* array = argc >= 1 ? ArrayOf(&args[0]) : nullptr;
    SetReal(result, RowLength(array, 0));
}

MATH_BUILTIN(array_length_2d)
{
    const ValueArray* array = argc >= 2 ? ArrayOf(&args[0]) : nullptr;
    SetReal(result, array ? RowLength(array, Arg_GetInt32(args, 1)) : 0);
}

MATH_BUILTIN(array_height_2d)
{
    const ValueArray* array = argc == 1 ? ArrayOf(&args[0]) : nullptr;
    SetReal(result, RowCount(array));
}

// ---- Reading and writing elements -------------------------------------------------------------

MATH_BUILTIN(array_get)
{
    ArrayGet(result, args, argc, false, "array_get", "array_get :: Index [%d,%d] out of range [%d,%d]");
}

MATH_BUILTIN(array_get_2D)
{
    ArrayGet(result, args, argc, true, "array_get_2D", "array_get_2d :: variable Index [%d,%d] out of range [%d,%d]");
}

MATH_BUILTIN(array_set)
{
    ArraySet(result, args, argc, false, SetForm::Plain,
             {"array_set", "array_set :: variable Index [%d,%d] out of range [%d,%d]"});
}

MATH_BUILTIN(array_set_pre)
{
    ArraySet(result, args, argc, false, SetForm::Pre,
             {"array_set", "array_set_pre :: variable Index [%d,%d] out of range [%d,%d]"});
}

MATH_BUILTIN(array_set_post)
{
    ArraySet(result, args, argc, false, SetForm::Post,
             {"array_set_post", "array_set_post :: variable Index [%d,%d] out of range [%d,%d]"});
}

MATH_BUILTIN(array_set_2D)
{
    ArraySet(result, args, argc, true, SetForm::Plain,
             {"array_set_2d", "array_set_2d :: variable Index [%d,%d] out of range [%d,%d]"});
}

MATH_BUILTIN(array_set_2D_pre)
{
    ArraySet(result, args, argc, true, SetForm::Pre,
             {"array_set_2d", "array_set_2d_pre :: variable Index [%d,%d] out of range [%d,%d]"});
}

MATH_BUILTIN(array_set_2D_post)
{
    ArraySet(result, args, argc, true, SetForm::Post,
             {"array_set_2d", "array_set_2d_post :: variable Index [%d,%d] out of range [%d,%d]"});
}

// ---- Whole arrays -----------------------------------------------------------------------------

MATH_BUILTIN(array_create)
{
    int32_t size = argc >= 1 ? Arg_GetInt32(args, 0) : 0;
    if (result->IsOwningKind()) ScriptValue::Free(result);
    ScriptValue_SetKind(result, ValueKind::Array);
    result->arr = ValueArray_Create(result);
    if (size <= 0 || !result->arr) return;
    // One row of size elements, however long: the row is addressed by column, not by the
    // packed index (whose stride would start a second row at 32,000).
    if (argc < 2)
    {
        // Growing to the last column fills every element with the real 0.
        ScriptValue zero;
        ScriptValue_SetReal(&zero, 0.0);
        ValueArray_SetRowElement(result, &zero, 0, size - 1);
        return;
    }
    // The first store, at the last index, grows the row to its whole length. When that growth
    // fails (the row would pass what one block can hold) the array stays empty: each smaller
    // store would only try, and report, a growth nearly as large again.
    ValueArray_SetRowElement(result, &args[1], 0, size - 1);
    const ValueArray* made = result->arr;
    if (made->rowCount < 1 || made->rows[0].length < size) return;
    for (int32_t i = size - 2; i >= 0; --i)
        ValueArray_SetRowElement(result, &args[1], 0, i);
}

MATH_BUILTIN(array_equals)
{
    if (argc != 2)
    {
        VM_RuntimeError("array_equals :: takes 2 arguments");
        return;
    }
    if (!args[0].Is(ValueKind::Array) || !args[1].Is(ValueKind::Array))
    {
        if (args[0].kind != KIND_ARRAY)
            VM_RuntimeError("array_equals :: argument 0 is not an array");
        else
            VM_RuntimeError("array_equals :: argument 1 is not an array");
        return;
    }
    // An array value without a record counts as an array with no rows.
    const ValueArray* a = args[0].arr;
    const ValueArray* b = args[1].arr;
    int d = RowCount(b) - RowCount(a);
    for (int32_t r = 0; d == 0 && r < RowCount(a); ++r)
    {
        d = RowLength(b, r) - RowLength(a, r);
        for (int32_t c = 0; d == 0 && c < RowLength(a, r); ++c)
            d = ScriptValue_Compare(&a->rows[r].values[c], &b->rows[r].values[c], MathEpsilon, 0);
    }
    if (result->IsOwningKind()) ScriptValue::Free(result);
    ScriptValue_SetBool(result, d == 0);
}

MATH_BUILTIN(array_copy)
{
    if (argc != 5)
    {
        VM_RuntimeError("array_copy :: takes 5 arguments");
        return;
    }
    if (!args[0].Is(ValueKind::Array) || !args[2].Is(ValueKind::Array))
    {
        if (args[0].kind != KIND_ARRAY)
            VM_RuntimeError("array_copy :: argument 0 is not an array");
        else
            VM_RuntimeError("array_copy :: argument 2 is not an array");
        return;
    }
    int32_t di = Arg_GetInt32(args, 1);
    int32_t si = Arg_GetInt32(args, 3);
    int32_t n = Arg_GetInt32(args, 4);
    // Only the packed indices 0 up to the source's last row can hold an element, and no
    // index past 32 bits is written: the steps outside those bounds would find nothing, so a
    // huge length costs no more than the source's size. The bounds are taken before copying:
    // a copy within one array grows it only below the source index still to be read.
    const ValueArray* source = args[2].arr;
    int64_t sourceEnd = static_cast<int64_t>(source ? source->rowCount : 0) * ARRAY_ROW_STRIDE;
    int64_t last = static_cast<int64_t>(n) - 1;
    last = std::min(last, sourceEnd - 1 - si);
    last = std::min(last, static_cast<int64_t>(INT32_MAX) - std::max<int64_t>(si, di));
    int64_t first = std::max<int64_t>(0, -static_cast<int64_t>(si));
    // From the last element down, so that an overlapping copy to a higher index within one
    // array reads every element before it is overwritten.
    for (int64_t k = last; k >= first; --k)
    {
        const ScriptValue* element = ScriptValue_ArrayElementPtr(&args[2], static_cast<int32_t>(si + k));
        if (element) ValueArray_SetElement(&args[0], element, static_cast<int32_t>(di + k));
    }
    // A negative destination index stores nothing and is not reported here.
    ArrayIndexErrorState.pending = false;
}
