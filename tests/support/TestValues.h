// Test fixtures: script values made in one expression. Strings hold a reference that the
// test releases (ScriptValue_Release).
#pragma once

#include <cstdint>
#include <vector>

#include "Files/Code/Code_Main.h"

namespace testvalues
{
inline ScriptValue Real(double d)
{
    ScriptValue v;
    ScriptValue_SetReal(&v, d);
    return v;
}
inline ScriptValue Int32(int32_t i)
{
    ScriptValue v;
    ScriptValue_SetInt32(&v, i);
    return v;
}
inline ScriptValue Int64(int64_t i)
{
    ScriptValue v;
    ScriptValue_SetInt64(&v, i);
    return v;
}
inline ScriptValue Bool(bool b)
{
    ScriptValue v;
    ScriptValue_SetBool(&v, b);
    return v;
}
inline ScriptValue Str(const char* text)
{
    ScriptValue v;
    ScriptValue_MakeString(&v, text);
    return v;
}
inline ScriptValue Kind(ValueKind k)
{
    ScriptValue v;
    ScriptValue_SetKind(&v, k);
    return v;
}
inline ScriptValue Undefined() { return Kind(ValueKind::Undefined); }

// The reals of an array's elements, in order, the array released; {-999} for a value that is no
// array (which is left as it is).
inline std::vector<double> ArrayReals(ScriptValue v)
{
    std::vector<double> out;
    if (!v.Is(ValueKind::Array)) return {-999};
    for (int32_t i = 0;; ++i)
    {
        ScriptValue e;
        ScriptValue_SetUndefined(&e);
        if (!ScriptValue_GetElement(&e, &v, i)) break;
        out.push_back(e.real);
        ScriptValue_Release(&e);
    }
    ScriptValue_Release(&v);
    return out;
}
} // namespace testvalues
