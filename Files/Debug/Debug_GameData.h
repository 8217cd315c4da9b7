// Debug_GameData: what the remote debugger is told about running code: the call stack as
// text, the writers of values, data structures and instances into a debug buffer, the
// setters of data-structure entries, and the breakpoint table the interpreter consults.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CInstance;
class IBuffer;
class TBObjectBase;
struct ScriptValue;

// ---- The call stack -------------------------------------------------------------------------

// The running code, innermost first: "name:line" for a frame with a line (counted from 1),
// the bare name for a frame without one (a built-in's). Compiled frames come from the script
// stack; interpreted bodies and the script calls inside them from the interpreter's frames,
// each placed where it began among the script stack's frames.
std::vector<std::string> Debug_CallStackEntries();

// ---- Writers --------------------------------------------------------------------------------

// The value's whole kind word, then by kind: real and bool f64, string its text, array,
// pointer and object the payload as u64, int32 s32, int64 u64, others nothing more.
void Debug_WriteValue(const ScriptValue* value, IBuffer* buffer);
// u32 total, u32 the number of entries the reply holds (returned): from start, at most 50;
// a negative start means all entries from 0 when there are at most 50, else none.
int32_t Debug_WriteRange(IBuffer* buffer, int32_t total, int32_t start);
// Data structures by index; an index that names none writes u32 0xFFFFFFFF.
void Debug_WriteDSList(IBuffer* buffer, int32_t index, int32_t start);
void Debug_WriteDSMap(IBuffer* buffer, int32_t index, int32_t start);
void Debug_WriteDSGrid(IBuffer* buffer, int32_t index, int32_t startColumn);
void Debug_WriteDSPriority(IBuffer* buffer, int32_t index, int32_t start);
void Debug_WriteDSQueue(IBuffer* buffer, int32_t index, int32_t start);
void Debug_WriteDSStack(IBuffer* buffer, int32_t index, int32_t start);
// u32 the numbers of lists, stacks, maps, queues, priority queues and grids.
void Debug_WriteDSCounts(IBuffer* buffer);
// A count, then with the flag u32 id and u32 object index of each instance of the room.
void Debug_WriteInstanceList(IBuffer* buffer, bool flag);

// The fixed record of an instance (its box brought up to date first).
void Debug_WriteInstance(IBuffer* buffer, CInstance* instance);
// A count, then the set variables: s32 (base + slot) and the value. Locals write every set
// variable of the locals object (its slot array, then its map).
void Debug_WriteObjectVars(IBuffer* buffer, TBObjectBase* object, bool flag, int32_t base);
void Debug_WriteLocals(IBuffer* buffer, TBObjectBase* locals, bool flag, int32_t base);
// A count, then with the flag each property of a script object: its name as a NUL-terminated
// text and its value.
void Debug_WriteObjectProperties(IBuffer* buffer, TBObjectBase* object, bool flag);
// A count, then with the flag each set global: s32 slot, its name once (when the debugger
// asks for names; u32 0 after the first time), the value.
void Debug_WriteGlobals(IBuffer* buffer, bool flag);
// Set while the debugger asks for the names of globals; which names went out already.
extern bool DebugSendGlobalNames;
void Debug_ForgetSentNames();
// Marks a variable id as named to the debugger (the game-structure message names them all):
// true when its name is still to be sent, which it then counts as sent; false for an id
// already named. Ids of 100000 and up (instance and local variables) always give true.
bool Debug_MarkVariableSent(int32_t id);
// Without the flag u32 0xFFFFFFFF; otherwise the current arguments, then the callers of
// every interpreter frame from the current one outward (code identity, position, self and
// other ids, arguments and locals of each).
void Debug_WriteCallStack(IBuffer* buffer, bool flag);

// With the flag u32 38, the render state words, the draw colour, the draw alpha and a
// state flag; without, u32 0.
void Debug_WriteRenderState(IBuffer* buffer, bool flag);
// The paused interpreter's state by flag bits: 0 instance list, 1 render state, 2 the
// debugger's table section, 3 globals, 4 locals, 5 self's record, 6 call stack.
void Debug_WriteVMState(IBuffer* buffer, uint32_t flags);
void Debug_WriteVMStateNoFrame(IBuffer* buffer, uint32_t flags);

// Each releases the entry's old value and stores a copy of the new one; false, changing
// nothing, when the container or the position does not exist.
bool Debug_SetDSListValue(int32_t list, int32_t position, const ScriptValue* value);
bool Debug_SetDSMapValue(int32_t map, int32_t n, const ScriptValue* value);
bool Debug_SetDSGridValue(int32_t grid, int32_t column, int32_t row, const ScriptValue* value);
bool Debug_SetDSPriorityValue(int32_t index, int32_t n, const ScriptValue* value);
bool Debug_SetDSQueueValue(int32_t index, int32_t n, const ScriptValue* value);
bool Debug_SetDSStackValue(int32_t index, int32_t n, const ScriptValue* value);

// ---- Breakpoints ----------------------------------------------------------------------------

constexpr int DEBUG_BREAKPOINT_SLOTS = 256;
// The word planted at a breakpoint: "break" with immediate 0.
constexpr uint32_t DEBUG_BREAK_WORD = 0xffff0000u;

struct BreakpointSlot
{
    uint32_t savedWord;
    uint32_t* address; // null when the slot is free
    int32_t conditionSize;
    const uint8_t* condition; // bytecode, or null for an unconditional breakpoint
};
extern BreakpointSlot DebugBreakpoints[DEBUG_BREAKPOINT_SLOTS];

// Unless a slot already has the address, takes the first free slot and saves the word found
// there; a full table ignores the breakpoint.
void Debug_SetBreakpoint(uint32_t* address, int32_t conditionSize, const uint8_t* condition);
void Debug_ClearBreakpoint(uint32_t* address);
void Debug_ClearAllBreakpoints();
BreakpointSlot* Debug_FindBreakpoint(const uint32_t* address);
// Plants the break word at every set address (nothing while no debugger is connected).
void Debug_ApplyBreakpoints();
// Writes every saved word back.
void Debug_RestoreBreakpointWords();
