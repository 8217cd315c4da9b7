// JS_Exception: the object runtime's exceptions: error objects, the process-wide exception
// state, the handler search over the interpreter's frames and the report of an exception
// that no handler takes.
#pragma once

#include <cstdint>

#include "Files/Code/Code_Main.h"

class CInstance;
class TBObjectBase;
struct VMFrame;

// A protected region of a running call: catch and finally are byte positions in the code
// body (-1: none). Records form a stack per call; the interpreter keeps the top of the
// running call's stack and saves it with each script call.
struct JSTryRecord
{
    JSTryRecord* previous;
    int32_t catchPosition;
    int32_t finallyPosition;
};

struct JSExceptionState
{
    ScriptValue current;   // owns what it holds
    bool thrown = false;   // set by every throw, cleared at the end of a catch
    bool unwinding = false; // a handler was found and the interpreter has not resumed yet
    uint8_t* stopRecord = nullptr; // the call record at which the search stopped
    VMFrame* handlingFrame = nullptr;
    int32_t resumePosition = -1; // the handler's byte position in the handling frame's code
};
extern JSExceptionState JS_Exception;

// Makes the error object in result: class "Error", the prototype given, "message" (the text
// of args[0] when argc > 0, else ""), "name" and "callstack" (empty).
void JS_NewErrorObject(const char* name, TBObjectBase* prototype, ScriptValue* result, CInstance* self,
                       CInstance* other, int argc, ScriptValue* args);
// Throws a copy of the value: the current exception replaced, the thrown flag set, the
// handler search run.
void JS_Throw(const ScriptValue* value);
void JS_FindExceptionHandler();
// Errors of the kinds the runtime throws itself (prototypes null until the standard
// objects exist).
void JS_ThrowTypeError(const char* message);
void JS_ThrowRangeError(const char* message);
void JS_ThrowReferenceError(const char* message);
void JS_ThrowSyntaxError(const char* message);
// Empties the exception state (start, relaunch, tests).
void JS_ResetExceptionState();

// The try records of the running call (the top of its stack), and their release when a
// call's frame goes.
JSTryRecord** JS_CurrentTryStack();
void JS_FreeTryRecords(JSTryRecord* top);
