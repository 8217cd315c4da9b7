// Code_Main text: the text form of every value kind, the text buffer it is built in, and
// the string builder used by concatenation and operator messages.
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Object.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Javascript/JS_Convert.h"
#include "Platform/MemoryManager.h"

namespace
{
const char* const CODE_MAIN_FILE = "Files\\Code\\Code_Main";

// Print marks: each array and object is printed at most once per conversion.
uint32_t s_printCounter = 0;
int32_t s_printDepth = 0;
uint32_t s_printBaseMark = 0;

struct PrintScope
{
    PrintScope()
    {
        ++s_printCounter;
        if (s_printDepth == 0) s_printBaseMark = s_printCounter;
        ++s_printDepth;
    }
    ~PrintScope() { --s_printDepth; }
};

using Buf = char**;

void AppendReal(Buf cursor, Buf start, size_t* capacity, double d)
{
    char text[512];
    Real_FormatText(d, text, sizeof text);
    TextBuffer_Append(cursor, start, capacity, text);
}

// The arrays being printed, innermost first. A toString that the print calls may change any of
// them (their row tables and rows move) or drop their last reference; before such a call each
// takes a reference of its own, kept until its print ends, so a print that calls no script
// touches no reference count.
struct ArrayPrint
{
    ValueArray* array;
    ArrayPrint* outer;
    bool held;
    int32_t depth; // the arrays being printed, this one included
};
ArrayPrint* s_arrayPrints = nullptr;

// Deepest nesting of arrays whose elements are printed: an array inside that many is printed
// without its elements, as one printed already is, so that the print of an array nested
// without end (a script's loop of a = [a]) ends instead of going as deep as the nesting.
constexpr int32_t MAX_PRINTED_ARRAY_DEPTH = 512;

void HoldArraysBeingPrinted()
{
    // The outer frames of a held one are held already.
    for (ArrayPrint* frame = s_arrayPrints; frame && !frame->held; frame = frame->outer)
    {
        frame->array->refCount.fetch_add(1, std::memory_order_relaxed);
        frame->held = true;
    }
}

struct ArrayPrintScope
{
    ArrayPrint frame;
    explicit ArrayPrintScope(ValueArray* array)
        : frame{array, s_arrayPrints, false, s_arrayPrints ? s_arrayPrints->depth + 1 : 1}
    {
        s_arrayPrints = &frame;
    }
    ~ArrayPrintScope()
    {
        s_arrayPrints = frame.outer;
        if (frame.held) ValueArray_Release(frame.array, nullptr);
    }
    ArrayPrintScope(const ArrayPrintScope&) = delete;
    ArrayPrintScope& operator=(const ArrayPrintScope&) = delete;
};

void AppendArray(Buf cursor, Buf start, size_t* capacity, ValueArray* array)
{
    TextBuffer_Append(cursor, start, capacity, "{ ");
    const int32_t depth = s_arrayPrints ? s_arrayPrints->depth : 0;
    if (array && array->printMark < s_printBaseMark && depth < MAX_PRINTED_ARRAY_DEPTH)
    {
        array->printMark = s_printCounter;
        ArrayPrintScope scope(array);
        // The row table and the row are read again for every element: an element's print may
        // have run a script that resized the array.
        for (int32_t r = 0; r < array->rowCount; ++r)
        {
            TextBuffer_Append(cursor, start, capacity, "{ ");
            for (int32_t c = 0; c < array->rows[r].length; ++c)
            {
                if (c > 0) TextBuffer_Append(cursor, start, capacity, ",");
                ScriptValue_AppendText(cursor, start, capacity, &array->rows[r].values[c]);
            }
            TextBuffer_Append(cursor, start, capacity, " }, ");
        }
    }
    TextBuffer_Append(cursor, start, capacity, " }");
}

void AppendObject(Buf cursor, Buf start, size_t* capacity, TBObjectBase* object)
{
    if (!object)
    {
        TextBuffer_Append(cursor, start, capacity, "null");
        return;
    }
    if (object->printMark >= s_printBaseMark) return;
    object->printMark = s_printCounter;
    // The lookup hands out the stored cell without a reference: a copy holding one of its own
    // is what the print uses and releases, so a toString that is a text or an array is left
    // with the references the object holds.
    ScriptValue cell, method;
    ScriptValue_SetKind(&cell, ValueKind::Unset);
    JS_GetProperty(object, &cell, "toString");
    ScriptValue::CopyConstruct(&method, &cell);
    if (JS_IsCallable(&method))
    {
        HoldArraysBeingPrinted();
        ScriptValue result;
        ScriptValue_SetUndefined(&result);
        {
            // The built-in whose argument is being printed may hold scratch texts already.
            ScratchBufferHold hold;
            JS_CallValue(object, &result, &method, 0, nullptr);
        }
        if (const char* text = ScriptValue_GetStringText(&result)) TextBuffer_Append(cursor, start, capacity, text);
        ScriptValue_Release(&result);
    }
    ScriptValue_Release(&method);
}
} // namespace

