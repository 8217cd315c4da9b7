// Code_Constant: the process-wide table of named constants (built-in, platform, option and
// extension constants) and the lookup of asset names and constant names.
#pragma once

#include <cstdint>

struct ScriptValue;

// Appends an entry: a copy of the name and a copy of the value (the table holds one
// reference on a value that counts references). A null name appends nothing.
void Constant_Add(const char* name, const ScriptValue* value);
void Constant_AddReal(const char* name, double value);

// True for a non-empty text whose first character is an ASCII letter or '_' and whose
// later characters are ASCII letters, digits or '_'.
bool Constant_IsValidName(const char* text);

// Defines a constant from a name and its value text. The name is trimmed of characters of
// code 32 or below; an invalid name shows "Constant name %s  is not valid." and gives false.
// The value: a whole decimal or 0x-hexadecimal number, or a decimal real, gives that real;
// an absent or blank text gives 0; any other text gives the text itself.
bool Constant_Define(const char* name, const char* valueText);

// Defines every option constant of the loaded game, in order; false at the first failure.
bool Code_Constant_Prepare();

// The result becomes the index of the first asset kind that knows the name (sprites, legacy
// sounds, objects, audio assets, backgrounds, paths, fonts, timelines, scripts, rooms,
// shaders), else the value of the last constant of exactly that name; true on a hit. No
// hit: false with the result -1.
bool Asset_FindIndexByName(const char* name, ScriptValue* result);

// The value of the last entry whose name equals the name without regard to letter case;
// null when none.
const ScriptValue* Constant_FindValue(const char* name);
// The index of the last entry with exactly that name, or -1.
int32_t Constant_FindByName(const char* name);

// Appends the built-in constants (the version-2 flag and the Steam switch choose the
// conditional groups), then calls the platform registration.
void Constant_RegisterBuiltIns();
// The platform module's constant registration, called last by Constant_RegisterBuiltIns;
// null (nothing appended) until the platform layer installs it.
extern void (*Platform_RegisterConstants)();

// Frees every name and value and empties the table.
void Constant_Release();

int32_t Constant_Count();
const char* Constant_Name(int32_t index);         // null outside the table
const ScriptValue* Constant_Value(int32_t index); // null outside the table

// When a built-in constant is appended.
enum class ConstantCondition : uint8_t
{
    Always,
    Version2,    // only with version-2 game data
    NotVersion2, // only without version-2 game data
    NoSteam,     // only while the Steam switch is off
};
struct BuiltInConstant
{
    const char* name;
    double value;
    ConstantCondition when;
};
// The built-in constant rows in registration order.
const BuiltInConstant* Constant_BuiltIns(int32_t* count);
