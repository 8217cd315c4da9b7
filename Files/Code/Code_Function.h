// Code_Function: the table of built-in functions, called by index.
#pragma once

#include <cstdint>

struct ScriptValue;
class CInstance;

using BuiltinFunction = void (*)(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                                 ScriptValue* args);

struct BuiltinFunctionEntry
{
    char name[64];
    BuiltinFunction function;
    int32_t argumentCount; // -1: any
    int32_t reserved;      // always -1
};

// The built-in that is running (null outside any call); argument getters name it.
extern BuiltinFunctionEntry* CurrentBuiltin;

// The running built-in's name for messages.
inline const char* CurrentBuiltin_Name() { return CurrentBuiltin ? CurrentBuiltin->name : "<unknown>"; }
