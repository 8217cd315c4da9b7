// Code_Load: the first pass over the game data, the descriptor of compiled code, and the
// code, function-name and variable chunks.
#pragma once

#include <vector>

#include <cstddef>
#include <cstdint>

#include "Files/Runner/Runner_Reader.h"

struct BuiltinCallSlot;
struct CompiledCodeEntry;
struct ScriptStackFrame;

// A variable-name entry of the compiled code: game variables first (ids 0, 1, ...), then
// the built-in variables it touches (id -1 until bound).
struct VariableNameEntry
{
    const char* name;
    int32_t id;
};

// What the compiled code exports to the runner.
struct CompiledCodeDescriptor
{
    const uint8_t* image = nullptr; // a game-data image inside the executable (none here)
    uint32_t imageSize = 0;
    int32_t globalCount = 0;
    int32_t instanceCount = 0;
    int32_t functionCount = 0;
    VariableNameEntry* const* variableNames = nullptr; // null-terminated
    BuiltinCallSlot* const* slots = nullptr;           // null-terminated
    const CompiledCodeEntry* functions = nullptr;
    ScriptStackFrame** stackHead = nullptr;
};
// The compiled code's filler: installed by the program (the game, or a test).
using CompiledCodeFiller = void (*)(CompiledCodeDescriptor* descriptor);
void CompiledCode_SetFiller(CompiledCodeFiller filler);
// The compiled code's own binding after the chunk walk (installed like the filler): it runs
// only when the file's code bound as compiled code, and gives false, after reporting why
// through Code_LoadFailure, when the file does not fit the compiled code.
using CompiledCodeBinder = bool (*)();
void CompiledCode_SetBinder(CompiledCodeBinder binder);
// Allocates and fills the descriptor; binds the compiled table and the frame chain head.
CompiledCodeDescriptor* CompiledCode_MakeDescriptor();
extern CompiledCodeDescriptor* CodeDescriptor; // null until made
void CompiledCode_FreeDescriptor();

// The code chunk as Code_Load found it.
extern bool CodePresent;            // a "CODE" chunk was met
extern bool CodeBoundCompiled;      // its names matched the compiled table and bound to it
extern bool BytecodeFormatNew;      // format version 15 or later
extern int32_t FormatGeneration;    // 800
extern uint32_t CodeChunkCount;     // entries of "CODE"
extern const uint8_t* CodeChunkList; // the entry offsets
extern uint32_t StringChunkCount;   // "STRG"
extern const uint8_t* StringChunkList;
extern const uint8_t* VariableChunk; // "VARI" and its size in words
extern uint32_t VariableChunkWords;
extern int32_t VariableLocalsCount;  // the locals count that "VARI" declares (0 without one)

// The first pass. False when the load is refused (the message is reported and the process
// ends, or a child game ends).
bool Code_Load(uint8_t* image, size_t size);
// Writes the group lines and runs each group's registration routines.
void InitPSLFunctions();
// Registration routines of a group (0 .. 18, in the order of the group lines).
using PSLRegistration = void (*)();
void InitPSLFunctions_Add(int group, PSLRegistration routine);
// Empties every group and gives back their routines, for a caller that registers a table of
// its own for a while; InitPSLFunctions_Restore puts them back (replacing what was added).
std::vector<std::vector<PSLRegistration>> InitPSLFunctions_Take();
void InitPSLFunctions_Restore(std::vector<std::vector<PSLRegistration>> groups);

bool FUNC_Load(const uint8_t* chunk, uint32_t size, uint8_t* image);
bool CODE_Load(const uint8_t* chunk, uint32_t size, uint8_t* image);
bool VARI_Load(const uint8_t* chunk, uint32_t size, uint8_t* image);

// The walker's variable set-up before the chunks and its binding after them (false when
// the compiled code's binder refused the file).
void Code_Variable_SetUp();
bool Code_BindAfterWalk();

// After the walk: checks every bytecode body (refusing the load with a message when one is
// damaged) and refreshes the code of bodies made before the walk patched it. False when
// the load is refused.
bool Code_CheckBytecode();

// Back to the start (a relaunch loads again).
void Code_Load_Reset();

// Ends the load with a message: an aborting report, then exit code 1 (a child game ends
// the game instead).
void Code_LoadFailure(const char* text);
