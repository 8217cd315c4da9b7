// The remote debugger's service: connection and pause state, the per-frame service, the
// paused wait, the service thread, the message and output queues.
#include "Files/Debug/Debug_NetworkInterface.h"

#include <atomic>
#include <cstdarg>
#include <mutex>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Base/Common.h"
#include "Files/Base/Thread.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Code/VM_Listing.h"
#include "Files/Debug/Debug_GameData.h"
#include "Files/Debug/Profiler.h"
#include "Files/Function/Function_Network.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/IO/IO_Platform.h"
#include "Files/IO/IO_Main.h"
#include "Files/IO/IO_Pointer.h"
#include "Files/Networking/tbServer.h"
#include "Files/Networking/tbSocket.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Main.h"
#include "Files/Room/Room_Mainloop.h"
#include "Files/Run/Run_Command.h"
#include "Files/Run/Run_Main.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Support/Support_Console.h"
#include "Pondrel.h"

DebuggerStateRecord DebuggerState;

// Kept with the packets (Debug_Packets.cpp).
void Debug_ForgetConditions();

namespace
{
struct DebugMessage
{
    int32_t kind;
    std::string text;
};

struct ServiceState
{
    tbServer* server = nullptr;
    bool connected = false;
    bool breakpointsReceived = false;
    bool reapplyBreakpoints = false;
    bool killServer = false;
    bool pingPending = false;
    int32_t pingSocket = -1;
    std::string pingAddress;
    int32_t pingPort = 0;
    uint64_t lastPing = 0;
    int32_t pickedInstance = -1;
    uint8_t lastMouseButton = 0;
    std::vector<float> frameSamples;
    int32_t frameSampleCount = 0;
    float frameSum = 0.0f;
    std::vector<DebugMessage> messages;
    bool messagesOverflowed = false;
    std::vector<char> outputText;
    int32_t outputLength = 0;
    Thread* serviceThread = nullptr;
    std::string errorText;
};
ServiceState s_debug;
// Console output may be written by any thread.
std::atomic<bool> s_mirrorOutput{false};
std::mutex s_outputMutex;

// A text of the paused-state reply: u32 (length + 1), the characters and a NUL, or a lone
// NUL (an empty string) when there is no text.
void WriteStateText(IBuffer* b, const char* text)
{
    if (*text)
        Debug_WriteString(b, text);
    else
        Debug_WriteBytes(b, "", 1);
}

uint64_t Now()
{
    return static_cast<uint64_t>(Timing_Time());
}

// The depth of the interpreter's frame chain: each frame's script calls plus one.
int32_t FrameChainDepth()
{
    int32_t depth = 0;
    for (const VMFrame* f = VM_CurrentFrame; f; f = f->outer)
        depth += f->callDepth + 1;
    return depth;
}

// Set on the service thread, which must not touch the graphics device of the main thread.
thread_local bool t_onServiceThread = false;
// A resume served on the service thread: the window is brought forward by the main thread,
// which owns it, once the thread has ended.
std::atomic<bool> s_raiseAfterService{false};

int ServiceThreadBody(Thread* thread)
{
    t_onServiceThread = true;
    for (;;)
    {
        if (s_debug.server) s_debug.server->Process();
        thread->termMutex->Lock();
        const bool stop = thread->stopFlag.load() != 0;
        thread->termMutex->Unlock();
        if (stop) return 0;
        Timing_Sleep(16000);
    }
}

// Closes and deletes the server with its debugger clients (they have no socket-table entry).
void FreeServer(tbServer* server)
{
    if (server->watchSet)
        for (uint32_t i = 0; i < server->watchSet->span; ++i)
        {
            tbSocket* client = server->watchSet->slots[i];
            if (!client || client == server->mainSocket) continue;
            server->watchSet->slots[i] = nullptr;
            client->Close();
            delete client;
        }
    server->Free();
    delete server;
}

// The ping socket while its entry still holds it: the entry's id is a socket-table id like
// any other, which a script may destroy and then get again for a socket of its own.
tbSocket* PingSocket()
{
    if (s_debug.pingSocket < 0 || s_debug.pingSocket >= NETWORK_SLOT_COUNT) return nullptr;
    const NetworkSlot& slot = NetworkSlots[s_debug.pingSocket];
    return slot.used && slot.socket && slot.socket->debuggerPing ? slot.socket : nullptr;
}

void OnPacket(tbSocket* client, const uint8_t* data, int32_t length)
{
    ProcessDebugPacket(client, client->debugBuffer, data, length);
}

void OnConnected(tbSocket*)
{
    DebuggerDestroyIPSocket();
    Debug_SetConnected(true);
}

void OnDisconnected(tbSocket*)
{
    Debug_RestoreBreakpointWords();
    Debug_ClearAllBreakpoints();
    Debug_ForgetConditions();
    Debug_SetPaused(false);
    Debug_SetConnected(false);
}
} // namespace

