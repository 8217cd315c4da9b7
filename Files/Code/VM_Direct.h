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
