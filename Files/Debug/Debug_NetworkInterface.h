// Debug_NetworkInterface: the remote debugger's side inside the runner: whether a debugger is
// connected and holds the game, the per-frame service, the paused wait, the service thread of
// modal dialogs, the queues of messages and console output it collects, and its packets.
#pragma once

#include <cstdint>

class IBuffer;
class tbServer;
class tbSocket;
struct ScriptValue;

// ---- State ---------------------------------------------------------------------------------

// The step requests: none, into, over, out.
constexpr int32_t DEBUG_STEP_NONE = -1;
constexpr int32_t DEBUG_STEP_INTO = 0;
constexpr int32_t DEBUG_STEP_OVER = 1;
constexpr int32_t DEBUG_STEP_OUT = 2;
// The word the interpreter puts in place of an instruction where a step or a pause stops.
constexpr uint32_t DEBUG_STEP_BREAK_WORD = 0xff0f0000u;
// Messages pending for the debugger at most; console output kept at most.
constexpr int32_t DEBUG_MESSAGE_LIMIT = 4096;
constexpr int32_t DEBUG_OUTPUT_CAPACITY = 32768;

// What the interpreter reads of the debugger before each instruction of its plain loop.
struct DebuggerStateRecord
{
    int32_t stepKind = DEBUG_STEP_NONE;
    int32_t stepLine = -1;
    const void* stepCode = nullptr; // the code body the step started in
    int32_t stepDepth = 0;
    bool pauseRequested = false; // the next instruction stops (a pause while code runs)
    bool pollingOn = true;       // the interpreter services the connection now and then
    bool stepInProgress = false; // the interpreter is stopping for a step
    uint64_t lastService = 0;    // clock (microseconds) of the last service
};
extern DebuggerStateRecord DebuggerState;

// True while a remote debugger is connected.
bool Debug_IsConnected();
void Debug_SetConnected(bool connected);
bool Debug_IsPaused();
void Debug_SetPaused(bool paused);

// ---- The service ---------------------------------------------------------------------------

// Opens the debugger's server on 127.0.0.1:port, and a socket that pings 127.0.0.1:port
// until a debugger connects; false (and nothing opened) when it cannot.
bool Debug_StartServer(int32_t port);
// The debugger has sent its breakpoint list.
bool Debug_BreakpointsReceived();
// The server, or null while none is open.
tbServer* Debug_Server();
// The per-frame call: handles every packet that arrived, takes a frame sample, frees the
// server after a quit once the debugger has gone. Nothing without a server.
void Debug_Service();
// Holds the game while it is stopped at a breakpoint, a step or an error; 1 when a step
// was asked for, 0 when the debugger resumed the game or the game is quitting, and at once
// when a request of the debugger runs the code that stopped.
int Debug_WaitWhilePaused();
// The stopped state at a break (the interpreter's name for the wait above).
int Debug_BreakLoop();
// Writes the breakpoints back into the code when a restart asked for it.
void Debug_ReapplyBreakpoints();
// Bracket every modal dialog while a debugger is connected: a thread keeps answering it.
void Debug_StartServiceThread();
void Debug_StopServiceThread();
// The id of the instance under the mouse when its button went down.
void Debug_PickInstanceUnderMouse();
// Announces the running game to a debugger on the network, at most twice a second.
void Debug_Ping();
void DebuggerDestroyIPSocket();
// The actions of the step, restart and quit packets.
void Debug_StepFrom(int32_t kind);
void Debug_Restart();
void Debug_Quit();
// Frees the server and puts every debugger state back to its start (the runner's end, tests).
void Debug_Shutdown();

// ---- Messages and output -------------------------------------------------------------------

// Whether the game's messages and output go to the debugger: only version-2 data that allows
// a debugger sends them.
bool Debug_GameTakesOutput();
// Queues a message (at most 511 characters) for the debugger; past 4096 pending ones the
// message is dropped and the overflow flag set.
void Debug_AddMessage(int kind, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The older name of the above for callers that hand over a finished text.
void Debug_QueueOutput(int kind, const char* text);
int32_t Debug_MessageCount();
bool Debug_MessagesOverflowed();
// Mirrors console output for the debugger (dropped when it would pass 32766 characters).
void Debug_AppendOutput(const char* text);
// Whether console output is mirrored (on while a debugger is connected).
bool Debug_MirrorOutput();
// The report text the debugger shows while it holds the game after an error.
void Debug_SetErrorText(const char* text);
// The paused-state reply's console output: what was printed since it or the status reply last
// took it, which it empties.
void Debug_WritePendingOutput(IBuffer* buffer);
// The paused-state reply's table section: with the flag, the number of instances and, when
// there are any, the instance-id counter and the ids of the live ones; without it, 0.
void Debug_WriteInstanceIds(IBuffer* buffer, bool flag);
// The paused-state reply's message: the report text of the last error, which it clears.
void Debug_WriteLastText(IBuffer* buffer);

// ---- Expressions ---------------------------------------------------------------------------

// Evaluates a breakpoint's condition (size bytes of a debugger-compiled expression) and
// returns its value; a run-time error during the evaluation sets RuntimeErrorPending. The
// stop is met when the value is above 0.5 or an error was raised.
double Debug_EvaluateCondition(const uint8_t* condition, int32_t size);
// Reads one debugger-compiled expression from the request and runs it in the current frame;
// RuntimeErrorPending is set when it fails.
void Debug_EvaluateExpression(ScriptValue* result, IBuffer* request);
// The debugger's string table, read by the interpreter's data type 7 (null outside it).
const char* Debug_StringTableEntry(uint32_t index);

// ---- Packets -------------------------------------------------------------------------------

// Handles one request of a debugger client (its reply goes out through the client).
void ProcessDebugPacket(tbSocket* client, IBuffer* reply, const uint8_t* packet, int32_t length);
// True while a request of the debugger is handled on this thread (a watch runs game code).
bool Debug_HandlingRequest();
void Debug_WriteString(IBuffer* buffer, const char* text);
// Bytes into a reply. A reply buffer grows as the byte buffer's typed writes grow it, its size
// doubling until the bytes fit, so that a long reply is not copied anew at every word.
void Debug_WriteBytes(IBuffer* buffer, const void* bytes, int32_t count);
// Sends the whole reply to the debugger. The connection does not wait for its peer: when the
// peer has not yet taken what went before, fewer bytes go at once, and the rest follows as the
// connection takes more (a reply cut short would make the peer read the next one as its rest).
// A connection that fails or hangs up ends the sending.
void Debug_SendReply(tbSocket* client, const uint8_t* data, int32_t length);
// Little-endian words into a reply.
void Debug_PutU32(IBuffer* b, uint32_t v);
void Debug_PutU64(IBuffer* b, uint64_t v);
