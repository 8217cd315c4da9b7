// Code_Code: code bodies (compiled, bytecode or constant), the code table, and running a body.
#pragma once

#include <cstdint>

#include "Files/Code/Code_Main.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Runner/Runner_CommandLine.h"

class CInstance;
class VMBuffer;

// Compiled game functions: an event or room-creation body takes (self, other); a script
// also takes a result, an argument count and pointers to its argument values.
using CompiledEventFunction = void (*)(CInstance* self, CInstance* other);
using CompiledScriptFunction = ScriptValue* (*)(CInstance* self, CInstance* other, ScriptValue* result,
                                                int argc, ScriptValue** args);

// One entry of the compiled-code table; entry i is the compiled form of code body i.
// Exactly one of the two functions is set.
struct CompiledCodeEntry
{
    const char* name;
    CompiledEventFunction event;
    CompiledScriptFunction script;
};

// The bound compiled-code table (null and 0 until the game's table is bound).
extern const CompiledCodeEntry* CompiledCodeTable;
extern int32_t CompiledCodeCount;
void CompiledCode_SetTable(const CompiledCodeEntry* table, int32_t count);
// Entry index, or null outside the table.
const CompiledCodeEntry* CompiledCode_Get(int32_t index);

enum CodeKind : int32_t
{
    CODE_KIND_CODE = 1,
    CODE_KIND_SCRIPT = 2, // made as a script body
    CODE_KIND_CONSTANT = 3,
};
constexpr uint32_t CODE_FLAG_NO_LOCALS = 4;

class CCode
{
  public:
    // Flag 1 makes a script body (kind 2), else kind 1. An index of 0 or more joins the list
    // of code bodies.
    CCode(int32_t codeIndex, int flag);
    // A kind-3 body that yields a copy of the value (outside the list).
    explicit CCode(const ScriptValue* constant);
    virtual ~CCode();
    CCode(const CCode&) = delete;
    CCode& operator=(const CCode&) = delete;

    CCode* next;
    CCode* prev; // the link back: a body leaves the list without a walk from its head
    int32_t kind;
    uint8_t status;
    const char* sourceText;
    uint8_t reserved[44];
    ScriptValue constant; // the value of a kind-3 body
    VMBuffer* bytecode;
    VMBuffer* positionTable;
    const char* textCopy;
    const char* name;
    int32_t index;
    const CompiledCodeEntry* compiled;
    bool unlisted;
    int32_t entryPosition;
    int32_t startPosition; // byte offset of the first instruction in the bytecode (a shared body's own)
    uint16_t localsCount;
    uint16_t argumentCount : 13;
    uint16_t codeFlags : 3;
    bool sharesCode; // a bytecode body that runs inside another body's code (a declared function)
};

// The list of every code body with an index of 0 or more.
extern CCode* CodeListHead;
extern int32_t CodeListCount;

// The code table (room and instance creation code): appends a body and gives its id. The
// entry is null when the index names neither compiled code nor bytecode.
int32_t Code_AddEntry(int32_t codeIndex, int flag);
CCode* Code_GetEntry(int32_t id); // null outside the table
// Deletes every body of the code table and empties it.
void Code_ClearEntries();

// A body that is not a compiled event: a compiled script, bytecode or a constant.
void Code_RunOther(CInstance* self, CInstance* other, CCode* code, ScriptValue* result);
// Reports the pending runtime error (not fatal) and clears RuntimeErrorPending.
void Code_ReportPendingError();

// Runs a body (always true; -oldexec runs nothing). The result receives what a script body
// or constant yields. Compiled events, the common case, are called straight from here.
inline bool Code_Execute(CInstance* self, CInstance* other, CCode* code, ScriptValue* result, int)
{
    if (CommandLine.oldExec || !code) return true;
    RuntimeErrorPending = false;
    const CompiledCodeEntry* entry = code->compiled;
    if (entry && entry->event && (code->kind == CODE_KIND_CODE || code->kind == CODE_KIND_SCRIPT))
        entry->event(self, other);
    else
        Code_RunOther(self, other, code, result);
    return true;
}
// On failure reports the pending error (not fatal) and clears RuntimeErrorPending.
inline bool Code_ExecuteReportError(CInstance* self, CInstance* other, CCode* code, ScriptValue* result,
                                    int flag)
{
    bool ok = Code_Execute(self, other, code, result, flag);
    if (!ok) Code_ReportPendingError();
    return ok;
}
// On failure the result becomes the string "ERROR".
bool Code_ExecuteOrErrorText(CInstance* self, CInstance* other, CCode* code, ScriptValue* result, int flag);

// Frees the slot's text and stores a copy of text without leading and trailing characters
// of code 32 or below (a null text gives an empty copy).
void Text_SetTrimmed(char** slot, const char* text);