// ---- State ---------------------------------------------------------------------------------

bool Debug_IsConnected()
{
    return s_debug.connected;
}

void Debug_SetConnected(bool connected)
{
    s_debug.connected = connected;
    // Console output is mirrored for the debugger while one is connected.
    s_mirrorOutput = connected;
    DebugConsole->Printf(connected ? "Debugger connected\n" : "Debugger disconnected\n");
    if (!connected)
    {
        TimingWaitEnabled = true;
        Profiler::Enable(false);
    }
}

bool Debug_IsPaused()
{
    return DebuggerPaused;
}

void Debug_SetPaused(bool paused)
{
    Profiler::Pause(paused);
    DebuggerPaused = paused;
    DebuggerState.stepKind = DEBUG_STEP_NONE;
    DebuggerState.stepLine = 0;
    DebuggerState.stepDepth = 0;
    if (paused) return;
    if (t_onServiceThread)
        s_raiseAfterService = true;
    else
        Window_BringToFront();
}

// ---- The service ---------------------------------------------------------------------------

bool Debug_StartServer(int32_t port)
{
    if (s_debug.server) return true;
    if (port < 0 || port > 65535) return false;
    NetworkDebugger.packet = OnPacket;
    NetworkDebugger.connected = OnConnected;
    NetworkDebugger.disconnected = OnDisconnected;
    auto* server = new tbServer(false);
    if (server->Start(SOCKET_TCP, port, 1, true) != 0)
    {
        ReleaseConsole->Printf("Debugger: cannot listen on port %d\n", static_cast<int>(port));
        delete server;
        return false;
    }
    s_debug.server = server;
    ValueArray_SetTracking(true);
    // Until a debugger has connected, the game announces itself to the same loopback port.
    const int32_t slot = Network_AllocSlot();
    if (slot >= 0)
    {
        auto* ping = new tbSocket(SOCKET_UDP);
        NetworkSlots[slot].socket = ping;
        ping->id = slot;
        ping->debuggerPing = true;
        ping->CreateHandle();
        s_debug.pingSocket = slot;
        s_debug.pingAddress = "127.0.0.1";
        s_debug.pingPort = port;
        s_debug.pingPending = true;
    }
    return true;
}

tbServer* Debug_Server()
{
    return s_debug.server;
}

void Debug_Service()
{
    if (!s_debug.server) return;
    DebuggerState.lastService = Now();
    Debug_RestoreBreakpointWords();
    s_debug.server->Process();
    Debug_ApplyBreakpoints();
    if (WaitingForDebugger && !DebuggerPaused)
    {
        // The debugger resumed the game that waited for it: the game starts here (game
        // data with the collector flag started it while the scripts first ran).
        WaitingForDebugger = false;
        if ((GameInfo.flags & GAMEINFO_FLAG_GENERATIONAL_GC) == 0)
        {
            RoomSwitchCode = Room_First();
            StartRoom(RoomSwitchCode, true);
            if (RoomSwitchCode >= 0) SwitchRoom(RoomSwitchCode);
        }
        DebuggerPaused = false;
    }
    if (s_debug.pingPending) Debug_Ping();
    if (DebuggerPaused) Debug_PickInstanceUnderMouse();
    if (!DebuggerPaused)
    {
        const int64_t frame = FrameTiming.deltaTime;
        const float speed = frame > 0 ? static_cast<float>(1000000.0 / static_cast<double>(frame)) : 0.0f;
        if (Runner.version2Data)
        {
            if (s_debug.frameSamples.capacity() < 128) s_debug.frameSamples.reserve(128);
            if (s_debug.frameSamples.size() < 128) s_debug.frameSamples.push_back(speed);
        }
        else
        {
            s_debug.frameSum += speed;
            ++s_debug.frameSampleCount;
        }
    }
    if (s_debug.killServer && !s_debug.connected)
    {
        DebugConsole->Printf("Killing debug server\n");
        s_debug.killServer = false;
        tbServer* server = s_debug.server;
        s_debug.server = nullptr;
        FreeServer(server);
    }
}

