// Resource built-ins: scripts query, create, change, save and unload sprites, backgrounds,
// sounds, fonts, paths, scripts, timelines, objects, rooms, assets, textures and texture groups
// by their integer index.
//
// The registration list (names, argument counts, version conditions) is one ordered table in
// Function_Resource.cpp; each family supplies its implementations by name from its own file, so
// the families stay apart and the order lives in one place.
#pragma once

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"

#include <cstdint>
#include <span>

// One implementation of a resource built-in under one script name (aliases have a row each).
struct ResourceBuiltin
{
    const char* name;
    BuiltinFunction function;
};

// The implementations of each family (Function_Resource_<family>.cpp).
std::span<const ResourceBuiltin> FunctionResource_SpriteBackgroundRows();
std::span<const ResourceBuiltin> FunctionResource_FontPathScriptTimelineRows();
std::span<const ResourceBuiltin> FunctionResource_ObjectRoomRows();
std::span<const ResourceBuiltin> FunctionResource_AssetTextureSoundRows();

// When an entry of the registration list is registered.
enum class ResourceWhen : uint8_t
{
    Always,
    Version2,    // only with version-2 game data
    NotVersion2, // only without version-2 game data
};
struct ResourceEntry
{
    const char* name;
    int32_t argumentCount; // -1: any number
    ResourceWhen when;
};
// The registration list in its order (212 entries: 209 for version-2 data, 197 otherwise).
std::span<const ResourceEntry> FunctionResource_Entries();

// Registers the module's built-ins in list order through Function_Add, with the conditions
// checked against Runner.version2Data. An entry whose family has no implementation of it is
// left out.
void Function_Resource_Register();

// The result and argument conventions the family files share: reals for numbers and flags,
// new strings for names (null gives the empty text).
namespace resource_values
{
inline void Real(ScriptValue* result, double value)
{
    ScriptValue_Release(result);
    ScriptValue_SetReal(result, value);
}
inline void Text(ScriptValue* result, const char* text)
{
    ScriptValue_Release(result);
    ScriptValue_MakeString(result, text ? text : "");
}
inline int32_t Int(ScriptValue* args, int n)
{
    return Arg_GetInt32(args, n);
}
inline float Float(ScriptValue* args, int n)
{
    return Arg_GetFloat(args, n);
}
} // namespace resource_values
