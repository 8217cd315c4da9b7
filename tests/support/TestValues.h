// Test fixtures: script values made in one expression. Strings hold a reference that the
// test releases (ScriptValue_Release).
#pragma once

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
} // namespace testvalues
