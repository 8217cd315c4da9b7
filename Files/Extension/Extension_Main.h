// Extensions: the packages of native functions that game code calls by name.
#pragma once

#include <cstdint>

struct ScriptValue;
class CExtensionPackage;

// The engine maker's own package: the data may list it, and it takes no part in anything.
constexpr const char* EXTENSION_MAKER_PACKAGE = "Pondrel Runner Support";

// The largest function id over the kept packages (0 when there is none).
extern int32_t ExtensionFunctionMaxId;

// Reads the extension chunk into packages (every offset absolute in the game data, read
// through the bounds-checked reader); false, naming the record, for a damaged chunk.
bool Extension_Load(const uint8_t* chunk, uint32_t size);
// Drops the maker's package, registers the files' constants, builds the tables by id and
// defines every function as a library function (a library that does not load leaves -1).
bool Extension_Prepare();
// The id of the first extension function with exactly that name, or -1.
int32_t Extension_FindFunction(const char* name);
// Calls extension function id; false when no function has that id.
bool Extension_Call(int32_t id, int argc, ScriptValue* args, ScriptValue* result);
// Runs every file's initialisation (game start) or finalisation (restart and game end)
// function: a script of that name when there is one, else the package's function. False,
// with a report, when one is missing or its script fails.
bool Extension_Initialise();
bool Extension_Finalise();
// Deletes the packages and the tables (the game data is released).
void Extension_Release();

// The package list (entries may be null: removed or absent records).
int32_t Extension_PackageCount();
CExtensionPackage* Extension_Package(int32_t index);