int Debug_WaitWhilePaused()
{
    // Game code that a request of the debugger runs (a watch) and that stops at a breakpoint
    // or an error is not held: the debugger's next request is read only once this one has been
    // answered, so nothing could ever resume it. The code goes on as if resumed.
    if (Debug_HandlingRequest()) return 0;
    DebuggerState.stepInProgress = false;
    DebuggerPaused = true;
    for (;;)
    {
        Debug_PickInstanceUnderMouse();
        DebuggerState.lastService = Now();
        ProcessMessages();
        if (s_debug.server) s_debug.server->Process();
        if (DebuggerState.stepKind >= 0) return 1;
        // A debugger that went away (or never was) releases the game.
        if (!DebuggerPaused || Runner.quitReceived || !s_debug.server || !s_debug.connected) return 0;
    }
}

int Debug_BreakLoop()
{
    return Debug_WaitWhilePaused();
}

void Debug_ReapplyBreakpoints()
{
    if (!s_debug.server || !s_debug.reapplyBreakpoints) return;
    s_debug.reapplyBreakpoints = false;
    Debug_ApplyBreakpoints();
}

void Debug_StartServiceThread()
{
    Profiler::Pause(true);
    if (s_debug.serviceThread) return;
    s_raiseAfterService = false;
    s_debug.serviceThread = new Thread();
    if (!s_debug.serviceThread->Start(ServiceThreadBody, nullptr, "Debugger Thread", ThreadPriority_Normal))
    {
        delete s_debug.serviceThread;
        s_debug.serviceThread = nullptr;
    }
}

void Debug_StopServiceThread()
{
    // The thread ends before the profiler resumes: until then it may still serve a packet (a
    // disconnection, a pause) that writes the profiler's state.
    if (s_debug.serviceThread)
    {
        s_debug.serviceThread->Stop();
        delete s_debug.serviceThread;
        s_debug.serviceThread = nullptr;
    }
    Profiler::Pause(false);
    if (s_raiseAfterService.exchange(false)) Window_BringToFront();
}

void Debug_PickInstanceUnderMouse()
{
    const uint8_t button = IO_ButtonDown(1, 0) ? 1 : 0;
    if (button == s_debug.lastMouseButton) return;
    s_debug.lastMouseButton = button;
    if (!button) return;
    s_debug.pickedInstance = -1;
    int32_t x = 0, y = 0;
    Window_ToRoom(InputState.mouseWindowX, InputState.mouseWindowY, &x, &y);
    for (CInstance* i = RoomInstanceList.first; i; i = i->listNext)
    {
        if (!i->IsLive()) continue;
        if (i->CollisionPoint(static_cast<float>(x), static_cast<float>(y), true))
        {
            s_debug.pickedInstance = i->id;
            return;
        }
    }
}

bool Debug_OnServiceThread()
{
    return t_onServiceThread;
}

int32_t Debug_PickedInstance()
{
    return s_debug.pickedInstance;
}

void Debug_Ping()
{
    const uint64_t now = Now();
    if (now - s_debug.lastPing < 500000) return;
    s_debug.lastPing = now;
    DebugConsole->Printf("PingIP %s Port:%d\n", s_debug.pingAddress.c_str(), static_cast<int>(s_debug.pingPort));
    tbSocket* socket = PingSocket();
    if (!socket) return;
    static const char ping[] = "PONDREL-DEBUG-PING";
    const int sent = socket->SendToPacket(s_debug.pingAddress.c_str(), s_debug.pingPort, ping,
                                          static_cast<int>(sizeof ping - 1), true);
    ReleaseConsole->Printf("---sent= %d\n", sent);
}

