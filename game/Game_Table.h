// The game library's tables: its compiled functions, the variables and built-ins they use,
// the objects they name, and the descriptor of compiled code that hands them to the runner.
// Every table comes from one of the lists beside this file (Game_*.def).
#pragma once

#include <cstdint>

#include "Files/Code/Code_Code.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Load.h"

class CInstance;
struct ScriptStackFrame;
struct ScriptValue;

// Every compiled function: object events and room creation code take (self, other); scripts
// also take the result, the argument count and the arguments, and give the result back.
#define GAME_EVENT(object, event, sub) void psl_Object_##object##_##event##_##sub(CInstance* self, CInstance* other);
#define GAME_SCRIPT(name)                                                                                      \
    ScriptValue* psl_Script_##name(CInstance* self, CInstance* other, ScriptValue* result, int argc,           \
                                   ScriptValue** args);
#define GAME_ROOMCC(room, n) void psl_RoomCC_##room##_##n##_Create(CInstance* self, CInstance* other);
#include "game/Game_Functions.def"
#undef GAME_EVENT
#undef GAME_SCRIPT
#undef GAME_ROOMCC

// The code index of every function: its line in Game_Functions.def.
enum GameFunctionIndex : int32_t
{
#define GAME_EVENT(object, event, sub) CODE_psl_Object_##object##_##event##_##sub,
#define GAME_SCRIPT(name) CODE_psl_Script_##name,
#define GAME_ROOMCC(room, n) CODE_psl_RoomCC_##room##_##n##_Create,
#include "game/Game_Functions.def"
#undef GAME_EVENT
#undef GAME_SCRIPT
#undef GAME_ROOMCC
    GAME_FUNCTION_COUNT
};

// Game variables by id (instance and global variables share the numbering).
enum GameVariable : int32_t
{
#define GAME_VARIABLE(name) VAR_##name,
#include "game/Game_Variables.def"
#undef GAME_VARIABLE
    GAME_VARIABLE_COUNT
};

// The engine's built-in variables the game touches, by their place after the game variables.
enum GameBuiltinVariable : int32_t
{
#define GAME_BUILTIN_VARIABLE(name) BV_##name,
#include "game/Game_BuiltinVariables.def"
#undef GAME_BUILTIN_VARIABLE
    GAME_BUILTIN_VARIABLE_COUNT
};

// The built-in call slots.
enum GameBuiltin : int32_t
{
#define GAME_BUILTIN(identifier, name) FN_##identifier,
#include "game/Game_Builtins.def"
#undef GAME_BUILTIN
    GAME_BUILTIN_COUNT
};

// The game's objects, by their slot in Game_ObjectIndex.
enum GameObject : int32_t
{
#define GAME_OBJECT(name) OBJ_##name,
#include "game/Game_Objects.def"
#undef GAME_OBJECT
    GAME_OBJECT_COUNT
};

// Game variables, then the built-in variables: the variable-name entries.
constexpr int32_t GAME_VARIABLE_NAME_COUNT =
    static_cast<int32_t>(GAME_VARIABLE_COUNT) + static_cast<int32_t>(GAME_BUILTIN_VARIABLE_COUNT);

// The compiled-code table: entry i is code index i; a last entry of nulls ends it.
extern const CompiledCodeEntry Game_Functions[GAME_FUNCTION_COUNT + 1];

// The variable-name entries: game variables (id = position), then built-in variables (id -1
// until the load binds them); the null-terminated list of pointers the descriptor hands out.
extern VariableNameEntry Game_VariableNameEntries[GAME_VARIABLE_NAME_COUNT + 1];
extern VariableNameEntry* const Game_VariableNames[GAME_VARIABLE_NAME_COUNT + 1];

// The built-in call slots (index -1 until the load binds them) and their null-terminated list.
extern BuiltinCallSlot Game_BuiltinSlots[GAME_BUILTIN_COUNT + 1];
extern BuiltinCallSlot* const Game_BuiltinSlotList[GAME_BUILTIN_COUNT + 1];

// The objects by name and the index the loaded game data gives each. Until the load binds
// them each holds the target `noone` (-4), which reaches no instance (-1 would be self).
extern const char* const Game_ObjectNames[GAME_OBJECT_COUNT];
extern int32_t Game_ObjectIndex[GAME_OBJECT_COUNT];

// The head of the chain of frames that the game's functions push (the runner reads it
// through the descriptor).
extern ScriptStackFrame* Game_ScriptStackTop;

// Fills the descriptor of compiled code: counts, the four tables and the frame-chain head.
// The variable ids and slot indices go back to their unbound values first.
void Game_FillDescriptor(CompiledCodeDescriptor* descriptor);
// After the chunk walk, when the file's code bound to this table: fills Game_ObjectIndex by
// name from the loaded objects, and checks that every built-in call slot found its function.
// An object the file lacks, or a built-in no registration provides, refuses the load
// (Code_LoadFailure, naming them) and gives false.
bool Game_BindAfterWalk();
// Installs the filler and the binder with the loader (the runner does this before it starts).
void Game_Install();
