// VM_Direct: pre-decoded handlers that only the code index chooses.
#pragma once

#include <cstdint>

struct ScriptValue;
struct VMFrame;

// call.i of a built-in followed by popz.v: the call, and the drop of its result in the same
// dispatch (the popz runs as itself when the result cannot simply go).
uint8_t* VM_CallBuiltinDiscard(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);

// The return of the running script call with value as its result: VM_PopFrame, then the
// value pushed where the call leaves the caller's stack.
uint8_t* VM_PopFrameAndPush(uint8_t* sp, VMFrame* frame, ScriptValue value);

// VM_CallScriptDirect for a caller that has just pushed the call's first argument at sp, a
// whole value inside the running call's values: the other arguments are checked as there.
uint8_t* VM_CallScriptFirstPushed(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