void DebuggerDestroyIPSocket()
{
    if (s_debug.pingSocket >= 0)
    {
        DebugConsole->Printf("DebuggerDestroyIPSocket %d\n", static_cast<int>(s_debug.pingSocket));
        if (PingSocket()) Network_DestroySlot(s_debug.pingSocket);
        s_debug.pingSocket = -1;
    }
    s_debug.pingPending = false;
}

void Debug_StepFrom(int32_t kind)
{
    if (const VMFrame* f = VM_CurrentFrame)
    {
        DebuggerState.stepLine = Code_GetSourceLine(Code_FindLineEntry(f->positionTable, f->mark), f->sourceText, nullptr);
        DebuggerState.stepCode = f->code;
        DebuggerState.stepDepth = FrameChainDepth();
    }
    else
    {
        DebuggerState.stepLine = -1;
        DebuggerState.stepCode = nullptr;
        DebuggerState.stepDepth = 0;
    }
    DebuggerState.stepKind = kind;
    DebuggerPaused = false;
}

void Debug_Restart()
{
    s_debug.reapplyBreakpoints = true;
    Debug_RestoreBreakpointWords();
    RoomSwitchCode = ROOM_SWITCH_RESTART;
    // Until the loop has acted on the switch, a game_end of the game's code does not turn the
    // restart into an end.
    DebuggerRestartInProgress = true;
    if (Runner.version2Data) Debug_AddMessage(2, "Game restarted");
    if (DebuggerPaused) Debug_SetPaused(false);
}

void Debug_Quit()
{
    DebugConsole->Printf("Got Debugger quit command\n");
    s_debug.killServer = true;
}

void Debug_Shutdown()
{
    Debug_StopServiceThread();
    DebuggerDestroyIPSocket();
    Debug_RestoreBreakpointWords(); // the code gets its own words back
    if (s_debug.server) FreeServer(s_debug.server);
    {
        std::lock_guard<std::mutex> lock(s_outputMutex);
        s_debug = ServiceState{};
    }
    s_mirrorOutput = false;
    ValueArray_SetTracking(false);
    Debug_ForgetConditions();
    DebuggerState = DebuggerStateRecord{};
    NetworkDebugger = NetworkDebuggerHooks{};
    Debug_ClearAllBreakpoints();
    Debug_ForgetSentNames();
}

// ---- Messages and output -------------------------------------------------------------------

bool Debug_GameTakesOutput()
{
    return Runner.version2Data && GameInfo.noDebugger == 0;
}

void Debug_AddMessage(int kind, const char* format, ...)
{
    if (static_cast<int32_t>(s_debug.messages.size()) >= DEBUG_MESSAGE_LIMIT)
    {
        s_debug.messagesOverflowed = true;
        return;
    }
    if (s_debug.messages.capacity() < 64) s_debug.messages.reserve(64);
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    s_debug.messages.push_back(DebugMessage{kind, text});
}

void Debug_QueueOutput(int kind, const char* text)
{
    Debug_AddMessage(kind, "%s", text ? text : "");
}

int32_t Debug_MessageCount()
{
    return static_cast<int32_t>(s_debug.messages.size());
}

bool Debug_MessagesOverflowed()
{
    return s_debug.messagesOverflowed;
}

// Writes and empties the message queue: u16 count, then u16 kind, u32 (length + 1) and the
// text with its NUL per message.
void Debug_WriteMessages(IBuffer* b)
{
    const uint16_t count = static_cast<uint16_t>(s_debug.messages.size());
    const uint8_t countBytes[2] = {static_cast<uint8_t>(count), static_cast<uint8_t>(count >> 8)};
    Debug_WriteBytes(b, countBytes, 2);
    for (const DebugMessage& m : s_debug.messages)
    {
        const uint16_t kind = static_cast<uint16_t>(m.kind);
        const uint32_t length = static_cast<uint32_t>(m.text.size() + 1);
        const uint8_t head[6] = {static_cast<uint8_t>(kind), static_cast<uint8_t>(kind >> 8),
                                 static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8),
                                 static_cast<uint8_t>(length >> 16), static_cast<uint8_t>(length >> 24)};
        Debug_WriteBytes(b, head, 6);
        Debug_WriteBytes(b, m.text.c_str(), static_cast<int32_t>(length));
    }
    s_debug.messages.clear();
    s_debug.messagesOverflowed = false;
}

