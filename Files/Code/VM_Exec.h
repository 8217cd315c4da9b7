// VM_Exec: the interpreter's global state and the runtime-error entry of game code.
#pragma once

#include <cstdint>

class CCode;
class CInstance;
class TBObjectBase;
struct ScriptValue;

extern bool RuntimeErrorPending;
extern bool ErrorCaptureFlag; // set while code runs that must not end the game
// The debug commands' interpreter switches: the instruction trace ("VMTraceOn") and ignoring
// bad variable references ("VMBadRefsIgnore"; crashing is the default).
extern bool VM_TraceOn;
extern bool VM_IgnoreBadRefs;

// The arguments of the innermost running script call (count 0 and null outside any call);
// `argument`, `argument0` .. `argument15` and `argument_count` read and write them.
extern int32_t VM_ArgumentCount;
extern ScriptValue* VM_Arguments;

// Formats the message (1024 bytes) and makes a fatal report; then ends the game
// (a game launched by another one) or the process with exit code 1.
void VM_RuntimeError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Text to number conversions; on failure set *failed and, when report is set, raise
// the conversion error.
double VM_StringToReal(const char* text, int report, bool* failed);
int64_t VM_StringToInt64(const char* text, int report, bool* failed);
bool VM_StringToBool(const char* text, int report, bool* failed);

// The position the interpreter is running, for error reports. With no interpreter
// frame the report has no " at %s (line %d)" line.
struct VMErrorLocation
{
    bool running;          // a code body is being interpreted
    bool hasLineTable;
    const char* codeName;
    const char* sourceName; // from a "#line " directive, or null
    int32_t line;
    const char* lineText;
};
bool VM_GetErrorLocation(VMErrorLocation* out);

// The memory manager's allocation-failure callback: the failure becomes a runtime error.
void VM_AllocationFailed(const char* text, int fatal);

// Runs a bytecode code body with self, other, an optional locals object and arguments,
// writing its return value into result. Bytecode bodies run once the interpreter exists;
// until then nothing runs.
void VM_ExecCode(CCode* code, CInstance* self, CInstance* other, ScriptValue* result, TBObjectBase* locals,
                 int argc, ScriptValue* args);

// The text of the runtime error that is pending, for the code-body runners' reports
// ("" when none was kept). A runtime error raised while errors are captured keeps its text
// here; a script run that fails replaces it with the text naming the script.
const char* VM_GetPendingErrorText();
void VM_SetPendingErrorText(const char* text); // copied, cut at 1023 bytes; null gives ""
