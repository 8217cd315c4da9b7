// JS_Convert: number conversion of values, and the property calls that need script objects.
#include "Files/Javascript/JS_Convert.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Files/Base/Utf8.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Javascript/JS_Global.h"

namespace
{
// The runtime's NaN: every bit but the sign set.
double RuntimeNaN()
{
    const uint64_t bits = 0x7FFFFFFFFFFFFFFFull;
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// Steps over white space code point by code point; returns the first other character.
const char* SkipWhiteSpace(const char* p)
{
    while (*p)
    {
        const char* next = p;
        if (!JS_IsWhiteSpace(Utf8_Decode(&next))) break;
        p = next;
    }
    return p;
}

// "0x" and hexadecimal digits, accumulated in a 32-bit integer that wraps and is then read
// as signed. False when no digit follows.
bool ParseHex(const char** cursor, double* out)
{
    const auto* p = reinterpret_cast<const unsigned char*>(*cursor + 2);
    if (!JS_IsRadixDigit(*p, 16)) return false;
    uint32_t value = 0;
    for (; JS_IsRadixDigit(*p, 16); ++p)
        value = value * 16u + static_cast<uint32_t>(JS_DigitValue(*p, 16));
    *out = static_cast<int32_t>(value);
    *cursor = reinterpret_cast<const char*>(p);
    return true;
}

bool ParseInfinity(const char** cursor, double* out)
{
    const char* s = *cursor;
    bool sign = s[0] == '-' || s[0] == '+';
    if (std::strncmp(s + (sign ? 1 : 0), "Infinity", 8) != 0) return false;
    *out = s[0] == '-' ? -INFINITY : INFINITY;
    *cursor = s + (sign ? 9 : 8);
    return true;
}

// Reads the number that starts at the cursor; false when the grammar stops there.
bool ParseNumber(const char** cursor, double* out)
{
    const char* s = *cursor;
    if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) return ParseHex(cursor, out);
    if (ParseInfinity(cursor, out)) return true;
    bool startsNumber = s[0] == '-' || s[0] == '+' || s[0] == '.' || (s[0] >= '0' && s[0] <= '9');
    if (!startsNumber) return false;
    // The C library's conversion; whatever it leaves must be white space.
    char* end = nullptr;
    *out = std::strtod(s, &end);
    *cursor = end;
    return true;
}

double TextToNumber(const char* text)
{
    if (!text) return 0.0;
    const char* s = SkipWhiteSpace(text);
    if (!*s) return 0.0; // the empty text and white space alone
    double value = 0.0;
    if (!ParseNumber(&s, &value)) return RuntimeNaN();
    s = SkipWhiteSpace(s);
    return *s ? RuntimeNaN() : value;
}

bool IsForeignKind(ValueKind kind)
{
    switch (kind)
    {
    case ValueKind::Array:
    case ValueKind::Pointer:
    case ValueKind::Vec3:
    case ValueKind::Vec4:
    case ValueKind::Vec44:
    case ValueKind::Accessor:
    case ValueKind::Iterator:
        return true;
    default:
        return false;
    }
}
} // namespace

int JS_ToNumber(ScriptValue* out, const ScriptValue* value)
{
    double number = 0.0;
    switch (value->Kind())
    {
    case ValueKind::Real:
    case ValueKind::Bool:
        number = value->real;
        break;
    case ValueKind::Int32:
        number = value->i32;
        break;
    case ValueKind::Int64:
        number = static_cast<double>(value->i64);
        break;
    case ValueKind::Null:
        break;
    case ValueKind::Undefined:
        number = RuntimeNaN();
        break;
    case ValueKind::String:
        number = TextToNumber(ScriptValue_GetStringText(value));
        break;
    case ValueKind::Object:
        return 1; // the default-value protocol needs script objects
    default:
        return 0; // out stays as the caller set it
    }
    if (out == value) ScriptValue_Release(out);
    ScriptValue_SetReal(out, number);
    return 0;
}

void JS_GetProperty(TBObjectBase*, ScriptValue* out, const char*)
{
    // No object holds properties yet: nothing is found.
    ScriptValue_SetKind(out, ValueKind::Unset);
}

bool JS_IsCallable(const ScriptValue* value)
{
    if (IsForeignKind(value->Kind()))
        VM_RuntimeError("unhandled type for JS_IsCallable %d", static_cast<int>(value->Kind()));
    // Only function objects are callable, and none exist yet.
    return false;
}

int JS_CallValue(TBObjectBase*, ScriptValue*, const ScriptValue*, int, ScriptValue*)
{
    return 1; // not a function object
}