void Debug_AppendOutput(const char* text)
{
    if (!text) return;
    std::lock_guard<std::mutex> lock(s_outputMutex);
    if (s_debug.outputText.empty()) s_debug.outputText.assign(DEBUG_OUTPUT_CAPACITY, '\0');
    const size_t n = std::strlen(text);
    if (static_cast<size_t>(s_debug.outputLength) + n > DEBUG_OUTPUT_CAPACITY - 2) return;
    std::memcpy(s_debug.outputText.data() + s_debug.outputLength, text, n);
    s_debug.outputLength += static_cast<int32_t>(n);
    s_debug.outputText[static_cast<size_t>(s_debug.outputLength)] = '\0';
}

bool Debug_MirrorOutput()
{
    return s_mirrorOutput.load(std::memory_order_relaxed);
}

namespace
{
// Writes the pending console output with write and empties it.
void TakeOutputText(IBuffer* b, void (*write)(IBuffer*, const char*))
{
    std::lock_guard<std::mutex> lock(s_outputMutex);
    write(b, s_debug.outputLength > 0 ? s_debug.outputText.data() : "");
    s_debug.outputLength = 0;
    if (!s_debug.outputText.empty()) s_debug.outputText[0] = '\0';
}
} // namespace

// The status reply's output: a text with its length.
void Debug_WriteOutputText(IBuffer* b)
{
    TakeOutputText(b, Debug_WriteString);
}

// The paused-state reply's output: an empty text is its one zero byte.
void Debug_WritePendingOutput(IBuffer* b)
{
    TakeOutputText(b, WriteStateText);
}

int32_t Debug_OutputCapacity()
{
    return static_cast<int32_t>(s_debug.outputText.size());
}

void Debug_WriteInstanceIds(IBuffer* b, bool flag)
{
    const int32_t instances = flag ? Instance_IdTableCount() : 0;
    Debug_PutU32(b, static_cast<uint32_t>(instances));
    if (instances <= 0) return;
    Debug_PutU32(b, static_cast<uint32_t>(LastInstanceId));
    std::vector<uint32_t> ids;
    for (const CInstance* i = RoomInstanceList.first; i; i = i->listNext)
        if (i->IsLive()) ids.push_back(static_cast<uint32_t>(i->id));
    Debug_PutU32(b, static_cast<uint32_t>(ids.size()));
    for (uint32_t id : ids)
        Debug_PutU32(b, id);
}

void Debug_WriteLastText(IBuffer* b)
{
    WriteStateText(b, s_debug.errorText.c_str());
    s_debug.errorText.clear();
}

void Debug_SetErrorText(const char* text)
{
    if (text) s_debug.errorText = text;
}

// ---- Frame samples for the status reply ------------------------------------------------------

void Debug_WriteFrameSamples(IBuffer* b)
{
    if (Runner.version2Data)
    {
        Debug_PutU32(b, static_cast<uint32_t>(s_debug.frameSamples.size()));
        for (float f : s_debug.frameSamples)
        {
            uint32_t bits;
            std::memcpy(&bits, &f, 4);
            Debug_PutU32(b, bits);
        }
        Debug_PutU32(b, static_cast<uint32_t>(Fps));
        s_debug.frameSamples.clear();
    }
    else
    {
        const int32_t mean = s_debug.frameSampleCount > 0
                                 ? static_cast<int32_t>(s_debug.frameSum / static_cast<float>(s_debug.frameSampleCount))
                                 : 0;
        Debug_PutU32(b, static_cast<uint32_t>(mean));
        s_debug.frameSum = 0.0f;
        s_debug.frameSampleCount = 0;
    }
}

void Debug_NoteBreakpointsReceived()
{
    s_debug.breakpointsReceived = true;
}

bool Debug_BreakpointsReceived()
{
    return s_debug.breakpointsReceived;
}
