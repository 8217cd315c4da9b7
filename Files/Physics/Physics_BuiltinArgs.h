// Physics_BuiltinArgs: what the physics built-in files share: the built-in signature, setting
// a real result, and argument readers for which arguments past the ones passed read as 0.
#pragma once

#include <cstdint>

#include "Files/Code/Code_Main.h"

#define PHYSICS_BUILTIN(name)                                                                                \
    void F_##name([[maybe_unused]] ScriptValue* result, [[maybe_unused]] CInstance* self,                    \
                  [[maybe_unused]] CInstance* other, [[maybe_unused]] int argc,                              \
                  [[maybe_unused]] ScriptValue* args)

namespace PhysicsArgs
{
inline void SetReal(ScriptValue* result, double d)
{
    ScriptValue_Release(result);
    ScriptValue_SetReal(result, d);
}

inline float F(int argc, const ScriptValue* args, int n)
{
    return n < argc ? Arg_GetFloat(args, n) : 0.0f;
}
inline int32_t I(int argc, const ScriptValue* args, int n)
{
    return n < argc ? Arg_GetInt32(args, n) : 0;
}
inline uint32_t U(int argc, const ScriptValue* args, int n)
{
    return n < argc ? Arg_GetUint32(args, n) : 0u;
}
inline bool B(int argc, const ScriptValue* args, int n)
{
    return n < argc && Arg_GetBool(args, n);
}
} // namespace PhysicsArgs

// Inside a built-in: argument n, or 0 past the ones passed.
#define AF(n) PhysicsArgs::F(argc, args, n)
#define AI(n) PhysicsArgs::I(argc, args, n)
#define AU(n) PhysicsArgs::U(argc, args, n)
#define AB(n) PhysicsArgs::B(argc, args, n)
