// Extensions: the packages of native functions that game code calls by name.
#pragma once

#include <cstdint>

struct ScriptValue;

// The id of the first extension function with exactly that name, or -1.
int32_t Extension_FindFunction(const char* name);
// Calls extension function id; false when no function has that id.
bool Extension_Call(int32_t id, int argc, ScriptValue* args, ScriptValue* result);