int Real_FormatText(double d, char* out, size_t size)
{
    if (std::isnan(d)) return std::snprintf(out, size, "NaN");
    // -2^63 itself is a 64-bit integer (round gives it for NaN); 2^63 is not.
    if (d >= -9223372036854775808.0 && d < 9223372036854775808.0 && d == std::trunc(d))
        return std::snprintf(out, size, "%lld", static_cast<long long>(d));
    return std::snprintf(out, size, "%.2f", d);
}

void TextBuffer_Append(char** cursor, char** start, size_t* capacity, const char* text)
{
    size_t add = std::strlen(text);
    size_t used = *start ? static_cast<size_t>(*cursor - *start) : 0;
    if (*capacity < used + add + 1)
    {
        size_t grown = *capacity * 2;
        size_t needed = used + add + 1;
        size_t newCapacity = grown > needed ? grown : needed + 1;
        void* block = MemoryManager::Realloc(*start, newCapacity, CODE_MAIN_FILE, 1013);
        if (!block) return;
        *start = static_cast<char*>(block);
        *cursor = *start + used;
        *capacity = newCapacity;
    }
    std::memcpy(*cursor, text, add + 1);
    *cursor += add;
}

void ScriptValue_AppendText(char** cursor, char** start, size_t* capacity, const ScriptValue* value)
{
    PrintScope scope;
    char text[64];
    switch (value->Kind())
    {
    case ValueKind::Real: AppendReal(cursor, start, capacity, value->real); break;
    case ValueKind::String:
        if (const char* s = ScriptValue_GetStringText(value)) TextBuffer_Append(cursor, start, capacity, s);
        break;
    case ValueKind::Array: AppendArray(cursor, start, capacity, value->arr); break;
    case ValueKind::Pointer:
        std::snprintf(text, sizeof text, "%p", value->ptr);
        TextBuffer_Append(cursor, start, capacity, text);
        break;
    case ValueKind::Undefined: TextBuffer_Append(cursor, start, capacity, "undefined"); break;
    case ValueKind::Object: AppendObject(cursor, start, capacity, value->obj); break;
    case ValueKind::Int32:
        std::snprintf(text, sizeof text, "%d", value->i32);
        TextBuffer_Append(cursor, start, capacity, text);
        break;
    case ValueKind::Int64:
        std::snprintf(text, sizeof text, "%" PRId64, value->i64);
        TextBuffer_Append(cursor, start, capacity, text);
        break;
    case ValueKind::Bool: TextBuffer_Append(cursor, start, capacity, value->real == 0.0 ? "0" : "1"); break;
    case ValueKind::Unset: VM_RuntimeError("STRING argument is unset"); break;
    default: break;
    }
}

char* ScriptValue_ToText(const ScriptValue* value)
{
    size_t capacity = 16;
    char* start = static_cast<char*>(MemoryManager::Alloc(capacity, CODE_MAIN_FILE, 518, true));
    char* cursor = start;
    ScriptValue_AppendText(&cursor, &start, &capacity, value);
    return start;
}

// ---- StringBuilder -----------------------------------------------------------------------------

StringBuilder::~StringBuilder() { MemoryManager::Free(data); }

void StringBuilder::Append(const char* text, size_t n)
{
    if (length + n + 1 > capacity)
    {
        size_t base = capacity ? capacity : n + 1;
        size_t newCapacity = base * 3 / 2;
        size_t least = (length + n + 1) * 3 / 2;
        if (newCapacity < least) newCapacity = least;
        void* block = MemoryManager::Realloc(data, newCapacity, CODE_MAIN_FILE, __LINE__);
        if (!block) return;
        data = static_cast<char*>(block);
        capacity = newCapacity;
    }
    std::memcpy(data + length, text, n);
    length += n;
    data[length] = '\0';
}

void StringBuilder::Append(const char* text)
{
    if (text) Append(text, std::strlen(text)); // a null text changes nothing
}

void StringBuilder::AppendValue(StringBuilder* builder, const ScriptValue* value)
{
    if (value->Is(ValueKind::Undefined))
    {
        VM_RuntimeError("unable to add undefined to a string");
        return;
    }
    char* text = ScriptValue_ToText(value);
    if (text) builder->Append(text);
    MemoryManager::Free(text);
}
